// Word documents: the package parts in order, and the walk of the body into
// one story with its paragraphs, runs, breaks, tables and footnotes.
#include "docx.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/numbering.hpp"
#include "fields.hpp"
#include "story_build.hpp"
#include "symbol_fonts.hpp"
#include "text_util.hpp"

namespace qw::textimport {

namespace {

constexpr std::size_t kMainLimit = 67108864;
constexpr std::size_t kNumberingLimit = 16777216;
constexpr std::string_view kImagesWarning = "Images and drawings in the Word file were not imported";
constexpr std::string_view kColoursWarning = "Text colours in the Word file were not imported.";
constexpr std::string_view kListsWarning =
    "The Word file's list definitions could not be read: lists were imported as plain "
    "paragraphs.";

TextImportError unreadable(std::string text) {
  return TextImportError{TextImportError::Kind::kUnreadable, std::move(text)};
}

bool on_off(const XmlElement& element) {
  const std::string* v = attribute(element, "val");
  if (!v) return true;
  return !(*v == "0" || *v == "false" || *v == "off" || *v == "none");
}

// The text boxes a picture, shape or drawing holds. Alternatives for older
// readers hold the same box again: an AlternateContent counts the boxes of
// its richest choice.
std::uint64_t text_boxes_in(const XmlElement& e) {
  if (e.name == "txbxContent") return 1;
  std::uint64_t total = 0, richest = 0;
  for (const XmlNode& node : e.children)
    if (const auto* c = std::get_if<XmlElement>(&node)) {
      const std::uint64_t n = text_boxes_in(*c);
      total += n;
      richest = std::max(richest, n);
    }
  return e.name == "AlternateContent" ? richest : total;
}

// Calls f for every child element named `name`, and for every such child
// of a content control (sdt) among the children, in order.
template <class F>
void for_each_in_controls(const XmlElement& element, std::string_view name, F&& f) {
  for (const XmlNode& node : element.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == name) {
      f(*e);
    } else if (e->name == "sdt") {
      if (const XmlElement* content = child_element(*e, "sdtContent")) for_each_in_controls(*content, name, f);
    }
  }
}

// The drop cap a paragraph of its own letters gives the paragraph after
// it, which the letters join (as Word keeps a drop cap in a frame before
// its paragraph).
struct DropCap {
  std::uint32_t lines = 0;
  std::uint32_t chars = 0;
};

// The lines of a drop cap paragraph (framePr with dropCap "drop" or
// "margin"): its lines attribute kept to 1..25, 3 when it has none.
std::optional<std::uint32_t> drop_cap_lines(const XmlElement& p) {
  const XmlElement* ppr = child_element(p, "pPr");
  const XmlElement* frame = ppr ? child_element(*ppr, "framePr") : nullptr;
  const std::string* kind = frame ? attribute(*frame, "dropCap") : nullptr;
  if (!kind || (*kind != "drop" && *kind != "margin")) return std::nullopt;
  const std::string* lines = attribute(*frame, "lines");
  const auto n = lines ? parse_unsigned(trim_white(*lines)) : std::nullopt;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n.value_or(3), 1, 25));
}

// A table placed at the end of a story leaves an empty paragraph after
// its own: the paragraph that follows the table in the file.
bool ends_with_table(const doc::Story& story) {
  static const std::string kAnchor = utf8::encode(doc::kTableMarker) + "\n";
  return story.text.ends_with(kAnchor);
}

// The label a list paragraph shows, as text: its number in its level's
// expression, or its bullet and separator.
std::string list_label(const doc::ParaAttrs& list, std::uint32_t number) {
  if (list.list_type == doc::ListType::kNumbers)
    return doc::expand_caret_codes(list.number_expression.value_or(""),
                                   doc::format_number_in_style(list.number_style.value_or(doc::NumberStyle::kArabic), number));
  if (list.list_type == doc::ListType::kBullets)
    return list.bullet_char.value_or("") + doc::expand_caret_codes(list.list_separator.value_or(""), "");
  return {};
}

class BodyReader {
 public:
  BodyReader(DocxContext& ctx, StoryBuild& build, const doc::Story& body) : ctx_(ctx), build_(build), body_(body) {}
  void read_block_content(const XmlElement& container, doc::Story& story, bool notes);
  void read_inline_content(const XmlElement& element, doc::Story& story, bool notes);
  // The hyperlinks of the body story, by byte offsets into its text.
  std::vector<ImportedLink>& links() { return links_; }

 private:
  void read_paragraph(const XmlElement& p, doc::Story& story, bool first, bool notes, const DropCap* drop = nullptr);
  std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> list_of(const XmlElement* ppr,
                                                                  const std::optional<std::string>& style_id);
  void read_run(const XmlElement& run, doc::Story& story, bool notes);
  void read_field_char(const XmlElement& field_char, const doc::Story& story);
  void end_field(std::string_view instruction, const doc::Story& story, std::size_t result_start);
  void read_symbol(const XmlElement& sym, doc::Story& story, const Shared<doc::CharFormat>& format);
  std::string symbol_font_text(std::string_view text, const std::string& font);
  void read_footnote_reference(const XmlElement& ref, doc::Story& story);
  bool read_table(const XmlElement& tbl, doc::Story& story);
  std::vector<std::string> read_table_cell_texts(const XmlElement& cell);
  void read_cell_blocks(const XmlElement& container, std::vector<std::string>& entries);
  std::string read_cell_paragraph(const XmlElement& p);
  std::vector<std::string> nested_table_lines(const XmlElement& tbl);
  // A link over story text from `start` to its end: kept where the story
  // is the body, else counted as a link that came in as text.
  void add_link(const doc::Story& story, std::size_t start, std::optional<doc::HyperlinkDest> dest);

