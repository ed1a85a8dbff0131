// The clipboard rows of the edit group: clear, copy, cut and the pastes.
// The engine keeps two stores, text with its formats and page items as a
// small document of their own; copying fills them, pasting reads them.
#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "qw/base/box_overlap.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/edit/edit.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/clipboard_document.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/engine/text_utils.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

using engine::DocumentSlot;
using engine::Engine;
using engine::replace_crlf;
using engine::SelectionState;

std::pair<std::size_t, std::size_t> caret_range(const engine::TextCaret& caret, std::size_t length) {
  std::size_t lo = std::min({caret.anchor, caret.focus, length});
  std::size_t hi = std::min(std::max(caret.anchor, caret.focus), length);
  return {lo, hi};
}

// Selection of freshly pasted items: the items only, nothing else.
SelectionState items_selection(const std::vector<ItemId>& ids) {
  SelectionState s;
  for (ItemId id : ids) s.items.push_back(id.value);
  return s;
}

engine::CommandResult run_nested(Engine& engine, std::string_view id, const json::Value& params) {
  return engine::execute_command(engine, id, params);
}

// Deletes [lo, hi) of the caret's text in `edited`; a text that cannot be
// found is left alone. With change tracking on, a story's own text is
// marked deleted rather than removed, as typing a deletion does.
void clear_text(doc::Document& edited, engine::TextCaret& caret) {
  doc::TextSubTarget sub = engine::text_sub_target(caret.cell);
  doc::Story* story = doc::text_target_mut(edited, caret.story, sub);
  if (story) {
    auto [lo, hi] = caret_range(caret, story->text.size());
    lo = doc::normalize_offset(story->text, lo);
    hi = doc::normalize_offset(story->text, hi);
    if (edited.settings.track_changes && std::holds_alternative<doc::StoryTextTarget>(sub))
      engine::delete_range_tracked(*story, lo, hi);
    else
      doc::delete_story_range(*story, lo, hi);
    caret.anchor = caret.focus = lo;
  } else {
    caret.anchor = caret.focus = std::min(caret.anchor, caret.focus);
  }
}

// The selected text deleted (marked deleted with change tracking on).
engine::CommandResult apply_edit_clear_2(Engine& engine, DocumentSlot& slot) {
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  SelectionState selection = slot.selection;
  clear_text(edited, *selection.text);
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value();
}

}  // namespace

std::string plain_text_of(const doc::StorySlice& slice) {
  std::string out;
  engine::append_plain_text(slice.text, out);
  return out;
}

doc::StorySlice strip_nested_markers(const doc::StorySlice& slice) {
  // A table, a footnote, a cross-reference, an endnote or an editorial
  // note: none of them can live inside a note or a cell.
  static const std::string kNested[] = {utf8::encode(doc::kTableMarker), utf8::encode(doc::kFootnoteMarker),
                                        utf8::encode(doc::kCrossRefMarker), utf8::encode(doc::kEndnoteMarker),
                                        utf8::encode(doc::kEditorialNoteMarker)};
  doc::StorySlice out = slice;
  for (std::size_t at = out.text.size(); at >= 3; --at) {
    std::string_view ch = std::string_view(out.text).substr(at - 3, 3);
    if (std::find(std::begin(kNested), std::end(kNested), ch) != std::end(kNested)) {
      doc::delete_story_range(out, at - 3, at);
      at -= 2;
    }
  }
  return out;
}

Result<std::string, engine::CommandError> plain_text_for_paste(std::string_view text) {
  std::string lf = replace_crlf(text);
  std::replace(lf.begin(), lf.end(), '\r', '\n');
  // Markers go; a forced line break stays one (a paragraph end is a line
  // feed, so turning it into one split the paragraph).
  std::string out = engine::strip_private_markers(lf);
  if (out.empty()) return fail(engine::invalid_params_error("edit.paste", "the clipboard holds no text"));
  return out;
}

std::optional<std::string> check_copy_source(const Engine& engine) {
  const DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  const auto& text = slot->selection.text;
  if ((text && text->anchor != text->focus) || !slot->selection.items.empty() || slot->selection.cells)
    return std::nullopt;
  return std::string("nothing selected");
}

