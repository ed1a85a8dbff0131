// The text ranges of a selection and the application of character and
// paragraph attribute objects to them.
#include "qw/engine/text_attrs.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json_lookups.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/doc/pages.hpp"
#include "indent_rule.hpp"

namespace qw::engine {
namespace {

// Turns a selection into byte ranges of stories, table cells or footnotes, then lays character or
// paragraph attributes over those ranges. An edit of the selection reads the JSON object into
// attributes, collects the ranges, changes a clone of the document and commits that clone, so a
// refused value leaves the document as it was. Character attributes given at a bare caret inside
// running text take another path: they are kept in the engine as a typing format, tied to that
// caret, until text ranges are given it. Null members travel beside the attributes as a list of
// keys to clear, laid on after the merge. The measuring functions give the width of a cell or
// column, against which a proposed set of indents is checked.
bool same_cell(const std::optional<CellRef>& a, const std::optional<CellRef>& b) { return a == b; }

// The keys of the members whose value is null, in key order.
std::vector<std::string> null_keys(const json::Value& value) {
  // A value that is not an object yields an empty list, so callers need no check of their own.
  std::vector<std::string> keys;
  if (const json::Object* object = value.as_object())
    for (const json::Member& m : *object)
      if (m.value.is_null()) keys.push_back(m.key);
  return keys;
}

// Each member counts as read before any is: when one is refused, the
// refusal takes back the whole call, and none after it (type.char {sise: 2,
// size: 24}: `size`) may be called ignored.
void note_members_read(const json::Value& value) {
  if (const json::Object* object = value.as_object())
    for (const json::Member& m : *object) json::note_member_read(m.key);
}

// Every member is an attribute, or the reading fails naming it: each one
// walked counts as read, so that none given at the top of a command's
// parameters (type.char {size: 24}) is reported as ignored.
Result<doc::CharAttrs, CommandError> read_char_attrs(const json::Value& value) {
  doc::CharAttrs attrs;
  note_members_read(value);
  if (const json::Object* object = value.as_object())
    for (const json::Member& m : *object) {
      // The first refused member ends the reading, and the attributes gathered before it are
      // dropped with the local object.
      if (auto set = doc::set_char_attr_by_key(attrs, m.key, m.value); !set)
        return fail(invalid_params_error("type.char", set.error().message));
    }
  return attrs;
}

// `base` completes a rule that is given as an object with some of its parts absent. Callers
// reading a command's parameters pass the default properties, which is enough to check the values;
// apply_para_attrs_to_format later completes the same members again from each paragraph's own
// rule.
Result<doc::ParaAttrs, CommandError> read_para_attrs(const json::Value& value, const doc::ParaProps& base) {
  doc::ParaAttrs attrs;
  note_members_read(value);
  if (const json::Object* object = value.as_object())
    for (const json::Member& m : *object) {
      if (auto set = doc::set_para_attr_with_base(attrs, m.key, m.value, base); !set)
        return fail(invalid_params_error("type.para", set.error().message));
    }
  return attrs;
}

// Every run wholly inside [start, end), cut at both ends, marked as a
// tracked deletion; equal neighbours merged again.
void mark_range_deleted(doc::Story& story, std::size_t start, std::size_t end) {
  // Both cuts come before the walk, so that each run lies wholly inside or wholly outside the
  // range. With runs of 5 and 10 bytes and the range [3, 8), the cuts give 3, 2, 3 and 7, and the
  // middle two are marked.
  doc::split_char_run_at(story, start);
  doc::split_char_run_at(story, end);
  // One flag per run, matched by index in the edit below. Nothing may split or merge runs between
  // this walk and that edit, which is why the merging of equal neighbours comes last.
  std::vector<bool> inside;
  std::size_t at = 0;
  for (const doc::CharRun& run : std::as_const(story.chars)) {
    inside.push_back(at >= start && at + run.len <= end && run.len > 0);
    at += run.len;
  }
  doc::edit_run_formats(story, [&](std::size_t i, const doc::CharRun&) { return inside[i]; },
                        [](doc::CharFormat& f) { f.over.change = doc::ChangeMark::kDeleted; });
  doc::normalize_char_runs(story);
}

// Each paragraph of [start, end] takes `attrs`, a partial rule of the
// attribute object completed from that paragraph's own resolved rule, and
// loses the overrides the clear list names.
void apply_para_attrs_to_format(doc::ParaFormat& para, const doc::ParaAttrs& attrs, const json::Object* object,
                                const std::vector<std::string>& clear, const doc::Styles& styles) {
  // Resolved before anything is written, so all partial rules are completed from the paragraph as
  // it stood before the call, whatever the order of the members.
  const doc::ParaProps base = doc::resolve_paragraph_attrs(styles, para).para;
  doc::ParaAttrs own = attrs;
  // Each key was read and checked when the object became `attrs`; here a rule given as an object is only completed
  // from `base`.
  if (object)
    for (const json::Member& m : *object) (void)doc::set_para_attr_with_base(own, m.key, m.value, base);
  doc::merge_para_attrs(para.para, own);
  // The keys to clear were read and checked with the parameters; clearing a known key cannot fail.
  for (const std::string& key : clear) (void)doc::set_para_attr_by_key(para.para, key, json::Value(nullptr));
}

// The object and the clear list are passed on whole because each paragraph needs its own
// completion; `attrs` alone would carry the parts filled in from the base it was first read with.
void apply_para_attrs_to_range(doc::Story& text, std::size_t start, std::size_t end, const doc::ParaAttrs& attrs,
                               const json::Object* object, const std::vector<std::string>& clear,
                               const doc::Styles& styles) {
  doc::edit_paragraphs_in_range(
      text, start, end, [&](doc::ParaFormat& para) { apply_para_attrs_to_format(para, attrs, object, clear, styles); });
}

}  // namespace

// The width that text has in a cell: the columns it spans less its left and right insets. Columns
// of 50, 60 and 70 with a cell at column 1 spanning 2 and insets of 4 give 130 - 8 = 122. Empty
// when the table or the cell is not found.
std::optional<double> cell_measure(const doc::Story& story, const CellRef& ref) {
  const auto found = story.extras->tables.find(ref.table);
  if (found == story.extras->tables.end()) return std::nullopt;
  const doc::Table& table = *found->second;
  // Cells lie row by row: with 3 columns, row 1, column 2 is index 5. The column is checked on its
  // own below, since column 3 of row 0 would otherwise pass as the first cell of row 1.
  const std::size_t index = ref.row * table.columns.size() + ref.column;
  if (ref.column >= table.columns.size() || index >= table.cells.size()) return std::nullopt;
  const doc::Cell& cell = table.cells[index];
  double width = 0;
  // The span is cut off at the last column, so a span reaching past the table's edge adds no width
  // and reads nothing out of bounds.
  for (std::size_t c = ref.column; c < std::min<std::size_t>(ref.column + cell.col_span, table.columns.size()); ++c)
    width += table.columns[c].width;
  return width - cell.insets.left - cell.insets.right;
}

// Looks frames up in the document; an id without an item becomes null, which the overload below
// passes over.
std::optional<double> widest_column(const doc::Document& document, const doc::Story& story) {
  return widest_column(story, [&](std::uint64_t id) -> const doc::Item* {
    const std::optional<doc::ItemRef> item = doc::item_by_id(document, ItemId{id});
    return item ? &**item : nullptr;
  });
}

// Takes the largest column over the story's frames, since the text may run through frames of
// different widths. Frames with a path option, missing items and shapes without bounds are left
// out; when none remains the result is empty, not zero.
std::optional<double> widest_column(const doc::Story& story, const FrameLookup& frame_of) {
  std::optional<double> widest;
  for (std::uint64_t id : story.frames) {
    const doc::Item* item = frame_of(id);
    const doc::TextFrame* frame = item ? item->content.text() : nullptr;
    if (!frame || frame->options->path) continue;
    const std::optional<Box> box = geom::compute_path_data_bounds(item->path);
    if (!box) continue;
    const doc::TextFrameOptions& o = frame->options;
    // Lines of vertical text run down the frame, so its measure comes from the height and the top
    // and bottom insets.
    const double across = story.vertical ? box->y1 - box->y0 - o.inset.top - o.inset.bottom
                                         : box->x1 - box->x0 - o.inset.left - o.inset.right;
    const std::uint32_t count = std::clamp<std::uint32_t>(o.columns, 1, doc::kMaxColumns);
    double column = 0;
    // A positive fixed width is taken as it stands, whatever the frame's size. Otherwise the inner
    // width is divided: a box 300 wide with insets of 10 passes 280 to the split, and insets
    // larger than the box pass 0 instead of a negative width.
    if (o.columns_kind == doc::ColumnsKind::kFixedWidth && o.column_width > 0)
      column = o.column_width;
    else
      for (const Box& b : doc::split_columns(Box{0, 0, std::max(across, 0.0), 1}, count, o.gutter))
        column = std::max(column, b.x1 - b.x0);
    widest = std::max(widest.value_or(column), column);
  }
  return widest;
}

// A cell reference whose table is kFootnoteCellTable stands for a footnote, with the note in `row`
// and `column` unused. That test must precede the ordinary cell case, or the marker would be
// looked up as a table.
doc::TextSubTarget text_sub_target(const std::optional<CellRef>& cell) {
  if (!cell) return doc::StoryTextTarget{};
  if (cell->table == kFootnoteCellTable) return doc::FootnoteTextTarget{cell->row};
  return doc::CellTextTarget{cell->table, cell->row, cell->column};
}

// True means the caret is in the story's main text afterwards, whether it already was or was moved
// there; false means its cell or note still resolves and the caret is untouched. The fallback
// offset is stored unchecked, so the caller must pass one valid for the story.
bool bring_caret_into_story(TextCaret& caret, const doc::Document& document, std::size_t fallback) {
  if (!caret.cell) return true;
  if (doc::text_target(document, caret.story, text_sub_target(caret.cell))) return false;
  caret.cell.reset();
  caret.anchor = caret.focus = fallback;
  return true;
}

// Cells take precedence over the caret, and the caret over selected items. Without an active
// document the list is empty.
std::vector<TextRange> collect_selected_text_ranges(const Engine& engine) {
  std::vector<TextRange> ranges;
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return ranges;
  const doc::Document& document = *slot->document;
  const SelectionState& selection = slot->selection;

  // A cell selection whose story or table can no longer be found does not end the search; control
  // falls through to the items or the caret.
  if (const std::optional<CellSelection>& cells = selection.cells) {
    const doc::Story* story = doc::story_by_id(document, cells->story);
    // Without a story there is no map to search, so a default iterator stands in; the condition
    // below tests `story` first and never compares it.
    const auto table = story ? story->extras->tables.find(cells->table) : decltype(story->extras->tables.end()){};
    if (story && table != story->extras->tables.end()) {
      const doc::Table& t = *table->second;
      for (const auto& [row, column] : doc::cells_in_range(t, doc::CellRange{cells->r0, cells->c0, cells->r1, cells->c1})) {
        const std::size_t index = row * t.columns.size() + column;
        const std::size_t length = index < t.cells.size() ? t.cells[index].text.text.size() : 0;
        ranges.push_back(TextRange{CellRef{cells->table, row, column}, cells->story, 0, length});
      }
      return ranges;
    }
  }

  if (!selection.text) {
    for (std::uint64_t id : selection.items) {
      const std::optional<doc::ItemRef> item = doc::item_by_id(document, ItemId{id});
      const doc::TextFrame* frame = item ? (*item)->content.text() : nullptr;
      if (!frame) continue;
      // Threaded frames share one story. Selecting two of them gives a single range over the whole
      // story, so attributes are not applied to it twice.
      if (std::any_of(ranges.begin(), ranges.end(), [&](const TextRange& r) { return r.story == frame->story; }))
        continue;
      const doc::Story* story = doc::story_by_id(document, frame->story);
      ranges.push_back(TextRange{std::nullopt, frame->story, 0, story ? story->text.size() : 0});
    }
    return ranges;
  }

  // A caret dragged backwards has its focus before its anchor; ordering the two here lets the
  // callers rely on start <= end. Equal ends denote a bare caret.
  const TextCaret& caret = *selection.text;
  ranges.push_back(TextRange{caret.cell, caret.story, std::min(caret.anchor, caret.focus),
                             std::max(caret.anchor, caret.focus)});
  return ranges;
}

// The stored format counts only while the document, story, cell and selected range are those it
// was made for. A stale one is passed over here, not erased. The result is a copy, so changing it
// leaves the engine's format alone.
std::optional<TypingFormat> current_typing_format(const Engine& engine) {
  if (!engine.caret_format) return std::nullopt;
  const DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->selection.text) return std::nullopt;
  const TypingFormat& format = *engine.caret_format;
  const TextCaret& now = *slot->selection.text;
  const TextCaret& then = format.selection;
  if (format.slot != slot->uid || now.story != then.story || !same_cell(now.cell, then.cell)) return std::nullopt;
  // Direction does not matter: anchor 5 with focus 9 matches anchor 9 with focus 5.
  if (std::min(now.anchor, now.focus) != std::min(then.anchor, then.focus) ||
      std::max(now.anchor, now.focus) != std::max(then.anchor, then.focus))
    return std::nullopt;
  return format;
}

