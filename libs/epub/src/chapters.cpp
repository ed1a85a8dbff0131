// The stories and graphics of the reading order as one XHTML body: sections,
// paragraphs, lists, preformatted blocks, character runs, notes, anchored
// objects and tables, with the navigation entries of the book.
#include <algorithm>
#include <limits>
#include <tuple>

#include <fmt/format.h>

#include "parts.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::epub {

namespace {

// Notes and tables nest at most this deep, so a note that refers to itself
// ends.
constexpr int kMaxNoteDepth = 7;

// State shared by all stories of one body. The numbers are what the reader sees and are set anew
// for each story. The ids name link targets and run on through the whole body, so two notes shown
// with the same number still have different anchors.
struct ChapterContext {
  const doc::Document& doc;
  ClassMap paragraph_classes;
  ClassMap character_classes;
  // Shown number and finished list item of each endnote met so far. They are held back until all
  // stories are written, then put out together.
  std::vector<std::pair<std::uint32_t, std::string>> pending_endnotes;
  std::uint32_t footnote_ids = 0;
  std::uint32_t endnote_ids = 0;
  std::uint32_t footnote_number = 1;
  std::uint32_t endnote_number = 1;
  bool epub = true;
  const compose::AnchorPageMap* pages = nullptr;
};

// Gives the value before the step, for counters that already hold the next number to show. At the
// largest value the counter stays put instead of wrapping to 0.
std::uint32_t take_and_increment(std::uint32_t& counter) {
  const std::uint32_t value = counter;
  if (counter != std::numeric_limits<std::uint32_t>::max()) ++counter;
  return value;
}

// Gives the value after the step, so an id counter that starts at 0 hands out 1 first.
std::uint32_t increment_and_take(std::uint32_t& counter) {
  if (counter != std::numeric_limits<std::uint32_t>::max()) ++counter;
  return counter;
}

// Elements left open after a paragraph so that the next one can join them: list items share one
// list, and like preformatted paragraphs share one block.
struct OpenBlocks {
  std::optional<std::string> list;  // `ul style="list-style:none"`, "ul" or "ol"
  std::optional<std::pair<std::string, bool>> pre;  // class and right-to-left
};

void close_list(std::string& out, OpenBlocks& open) {
  if (!open.list) return;
  // The stored text may carry attributes, and an end tag takes only the name: `ul
  // style="list-style:none"` closes as "ul". Without a space find gives npos and the whole text is
  // used.
  out += fmt::format("</{}>\n", open.list->substr(0, open.list->find(' ')));
  open.list.reset();
}

// Must run before anything that belongs in neither a list nor a preformatted block. Afterwards the
// next paragraph writes its own start tags.
void close_open_blocks(std::string& out, OpenBlocks& open) {
  if (open.pre) out += "</pre>\n";
  open.pre.reset();
  close_list(out, open);
}

bool contains_char(std::string_view text, char32_t wanted) {
  std::size_t i = 0;
  while (i < text.size())
    if (utf8::decode(text, i) == wanted) return true;
  return false;
}

// The result is the index of the marker at the byte offset among its own kind: the first has none
// before it and gets 0.
std::size_t count_char_before(std::string_view text, std::size_t offset, char32_t wanted) {
  std::size_t n = 0, i = 0;
  while (i < offset && i < text.size())
    if (utf8::decode(text, i) == wanted) ++n;
  return n;
}

// A navigation title: the first 80 characters, private markers skipped,
// trimmed.
std::string nav_title(std::string_view text) {
  std::string out;
  std::size_t i = 0, kept = 0;
  while (i < text.size() && kept < 80) {
    const char32_t c = utf8::decode(text, i);
    // Skipped markers do not use up the 80 characters, since kept grows only for characters
    // written.
    if (c >= 0xE000 && c <= 0xE0FF) continue;
    utf8::append(out, c);
    ++kept;
  }
  return std::string(utf8::trim_white_space(out));
}

// 1 to 6 for "h1" to "h6", else 0.
int heading_level(std::string_view element) {
  if (element.size() == 2 && element[0] == 'h' && element[1] >= '1' && element[1] <= '6') return element[1] - '0';
  return 0;
}

// Turns plain text into escaped XHTML, putting values in place of text variable markers. The first
// pass only looks for characters to replace, so text without them is escaped straight from the
// story with no copy.
std::string text_segment_to_xhtml(const doc::Document& doc, std::string_view text) {
  // A right indent tab separates the words around it like a tab.
  constexpr char32_t kRightIndentTab = 0xE006;
  // Declared out here because text may be pointed at it below, so it has to live until the
  // escaping at the end.
  std::string expanded;
  std::size_t i = 0;
  bool has_variables = false;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if ((c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker) || c == kRightIndentTab)
      has_variables = true;
  }
  if (has_variables) {
    i = 0;
    while (i < text.size()) {
      const char32_t c = utf8::decode(text, i);
      if (c == kRightIndentTab) {
        expanded.push_back('\t');
      } else if (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker) {
        // A marker that yields no value is dropped and leaves nothing in the text.
        if (auto value = doc::text_variable_marker_value(doc, c)) expanded += *value;
      } else {
        utf8::append(expanded, c);
      }
    }
    text = expanded;
  }
  return escape_xml_text(text, false, true);
}