std::optional<std::string> check_paste_source(const Engine& engine) {
  const DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (engine.clipboard_document || (engine.clipboard_text && (slot->selection.text || slot->selection.cells)))
    return std::nullopt;
  return std::string("clipboard is empty");
}

namespace {

// Whether the selection is cells: a cell selection with at most a caret in
// one of them, which is what a click in another cell leaves.
bool cells_selected(const SelectionState& selection) {
  return selection.cells && (!selection.text || selection.text->anchor == selection.text->focus);
}

// The selected cells' table, found in the slot's document.
struct SelectedCells {
  const engine::CellSelection& range;
  const doc::Table& table;
};
std::optional<SelectedCells> selected_cells(const DocumentSlot& slot) {
  if (!slot.selection.cells) return std::nullopt;
  const engine::CellSelection& c = *slot.selection.cells;
  const doc::Story* story = doc::story_by_id(*slot.document, c.story);
  if (!story) return std::nullopt;
  const auto it = story->extras->tables.find(c.table);
  if (it == story->extras->tables.end()) return std::nullopt;
  const doc::Table& table = *it->second;
  if (c.r0 > c.r1 || c.c0 > c.c1 || c.r1 >= table.rows.size() || c.c1 >= table.columns.size()) return std::nullopt;
  return SelectedCells{c, table};
}

// The copy's text with its text variables' markers naming, in `edited`,
// the variables they named in the document it was copied from (which
// `edited` gains where it lacks them).
doc::StorySlice carried_slice(const Engine::TextClipboard& copy, doc::Document& edited) {
  doc::StorySlice slice = *copy.slice;
  doc::carry_text_variables(slice, copy.variables, edited);
  return slice;
}

// The selected cells as a table of their own, which a paste into text sets
// as a table and a paste into cells puts cell by cell, and as plain text,
// tabs between cells and line feeds between rows.
std::optional<Engine::TextClipboard> copy_of_cells(const DocumentSlot& slot) {
  std::optional<SelectedCells> cells = selected_cells(slot);
  if (!cells) return std::nullopt;
  const engine::CellSelection& c = cells->range;
  doc::Table part = cells->table;
  const std::size_t rows = part.rows.size(), columns = part.columns.size();
  doc::delete_table_rows(part, c.r1 + 1, rows - c.r1 - 1);
  doc::delete_table_rows(part, 0, c.r0);
  doc::delete_table_columns(part, c.c1 + 1, columns - c.c1 - 1);
  doc::delete_table_columns(part, 0, c.c0);
  std::string plain = doc::table_to_text(part);
  doc::Story slice;
  doc::insert_table_into_story(slice, 0, std::move(part));
  return Engine::TextClipboard{std::make_shared<const doc::StorySlice>(std::move(slice)), std::move(plain),
                               slot.document->text_variables};
}

// Empties the selected cells' texts, each keeping its first paragraph's and
// run's formats and every cell attribute.
engine::CommandResult clear_selected_cells(Engine& engine, DocumentSlot& slot) {
  const engine::CellSelection c = *slot.selection.cells;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  doc::Story* story = doc::story_by_id_mut(edited, c.story);
  doc::Table* table = story ? doc::story_table_mut(*story, c.table) : nullptr;
  if (!table) return fail(engine::invalid_params_error("edit.cut", "the selected cells are gone"));
  for (const doc::SlotPos& at : doc::cells_in_range(*table, doc::CellRange{c.r0, c.c0, c.r1, c.c1}))
    if (doc::Cell* cell = doc::table_cell(*table, at.first, at.second)) cell->text = doc::blank_cell_copy(*cell).text;
  engine::commit_document(engine, slot, std::move(edited));
  return json::Value();
}

// The cell a paste into a table fills first: the top-left selected cell,
// or the cell holding the caret.
struct FirstCell {
  StoryId story;
  std::uint64_t table = 0;
  std::size_t row = 0, column = 0;
};

// The caret in a table cell (not a footnote), with no text selected.
std::optional<FirstCell> caret_cell(const SelectionState& selection) {
  const auto& caret = selection.text;
  if (selection.cells || !caret || caret->anchor != caret->focus || !caret->cell ||
      caret->cell->table == engine::kFootnoteCellTable)
    return std::nullopt;
  return FirstCell{caret->story, caret->cell->table, caret->cell->row, caret->cell->column};
}

// The table of a copy that holds a table and nothing else, as a copy of
// cells does; none for a copy of text.
const doc::Table* copied_table(const doc::StorySlice* slice) {
  if (!slice || slice->extras->tables.size() != 1) return nullptr;
  const std::string anchor = doc::marker_text(doc::kTableMarker);
  if (slice->text != anchor && slice->text != anchor + "\n") return nullptr;
  return &*slice->extras->tables.begin()->second;
}

// Puts the clipboard's text into the table from the first cell on: a table
// copied from cells cell by cell with its formatting, other text a line a
// row and a tab a cell; what runs past the table's edge is left out.
engine::CommandResult paste_into_cells(Engine& engine, DocumentSlot& slot, const FirstCell& c, const std::string& plain,
                                       const Engine::TextClipboard* copy) {
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  const std::optional<doc::StorySlice> formatted =
      copy ? std::optional<doc::StorySlice>(carried_slice(*copy, edited)) : std::nullopt;
  const doc::Table* copied = formatted && formatted->extras->tables.size() == 1 ? &*formatted->extras->tables.begin()->second : nullptr;
  std::vector<std::vector<std::string_view>> lines;
  if (!copied) {
    // The parts of `text` between the separators.
    auto parts = [](std::string_view text, char separator) {
      std::vector<std::string_view> out;
      for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
      }
    };
    std::string_view rest = plain;
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    for (std::string_view line : parts(rest, '\n')) lines.push_back(parts(line, '\t'));
  }
  doc::Story* story = doc::story_by_id_mut(edited, c.story);
  doc::Table* table = story ? doc::story_table_mut(*story, c.table) : nullptr;
  if (!table) return fail(engine::invalid_params_error("edit.paste", "the selected cells are gone"));
  const std::size_t rows = copied ? copied->rows.size() : lines.size();
  std::vector<const doc::Cell*> filled_cells;
  for (std::size_t r = 0; r < rows && c.row + r < table->rows.size(); ++r) {
    const std::size_t columns = copied ? copied->columns.size() : lines[r].size();
    for (std::size_t k = 0; k < columns && c.column + k < table->columns.size(); ++k) {
      doc::Cell* cell = doc::table_cell(*table, c.row + r, c.column + k);
      if (!cell) continue;
      if (copied) {
        if (const doc::Cell* from = doc::table_cell(*copied, r, k)) cell->text = from->text;
      } else {
        doc::Story text = doc::blank_cell_copy(*cell).text;
        doc::insert_text_at_run_format(text, 0, lines[r][k]);
        cell->text = std::move(text);
      }
      filled_cells.push_back(cell);
    }
  }
  const auto filled = static_cast<std::uint64_t>(filled_cells.size());
  // A caret in a cell filled ends the text pasted there.
  SelectionState selection = slot.selection;
  if (auto& caret = selection.text; caret && caret->story == c.story && caret->cell && caret->cell->table == c.table)
    if (const doc::Cell* cell = doc::table_cell(*table, caret->cell->row, caret->cell->column);
        cell && std::find(filled_cells.begin(), filled_cells.end(), cell) != filled_cells.end())
      caret->anchor = caret->focus = cell->text.text.size();
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"cells", filled}});
}

}  // namespace