  void append(doc::Story& story, std::string_view text, const Shared<doc::CharFormat>& format) {
    append_text(build_, story, text, format);
  }
  // The paragraph at the end takes the style and attributes (its character
  // overrides cleared, its table kept), or the list start number.
  void format_last_paragraph(doc::Story& story, const std::string& style, const doc::ParaAttrs& attrs);
  void start_last_paragraph_at(doc::Story& story, std::uint32_t number);

  DocxContext& ctx_;
  StoryBuild& build_;
  const doc::Story& body_;
  std::vector<ImportedLink> links_;
  // The weight and slant of the paragraph style of the paragraph read.
  Face paragraph_face_;
  // Reading the letters of a drop cap: their run size is the drop cap's,
  // which the paragraph's drop cap gives instead.
  bool in_drop_cap_ = false;
  // The complex fields open around the runs read (begin met, end not yet):
  // their instruction, and where their result starts once it does.
  struct OpenField {
    std::string instruction;
    std::optional<std::size_t> result_start;
    const doc::Story* story = nullptr;
  };
  std::vector<OpenField> fields_;
};

// Fields nest only a few deep in real files; deeper ones are read as
// plain runs.
constexpr std::size_t kMaxOpenFields = 32;

void BodyReader::format_last_paragraph(doc::Story& story, const std::string& style, const doc::ParaAttrs& attrs) {
  doc::ParaFormat f = story.paras.back();
  f.style = style;
  f.para = attrs;
  f.chars = {};
  set_last_paragraph_format(build_, story, std::move(f));
  doc::bump_rev(story);
}

void BodyReader::start_last_paragraph_at(doc::Story& story, std::uint32_t number) {
  doc::ParaFormat f = story.paras.back();
  f.para.start_at = number;
  set_last_paragraph_format(build_, story, std::move(f));
  doc::bump_rev(story);
}

void BodyReader::read_block_content(const XmlElement& container, doc::Story& story, bool notes) {
  bool first = story.text.empty();
  std::optional<DropCap> drop;  // letters waiting for the paragraph they begin
  for (const XmlNode& node : container.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "p") {
      if (drop) {
        read_paragraph(*e, story, true, notes, &*drop);
        drop.reset();
      } else if (const auto lines = drop_cap_lines(*e)) {
        const std::size_t start = story.text.size() + (first || ends_with_table(story) ? 0 : 1);
        in_drop_cap_ = true;
        read_paragraph(*e, story, first, notes);
        in_drop_cap_ = false;
        const std::size_t letters = utf8::count_chars(std::string_view(story.text).substr(std::min(start, story.text.size())));
        if (letters > 0) drop = DropCap{*lines, static_cast<std::uint32_t>(std::min<std::size_t>(letters, 150))};
      } else {
        read_paragraph(*e, story, first, notes);
      }
      first = false;
      continue;
    }
    drop.reset();
    if (e->name == "tbl") {
      if (read_table(*e, story)) first = false;
    } else if (e->name == "sdt" || e->name == "customXml") {
      // A content control, or custom markup, around paragraphs and tables.
      const XmlElement* content = e->name == "sdt" ? child_element(*e, "sdtContent") : e;
      if (content) read_block_content(*content, story, notes);
      first = story.text.empty() && first;
    } else if (e->name == "altChunk") {
      ++ctx_.embedded_parts;
    }
  }
}

// Lists: the paragraph's own reference, else its style's.
std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> BodyReader::list_of(
    const XmlElement* ppr, const std::optional<std::string>& style_id) {
  const XmlElement* num_pr = ppr ? child_element(*ppr, "numPr") : nullptr;
  const StyleNumbering* by_style = nullptr;
  if (style_id)
    if (auto it = ctx_.style_numbering.find(*style_id); it != ctx_.style_numbering.end()) by_style = &it->second;
  std::optional<std::string> num_id = num_pr ? child_val(*num_pr, "numId") : std::nullopt;
  if (!num_id && by_style) num_id = by_style->num_id;
  std::optional<std::string> level = num_pr ? child_val(*num_pr, "ilvl") : std::nullopt;
  if (!level && by_style) level = by_style->ilvl;
  if (!level) level = "0";
  if (!num_id) return std::nullopt;
  const auto n = parse_unsigned(trim_white(*level));
  if (!n || *n > 0xFFFFFFFFu) return std::nullopt;
  return list_attrs_for(ctx_.numbering, std::string(trim_white(*num_id)), static_cast<std::uint32_t>(*n));
}

void BodyReader::read_paragraph(const XmlElement& p, doc::Story& story, bool first, bool notes, const DropCap* drop) {
  if (!first && !ends_with_table(story)) append_line_feed(build_, story);
  const XmlElement* ppr = child_element(p, "pPr");
  std::string style = ctx_.default_paragraph_style;
  Face face = ctx_.default_paragraph_face;
  std::optional<std::string> style_id;
  if (ppr) {
    if (auto id = child_val(*ppr, "pStyle")) {
      style_id = id;
      if (auto it = ctx_.paragraph_style_names.find(*id); it != ctx_.paragraph_style_names.end()) {
        style = it->second;
        face = ctx_.style_faces[*id];
      }
    }
  }
  doc::ParaAttrs attrs = read_paragraph_properties(ppr);
  std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> list = list_of(ppr, style_id);
  if (list) {
    doc::ParaAttrs merged = list->first;
    doc::merge_para_attrs(merged, attrs);
    attrs = std::move(merged);
  }
  if (drop) {
    attrs.drop_cap_lines = drop->lines;
    attrs.drop_cap_chars = drop->chars;
  }
  const std::size_t start = story.text.size();
  format_last_paragraph(story, style, attrs);
  const Face outer = paragraph_face_;
  paragraph_face_ = face;
  read_inline_content(p, story, notes);
  paragraph_face_ = outer;

  if (!list) {
    ctx_.last_list_number = 0;
  } else if (list->first.list_type == doc::ListType::kNumbers && story.text.size() > start) {
    const std::uint32_t n = list->second == 0 ? 1 : list->second;
    const std::uint32_t expected =
        ctx_.last_list_number == 0xFFFFFFFFu ? 0xFFFFFFFFu : ctx_.last_list_number + 1;
    if (n != expected) start_last_paragraph_at(story, n);
    ctx_.last_list_number = n;
  }
}

