#pragma once
#include <string>

#include "qw/textimport/import.hpp"

namespace qw::textimport {

// UTF-16 code units of the given byte order, an odd last byte ignored,
// unpaired surrogates as U+FFFD; the result in UTF-8.
std::string decode_utf16(Bytes bytes, bool little_endian);

}  // namespace qw::textimport
