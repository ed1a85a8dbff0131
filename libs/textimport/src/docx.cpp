// Word documents: the package parts in order, and the walk of the body into
// one story with its paragraphs, runs, breaks, tables and footnotes.
#include "docx.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "story_build.hpp"
#include "text_util.hpp"

namespace qw::textimport {

namespace {

constexpr std::size_t kMainLimit = 67108864;
constexpr std::size_t kNumberingLimit = 16777216;
constexpr std::string_view kImagesWarning =
    "Images and drawings in the Word file were not imported (place them separately).";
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

class BodyReader {
 public:
  BodyReader(DocxContext& ctx, StoryBuild& build) : ctx_(ctx), build_(build) {}
  void read_block_content(const XmlElement& container, doc::Story& story, bool notes);
  void read_inline_content(const XmlElement& element, doc::Story& story, bool notes);

 private:
  void read_paragraph(const XmlElement& p, doc::Story& story, bool first, bool notes);
  void read_run(const XmlElement& run, doc::Story& story, bool notes);
  void read_footnote_reference(const XmlElement& ref, doc::Story& story);
  bool read_table(const XmlElement& tbl, doc::Story& story);
  std::vector<std::string> read_table_cell_texts(const XmlElement& cell);

  void append(doc::Story& story, std::string_view text, const Shared<doc::CharFormat>& format) {
    append_text(build_, story, text, format);
  }
  // The paragraph at the end takes the style and attributes (its character
  // overrides cleared, its table kept), or the list start number.
  void format_last_paragraph(doc::Story& story, const std::string& style, const doc::ParaAttrs& attrs);
  void start_last_paragraph_at(doc::Story& story, std::uint32_t number);

