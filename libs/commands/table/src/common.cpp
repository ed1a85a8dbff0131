/*
 * Finds the table or cells a command is aimed at and carries its change through to the document. A
 * handler usually resolves its target from the parameters and the selection, begins an edit on a
 * cloned document, changes that clone and hands it to finish_table_edit, which commits it. Until
 * then the open document is untouched, so an error on the way needs no undoing. Before a commit
 * the selection can be brought back inside tables that shrank or went away. The rest reads typed
 * parameters, tells whether a command is available and builds new selections.
 */
#include "common.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "qw/base/utf8.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/params.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands::table {
namespace {

// Used by both check_in_table and resolve_table_target, so that the two refuse in the same words.
constexpr std::string_view kPlaceInTable = "place the insertion point in a table";
constexpr std::string_view kNoDocumentOpen = "no document open";

bool story_has_table_at(const doc::Document& doc, StoryId story, std::size_t offset) {
  const doc::Story* s = doc::story_by_id(doc, story);
  // An offset past the end of the text is read as the end, so a stale caret gives an answer
  // instead of reaching outside.
  return s && doc::table_id_at(*s, std::min(offset, s->text.size())).has_value();
}

// Whether the selection picks a table of `story`: cells of one of its
// tables, a caret in one of its cells or in a table's anchor paragraph.
bool selection_in_table_of(const doc::Document& doc, const engine::SelectionState& sel, StoryId story) {
  // Selected cells are looked at before the caret and settle the matter alone, the same order
  // resolve_table_target uses.
  if (sel.cells) return sel.cells->story == story;
  if (!sel.text || sel.text->story != story) return false;
  if (sel.text->cell) return caret_in_table_cell(*sel.text);
  return story_has_table_at(doc, story, sel.text->focus);
}

// Back to the start of the UTF-8 character the offset points into.
std::size_t char_start(std::string_view text, std::size_t offset) {
  return utf8::clamp_back(text, offset);
}

// `rows`/`row` (or `cols`/`col`) narrowing [lo, hi].
void override_pair(const engine::DeclaredView& params, std::string_view list_key, std::string_view one_key,
                   std::size_t& lo, std::size_t& hi) {
  // An array under the list key wins and the single key is then not read at all, even when the
  // array is empty. Otherwise a single value sets both ends: row 2 gives 2 to 2.
  if (const json::Value* list = member(params, list_key); list && list->is_array()) {
    const json::Array& a = *list->as_array();
    if (a.empty()) return;
    // A row or column of -1 names none, as one past the last does. Only the
    // first two elements are read: a second that is not a whole number
    // leaves the first alone.
    if (engine::collect_json_uints_checked(a, list_key).empty()) return;
    const std::optional<std::uint64_t> first = a[0].is_integer() ? a[0].get_u64() : std::nullopt;
    if (!first) return;
    // With one element the range is that element alone, so [4] gives 4 to 4. The order of two
    // doesn't matter: [3, 1] gives 1 to 3.
    std::uint64_t second = *first;
    if (a.size() > 1 && a[1].is_integer())
      if (auto b = a[1].get_u64()) second = *b;
    lo = static_cast<std::size_t>(std::min(*first, second));
    hi = static_cast<std::size_t>(std::max(*first, second));
    return;
  }
  if (auto one = commands::table::uint_member(params, one_key)) lo = hi = static_cast<std::size_t>(*one);
}

}  // namespace

// ---- availability checks ----

bool caret_in_table_cell(const engine::TextCaret& caret) {
  // A caret in a footnote also carries a cell reference, marked by a reserved table id, so having
  // `cell` set is not enough to be in a table.
  return caret.cell && caret.cell->table != engine::kFootnoteCellTable;
}

// These checks return the reason a command is unavailable, and nothing when it may run.
std::optional<std::string> check_table_document_open(const Engine& engine) {
  if (!engine::active_slot(engine)) return std::string(kNoDocumentOpen);
  return std::nullopt;
}

