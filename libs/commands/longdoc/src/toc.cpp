// Tables of contents: reading the entry specifications, collecting the
// styled paragraphs with their pages from the composition, and writing the
// table's story with its title and level styles.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "longdoc_params.hpp"
#include "qw/base/saturate.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/longdoc/toc_commands.hpp"
#include "qw/compose/caret.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/generated_frames.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/geom/path.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {
namespace {

using longdoc::invalid;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Besides registering the command, this id labels the parameter errors of parse_toc_entry_specs
// and write_toc_story, which other commands share. cmd_toc_update swaps in its own id afterwards.
constexpr std::string_view kGenerate = "toc.generate";
constexpr std::string_view kTitleStyle = "TOC Title";
constexpr std::string_view kRodoveMenu[] = {"Rodove"};
// Applies to both the `entries` and the `styles` form, and is checked before the JSON list is
// converted. The error texts and the help repeat limits as literal words, so change them together.
constexpr std::size_t kMaxEntries = 64;
// The lengths of the table's texts, in characters, declared with the
// parameters below and refused in these words.
constexpr std::uint32_t kMaxStyleName = 256;
constexpr std::uint32_t kMaxSeparator = 64;
constexpr std::uint32_t kMaxTitle = 1024;
constexpr std::string_view kLongStyleName = "style names are at most 256 characters";
constexpr std::string_view kLongSeparator = "the separator is at most 64 characters";

// Level 0 is treated as level 1. ensure_toc_styles creates styles under these names and
// write_toc_story assigns them to rows, so both must go through this function to agree.
std::string level_style(unsigned level) { return fmt::format("TOC Level {}", level == 0 ? 1 : level); }

// The paragraph as an entry: markers dropped, tabs and forced line breaks
// as spaces, trimmed of white space.
std::string entry_text(std::string_view para) {
  std::string line;
  engine::append_single_line_text(para, line);
  return std::string(utf8::trim_white_space(line));
}

// Turns a coordinate into whole tenths, so rows that differ by a hair count as level with each
// other: 72.04 and 72.09 both become 720, and the horizontal position then decides.
std::int64_t position_key(double v) { return truncated_int64(v * 10); }

// Compares names exactly and returns a bare error. Callers wrap its message in a CommandError that
// carries the command id.
Status require_paragraph_style(const doc::Document& d, std::string_view name) {
  const auto& list = d.styles->paragraph;
  if (std::any_of(list.begin(), list.end(), [&](const doc::ParagraphStyle& s) { return s.name == name; })) return {};
  return qw::error(fmt::format("no paragraph style `{}`", name));
}

// Adds the title and level styles the document lacks, with the tab of the
// level styles right-aligned at `width`.
void ensure_toc_styles(doc::Document& d, unsigned levels, double width) {
  auto base = [](std::string name) {
    doc::ParagraphStyle s;
    s.name = std::move(name);
    s.based_on = std::string(doc::kBasicParagraph);
    return s;
  };
  std::vector<doc::ParagraphStyle> generated;
  doc::ParagraphStyle title = base(std::string(kTitleStyle));
  title.para.space_after = 12;
  title.chars.size = 16;
  generated.push_back(std::move(title));
  for (unsigned n = 1; n <= levels; ++n) {
    doc::ParagraphStyle s = base(level_style(n));
    // Each level steps in by 12: level 1 gets 0, level 3 gets 24. Counting from 1 keeps the
    // unsigned `n - 1` from wrapping.
    s.para.left_indent = 12.0 * (n - 1);
    s.para.space_before = n == 1 ? 4.0 : 0.0;
    // The default separator is a tab, so this right-aligned stop is what lines the page numbers up
    // at the right edge of the frame.
    s.para.tabs = std::vector<doc::TabStop>{doc::TabStop{width, doc::TabAlign::kRight, ". ", ""}};
    generated.push_back(std::move(s));
  }
  // Styles the document already has are left as they are, including their tab. A later run with
  // another width therefore does not move the stop of an existing level style.
  std::vector<doc::ParagraphStyle> missing = engine::missing_toc_level_styles(generated, d.styles->paragraph);
  // Returning here avoids asking for a writable style table when there is nothing to add.
  if (missing.empty()) return;
  std::vector<doc::ParagraphStyle>& list = doc::styles_make_mut(d).paragraph;
  for (doc::ParagraphStyle& s : missing) list.push_back(std::move(s));
}

// The inner width of the story's first frame, 300 pt without one.
double story_frame_width(const doc::Document& d, std::uint64_t story) {
  // Used when the caller passes no tab width, as when an existing table is rewritten. Later frames
  // of the story are not looked at, even if their widths differ.
  const doc::Story* s = doc::story_by_id(d, StoryId(story));
  if (!s || s->frames.empty()) return 300;
  auto item = doc::item_by_id(d, ItemId(s->frames.front()));
  return item ? text_frame_inner_width(**item) : 300;
}

// The cache the engine keeps, or one for this command alone.
struct CacheScope {
  // Stays empty when the engine supplies a cache. Otherwise it holds what `cache` points at, so
  // the scope has to outlive each use of the pointer.
  compose::CompositionCacheRef own;
  compose::CompositionCache* cache = nullptr;
  explicit CacheScope(const Engine& engine) : cache(engine::composition_cache_of(engine)) {
    if (!cache) {
      own = compose::make_composition_cache();
      cache = own.get();
    }
  }
};

// A non-empty string (of its declared length), else none.
std::optional<std::string> style_name_param(const engine::DeclaredView& params, std::string_view key) {
  std::optional<std::string_view> name = params.text(key);
  if (!name || name->empty()) return std::nullopt;
  return std::string(*name);
}

// All edits go to a cloned document, and the slot is not changed until commit_document at the end.
// Any earlier return therefore drops the clone and leaves the document and its selection as they
// were.
CommandResult cmd_toc_generate(Engine& engine, const engine::DeclaredView& view) {
  auto entries = parse_toc_entry_specs(view);
  if (!entries) return fail(entries.error());
  // An empty list passes the parser, since toc.entries can answer it with no rows, but a table
  // cannot be generated from it.
  if (entries->empty()) return fail(invalid(kGenerate, "no entries"));
  std::optional<std::string> title;
  // Line breaks become spaces because the title must remain one paragraph: write_toc_story pairs
  // styles with paragraphs by index. A title given as \"\" stays empty and yields no title
  // paragraph, whereas a missing one gets the default words.
  if (const std::optional<std::string_view> t = view.text("title")) title = flatten_line_breaks(std::string(*t));
  const std::optional<std::string> title_style = style_name_param(view, "titleStyle");
  const bool page_numbers = view.flag("pageNumbers").value_or(true);
  const bool replace = view.flag("replace").value_or(true);
  const std::optional<Box> rect = engine::read_rect_param(view, "rect");
  // The order tests alone would let infinite edges through, so finiteness is tested separately.
  if (rect && !(std::isfinite(rect->x0) && std::isfinite(rect->y0) && std::isfinite(rect->x1) &&
                std::isfinite(rect->y1) && rect->x1 > rect->x0 && rect->y1 > rect->y0))
    return fail(invalid(kGenerate, "`rect` must be finite with a positive size"));
  // Converts the 1-based page to an index: 3 becomes 2, while 1, 0, negative numbers and values
  // that are not unsigned integers become 0. The clamp to SIZE_MAX keeps the cast from wrapping
  // where size_t is narrower than 64 bits.
  std::optional<std::size_t> asked_page;
  if (const json::Value* p = view.value("page")) {
    asked_page = 0;
    if (auto n = p->get_u64(); n && *n > 1) asked_page = static_cast<std::size_t>(std::min<std::uint64_t>(*n - 1, SIZE_MAX));
  }
  // A rectangle without a page means the first page; otherwise the choice would be left to
  // page_for_generated_frame.
  if (rect && !asked_page) asked_page = 0;

  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  // Checks the source styles early. The title and entry styles wait until write_toc_story, because
  // they may name styles that it adds first.
  for (const doc::TocEntry& e : *entries) {
    if (auto ok = require_paragraph_style(edited, e.style); !ok) return fail(invalid(kGenerate, ok.error().message));
  }
  doc::Toc record;
  // Untitled, it is titled in the words of the document's language.
  record.title = title ? std::move(*title) : engine::new_name_words(edited, "Contents");
  record.entries = std::move(*entries);
  record.page_numbers = page_numbers;
  record.title_style = title_style;

  // Regenerating in place keeps the selection; a new frame replaces it below.
  engine::SelectionState selection = slot->selection;
  std::optional<double> width;
  // The old story is reused if it still exists, and then `page` and `rect` have no effect. If the
  // story is gone, a new frame is made even though `replace` is true.
  if (replace && edited.toc && doc::story_by_id(edited, StoryId(edited.toc->story))) {
    record.story = edited.toc->story;
  } else {
    const std::size_t page = engine::page_for_generated_frame(edited, asked_page);
    const auto boxes = engine::page_margin_boxes(edited);
    // Counts the leading boxes that have no parent, which are the ones a table may be placed on.
    // With four such boxes followed by two that have a parent, the count is 4, and index 4 is
    // refused as \"no page 5\".
    std::size_t doc_pages = 0;
    while (doc_pages < boxes.size() && !boxes[doc_pages].parent) ++doc_pages;
    if (page >= doc_pages) return fail(invalid(kGenerate, fmt::format("no page {}", page + 1)));
    const engine::PageMarginBox& box = boxes[page];
    // Without a rectangle the frame fills the margins of the page.
    const Box r = rect.value_or(Box{box.left, box.top, box.right, box.bottom});
    const LayerId layer = edited.layers.empty() ? LayerId(0) : edited.layers.front().id;
    // The frame starts with empty text; write_toc_story fills its story once the record knows the
    // story's id.
    auto made = doc::create_text_frame_with_story(edited, doc::SpreadRef::doc(box.spread), {r.x0, r.y0},
                                                  {r.x1, r.y1}, layer, "", doc::default_para_format());
    if (!made) return fail(engine::command_error_from_doc_error(made.error()));
    record.story = made->second.value;
    if (auto item = doc::item_by_id(edited, made->first)) width = text_frame_inner_width(**item);
    selection = {};
    selection.items = {made->first.value};
  }
  CacheScope scope(engine);
  auto written = write_toc_story(*scope.cache, edited, record, width);
  if (!written) return fail(written.error());
  // Copied out first, because the record is moved into the document on the next line and the
  // result still needs the id.
  const std::uint64_t story = record.story;
  edited.toc = std::move(record);
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  return json::Value::object({{"entries", std::uint64_t{*written}}, {"story", story}});
}

// Returns nothing when the command can run, otherwise the reason it cannot. A record whose story
// has been removed counts as having no table.
std::optional<std::string> check_toc_update_available(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (slot && slot->document->toc && doc::story_by_id(*slot->document, StoryId(slot->document->toc->story)))
    return std::nullopt;
  return std::string("the document has no table of contents");
}

// Rewrites the table from the record stored by the last generation, so titles, entries and styles
// come from there and no parameters are read. The record itself is left unchanged.
CommandResult cmd_toc_update(Engine& engine, const engine::DeclaredView&) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->document->toc) return fail(invalid("toc.update", "no table of contents"));
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  // A copy, so that the record stays steady while write_toc_story changes the document it came
  // from.
  const doc::Toc record = *edited.toc;
  CacheScope scope(engine);
  auto written = write_toc_story(*scope.cache, edited, record, std::nullopt);
  if (!written) {
    // write_toc_story labels its parameter errors with the generate command's id, so they are
    // relabelled here. Other kinds of error pass through as they are.
    CommandError e = written.error();
    if (e.kind == CommandError::Kind::InvalidParams) e.id = "toc.update";
    return fail(std::move(e));
  }
  engine::commit_document(engine, *slot, std::move(edited), slot->selection);
  return json::Value::object({{"entries", std::uint64_t{*written}}, {"story", record.story}});
}

