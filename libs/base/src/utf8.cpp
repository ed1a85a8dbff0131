/*
 * Checks, cuts, decodes and encodes UTF-8 text addressed by byte offsets. Malformed input is met
 * in two ways: decode() turns it into U+FFFD one byte at a time, so the loops built on it always
 * advance, while first_invalid() stops and reports where the bad sequence starts. The boundary
 * helpers look only at whether a byte is a continuation byte and validate nothing.
 */
#include "qw/base/utf8.hpp"

#include <algorithm>

#include "json_words.hpp"
#include "qw/base/fault.hpp"

namespace qw::utf8 {

bool is_boundary(std::string_view s, std::size_t offset) {
  if (offset == 0 || offset == s.size()) return true;
  if (offset > s.size()) return false;
  return !is_continuation(static_cast<unsigned char>(s[offset]));
}

// In `a€`, which takes one byte and then three, offset 3 lies inside the euro sign: this goes back
// to 1, where clamp_forward() goes on to 4.
std::size_t clamp_back(std::string_view s, std::size_t offset) {
  if (offset >= s.size()) return s.size();
  while (offset > 0 && is_continuation(static_cast<unsigned char>(s[offset]))) --offset;
  return offset;
}

std::size_t clamp_forward(std::string_view s, std::size_t offset) {
  if (offset >= s.size()) return s.size();
  while (offset < s.size() && is_continuation(static_cast<unsigned char>(s[offset]))) ++offset;
  return offset;
}

// The limit covers the kept text only; the ellipsis comes on top of it. `a€b` cut to 3 bytes keeps
// just `a`, as the euro sign would end at byte 4.
std::string cut_with_ellipsis(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return std::string(s);
  return std::string(s.substr(0, clamp_back(s, max_bytes))) + "\u2026";
}

std::string_view slice(std::string_view s, std::size_t from, std::size_t to) {
  if (from > to || to > s.size())
    internal_fault("text range " + std::to_string(from) + ".." + std::to_string(to) + " outside " +
                   std::to_string(s.size()) + " bytes");
  // The range check above has to come first: it keeps both offsets within the text.
  if (!is_boundary(s, from) || !is_boundary(s, to))
    internal_fault("text range " + std::to_string(from) + ".." + std::to_string(to) +
                   " splits a character");
  return s.substr(from, to - from);
}

// Needs i < s.size(). A malformed sequence moves `i` by one byte only, so the bytes after it are
// read afresh: a text ending in E2 82, a euro sign without its last byte, gives U+FFFD twice.
char32_t decode(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = byte(i + k);
    if (!is_continuation(cc)) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 AF have the shape of a pair and give 0x2F, but that is below the 0x80 where
  // two-byte forms begin, so they are refused.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

void append(std::string& out, char32_t c) {
  // Replacing what UTF-8 cannot encode keeps the appended bytes well formed for every `c`.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC splits into 2, 0x02 and 0x2C, which gives the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode(char32_t c) {
  std::string s;
  append(s, c);
  return s;
}

std::size_t first_invalid(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    // Plain ASCII, the most of every text, eight bytes a step.
    while (n - i >= 8 && (json::detail::load_word(s.data() + i) & json::detail::kHighBits) == 0) i += 8;
    if (i == n) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // C0 and C1 could only start overlong forms, so the range begins at C2 and the check after the
    // loop needs no case for two bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is reported at its first byte, so everything
    // before the returned offset is valid.
    if (n - i < len) return i;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if (!is_continuation(cc)) return i;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // No overlong form, no surrogate, nothing above U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += len;
  }
  return n;
}

bool is_valid(std::string_view s) { return first_invalid(s) == s.size(); }

// Agrees with the number of decode() steps on valid text only: a stray continuation byte counts
// for nothing here but takes a step there.
std::size_t count_chars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += !is_continuation(c);
  return n;
}

// An index past the last character gives s.size().
std::size_t offset_of_char(std::string_view s, std::size_t char_index) {
  std::size_t i = 0;
  while (char_index > 0 && i < s.size()) {
    decode(s, i);
    --char_index;
  }
  return i;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  // No character takes less than a byte, so this is enough room for all of them.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) out += decode(s, i);
  return out;
}

std::string from_u32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append(out, c);
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t next = start;
    if (!is_white_space(decode(s, next))) break;
    start = next;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Never back past `start`: stray continuation bytes after it would
    // otherwise lead the walk to the white space already trimmed.
    std::size_t back = std::max(clamp_back(s, end - 1), start);
    // decode() moves the index it is given, so it gets a copy and `back` still marks where the
    // character starts.
    std::size_t probe = back;
    if (!is_white_space(decode(s, probe))) break;
    end = back;
  }
  return s.substr(start, end - start);
}

// The length is in bytes, 3 for U+3000 for example; 0 means no white space at `at`.
std::size_t white_space_length(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  std::size_t next = at;
  return is_white_space(decode(s, next)) ? next - at : 0;
}

}  // namespace qw::utf8
