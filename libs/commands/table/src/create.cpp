// Creating tables at the insertion point and converting between tables and
// running text.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "handlers.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/queries_text.hpp"

namespace qw::commands::table {
namespace {

constexpr double kFallbackWidth = 300;
// The largest table the create command makes; converting text is held to
// the same so that no text builds a table the program cannot handle.
constexpr std::uint64_t kMaxBodyRows = 500;
constexpr std::uint64_t kMaxColumns = 200;
constexpr std::uint64_t kMaxHeaderRows = 100;

// The width of the first text column of the frame the caret was placed in
// (else the story's first frame).
double default_table_width(const Engine& engine, const doc::Document& doc, const engine::TextCaret& caret) {
  const doc::Story* story = doc::story_by_id(doc, caret.story);
  if (!story || story->frames.empty()) return kFallbackWidth;
  const compose::ComposedStoryRef composed = composed_story(engine, doc, caret.story);
  if (!composed || composed->frames.empty()) return kFallbackWidth;
  const compose::ComposedFrame* frame = &composed->frames.front();
  if (caret.frame)
    for (const compose::ComposedFrame& f : composed->frames)
      if (f.frame_id == caret.frame->value) frame = &f;
  if (frame->columns.empty()) return kFallbackWidth;
  const Box& column = frame->columns.front();
  return column.x1 - column.x0;
}

doc::TextDirection paragraph_direction_at(const doc::Document& doc, const doc::Story& story, std::size_t offset) {
  const std::size_t at = doc::normalize_offset(story.text, std::min(offset, story.text.size()));
  const std::size_t i = doc::paragraph_index_at(story, at);
  if (i >= story.paras.size()) return doc::TextDirection::kLeftToRight;
  return doc::resolve_paragraph_attrs(*doc.styles, story.paras[i]).para.direction;
}

// The paragraph format of the paragraph holding `offset`, without its table.
doc::ParaFormat para_format_at(const doc::Story& story, std::size_t offset) {
  const std::size_t i = doc::paragraph_index_at(story, doc::normalize_offset(story.text, offset));
  doc::ParaFormat format = i < story.paras.size() ? story.paras[i] : doc::ParaFormat{};
  format.table.reset();
  return format;
}

std::uint64_t read_limited(const engine::DeclaredView& view, std::string_view key, std::uint64_t fallback,
                           std::uint64_t max, bool zero_is_one) {
  std::optional<std::uint64_t> n = commands::table::uint_member(view, key);
  if (!n) return fallback;
  if (*n == 0 && zero_is_one) return 1;
  return std::min(*n, max);
}

// What table.insert makes: the body, column, header and footer counts
// and the width (the first text column's when none).
struct TableInsertOptions {
  std::uint64_t rows = 4, cols = 4, header = 0, footer = 0;
  std::optional<double> width;
};

// A new table at the caret, in place of the selected text, its cells
// taking the paragraph's formats; the caret goes into its first cell.
CommandResult apply_table_insert(Engine& engine, const engine::TextCaret& caret, const TableInsertOptions& o) {
  constexpr std::string_view kName = "table.insert";
  auto edit = begin_table_edit(engine, caret.story, std::nullopt, kName);
  if (!edit) return fail(edit.error());
  doc::Story& story = *edit->story;
  const double w = o.width.value_or(default_table_width(engine, *engine::active_slot(engine)->document, caret));
  const std::size_t lo = doc::normalize_offset(story.text, std::min({caret.anchor, caret.focus, story.text.size()}));
  const std::size_t hi = doc::normalize_offset(story.text, std::min(std::max(caret.anchor, caret.focus), story.text.size()));

  const std::uint64_t id = ++edit->doc.next_id;
  doc::Table table = doc::new_table(id, o.rows, o.cols, o.header, o.footer, w);
  table.options.direction = paragraph_direction_at(edit->doc, story, lo);
  // Every cell's text holds the same two formats.
  const Shared<doc::ParaFormat> para(para_format_at(story, lo));
  const Shared<doc::CharFormat> chars = doc::run_format_record_at(story, lo);
  for (doc::Cell& cell : table.cells) {
    cell.text.paras.set(0, para);
    cell.text.chars.front().format = chars;
  }
  if (hi > lo) doc::delete_story_range(story, lo, hi);
  doc::insert_table_into_story(story, lo, std::move(table));
  edit->selection = caret_in_cell(edit->selection, caret.story, id, 0, 0, 0, 0);
  json::Value result = json::Value::object({{"story", caret.story.value}, {"table", id}});
  return finish_table_edit(engine, *edit, std::move(result), false);
}

// The paragraphs the selection touches become a table: a row per line, a
// cell per piece between separators; the caret goes before the table.
CommandResult apply_table_convert_from_text(Engine& engine, const engine::TextCaret& caret, char separator,
                                            std::optional<double> width) {
  constexpr std::string_view kName = "table.convertFromText";
  auto edit = begin_table_edit(engine, caret.story, std::nullopt, kName);
  if (!edit) return fail(edit.error());
  doc::Story& story = *edit->story;
  const std::size_t lo = doc::normalize_offset(story.text, std::min({caret.anchor, caret.focus, story.text.size()}));
  const std::size_t hi = doc::normalize_offset(story.text, std::min(std::max(caret.anchor, caret.focus), story.text.size()));
  const std::size_t first = doc::paragraph_index_at(story, lo), last = doc::paragraph_index_at(story, hi);
  for (std::size_t i = first; i <= last && i < story.paras.size(); ++i)
    if (story.paras[i].table) return fail(invalid(kName, "the selection contains a table"));
  const auto ranges = doc::story_paragraph_ranges(story);
  const std::size_t start = ranges.at(first).first, end = ranges.at(last).second;

  // Rows at line feeds, cells at the separator; no quoting.
  const std::vector<std::vector<std::string>> rows =
      engine::table_rows_from_text(std::string_view(story.text).substr(start, end - start), separator);
  std::size_t columns = 1;
  for (const std::vector<std::string>& row : rows) columns = std::max(columns, row.size());
  if (columns > kMaxColumns) return fail(invalid(kName, "too many cells for one table"));
  if (rows.size() * columns > kMaxTableCells) return fail(invalid(kName, "too many cells for one table"));

  const std::uint64_t id = ++edit->doc.next_id;
  const double w = width.value_or(default_table_width(engine, *engine::active_slot(engine)->document, caret));
  doc::Table table = doc::table_from_text(id, rows, para_format_at(story, start), doc::run_format_at(story, start), w);
  table.options.direction = paragraph_direction_at(edit->doc, story, lo);
  const std::size_t row_count = table.rows.size();
  doc::delete_story_range(story, start, end);
  const std::size_t anchor = doc::insert_table_into_story(story, start, std::move(table));
  edit->selection = caret_in_story(caret.story, anchor);
  json::Value result = json::Value::object({{"rows", row_count}, {"table", id}});
  return finish_table_edit(engine, *edit, std::move(result), false);
}

// The table's cells become text in its place: cells separated by tabs,
// rows by paragraphs; the caret goes after the text.
CommandResult apply_table_convert_to_text(Engine& engine, const TableTarget& target) {
  constexpr std::string_view kName = "table.convertToText";
  auto edit = begin_table_edit(engine, target.story, std::nullopt, kName);
  if (!edit) return fail(edit.error());
  doc::Story& story = *edit->story;
  auto it = story.extras->tables.find(target.table);
  const std::string text = it == story.extras->tables.end() ? std::string() : doc::table_to_text(*it->second);
  const std::optional<std::size_t> anchor = doc::table_anchor_offset(story, target.table);
  if (!anchor) return fail(invalid(kName, "no anchor"));
  doc::replace_range_with_text(story, *anchor, *anchor + 3, text);
  edit->selection = caret_in_story(target.story, *anchor + text.size());
  return finish_table_edit(engine, *edit, json::Value(), false);
}

// The caret of the active document's text selection, where a table goes
// or text becomes one: refused in the command's words without a text
// selection or inside a table cell.
Result<engine::TextCaret, CommandError> caret_outside_cells(Engine& engine, std::string_view name,
                                                            std::string_view no_caret, std::string_view in_cell) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (!(*slot)->selection.text) return fail(invalid(name, std::string(no_caret)));
  const engine::TextCaret caret = *(*slot)->selection.text;
  if (caret.cell) return fail(invalid(name, std::string(in_cell)));
  return caret;
}

}  // namespace