void BodyReader::read_inline_content(const XmlElement& element, doc::Story& story, bool notes) {
  for (const XmlNode& node : element.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "r") {
      read_run(*e, story, notes);
    } else if (e->name == "hyperlink") {
      const std::size_t start = story.text.size();
      read_inline_content(*e, story, notes);
      // A link names its target by a relationship, or a bookmark of the
      // file by its anchor; one that names neither is no link.
      // The anchor of a link with a target is the place in it the link
      // leads to: the address's fragment.
      const std::string* id = attribute(*e, "id");
      const std::string* anchor = attribute(*e, "anchor");
      const auto target = id ? ctx_.hyperlink_targets.find(*id) : ctx_.hyperlink_targets.end();
      std::optional<doc::HyperlinkDest> dest;
      if (target != ctx_.hyperlink_targets.end()) {
        std::string address = target->second;
        if (anchor && !trim_white(*anchor).empty() && address.find('#') == std::string::npos)
          address += "#" + std::string(trim_white(*anchor));
        dest = link_destination(address);
      }
      if (id || anchor) add_link(story, start, std::move(dest));
    } else if (e->name == "fldSimple") {
      const std::size_t start = story.text.size();
      read_inline_content(*e, story, notes);
      if (const std::string* instruction = attribute(*e, "instr")) end_field(*instruction, story, start);
    } else if (e->name == "ins" || e->name == "moveTo" || e->name == "smartTag" || e->name == "customXml") {
      read_inline_content(*e, story, notes);
    } else if (e->name == "sdt") {
      // An inline content control's text is the paragraph's text.
      if (const XmlElement* content = child_element(*e, "sdtContent")) read_inline_content(*content, story, notes);
    } else if (e->name == "del" || e->name == "moveFrom") {
      if (!descendant_text(*e).empty()) ++ctx_.deletions;
    }
  }
}

void BodyReader::read_run(const XmlElement& run, doc::Story& story, bool notes) {
  const XmlElement* rpr = child_element(run, "rPr");
  doc::CharFormat read;
  Face styled = paragraph_face_;
  if (rpr)
    if (auto id = child_val(*rpr, "rStyle"))
      if (auto it = ctx_.character_style_names.find(*id); it != ctx_.character_style_names.end()) {
        read.style = it->second;
        const Face& by_style = ctx_.style_faces[*id];
        if (by_style.bold) styled.bold = by_style.bold;
        if (by_style.italic) styled.italic = by_style.italic;
      }
  read.over = read_run_properties(rpr);
  // Direct bold or italic adds to the face the styles give: a bold run in
  // an italic style is bold italic.
  if (const Face own = read_face(rpr); own.bold || own.italic)
    read.over.font_style = face_name(own.bold.value_or(styled.bold.value_or(false)),
                                     own.italic.value_or(styled.italic.value_or(false)));
  if (in_drop_cap_) read.over.size.reset();
  // Text in a symbol font is read as the characters it shows, in the
  // paragraph's own font.
  std::optional<std::string> symbol_font;
  if (read.over.font_family && symbol_font_of(*read.over.font_family) != SymbolFont::kNone) {
    symbol_font = std::move(*read.over.font_family);
    read.over.font_family.reset();
  }
  if (has_text_colour(rpr)) ctx_.warn_once(std::string(kColoursWarning), "");
  const Shared<doc::CharFormat> format = build_.run_format(std::move(read));

  for (const XmlNode& node : run.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    const std::string& n = e->name;
    if (n == "t") {
      std::string text = descendant_text(*e);
      if (symbol_font) text = symbol_font_text(text, *symbol_font);
      text = clean_file_text(text);
      if (!text.empty()) append(story, text, format);
    } else if (n == "sym") {
      read_symbol(*e, story, format);
    } else if (n == "fldChar") {
      read_field_char(*e, story);
    } else if (n == "instrText") {
      if (!fields_.empty() && !fields_.back().result_start) fields_.back().instruction += descendant_text(*e);
    } else if (n == "br") {
      const std::string* type = attribute(*e, "type");
      char32_t c = U'\u2028';
      if (type && *type == "page") c = doc::kPageBreak;
      if (type && *type == "column") c = doc::kColumnBreak;
      std::string s;
      append_utf8(s, c);
      append(story, s, format);
    } else if (n == "tab") {
      append(story, "\t", format);
    } else if (n == "softHyphen") {
      append(story, "\u00AD", format);
    } else if (n == "noBreakHyphen") {
      append(story, "\u2011", format);
    } else if (n == "footnoteReference") {
      if (notes && !ctx_.footnotes.empty()) read_footnote_reference(*e, story);
    } else if (n == "endnoteReference") {
      ++ctx_.endnotes;
    } else if (n == "commentReference") {
      ++ctx_.comments;
    } else if (n == "pict" || n == "object" || n == "drawing" || n == "AlternateContent") {
      // A picture or shape may come wrapped in alternatives for older
      // readers (as LibreOffice writes every picture): it is skipped too.
      // The warning stands where the first was met; its count is the end's.
      if (!ctx_.images_warning_at) {
        ctx_.images_warning_at = ctx_.warnings.size();
        ctx_.warnings.emplace_back(kImagesWarning);
      }
      ++ctx_.images;
      const std::uint64_t boxes = text_boxes_in(*e);
      ctx_.text_boxes += boxes;
      if (boxes == 0) ++ctx_.pictures;
    }
  }
}