std::optional<std::string> check_in_table(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string(kNoDocumentOpen);
  const engine::SelectionState& sel = slot->selection;
  if (sel.cells) return std::nullopt;
  if (!sel.text) return std::string(kPlaceInTable);
  if (caret_in_table_cell(*sel.text)) return std::nullopt;
  if (sel.text->cell) return std::string(kPlaceInTable);  // in a footnote
  // A caret in the story's own text still counts when its focus is in a paragraph that anchors a
  // table.
  if (story_has_table_at(*slot->document, sel.text->story, sel.text->focus)) return std::nullopt;
  return std::string(kPlaceInTable);
}

// Stricter than check_in_table: selected cells or a caret in the anchor paragraph don't do, there
// must be a text caret inside a cell.
std::optional<std::string> check_in_table_cell(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string(kNoDocumentOpen);
  if (!slot->selection.text || !caret_in_table_cell(*slot->selection.text)) return std::string("not in a table cell");
  return std::nullopt;
}

// ---- parameters ----

const json::Value* member(const engine::DeclaredView& params, std::string_view key) { return params.value(key); }

std::optional<std::uint64_t> uint_member(const engine::DeclaredView& params, std::string_view key) {
  const json::Value* v = engine::typed_member(params, key, engine::ParamType::Integer);
  return v ? v->get_u64() : std::nullopt;
}

std::optional<double> length_member(const engine::DeclaredView& params, std::string_view key) {
  return engine::read_length_param(params, key);
}

std::optional<std::string_view> string_member(const engine::DeclaredView& params, std::string_view key) {
  return engine::text_member(params, key);
}

CommandError invalid(std::string_view name, std::string message) {
  return CommandError::invalid_params(std::string(name), std::move(message));
}

// NaN is turned into 0 before the clamp, because std::clamp would pass it through. 1.5 becomes 1
// and -0.2 becomes 0.
float clamp_tint(double tint) { return static_cast<float>(std::isnan(tint) ? 0.0 : std::clamp(tint, 0.0, 1.0)); }

// One number sets all four sides, an array of exactly four sets them in order, and anything else
// gives nothing, leaving it to the caller to keep what it had.
std::optional<doc::Insets> read_insets_value(const json::Value& value) {
  // Below 0 counts as 0; past the largest page is refused by name (1e40
  // was kept as a cell's inset).
  auto inset = [](const json::Value& x) {
    const double n = x.get_f64().value_or(0);
    // The fault is noted on the side and reading goes on, so the value returned is still within
    // range. NaN fails this comparison and ends as 0 without a note.
    if (n > engine::kMaxPageSide)
      engine::note_param_fault(fmt::format("`insets` must be from 0 to {} pt, not {}", engine::kMaxPageSide, n));
    return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, engine::kMaxPageSide);
  };
  if (value.is_number()) {
    const double n = inset(value);
    return doc::Insets{n, n, n, n};
  }
  if (value.is_array() && value.size() == 4) return doc::Insets{inset(value[0]), inset(value[1]), inset(value[2]), inset(value[3])};
  return std::nullopt;
}

// ---- targeting ----

Result<const doc::Table*, CommandError> find_table(const doc::Document& doc, StoryId story, std::uint64_t table,
                                                   std::string_view name) {
  // Looks without changing anything. The pointer returned borrows from `doc` and is good only as
  // long as that document keeps the table.
  const doc::Story* s = doc::story_by_id(doc, story);
  if (!s) return fail(invalid(name, "no table"));
  auto it = s->extras->tables.find(table);
  if (it == s->extras->tables.end()) return fail(invalid(name, "no table"));
  if (!doc::validate_table(*it->second)) return fail(invalid(name, "the table is damaged"));
  return &*it->second;
}