// A run is hidden only when each condition it names exists and is invisible. One visible or
// unknown name is enough to show it: under a hidden A and a visible B the text is written.
bool hidden_by_conditions(const doc::Document& doc, const doc::CharRun& run) {
  if (!run.format->over.conditions || run.format->over.conditions->empty() || doc.conditions.empty()) return false;
  for (const std::string& name : *run.format->over.conditions) {
    const auto it = std::ranges::find_if(doc.conditions, [&](const doc::Condition& c) { return c.name == name; });
    if (it == doc.conditions.end() || it->visible) return false;
  }
  return true;
}

// Builds CSS from what the run itself overrides; its character style comes in through a class
// instead. The font style name is lowered in ASCII and searched, so "Bold Italic" yields both
// declarations, and "Semibold" counts as bold too.
std::string run_inline_style(const doc::Document& doc, const doc::CharAttrs& over) {
  std::string style;
  if (over.font_style) {
    std::string name = *over.font_style;
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name.find("bold") != std::string::npos) style += "font-weight: bold; ";
    if (name.find("italic") != std::string::npos) style += "font-style: italic; ";
  }
  // A fill without a tint of its own is taken at full strength, 1.0.
  if (over.fill) style += css_color(doc, *over.fill, over.fill_tint.value_or(1.0f));
  if (over.underline.value_or(false)) style += "text-decoration: underline; ";
  if (over.capitalization == doc::Capitalization::kAllCaps) style += "text-transform: uppercase; ";
  while (!style.empty() && style.back() == ' ') style.pop_back();
  return style;
}

// Writes a story by recursion. Paragraphs go through write_runs and write_run_piece to
// write_marker, which comes back to story_to_xhtml for the text of a note, as write_table does for
// each cell. Depth grows by one on each return, which bounds the nesting. The context and
// resources are held by reference and must outlive the writer.
class StoryWriter {
 public:
  StoryWriter(ChapterContext& ctx, const ResourceContext& resources) : ctx_(ctx), res_(resources) {}

  // The prefix is ready markup put at the start of the first paragraph written, used for a note's
  // link back. Without a section id headings get neither an id nor a chapter marker.
  void story_to_xhtml(const doc::Story& story, int depth, std::string_view prefix,
                      const std::optional<std::string>& section_id, std::string& out);

 private:
  void write_runs(const doc::Story& story, std::size_t start, std::size_t end, int depth, std::string& out,
                  std::string& asides);
  // The text [a, b) of one run, in its style.
  void write_run_piece(const doc::Story& story, const doc::CharRun& run, std::size_t a, std::size_t b, int depth,
                       std::string& out, std::string& asides);
  // Content receives what stands in the line of text, asides the footnote blocks that can only
  // follow the finished paragraph.
  void write_marker(const doc::Story& story, char32_t marker, std::size_t offset, int depth, std::string& content,
                    std::string& asides);
  void write_table(const doc::Table& table, int depth, std::string& out);

