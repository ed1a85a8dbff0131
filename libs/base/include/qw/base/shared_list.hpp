#pragma once
// A list of shared records: the list itself is shared between copies until
// one of them is edited (as SharedVector), and each element is a Shared<T>
// that other places of the list, and other lists, may hold too. A thousand
// paragraphs of one format cost one record and a thousand references.
//
// Reading never copies: operator[], front, back and iteration give const
// references, on a const list or not. Editing is spelled out: edit(i)
// makes the list and element i this list's own (copying the record only
// when another holder still shares it) and returns it for writing;
// edit_each changes every element through a function, copying each
// distinct record once, so that elements that shared a record before share
// its edited copy after.
//
// Elements added by value are given the record of an equal neighbour when
// there is one, so lists built in order share their runs of equal records
// without the builder's care. Elements taken from another list's iterators
// or by ref() share that list's records.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"

namespace qw {

template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using Ref = Shared<T>;

  // Reads the records of a run of references in the list.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    explicit const_iterator(const Ref* p) : p_(p) {}
    const T& operator*() const { return **p_; }
    const T* operator->() const { return p_->operator->(); }
    const T& operator[](difference_type n) const { return *p_[n]; }
    // The shared record itself: lists built from these iterators share it.
    const Ref& ref() const { return *p_; }

