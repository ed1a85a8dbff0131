/*
 * Builds the starting values of a document's styles, note options, index options and
 * cross-reference formats, and formats the number of a note. The builders return fresh values and
 * keep no shared state, so a caller may change its copy freely. Styles refer to each other by
 * name, which ties the lists to the default names set after them.
 */
#include "qw/doc/style_defaults.hpp"

#include "qw/doc/numbering.hpp"

namespace qw::doc {

Styles default_styles() {
  Styles s;
  ParagraphStyle none_para;
  none_para.name = std::string(kNoParagraphStyle);
  ParagraphStyle basic;
  basic.name = std::string(kBasicParagraph);
  // The basic paragraph style names itself as the next one.
  basic.next_style = std::string(kBasicParagraph);
  s.paragraph = {none_para, basic};

  CharacterStyle none_char;
  none_char.name = std::string(kNoCharacterStyle);
  s.character = {none_char};

  ObjectStyle none_object;
  none_object.name = "[None]";
  ObjectStyle graphics;
  graphics.name = std::string(kBasicGraphicsFrame);
  graphics.stroke = default_black_stroke();
  ObjectStyle text;
  text.name = std::string(kBasicTextFrame);
  text.fill = Fill{};  // "[None]", tint 1
  text.stroke = default_stroke();
  text.paragraph_style = std::string(kBasicParagraph);
  s.object = {none_object, graphics, text};

  CellStyle none_cell;
  none_cell.name = "[None]";
  s.cell = {none_cell};
  TableStyle basic_table;
  basic_table.name = std::string(kBasicTable);
  s.table = {basic_table};

  // These names must match entries put into the lists above, because styles are found by comparing
  // names. Renaming a style means changing both places.
  s.default_paragraph = std::string(kBasicParagraph);
  s.default_character = std::string(kNoCharacterStyle);
  s.default_text_frame = std::string(kBasicTextFrame);
  s.default_graphic_frame = std::string(kBasicGraphicsFrame);
  return s;
}

// These three use the defaults written in the types themselves, so a changed member initialiser
// changes the result here.
FootnoteOptions default_footnote_options() { return FootnoteOptions{}; }
EndnoteOptions default_endnote_options() { return EndnoteOptions{}; }
IndexSpec default_index_spec() { return IndexSpec{}; }

std::vector<XrefFormat> default_xref_formats() {
  // Each entry pairs a name with a template. The tags in the templates are kept as plain text
  // here. The outer escaped quotes are part of the wording, while those inside a tag delimit its
  // attributes.
  return {
      {"Full Paragraph & Page Number", "\"<fullPara />\" on page <pageNum />"},
      {"Full Paragraph", "\"<fullPara />\""},
      {"Paragraph Text & Page Number", "\"<paraText />\" on page <pageNum />"},
      {"Paragraph Text", "\"<paraText />\""},
      {"Paragraph Number & Page Number", "<paraNum /> on page <pageNum />"},
      {"Paragraph Number", "<paraNum />"},
      {"Text Anchor Name & Page Number", "\"<txtAnchrName />\" on page <pageNum />"},
      {"Text Anchor Name", "\"<txtAnchrName />\""},
      {"Page Number", "page <pageNum />"},
      {"Partial Paragraph & Page Number",
       "\"<partialPara delim=\":\" includeDelim=\"false\" />\" on page <pageNum />"},
      {"Partial Paragraph", "\"<partialPara delim=\":\" includeDelim=\"false\" />\""},
  };
}

// The prefix and suffix are added according to where the number stands. With "(" and ")", number 3
// in Arabic digits and kReference, the reference reads "(3)" and the note itself "3"; kText swaps
// the two.
std::string format_note_number(const FootnoteOptions& options, std::uint32_t number,
                               bool in_note_text) {
  std::string text = format_number_in_style(options.style, number);
  bool affix = false;
  switch (options.affix_in) {
    case AffixIn::kNone: affix = false; break;
    case AffixIn::kReference: affix = !in_note_text; break;
    case AffixIn::kText: affix = in_note_text; break;
    case AffixIn::kBoth: affix = true; break;
  }
  return affix ? options.prefix + text + options.suffix : text;
}

}  // namespace qw::doc