Result<std::optional<std::string>, engine::CommandError> copy_text_selection(Engine& engine) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& caret = (*slot)->selection.text;
  if (!caret || caret->anchor == caret->focus) return std::optional<std::string>();
  const doc::Story* story = doc::text_target(*(*slot)->document, caret->story, engine::text_sub_target(caret->cell));
  if (!story) return std::optional<std::string>();
  auto [lo, hi] = caret_range(*caret, story->text.size());
  auto slice = std::make_shared<const doc::StorySlice>(doc::extract_story_slice(*story, lo, hi));
  std::string plain = plain_text_of(*slice);
  engine.clipboard_text = Engine::TextClipboard{std::move(slice), plain, (*slot)->document->text_variables};
  return std::optional<std::string>(std::move(plain));
}

namespace {

// The items deleted; in content mode a graphic frame loses only its graphic
// (its content becomes unassigned) and the frames that did are selected.
// Ids that name nothing are skipped.
engine::CommandResult apply_edit_clear(Engine& engine, DocumentSlot& s, const std::vector<std::uint64_t>& ids,
                                       bool content_mode) {
  doc::Document edited = engine::clone_document_snapshot(*s.document);
  SelectionState selection;
  std::uint64_t deleted = 0;
  for (std::uint64_t raw : ids) {
    ItemId id{raw};
    if (content_mode) {
      doc::Item* item = doc::item_by_id_mut(edited, id);
      if (item && item->content.graphic()) {
        item->content.value = doc::Content::Unassigned{};
        selection.items.push_back(raw);
        ++deleted;
        continue;
      }
    }
    if (doc::item_by_id(edited, id)) {
      auto removed = doc::remove_item_by_id(edited, id);
      if (!removed) return fail(engine::command_error_from_doc_error(removed.error()));
      ++deleted;
    }
  }
  // What was named but is gone with a group deleted before it counts once.
  if (deleted > 0) engine::commit_document(engine, s, std::move(edited), std::move(selection));
  return json::Value::object({{"deleted", deleted}});
}

}  // namespace