void BodyReader::add_link(const doc::Story& story, std::size_t start, std::optional<doc::HyperlinkDest> dest) {
  if (story.text.size() <= start) return;
  if (&story == &body_ && dest)
    links_.push_back(ImportedLink{start, story.text.size(), std::move(*dest)});
  else
    ++ctx_.links_as_text;
}

void BodyReader::read_field_char(const XmlElement& field_char, const doc::Story& story) {
  const std::string* type = attribute(field_char, "fldCharType");
  if (!type) return;
  if (*type == "begin") {
    if (fields_.size() < kMaxOpenFields) fields_.push_back(OpenField{{}, std::nullopt, &story});
  } else if (*type == "separate") {
    if (!fields_.empty() && !fields_.back().result_start && fields_.back().story == &story)
      fields_.back().result_start = story.text.size();
  } else if (*type == "end" && !fields_.empty()) {
    const OpenField field = std::move(fields_.back());
    fields_.pop_back();
    if (!field.result_start || field.story != &story) return;
    end_field(field.instruction, story, *field.result_start);
  }
}

// A field read to its end, its result from `result_start`: a HYPERLINK
// field is a link; a reference keeps its text, counted.
void BodyReader::end_field(std::string_view instruction, const doc::Story& story, std::size_t result_start) {
  const std::string kind = field_kind(instruction);
  if (kind == "hyperlink") {
    const auto address = hyperlink_field_address(instruction);
    add_link(story, result_start, address ? link_destination(*address) : std::nullopt);
  } else if (is_reference_field(kind)) {
    ++ctx_.references_as_text;
  }
}

// A symbol character: w:sym names its font and its slot in hexadecimal.
void BodyReader::read_symbol(const XmlElement& sym, doc::Story& story, const Shared<doc::CharFormat>& format) {
  const std::string* font = attribute(sym, "font");
  const std::string* code = attribute(sym, "char");
  if (!code) return;
  char32_t c = 0;
  {
    const std::string_view hex = trim_white(*code);
    if (hex.empty() || hex.size() > 6) return;
    for (char h : hex) {
      const int d = hex_digit_value(h);
      if (d < 0) return;
      c = c * 16 + static_cast<char32_t>(d);
    }
  }
  const std::string text = font && symbol_font_of(*font) != SymbolFont::kNone
                               ? symbol_font_text(utf8::encode(c), *font)
                               : clean_file_text(utf8::encode(c));
  if (!text.empty()) append(story, text, format);
}

// The characters a symbol font's slots show; a slot without one is left
// out and counted by font.
std::string BodyReader::symbol_font_text(std::string_view text, const std::string& font) {
  const SymbolFont kind = symbol_font_of(font);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    const char32_t slot = symbol_slot(c);
    if (slot > 0xFF) {
      append_utf8(out, c);  // a character of its own, not a slot
      continue;
    }
    const std::optional<char32_t> shown = kind == SymbolFont::kSymbol      ? symbol_font_char(slot)
                                          : kind == SymbolFont::kWingdings ? wingdings_char(slot)
                                                                           : std::nullopt;
    if (shown)
      append_utf8(out, *shown);
    else
      ++ctx_.symbols_left_out[font];
  }
  return out;
}

void BodyReader::read_footnote_reference(const XmlElement& ref, doc::Story& story) {
  const std::string* id = attribute(ref, "id");
  if (!id) return;
  auto it = ctx_.footnotes.find(*id);
  if (it == ctx_.footnotes.end()) return;
  doc::Story note = doc::new_story(0);
  const std::uint32_t saved = ctx_.last_list_number;
  ctx_.last_list_number = 0;
  read_block_content(it->second, note, false);
  ctx_.last_list_number = saved;
  const std::uint64_t note_id =
      doc::insert_footnote(story, story.text.size(), "", doc::default_para_format());
  if (doc::Story* target = doc::footnote_story_mut(story, note_id)) *target = std::move(note);
}

// A cell paragraph's text: text only, its breaks as line feeds; a list
// paragraph's label comes first as text, as the cell keeps no list.
std::string BodyReader::read_cell_paragraph(const XmlElement& p) {
  doc::Story scratch = doc::new_story(0);
  read_inline_content(p, scratch, false);
  std::string text;
  const XmlElement* ppr = child_element(p, "pPr");
  if (auto list = list_of(ppr, ppr ? child_val(*ppr, "pStyle") : std::nullopt)) {
    text = list_label(list->first, list->second);
    if (!text.empty()) ++ctx_.cell_list_paragraphs;
  }
  std::size_t i = 0;
  while (i < scratch.text.size()) {
    const std::size_t from = i;
    const char32_t c = utf8::decode(scratch.text, i);
    if (c == doc::kColumnBreak || c == doc::kPageBreak)
      text.push_back('\n');
    else
      text.append(scratch.text, from, i - from);
  }
  return text;
}

// The paragraphs of a cell, and of the content controls and tables in it,
// in reading order: a table in the cell gives a line a row.
void BodyReader::read_cell_blocks(const XmlElement& container, std::vector<std::string>& entries) {
  for (const XmlNode& node : container.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "p") {
      entries.push_back(read_cell_paragraph(*e));
    } else if (e->name == "tbl") {
      ++ctx_.nested_tables;
      for (std::string& line : nested_table_lines(*e)) entries.push_back(std::move(line));
    } else if (e->name == "sdt") {
      if (const XmlElement* content = child_element(*e, "sdtContent")) read_cell_blocks(*content, entries);
    }
  }
}

std::vector<std::string> BodyReader::read_table_cell_texts(const XmlElement& cell) {
  std::vector<std::string> entries;
  read_cell_blocks(cell, entries);
  return entries;
}

