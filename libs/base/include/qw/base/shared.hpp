#pragma once
// Shared immutable records: a snapshot shares every record it did not change.
// Shared<T> holds a std::shared_ptr<const T> and behaves as a value: copies
// are cheap, equality compares the records (identity first), and mut()
// copies the record only when another holder still shares it, so editing a
// document copies only the path that changed, level by level.
#include <compare>
#include <memory>
#include <utility>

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
// copying the holder copies one pointer, and every holder left with the
// default shares one default record. Reading through a const holder never
// copies; on a non-const holder operator->, the conversion to T& and mut()
// count as editing and copy the record first when another holder shares
// it (read a member you may edit through a const reference, or it is
// copied although nothing changes).
template <class T>
class SharedMember {
 public:
  SharedMember() : p_(default_record()) {}
  SharedMember(const T& value) : p_(record_of(T(value))) {}
  SharedMember(T&& value) : p_(record_of(std::move(value))) {}
  SharedMember& operator=(const T& value) { return *this = T(value); }
  SharedMember& operator=(T&& value) {
    if (p_.use_count() == 1) const_cast<T&>(*p_) = std::move(value);
    else p_ = record_of(std::move(value));
    return *this;
  }

  const T& get() const { return *p_; }
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  operator const T&() const { return *p_; }

  // The record for editing; copied first when shared.
  T& mut() {
    if (p_.use_count() != 1) p_ = std::make_shared<T>(*p_);
    return const_cast<T&>(*p_);
  }
  T* operator->() { return &mut(); }
  operator T&() { return mut(); }

  bool same_as(const SharedMember& o) const { return p_ == o.p_; }
  bool is_default() const { return p_ == default_record() || *p_ == *default_record(); }

  friend bool operator==(const SharedMember& a, const SharedMember& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }
  friend bool operator==(const SharedMember& a, const T& b) { return *a.p_ == b; }

 private:
  // One default record for every holder of the type. Never destroyed:
  // holders may be let go of during the program's exit.
  static const std::shared_ptr<const T>& default_record() {
    static const auto* const d = new std::shared_ptr<const T>(std::make_shared<const T>());
    return *d;
  }
  // A value equal to the default shares the default record.
  static std::shared_ptr<const T> record_of(T&& value) {
    if (value == *default_record()) return default_record();
    return std::make_shared<const T>(std::move(value));
  }

  std::shared_ptr<const T> p_;
};

template <class T>
using Rc = std::shared_ptr<const T>;

}  // namespace qw