  ChapterContext& ctx_;
  const ResourceContext& res_;
};

void StoryWriter::story_to_xhtml(const doc::Story& story, int depth, std::string_view prefix,
                                 const std::optional<std::string>& section_id, std::string& out) {
  const doc::Styles& styles = *ctx_.doc.styles;
  const auto ranges = doc::story_paragraph_ranges(story);
  OpenBlocks open;
  bool first = true;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const auto [start, end] = ranges[k];
    // A range that is reversed, too long or splits a character is passed over. This comes before
    // first is cleared, so the prefix still goes to the first paragraph that is usable.
    if (start > end || end > story.text.size() || !utf8::is_boundary(story.text, start) ||
        !utf8::is_boundary(story.text, end))
      continue;
    const std::string_view text = std::string_view(story.text).substr(start, end - start);
    const std::string_view lead = first ? prefix : std::string_view{};
    first = false;
    // Paragraphs beyond the stored formats take the default one.
    const doc::ParaFormat format = k < story.paras.size() ? story.paras[k] : doc::ParaFormat{};

    const doc::Table* table = nullptr;
    // A table counts only if the paragraph's format names one the story has and the text really
    // holds a table marker.
    if (format.table)
      if (const auto it = story.extras->tables.find(*format.table); it != story.extras->tables.end() && contains_char(text, doc::kTableMarker))
        table = &*it->second;
    // A paragraph with nothing but the table marker becomes a bare table without an element around
    // it. One that carries the prefix takes the normal path instead, or a note's link back would
    // be lost.
    if (table && lead.empty()) {
      std::string rest;
      std::size_t i = 0;
      while (i < text.size()) {
        const char32_t c = utf8::decode(text, i);
        if (c != doc::kTableMarker) utf8::append(rest, c);
      }
      if (is_blank(rest)) {
        // Past the depth limit such a paragraph leaves no output at all.
        if (depth <= kMaxNoteDepth) {
          close_open_blocks(out, open);
          write_table(*table, depth, out);
        }
        continue;
      }
    }

    const auto ec = style_element_and_class(styles, format.style, false, ctx_.paragraph_classes);
    const auto resolved = doc::resolve_paragraph_attrs(styles, format);
    const bool rtl = resolved.para.direction == doc::TextDirection::kRightToLeft;
    // Preformatted paragraphs merge when class and direction agree, with a line feed between them
    // in place of new tags. A prefix always starts a new block.
    const bool continues_pre =
        ec.element == "pre" && lead.empty() && open.pre && open.pre->first == ec.class_name && open.pre->second == rtl;
    if (continues_pre) {
      close_list(out, open);
      out += '\n';
    } else {
      if (open.pre) out += "</pre>\n";
      open.pre.reset();
      if (ec.element == "li") {
        const std::string list = resolved.para.list_type == doc::ListType::kBullets   ? "ul"
                                 : resolved.para.list_type == doc::ListType::kNumbers ? "ol"
                                                                                      : "ul style=\"list-style:none\"";
        // The whole start tag is compared, so going from bullets to numbers ends one list and
        // begins another, while equal neighbours stay in the same list.
        if (!open.list || *open.list != list) {
          close_list(out, open);
          out += fmt::format("<{}>\n", list);
          open.list = list;
        }
      } else {
        close_list(out, open);
      }
      std::string id;
      if (const int level = heading_level(ec.element); section_id && level > 0) {
        // Built from the section and the paragraph index k, exactly as build_epub_chapters builds
        // the targets of its heading entries. Both must change together. Skipped paragraphs still
        // count in k.
        id = fmt::format(R"( id="{}-p{}")", *section_id, k);
        if (level == 1) out += kChapterMarker;
      }
      out += fmt::format(R"(<{}{} class="{}"{}>)", ec.element, id, escape_xml_text(ec.class_name, true, false),
                         rtl ? R"( dir="rtl")" : "");
    }
    if (!lead.empty())
      out += lead;
    else if (is_blank(text))
      out += "&#160;";
    std::string asides;
    write_runs(story, start, end, depth, out, asides);
    // The end tag of a preformatted block is left off until it is known whether the next paragraph
    // continues it.
    if (ec.element == "pre")
      open.pre = std::make_pair(ec.class_name, rtl);
    else
      out += fmt::format("</{}>\n", ec.element);
    // Footnotes come right after the paragraph that refers to them. Lists and preformatted blocks
    // are closed first, so a following list item opens a new list.
    if (!asides.empty()) {
      close_open_blocks(out, open);
      out += asides;
    }
    // Reached when the paragraph had other text or a prefix besides the marker. The table then
    // follows the paragraph and its footnotes.
    if (table && depth <= kMaxNoteDepth) {
      close_open_blocks(out, open);
      write_table(*table, depth, out);
    }
  }
  close_open_blocks(out, open);
}

