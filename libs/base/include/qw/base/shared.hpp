#pragma once
// Shared immutable records: a snapshot shares every record it did not change.
// Shared<T> holds a std::shared_ptr<const T> and behaves as a value: copies
// are cheap, equality compares the records (identity first), and mut()
// copies the record only when another holder still shares it, so editing a
// document copies only the path that changed, level by level.
#include <atomic>
#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/core.h>

namespace qw {

// How the records of a Shared<T> are made: by default in one block with
// their count. A record type may specialise it to make its records with a
// deleter of its own (the story does, to keep a long text's memory for the
// next copy).
template <class T>
struct SharedRecordMaker {
  template <class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
  }
};

template <class T>
class Shared {
 public:
  // Records are always allocated non-const so that the sole owner may edit
  // them in place.
  Shared() : p_(SharedRecordMaker<T>::make()) {}
  Shared(const T& value) : p_(SharedRecordMaker<T>::make(value)) {}
  Shared(T&& value) : p_(SharedRecordMaker<T>::make(std::move(value))) {}

  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  const T& get() const { return *p_; }
  const std::shared_ptr<const T>& ptr() const { return p_; }

  // The record for editing; copied first when shared.
  T& mut() {
    if (p_.use_count() != 1) p_ = SharedRecordMaker<T>::make(*p_);
    return const_cast<T&>(*p_);
  }

  bool is_shared() const { return p_.use_count() != 1; }
  bool same_as(const Shared& o) const { return p_.get() == o.p_.get(); }

  friend bool operator==(const Shared& a, const Shared& b) {
    return a.p_.get() == b.p_.get() || *a.p_ == *b.p_;
  }

 private:
  std::shared_ptr<const T> p_;
};

// A member record of a larger record, shared between the copies of its
// holder until one of them edits it, and read as if it were held in place:
// copying the holder copies one pointer (the member is one pointer wide,
// its count in the record), and every holder left with the default shares
// one default record. Reading through a const holder never copies; on a
// non-const holder operator->, the conversion to T& and mut() count as
// editing and copy the record first when another holder shares it (read a
// member you may edit through a const reference, or it is copied although
// nothing changes). A member holding a std::optional reads as the optional
// itself (has_value, *, ->, emplace, reset).
namespace detail {

// The value a holder left alone has: the value-initialised one unless a
// member names another (an object style is "[None]").
template <class T>
struct ValueInit {
  static T make() { return T(); }
};

template <class T, class D = ValueInit<T>>
class MemberRecord {
 public:
  // One default record for every holder of the type. Never destroyed:
  // holders may be let go of during the program's exit; it is always
  // shared.
  [[gnu::noinline]] static MemberRecord* default_record() {
    static MemberRecord* const d = new MemberRecord(D::make(), kUncounted);
    return d;
  }
  // A value equal to the default shares the default record.
  static MemberRecord* of(T&& value) {
    MemberRecord* d = default_record();
    if (value == d->value) return d->retain();
    return new MemberRecord(std::move(value));
  }

