#pragma once
// A long sequence edited at its ends and copied often, shared between its
// copies the way a document's records are: copying it copies one pointer,
// and an edit copies only what it changes. The elements are Shared<T>
// records held in blocks of at most kBlock references, the blocks in a
// spine. The first edit of a copy copies the spine (one pointer a block)
// and the block it changes (one pointer an element), never the elements
// it leaves alone; an element is copied only when it is edited while
// another holder still shares it. So a copy of a thousand elements taken
// before every change, and the change, cost what they cost with ten.
//
// Reading never copies: operator[], front, back and iteration give const
// references, on a const sequence or not. Editing is spelled out: edit(i)
// makes element i this sequence's own and returns it for writing.
//
// Every block but the first and the last is full, so an element is found
// by its index in constant time; taking from the front empties the first
// block, adding at the back fills the last.
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"

namespace qw {

template <class T>
class SharedDeque {
 public:
  static constexpr std::size_t kBlock = 32;

  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const SharedDeque* d, size_type i) : d_(d), i_(i) {}
    const T& operator*() const { return (*d_)[i_]; }
    const T* operator->() const { return &(*d_)[i_]; }
    const T& operator[](difference_type n) const { return (*d_)[i_ + static_cast<size_type>(n)]; }

    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { auto t = *this; ++i_; return t; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { auto t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type n) { i_ += static_cast<size_type>(n); return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= static_cast<size_type>(n); return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }

   private:
    const SharedDeque* d_ = nullptr;
    size_type i_ = 0;
  };
  using iterator = const_iterator;

  SharedDeque() = default;

  // ---- reading ----
  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_type i) const {
    const auto [b, k] = locate(i);
    return *(*(*spine_)[b])[k];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  auto rbegin() const { return std::make_reverse_iterator(end()); }
  auto rend() const { return std::make_reverse_iterator(begin()); }

  // Whether the two hold one spine: then they are equal without looking.
  bool shares(const SharedDeque& o) const { return spine_ && spine_ == o.spine_; }
  // Whether element i of this sequence and element j of the other are one record.
  bool same_record(size_type i, const SharedDeque& o, size_type j) const { return ref(i).same_as(o.ref(j)); }

  // ---- editing ----
  // Element i for writing: its block and the record made this sequence's own.
  T& edit(size_type i) {
    const auto [b, k] = locate(i);
    return own_block(b)[k].mut();
  }
  T& edit_back() { return edit(size_ - 1); }

  void push_back(const T& x) { push_back(Shared<T>(x)); }
  void push_back(T&& x) { push_back(Shared<T>(std::move(x))); }
  void push_back(Shared<T> r) {
    Spine& spine = own_spine();
    if (spine.empty() || spine.back()->size() == kBlock) {
      auto block = std::make_shared<Block>();
      block->reserve(kBlock);
      spine.push_back(std::move(block));
    }
    own_block(spine.size() - 1).push_back(std::move(r));
    ++size_;
  }

  // Takes the last element off and gives it back: moved out when no other
  // holder shares it, else copied.
  T take_back() {
    Block& last = own_block(spine_->size() - 1);
    T out = std::move(last.back().mut());
    drop_back(last);
    return out;
  }
  void pop_back() { drop_back(own_block(spine_->size() - 1)); }

  void pop_front() {
    Block& first = own_block(0);
    first.erase(first.begin());
    if (first.empty()) own_spine().erase(spine_->begin());
    if (--size_ == 0) spine_.reset();
  }

  void clear() {
    spine_.reset();
    size_ = 0;
  }
  void swap(SharedDeque& o) noexcept {
    spine_.swap(o.spine_);
    std::swap(size_, o.size_);
  }

 private:
  using Block = std::vector<Shared<T>>;
  using Spine = std::vector<std::shared_ptr<Block>>;

  const Shared<T>& ref(size_type i) const {
    const auto [b, k] = locate(i);
    return (*(*spine_)[b])[k];
  }

  // The block and the place in it of element i.
  std::pair<size_type, size_type> locate(size_type i) const {
    const size_type first = (*spine_)[0]->size();
    if (i < first) return {0, i};
    const size_type rest = i - first;
    return {1 + rest / kBlock, rest % kBlock};
  }

  Spine& own_spine() {
    if (!spine_) spine_ = std::make_shared<Spine>();
    else if (spine_.use_count() != 1) spine_ = std::make_shared<Spine>(*spine_);
    return *spine_;
  }
  Block& own_block(size_type b) {
    Spine& spine = own_spine();
    if (spine[b].use_count() != 1) {
      auto copy = std::make_shared<Block>();
      copy->reserve(kBlock);
      copy->assign(spine[b]->begin(), spine[b]->end());
      spine[b] = std::move(copy);
    }
    return *spine[b];
  }

  void drop_back(Block& last) {
    last.pop_back();
    if (last.empty()) spine_->pop_back();
    if (--size_ == 0) spine_.reset();
  }

  std::shared_ptr<Spine> spine_;  // null while empty
  size_type size_ = 0;
};

}  // namespace qw
