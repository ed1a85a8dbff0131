#pragma once
// Decimal numbers read from text as IEEE 754 reading rounds them: the double
// nearest the written value, so a number too large for a double reads as an
// infinity of its sign and one too small as a zero of its sign. The standard
// from_chars reports both as out of range and leaves its value as it was,
// which a reader that keeps that value turns into 0 (1e400 sorting as 0).
#include <optional>
#include <string_view>

namespace qw {

// What a literal that from_chars accepted whole but found out of range reads
// as: ±infinity when its magnitude is above the doubles, ±0 below them.
// `literal` is the text from_chars read (an optional "-", digits, an optional
// fraction and exponent).
double out_of_range_decimal(std::string_view literal);

// The whole text as a decimal number: an optional "+" or "-", digits with an
// optional fraction, an optional exponent, or "inf", "infinity" or "nan" in
// any case. No hexadecimal, no white space, no sign alone; nothing for the
// empty text.
std::optional<double> read_decimal(std::string_view text);

}  // namespace qw
