// Stories written as plain text and as RTF.
#include <fmt/format.h>

#include <cmath>

#include "export_common.hpp"
#include "qw/base/saturate.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/utf16.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/textimport/export.hpp"
#include "text_util.hpp"

namespace qw::textimport {

// Flattens a cell to one line, so that line feeds inside it cannot be taken for row breaks.
// Markers with a text form are replaced first, and is_story_marker then drops those that remain.
// Ordinary characters are copied as their original bytes, from `from` to the position decode has
// moved `i` to.
std::string cell_plain_text(const doc::Document& doc, const doc::Story& cell) {
  std::string out;
  std::size_t i = 0;
  while (i < cell.text.size()) {
    const std::size_t from = i;
    const char32_t c = utf8::decode(cell.text, i);
    if (c == U'\n')
      out.push_back(' ');
    else if (is_page_number_marker(c))
      out.push_back('#');
    else if (c == kRightIndentTab)
      out.push_back('\t');
    else if (auto value = qw::doc::text_variable_marker_value(doc, c))
      out += *value;
    else if (!is_story_marker(c))
      out.append(cell.text, from, i - from);
  }
  return out;
}

std::string table_text(const doc::Document& doc, const doc::Table& table, std::string_view row_separator) {
  std::string out;
  const std::size_t columns = table.columns.size();
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // Separators go between rows only, so the text neither starts nor ends with one.
    if (r) out += row_separator;
    for (std::size_t c = 0; c < columns; ++c) {
      if (c) out.push_back('\t');
      // Cells are stored row by row: with 3 columns, row 1 and column 2 give index 5. When the
      // cell list is shorter than the grid, a missing cell yields empty text but keeps its tab, so
      // later columns stay in place.
      const std::size_t index = c + r * columns;
      if (index < table.cells.size()) out += cell_plain_text(doc, table.cells[index].text);
    }
  }
  return out;
}

// Gives null when the paragraph has no format record, anchors no table, or names a table that is
// not in the map. The pointer refers to the story's own table, so it must not outlive the story.
const doc::Table* paragraph_table(const doc::Story& story, std::size_t paragraph) {
  if (paragraph >= story.paras.size() || !story.paras[paragraph].table) return nullptr;
  auto it = story.extras->tables.find(*story.paras[paragraph].table);
  return it == story.extras->tables.end() ? nullptr : &*it->second;
}

bool hidden_by_conditions(const doc::Document& doc, const doc::TextList& conditions) {
  if (conditions.empty()) return false;
  for (const auto& name : conditions) {
    // A name that matches no document condition leaves this false, so the text is shown. One
    // visible condition is enough to show the text: with A hidden and B visible, a run naming both
    // is written.
    bool hidden = false;
    for (const auto& c : doc.conditions)
      if (c.name == name) hidden = !c.visible;
    if (!hidden) return false;
  }
  return true;
}

