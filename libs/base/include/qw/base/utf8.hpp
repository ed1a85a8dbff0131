#pragma once
// UTF-8 helpers. Text is stored as UTF-8; offsets are byte offsets that must
// fall on character boundaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qw::utf8 {

inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// True when `offset` is 0, the size, or the first byte of a character.
bool is_boundary(std::string_view s, std::size_t offset);

// The nearest boundary at or before `offset` (clamped to the size).
std::size_t clamp_back(std::string_view s, std::size_t offset);
// The nearest boundary at or after `offset` (clamped to the size).
std::size_t clamp_forward(std::string_view s, std::size_t offset);

// `s` when it is at most `max_bytes` long, else its longest start within
// them that ends on a character boundary, followed by "\u2026": a long text
// shown or echoed at a readable length.
std::string cut_with_ellipsis(std::string_view s, std::size_t max_bytes);

// s[from, to) after checking both ends are boundaries with from <= to <= size;
// throws InternalFault otherwise.
std::string_view slice(std::string_view s, std::size_t from, std::size_t to);

// Decodes the character at `offset` (which must be a boundary) and advances
// `offset`; malformed bytes decode as U+FFFD, one byte at a time.
char32_t decode(std::string_view s, std::size_t& offset);
void append(std::string& out, char32_t c);
std::string encode(char32_t c);

bool is_valid(std::string_view s);
// The offset of the first byte that begins no valid sequence (strict: no
// overlong form, no surrogate, nothing above U+10FFFF); the size when all
// of it is valid.
std::size_t first_invalid(std::string_view s);
std::size_t count_chars(std::string_view s);
// Byte offset of the character with index `char_index` (or the size).
std::size_t offset_of_char(std::string_view s, std::size_t char_index);
std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);

// The Unicode White_Space property (a fixed set of 25 characters).
bool is_white_space(char32_t c);
// The text without the White_Space characters at either end.
std::string_view trim_white_space(std::string_view s);
// The length in bytes of the White_Space character that starts at `at`; 0
// where another character (or an invalid byte) does, or at the end.
std::size_t white_space_length(std::string_view s, std::size_t at);

}  // namespace qw::utf8