// Previews the rows straight from the live document, without a clone or a commit. The existing
// table's story is skipped, as it is when the table is written.
CommandResult cmd_toc_entries(Engine& engine, const engine::DeclaredView& params) {
  auto entries = parse_toc_entry_specs(params);
  if (!entries) return fail(entries.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  std::optional<StoryId> excluded;
  if (d.toc) excluded = StoryId(d.toc->story);
  CacheScope scope(engine);
  std::vector<engine::TocEntryRow> rows;
  for (TocRow& row : collect_toc_rows(*scope.cache, d, *entries, excluded))
    rows.push_back({row.level, std::move(row.text), std::move(row.page)});
  return json::Value(engine::toc_entry_rows(rows));
}

// Help text for the command. Its defaults and ranges are stated again in kGenerateMembers and
// applied in the code, so a change to one needs the others.
constexpr std::string_view kGenerateParams =
    "{entries: [{style, level?: 1 (1-9), entryStyle?: paragraph style of its entries (default \"TOC Level n\"), "
    "pageNumber?: \"after\"|\"before\"|\"none\", separator?: text between entry and number (default a tab)}] | "
    "styles: [names] (levels 1, 2, …), title?: \"Contents\", titleStyle?: paragraph style of the title (default "
    "\"TOC Title\"), pageNumbers?: true, replace?: true (regenerate the existing table of contents in place; false "
    "makes a new frame), page?: 1-based page for a new frame (its margins), rect?: [x0,y0,x1,y1] (spread coords)} "
    "→ {story, entries}";

}  // namespace