std::vector<std::string> text_export_warnings(const doc::Document& document, const doc::Story& story,
                                              TextExportFormat format) {
  std::size_t footnotes = 0, endnotes = 0, objects = 0, tables = 0, xrefs = 0;
  for (std::size_t i = 0; i < story.text.size();) {
    const char32_t c = utf8::decode(story.text, i);
    // Each comparison adds 0 or 1, so a single pass over the text counts all the marker kinds.
    footnotes += c == doc::kFootnoteMarker;
    endnotes += c == doc::kEndnoteMarker;
    objects += c == doc::kAnchoredObjectMarker;
    tables += c == doc::kTableMarker;
    xrefs += c == doc::kCrossRefMarker;
  }
  std::vector<std::string> out;
  // The records, not only their markers, must be there: a marker without
  // its record is nothing to lose.
  if (footnotes && !story.extras->notes.empty()) out.push_back(fmt::format("Footnotes were not exported ({} in the story).", footnotes));
  if (endnotes && !story.extras->endnotes.empty()) out.push_back(fmt::format("Endnotes were not exported ({} in the story).", endnotes));
  if (objects && !story.extras->objects.empty())
    out.push_back(fmt::format("Anchored objects were not exported ({} in the story).", objects));
  if (xrefs && !story.extras->xrefs.empty())
    out.push_back(fmt::format("Cross-references were not exported ({} in the story).", xrefs));
  // Plain text gives no table warning, because export_story_plain_text writes the cells out.
  if (format == TextExportFormat::kTagged && tables && !story.extras->tables.empty())
    out.push_back(fmt::format("Tables were not exported ({} in the story): tagged text holds the story's text only.",
                              tables));
  if (format == TextExportFormat::kTagged) {
    // Tagged text writes each paragraph's style and no paragraph overrides.
    const std::size_t turned = static_cast<std::size_t>(std::ranges::count_if(
        story.paras, [](const doc::ParaFormat& p) { return p.para.direction || p.para.align; }));
    if (turned)
      out.push_back(fmt::format("Paragraph direction and alignment overrides were not exported ({} paragraph{} in the "
                                "story): tagged text keeps each paragraph's style only.",
                                turned, turned == 1 ? "" : "s"));
  }
  if (format == TextExportFormat::kRtf && tables && !story.extras->tables.empty())
    out.push_back(fmt::format("Tables were exported as tab-separated lines ({} in the story): their rows, columns and "
                              "cell formatting were not kept.",
                              tables));
  if (format == TextExportFormat::kRtf) {
    // RTF is written with each paragraph's resolved formatting and no
    // style sheet or list table.
    std::vector<std::string> styles;
    std::size_t bullets = 0;
    // The number of paragraphs comes from the text, since story.paras may hold fewer records. The
    // ones beyond it take the default format, as they do in export_story_rtf.
    const std::size_t paragraphs = doc::story_paragraph_ranges(story).size();
    for (std::size_t p = 0; p < paragraphs; ++p) {
      const doc::ParaFormat para_format = p < story.paras.size() ? story.paras[p] : doc::default_para_format();
      // Each style is listed once, so the warning counts distinct styles, not the paragraphs that
      // use them. The basic paragraph style is not counted.
      if (para_format.style != doc::kBasicParagraph && std::ranges::find(styles, para_format.style) == styles.end())
        styles.push_back(para_format.style);
      // The check uses resolved attributes, so bullets that come from a style count as well as
      // those set on the paragraph.
      bullets += doc::resolve_paragraph_attrs(*document.styles, para_format).para.list_type == doc::ListType::kBullets;
    }
    if (!styles.empty())
      out.push_back(fmt::format("Paragraph styles were not exported ({} in the story): each paragraph keeps their "
                                "formatting as its own.",
                                styles.size()));
    if (bullets)
      out.push_back(fmt::format("Bullets were not exported ({} paragraph{} in the story).", bullets, bullets == 1 ? "" : "s"));
  }
  return out;
}

std::string export_story_plain_text(const doc::Document& doc, const doc::Story& story) {
  std::vector<doc::ByteRange> deleted;
  // Runs store only lengths, so their byte positions are found by adding these up from the start
  // of the text.
  std::size_t at = 0;
  for (const auto& run : story.chars) {
    if (run.format->over.change == doc::ChangeMark::kDeleted) deleted.emplace_back(at, at + run.len);
    at += run.len;
  }
  // Offsets are visited in order, so one cursor walks the deleted ranges.
  std::size_t next_deleted = 0;
  // The cursor never moves back, so offsets must be passed in rising order. With a deleted range
  // of 5 to 8, offset 4 is kept, 5 to 7 are deleted, and 8 moves the cursor on and is kept,
  // because the end is exclusive.
  auto is_deleted = [&](std::size_t offset) {
    while (next_deleted < deleted.size() && deleted[next_deleted].second <= offset) ++next_deleted;
    return next_deleted < deleted.size() && offset >= deleted[next_deleted].first;
  };
  std::string out;
  const auto ranges = doc::story_paragraph_ranges(story);
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    // Paragraphs are separated by CR LF, with none after the last. A line break inside a paragraph
    // is written as a lone line feed, which keeps the two apart.
    if (p) out += "\r\n";
    std::size_t i = ranges[p].first;
    while (i < ranges[p].second) {
      const std::size_t from = i;
      const char32_t c = utf8::decode(story.text, i);
      // The test uses the character's first byte, since decode has already moved `i` past it. That
      // also lets `continue` go straight to the next character.
      if (is_deleted(from)) continue;
      if (c == U'\u2028') {
        out.push_back('\n');
      } else if (is_page_number_marker(c)) {
        out.push_back('#');
      } else if (c == kRightIndentTab) {
        out.push_back('\t');
      } else if (c == doc::kTableMarker) {
        // Table rows are separated like paragraphs. A marker whose table cannot be found writes
        // nothing.
        if (const doc::Table* t = paragraph_table(story, p)) out += table_text(doc, *t, "\r\n");
      } else if (auto value = qw::doc::text_variable_marker_value(doc, c)) {
        out += *value;
      } else if (!is_story_marker(c)) {
        out.append(story.text, from, i - from);
      }
    }
  }
  return out;
}

