#pragma once
// Text helpers of the readers of written files.
#include <string>
#include <string_view>

#include "qw/pdf/writer.hpp"

namespace qw::pdf {

// Bytes decoded as UTF-8, each malformed byte replaced by U+FFFD.
std::string lenient_utf8(std::string_view bytes);
std::string_view as_text(const ByteVec& bytes);
bool is_pdf_space(char c);
// Without PDF white space at either end.
std::string trim_pdf_space(std::string_view s);

}  // namespace qw::pdf
