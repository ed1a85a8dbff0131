#pragma once
// PDF/X-4: the output intent update of a finished export, the CMYK blend
// space of its transparency groups, and the conformance check that any PDF
// can be given.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/pdf/writer.hpp"

namespace qw::pdf {

// "(" + the text with "(", ")" and "\" escaped + ")"; other bytes as they are.
std::string pdf_literal_string(std::string_view text);

// Appends one update that embeds the generic CMYK press profile as a PDF/X
// output intent, names PDF/X-4 in the information dictionary and the XMP
// metadata and sets /Trapped to false. None when the file lacks the
// writer's structure (then nothing is changed).
std::optional<ByteVec> add_pdfx_output_intent(const ByteVec& pdf, std::string_view title);

// Rewrites, in place and with the same lengths, the writer's RGB
// transparency group dictionaries outside stream data into CMYK ones; the
// number rewritten, or none when the cross-reference table can't be read.
std::optional<std::size_t> blend_groups_in_cmyk(ByteVec& pdf);
// The same rewriting in one object's dictionary text; the number rewritten.
std::size_t cmyk_group_dictionaries(std::span<char> text);

// What keeps a PDF from being a PDF/X-4 file, in plain English; empty when
// nothing. Never fails: a file that can't be parsed gets the byte checks.
std::vector<std::string> check_pdfx4(std::span<const std::uint8_t> pdf);

}  // namespace qw::pdf