namespace {

// A stretch of story text, as byte offsets with the end exclusive, together with its fully
// resolved character formatting.
struct RtfRun {
  std::size_t start = 0, end = 0;
  doc::CharProps chars;
};

// Holds what the second pass of export_story_rtf writes. `chars` is the paragraph's own
// formatting, used when no run is left to write, and `table` is borrowed from the story.
struct RtfParagraph {
  doc::ParaProps para;
  doc::CharProps chars;
  const doc::Table* table = nullptr;
  std::vector<RtfRun> runs;
};

// RTF measures indents and spacing in twentieths of a point and font sizes in half points, hence
// the factors 20 and 2 at the calls. A 36 point indent becomes 720 and a 10.5 point size becomes
// 21.
std::int64_t rtf_units(double value, double factor) { return rounded_int64(value * factor); }

void rtf_escape_char(std::string& out, char32_t c) {
  if (c == U'\\' || c == U'{' || c == U'}') {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if (c == U'\t') {
    // The trailing space ends the control word and is not shown by the reader; without it,
    // following letters would be read as part of the word.
    out += "\\tab ";
  } else if (c == U'\u2028') {
    out += "\\line ";
  } else if (c > 0x7F) {
    const utf16::Units u = utf16::units_of(c);
    for (std::size_t i = 0; i < u.count; ++i) out += fmt::format("\\u{}?", static_cast<std::int16_t>(u.unit[i]));
  } else {
    out.push_back(static_cast<char>(c));
  }
}

void rtf_escape(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) rtf_escape_char(out, utf8::decode(text, i));
}

std::size_t font_index(const std::vector<std::string>& fonts, const std::string& family) {
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == family) return i;
  // A family not in the list falls back to font 0. The first pass of export_story_rtf adds each
  // family that the second one looks up.
  return 0;
}

void add_font(std::vector<std::string>& fonts, const std::string& family) {
  for (const auto& f : fonts)
    if (f == family) return;
  // A font's position in the list is its number in the file, so fonts are only appended and never
  // reordered.
  fonts.push_back(family);
}

const char* align_word(doc::Align a) {
  switch (a) {
    case doc::Align::kLeft: return "\\ql";
    case doc::Align::kCenter: return "\\qc";
    case doc::Align::kRight: return "\\qr";
    // Every alignment other than left, centre and right is written as justified.
    default: return "\\qj";
  }
}

}  // namespace