// Replaces each LF, CR and U+2029 with one space. A CR LF pair is not merged, so \"a\\r\\nb\"
// gives two spaces between the letters.
std::string flatten_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      out += ' ';
    } else if (text.substr(i, 3) == "\u2029") {
      out += ' ';
      // U+2029 takes three bytes in UTF-8; two are skipped here and the loop's own step passes the
      // third.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Takes the width of the path's bounds less the insets and the part of the stroke that lies
// inside. Bounds 0 to 200, insets of 6 and a centred stroke of 2 give (200 - 6 - 1) - (0 + 6 + 1)
// = 186. A path without bounds, or insets wider than the frame, gives 0.
double text_frame_inner_width(const doc::Item& frame) {
  const std::optional<Box> box = geom::compute_path_data_bounds(frame.path);
  const double x0 = box ? box->x0 : 0, x1 = box ? box->x1 : 0;
  double inset_left = 0, inset_right = 0;
  if (const doc::TextFrame* t = frame.content.text()) {
    inset_left = t->options->inset.left;
    inset_right = t->options->inset.right;
  }
  double s = 0;
  const double w = frame.stroke->weight;
  // A stroke without a swatch, or with a weight that is zero, negative or not finite, takes no
  // room.
  if (frame.stroke->swatch != "[None]" && std::isfinite(w) && w > 0) {
    switch (frame.stroke->align) {
      case doc::StrokeAlign::kCenter: s = 0.5 * w; break;
      case doc::StrokeAlign::kInside: s = w; break;
      case doc::StrokeAlign::kOutside: s = 0; break;
    }
  }
  return std::max(0.0, (x1 - inset_right - s) - (x0 + inset_left + s));
}

// Reads either form of the list into entries with limits checked and defaults normalised. When
// both parameters are given, `entries` wins and `styles` is ignored.
Result<std::vector<doc::TocEntry>, CommandError> parse_toc_entry_specs(const engine::DeclaredView& params) {
  std::vector<doc::TocEntry> entries;
  const json::Value* list = params.value("entries");
  const json::Value* styles = params.value("styles");
  if (list) {
    // The size is tested before conversion. A value that is not an array skips this test and goes
    // on to toc_entries_from_array.
    if (list->is_array() && list->as_array()->size() > kMaxEntries) return fail(invalid(kGenerate, "at most 64 entries"));
    auto read = doc::toc_entries_from_array(*list);
    if (!read) return fail(invalid(kGenerate, read.error().message));
    entries = std::move(*read);
  } else if (styles && styles->is_array()) {
    const json::Array& names = *styles->as_array();
    if (names.size() > kMaxEntries) return fail(invalid(kGenerate, "at most 64 styles"));
    entries = engine::collect_toc_entries_from_style_names(names);
  } else {
    return fail(invalid(kGenerate, "give `entries` or `styles`"));
  }
  // These checks run on entries from either form, and the first one that fails refuses the whole
  // list.
  for (doc::TocEntry& e : entries) {
    if (e.level == 0 || e.level > 9)
      return fail(invalid(kGenerate, fmt::format("level {} of `{}` is not 1–9", e.level, e.style)));
    // Lengths are counted in characters, not bytes, so an accented letter encoded in two bytes
    // counts once.
    if (utf8::count_chars(e.style) > kMaxStyleName || (e.entry_style && utf8::count_chars(*e.entry_style) > kMaxStyleName))
      return fail(invalid(kGenerate, std::string(kLongStyleName)));
    if (e.separator && utf8::count_chars(*e.separator) > kMaxSeparator)
      return fail(invalid(kGenerate, std::string(kLongSeparator)));
    // A line break in a separator would split a row into two paragraphs and shift the styles of
    // all rows after it.
    if (e.separator) e.separator = flatten_line_breaks(*e.separator);
    // An empty entry style and a plain tab separator are stored as unset, since both mean the
    // default. An empty separator is kept, because it asks for text and number with nothing
    // between them.
    if (e.entry_style && e.entry_style->empty()) e.entry_style.reset();
    if (e.separator && *e.separator == "\t") e.separator.reset();
  }
  return entries;
}

// Finds each paragraph whose style is listed, takes the page on which it starts, and returns the
// rows in reading order. Paragraphs that are blank, overset or not on a document page are left
// out.
std::vector<TocRow> collect_toc_rows(compose::CompositionCache& cache, const doc::Document& d,
                                     const std::vector<doc::TocEntry>& entries, std::optional<StoryId> excluded) {
  std::vector<TocRow> rows;
  // Gives the index of the first entry with this style, so if two entries name the same style the
  // later one gets no rows.
  auto entry_of = [&](std::string_view style) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].style == style) return i;
    return std::nullopt;
  };
  for (const auto& [id, ref] : d.stories) {
    // Keeps the table from listing its own paragraphs when a listed style is also used inside it.
    if (excluded && id == *excluded) continue;
    const doc::Story& story = *ref;
    // Only stories with a paragraph in an entry style are composed.
    if (std::none_of(story.paras.begin(), story.paras.end(),
                     [&](const doc::ParaFormat& p) { return entry_of(p.style).has_value(); }))
      continue;
    const compose::ComposedStoryRef composed = compose::compose_story_cached(cache, d, id);
    const auto ranges = doc::story_paragraph_ranges(story);
    // Ranges and paragraph formats are separate lists matched by index, so the loop stops at the
    // shorter one.
    for (std::size_t i = 0; i < ranges.size() && i < story.paras.size(); ++i) {
      const auto entry = entry_of(story.paras[i].style);
      if (!entry) continue;
      const std::size_t start = ranges[i].first;
      std::string text = entry_text(std::string_view(story.text).substr(start, ranges[i].second - start));
      if (text.empty()) continue;
      // Locating the first character means that a paragraph running over a page break is listed
      // under the page where it begins.
      auto loc = compose::locate_caret_in_layout(*composed, start);
      if (!loc || loc->frame >= composed->frames.size()) continue;
      const compose::ComposedFrame& frame = composed->frames[loc->frame];
      // Drops a start that falls at or beyond the end of the frame's text: for a frame holding 100
      // to 250, a start of 249 is kept and 250 is not. The second test still admits a start at the
      // beginning of a frame with no text in it.
      if (!(start < frame.text_end || start == frame.text_start)) continue;
      // Text from the overset offset onward has no place in a frame, so it has no page to show.
      if (composed->overset && start >= *composed->overset) continue;
      const auto where = doc::locate_item_by_id(d, ItemId(frame.frame_id));
      // Frames on other kinds of spread do not belong to a numbered document page.
      if (!where || where->spread.kind != doc::SpreadRef::Kind::kDoc) continue;
      const auto page = engine::item_page_index(d, ItemId(frame.frame_id));
      if (!page) continue;
      const doc::Item* item = doc::item_at(d, *where);
      const Box bounds = item ? doc::item_bounds(*item) : Box{};
      TocRow row;
      row.text = std::move(text);
      // The formatted number is what the table shows. Sorting uses the page index instead, because
      // as text \"10\" would come before \"9\".
      row.page = doc::format_page_number(d, *page);
      row.entry = *entry;
      row.page_index = *page;
      // Adding the corner of the item's bounds puts rows from different frames into shared
      // coordinates, so they can be compared on one page.
      row.y_key = position_key(loc->baseline + bounds.y0);
      row.x_key = position_key(loc->x + bounds.x0);
      row.level = entries[*entry].level;
      rows.push_back(std::move(row));
    }
  }
  // Sorts by page, then height, then horizontal position. In a two-column page a heading at the
  // top of the right column therefore precedes one halfway down the left. Rows with equal keys
  // keep the order of stories and paragraphs.
  std::stable_sort(rows.begin(), rows.end(), [](const TocRow& a, const TocRow& b) {
    return std::tie(a.page_index, a.y_key, a.x_key) < std::tie(b.page_index, b.y_key, b.x_key);
  });
  return rows;
}

