// Stories written as tagged text: a paragraph style tag per paragraph and
// character tags around each run; the text itself is ASCII.
#include <fmt/format.h>

#include "export_common.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/utf16.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/textimport/export.hpp"

namespace qw::textimport {

namespace {

// "<", ">" and ":" would end or split the tag when read back; story
// marker characters never reach the output.
std::string clean_tag_name(std::string_view name, bool colon) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    // utf8::decode moves i past the character it reads, so a dropped character is already consumed
    // when the loop continues. The kept ones are copied as their own bytes.
    const std::size_t from = i;
    const char32_t c = utf8::decode(name, i);
    if (c == U'<' || c == U'>' || (colon && c == U':') || is_story_marker(c)) continue;
    out.append(name.substr(from, i - from));
  }
  return out;
}

// Escapes the characters that have meaning in tagged text and writes what printable ASCII cannot
// hold as one hexadecimal tag per UTF-16 unit. "a<b" gets a backslash before "<", U+00E9 becomes
// one tag with 0x00E9, and U+1F600 becomes two, 0xD83D then 0xDE00.
void write_tagged_char(std::string& out, char32_t c) {
  if (c == U'<' || c == U'>' || c == U'\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if ((c >= 0x20 && c <= 0x7E) || c == U'\t') {
    out.push_back(static_cast<char>(c));
  } else {
    const utf16::Units u = utf16::units_of(c);
    for (std::size_t i = 0; i < u.count; ++i) out += fmt::format("<0x{:04X}>", static_cast<std::uint32_t>(u.unit[i]));
  }
}

}  // namespace

std::string export_tagged_text(const doc::Document& document, const doc::Story& story) {
  std::string out = "<ASCII-WIN>\r\n<Version:7>\r\n";
  const auto ranges = doc::story_paragraph_ranges(story);
  // One cursor serves the whole story, so it lives outside the loop and the paragraphs are visited
  // in text order.
  RunCursor cursor;
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    // The line end separates paragraphs and does not close them: the last one has none after it.
    if (p) out += "\r\n";
    const std::string style =
        p < story.paras.size() ? story.paras[p].style : doc::default_para_format().style;
    out += "<ParaStyle:" + clean_tag_name(style, true) + ">";
    const doc::Table* table = paragraph_table(story, p);
    for_each_run_piece(story, cursor, ranges[p].first, ranges[p].second,
                       [&](const doc::CharRun& run, std::size_t start, std::size_t end) {
      // Hidden and deleted runs leave before any tag is opened, so they leave no empty pair of
      // tags behind.
      if (run.format->over.change == doc::ChangeMark::kDeleted) return;
      if (run.format->over.conditions && hidden_by_conditions(document, *run.format->over.conditions)) return;
      std::vector<std::string_view> opened;
      if (run.format->style != doc::kNoCharacterStyle) {
        out += "<CharStyle:" + clean_tag_name(run.format->style, true) + ">";
        opened.push_back("CharStyle");
      }
      // Font names lose "<" and ">" as style names do, so that a name
      // cannot end its tag early.
      if (run.format->over.font_family) {
        out += "<cFont:" + clean_tag_name(*run.format->over.font_family, false) + ">";
        opened.push_back("cFont");
      }
      if (run.format->over.font_style) {
        out += "<cTypeface:" + clean_tag_name(*run.format->over.font_style, false) + ">";
        opened.push_back("cTypeface");
      }
      if (run.format->over.size) {
        out += fmt::format("<cSize:{:.6f}>", *run.format->over.size);
        opened.push_back("cSize");
      }
      std::size_t i = start;
      while (i < end) {
        const char32_t c = utf8::decode(story.text, i);
        if (is_page_number_marker(c)) {
          out.push_back('#');
        } else if (c == kRightIndentTab) {
          // This and the other special markers must be tested before is_story_marker at the end of
          // the chain, which drops whatever marker is left.
          write_tagged_char(out, U'\t');
        } else if (c == doc::kTableMarker) {
          if (table) {
            // The table's text goes through write_tagged_char like any other, so each U+2028 in it
            // leaves as a tag with 0x2028. Without a table for the paragraph the marker writes
            // nothing.
            const std::string text = table_text(document, *table, "\u2028");
            std::size_t k = 0;
            while (k < text.size()) write_tagged_char(out, utf8::decode(text, k));
          }
        } else if (auto value = doc::text_variable_marker_value(document, c)) {
          std::size_t k = 0;
          while (k < value->size()) write_tagged_char(out, utf8::decode(*value, k));
        } else if (!is_story_marker(c)) {
          write_tagged_char(out, c);
        }
      }
      // Tags close in reverse order of opening, so that they nest: a run with a style and a size
      // closes cSize first, then CharStyle.
      for (auto it = opened.rbegin(); it != opened.rend(); ++it) out += fmt::format("<{}:>", *it);
    });
  }
  return out;
}

}  // namespace qw::textimport
