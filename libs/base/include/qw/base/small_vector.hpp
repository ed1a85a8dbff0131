/*
 * Keeps a list's elements either in a small array within the object or in one heap block, with
 * cap_ alone telling which: the two share storage in a union, so a wrong cap_ would turn element
 * bytes into a pointer. Element reads go through data(), which makes that choice. Additions make
 * room through reserve() or grow(), and moves pass a heap block on through release() followed by
 * take(). Growing, moving or assigning can end the life of earlier pointers, iterators and spans.
 */
#pragma once
// A vector of trivially copyable elements that keeps up to N of them in
// place: a list that usually holds one element (a story's one frame) needs
// no heap block of its own. It has the reading and editing calls of a
// std::vector that its holders use, and converts to and from one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw {

template <class T, std::size_t N = 1>
class SmallVector {
  // Elements are moved with memcpy and memmove and dropped without destructor calls, which is
  // valid just for trivially copyable types.
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<T*>;
  using const_reverse_iterator = std::reverse_iterator<const T*>;

  SmallVector() = default;
  SmallVector(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  SmallVector(const std::vector<T>& items) { assign(items.begin(), items.end()); }
  // The iterator constraint keeps two plain integers out of this template: SmallVector<int>(3, 7)
  // holds three sevens, while SmallVector<int>{3, 7} holds 3 and 7.
  template <std::input_iterator It>
  SmallVector(It first, It last) {
    assign(first, last);
  }
  SmallVector(size_type n, const T& value) { assign(n, value); }
  // Room is made for o's size, not its capacity, so a copy of a shrunken heap list may fit in
  // place again.
  SmallVector(const SmallVector& o) { assign(o.begin(), o.end()); }
  SmallVector(SmallVector&& o) noexcept { take(o); }
  SmallVector& operator=(const SmallVector& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& o) noexcept {
    // Without this check a self-move would release the elements before take() could read them.
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  SmallVector& operator=(const std::vector<T>& items) {
    assign(items.begin(), items.end());
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> items) {
    assign(items.begin(), items.end());
    return *this;
  }
  ~SmallVector() { release(); }

  // ---- reading ----
  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_type capacity() const { return cap_; }
  // Exactly N still means in place; a heap block has a capacity above N.
  const T* data() const { return cap_ > N ? heap_ : in_; }
  T* data() { return cap_ > N ? heap_ : in_; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& operator[](size_type i) { return data()[i]; }
  const T& at(size_type i) const {
    if (i >= size_) throw std::out_of_range("SmallVector::at");
    return data()[i];
  }
  T& at(size_type i) {
    if (i >= size_) throw std::out_of_range("SmallVector::at");
    return data()[i];
  }
  // front(), back() and operator[] check nothing: the element must exist.
  const T& front() const { return data()[0]; }
  T& front() { return data()[0]; }
  const T& back() const { return data()[size_ - 1]; }
  T& back() { return data()[size_ - 1]; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }

  // A view, not a copy: it must not outlive the vector or a change of its storage.
  operator std::span<const T>() const { return {data(), size_}; }
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
  std::vector<T> vec() const { return std::vector<T>(begin(), end()); }

  // ---- editing ----
  void reserve(size_type n) {
    if (n <= cap_) return;
    T* grown = new T[n];
    // The copy must come before heap_ is set, because heap_ overlays the in-place elements. For
    // the same reason the old block is freed while heap_ still points to it.
    if (size_) std::memcpy(grown, data(), size_ * sizeof(T));
    if (cap_ > N) delete[] heap_;
    heap_ = grown;
    cap_ = static_cast<std::uint32_t>(n);
  }
  void shrink_to_fit() {
    // In-place storage cannot shrink, and a full block has nothing to give back. Otherwise the
    // elements go to an exact block, or back in place when N or fewer remain.
    if (cap_ <= N || size_ == cap_) return;
    SmallVector tight(begin(), end());
    *this = std::move(tight);
  }
  void clear() { size_ = 0; }
  void push_back(const T& x) {
    if (size_ == cap_) {
      const T keep = x;  // x may be one of the elements
      grow(size_ + 1);
      data()[size_++] = keep;
      return;
    }
    data()[size_++] = x;
  }
  template <class... A>
  T& emplace_back(A&&... a) {
    push_back(T(std::forward<A>(a)...));
    return back();
  }
  // The vector must not be empty, as size_ is unsigned and would wrap round.
  void pop_back() { --size_; }
  void resize(size_type n, const T& value = T()) {
    const T keep = value;  // value may be one of the elements
    // Shrinking just lowers size_: the loop below does not run and the room is kept.
    if (n > cap_) grow(n);
    for (size_type i = size_; i < n; ++i) data()[i] = keep;
    size_ = static_cast<std::uint32_t>(n);
  }
  void assign(size_type n, const T& value) {
    const T keep = value;
    clear();
    resize(n, keep);
  }
  template <std::input_iterator It>
  void assign(It first, It last) {
    clear();
    // Forward iterators can be counted first, so one allocation is enough. A single-pass source
    // would be used up by counting and grows through push_back instead. The size is already 0, so
    // reserve() copies no old elements.
    if constexpr (std::forward_iterator<It>) reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) push_back(*first);
  }
  void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }

  iterator insert(const_iterator pos, const T& x) { return insert(pos, size_type{1}, x); }
  iterator insert(const_iterator pos, size_type n, const T& x) {
    // pos is turned into an index first, because growing may free the block it points into.
    const size_type at = static_cast<size_type>(pos - begin());
    const T keep = x;
    if (size_ + n > cap_) grow(size_ + n);
    T* d = data();
    // The tail overlaps its new place, hence memmove. Inserting two 9s at index 1 of 1, 2, 3 moves
    // two elements from index 1 to 3 and gives 1, 9, 9, 2, 3.
    std::memmove(d + at + n, d + at, (size_ - at) * sizeof(T));
    for (size_type i = 0; i < n; ++i) d[at + i] = keep;
    size_ += static_cast<std::uint32_t>(n);
    return d + at;
  }
  template <std::input_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    const size_type at = static_cast<size_type>(pos - begin());
    const std::vector<T> items(first, last);  // may come from this vector
    if (size_ + items.size() > cap_) grow(size_ + items.size());
    T* d = data();
    std::memmove(d + at + items.size(), d + at, (size_ - at) * sizeof(T));
    // An empty std::vector may return a null data(), which memcpy must not be given.
    if (!items.empty()) std::memcpy(d + at, items.data(), items.size() * sizeof(T));
    size_ += static_cast<std::uint32_t>(items.size());
    return d + at;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> items) {
    return insert(pos, items.begin(), items.end());
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T* d = data();
    // Erasing indexes 1 to 3 (3 excluded) of 1, 2, 3, 4 gives a = 1 and b = 3: one element moves
    // down and the size falls by 2. Capacity stays, and the result points at the element that
    // followed the erased ones.
    const size_type a = static_cast<size_type>(first - d), b = static_cast<size_type>(last - d);
    std::memmove(d + a, d + b, (size_ - b) * sizeof(T));
    size_ -= static_cast<std::uint32_t>(b - a);
    return d + a;
  }
  void swap(SmallVector& o) noexcept {
    // Heap blocks change hands by pointer; in-place elements are copied. Swapping a vector with
    // itself leaves it as it was, since the middle move is then skipped.
    SmallVector t(std::move(o));
    o = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend auto operator<=>(const SmallVector& a, const SmallVector& b) {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Doubling keeps repeated push_back cheap: with N = 1 the capacity goes 1, 2, 4, 8. A larger
  // need wins, so adding 10 elements to a full 4 reserves 14.
  void grow(size_type need) { reserve(std::max<size_type>(need, 2 * size_type{cap_})); }
  void release() {
    // Leaves the object empty and in place, the state take() needs.
    if (cap_ > N) delete[] heap_;
    cap_ = N;
    size_ = 0;
  }
  // Takes o's elements; o is left empty with its room in place.
  void take(SmallVector& o) {
    // This object must hold no heap block here, as heap_ is overwritten without being freed and
    // the in-place branch relies on cap_ already being N. Resetting o.cap_ leaves the block with
    // one owner.
    if (o.cap_ > N) {
      heap_ = o.heap_;
      cap_ = o.cap_;
      o.cap_ = N;
    } else {
      std::memcpy(in_, o.in_, o.size_ * sizeof(T));
    }
    size_ = o.size_;
    o.size_ = 0;
  }

  union {
    T in_[N];
    T* heap_;
  };
  // size_ never exceeds cap_, and cap_ never falls below N.
  std::uint32_t size_ = 0;
  std::uint32_t cap_ = N;  // more than N: the elements are on the heap
};

// std::erase and std::erase_if for the small vector.
template <class T, std::size_t N, class Pred>
std::size_t erase_if(SmallVector<T, N>& v, Pred pred) {
  // remove_if packs the survivors at the front, so the erase below has no tail to move and just
  // lowers the size.
  T* kept = std::remove_if(v.begin(), v.end(), pred);
  const std::size_t gone = static_cast<std::size_t>(v.end() - kept);
  v.erase(kept, v.end());
  return gone;
}
template <class T, std::size_t N>
std::size_t erase(SmallVector<T, N>& v, const T& value) {
  return erase_if(v, [&](const T& x) { return x == value; });
}

}  // namespace qw
