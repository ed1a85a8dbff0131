#pragma once
// The edit group of the command table: undo and redo over each document's
// history of whole-document snapshots, and the selection commands. The engine records the steps (one
// after every successful command that edits the document); these commands
// walk them, exchanging shared documents and copies of the selection.
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the edit group, in table order.
std::vector<engine::CommandDescriptor> edit_commands();
std::vector<engine::CommandDescriptor> pdf_layer_commands();

// "nothing to undo" without an active document or undo step.
std::optional<std::string> check_undo_available(const engine::Engine& engine);
// "nothing to redo" likewise.
std::optional<std::string> check_redo_available(const engine::Engine& engine);

// {"undone": label} / {"redone": label}.
engine::CommandResult cmd_edit_undo(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_edit_redo(engine::Engine& engine, const engine::DeclaredView& params);

// Selection commands; each raises the slot's generation and answers null.
// `ids` (items of the document only), `add`, `content`.
engine::CommandResult cmd_selection_set(engine::Engine& engine, const engine::DeclaredView& params);
// `id` joins the selection or leaves it.
engine::CommandResult cmd_selection_toggle(engine::Engine& engine, const engine::DeclaredView& params);
// All text of the text selection's target, else every selectable top-level
// item of the spreads shown (document or parent spreads).
engine::CommandResult cmd_edit_select_all(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_edit_deselect_all(engine::Engine& engine, const engine::DeclaredView& params);

// ---- clipboard ----

// "nothing selected" unless there is selected text or a selected item.
std::optional<std::string> check_copy_source(const engine::Engine& engine);
// "clipboard is empty" unless objects were copied, or text was copied and
// there is an insertion point.
std::optional<std::string> check_paste_source(const engine::Engine& engine);

// A slice's plain text: markers dropped, forced line breaks as line feeds.
std::string plain_text_of(const doc::StorySlice& slice);
// The slice without the markers that cannot sit in a note or a table cell
// (tables, footnotes, cross-references, endnotes, editorial notes); text
// anchors, index markers and anchored objects stay.
doc::StorySlice strip_nested_markers(const doc::StorySlice& slice);
// Line ends as line feeds and markers dropped; "the clipboard holds no
// text" when nothing is left.
Result<std::string, engine::CommandError> plain_text_for_paste(std::string_view text);
// Puts the selected text (when there is some) on the text clipboard and
// answers its plain text.
Result<std::optional<std::string>, engine::CommandError> copy_text_selection(engine::Engine& engine);
// Pastes at the text insertion point: the formatted copy when `text` is
// absent or is its plain text, else the plain text through "text.insert".
engine::CommandResult paste_at_insertion_point(engine::Engine& engine, std::optional<std::string> text,
                                               bool with_formatting);

// `ids` or the selection: items deleted, {"deleted": n}; with selected text
// and no `ids`, the text (null).
engine::CommandResult cmd_edit_clear(engine::Engine& engine, const engine::DeclaredView& params);
// Text: {"text": plain}; items: null.
engine::CommandResult cmd_edit_copy(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_edit_cut(engine::Engine& engine, const engine::DeclaredView& params);
// At an insertion point: the copied text; else copies of the copied items
// 12 pt right and down ({"ids": [...]}), or in place with `inPlace`.
engine::CommandResult cmd_edit_paste(engine::Engine& engine, const engine::DeclaredView& params);
// `id` or the one selected frame (graphic or empty) takes copies of the
// copied items as its content, clipped by it: {"id", "items"}.
engine::CommandResult cmd_edit_paste_into(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_edit_paste_in_place(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_edit_paste_without_formatting(engine::Engine& engine, const engine::DeclaredView& params);

// ---- layers of placed PDF files ----

// `id` or the first selected item, a placed PDF: [{name, visible, default}]
// in the file's order; with hidden names set, every other layer shows.
engine::CommandResult cmd_object_pdf_layers(engine::Engine& engine, const engine::DeclaredView& params);
// `hidden` (its strings) stored on every target item: {"hidden": [...]};
// "select a placed PDF" unless one target is one.
engine::CommandResult cmd_object_layer_options(engine::Engine& engine, const engine::DeclaredView& params);
// The body: every target id naming an item gets `hidden` as its hidden
// layers, whether or not it shows a PDF; ids naming no item are passed over.
engine::CommandResult apply_object_layer_options(engine::Engine& engine, const std::vector<std::uint64_t>& ids,
                                                 const std::vector<std::string>& hidden);

}  // namespace qw::commands