// Works in two passes, because the font table must stand before the text that refers to it. The
// first resolves the formatting, leaves out hidden and deleted runs and collects the fonts; the
// second writes the header and the paragraphs.
std::string export_story_rtf(const doc::Document& document, const doc::Story& story) {
  const doc::Styles& styles = *document.styles;
  std::vector<std::string> fonts;
  std::vector<RtfParagraph> paragraphs;
  const auto ranges = doc::story_paragraph_ranges(story);
  // The cursor is shared by all paragraphs and only moves forward, which is why they must be
  // visited in order.
  RunCursor cursor;
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    const doc::ParaFormat format =
        p < story.paras.size() ? story.paras[p] : doc::default_para_format();
    const doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(styles, format);
    RtfParagraph para{resolved.para, resolved.chars, paragraph_table(story, p), {}};
    for_each_run_piece(story, cursor, ranges[p].first, ranges[p].second,
                       [&](const doc::CharRun& run, std::size_t start, std::size_t end) {
      // Run formatting is resolved on top of the paragraph's resolved characters, so conditions
      // and change marks are tested on the final values.
      doc::CharProps chars = doc::resolve_char_attrs(styles, resolved.chars, run);
      if (!document.conditions.empty() && hidden_by_conditions(document, chars.conditions)) return;
      if (chars.change == doc::ChangeMark::kDeleted) return;
      // The font must be added before `chars` is moved into the run on the next line. Fonts used
      // only by skipped runs do not enter the table.
      add_font(fonts, chars.font_family);
      para.runs.push_back({start, end, std::move(chars)});
    });
    // A paragraph with no runs left is written in its own font, so that font needs a table entry
    // too.
    if (para.runs.empty()) add_font(fonts, para.chars.font_family);
    paragraphs.push_back(std::move(para));
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out += fmt::format("{{\\f{}\\fnil ", i);
    // Font names go through the same escaping as text, since a brace or backslash in one would
    // break the group structure.
    rtf_escape(out, fonts[i]);
    out += ";}";
  }
  out += "}\n";
  for (const auto& para : paragraphs) {
    // \pard resets the paragraph properties, so nothing carries over from the paragraph before.
    // Negative values are valid for \fi: a first line indent of -18 points gives \fi-360, a
    // hanging indent.
    out += fmt::format("\\pard{}{}\\li{}\\ri{}\\fi{}\\sb{}\\sa{}",
                       para.para.direction == doc::TextDirection::kRightToLeft ? "\\rtlpar" : "",
                       align_word(para.para.align),
                       rtf_units(para.para.left_indent, 20), rtf_units(para.para.right_indent, 20),
                       rtf_units(para.para.first_line_indent, 20),
                       rtf_units(para.para.space_before, 20), rtf_units(para.para.space_after, 20));
    // An empty paragraph still states its font and size, which give the blank line its height.
    if (para.runs.empty())
      out += fmt::format("\\plain\\f{}\\fs{} ", font_index(fonts, para.chars.font_family),
                         rtf_units(para.chars.size, 2));
    for (const auto& run : para.runs) {
      const doc::CharProps& c = run.chars;
      // Each run is its own group and starts with \plain, so bold, underline and the rest end at
      // the closing brace and need no switching off.
      out += fmt::format("{{\\plain\\f{}\\fs{}", font_index(fonts, c.font_family),
                         rtf_units(c.size, 2));
      const std::string style = lower_ascii(c.font_style);
      // Weight and slant are found by searching the lower-cased style name, so "Semibold Italic"
      // gives both \b and \i, and "Black" or "Heavy" also count as bold.
      auto has = [&](std::string_view w) { return style.find(w) != std::string::npos; };
      if (has("bold") || has("black") || has("heavy")) out += "\\b";
      if (has("italic") || has("oblique")) out += "\\i";
      if (c.underline) out += "\\ul";
      if (c.strikethrough) out += "\\strike";
      if (c.position == doc::Position::kSuperscript || c.position == doc::Position::kOtSuperscript)
        out += "\\super";
      else if (c.position == doc::Position::kSubscript || c.position == doc::Position::kOtSubscript)
        out += "\\sub";
      // This space ends the last control word. Without it, a run starting with the digit 5 would
      // turn \fs24 into \fs245.
      out.push_back(' ');
      std::size_t i = run.start;
      while (i < run.end) {
        const char32_t ch = utf8::decode(story.text, i);
        if (is_page_number_marker(ch))
          out.push_back('#');
        else if (ch == kRightIndentTab)
          rtf_escape_char(out, U'\t');
        else if (ch == doc::kTableMarker) {
          // Rows are joined with U+2028, which rtf_escape turns into \line, and cell tabs become
          // \tab. The whole table thus stays inside this one paragraph and run.
          if (para.table) rtf_escape(out, table_text(document, *para.table, "\u2028"));
        } else if (auto value = doc::text_variable_marker_value(document, ch)) {
          rtf_escape(out, *value);
        } else if (!is_story_marker(ch))
          rtf_escape_char(out, ch);
      }
      out.push_back('}');
    }
    // Each paragraph, the last included, ends with \par. The line feed after it only breaks up the
    // file, as RTF readers ignore it.
    out += "\\par\n";
  }
  out.push_back('}');
  return out;
}

}  // namespace qw::textimport