// Text that is itself a tracked insertion is removed outright, while the rest stays in the story
// marked as deleted. For [10, 30) holding an insertion at [15, 20), 5 bytes go, [10, 25) is marked
// and 25 is returned: the end of what remains of the range.
std::size_t delete_range_tracked(doc::Story& story, std::size_t start, std::size_t end) {
  if (start >= end) return start;  // nothing to delete, nothing changes
  const std::vector<ByteRange> inserted = tracked_insertion_ranges_within(story.chars, start, end);
  // Walked from the back, so that removing one range does not shift the offsets of those still to
  // be removed.
  for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
    doc::delete_story_range(story, it->start, it->end);
    end -= it->end - it->start;
  }
  // When the whole range was inserted text, `end` has shrunk to `start` and nothing is left to
  // mark.
  if (start < end) mark_range_deleted(story, start, end);
  doc::bump_rev(story);
  return end;
}

// In "a\n\nb" offset 2 is in an empty paragraph, while offset 1 is not, as its line feed ends the
// paragraph holding "a". An offset at the end of the text gives false, even after a final line
// feed, because there is no byte there to carry a format.
bool caret_in_empty_paragraph(std::string_view text, std::size_t p) {
  if (p >= text.size()) return false;
  // p indexes a byte of the text; a line feed there that a line feed (or
  // the text start) precedes closes an empty paragraph.
  const std::size_t q = doc::normalize_offset(text, p);
  // An offset that normalizing would move is refused, as it does not stand at a position a caret
  // can take.
  if (q != p || text[p] != '\n') return false;
  return p == 0 || text[p - 1] == '\n';
}