// Collects the rows, adds missing styles, then replaces the story's whole text and its paragraph
// formats. A failure can come after styles were added, so callers pass a clone and discard it on
// error. The count returned leaves out the title.
Result<std::size_t, CommandError> write_toc_story(compose::CompositionCache& cache, doc::Document& d,
                                                  const doc::Toc& record, std::optional<double> tab_width) {
  const std::vector<TocRow> rows = collect_toc_rows(cache, d, record.entries, StoryId(record.story));
  // Starting at 1 ensures that the first level style exists whatever the entries hold.
  unsigned levels = 1;
  for (const doc::TocEntry& e : record.entries) levels = std::max<unsigned>(levels, e.level);
  // The floor of 36 keeps the tab stop away from the left edge when the frame is very narrow or
  // its width comes out as 0.
  const double width = std::max(tab_width.value_or(story_frame_width(d, record.story)), 36.0);
  // Must precede the checks below, so that a title or entry style naming a generated style, such
  // as \"TOC Level 2\", is accepted in a document that did not have it yet.
  ensure_toc_styles(d, levels, width);
  if (record.title_style) {
    if (auto ok = require_paragraph_style(d, *record.title_style); !ok)
      return fail(invalid(kGenerate, ok.error().message));
  }
  for (const doc::TocEntry& e : record.entries) {
    if (!e.entry_style) continue;
    if (auto ok = require_paragraph_style(d, *e.entry_style); !ok) return fail(invalid(kGenerate, ok.error().message));
  }
  std::string text;
  // Holds one style name per paragraph of `text`, in the same order. Whatever adds a paragraph
  // must add a style too.
  std::vector<std::string> styles;
  if (!record.title.empty()) {
    text = record.title;
    styles.push_back(record.title_style.value_or(std::string(kTitleStyle)));
  }
  for (const TocRow& row : rows) {
    // Puts the break before a row rather than after it, so the text has no trailing empty
    // paragraph, and an untitled table starts directly with its first row.
    if (!text.empty()) text += '\n';
    const doc::TocEntry& e = record.entries[row.entry];
    const std::string sep = e.separator.value_or("\t");
    // With the default tab, \"Intro\" on page 3 becomes \"Intro\", tab, \"3\", or the reverse for
    // `before`. Turning page numbers off for the table overrides the placement in each entry and
    // drops the separator as well.
    if (record.page_numbers && e.page_number == doc::TocPageNumber::kAfter) {
      text += row.text + sep + row.page;
    } else if (record.page_numbers && e.page_number == doc::TocPageNumber::kBefore) {
      text += row.page + sep + row.text;
    } else {
      text += row.text;
    }
    styles.push_back(e.entry_style.value_or(level_style(row.level)));
  }
  doc::StoryRef* ref = doc::story_ref_by_id(d, StoryId(record.story));
  // This is a plain message rather than a parameter error, so cmd_toc_update passes it on without
  // relabelling it.
  if (!ref) return fail(CommandError::message(fmt::format("no such story {}", StoryId(record.story))));
  doc::Story& story = doc::story_make_mut(*ref);
  doc::replace_range_with_text(story, 0, story.text.size(), text);
  // Each paragraph gets a fresh format with its style, which clears any other paragraph settings;
  // just the table value is carried over. With no title and no rows there are no styles, and the
  // formats stay as they are.
  for (std::size_t i = 0; i < story.paras.size() && i < styles.size(); ++i) {
    doc::ParaFormat format;
    format.style = styles[i];
    format.table = story.paras[i].table;
    story.paras.set(i, std::move(format));
  }
  ++story.rev;
  return rows.size();
}

