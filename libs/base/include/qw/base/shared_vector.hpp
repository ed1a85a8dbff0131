#pragma once
// A vector shared between copies until one of them is edited: copying a
// SharedVector copies one pointer, and the first editing call on a copy
// whose elements another copy still holds copies them first (as Shared<T>
// does for one record). Reading calls never copy.
//
// Editing calls are the non-const ones: on a non-const SharedVector,
// operator[], at, front, back, data, begin and end count as editing. Code
// that only reads a vector it may edit reads it through `std::as_const` or
// a const reference, or the elements are copied although nothing changes.
// An iterator into the vector is valid until the next editing call (which
// may move the elements to a copy of their own), like a std::vector's
// until it grows.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace qw {

template <class T>
class SharedVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedVector() = default;
  SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}
  SharedVector(const std::vector<T>& items) : SharedVector(std::vector<T>(items)) {}
  SharedVector(std::vector<T>&& items) {
    if (!items.empty()) p_ = std::make_shared<std::vector<T>>(std::move(items));
  }
  template <std::input_iterator It>
  SharedVector(It first, It last) : SharedVector(std::vector<T>(first, last)) {}
  SharedVector(size_type n, const T& value) : SharedVector(std::vector<T>(n, value)) {}

  // ---- reading ----
  const std::vector<T>& vec() const { return p_ ? *p_ : empty_vector(); }
  operator const std::vector<T>&() const { return vec(); }
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  size_type capacity() const { return p_ ? p_->capacity() : 0; }
  const T& operator[](size_type i) const { return (*p_)[i]; }
  const T& at(size_type i) const { return vec().at(i); }
  const T& front() const { return p_->front(); }
  const T& back() const { return p_->back(); }
  const T* data() const { return vec().data(); }
  const_iterator begin() const { return vec().begin(); }
  const_iterator end() const { return vec().end(); }
  const_iterator cbegin() const { return vec().begin(); }
  const_iterator cend() const { return vec().end(); }
  auto rbegin() const { return vec().rbegin(); }
  auto rend() const { return vec().rend(); }

  // Whether the two hold one set of elements: then they are equal without
  // looking at the elements.
  bool shares(const SharedVector& o) const { return p_ && p_ == o.p_; }

  // ---- editing ----
  // The elements, made this vector's own first.
  std::vector<T>& mut() {
    if (!p_) p_ = std::make_shared<std::vector<T>>();
    else if (p_.use_count() != 1) p_ = std::make_shared<std::vector<T>>(*p_);
    return *p_;
  }
  T& operator[](size_type i) { return mut()[i]; }
  T& at(size_type i) { return mut().at(i); }
  T& front() { return mut().front(); }
  T& back() { return mut().back(); }
  T* data() { return mut().data(); }
  iterator begin() { return mut().begin(); }
  iterator end() { return mut().end(); }
  auto rbegin() { return mut().rbegin(); }
  auto rend() { return mut().rend(); }

  void push_back(const T& x) { mut().push_back(x); }
  void push_back(T&& x) { mut().push_back(std::move(x)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return mut().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { mut().pop_back(); }
  void clear() { p_.reset(); }
  void reserve(size_type n) {
    if (n > capacity()) mut().reserve(n);
  }
  void shrink_to_fit() {
    if (p_ && p_->capacity() != p_->size()) mut().shrink_to_fit();
  }
  void resize(size_type n) { mut().resize(n); }
  void resize(size_type n, const T& value) { mut().resize(n, value); }
  void assign(size_type n, const T& value) { mut().assign(n, value); }
  template <std::input_iterator It>
  void assign(It first, It last) {
    *this = SharedVector(first, last);
  }
  void assign(std::initializer_list<T> items) { *this = SharedVector(items); }

  // Positions may come from before the elements were made this vector's
  // own: they are taken as offsets from the start.
  template <class... A>
  iterator insert(const_iterator pos, A&&... a) {
    const difference_type at = offset_of(pos);
    std::vector<T>& v = mut();
    return v.insert(v.begin() + at, std::forward<A>(a)...);
  }
  template <class... A>
  iterator emplace(const_iterator pos, A&&... a) {
    const difference_type at = offset_of(pos);
    std::vector<T>& v = mut();
    return v.emplace(v.begin() + at, std::forward<A>(a)...);
  }
  iterator erase(const_iterator pos) {
    const difference_type at = offset_of(pos);
    std::vector<T>& v = mut();
    return v.erase(v.begin() + at);
  }
  iterator erase(const_iterator first, const_iterator last) {
    const difference_type a = offset_of(first), b = offset_of(last);
    std::vector<T>& v = mut();
    return v.erase(v.begin() + a, v.begin() + b);
  }
  void swap(SharedVector& o) noexcept { p_.swap(o.p_); }

  template <class Pred>
  friend size_type erase_if(SharedVector& v, Pred pred) {
    if (std::none_of(v.cbegin(), v.cend(), pred)) return 0;
    return std::erase_if(v.mut(), pred);
  }

  friend bool operator==(const SharedVector& a, const SharedVector& b) {
    return a.p_ == b.p_ || a.vec() == b.vec();
  }
  friend bool operator==(const SharedVector& a, const std::vector<T>& b) { return a.vec() == b; }

 private:
  static const std::vector<T>& empty_vector() {
    static const std::vector<T> kEmpty;
    return kEmpty;
  }
  // A position of the elements as they are now, before mut() may move them.
  difference_type offset_of(const_iterator pos) const { return pos - vec().begin(); }

  std::shared_ptr<std::vector<T>> p_;  // null while empty
};

}  // namespace qw