engine::CommandResult cmd_edit_clear(Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  bool ids_given = params.has("ids");
  if (s.selection.text && !ids_given) return apply_edit_clear_2(engine, s);
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  return apply_edit_clear(engine, s, *ids, s.selection.content && !ids_given);
}

engine::CommandResult cmd_edit_copy(Engine& engine, const engine::DeclaredView&) {
  if (auto* slot = engine::active_slot(engine); slot && cells_selected(slot->selection))
    if (std::optional<Engine::TextClipboard> cells = copy_of_cells(*slot)) {
      std::string plain = cells->plain;
      engine.clipboard_text = std::move(*cells);
      return json::Value::object({{"text", std::move(plain)}});
    }
  auto text = copy_text_selection(engine);
  if (!text) return fail(text.error());
  if (*text) return json::Value::object({{"text", **text}});
  auto clip = engine::build_clipboard_document(engine);
  if (!clip) return fail(clip.error());
  engine.clipboard_document = std::move(*clip);
  engine.clipboard_text.reset();
  return json::Value();
}

engine::CommandResult cmd_edit_cut(Engine& engine, const engine::DeclaredView& params) {
  // Cut cells keep their place in the table and lose their contents.
  if (auto* slot = engine::active_slot(engine); slot && cells_selected(slot->selection))
    if (std::optional<Engine::TextClipboard> cells = copy_of_cells(*slot)) {
      std::string plain = cells->plain;
      engine.clipboard_text = std::move(*cells);
      auto cleared = clear_selected_cells(engine, *slot);
      if (!cleared) return cleared;
      return json::Value::object({{"text", std::move(plain)}});
    }
  auto text = copy_text_selection(engine);
  if (!text) return fail(text.error());
  if (*text) {
    auto slot = engine::get_active_document_slot(engine);
    if (!slot) return fail(slot.error());
    auto cleared = apply_edit_clear_2(engine, **slot);
    if (!cleared) return cleared;
    return json::Value::object({{"text", **text}});
  }
  auto clip = engine::build_clipboard_document(engine);
  if (!clip) return fail(clip.error());
  engine.clipboard_document = std::move(*clip);
  // Unlike a copy of items, a cut of items leaves the text clipboard as it
  // was: a later paste at an insertion point still gives that text.
  return run_nested(engine, "edit.clear", params.call());
}

namespace {

engine::CommandResult paste_plain(Engine& engine, std::string_view text) {
  auto plain = plain_text_for_paste(text);
  if (!plain) return fail(plain.error());
  return run_nested(engine, "text.insert", json::Value::object({{"text", *plain}, {"raw", true}}));
}

engine::CommandResult apply_edit_paste_formatted_slice(Engine& engine, DocumentSlot& slot,
                                                       const Engine::TextClipboard& copy) {
  engine::TextCaret caret = *slot.selection.text;
  bool nested = caret.cell.has_value();
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  const doc::StorySlice copied = carried_slice(copy, edited);
  doc::StorySlice slice = nested ? strip_nested_markers(copied) : copied;
  doc::Story* story = doc::text_target_mut(edited, caret.story, engine::text_sub_target(caret.cell));
  if (!story) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(caret.story)));
  auto [lo, hi] = caret_range(caret, story->text.size());
  doc::delete_story_range(*story, lo, hi);
  std::size_t pos = doc::insert_story_slice(*story, lo, slice);
  SelectionState selection = slot.selection;
  selection.text->anchor = selection.text->focus = pos;
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"pos", static_cast<std::uint64_t>(pos)}, {"formatted", true}});
}

