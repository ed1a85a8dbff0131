#pragma once
// One story written as plain text, RTF or tagged text. Marker characters
// never reach the output as characters: page-number markers give "#", a
// table anchor gives its table's text, every other marker is left out.
#include <string>

#include "qw/doc/document.hpp"
#include "qw/doc/story.hpp"

namespace qw::textimport {

// Paragraphs separated by CR LF, no line end after the last.
std::string export_story_plain_text(const doc::Story& story);
// RTF with a font table, paragraph alignment, indents and spacing, and run
// fonts, sizes, bold, italic, underline, strikethrough and position.
std::string export_story_rtf(const doc::Document& doc, const doc::Story& story);
// Tagged text that the tagged-text reader reads back.
std::string export_tagged_text(const doc::Document& doc, const doc::Story& story);

}  // namespace qw::textimport
