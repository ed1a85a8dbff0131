/*
 * Finds the break positions of a code and word by linear probing. A slot holds half of the hash
 * and a record number, and the record holds the word with its positions or a range in spilled_.
 * Adding grows the table before it probes, so at least half the slots stay empty, which is what
 * ends the probe loops. Words are never removed singly, so a search may stop at the first empty
 * slot.
 */
#include "word_positions.hpp"

#include <algorithm>
#include <cstring>

namespace qw::compose {

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t avalanche(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

// The seed is the hash's starting state, not a value mixed in at the end,
// so two words that collide in one table need not collide in another.
std::uint64_t WordPositions::hash(std::uint8_t code, std::string_view word) const {
  // The length is part of the starting state because the tail below is padded with zeros: without
  // it, a word and the same word plus a zero byte could hash alike.
  std::uint64_t h = avalanche(seed_ ^ (std::uint64_t{code} << 56) ^ word.size());
  std::size_t i = 0;
  for (; i + 8 <= word.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, word.data() + i, 8);
    h = avalanche(h ^ chunk);
  }
  if (i < word.size()) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, word.data() + i, word.size() - i);
    h = avalanche(h ^ tail);
  }
  return h;
}

std::size_t WordPositions::probe(std::uint64_t h, std::uint8_t code, std::string_view word) const {
  // With no slots the mask would be all ones and the index out of range, so callers must rule out
  // an empty table first.
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.record == 0) return i;
    // The tag is the hash's upper half and the index its lowest bits, so words that share a slot
    // index mostly differ here and skip the string compare.
    if (slot.hash == tag) {
      const Record& r = records_[slot.record - 1];
      if (r.code == code && r.word == word) return i;
    }
  }
}

bool WordPositions::append_positions(std::uint8_t code, std::string_view word, std::vector<std::uint32_t>& out) const {
  if (slots_.empty()) return false;
  const Slot& slot = slots_[probe(hash(code, word), code, word)];
  if (slot.record == 0) return false;
  const Record& r = records_[slot.record - 1];
  if (r.count == 0xFF)
    out.insert(out.end(), spilled_.begin() + r.spilled_start, spilled_.begin() + r.spilled_start + r.spilled_count);
  else
    out.insert(out.end(), r.inline_positions.begin(), r.inline_positions.begin() + r.count);
  return true;
}

void WordPositions::add(std::uint8_t code, std::string_view word, std::span<const std::uint32_t> positions) {
  // With 64 slots the 32nd word still fits; the 33rd gives 66 > 64 and doubles the table.
  if (2 * (records_.size() + 1) > slots_.size()) grow();
  const std::uint64_t h = hash(code, word);
  Record r;
  r.word = word;
  r.code = code;
  // Inline positions have 16 bits, so one position of 70000 sends even a short list to spilled_.
  const bool small = positions.size() <= kInline &&
                     std::all_of(positions.begin(), positions.end(), [](std::uint32_t p) { return p <= 0xFFFF; });
  if (small) {
    r.count = static_cast<std::uint8_t>(positions.size());
    std::copy(positions.begin(), positions.end(), r.inline_positions.begin());
  } else {
    r.count = 0xFF;
    r.spilled_start = static_cast<std::uint32_t>(spilled_.size());
    r.spilled_count = static_cast<std::uint32_t>(positions.size());
    spilled_.insert(spilled_.end(), positions.begin(), positions.end());
  }
  records_.push_back(std::move(r));
  // The record is already pushed, so size() is its index plus one, and 0 stays free to mean an
  // empty slot.
  slots_[probe(h, code, word)] = Slot{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(records_.size())};
}

void WordPositions::clear() {
  slots_.clear();
  records_.clear();
  spilled_.clear();
}

void WordPositions::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.record == 0) continue;
    const Record& r = records_[s.record - 1];
    // A slot lacks the hash's low bits, so the hash is worked out again from the record.
    std::size_t i = hash(r.code, r.word) & mask;
    while (slots_[i].record != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace qw::compose