// Copies of the clipboard's items become inline anchored objects at the
// insertion point, replacing the selected text.
engine::CommandResult apply_edit_paste_anchored_objects(Engine& engine, DocumentSlot& slot, const doc::Document& clip) {
  engine::TextCaret caret = *slot.selection.text;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::StoryCopyTable stories;
  std::vector<doc::Item> copies;
  for (const auto& item : clip.spreads.front()->items) {
    doc::Item copy = *item;
    engine::renew_item_ids(edited, clip, copy, stories);
    copies.push_back(std::move(copy));
  }
  doc::Story* story = doc::story_by_id_mut(edited, caret.story);
  if (!story) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(caret.story)));
  auto [lo, hi] = caret_range(caret, story->text.size());
  lo = doc::normalize_offset(story->text, lo);
  hi = doc::normalize_offset(story->text, hi);
  // The objects replace the selected text outright, as a formatted paste
  // does, with change tracking on too: only clearing and cutting text
  // leave it marked deleted.
  doc::delete_story_range(*story, lo, hi);
  std::size_t pos = lo;
  for (doc::Item& copy : copies) {
    // The object's own space starts at its top-left corner.
    const Box b = doc::item_bounds(copy);
    copy.xf.e -= b.x0;
    copy.xf.f -= b.y0;
    const std::size_t before = story->text.size();
    doc::insert_anchored_object(*story, pos, doc::AnchoredObject{std::move(copy), doc::InlinePosition{}});
    pos += story->text.size() - before;
  }
  SelectionState selection = slot.selection;
  selection.text->anchor = selection.text->focus = pos;
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"anchored", static_cast<std::uint64_t>(copies.size())},
                              {"pos", static_cast<std::uint64_t>(pos)}});
}

// Whether the clipboard's items may go into text: at least one, and no
// text frame among them.
bool clipboard_fits_inline(const doc::Document* clip) {
  if (!clip || clip->spreads.empty() || clip->spreads.front()->items.empty()) return false;
  const auto& items = clip->spreads.front()->items;
  return std::none_of(items.begin(), items.end(), [](const doc::ItemRef& i) { return i->content.text(); });
}

// The composed height of the text in `frame`, with the frame's insets and
// half a point to spare; none when its story does not fit the frame.
std::optional<double> needed_frame_height(const doc::Document& d, ItemId frame, StoryId story) {
  const compose::ComposedStory composed = compose::compose_story(d, story, {});
  if (composed.overset) return std::nullopt;
  const std::optional<doc::ItemRef> item = doc::item_by_id(d, frame);
  const doc::TextFrame* tf = item ? (*item)->content.text() : nullptr;
  if (!tf) return std::nullopt;
  double used = 0;
  for (const compose::ComposedFrame& f : composed.frames)
    if (f.frame_id == frame.value) used = f.used_height;
  return tf->options->inset.top + tf->options->inset.bottom + used + 0.5;
}