// A table inside a cell as text, a row a line with its cells separated by
// tabs (a cell's own paragraphs, and any table deeper in, joined by
// spaces), as the cell it stands in holds text only.
std::vector<std::string> BodyReader::nested_table_lines(const XmlElement& tbl) {
  std::vector<std::string> lines;
  for_each_in_controls(tbl, "tr", [&](const XmlElement& tr) {
    std::string line;
    bool first_cell = true;
    for_each_in_controls(tr, "tc", [&](const XmlElement& tc) {
      if (!first_cell) line.push_back('\t');
      first_cell = false;
      bool first_entry = true;
      for (const std::string& entry : read_table_cell_texts(tc)) {
        if (!first_entry) line.push_back(' ');
        first_entry = false;
        // Its own line feeds and tabs, and a deeper table's, would read as
        // this table's rows and cells.
        for (char c : entry) line.push_back(c == '\n' || c == '\t' ? ' ' : c);
      }
    });
    lines.push_back(std::move(line));
  });
  return lines;
}

std::string join_lines(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out.push_back('\n');
    out += entries[i];
  }
  return out;
}

// A count of grid columns a row or cell property gives (gridBefore,
// gridAfter, gridSpan): `fallback` when absent or unreadable, never more
// than a table may have.
std::size_t grid_count(const XmlElement* properties, std::string_view name, std::size_t fallback) {
  const auto value = properties ? child_val(*properties, name) : std::nullopt;
  const auto n = value ? parse_unsigned(trim_white(*value)) : std::nullopt;
  return n ? static_cast<std::size_t>(std::min<std::uint64_t>(*n, kMaxTableColumns + 1)) : fallback;
}

// A Word table laid out on its grid: each cell as a region of slots with
// its text, and how many rows lead the table as its header.
struct TableGrid {
  std::vector<doc::TableSpan> regions;  // every cell, 1 × 1 ones too
  std::vector<std::string> texts;       // by region
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::size_t header_rows = 0;
};

// gridBefore and gridAfter leave empty slots before and after a row's
// cells; gridSpan widens a cell over columns; a vMerge that does not
// restart continues the cell above it, as wide and in the same column,
// over one more row (any text of its own joins that cell's). Leading rows
// marked tblHeader are the header rows.
TableGrid lay_out_table(const XmlElement& tbl,
                        const std::function<std::string(const XmlElement&)>& cell_text) {
  TableGrid grid;
  // The regions of the row before by the column they start in, in order:
  // those a vMerge may continue.
  std::vector<std::pair<std::size_t, std::size_t>> above;
  bool leading_headers = true;
  // A content control may wrap a row or a cell: its rows and cells are the
  // table's, in their places.
  for_each_in_controls(tbl, "tr", [&](const XmlElement& tr) {
    const std::size_t r = grid.rows++;
    const XmlElement* trpr = child_element(tr, "trPr");
    const XmlElement* header = trpr ? child_element(*trpr, "tblHeader") : nullptr;
    leading_headers = leading_headers && header && on_off(*header);
    if (leading_headers) grid.header_rows = r + 1;
    std::vector<std::pair<std::size_t, std::size_t>> reaching;
    std::size_t c = grid_count(trpr, "gridBefore", 0);
    for_each_in_controls(tr, "tc", [&](const XmlElement& tc) {
      // Cells past the widest table a reader places are not read.
      if (c > kMaxTableColumns) return;
      const XmlElement* tcpr = child_element(tc, "tcPr");
      const std::size_t span = std::max<std::size_t>(1, grid_count(tcpr, "gridSpan", 1));
      const XmlElement* merge = tcpr ? child_element(*tcpr, "vMerge") : nullptr;
      const std::string* merge_kind = merge ? attribute(*merge, "val") : nullptr;
      std::string text = cell_text(tc);
      std::optional<std::size_t> into;
      if (merge && (!merge_kind || *merge_kind != "restart")) {
        const auto it = std::lower_bound(above.begin(), above.end(), std::pair{c, std::size_t{0}});
        if (it != above.end() && it->first == c && grid.regions[it->second].col_span == span) into = it->second;
      }
      if (into) {
        ++grid.regions[*into].row_span;
        std::string& joined = grid.texts[*into];
        if (!text.empty() && !joined.empty()) joined.push_back('\n');
        joined += text;
      } else {
        into = grid.regions.size();
        grid.regions.push_back(doc::TableSpan{r, c, 1, static_cast<std::uint32_t>(span)});
        grid.texts.push_back(std::move(text));
      }
      reaching.emplace_back(c, *into);
      c += span;
    });
    c += grid_count(trpr, "gridAfter", 0);
    grid.columns = std::max(grid.columns, c);
    above = std::move(reaching);
  });
  return grid;
}

// The table within the columns and rows the reader places: the regions
// past the edges go, those over them are cut at them. The header rows
// leave at least one body row and cut no region across. Each region's
// text in its first slot.
std::vector<std::vector<std::string>> fit_table_grid(TableGrid& grid, std::size_t columns, std::size_t rows) {
  grid.columns = std::min(grid.columns, columns);
  grid.rows = std::min(grid.rows, rows);
  std::vector<std::vector<std::string>> texts(grid.rows, std::vector<std::string>(grid.columns));
  std::vector<doc::TableSpan> kept;
  for (std::size_t i = 0; i < grid.regions.size(); ++i) {
    doc::TableSpan s = grid.regions[i];
    if (s.row >= grid.rows || s.column >= grid.columns) continue;
    s.row_span = static_cast<std::uint32_t>(std::min<std::size_t>(s.row_span, grid.rows - s.row));
    s.col_span = static_cast<std::uint32_t>(std::min<std::size_t>(s.col_span, grid.columns - s.column));
    texts[s.row][s.column] = std::move(grid.texts[i]);
    if (s.row_span > 1 || s.col_span > 1) kept.push_back(s);
  }
  grid.regions = std::move(kept);
  grid.header_rows = std::min(grid.header_rows, grid.rows - 1);
  for (bool cut = true; cut;) {
    cut = false;
    for (const doc::TableSpan& s : grid.regions)
      if (s.row < grid.header_rows && s.row + s.row_span > grid.header_rows) {
        grid.header_rows = s.row;
        cut = true;
      }
  }
  return texts;
}

