#pragma once
// Text helpers shared by the readers and writers: lossy UTF-8 decoding,
// white space, number parsing and the cleaning of private-use characters
// that come from a file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/ascii.hpp"

namespace qw::textimport {

// Each maximal ill-formed subpart becomes one U+FFFD.
std::u32string decode_utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::string_view bytes);
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
std::string_view trim_white(std::string_view text);
std::u32string_view trim_white(std::u32string_view text);
bool ends_with(std::string_view text, std::string_view end);

// Decimal floating point with an optional sign, fraction and exponent;
// "inf", "infinity" and "nan" in any case. Nothing around it.
std::optional<double> parse_number(std::string_view text);
// An optional "+" then digits only, within 64 bits.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);
// An optional sign then digits only, within 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view text);

// Characters a file may not bring into a story: the record markers
// (U+E009 to U+E010), which would tie text to records that do not exist,
// and the private-use story characters the story model does not assign.
bool is_forbidden_file_char(char32_t c);
char32_t clean_file_char(char32_t c);
// Replaces every forbidden character of UTF-8 text with U+FFFD.
std::string clean_file_text(std::string_view text);

}  // namespace qw::textimport
