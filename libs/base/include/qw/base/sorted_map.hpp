#pragma once
// An ordered map held as one array of (key, value) pairs in ascending key
// order, for a large map whose keys mostly come in rising (a document's
// records by id): each entry takes its own bytes and no node, a copy is one
// allocation, and adding past the greatest key is a push at the end.
// Finding is a binary search; adding or erasing elsewhere moves the entries
// after it.
//
// The calls are std::map's, with one difference: adding or erasing moves
// entries, so an iterator, pointer or reference into the map is valid only
// until the next call that adds or erases (like a std::vector's), where a
// std::map's stays valid. Erasing many entries at once goes through
// erase_if, which moves each survivor once.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qw {

template <class K, class V, class Less = std::less<K>>
class SortedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using key_compare = Less;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using reverse_iterator = typename std::vector<value_type>::reverse_iterator;
  using const_reverse_iterator = typename std::vector<value_type>::const_reverse_iterator;

  SortedMap() = default;
  SortedMap(std::initializer_list<value_type> entries) {
    for (const value_type& e : entries) insert(e);
  }
  template <class It>
  SortedMap(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  // ---- reading ----
  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  size_type capacity() const { return entries_.capacity(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator cbegin() const { return entries_.begin(); }
  const_iterator cend() const { return entries_.end(); }
  reverse_iterator rbegin() { return entries_.rbegin(); }
  reverse_iterator rend() { return entries_.rend(); }
  const_reverse_iterator rbegin() const { return entries_.rbegin(); }
  const_reverse_iterator rend() const { return entries_.rend(); }
  // The entries in key order, as one array.
  const std::vector<value_type>& entries() const { return entries_; }

  iterator lower_bound(const K& key) { return begin() + lower_index(key); }
  const_iterator lower_bound(const K& key) const { return begin() + lower_index(key); }
  iterator upper_bound(const K& key) {
    return std::upper_bound(begin(), end(), key, [](const K& k, const value_type& e) { return Less{}(k, e.first); });
  }
  const_iterator upper_bound(const K& key) const {
    return std::upper_bound(begin(), end(), key, [](const K& k, const value_type& e) { return Less{}(k, e.first); });
  }
  iterator find(const K& key) {
    const size_type i = lower_index(key);
    return i < entries_.size() && !Less{}(key, entries_[i].first) ? begin() + i : end();
  }
  const_iterator find(const K& key) const {
    const size_type i = lower_index(key);
    return i < entries_.size() && !Less{}(key, entries_[i].first) ? begin() + i : end();
  }
  bool contains(const K& key) const { return find(key) != end(); }
  size_type count(const K& key) const { return contains(key) ? 1 : 0; }
  V& at(const K& key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("SortedMap::at");
    return it->second;
  }
  const V& at(const K& key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("SortedMap::at");
    return it->second;
  }

  // ---- adding ----
  void reserve(size_type n) { entries_.reserve(n); }
  void shrink_to_fit() { entries_.shrink_to_fit(); }

  template <class... A>
  std::pair<iterator, bool> try_emplace(const K& key, A&&... args) {
    if (entries_.empty() || Less{}(entries_.back().first, key)) {
      entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(std::forward<A>(args)...));
      return {end() - 1, true};
    }
    const size_type i = lower_index(key);
    if (i < entries_.size() && !Less{}(key, entries_[i].first)) return {begin() + i, false};
    auto it = entries_.emplace(begin() + i, std::piecewise_construct, std::forward_as_tuple(key),
                               std::forward_as_tuple(std::forward<A>(args)...));
    return {it, true};
  }
  template <class KK, class VV>
  std::pair<iterator, bool> emplace(KK&& key, VV&& value) {
    return try_emplace(K(std::forward<KK>(key)), std::forward<VV>(value));
  }
  std::pair<iterator, bool> insert(const value_type& e) { return try_emplace(e.first, e.second); }
  std::pair<iterator, bool> insert(value_type&& e) { return try_emplace(e.first, std::move(e.second)); }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  // The hint is not needed: adding past the greatest key is cheap anyway.
  template <class KK, class VV>
  iterator emplace_hint(const_iterator, KK&& key, VV&& value) {
    return emplace(std::forward<KK>(key), std::forward<VV>(value)).first;
  }
  template <class VV>
  std::pair<iterator, bool> insert_or_assign(const K& key, VV&& value) {
    auto [it, added] = try_emplace(key, std::forward<VV>(value));
    if (!added) it->second = std::forward<VV>(value);
    return {it, added};
  }
  V& operator[](const K& key) { return try_emplace(key).first->second; }

  // ---- erasing ----
  iterator erase(const_iterator it) { return entries_.erase(it); }
  iterator erase(iterator it) { return entries_.erase(it); }
  iterator erase(const_iterator first, const_iterator last) { return entries_.erase(first, last); }
  size_type erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
  }
  void clear() { entries_.clear(); }
  void swap(SortedMap& o) noexcept { entries_.swap(o.entries_); }

  template <class Pred>
  friend size_type erase_if(SortedMap& m, Pred pred) {
    return std::erase_if(m.entries_, pred);
  }

  bool operator==(const SortedMap&) const = default;

 private:
  size_type lower_index(const K& key) const {
    return static_cast<size_type>(
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const value_type& e, const K& k) { return Less{}(e.first, k); }) -
        entries_.begin());
  }

  std::vector<value_type> entries_;
};

}  // namespace qw