bool BodyReader::read_table(const XmlElement& tbl, doc::Story& story) {
  TableGrid grid = lay_out_table(tbl, [&](const XmlElement& tc) { return join_lines(read_table_cell_texts(tc)); });
  if (grid.rows == 0) return false;
  std::size_t columns = std::max<std::size_t>(grid.columns, 1);
  // A Word table cannot grow without bound: it keeps what a table holds.
  if (columns > kMaxTableColumns) {
    ctx_.warn_once(fmt::format("only the first {} columns were placed", kMaxTableColumns), "");
    columns = kMaxTableColumns;
  }
  const std::size_t row_limit = std::max<std::size_t>(1, doc::kMaxTableCells / columns);
  if (grid.rows > row_limit) ctx_.warn_once(fmt::format("only the first {} rows were placed", row_limit), "");
  grid.columns = columns;
  const std::vector<std::vector<std::string>> rows = fit_table_grid(grid, columns, row_limit);
  ++ctx_.table_count;
  std::uint64_t cells = 0, text = 0;
  for (const auto& row : rows) {
    cells += columns;
    for (const std::string& t : row) text += t.size();
  }
  if (!build_.charge(sizeof(doc::Table) + cells * sizeof(doc::Cell) + text)) return false;
  doc::Table table = doc::table_from_text(ctx_.table_count, rows, doc::default_para_format(),
                                          doc::default_char_format(), 300);
  doc::apply_table_spans(table, grid.regions);
  for (std::size_t r = 0; r < grid.header_rows; ++r) table.rows[r].kind = doc::RowKind::kHeader;
  doc::insert_table_into_story(story, story.text.size(), std::move(table));
  return true;
}

// "2 endnotes", "1 comment": a count and its noun.
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// The sentence for one, or the one for more with the count in it.
std::string singular_or_plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return n == 1 ? std::string(one) : fmt::format(fmt::runtime(many), n);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// What the body held that was not placed, by kind with the counts; and,
// when the story came in empty, why.
void warn_of_what_was_left_out(DocxContext& ctx, const doc::Story& story) {
  if (ctx.images_warning_at)
    ctx.warnings[*ctx.images_warning_at] =
        fmt::format("{} ({} in the file; place them separately).", kImagesWarning, ctx.images);
  if (ctx.nested_tables)
    ctx.warnings.push_back(singular_or_plural(
        ctx.nested_tables, "1 table inside a table cell came in as text: a line a row, its cells separated by tabs.",
        "{} tables inside table cells came in as text: a line a row, their cells separated by tabs."));
  if (ctx.cell_list_paragraphs)
    ctx.warnings.push_back(singular_or_plural(
        ctx.cell_list_paragraphs, "1 list paragraph in a table cell came in with its number or bullet as text.",
        "{} list paragraphs in table cells came in with their numbers and bullets as text."));
  if (ctx.links_as_text)
    ctx.warnings.push_back(fmt::format(
        "{} came in as text only: links to places inside the Word file, and links in footnotes and table "
        "cells, are not kept.",
        counted(ctx.links_as_text, "hyperlink", "hyperlinks")));
  if (ctx.references_as_text)
    ctx.warnings.push_back(singular_or_plural(
        ctx.references_as_text,
        "1 cross-reference (a REF, PAGEREF or NOTEREF field) came in as the text the Word file last showed: it "
        "does not follow its target.",
        "{} cross-references (REF, PAGEREF and NOTEREF fields) came in as the text the Word file last showed: "
        "they do not follow their targets."));
  for (const auto& [font, n] : ctx.symbols_left_out)
    ctx.warnings.push_back(fmt::format("{} in the {} font {} left out: no Unicode character shows {}.",
                                       counted(n, "symbol character", "symbol characters"), font,
                                       n == 1 ? "was" : "were", n == 1 ? "it" : "them"));
  std::vector<std::string> left;
  if (ctx.endnotes) left.push_back(counted(ctx.endnotes, "endnote", "endnotes"));
  if (ctx.comments) left.push_back(counted(ctx.comments, "comment", "comments"));
  if (ctx.text_boxes) left.push_back(counted(ctx.text_boxes, "text box", "text boxes"));
  if (!left.empty())
    ctx.warnings.push_back(
        fmt::format("{} {} not placed", listed(left), left.size() == 1 && left[0].starts_with("1 ") ? "was" : "were"));
  // A story of empty paragraphs is as empty as one without any.
  if (story.text.find_first_not_of("\n\t ") != std::string::npos) return;
  std::vector<std::string> elsewhere;
  if (ctx.text_boxes) elsewhere.push_back(counted(ctx.text_boxes, "text box", "text boxes"));
  if (ctx.deletions) elsewhere.push_back(counted(ctx.deletions, "tracked deletion", "tracked deletions"));
  if (ctx.embedded_parts)
    elsewhere.push_back(counted(ctx.embedded_parts, "embedded file part (altChunk)", "embedded file parts (altChunk)"));
  if (ctx.pictures) elsewhere.push_back(counted(ctx.pictures, "picture or drawing", "pictures or drawings"));
  if (ctx.endnotes) elsewhere.push_back(counted(ctx.endnotes, "endnote", "endnotes"));
  if (ctx.comments) elsewhere.push_back(counted(ctx.comments, "comment", "comments"));
  ctx.warnings.push_back(elsewhere.empty()
                             ? std::string("The story is empty: the Word file's body holds no text.")
                             : fmt::format("The story is empty: the Word file's body holds no text of its own, "
                                           "only {}, which {} not placed.",
                                           listed(elsewhere),
                                           elsewhere.size() == 1 && elsewhere[0].starts_with("1 ") ? "is" : "are"));
}

