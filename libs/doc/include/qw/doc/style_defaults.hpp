#pragma once
// The built-in style sheets, note options, cross-reference formats and
// index settings of a new document.
#include <cstdint>
#include <string>
#include <vector>

#include "qw/doc/long_document.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

inline constexpr std::string_view kNoParagraphStyle = "[No Paragraph Style]";
inline constexpr std::string_view kBasicTable = "[Basic Table]";
inline constexpr std::string_view kBasicTextFrame = "[Basic Text Frame]";
inline constexpr std::string_view kBasicGraphicsFrame = "[Basic Graphics Frame]";

Styles default_styles();
FootnoteOptions default_footnote_options();
EndnoteOptions default_endnote_options();
std::vector<XrefFormat> default_xref_formats();
IndexSpec default_index_spec();

// A footnote number in the options' style, with prefix and suffix where
// `affixIn` asks for them (`in_note_text`: the number before the note's own
// text rather than the reference mark in the story).
std::string format_note_number(const FootnoteOptions& options, std::uint32_t number,
                               bool in_note_text);

}  // namespace qw::doc
