#pragma once
// The memory a reader of outside input may build, in proportion to what it
// reads: every stage that keeps memory for the result (records, lists,
// texts) charges it, and the first charge past the limit fails the reading
// with one clear message, before the memory is taken. A small file cannot
// make a large document.
//
// Charges may come from several threads at once.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

// The document read from n bytes may take kBudgetBytesPerInputByte × n bytes,
// and never less than kBudgetFloor. Written documents need one to three
// bytes for each byte of their text once equal formats are shared; the
// allowance leaves room for records that are larger than their spelling.
inline constexpr std::uint64_t kBudgetBytesPerInputByte = 32;
inline constexpr std::uint64_t kBudgetFloor = std::uint64_t{16} << 20;

class MemoryBudget {
 public:
  // `what` names the input in the refusal ("document.json", "the Word
  // document").
  MemoryBudget(std::string_view what, std::uint64_t input_bytes);
  // A limit of its own, for tests and for readers with other rules.
  MemoryBudget(std::string_view what, std::uint64_t input_bytes, std::uint64_t limit);
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Adds the bytes; false, now and for every later charge, once the total
  // went past the limit.
  bool charge(std::uint64_t bytes) {
    const std::uint64_t now = used_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now > limit_ || now < bytes) exceeded_.store(true, std::memory_order_relaxed);
    return !exceeded();
  }
  // What a stage charged and then gave back (a record that turned out to
  // equal one already kept).
  void refund(std::uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

  bool exceeded() const { return exceeded_.load(std::memory_order_relaxed); }
  std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }
  std::uint64_t limit() const { return limit_; }
  std::uint64_t input_bytes() const { return input_; }

  // "document.json would take more than 16777216 bytes of memory (32 for
  // each of its 1000 bytes); it is not read"
  std::string refusal() const;

 private:
  std::string what_;
  std::uint64_t input_ = 0;
  std::uint64_t limit_ = 0;
  std::atomic<std::uint64_t> used_{0};
  std::atomic<bool> exceeded_{false};
};

// The limit of a budget for input of this size.
std::uint64_t budget_limit_for(std::uint64_t input_bytes);

// The bytes a text of this length keeps beyond its own record: nothing while
// it fits in the record itself (as std::string keeps short texts).
inline std::uint64_t text_heap_bytes(std::size_t length) { return length > 15 ? length + 1 : 0; }

}  // namespace qw
