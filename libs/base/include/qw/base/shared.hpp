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

// The free-function spelling used by the model's edit routines.
template <class T>
T& make_mut(Shared<T>& s) {
  return s.mut();
}

// For a plain shared pointer whose record was made with make_shared<T>.
template <class T>
T& make_mut(std::shared_ptr<const T>& p) {
  if (!p) {
    auto fresh = std::make_shared<T>();
    T& ref = *fresh;
    p = std::move(fresh);
    return ref;
  }
  if (p.use_count() != 1) {
    auto copy = std::make_shared<T>(*p);
    T& ref = *copy;
    p = std::move(copy);
    return ref;
  }
  return const_cast<T&>(*p);
}

template <class T>
using Rc = std::shared_ptr<const T>;

}  // namespace qw