// Clearing follows the merge, so a key found in both `attrs` and `clear` ends up cleared. The
// typing format relies on this order.
void lay_attrs_over(doc::CharAttrs& over, const doc::CharAttrs& attrs, const std::vector<std::string>& clear) {
  doc::merge_char_attrs(over, attrs);
  // The keys to clear were read and checked with the parameters; clearing a known key cannot fail.
  for (const std::string& key : clear) (void)doc::set_char_attr_by_key(over, key, json::Value(nullptr));
}

void lay_typing_format_over_attrs(doc::CharAttrs& over, const TypingFormat& format) {
  lay_attrs_over(over, format.attrs, format.clear);
}

void apply_typing_format_to_text_range(doc::Story& text, std::size_t start, std::size_t end,
                                       const TypingFormat& format) {
  doc::edit_char_runs_in_range(text, start, end,
                               [&](doc::CharFormat& f) { lay_typing_format_over_attrs(f.over, format); });
}

// A missing fill passes; a given one must equal a swatch name exactly. `command` names the command
// to which the error is attributed.
Result<void, CommandError> ensure_char_fill_swatch_exists(const doc::Document& document, const doc::CharAttrs& attrs,
                                                          std::string_view command) {
  if (!attrs.fill) return {};
  const std::string& fill = *attrs.fill;
  if (std::any_of(document.swatches.begin(), document.swatches.end(),
                  [&](const auto& swatch) { return swatch.name == fill; }))
    return {};
  return fail(invalid_params_error_owned(
      command, fmt::format("unknown character fill `{}`{}; create a swatch with `swatch.create` and use its returned "
                           "name as `fill`",
                           fill, unknown_swatch_hint(document, fill))));
}

