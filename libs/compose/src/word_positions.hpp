#pragma once
// The words of one hyphenation-settings entry and their break positions, in
// one open-addressed table. A lookup reads one slot and one record (the
// positions of an ordinary word sit in the record), where a node-based map
// reads a bucket, the node before, the node and a separate position list:
// composition looks up every word of every paragraph, so those reads are a
// tenth of its time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qw::compose {

class WordPositions {
 public:
  // `seed` varies the hashing, so that no one word list can be made to
  // collide in every table.
  explicit WordPositions(std::uint64_t seed) : seed_(seed) {}

  // Appends the positions of (`code`, `word`) to `out` and answers true,
  // or answers false when the table does not hold the word.
  bool append_positions(std::uint8_t code, std::string_view word, std::vector<std::uint32_t>& out) const;
  // Adds a word the table does not hold.
  void add(std::uint8_t code, std::string_view word, std::span<const std::uint32_t> positions);

  std::size_t size() const { return records_.size(); }
  void clear();

 private:
  static constexpr std::size_t kInline = 6;
  struct Record {
    std::string word;
    std::uint8_t code = 0;
    std::uint8_t count = 0;                     // positions held inline, or 0xFF: in `spilled_`
    std::array<std::uint16_t, kInline> inline_positions{};
    std::uint32_t spilled_start = 0, spilled_count = 0;
  };
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t record = 0;  // index + 1; 0 for an empty slot
  };

  std::uint64_t hash(std::uint8_t code, std::string_view word) const;
  // The slot holding the word, or the empty slot where it would go.
  std::size_t probe(std::uint64_t h, std::uint8_t code, std::string_view word) const;
  void grow();

  std::uint64_t seed_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::vector<Record> records_;
  std::vector<std::uint32_t> spilled_;
};

}  // namespace qw::compose