// The main part a package names in its content types, when it is not
// word/document.xml (none when it names none).
std::optional<std::string> main_part_named_elsewhere(const ZipArchive& zip) {
  auto types = read_package_entry(zip, "[Content_Types].xml", kNumberingLimit);
  if (!types || !*types) return std::nullopt;
  auto root = parse_xml(**types);
  if (!root) return std::nullopt;
  std::optional<std::string> found;
  for_each_child(*root, "Override", [&](const XmlElement& o) {
    const std::string* type = attribute(o, "ContentType");
    const std::string* name = attribute(o, "PartName");
    // A document's or template's main part, with or without macros.
    if (!found && type && name && type->starts_with("application/vnd.") && type->ends_with(".main+xml") &&
        (type->find(".wordprocessingml.") != std::string::npos || type->find(".ms-word.") != std::string::npos))
      found = *name;
  });
  if (found && found->starts_with('/')) found->erase(0, 1);
  if (found && *found == "word/document.xml") return std::nullopt;
  return found;
}

void collect_used(const doc::Story& story, std::set<std::string>& paras,
                  std::set<std::string>& chars) {
  for (const auto& p : story.paras.refs()) paras.insert(p->style);
  for (const auto& r : story.chars) chars.insert(r.format->style);
  for (const auto& note : story.extras->notes) collect_used(note->text, paras, chars);
}

}  // namespace

void DocxContext::warn_once(const std::string& text, std::string_view prefix) {
  for (const auto& w : warnings) {
    if (!prefix.empty() && w.starts_with(prefix)) return;
    if (w == text) return;
  }
  warnings.push_back(text);
}

std::optional<double> twips_length(const std::string* value) {
  if (!value) return std::nullopt;
  auto v = parse_number(*value);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v / 20;
}

doc::ParaAttrs read_paragraph_properties(const XmlElement* ppr) {
  doc::ParaAttrs a;
  if (!ppr) return a;
  if (const XmlElement* spacing = child_element(*ppr, "spacing")) {
    a.space_before = twips_length(attribute(*spacing, "before"));
    a.space_after = twips_length(attribute(*spacing, "after"));
  }
  if (const XmlElement* ind = child_element(*ppr, "ind")) {
    const std::string* left = attribute(*ind, "left");
    a.left_indent = twips_length(left ? left : attribute(*ind, "start"));
    const std::string* right = attribute(*ind, "right");
    a.right_indent = twips_length(right ? right : attribute(*ind, "end"));
    a.first_line_indent = twips_length(attribute(*ind, "firstLine"));
    if (!a.first_line_indent)
      if (auto hanging = twips_length(attribute(*ind, "hanging"))) a.first_line_indent = -*hanging;
  }
  if (auto jc = child_val(*ppr, "jc")) {
    if (*jc == "center")
      a.align = doc::Align::kCenter;
    else if (*jc == "right" || *jc == "end")
      a.align = doc::Align::kRight;
    else if (*jc == "both" || *jc == "distribute")
      a.align = doc::Align::kLeftJustified;
    else
      a.align = doc::Align::kLeft;
  }
  return a;
}

bool has_text_colour(const XmlElement* rpr) {
  if (!rpr) return false;
  const XmlElement* color = child_element(*rpr, "color");
  if (!color) return false;
  const std::string* value = attribute(*color, "val");
  return value && !value->empty() && *value != "auto" && *value != "000000";
}

Face read_face(const XmlElement* rpr) {
  Face face;
  if (!rpr) return face;
  if (const XmlElement* b = child_element(*rpr, "b")) face.bold = on_off(*b);
  if (const XmlElement* i = child_element(*rpr, "i")) face.italic = on_off(*i);
  return face;
}

std::string face_name(bool bold, bool italic) {
  return bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
}

doc::CharAttrs read_run_properties(const XmlElement* rpr) {
  doc::CharAttrs a;
  if (!rpr) return a;
  if (const Face face = read_face(rpr); face.bold || face.italic)
    a.font_style = face_name(face.bold.value_or(false), face.italic.value_or(false));
  if (const XmlElement* u = child_element(*rpr, "u")) a.underline = on_off(*u);
  if (const XmlElement* s = child_element(*rpr, "strike")) a.strikethrough = on_off(*s);
  if (const XmlElement* sz = child_element(*rpr, "sz"))
    if (const std::string* v = attribute(*sz, "val"))
      // A size that is not a positive finite number stays unset.
      if (auto n = parse_number(*v); n && std::isfinite(*n) && *n > 0) a.size = *n / 2;
  if (const XmlElement* fonts = child_element(*rpr, "rFonts")) {
    const std::string* ascii = attribute(*fonts, "ascii");
    if (!ascii) ascii = attribute(*fonts, "hAnsi");
    if (ascii) a.font_family = *ascii;
  }
  if (const XmlElement* caps = child_element(*rpr, "caps"); caps && on_off(*caps))
    a.capitalization = doc::Capitalization::kAllCaps;
  if (auto va = child_val(*rpr, "vertAlign")) {
    a.position = *va == "superscript" ? doc::Position::kSuperscript
                 : *va == "subscript" ? doc::Position::kSubscript
                                      : doc::Position::kNormal;
  }
  return a;
}