// The first source that applies decides the table: `table`, then `story`, then selected cells,
// then a caret in a cell, then a caret in an anchor paragraph. Rows and columns from the
// parameters narrow the range afterwards, and the result is an inclusive range inside an undamaged
// table.
Result<TableTarget, CommandError> resolve_table_target(const Engine& engine, const engine::DeclaredView& params,
                                                       std::string_view name) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& doc = *slot->document;
  const engine::SelectionState& sel = slot->selection;

  TableTarget t;
  // Set where the source names a table but no cells. The full range can be filled in only once the
  // table has been found and its size is known.
  bool whole = false;
  if (auto table = commands::table::uint_member(params, "table")) {
    t.table = *table;
    if (auto story = commands::table::uint_member(params, "story")) {
      // Not checked here; a story that doesn't exist, or doesn't hold the table, is caught by the
      // common lookup below.
      t.story = StoryId(*story);
    } else {
      bool found = false;
      // With no story given, the first one holding a table of that id is taken.
      for (const auto& [id, story_ref] : doc.stories)
        if (story_ref->extras->tables.contains(*table)) {
          t.story = id;
          found = true;
          break;
        }
      if (!found) return fail(invalid(name, fmt::format("no table {}", *table)));
    }
    whole = true;
  } else if (auto story = commands::table::uint_member(params, "story"); story && !selection_in_table_of(doc, sel, StoryId(*story))) {
    // A story named without a table means its table, not the selection's
    // one in some other story.
    const doc::Story* s = doc::story_by_id(doc, StoryId(*story));
    if (!s) return fail(invalid(name, fmt::format("no story {}", *story)));
    if (s->extras->tables.empty()) return fail(invalid(name, fmt::format("story {} has no table", *story)));
    // With several tables there is no telling which is meant, so the call is refused instead of
    // taking the first.
    if (s->extras->tables.size() > 1)
      return fail(invalid(name, fmt::format("story {} has {} tables: give `table` as well", *story, s->extras->tables.size())));
    t.story = StoryId(*story);
    t.table = s->extras->tables.begin()->first;
    whole = true;
  } else if (sel.cells) {
    // The selection's range is copied as it is; whether it still fits the table is settled by the
    // bounds check at the end.
    t.story = sel.cells->story;
    t.table = sel.cells->table;
    t.r0 = sel.cells->r0;
    t.c0 = sel.cells->c0;
    t.r1 = sel.cells->r1;
    t.c1 = sel.cells->c1;
  } else if (!sel.text) {
    return fail(invalid(name, std::string(kPlaceInTable)));
  } else if (sel.text->cell && !caret_in_table_cell(*sel.text)) {
    // A caret in a footnote is in no table, as one in plain text outside them.
    return fail(invalid(name, "the insertion point is not in a table"));
  } else if (sel.text->cell) {
    t.story = sel.text->story;
    t.table = sel.text->cell->table;
    t.r0 = t.r1 = sel.text->cell->row;
    t.c0 = t.c1 = sel.text->cell->column;
  } else {
    const doc::Story* s = doc::story_by_id(doc, sel.text->story);
    std::optional<std::uint64_t> id;
    if (s) id = doc::table_id_at(*s, std::min(sel.text->focus, s->text.size()));
    if (!id) return fail(invalid(name, "the insertion point is not in a table"));
    t.story = sel.text->story;
    t.table = *id;
    whole = true;
  }

  const doc::Story* s = doc::story_by_id(doc, t.story);
  // Without a story this is only an empty iterator of the right type, and the test of `s` on the
  // next line keeps it from being compared.
  auto it = s ? s->extras->tables.find(t.table) : decltype(s->extras->tables.end()){};
  if (!s || it == s->extras->tables.end()) return fail(invalid(name, fmt::format("no table {}", t.table)));
  const doc::Table& table = *it->second;
  if (!doc::validate_table(table)) return fail(invalid(name, "the table is damaged"));
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  if (whole) {
    t.r0 = t.c0 = 0;
    // Avoids 0 - 1 wrapping round in a table with no rows. Such a table is refused by the bounds
    // check below, since 0 >= 0.
    t.r1 = rows == 0 ? 0 : rows - 1;
    t.c1 = cols == 0 ? 0 : cols - 1;
  }
  // Rows and columns are narrowed apart from each other: `col` 1 on a whole table of 4 rows leaves
  // rows 0 to 3 and takes column 1 of each.
  override_pair(params, "rows", "row", t.r0, t.r1);
  override_pair(params, "cols", "col", t.c0, t.c1);
  // Both ends are inclusive and count from 0, so the last row allowed is rows - 1.
  if (t.r1 >= rows || t.c1 >= cols || t.r0 > t.r1 || t.c0 > t.c1)
    return fail(invalid(name, fmt::format("cell range out of bounds ({}\u00D7{} table)", rows, cols)));
  return t;
}