// Handles three cases: a range with text, a caret in an empty paragraph, and a target with no text
// at all. A caret elsewhere in text changes nothing here; apply_char_attrs_to_selection keeps that
// case as a typing format. Targets that no longer resolve are skipped.
void apply_char_attrs_to_ranges(doc::Document& document, const std::vector<TextRange>& ranges,
                                const doc::CharAttrs& attrs, const std::vector<std::string>& clear) {
  auto action = [&](doc::CharFormat& f) { lay_attrs_over(f.over, attrs, clear); };
  for (const TextRange& range : ranges) {
    doc::Story* text = doc::text_target_mut(document, range.story, text_sub_target(range.cell));
    if (!text) continue;
    if (range.start < range.end) {
      doc::edit_char_runs_in_range(*text, range.start, range.end, action);
    } else if (!text->text.empty()) {
      // An empty paragraph has no characters besides its line feed, so that one byte is given the
      // attributes.
      if (caret_in_empty_paragraph(text->text, range.start))
        doc::edit_char_runs_in_range(*text, range.start, range.start + 1, action);
    } else if (!text->chars.empty()) {
      // Without text there is no byte range to edit, so the attributes go straight into the first
      // run, and the revision is bumped by hand to go with this direct write.
      doc::merge_char_attrs(text->chars.front().format.mut().over, attrs);
      doc::bump_rev(*text);
    }
  }
}

