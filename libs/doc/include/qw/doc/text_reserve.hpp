#pragma once
// The memory of long story texts kept for the next copy of one. A keystroke
// in a book copies its story's megabytes of text (the undo snapshot keeps
// the one before): copied into memory the system maps afresh, the copy took
// three to six times as long as into memory already in use, and the
// allocator's own free memory of that size is soon split up for small
// records. So the texts of stories let go of are kept here, a few at a
// time, and a copy takes the one that fits.
//
// Used from any thread.
#include <cstddef>
#include <string>

namespace qw::doc {

// Texts of at least this capacity are kept.
inline constexpr std::size_t kReservedTextMin = std::size_t{1} << 20;
// At most this many are kept; a further one replaces the one kept longest.
inline constexpr std::size_t kReservedTextsMost = 3;

// An empty text with room for at least `capacity` bytes: a kept one with
// room for at most twice as many when there is one, else a new one.
std::string text_with_capacity(std::size_t capacity);

// Keeps the memory of `text` (emptied) when it is long enough, else frees it.
void keep_text_memory(std::string&& text);

// How many texts are kept.
std::size_t reserved_text_count();
// Frees every text kept.
void release_reserved_texts();

}  // namespace qw::doc