// The story's text hyperlinks to web and mail addresses: (start, end,
// address), by start.
std::vector<std::tuple<std::size_t, std::size_t, std::string>> story_links(const doc::Document& doc,
                                                                           const doc::Story& story) {
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> out;
  for (const doc::Hyperlink& link : doc.hyperlinks) {
    const auto* text = std::get_if<doc::HyperlinkSource::Text>(&link.source.value);
    // Links of other stories and links over an empty or reversed range are left out.
    if (!text || text->story.value != story.id || text->start >= text->end) continue;
    if (std::optional<std::string> address = doc::exported_link_address(link.dest))
      out.emplace_back(text->start, text->end, std::move(*address));
  }
  std::ranges::sort(out);
  return out;
}

// Writes the part of each character run that lies in [start, end). The story's runs store only
// lengths, so their offsets are summed up from the first run on.
void StoryWriter::write_runs(const doc::Story& story, std::size_t start, std::size_t end, int depth,
                             std::string& out, std::string& asides) {
  const auto links = story_links(ctx_.doc, story);
  std::size_t run_start = 0;
  for (const doc::CharRun& run : story.chars) {
    const std::size_t run_end = run_start + run.len;
    const std::size_t from = std::max(run_start, start), to = std::min(run_end, end);
    // Moved on before any of the skips below, or every later run would be read at the wrong
    // offset.
    run_start = run_end;
    if (from >= to || to > story.text.size()) continue;
    // Text marked as deleted or hidden by conditions is skipped with its markers, so a note
    // referred to only from there is not written and takes no number.
    if (run.format->over.change == doc::ChangeMark::kDeleted || hidden_by_conditions(ctx_.doc, run)) continue;
    // The ends move inwards to whole characters, and a run with nothing left is skipped.
    const std::size_t a = utf8::clamp_forward(story.text, from), b = utf8::clamp_back(story.text, to);
    if (a >= b) continue;
    // The run in pieces cut where a link's text begins or ends, each
    // piece in the link it lies in.
    std::vector<std::size_t> cuts{a, b};
    // For a run over 0 to 10 and a link over 3 to 6 the cuts are 0, 3, 6 and 10, giving three
    // pieces with the middle one linked. Link ends outside the run or inside a character add no
    // cut.
    for (const auto& [s0, s1, address] : links)
      for (std::size_t at : {s0, s1})
        if (at > a && at < b && utf8::is_boundary(story.text, at)) cuts.push_back(at);
    std::ranges::sort(cuts);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      const std::string* address = nullptr;
      // The loop does not stop at a match, so where links overlap the one latest in the sorted
      // order wins.
      for (const auto& [s0, s1, href] : links)
        if (s0 <= cuts[c] && cuts[c] < s1) address = &href;
      std::string piece_out;
      write_run_piece(story, run, cuts[c], cuts[c + 1], depth, piece_out, asides);
      if (address)
        out += fmt::format(R"(<a href="{}">{}</a>)", escape_xml_text(*address, true, false), piece_out);
      else
        out += piece_out;
    }
  }
}