  DocxContext& ctx_;
  StoryBuild& build_;
};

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
  for (const XmlNode& node : container.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "p") {
      read_paragraph(*e, story, first, notes);
      first = false;
    } else if (e->name == "tbl") {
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

void BodyReader::read_paragraph(const XmlElement& p, doc::Story& story, bool first, bool notes) {
  if (!first) append_line_feed(build_, story);
  const XmlElement* ppr = child_element(p, "pPr");
  std::string style = ctx_.default_paragraph_style;
  std::optional<std::string> style_id;
  if (ppr) {
    if (auto id = child_val(*ppr, "pStyle")) {
      style_id = id;
      if (auto it = ctx_.paragraph_style_names.find(*id); it != ctx_.paragraph_style_names.end())
        style = it->second;
    }
  }
  doc::ParaAttrs attrs = read_paragraph_properties(ppr);

  // Lists: the paragraph's own reference, else its style's.
  std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> list;
  {
    const XmlElement* num_pr = ppr ? child_element(*ppr, "numPr") : nullptr;
    const StyleNumbering* by_style = nullptr;
    if (style_id)
      if (auto it = ctx_.style_numbering.find(*style_id); it != ctx_.style_numbering.end())
        by_style = &it->second;
    std::optional<std::string> num_id = num_pr ? child_val(*num_pr, "numId") : std::nullopt;
    if (!num_id && by_style) num_id = by_style->num_id;
    std::optional<std::string> level = num_pr ? child_val(*num_pr, "ilvl") : std::nullopt;
    if (!level && by_style) level = by_style->ilvl;
    if (!level) level = "0";
    if (num_id) {
      const auto n = parse_unsigned(trim_white(*level));
      if (n && *n <= 0xFFFFFFFFu)
        list = list_attrs_for(ctx_.numbering, std::string(trim_white(*num_id)),
                              static_cast<std::uint32_t>(*n));
    }
  }
  if (list) {
    doc::ParaAttrs merged = list->first;
    doc::merge_para_attrs(merged, attrs);
    attrs = std::move(merged);
  }
  const std::size_t start = story.text.size();
  format_last_paragraph(story, style, attrs);
  read_inline_content(p, story, notes);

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
    } else if (e->name == "ins" || e->name == "moveTo" || e->name == "smartTag" ||
               e->name == "hyperlink" || e->name == "fldSimple" || e->name == "customXml") {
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
  if (rpr)
    if (auto id = child_val(*rpr, "rStyle"))
      if (auto it = ctx_.character_style_names.find(*id); it != ctx_.character_style_names.end())
        read.style = it->second;
  read.over = read_run_properties(rpr);
  if (has_text_colour(rpr)) ctx_.warn_once(std::string(kColoursWarning), "");
  const Shared<doc::CharFormat> format = build_.run_format(std::move(read));

  for (const XmlNode& node : run.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    const std::string& n = e->name;
    if (n == "t") {
      std::string text = clean_file_text(descendant_text(*e));
      if (!text.empty()) append(story, text, format);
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
      ctx_.warn_once(std::string(kImagesWarning), "Images");
      const std::uint64_t boxes = text_boxes_in(*e);
      ctx_.text_boxes += boxes;
      if (boxes == 0) ++ctx_.pictures;
    }
  }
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

std::vector<std::string> BodyReader::read_table_cell_texts(const XmlElement& cell) {
  std::vector<std::string> entries;
  auto read_p = [&](const XmlElement& p) {
    doc::Story scratch = doc::new_story(0);
    read_inline_content(p, scratch, false);
    std::string text;
    std::size_t i = 0;
    while (i < scratch.text.size()) {
      const std::size_t from = i;
      const char32_t c = utf8::decode(scratch.text, i);
      if (c == doc::kColumnBreak || c == doc::kPageBreak)
        text.push_back('\n');
      else
        text.append(scratch.text, from, i - from);
    }
    entries.push_back(std::move(text));
  };
  for (const XmlNode& node : cell.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "p") {
      read_p(*e);
    } else if (e->name == "sdt") {
      if (const XmlElement* content = child_element(*e, "sdtContent"))
        for_each_child(*content, "p", read_p);
    }
  }
  return entries;
}

std::string join_lines(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out.push_back('\n');
    out += entries[i];
  }
  return out;
}

bool BodyReader::read_table(const XmlElement& tbl, doc::Story& story) {
  std::vector<std::vector<std::string>> rows;
  std::size_t columns = 0;
  // A content control may wrap a row or a cell: its rows and cells are the
  // table's, in their places.
  for_each_in_controls(tbl, "tr", [&](const XmlElement& tr) {
    std::vector<std::string> row;
    for_each_in_controls(tr, "tc", [&](const XmlElement& tc) {
      row.push_back(join_lines(read_table_cell_texts(tc)));
    });
    columns = std::max(columns, row.size());
    rows.push_back(std::move(row));
  });
  if (rows.empty()) return false;
  // The spreadsheet reader's limits: a Word table cannot grow without bound.
  if (columns > kMaxTableColumns) {
    ctx_.warn_once(fmt::format("only the first {} columns were placed", kMaxTableColumns), "");
    columns = kMaxTableColumns;
    for (auto& row : rows)
      if (row.size() > columns) row.resize(columns);
  }
  const std::size_t row_limit = std::max<std::size_t>(1, kMaxTableCells / std::max<std::size_t>(columns, 1));
  if (rows.size() > row_limit) {
    ctx_.warn_once(fmt::format("only the first {} rows were placed", row_limit), "");
    rows.resize(row_limit);
  }
  ++ctx_.table_count;
  std::uint64_t cells = 0, text = 0;
  for (const auto& row : rows) {
    cells += columns;
    for (const std::string& t : row) text += t.size();
  }
  if (!build_.charge(sizeof(doc::Table) + cells * sizeof(doc::Cell) + text)) return false;
  doc::Table table = doc::table_from_text(ctx_.table_count, rows, doc::default_para_format(),
                                          doc::default_char_format(), 300);
  doc::insert_table_into_story(story, story.text.size(), std::move(table));
  return true;
}

// "2 endnotes", "1 comment": a count and its noun.
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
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
  for (const auto& note : story.notes) collect_used(note->text, paras, chars);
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

doc::CharAttrs read_run_properties(const XmlElement* rpr) {
  doc::CharAttrs a;
  if (!rpr) return a;
  const XmlElement* b = child_element(*rpr, "b");
  const XmlElement* i = child_element(*rpr, "i");
  if (b || i) {
    const bool bold = b && on_off(*b), italic = i && on_off(*i);
    a.font_style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  }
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


ImportResult import_docx(Bytes bytes) {
  auto zip = ZipArchive::open(bytes);
  if (!zip) return fail(unreadable(zip.error().message));

  auto document_bytes = read_package_entry(*zip, "word/document.xml", kMainLimit);
  if (!document_bytes) return fail(unreadable(document_bytes.error().message));
  if (!*document_bytes) {
    // Only word/document.xml is read as the main part; a package that
    // names another is told so, not called something else than Word.
    if (auto elsewhere = main_part_named_elsewhere(*zip))
      return fail(unreadable(fmt::format(
          "no word/document.xml: the package names its main part elsewhere (`{}`), and only "
          "word/document.xml is read",
          *elsewhere)));
    return fail(unreadable("no word/document.xml (not a Word document)"));
  }
  auto document = parse_xml(**document_bytes);
  if (!document) return fail(unreadable(document.error().message));
  const std::uint64_t main_bytes = (**document_bytes).size();
  *document_bytes = std::nullopt;  // the tree holds what is needed

  DocxContext ctx;
  // The document is in proportion to the text of its parts.
  std::uint64_t input = main_bytes;
  {
    auto numbering = read_package_entry(*zip, "word/numbering.xml", kNumberingLimit);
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
  DocxStyles styles;
  {
    auto part = read_package_entry(*zip, "word/styles.xml", kMainLimit);
    if (!part) return fail(unreadable(part.error().message));
    if (*part) {
      auto root = parse_xml(**part);
      if (!root) return fail(unreadable(root.error().message));
      styles = read_styles(ctx, *root);
    }
  }
  {
    auto part = read_package_entry(*zip, "word/footnotes.xml", kMainLimit);
    if (!part) return fail(unreadable(part.error().message));
    if (*part) {
      input += (**part).size();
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
    }
  }
  const XmlElement* body = child_element(*document, "body");
  if (!body) return fail(unreadable("no document body"));

  ImportedText out;
  out.story = doc::new_story(0);
  StoryBuild build("the Word document", input);
  BodyReader reader(ctx, build);
  reader.read_block_content(*body, out.story, true);
  if (auto c = build.check(out.story); !c) return fail(std::move(c.error()));
  split_paragraphs_after_breaks(out.story);
  warn_of_what_was_left_out(ctx, out.story);

  std::set<std::string> used_paras, used_chars;
  collect_used(out.story, used_paras, used_chars);
  out.paragraph_styles = keep_used_styles(styles.paragraph, used_paras);
  out.character_styles = keep_used_styles(styles.character, used_chars);
  for (const auto* kept : {&out.paragraph_styles, &out.character_styles})
    for (const ImportedStyle& style : *kept)
      if (styles.coloured.contains(style.name)) ctx.warn_once(std::string(kColoursWarning), "");
  out.warnings = std::move(ctx.warnings);
  return out;
}

}  // namespace qw::textimport