// A new text frame for pasted text: as wide as the first column of the page
// under `at` (else of the spread's first page) and as high as the margins
// leave, centred on `at` or on that area, then only as high as its text
// needs (never below 12 points).
engine::CommandResult apply_edit_paste_2(Engine& engine, DocumentSlot& slot, doc::SpreadRef spread,
                                         const engine::DeclaredView& params, const std::string& text,
                                         const Engine::TextClipboard* copy) {
  constexpr double kMinSide = 12;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  const std::optional<doc::StorySlice> formatted =
      copy ? std::optional<doc::StorySlice>(carried_slice(*copy, edited)) : std::nullopt;
  const doc::Spread* target = doc::spread_by_ref(edited, spread);
  if (!target) return fail(engine::invalid_params_error("edit.paste", "no such spread"));
  std::optional<Point> at;
  if (auto p = engine::read_point_param(params, "at"); p && std::isfinite(p->x) && std::isfinite(p->y))
    at = Point{std::clamp(p->x, -100000.0, 100000.0), std::clamp(p->y, -100000.0, 100000.0)};
  std::optional<std::size_t> page = target->pages.empty() ? std::nullopt : std::optional<std::size_t>(0);
  if (at && page) page = doc::spread_page_at_x(*target, at->x);
  if (!page) return fail(engine::invalid_params_error("edit.paste", "the spread has no pages"));
  const Box area = doc::page_columns(target->pages[*page]).columns.front();
  const double width = std::max(area.x1 - area.x0, kMinSide), height = std::max(area.y1 - area.y0, kMinSide);
  const Point centre = at ? *at : Point{(area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2};
  const Point p0{centre.x - width / 2, centre.y - height / 2}, p1{centre.x + width / 2, centre.y + height / 2};
  // Plain text takes the document's default paragraph style, as new text
  // frames do.
  doc::ParaFormat format = doc::default_para_format();
  if (formatted && !formatted->paras.empty()) format = formatted->paras.front();
  else if (!edited.styles->default_paragraph.empty()) format.style = edited.styles->default_paragraph;
  auto made = doc::create_text_frame_with_story(edited, spread, p0, p1, LayerId(slot.active_layer),
                                                formatted ? std::string() : text, format);
  if (!made) return fail(engine::command_error_from_doc_error(made.error()));
  if (formatted) {
    doc::Story* story = doc::story_by_id_mut(edited, made->second);
    if (story) doc::insert_story_slice(*story, 0, *formatted);
  }
  // As high as the text needs, unless the shorter frame would leave it
  // overset after all.
  if (std::optional<double> needed = needed_frame_height(edited, made->first, made->second);
      needed && std::isfinite(*needed) && std::clamp(*needed, kMinSide, height) < height) {
    const double h = std::clamp(*needed, kMinSide, height);
    doc::Item* item = doc::item_by_id_mut(edited, made->first);
    const doc::PathData full = item->path;
    item->path = geom::make_rect_path({p0.x, centre.y - h / 2}, {p1.x, centre.y + h / 2});
    if (compose::compose_story(edited, made->second, {}).overset) doc::item_by_id_mut(edited, made->first)->path = full;
  }
  engine::commit_document(engine, slot, std::move(edited), items_selection({made->first}));
  return json::Value::object({{"id", made->first.value}, {"story", made->second.value}});
}

}  // namespace

engine::CommandResult paste_at_insertion_point(Engine& engine, std::optional<std::string> text, bool with_formatting) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  if (!s.selection.text) return fail(engine::invalid_params_error("edit.paste", "no insertion point"));
  auto clip = engine.clipboard_text;  // our own reference while we work
  if (with_formatting && !clip && clipboard_fits_inline(engine.clipboard_document.get())) {
    // Objects anchor in a story's own text; a cell's or footnote's text
    // holds none.
    if (s.selection.text->cell) return fail(engine::invalid_params_error("edit.paste", "select text outside tables"));
    auto objects = engine.clipboard_document;
    return apply_edit_paste_anchored_objects(engine, s, *objects);
  }
  if (with_formatting && clip && (!text || replace_crlf(*text) == clip->plain))
    return apply_edit_paste_formatted_slice(engine, s, *clip);
  if (text) return paste_plain(engine, *text);
  if (clip) return paste_plain(engine, clip->plain);
  return fail(engine::invalid_params_error("edit.paste", "clipboard is empty"));
}

// A table of contents cut and pasted back: the document's record names
// the story that went with the cut, and the pasted copy of it stands in
// its place, so that the table can still be updated. A copy pasted while
// the table is still there is plain text.
void follow_moved_toc(doc::Document& edited, const doc::Document& clip, const engine::StoryCopyTable& stories) {
  if (!edited.toc || !clip.toc || edited.toc->story != clip.toc->story) return;
  if (doc::story_by_id(edited, StoryId(edited.toc->story))) return;
  if (auto pasted = stories.find(StoryId(clip.toc->story)); pasted != stories.end())
    edited.toc->story = pasted->second.value;
}