// Writes one piece of a run as escaped text and resolved markers, then wraps it in the element its
// style calls for.
void StoryWriter::write_run_piece(const doc::Story& story, const doc::CharRun& run, std::size_t a, std::size_t b,
                                  int depth, std::string& out, std::string& asides) {
  {
    std::string content;
    std::size_t piece = a, i = a;
    while (i < b) {
      // Decoding moves i past the character, so the marker's own offset is kept here. It both ends
      // the text before it and finds the marker's index.
      const std::size_t at = i;
      const char32_t c = utf8::decode(story.text, i);
      if (c != doc::kFootnoteMarker && c != doc::kCrossRefMarker && c != doc::kAnchoredObjectMarker &&
          c != doc::kEndnoteMarker)
        continue;
      // The plain text gathered since the last marker goes out first, which keeps text and markers
      // in order.
      content += text_segment_to_xhtml(ctx_.doc, std::string_view(story.text).substr(piece, at - piece));
      write_marker(story, c, at, depth, content, asides);
      piece = i;
    }
    content += text_segment_to_xhtml(ctx_.doc, std::string_view(story.text).substr(piece, b - piece));

    const std::string style = run_inline_style(ctx_.doc, run.format->over);
    std::string element = "span", class_attribute;
    if (run.format->style != doc::kNoCharacterStyle) {
      const auto ec = style_element_and_class(*ctx_.doc.styles, run.format->style, true, ctx_.character_classes);
      element = ec.element;
      class_attribute = fmt::format(R"( class="{}")", escape_xml_text(ec.class_name, true, false));
    }
    // With neither a character style nor overrides that show, the text is written without a
    // wrapping element.
    if (class_attribute.empty() && style.empty()) {
      out += content;
      return;
    }
    const std::string style_attribute =
        style.empty() ? std::string() : fmt::format(R"( style="{}")", escape_xml_text(style, true, false));
    out += fmt::format("<{}{}{}>{}</{}>", element, class_attribute, style_attribute, content, element);
  }
}

