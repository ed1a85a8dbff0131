#pragma once
// One story written as plain text, RTF or tagged text. Marker characters
// never reach the output as characters: page-number markers give "#", a
// table anchor gives its table's text, a text variable's marker the
// variable's value, a right indent tab a tab; every other marker is left
// out.
#include <cstdint>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/story.hpp"

namespace qw::textimport {

// Paragraphs separated by CR LF, no line end after the last.
std::string export_story_plain_text(const doc::Document& doc, const doc::Story& story);
// RTF with a font table, paragraph alignment, indents and spacing, and run
// fonts, sizes, bold, italic, underline, strikethrough and position.
std::string export_story_rtf(const doc::Document& doc, const doc::Story& story);
// Tagged text that the tagged-text reader reads back.
std::string export_tagged_text(const doc::Document& doc, const doc::Story& story);

enum class TextExportFormat : std::uint8_t { kPlain, kRtf, kTagged };

// One sentence for each kind of the story's content that the format leaves
// out, in a fixed order: footnotes, endnotes, anchored objects,
// cross-references, for tagged text also tables, and for RTF the paragraph
// styles (other than "[Basic Paragraph]") and bullets. Nothing when the
// export keeps everything.
std::vector<std::string> text_export_warnings(const doc::Document& document, const doc::Story& story,
                                              TextExportFormat format);

}  // namespace qw::textimport