  // The default record is not counted: every holder of the type shares
  // it, so counting it would have every thread write one cache line on
  // each copy and destruction of a holder.
  MemberRecord* retain() {
    if (!uncounted_) count_.fetch_add(1, std::memory_order_relaxed);
    return this;
  }
  void release() {
    if (!uncounted_ && count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  bool is_shared() const { return uncounted_ || count_.load(std::memory_order_acquire) != 1; }

  T value;

 private:
  struct Uncounted {};
  static constexpr Uncounted kUncounted{};
  explicit MemberRecord(T&& v) : value(std::move(v)) {}
  explicit MemberRecord(const T& v) : value(v) {}
  MemberRecord(T&& v, Uncounted) : value(std::move(v)), uncounted_(true) {}
  template <class, class>
  friend class SharedMemberBase;
  std::atomic<std::size_t> count_{1};
  const bool uncounted_ = false;
};

// The pointer and its counting, common to both forms below.
template <class T, class D = ValueInit<T>>
class SharedMemberBase {
  using Record = MemberRecord<T, D>;

 public:
  SharedMemberBase() : p_(Record::default_record()->retain()) {}
  SharedMemberBase(const SharedMemberBase& o) : p_(o.p_->retain()) {}
  SharedMemberBase(SharedMemberBase&& o) noexcept : p_(o.p_) { o.p_ = Record::default_record()->retain(); }
  SharedMemberBase& operator=(const SharedMemberBase& o) {
    Record* held = o.p_->retain();
    p_->release();
    p_ = held;
    return *this;
  }
  SharedMemberBase& operator=(SharedMemberBase&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~SharedMemberBase() { p_->release(); }

  const T& get() const { return p_->value; }

  // The record for editing; copied first when shared.
  T& mut() {
    if (p_->is_shared()) {
      Record* own = new Record(std::as_const(p_->value));
      p_->release();
      p_ = own;
    }
    return p_->value;
  }

  bool is_default() const {
    const Record* d = Record::default_record();
    return p_ == d || p_->value == d->value;
  }

 protected:
  explicit SharedMemberBase(T&& value) : p_(Record::of(std::move(value))) {}
  void assign(T&& value) {
    if (!p_->is_shared()) {
      p_->value = std::move(value);
    } else {
      Record* held = Record::of(std::move(value));
      p_->release();
      p_ = held;
    }
  }
  bool same_record(const SharedMemberBase& o) const { return p_ == o.p_; }

 private:
  Record* p_;
};

}  // namespace detail

template <class T>
class SharedMember : public detail::SharedMemberBase<T> {
  using Base = detail::SharedMemberBase<T>;

 public:
  SharedMember() = default;
  SharedMember(const T& value) : Base(T(value)) {}
  SharedMember(T&& value) : Base(std::move(value)) {}
  SharedMember& operator=(const T& value) { return *this = T(value); }
  SharedMember& operator=(T&& value) {
    this->assign(std::move(value));
    return *this;
  }

  const T& operator*() const { return this->get(); }
  const T* operator->() const { return &this->get(); }
  operator const T&() const { return this->get(); }

  T* operator->() { return &this->mut(); }
  operator T&() { return this->mut(); }

  bool same_as(const SharedMember& o) const { return this->same_record(o); }

  friend bool operator==(const SharedMember& a, const SharedMember& b) {
    return a.same_record(b) || a.get() == b.get();
  }
  friend bool operator==(const SharedMember& a, const T& b) { return a.get() == b; }
};

// An optional member: absent in every holder that has none, one record
// shared by the copies of a holder that has one.
template <class T>
class SharedMember<std::optional<T>> : public detail::SharedMemberBase<std::optional<T>> {
  using Base = detail::SharedMemberBase<std::optional<T>>;

 public:
  SharedMember() = default;
  SharedMember(std::nullopt_t) {}
  SharedMember(const std::optional<T>& value) : Base(std::optional<T>(value)) {}
  SharedMember(std::optional<T>&& value) : Base(std::move(value)) {}
  SharedMember(const T& value) : Base(std::optional<T>(value)) {}
  SharedMember(T&& value) : Base(std::optional<T>(std::move(value))) {}
  SharedMember& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  SharedMember& operator=(const std::optional<T>& value) { return *this = std::optional<T>(value); }
  SharedMember& operator=(std::optional<T>&& value) {
    this->assign(std::move(value));
    return *this;
  }
  SharedMember& operator=(const T& value) { return *this = std::optional<T>(value); }
  SharedMember& operator=(T&& value) { return *this = std::optional<T>(std::move(value)); }

  bool has_value() const { return this->get().has_value(); }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *this->get(); }
  const T* operator->() const { return &*this->get(); }
  const T& value() const { return this->get().value(); }
  template <class U>
  T value_or(U&& fallback) const {
    return this->get().value_or(std::forward<U>(fallback));
  }
  operator const std::optional<T>&() const { return this->get(); }

  // Editing: the record is this holder's own first.
  T& operator*() { return *this->mut(); }
  T* operator->() { return &*this->mut(); }
  template <class... A>
  T& emplace(A&&... args) {
    *this = std::optional<T>(std::in_place, std::forward<A>(args)...);
    return *this->mut();
  }
  void reset() {
    if (has_value()) *this = SharedMember();
  }

  bool same_as(const SharedMember& o) const { return this->same_record(o); }

  friend bool operator==(const SharedMember& a, const SharedMember& b) {
    return a.same_record(b) || a.get() == b.get();
  }
  friend bool operator==(const SharedMember& a, const std::optional<T>& b) { return a.get() == b; }
  friend bool operator==(const SharedMember& a, std::nullopt_t) { return !a.has_value(); }
};

// A member value (a name, a list) shared by the copies of its holder until
// one of them sets it, and read in place as a const T. Unlike SharedMember,
// nothing but assignment and mut() edits it, so reading through a non-const
// holder never copies the record. `D::make()` gives the value a holder left
// alone has (value-initialised by default); every such holder shares one
// record.
template <class T, class D = detail::ValueInit<T>>
class SharedValue : public detail::SharedMemberBase<T, D> {
  using Base = detail::SharedMemberBase<T, D>;
  template <class U>
  static constexpr bool kOther = !std::is_same_v<std::remove_cvref_t<U>, SharedValue> &&
                                 !std::is_same_v<std::remove_cvref_t<U>, T>;