namespace {

using T = engine::DeclaredType;

// The levels of the table: entries read as their records (which name a
// wrong member, and a text past its length, themselves) or paragraph style
// names, level by level.
constexpr std::string_view kPageNumberPlaces[] = {"after", "before", "none"};
// The lower bound of 0 lets an empty name through the declaration; style_name_param and
// parse_toc_entry_specs then read an empty title or entry style as not given.
constexpr engine::TextLength kStyleNameLength{0, kMaxStyleName};
const engine::ParamDecl kEntryMembers[] = {
    {.name = "style", .type = T::kString, .required = true, .length = kStyleNameLength, .own_words = kLongStyleName,
     .lookup = engine::Lookup::kParagraphStyle},
    {.name = "level", .type = T::kInteger, .minimum = 1, .maximum = 9, .fallback = "1"},
    {.name = "entryStyle", .type = T::kString, .length = kStyleNameLength, .own_words = kLongStyleName},
    {.name = "pageNumber", .type = T::kString, .fallback = "\"after\"", .values = kPageNumberPlaces},
    {.name = "separator", .type = T::kString, .length = {0, kMaxSeparator}, .own_words = kLongSeparator},
};
// Shared by toc.generate and toc.entries, so both declare the same entry format, matching the
// parser they share.
constexpr engine::ParamDecl kEntries{
    .name = "entries", .type = T::kArray, .members = kEntryMembers, .element = T::kObject, .own_check = true};
constexpr engine::ParamDecl kStyles{.name = "styles", .type = T::kArray, .element = T::kString, .own_check = true,
                                    .length = kStyleNameLength, .own_words = kLongStyleName,
                                    .lookup = engine::Lookup::kParagraphStyle};
const engine::ParamDecl kGenerateMembers[] = {
    kEntries,
    kStyles,
    // Left out, "Contents" in the words of the document's language: no one
    // text to declare.
    {.name = "title", .type = T::kString, .length = {0, kMaxTitle},
     .own_words = "the title is at most 1024 characters", .hint = "Contents"},
    {.name = "titleStyle", .type = T::kString, .length = kStyleNameLength, .own_words = kLongStyleName,
     .hint = "paragraph style of the title; default \"TOC Title\""},
    {.name = "pageNumbers", .type = T::kBool, .fallback = "true"},
    {.name = "replace", .type = T::kBool, .fallback = "true"},
    // 1-based; 0 and below stay the first page.
    {.name = "page", .type = T::kInteger, .hint = "page number for a new frame; its margins"},
    engine::rect_param("rect", "x0, y0, x1, y1; spread coordinates"),
};
const engine::ParamList kGenerateDecl{kGenerateMembers};
// Previewing takes just the two ways of listing styles; title, numbering and placement do not
// affect the rows.
const engine::ParamDecl kEntriesMembers[] = {kEntries, kStyles};
const engine::ParamList kEntriesDecl{kEntriesMembers};

}  // namespace

// The descriptors point at parameter lists with static storage, which therefore outlive the
// returned vector. The update command has its own availability check because an open document
// alone is not enough for it.
std::vector<engine::CommandDescriptor> toc_commands() {
  return {
      {std::nullopt, kGenerate, "Table of Contents…", kRodoveMenu, kGenerateParams, engine::require_document,
       cmd_toc_generate, true, true, {}, &kGenerateDecl},
      {std::nullopt, "toc.update", "Update Table of Contents", kRodoveMenu,
       "{} — regenerate the existing table of contents", check_toc_update_available, cmd_toc_update, true, true,
       {}, &engine::kNoParams},
      {std::nullopt, "toc.entries", "Table of Contents Entries", {},
       "{entries | styles} → [{level, text, page}] without changing the document", engine::require_document,
       cmd_toc_entries, false, false, {}, &kEntriesDecl},
  };
}

}  // namespace qw::commands