namespace {

// The main part, parsed; `bytes` its size.
struct MainPart {
  XmlElement document;
  std::uint64_t bytes = 0;
};

Result<MainPart, TextImportError> read_main_part(const ZipArchive& zip) {
  auto document_bytes = read_package_entry(zip, "word/document.xml", kMainLimit);
  if (!document_bytes) return fail(unreadable(document_bytes.error().message));
  if (!*document_bytes) {
    // Only word/document.xml is read as the main part; a package that
    // names another is told so, not called something else than Word.
    if (auto elsewhere = main_part_named_elsewhere(zip))
      return fail(unreadable(fmt::format(
          "no word/document.xml: the package names its main part elsewhere (`{}`), and only "
          "word/document.xml is read",
          *elsewhere)));
    return fail(unreadable("no word/document.xml (not a Word document)"));
  }
  auto document = parse_xml(**document_bytes);
  if (!document) return fail(unreadable(document.error().message));
  return MainPart{std::move(*document), (**document_bytes).size()};
}

// A numbering part that cannot be read leaves the lists as plain
// paragraphs, with a warning.
void read_numbering_part(const ZipArchive& zip, DocxContext& ctx) {
  auto numbering = read_package_entry(zip, "word/numbering.xml", kNumberingLimit);
  if (!numbering) {
    ctx.warn_once(std::string(kListsWarning), "");
  } else if (*numbering) {
    auto root = parse_xml(**numbering);
    if (!root)
      ctx.warn_once(std::string(kListsWarning), "");
    else
      ctx.numbering = read_numbering(*root);
  }
}

Result<DocxStyles, TextImportError> read_styles_part(const ZipArchive& zip, DocxContext& ctx) {
  auto part = read_package_entry(zip, "word/styles.xml", kMainLimit);
  if (!part) return fail(unreadable(part.error().message));
  if (!*part) return DocxStyles{};
  auto root = parse_xml(**part);
  if (!root) return fail(unreadable(root.error().message));
  return read_styles(ctx, *root);
}

// The footnotes by id (the separators, ids below 1, left out); the part's
// size.
Result<std::uint64_t, TextImportError> read_footnotes_part(const ZipArchive& zip, DocxContext& ctx) {
  auto part = read_package_entry(zip, "word/footnotes.xml", kMainLimit);
  if (!part) return fail(unreadable(part.error().message));
  if (!*part) return std::uint64_t{0};
  const std::uint64_t size = (**part).size();
  auto root = parse_xml(**part);
  if (!root) return fail(unreadable(root.error().message));
  for (XmlNode& node : root->children) {
    auto* e = std::get_if<XmlElement>(&node);
    if (!e || e->name != "footnote") continue;
    const std::string* id = attribute(*e, "id");
    if (!id) continue;
    auto n = parse_signed(*id);
    if (!n || *n < 1) continue;
    std::string key = *id;
    ctx.footnotes.insert_or_assign(std::move(key), std::move(*e));
  }
  return size;
}

// Only the external hyperlinks' targets are read from the relationships;
// a part that cannot be read leaves the links as text.
void read_hyperlink_targets(const ZipArchive& zip, DocxContext& ctx) {
  auto part = read_package_entry(zip, "word/_rels/document.xml.rels", kNumberingLimit);
  if (part && *part)
    if (auto root = parse_xml(**part))
      for_each_child(*root, "Relationship", [&](const XmlElement& r) {
        const std::string* id = attribute(r, "Id");
        const std::string* type = attribute(r, "Type");
        const std::string* target = attribute(r, "Target");
        const std::string* mode = attribute(r, "TargetMode");
        if (id && type && target && mode && *mode == "External" && type->ends_with("/hyperlink"))
          ctx.hyperlink_targets.emplace(*id, *target);
      });
}

// The styles the text uses and those they are based on; a kept style that
// colours its text says that colours were left out.
void keep_styles_in_use(ImportedText& out, const DocxStyles& styles, DocxContext& ctx) {
  std::set<std::string> used_paras, used_chars;
  collect_used(out.story, used_paras, used_chars);
  out.paragraph_styles = keep_used_styles(styles.paragraph, used_paras);
  out.character_styles = keep_used_styles(styles.character, used_chars);
  for (const auto* kept : {&out.paragraph_styles, &out.character_styles})
    for (const ImportedStyle& style : *kept)
      if (styles.coloured.contains(style.name)) ctx.warn_once(std::string(kColoursWarning), "");
}

}  // namespace

ImportResult import_docx(Bytes bytes) {
  auto zip = ZipArchive::open(bytes);
  if (!zip) return fail(unreadable(zip.error().message));
  auto main_part = read_main_part(*zip);
  if (!main_part) return fail(std::move(main_part.error()));

  DocxContext ctx;
  read_numbering_part(*zip, ctx);
  auto styles = read_styles_part(*zip, ctx);
  if (!styles) return fail(std::move(styles.error()));
  auto footnote_bytes = read_footnotes_part(*zip, ctx);
  if (!footnote_bytes) return fail(std::move(footnote_bytes.error()));
  read_hyperlink_targets(*zip, ctx);
  const XmlElement* body = child_element(main_part->document, "body");
  if (!body) return fail(unreadable("no document body"));

  ImportedText out;
  out.story = doc::new_story(0);
  // The document is in proportion to the text of its parts.
  StoryBuild build("the Word document", main_part->bytes + *footnote_bytes);
  BodyReader reader(ctx, build, out.story);
  reader.read_block_content(*body, out.story, true);
  if (auto c = build.check(out.story); !c) return fail(std::move(c.error()));
  std::vector<std::size_t> inserted;
  split_paragraphs_after_breaks(out.story, &inserted);
  out.links = std::move(reader.links());
  shift_links_past_inserted(out.links, inserted);
  warn_of_what_was_left_out(ctx, out.story);
  keep_styles_in_use(out, *styles, ctx);
  out.warnings = std::move(ctx.warnings);
  return out;
}

}  // namespace qw::textimport