// The attributes, the document and the fill are all checked before anything is changed, so a
// refusal leaves both the document and the typing format alone.
CommandResult apply_char_attrs_to_selection(Engine& engine, const json::Value& value) {
  auto attrs = read_char_attrs(value);
  if (!attrs) return fail(attrs.error());
  auto found = get_active_document_slot(engine);
  if (!found) return fail(found.error());
  DocumentSlot& slot = **found;
  if (auto fill = ensure_char_fill_swatch_exists(*slot.document, *attrs, "type.char"); !fill)
    return fail(fill.error());
  const std::vector<std::string> clear = null_keys(value);
  const std::vector<TextRange> ranges = collect_selected_text_ranges(engine);

  // A bare caret inside running text has no characters to change. The attributes are stored for
  // typing and the function returns without a commit. An empty text or empty paragraph does have
  // something to carry them and goes on to the edit below.
  if (ranges.size() == 1 && ranges.front().start >= ranges.front().end && slot.selection.text) {
    const TextRange& range = ranges.front();
    const doc::Story* text = doc::text_target(*slot.document, range.story, text_sub_target(range.cell));
    if (text && !text->text.empty() && !caret_in_empty_paragraph(text->text, range.start)) {
      std::optional<TypingFormat> format = current_typing_format(engine);
      // A format still valid at this caret is added to, so bold followed by size keeps both;
      // otherwise a fresh one is tied to the present caret and document.
      if (!format) format = TypingFormat{*slot.selection.text, {}, {}, slot.uid};
      doc::merge_char_attrs(format->attrs, *attrs);
      const json::Object* object = value.as_object();
      // A key given a value now must leave the old clear list, since clearing runs after merging:
      // with `size` cleared earlier, {size: 24} would otherwise be wiped again. Keys that are null
      // in this call are taken out too, so the insertion below does not list them twice.
      std::erase_if(format->clear, [&](const std::string& key) {
        const json::Value* given = object ? value.find(key) : nullptr;
        return (given && !given->is_null()) || std::find(clear.begin(), clear.end(), key) != clear.end();
      });
      // An earlier value for a key cleared now may stay in `attrs`; the later clearing overrides
      // it.
      format->clear.insert(format->clear.end(), clear.begin(), clear.end());
      engine.caret_format = std::move(format);
      return json::Value(nullptr);
    }
  }

  // The edit is made on a clone and the selection is carried over unchanged, which works because
  // attributes do not alter the text's length or offsets.
  doc::Document edited = clone_document_snapshot(*slot.document);
  SelectionState selection = slot.selection;
  apply_char_attrs_to_ranges(edited, ranges, *attrs, clear);
  commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value(nullptr);
}

namespace {

// The attributes read from `value` (its null members cleared) given to
// every paragraph the ranges touch, as one edit of the active document.
CommandResult apply_type_para(Engine& engine, const doc::ParaAttrs& attrs, const json::Value& value,
                              const std::vector<TextRange>& ranges) {
  // The ranges were collected beforehand, and are empty when there is no active document; that
  // case is refused here.
  auto found = get_active_document_slot(engine);
  if (!found) return fail(found.error());
  DocumentSlot& slot = **found;

  doc::Document edited = clone_document_snapshot(*slot.document);
  SelectionState selection = slot.selection;
  const json::Object* object = value.as_object();
  const std::vector<std::string> clear = null_keys(value);
  for (const TextRange& range : ranges) {
    doc::Story* text = doc::text_target_mut(edited, range.story, text_sub_target(range.cell));
    if (text) apply_para_attrs_to_range(*text, range.start, range.end, attrs, object, clear, *edited.styles);
  }
  commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value(nullptr);
}

}  // namespace