// Brings a selection back into line with a document that has just changed, so it has to be given
// the edited document and not the one the selection was made in.
void normalize_table_selection(const doc::Document& doc, engine::SelectionState& selection) {
  if (selection.cells) {
    engine::CellSelection& c = *selection.cells;
    const doc::Story* s = doc::story_by_id(doc, c.story);
    auto it = s ? s->extras->tables.find(c.table) : decltype(s->extras->tables.end()){};
    if (!s || it == s->extras->tables.end() || it->second->rows.empty() || it->second->columns.empty()) {
      // With the table gone or left without rows or columns, there is no cell to select.
      selection.cells.reset();
    } else {
      const auto last_row = static_cast<std::uint32_t>(it->second->rows.size() - 1);
      const auto last_col = static_cast<std::uint32_t>(it->second->columns.size() - 1);
      // Each end is pulled in separately. Rows 2 to 5 become 2 to 3 in a table cut to 4 rows, and
      // rows 6 to 7 both become 3.
      c.r0 = std::min(c.r0, last_row);
      c.r1 = std::min(c.r1, last_row);
      c.c0 = std::min(c.c0, last_col);
      c.c1 = std::min(c.c1, last_col);
      // Puts the lower end first, as resolve_table_target refuses a range whose start lies past
      // its end.
      if (c.r0 > c.r1) std::swap(c.r0, c.r1);
      if (c.c0 > c.c1) std::swap(c.c0, c.c1);
    }
  }
  if (selection.text && selection.text->cell) {
    engine::TextCaret& caret = *selection.text;
    const doc::Story* s = doc::story_by_id(doc, caret.story);
    if (!s) {
      caret.cell.reset();
      caret.anchor = caret.focus = 0;
      return;
    }
    auto it = s->extras->tables.find(caret.cell->table);
    if (it == s->extras->tables.end()) {
      caret.cell.reset();
      // The table is gone, so the caret falls back into the story's text. Both ends take the old
      // anchor, cut to the text's length, which leaves a plain caret with nothing selected.
      const std::size_t at = char_start(s->text, std::min(caret.anchor, s->text.size()));
      caret.anchor = caret.focus = at;
      return;
    }
    const doc::Table& table = *it->second;
    // The grid below is built only for a table that passes validation and has slots to index;
    // otherwise the caret stays as it was.
    if (table.rows.empty() || table.columns.empty() || !doc::validate_table(table)) return;
    // Clamped before use as an index: a row left over from a removed one would otherwise read past
    // the end of the grid.
    std::size_t row = std::min<std::size_t>(caret.cell->row, table.rows.size() - 1);
    std::size_t col = std::min<std::size_t>(caret.cell->column, table.columns.size() - 1);
    const auto grid = doc::table_cell_grid(table);
    // Moves a caret from a slot covered by a merged cell to that cell's origin, where its text is
    // kept. With 3 columns, row 2 and column 1 read entry 7.
    const doc::SlotPos origin = grid[row * table.columns.size() + col];
    row = origin.first;
    col = origin.second;
    caret.cell->row = static_cast<std::uint32_t>(row);
    caret.cell->column = static_cast<std::uint32_t>(col);
    const doc::Cell* cell = doc::table_cell(table, row, col);
    const std::string_view text = cell ? std::string_view(cell->text.text) : std::string_view();
    // The caret may have landed in another cell with shorter text, so both ends are cut to its
    // length and then moved back to a character's start. In "aé", offset 2 lies inside the second
    // character and becomes 1.
    caret.anchor = char_start(text, std::min(caret.anchor, text.size()));
    caret.focus = char_start(text, std::min(caret.focus, text.size()));
  }
}

// ---- the editing frame ----

Result<TableEdit, CommandError> begin_document_edit(Engine& engine) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  TableEdit edit;
  edit.slot = *slot;
  // The command works on this clone and on a copy of the selection. Dropping the TableEdit
  // abandons the change, since only finish_table_edit writes to the slot.
  edit.doc = engine::clone_document_snapshot(*edit.slot->document);
  edit.selection = edit.slot->selection;
  return edit;
}