// The story stores the things its markers stand for in lists, and a marker finds its entry by how
// many of its kind come before it. An index past the end of the list writes nothing.
void StoryWriter::write_marker(const doc::Story& story, char32_t marker, std::size_t offset, int depth,
                               std::string& content, std::string& asides) {
  const std::string_view note_attribute = ctx_.epub ? R"( epub:type="noteref")" : "";
  if (marker == doc::kCrossRefMarker) {
    // A cross-reference reads as the text the pages show for it.
    const std::size_t index = count_char_before(story.text, offset, doc::kCrossRefMarker);
    if (index < story.extras->xrefs.size())
      content += text_segment_to_xhtml(ctx_.doc, compose::xref_display_text(ctx_.doc, *story.extras->xrefs[index], ctx_.pages));
    return;
  }
  if (marker == doc::kAnchoredObjectMarker) {
    const std::size_t index = count_char_before(story.text, offset, doc::kAnchoredObjectMarker);
    if (index < story.extras->objects.size()) content += anchored_object_markup(res_, *story.extras->objects[index]);
    return;
  }
  // Checked after cross-references and anchored objects, which are therefore written at any depth.
  // Notes are still followed at depth 7, but the text of such a note is at depth 8 and its own
  // note markers are dropped.
  if (depth > kMaxNoteDepth) return;
  if (marker == doc::kFootnoteMarker) {
    const std::size_t index = doc::count_note_markers_before(story, offset);
    if (index >= story.extras->notes.size()) return;
    // Taken only once the note is known to exist, so a marker without one leaves no gap. It also
    // comes before the note's text is written, so a footnote inside this one gets a later number.
    const std::uint32_t shown = take_and_increment(ctx_.footnote_number);
    const std::uint32_t id = increment_and_take(ctx_.footnote_ids);
    const std::string reference =
        escape_xml_text(doc::format_note_number(ctx_.doc.footnote_options, shown, false), false, false);
    content += fmt::format(R"(<sup><a{} role="doc-noteref" id="fnref-{}" href="#fn-{}">{}</a></sup>)", note_attribute,
                           id, id, reference);
    const std::string back = fmt::format(
        R"(<a href="#fnref-{}">{}</a> )", id,
        escape_xml_text(doc::format_note_number(ctx_.doc.footnote_options, shown, true), false, false));
    std::string text;
    // The link back goes in as the prefix and so lands inside the note's first paragraph.
    // Footnotes within the note end up inside its aside, because the nested call writes them into
    // the same text.
    story_to_xhtml(story.extras->notes[index]->text, depth + 1, back, std::nullopt, text);
    asides += fmt::format("<aside{} role=\"doc-footnote\" id=\"fn-{}\">\n{}</aside>\n",
                          ctx_.epub ? R"( epub:type="footnote")" : "", id, text);
    return;
  }
  // The three other kinds of marker have returned by now, so this one is an endnote.
  const std::size_t index = doc::count_endnote_markers_before(story, offset);
  if (index >= story.extras->endnotes.size()) return;
  const doc::EndnoteOptions& options = ctx_.doc.endnote_options;
  const std::uint32_t shown = take_and_increment(ctx_.endnote_number);
  const std::uint32_t id = increment_and_take(ctx_.endnote_ids);
  const std::string number = escape_xml_text(
      options.prefix + doc::format_number_in_style(options.style, shown) + options.suffix, false, false);
  content += fmt::format(R"(<sup><a{} role="doc-noteref" id="enref-{}" href="#en-{}">{}</a></sup>)", note_attribute,
                         id, id, number);
  std::string text;
  story_to_xhtml(story.extras->endnotes[index]->text, depth + 1, fmt::format(R"(<a href="#enref-{}">{}</a> )", id, number),
                 std::nullopt, text);
  // Added after the note's text is written, so an endnote referred to from within it is already in
  // the list ahead of it. Sorting by number before output puts them right.
  ctx_.pending_endnotes.emplace_back(
      shown, fmt::format("<li{} id=\"en-{}\">\n{}</li>\n", ctx_.epub ? R"( epub:type="endnote")" : "", id, text));
}

// Writes the table in up to three groups of rows. Cells are stored row by row, and a table whose
// cell count is not rows times columns is not written.
void StoryWriter::write_table(const doc::Table& table, int depth, std::string& out) {
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  if (rows * cols != table.cells.size()) return;
  // Only an unbroken run of header rows at the top forms the head; a header row further down is
  // written with the body.
  std::size_t header_end = 0;
  while (header_end < rows && table.rows[header_end].kind == doc::RowKind::kHeader) ++header_end;
  // Footer rows are counted from the bottom and never into the head. Rows of header, body, body,
  // footer give 0 to 1, 1 to 3 and 3 to 4.
  std::size_t footer_start = rows;
  while (footer_start > header_end && table.rows[footer_start - 1].kind == doc::RowKind::kFooter) --footer_start;
  out += "<table>\n";
  const struct {
    std::string_view tag;
    std::size_t from, to;
  } groups[] = {{"thead", 0, header_end}, {"tbody", header_end, footer_start}, {"tfoot", footer_start, rows}};
  for (const auto& group : groups) {
    if (group.from >= group.to) continue;
    const std::string_view cell_element = group.tag == "thead" ? "th" : "td";
    // Grid places already taken by a cell's span, kept for this group alone. A covered place must
    // get no element, or the rest of its row would shift.
    std::vector<bool> covered((group.to - group.from) * cols, false);
    out += fmt::format("<{}>\n", group.tag);
    for (std::size_t r = group.from; r < group.to; ++r) {
      out += "<tr>";
      for (std::size_t c = 0; c < cols; ++c) {
        if (covered[(r - group.from) * cols + c]) continue;
        const doc::Cell& cell = table.cells[r * cols + c];
        // A span of 0 counts as 1, and spans are cut at the edge of the group: a row span of 3
        // starting two rows before its end becomes 2. This also keeps the marking below within the
        // covered grid.
        const std::size_t row_span = std::min<std::size_t>(std::max<std::uint32_t>(cell.row_span, 1), group.to - r);
        const std::size_t col_span = std::min<std::size_t>(std::max<std::uint32_t>(cell.col_span, 1), cols - c);
        for (std::size_t rr = r; rr < r + row_span; ++rr)
          for (std::size_t cc = c; cc < c + col_span; ++cc) covered[(rr - group.from) * cols + cc] = true;
        out += fmt::format("<{}", cell_element);
        if (row_span > 1) out += fmt::format(R"( rowspan="{}")", row_span);
        if (col_span > 1) out += fmt::format(R"( colspan="{}")", col_span);
        out += '>';
        // Cells pass no section id, so a heading in a table gets no id of its own.
        story_to_xhtml(cell.text, depth + 1, {}, std::nullopt, out);
        out += fmt::format("</{}>\n", cell_element);
      }
      out += "</tr>\n";
    }
    out += fmt::format("</{}>\n", group.tag);
  }
  out += "</table>\n";
}

}  // namespace