// Tries the call's indents on copies of the selected paragraphs and reports those that would leave
// less than 1 pt for a line. The document is not changed. An empty result means no breach was
// found, or that the call has no indents, no document or values that cannot be read.
std::optional<RuleBreach> indents_wider_than_the_column(const Engine& engine, const DeclaredView& call) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::nullopt;
  // The indents the call sets, in its attributes or beside them, under
  // their document or their setter keys; null clears one.
  const DeclaredView attrs_given = call.has("attrs") ? call.record("attrs") : call;
  // Indents alone are copied, so an error in some other attribute does not stop this check. A null
  // is kept as a member, because clearing an indent can uncover a wider one from the paragraph's
  // style.
  json::Value value = json::Value::empty_object();
  for (std::string_view key :
       {"leftIndent", "firstLineIndent", "rightIndent", "left_indent", "first_line_indent", "right_indent"}) {
    if (const json::Value* v = attrs_given.value(key)) value.set(std::string(key), *v);
    else if (attrs_given.given_as_null(key)) value.set(std::string(key), json::Value(nullptr));
  }
  const json::Object* object = value.as_object();
  if (object->empty()) return std::nullopt;
  // What the handler refuses is its to say.
  auto attrs = read_para_attrs(value, doc::default_para_props());
  if (!attrs) return std::nullopt;
  const doc::Document& document = *slot->document;
  const std::vector<std::string> clear = null_keys(value);
  std::optional<std::string> first;
  std::size_t more = 0;
  for (const TextRange& range : collect_selected_text_ranges(engine)) {
    // A note's text is set in the measure of the notes.
    if (range.cell && range.cell->table == kFootnoteCellTable) continue;
    const doc::Story* story = doc::story_by_id(document, range.story);
    const doc::Story* text = doc::text_target(document, range.story, text_sub_target(range.cell));
    if (!story || !text) continue;
    // The frames belong to the story and not to the cell, so the measure is looked up through
    // `story`, while the paragraphs are read from `text`. An unknown measure skips the range.
    const std::optional<double> column =
        range.cell ? cell_measure(*story, *range.cell) : widest_column(document, *story);
    if (!column) continue;
    // The paragraph at the end offset is included, so a bare caret checks the paragraph it stands
    // in.
    const std::size_t last = doc::paragraph_index_at(*text, std::max(range.start, range.end));
    for (std::size_t i = doc::paragraph_index_at(*text, std::min(range.start, range.end));
         i <= last && i < text->paras.size(); ++i) {
      doc::ParaFormat after = text->paras[i];
      apply_para_attrs_to_format(after, *attrs, object, clear, *document.styles);
      const doc::ParaProps p = doc::resolve_paragraph_attrs(*document.styles, after).para;
      // As the lines are measured: the first line is indented by the
      // first-line indent as well, and no line is narrower than 1 pt.
      if (*column - (p.left_indent + p.right_indent + std::max(p.first_line_indent, 0.0)) >= 1) continue;
      // The first breach is described in full and later ones are merely counted, keeping the
      // message to one sentence over a long selection.
      if (first) {
        ++more;
        continue;
      }
      const std::string where =
          range.cell ? fmt::format("of the cell at row {}, column {} of table {}", range.cell->row + 1,
                                   range.cell->column + 1, range.cell->table)
                     : fmt::format("of story {}", story->id);
      first = fmt::format(
          "the indents of paragraph {} {} (left {}, first line {}, right {} pt) are wider than its {} ({} pt): its "
          "lines are set 1 pt wide",
          i + 1, where, p.left_indent, p.first_line_indent, p.right_indent, range.cell ? "cell" : "column", *column);
    }
  }
  if (!first) return std::nullopt;
  if (more) *first += fmt::format(", as are those of {} more paragraph{}", more, more == 1 ? "" : "s");
  return RuleBreach{std::move(*first), true};
}

// Reading with the default properties checks the values before any range is touched; parts missing
// from a rule are filled in per paragraph afterwards.
CommandResult apply_para_attrs_to_selection(Engine& engine, const json::Value& value) {
  auto attrs = read_para_attrs(value, doc::default_para_props());
  if (!attrs) return fail(attrs.error());
  return apply_type_para(engine, *attrs, value, collect_selected_text_ranges(engine));
}

}  // namespace qw::engine