Result<TableEdit, CommandError> begin_table_edit(Engine& engine, StoryId story, std::optional<std::uint64_t> table,
                                                 std::string_view name) {
  auto begun = begin_document_edit(engine);
  if (!begun) return fail(begun.error());
  TableEdit edit = std::move(*begun);
  doc::StoryRef* ref = doc::story_ref_by_id(edit.doc, story);
  if (!ref) return fail(invalid(name, "no story"));
  if (table) {
    // Look before taking anything for change: a refusal copies nothing.
    auto it = (*ref)->extras->tables.find(*table);
    if (it == (*ref)->extras->tables.end()) return fail(invalid(name, "no table"));
    if (!doc::validate_table(*it->second)) return fail(invalid(name, "the table is damaged"));
  }
  // The story is taken for change first and the table then fetched through it, so both pointers
  // lead into the same working copy that will be committed.
  edit.story = &doc::story_make_mut(*ref);
  if (table) edit.table = doc::story_table_mut(*edit.story, *table);
  return edit;
}

// Ends an edit begun by either function above. Document and selection are moved out of `edit`, so
// it must not be used afterwards, nor its story and table pointers.
CommandResult finish_table_edit(Engine& engine, TableEdit& edit, json::Value result, bool normalize) {
  // Has to come before the commit, while the edited document and the selection are both still
  // here.
  if (normalize) normalize_table_selection(edit.doc, edit.selection);
  engine::commit_document(engine, *edit.slot, std::move(edit.doc), std::move(edit.selection));
  return result;
}

// ---- shared pieces ----

compose::ComposedStoryRef composed_story(const Engine& engine, const doc::Document& doc, StoryId story) {
  if (compose::CompositionCache* cache = engine::composition_cache_of(engine))
    return compose::compose_story_cached(*cache, doc, story);
  // Without a cache the story is composed afresh on each call, so a caller that needs the result
  // more than once should hold on to it.
  return std::make_shared<const compose::ComposedStory>(compose::compose_story(doc, story, {}));
}

// Counts the unbroken run of header rows from the top. The length is tested before the row is
// read, so a table of header rows only gives its full row count.
std::size_t header_row_count(const doc::Table& table) {
  std::size_t n = 0;
  while (n < table.rows.size() && table.rows[n].kind == doc::RowKind::kHeader) ++n;
  return n;
}

// The same from the bottom up. For header, header, body, footer the two functions give 2 and 1.
std::size_t footer_row_count(const doc::Table& table) {
  std::size_t n = 0;
  while (n < table.rows.size() && table.rows[table.rows.size() - 1 - n].kind == doc::RowKind::kFooter) ++n;
  return n;
}

// The length is in bytes, as caret offsets are, and 0 when there is no cell at that position.
std::size_t cell_text_length(const doc::Table& table, std::size_t row, std::size_t column) {
  const doc::Cell* cell = doc::table_cell(table, row, column);
  return cell ? cell->text.text.size() : 0;
}

// Builds a new selection, so cells selected before are dropped; only the frame of the previous
// caret is carried over.
engine::SelectionState caret_in_cell(const engine::SelectionState& previous, StoryId story, std::uint64_t table,
                                     std::size_t row, std::size_t column, std::size_t anchor, std::size_t focus) {
  engine::SelectionState s;
  engine::TextCaret caret;
  caret.story = story;
  caret.anchor = anchor;
  caret.focus = focus;
  if (previous.text) caret.frame = previous.text->frame;
  // Neither the position nor the offsets are checked here. Normalizing in finish_table_edit brings
  // them into the table and the cell's text.
  caret.cell = engine::CellRef{table, row, column};
  s.text = caret;
  return s;
}

// Takes no previous selection, so unlike caret_in_cell it carries no frame over.
engine::SelectionState caret_in_story(StoryId story, std::size_t offset) {
  engine::SelectionState s;
  engine::TextCaret caret;
  caret.story = story;
  caret.anchor = caret.focus = offset;
  s.text = caret;
  return s;
}

}  // namespace qw::commands::table