CommandResult cmd_table_insert(Engine& engine, const engine::DeclaredView& view) {
  auto caret = caret_outside_cells(engine, "table.insert", "no insertion point", "tables can't be nested in cells");
  if (!caret) return fail(caret.error());

  const std::uint64_t rows = read_limited(view, "rows", 4, kMaxBodyRows, true);
  const std::uint64_t cols = member(view, "cols") ? read_limited(view, "cols", 4, kMaxColumns, true)
                                                    : read_limited(view, "columns", 4, kMaxColumns, true);
  const std::uint64_t header = read_limited(view, "headerRows", 0, kMaxHeaderRows, false);
  const std::uint64_t footer = read_limited(view, "footerRows", 0, kMaxHeaderRows, false);
  std::optional<double> width = length_member(view, "width");

  return apply_table_insert(engine, *caret, {rows, cols, header, footer, width});
}

CommandResult cmd_table_convert_from_text(Engine& engine, const engine::DeclaredView& view) {
  auto caret = caret_outside_cells(engine, "table.convertFromText", "no text selected", "select text outside tables");
  if (!caret) return fail(caret.error());
  const char separator = string_member(view, "columnSeparator") == "comma" ? ',' : '\t';
  std::optional<double> width = length_member(view, "width");

  return apply_table_convert_from_text(engine, *caret, separator, width);
}

CommandResult cmd_table_convert_to_text(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.convertToText";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  return apply_table_convert_to_text(engine, *target);
}

}  // namespace qw::commands::table