 public:
  SharedValue() = default;
  SharedValue(const T& value) : Base(T(value)) {}
  SharedValue(T&& value) : Base(std::move(value)) {}
  template <class U>
    requires(kOther<U> && std::is_constructible_v<T, U &&>)
  SharedValue(U&& value) : Base(T(std::forward<U>(value))) {}

  SharedValue& operator=(const T& value) { return *this = T(value); }
  SharedValue& operator=(T&& value) {
    this->assign(std::move(value));
    return *this;
  }
  template <class U>
    requires(kOther<U> && std::is_assignable_v<T&, U &&>)
  SharedValue& operator=(U&& value) {
    T v;
    v = std::forward<U>(value);
    return *this = std::move(v);
  }

  const T& operator*() const { return this->get(); }
  const T* operator->() const { return &this->get(); }
  operator const T&() const { return this->get(); }
  operator std::string_view() const
    requires std::is_same_v<T, std::string>
  {
    return this->get();
  }

  // The reads most members take, in place.
  bool empty() const { return this->get().empty(); }
  std::size_t size() const { return this->get().size(); }
  auto begin() const { return this->get().begin(); }
  auto end() const { return this->get().end(); }
  decltype(auto) front() const { return this->get().front(); }
  decltype(auto) back() const { return this->get().back(); }
  auto rbegin() const { return this->get().rbegin(); }
  auto rend() const { return this->get().rend(); }
  template <class K>
  decltype(auto) operator[](const K& k) const {
    return this->get()[k];
  }
  template <class K>
  decltype(auto) at(const K& k) const {
    return this->get().at(k);
  }
  template <class K>
  auto find(const K& k) const {
    return this->get().find(k);
  }
  template <class K>
  bool contains(const K& k) const {
    return this->get().contains(k);
  }
  template <class K>
  std::size_t count(const K& k) const {
    return this->get().count(k);
  }
  const char* c_str() const
    requires std::is_same_v<T, std::string>
  {
    return this->get().c_str();
  }

  // Back to the value a holder left alone has, sharing its record.
  void clear()
    requires std::is_same_v<D, detail::ValueInit<T>>
  {
    *this = SharedValue();
  }

  bool same_as(const SharedValue& o) const { return this->same_record(o); }

  friend bool operator==(const SharedValue& a, const SharedValue& b) {
    return a.same_record(b) || a.get() == b.get();
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, SharedValue> &&
             requires(const T& t, const U& u) { t == u; })
  friend bool operator==(const SharedValue& a, const U& b) {
    return a.get() == b;
  }
  friend auto operator<=>(const SharedValue& a, const SharedValue& b)
    requires std::three_way_comparable<T>
  {
    return a.get() <=> b.get();
  }
};

template <class T>
using Rc = std::shared_ptr<const T>;

}  // namespace qw

// A shared text member formats as its text.
template <class D>
struct fmt::formatter<qw::SharedValue<std::string, D>> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const qw::SharedValue<std::string, D>& text, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(std::string_view(text.get()), ctx);
  }
};