// Goes through the reading order twice, first for the navigation and then for the body. Both
// passes name a section by its index n in that order, which is what makes the entries meet their
// targets.
EpubChapters build_epub_chapters(const doc::Document& doc, const ResourceReferencer& reference, bool epub,
                                 const compose::AnchorPageMap* pages) {
  EpubChapters result;
  const std::vector<ReadingOrderEntry> order = reading_order(doc);
  ChapterContext ctx{doc, paragraph_style_classes(doc.styles->paragraph),
                     character_style_classes(doc.styles->character)};
  ctx.epub = epub;
  ctx.pages = pages;
  const ResourceContext res{doc, result.resources, reference};
  auto is_endnote_story = [&](std::uint64_t id) { return doc.endnote_story && doc.endnote_story->value == id; };

  // Navigation: the headings h1 to h3 when there are any, else one entry per
  // story. The endnote story has no section, so it has no entry either.
  std::vector<NavEntry> stories, headings;
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (order[n].kind != ReadingOrderEntry::Kind::kStory || is_endnote_story(order[n].id)) continue;
    const doc::Story* story = doc::story_by_id(doc, StoryId{order[n].id});
    if (!story) continue;
    const std::string_view text = story->text;
    // The title is the story's first paragraph. A story whose title comes out empty gets no entry.
    if (std::string title = nav_title(text.substr(0, text.find('\n'))); !title.empty())
      stories.push_back({fmt::format("s{}", n), std::move(title), 1});
    const auto ranges = doc::story_paragraph_ranges(*story);
    for (std::size_t k = 0; k < ranges.size() && k < story->paras.size(); ++k) {
      const auto ec = style_element_and_class(*doc.styles, story->paras[k].style, false, ctx.paragraph_classes);
      const int level = heading_level(ec.element);
      if (level < 1 || level > 3) continue;
      const auto [start, end] = ranges[k];
      if (start > end || end > text.size()) continue;
      if (std::string title = nav_title(text.substr(start, end - start)); !title.empty())
        headings.push_back({fmt::format("s{}-p{}", n, k), std::move(title), static_cast<std::uint8_t>(level)});
    }
  }
  // A single heading entry is enough to replace all story entries, so stories without an h1 to h3
  // are then not listed.
  result.nav = headings.empty() ? std::move(stories) : std::move(headings);

  const std::vector<const doc::Story*> story_order = doc::stories_in_story_order(doc);
  StoryWriter writer(ctx, res);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const ReadingOrderEntry& entry = order[n];
    if (entry.kind == ReadingOrderEntry::Kind::kStory) {
      if (is_endnote_story(entry.id)) continue;
      // The shown numbers are set again for each story, while the id counters in the context run
      // on.
      ctx.footnote_number = doc::first_footnote_number(doc, StoryId{entry.id});
      // Endnote numbers follow the story order, not the reading order. With a start of 1 and two
      // earlier stories holding 2 and 3 endnotes, this one begins at 6. The sum is kept in 64 bits
      // and capped when stored, so it cannot wrap.
      std::uint64_t endnotes = doc.endnote_options.start_at;
      for (const doc::Story* s : story_order) {
        if (s->id == entry.id) break;
        endnotes += s->extras->endnotes.size();
      }
      ctx.endnote_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(endnotes, UINT32_MAX));
      std::string text;
      if (const doc::Story* story = doc::story_by_id(doc, StoryId{entry.id})) {
        const std::optional<std::string> section_id =
            epub ? std::optional<std::string>(fmt::format("s{}", n)) : std::nullopt;
        writer.story_to_xhtml(*story, 0, {}, section_id, text);
      }
      result.body += fmt::format("<section id=\"s{}\">\n{}</section>\n", n, text);
      continue;
    }
    const doc::Item* item = find_item(doc, entry.id);
    if (!item) continue;
    auto markup = graphic_markup(res, *item);
    if (!markup) continue;
    // Media gets a plain figure, without the alignment and page break options applied below.
    if (markup->media) {
      result.body += fmt::format("<figure>{}</figure>\n", markup->text);
      continue;
    }
    std::string style;
    const std::string& align = item->extras->export_options->align;
    // Only these three words are passed into the style; any other value adds nothing.
    if (align == "left" || align == "right" || align == "center") style += fmt::format("text-align:{};", align);
    if (item->extras->export_options->page_break_before) style += "page-break-before:always;break-before:page;";
    if (style.empty())
      result.body += "<figure>";
    else
      result.body += fmt::format(R"(<figure style="{}">)", escape_xml_text(style, true, false));
    result.body += markup->text + "</figure>\n";
  }

  if (!ctx.pending_endnotes.empty()) {
    // Endnotes were gathered in reading order but are numbered in story order, so they are sorted
    // by number here. The stable sort keeps those with equal numbers in the order they were
    // gathered.
    std::stable_sort(ctx.pending_endnotes.begin(), ctx.pending_endnotes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const doc::EndnoteOptions& options = doc.endnote_options;
    result.body += fmt::format(R"(<section{} role="doc-endnotes" id="endnotes">)",
                               epub ? R"( epub:type="endnotes")" : "");
    result.body += '\n';
    if (!is_blank(options.heading)) {
      const auto ec = style_element_and_class(*doc.styles, options.heading_style, false, ctx.paragraph_classes);
      result.body += fmt::format(R"(<{} class="{}">{}</{}>)", ec.element, escape_xml_text(ec.class_name, true, false),
                                 escape_xml_text(options.heading, false, false), ec.element);
      result.body += '\n';
    }
    // The list shows no numbers of its own, because each item already begins with its formatted
    // number as the link back.
    result.body += "<ol style=\"list-style: none; padding-left: 0\">\n";
    for (const auto& [number, item] : ctx.pending_endnotes) result.body += item;
    result.body += "</ol>\n</section>\n";
    // Without a heading text there is no title to show, so the endnotes get no navigation entry
    // either.
    if (!is_blank(options.heading)) result.nav.push_back({"endnotes", options.heading, 1});
  }
  return result;
}