namespace {

// Copies of the clipboard document's items `ids` on `spread`, moved by
// (dx, dy), on the active layer, and selected.
engine::CommandResult apply_edit_paste(Engine& engine, DocumentSlot& s, const doc::Document& clip,
                                       const std::vector<ItemId>& ids, doc::SpreadRef spread, double dx, double dy) {
  doc::Document edited = engine::clone_document_snapshot(*s.document);
  engine::StoryCopyTable stories;
  auto pasted = engine::duplicate_items(edited, clip, ids, spread, dx, dy, stories);
  if (!pasted) return fail(engine::command_error_from_doc_error(pasted.error()));
  follow_moved_toc(edited, clip, stories);
  // The copies land on the active layer, whatever layer they were copied
  // from, as drawn objects do.
  if (std::ranges::any_of(edited.layers, [&](const doc::Layer& l) { return l.id.value == s.active_layer; }))
    for (ItemId id : *pasted)
      if (doc::Item* item = doc::item_by_id_mut(edited, id)) item->layer = LayerId(s.active_layer);
  json::Array out;
  for (ItemId id : *pasted) out.emplace_back(id.value);
  engine::commit_document(engine, s, std::move(edited), items_selection(*pasted));
  return json::Value::object({{"ids", json::Value(std::move(out))}});
}

}  // namespace

engine::CommandResult cmd_edit_paste(Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  std::optional<std::string> text;
  if (auto t = view.text("text"); t && !t->empty()) text = std::string(*t);
  // The engine's copy when the text given is its plain text, or none is.
  const auto& copy = engine.clipboard_text;
  const bool own_copy = copy && (!text || replace_crlf(*text) == copy->plain);
  if (cells_selected(s.selection)) {
    const engine::CellSelection& c = *s.selection.cells;
    const FirstCell first{c.story, c.table, c.r0, c.c0};
    if (own_copy) return paste_into_cells(engine, s, first, copy->plain, &*copy);
    if (!text) return fail(engine::invalid_params_error("edit.paste", "the clipboard holds no text"));
    return paste_into_cells(engine, s, first, replace_crlf(*text), nullptr);
  }
  // Cells copied, pasted at a caret in a cell, fill the cells from that one.
  if (const std::optional<FirstCell> first = caret_cell(s.selection); first && own_copy && copied_table(copy->slice.get()))
    return paste_into_cells(engine, s, *first, copy->plain, &*copy);
  if (s.selection.text) return paste_at_insertion_point(engine, text, true);
  // A new text frame or the copies go on the active layer: never on a
  // locked or hidden one.
  if (auto open = engine::check_active_layer_takes_items(*s.document, s.active_layer, "edit.paste"); !open)
    return fail(open.error());
  if (text) {
    // The spread is read before the text is checked: a malformed spread is
    // reported whatever the text holds.
    auto spread = engine::read_spread_param(view, "spread");
    if (!spread) return fail(spread.error());
    auto clip_text = engine.clipboard_text;
    if (clip_text && replace_crlf(*text) == clip_text->plain)
      return apply_edit_paste_2(engine, s, *spread, view, clip_text->plain, &*clip_text);
    auto plain = plain_text_for_paste(*text);
    if (!plain) return fail(plain.error());
    return apply_edit_paste_2(engine, s, *spread, view, *plain, nullptr);
  }
  std::shared_ptr<const doc::Document> clip = engine.clipboard_document;
  if (!clip) return fail(engine::invalid_params_error("edit.paste", "clipboard is empty"));
  bool in_place = view.flag("inPlace").value_or(false);
  double offset = in_place ? 0.0 : engine::kPasteOffset;
  // The spread the copies go to: the one named (the one in view, for the
  // desktop), else the first.
  auto spread = engine::read_spread_param(view, "spread");
  if (!spread) return fail(spread.error());
  std::vector<ItemId> ids;
  if (!clip->spreads.empty())
    for (const auto& item : clip->spreads.front()->items) ids.push_back(item->id);
  // Given a point (the middle of the view the copies would land out of),
  // the copies are centred on it.
  double dx = offset, dy = offset;
  if (auto at = engine::read_point_param(view, "at");
      !in_place && !ids.empty() && at && std::isfinite(at->x) && std::isfinite(at->y)) {
    Box copied;
    for (const auto& item : clip->spreads.front()->items) copied = copied.united(doc::item_bounds(*item));
    dx = std::clamp(at->x, -100000.0, 100000.0) - copied.center().x;
    dy = std::clamp(at->y, -100000.0, 100000.0) - copied.center().y;
  }
  return apply_edit_paste(engine, s, *clip, ids, *spread, dx, dy);
}