    const_iterator& operator++() { ++p_; return *this; }
    const_iterator operator++(int) { auto t = *this; ++p_; return t; }
    const_iterator& operator--() { --p_; return *this; }
    const_iterator operator--(int) { auto t = *this; --p_; return t; }
    const_iterator& operator+=(difference_type n) { p_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { p_ -= n; return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.p_ - b.p_; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.p_ == b.p_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.p_ <=> b.p_; }

   private:
    const Ref* p_ = nullptr;
  };
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::initializer_list<T> items) { append_values(items.begin(), items.end()); }
  SharedList(const std::vector<T>& items) { append_values(items.begin(), items.end()); }
  SharedList(std::vector<T>&& items) {
    append_values(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  }
  SharedList(std::vector<Ref> refs) {
    if (!refs.empty()) p_ = std::make_shared<std::vector<Ref>>(std::move(refs));
  }
  // One record, n references.
  SharedList(size_type n, const T& value) {
    if (n > 0) p_ = std::make_shared<std::vector<Ref>>(n, Ref(value));
  }
  template <std::input_iterator It>
  SharedList(It first, It last) {
    append_range(first, last);
  }

  // ---- reading ----
  size_type size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_type i) const { return *(*p_)[i]; }
  const T& at(size_type i) const { return *refs().at(i); }
  const T& front() const { return *p_->front(); }
  const T& back() const { return *p_->back(); }
  const Ref& ref(size_type i) const { return (*p_)[i]; }
  const std::vector<Ref>& refs() const { return p_ ? *p_ : empty_refs(); }
  const_iterator begin() const { return const_iterator(refs().data()); }
  const_iterator end() const { return const_iterator(refs().data() + size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  auto rbegin() const { return std::make_reverse_iterator(end()); }
  auto rend() const { return std::make_reverse_iterator(begin()); }

  // Whether the two hold one list of references: then they are equal
  // without looking at the records.
  bool shares(const SharedList& o) const { return p_ && p_ == o.p_; }
  // Whether element i of this list and element j of the other are one record.
  bool same_record(size_type i, const SharedList& o, size_type j) const { return ref(i).same_as(o.ref(j)); }
  // The number of distinct records the list holds.
  size_type distinct_records() const {
    std::vector<const T*> seen;
    seen.reserve(size());
    for (const Ref& r : refs()) seen.push_back(r.operator->());
    std::sort(seen.begin(), seen.end());
    return static_cast<size_type>(std::unique(seen.begin(), seen.end()) - seen.begin());
  }

  // ---- editing ----
  // Element i for writing: the list and the record made this list's own.
  T& edit(size_type i) { return own()[i].mut(); }
  void set(size_type i, Ref r) { own()[i] = std::move(r); }
  void set(size_type i, const T& value) {
    if (!(*(*p_)[i] == value)) own()[i] = share_neighbour(i, value, i + 1);
  }

  // Changes every element through f, a function of the record alone. Each
  // distinct record is copied and changed once; a record f leaves equal
  // stays as it is and shared. Returns the number of elements changed.
  template <class F>
  size_type edit_each(F&& f) {
    return edit_each(0, size(), std::forward<F>(f));
  }
  // The same for the elements [first, last).
  template <class F>
  size_type edit_each(size_type first, size_type last, F&& f) {
    last = std::min(last, size());
    if (first >= last) return 0;
    std::unordered_map<const T*, Ref> done;
    std::vector<Ref>* list = nullptr;
    size_type changed = 0;
    for (size_type i = first; i < last; ++i) {
      const Ref& r = (*p_)[i];
      auto it = done.find(r.operator->());
      if (it == done.end()) {
        T copy = *r;
        f(copy);
        Ref result = copy == *r ? r : Ref(std::move(copy));
        it = done.emplace(r.operator->(), std::move(result)).first;
      }
      if (it->second.same_as((*p_)[i])) continue;
      if (!list) list = &own();
      (*list)[i] = it->second;
      ++changed;
    }
    return changed;
  }

  void push_back(const T& x) { append_value(x); }
  void push_back(T&& x) { append_value(std::move(x)); }
  void push_back(Ref r) { own().push_back(std::move(r)); }
  // A record of its own, for the caller to fill.
  template <class... A>
  T& emplace_back(A&&... a) {
    return own().emplace_back(T(std::forward<A>(a)...)).mut();
  }
  void pop_back() { own().pop_back(); }
  void clear() { p_.reset(); }
  void reserve(size_type n) {
    if (n > (p_ ? p_->capacity() : 0)) own().reserve(n);
  }
  void shrink_to_fit() {
    if (p_ && p_->capacity() != p_->size()) own().shrink_to_fit();
  }
  // New elements share one record.
  void resize(size_type n) { resize(n, T{}); }
  void resize(size_type n, const T& value) {
    if (n <= size()) {
      if (n < size()) own().resize(n);
      return;
    }
    std::vector<Ref>& v = own();
    v.resize(n, share_neighbour(v.size(), value, v.size()));
  }
  void assign(size_type n, const T& value) { *this = SharedList(n, value); }
  template <std::input_iterator It>
  void assign(It first, It last) {
    *this = SharedList(first, last);
  }
  void assign(std::initializer_list<T> items) { *this = SharedList(items); }

  // Positions may come from before the list was made this list's own: they
  // are taken as offsets from the start.
  const_iterator insert(const_iterator pos, const T& x) { return insert_ref(pos, x); }
  const_iterator insert(const_iterator pos, T&& x) { return insert_ref(pos, std::move(x)); }
  const_iterator insert(const_iterator pos, Ref r) {
    const difference_type at = offset_of(pos);
    std::vector<Ref>& v = own();
    v.insert(v.begin() + at, std::move(r));
    return const_iterator(v.data() + at);
  }
  // n references to one record.
  const_iterator insert(const_iterator pos, size_type n, const T& x) {
    const difference_type at = offset_of(pos);
    if (n == 0) return begin() + at;
    std::vector<Ref>& v = own();
    Ref r = share_neighbour(static_cast<size_type>(at), x, static_cast<size_type>(at));
    v.insert(v.begin() + at, n, r);
    return const_iterator(v.data() + at);
  }
  const_iterator insert(const_iterator pos, size_type n, Ref r) {
    const difference_type at = offset_of(pos);
    if (n == 0) return begin() + at;
    std::vector<Ref>& v = own();
    v.insert(v.begin() + at, n, r);
    return const_iterator(v.data() + at);
  }
  template <std::input_iterator It>
  const_iterator insert(const_iterator pos, It first, It last) {
    const difference_type at = offset_of(pos);
    SharedList added(first, last);
    std::vector<Ref>& v = own();
    v.insert(v.begin() + at, added.refs().begin(), added.refs().end());
    return const_iterator(v.data() + at);
  }
  const_iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  const_iterator erase(const_iterator first, const_iterator last) {
    const difference_type a = offset_of(first), b = offset_of(last);
    if (a == b) return begin() + a;
    std::vector<Ref>& v = own();
    v.erase(v.begin() + a, v.begin() + b);
    return const_iterator(v.data() + a);
  }
  void swap(SharedList& o) noexcept { p_.swap(o.p_); }

  template <class Pred>
  friend size_type erase_if(SharedList& l, Pred pred) {
    if (std::none_of(l.begin(), l.end(), pred)) return 0;
    return std::erase_if(l.own(), [&](const Ref& r) { return pred(*r); });
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.p_ == b.p_) return true;
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i)
      if (!((*a.p_)[i] == (*b.p_)[i])) return false;
    return true;
  }

 private:
  static const std::vector<Ref>& empty_refs() {
    static const std::vector<Ref> kEmpty;
    return kEmpty;
  }
  difference_type offset_of(const_iterator pos) const { return pos - begin(); }

  std::vector<Ref>& own() {
    if (!p_) p_ = std::make_shared<std::vector<Ref>>();
    else if (p_.use_count() != 1) p_ = std::make_shared<std::vector<Ref>>(*p_);
    return *p_;
  }

  // The record of the element before `before` or at `after` when it equals
  // the value, else a new record of it.
  template <class V>
  Ref share_neighbour(size_type before, V&& value, size_type after) const {
    const std::vector<Ref>& v = refs();
    if (before > 0 && before - 1 < v.size() && *v[before - 1] == value) return v[before - 1];
    if (after < v.size() && *v[after] == value) return v[after];
    return Ref(T(std::forward<V>(value)));
  }

  template <class V>
  const_iterator insert_ref(const_iterator pos, V&& x) {
    const difference_type at = offset_of(pos);
    Ref r = share_neighbour(static_cast<size_type>(at), std::forward<V>(x), static_cast<size_type>(at));
    return insert(begin() + at, std::move(r));
  }

  template <class V>
  void append_value(V&& x) {
    Ref r = share_neighbour(size(), std::forward<V>(x), size());
    own().push_back(std::move(r));
  }

  template <class It>
  void append_values(It first, It last) {
    for (; first != last; ++first) append_value(*first);
  }

  // From another list's iterators the records are shared; from values they
  // are made, equal neighbours sharing one.
  template <class It>
  void append_range(It first, It last) {
    if constexpr (requires { first.ref(); }) {
      std::vector<Ref>& v = own();
      if constexpr (std::random_access_iterator<It>) v.reserve(v.size() + static_cast<size_type>(last - first));
      for (; first != last; ++first) v.push_back(first.ref());
      if (v.empty()) p_.reset();
    } else {
      append_values(first, last);
    }
  }

  std::shared_ptr<std::vector<Ref>> p_;  // null while empty
};

}  // namespace qw