// Points links within the body at the file that holds their target once the body is spread over
// several. If anchors maps fn-3 to "b.xhtml", then href="#fn-3" in another file becomes
// href="b.xhtml#fn-3". The anchors must map each id to its file.
std::string rewrite_chapter_links(std::string_view chapter, std::string_view own_file,
                                  const std::map<std::string, std::string>& anchors) {
  static constexpr std::string_view kHref = "href=\"#";
  std::string out;
  out.reserve(chapter.size());
  std::size_t i = 0;
  while (true) {
    const std::size_t at = chapter.find(kHref, i);
    if (at == std::string_view::npos) break;
    out.append(chapter.substr(i, at - i));
    const std::size_t id_start = at + kHref.size();
    // A missing closing quote gives npos, which is cut to the end of the chapter.
    const std::size_t id_end = std::min(chapter.find('"', id_start), chapter.size());
    const auto it = anchors.find(std::string(chapter.substr(id_start, id_end - id_start)));
    // Targets in the same file and ids not in the map keep their link unchanged.
    if (it != anchors.end() && it->second != own_file)
      out += fmt::format("href=\"{}#", it->second);
    else
      out += kHref;
    // Only the text up to the "#" has been written. Going on from the id lets the next append copy
    // it along with what follows.
    i = id_start;
  }
  out.append(chapter.substr(i));
  return out;
}

}  // namespace qw::epub