engine::CommandResult cmd_edit_paste_in_place(Engine& engine, const engine::DeclaredView& params) {
  json::Value nested = json::Value::object({{"inPlace", true}});
  if (const json::Value* spread = params.value("spread")) nested.set("spread", *spread);
  return run_nested(engine, "edit.paste", std::move(nested));
}

engine::CommandResult cmd_edit_paste_without_formatting(Engine& engine, const engine::DeclaredView& params) {
  std::optional<std::string> text;
  if (auto t = params.text("text")) text = std::string(*t);
  return paste_at_insertion_point(engine, std::move(text), false);
}

namespace {

// The box of a box's corners under `xf`.
Box mapped_box(const Box& box, const Transform& xf) {
  Point corners[] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
  Box out = Box::from_points(xf.apply(corners[0]), xf.apply(corners[1]));
  for (const Point& p : corners) out = out.united(Box::from_points(xf.apply(p), xf.apply(p)));
  return out;
}

constexpr std::string_view kPasteIntoId = "edit.pasteInto";

// The clipboard's items moved into the graphic or empty frame `frame_id`
// as its content: where they lie when their box overlaps the frame's,
// else centred on it.
engine::CommandResult apply_edit_paste_into(Engine& engine, DocumentSlot& s, ItemId frame_id,
                                            const doc::Document& clip) {
  doc::Document edited = engine::clone_document_snapshot(*s.document);
  auto where = doc::locate_item_by_id(edited, frame_id);
  doc::Item* frame = where ? doc::item_by_id_mut(edited, frame_id) : nullptr;
  if (!frame) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(frame_id)));
  auto kind = frame->content.kind();
  if (kind == doc::ContentKind::kText || kind == doc::ContentKind::kGroup)
    return fail(
        engine::invalid_params_error(kPasteIntoId, "paste into a graphic or empty frame (not a group or text frame)"));
  Transform full = frame->xf.then(doc::item_parent_transform(edited, *where));
  auto inverse = full.invert();
  if (!inverse) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(frame_id)));
  Box frame_box = mapped_box(doc::path_box(frame->path), full);

  engine::StoryCopyTable stories;
  std::vector<doc::ItemRef> copies;
  Box copied_box;
  bool first = true;
  for (const auto& item : clip.spreads.front()->items) {
    doc::Item copy = *item;
    engine::renew_item_ids(edited, clip, copy, stories);
    Box b = doc::item_bounds(copy);
    copied_box = first ? b : copied_box.united(b);
    first = false;
    copies.emplace_back(std::move(copy));
  }
  Point shift{0, 0};
  if (!overlaps(frame_box, copied_box)) {
    Point fc = frame_box.center(), cc = copied_box.center();
    shift = {fc.x - cc.x, fc.y - cc.y};
  }
  copies = engine::place_into_frame(copies, *inverse, shift);
  // The renewals above may have added stories and assets: find the frame
  // again before changing it.
  frame = doc::item_by_id_mut(edited, frame_id);
  std::size_t count = copies.size();
  frame->content.value = doc::Content::Group{std::move(copies)};
  SelectionState selection;
  selection.items = {frame_id.value};
  engine::commit_document(engine, s, std::move(edited), std::move(selection));
  return json::Value::object({{"id", frame_id.value}, {"items", static_cast<std::uint64_t>(count)}});
}

}  // namespace

engine::CommandResult cmd_edit_paste_into(Engine& engine, const engine::DeclaredView& params) {
  std::shared_ptr<const doc::Document> clip = engine.clipboard_document;
  if (!clip) return fail(engine::invalid_params_error(kPasteIntoId, "the clipboard holds no objects"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  ItemId frame_id;
  if (const std::optional<std::uint64_t> id = params.integer<std::uint64_t>("id")) {
    frame_id = ItemId{*id};
  } else {
    if (s.selection.items.size() != 1)
      return fail(engine::invalid_params_error(kPasteIntoId, "select one frame to paste into"));
    frame_id = ItemId{s.selection.items.front()};
  }
  if (clip->spreads.empty() || clip->spreads.front()->items.empty())
    return fail(engine::invalid_params_error(kPasteIntoId, "the clipboard holds no objects"));
  return apply_edit_paste_into(engine, s, frame_id, *clip);
}

}  // namespace qw::commands
