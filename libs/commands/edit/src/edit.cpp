/*
 * Lists the edit, selection, clipboard and PDF layer commands as descriptor rows, and carries out
 * undo, redo and duplicate. A row ties a command id and its texts to a check, a handler and a
 * parameter list. Undo and redo share one path: the handler names a direction, walk_history picks
 * which history list gives and which receives, and step swaps the slot's state with the last entry
 * of the giving list. Both lists belong to the document slot, so one document's history is
 * separate from another's. Duplicate has no logic of its own and runs the move command by id.
 */
#include "qw/commands/edit/edit.hpp"

#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/undo_history.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::DocumentSlot;
using engine::UndoEntry;

// Shared by the rows that belong under Edit; a row with {} in this place names no menu.
const std::string_view kEditMenu[] = {"Edit"};

// Moves the last entry of `from` back into the slot; the slot's present
// state goes to the end of `to`. Nothing is dropped on either side.
std::string step(engine::Engine& engine, DocumentSlot& slot, engine::UndoList& from,
                 engine::UndoList& to) {
  // The caller has made sure `from` is not empty. The present state must be pushed before the
  // moves below overwrite it, or it could not be restored. With undo list [A, B] and an empty redo
  // list, an undo takes B off, puts the present document on the redo list under B's label, and
  // shows the document B held; a redo then swaps them back.
  UndoEntry entry = engine::pop_history_entry(from);
  engine::push_history_entry(to, UndoEntry{entry.label, slot.document, slot.selection}, slot.saved_document);
  slot.document = std::move(entry.document);
  slot.selection = std::move(entry.selection_state);
  // Goes up for an undo as well as a redo, so the number does not go back when the document does.
  slot.generation = engine::saturating_add(slot.generation, 1);
  // A composition still pending is dropped, not carried over into the restored document.
  engine.pending_composition.reset();
  // The label is a member of a local, which a plain return would copy; the entry pushed above
  // holds its own copy.
  return std::move(entry.label);
}

enum class History { kUndo, kRedo };

// One step back (undo) or forward (redo). A redo puts the present state on
// the undo list directly: the redo list is not emptied, the limit not applied.
engine::CommandResult walk_history(engine::Engine& engine, std::string_view id, History way) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  bool undo = way == History::kUndo;
  // References, not copies: step has to shorten and lengthen the slot's own lists.
  engine::UndoList& from = undo ? s.undo_list : s.redo_list;
  engine::UndoList& to = undo ? s.redo_list : s.undo_list;
  // Tested here as well as in the availability checks, since step pops without looking. The slot
  // is still untouched when this error returns.
  if (from.empty()) return fail(engine::invalid_params_error(id, undo ? "nothing to undo" : "nothing to redo"));
  return json::Value::object({{undo ? "undone" : "redone", step(engine, s, from, to)}});
}

// Copies of the selected items, 12 points right and down, made by the
// transform module's move; the move records no step of its own here, so
// undo takes the copies away in one step.
engine::CommandResult cmd_edit_duplicate(engine::Engine& engine, const engine::DeclaredView&) {
  // An item at x 100, y 50 gets its copy at 112, 62. The move's result or error is handed back
  // unchanged.
  return engine::execute_command(engine, "transform.move",
                                 json::Value::object({{"dx", 12.0}, {"dy", 12.0}, {"copy", true}}));
}

}  // namespace

// An empty optional means undo can run; otherwise the text is the reason it cannot. Having no
// active document and having an empty list give the same reason.
std::optional<std::string> check_undo_available(const engine::Engine& engine) {
  const DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->undo_list.empty()) return "nothing to undo";
  return std::nullopt;
}

// Mirrors check_undo_available for the redo list, which step fills on an undo.
std::optional<std::string> check_redo_available(const engine::Engine& engine) {
  const DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->redo_list.empty()) return "nothing to redo";
  return std::nullopt;
}

// The id passed here ends up in the error, so it has to match the id in the command row.
engine::CommandResult cmd_edit_undo(engine::Engine& engine, const engine::DeclaredView&) {
  return walk_history(engine, "edit.undo", History::kUndo);
}

engine::CommandResult cmd_edit_redo(engine::Engine& engine, const engine::DeclaredView&) {
  return walk_history(engine, "edit.redo", History::kRedo);
}

constexpr std::string_view kObjectMenu[] = {"Object"};

using T = engine::DeclaredType;
// `ids` must be given, while the two flags default to false. Fallbacks are written as text, here
// and in the lists below.
const engine::ParamDecl kSelectionSetMembers[] = {
    {.name = "ids", .type = T::kArray, .required = true, .minimum = 0, .element = T::kInteger,
     .hint = "id, parted by commas", .ids_of = engine::IdsOf::kObjects},
    {.name = "add", .type = T::kBool, .fallback = "false"},
    {.name = "content", .type = T::kBool, .fallback = "false"},
};
// Command rows keep the address of such a list, so the lists sit at namespace scope and outlive
// the rows.
const engine::ParamList kSelectionSet{kSelectionSetMembers};
const engine::ParamDecl kOneIdMembers[] = {engine::kIdParam};
const engine::ParamList kOneId{kOneIdMembers};
// Unlike the commands using kOneId, which can fall back on the selection, a toggle must be told
// which item.
const engine::ParamDecl kToggleMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0},
};
const engine::ParamList kToggle{kToggleMembers};
const engine::ParamDecl kSpreadOnlyMembers[] = {engine::kSpreadParam};
const engine::ParamList kSpreadOnly{kSpreadOnlyMembers};
// The ids given, else the selection (or the selected text).
const engine::ParamDecl kTargetsMembers[] = {engine::kIdsParam, engine::kIdParam};
const engine::ParamList kTargets{kTargetsMembers};
const engine::ParamDecl kPlainPasteMembers[] = {{.name = "text", .type = T::kString}};
const engine::ParamList kPlainPaste{kPlainPasteMembers};
const engine::ParamDecl kPasteMembers[] = {
    {.name = "inPlace", .type = T::kBool, .fallback = "false"},
    {.name = "text", .type = T::kString,
     .hint = "the system clipboard's text; pastes it unless it is what was copied here; with no insertion point it "
             "becomes a new text frame"},
    engine::kSpreadParam,
    engine::point_param("at", "x, y; spread coordinates: the centre of the new text frame, or of the copies"),
};
const engine::ParamList kPaste{kPasteMembers};
const engine::ParamDecl kLayerOptionsMembers[] = {
    engine::kIdsParam,
    engine::kIdParam,
    // Names of the file's layers; what is not a name is passed over. Left
    // out, none: the file's own settings.
    {.name = "hidden", .type = T::kArray, .fallback = "[]", .hint = "layer name, parted by commas"},
};
const engine::ParamList kLayerOptions{kLayerOptionsMembers};

// Fields are given by position, so none may be swapped or left out in the middle. The usage text
// and the parameter list state the parameters separately: paste names inPlace, text, spread and at
// in both, and a new one has to be added to both. The second flag is true for clear, cut, the
// pastes and duplicate, and false for the others. Plain paste asks only for a document, since
// `text` can bring content from outside, while pasteInto and pasteInPlace depend on
// check_paste_source.
std::vector<engine::CommandDescriptor> edit_commands() {
  return {
      {"Cmd+Z", "edit.undo", "Undo", kEditMenu, "{}", check_undo_available, cmd_edit_undo, true, false, {}, &engine::kNoParams},
      {"Cmd+Shift+Z", "edit.redo", "Redo", kEditMenu, "{}", check_redo_available, cmd_edit_redo, true, false, {}, &engine::kNoParams},
      {std::nullopt, "selection.set", "Select", {}, "{ids: [id], add?: bool, content?: bool}",
       engine::require_document, cmd_selection_set, true, false, {}, &kSelectionSet},
      {std::nullopt, "selection.toggle", "Toggle Selection", {}, "{id}", engine::require_document,
       cmd_selection_toggle, true, false, {}, &kToggle},
      {"Cmd+A", "edit.selectAll", "Select All", kEditMenu,
       "{spread?} \u2014 all items on the spread (else on the active spreads), or all text in the story",
       engine::require_document,
       cmd_edit_select_all, true, false, {}, &kSpreadOnly},
      {"Cmd+Shift+A", "edit.deselectAll", "Deselect All", kEditMenu, "{}", engine::require_document,
       cmd_edit_deselect_all, true, false, {}, &engine::kNoParams},
      {"Delete", "edit.clear", "Clear", kEditMenu, "{ids?} \u2014 delete selected items (or the selected text)",
       engine::require_document, cmd_edit_clear, true, true, {}, &kTargets},
      {"Cmd+C", "edit.copy", "Copy", kEditMenu,
       "{} \u2192 {text} when text is selected (with formatting, footnotes, markers)", check_copy_source, cmd_edit_copy, true, false, {}, &engine::kNoParams},
      {"Cmd+X", "edit.cut", "Cut", kEditMenu, "{}", check_copy_source, cmd_edit_cut, true, true, {}, &engine::kNoParams},
      {"Cmd+Shift+V", "edit.pasteWithoutFormatting", "Paste without Formatting", kEditMenu,
       "{text?} \u2014 plain text at the insertion point, in the format there", engine::require_insertion_point,
       cmd_edit_paste_without_formatting, true, true, {}, &kPlainPaste},
      {"Cmd+V", "edit.paste", "Paste", kEditMenu,
       "{inPlace?: bool, text?: the system clipboard's text (pastes it unless it is what was copied here; with no "
       "insertion point it becomes a new text frame), spread?, at?: [x, y] (spread coords: the centre of the new "
       "text frame, or of the copies)}",
       engine::require_document, cmd_edit_paste, true, true, {}, &kPaste},
      {"Cmd+Alt+V", "edit.pasteInto", "Paste Into", kEditMenu,
       "{id?} \u2014 the copied objects become the content of the selected frame (or `id`), clipped by it",
       check_paste_source, cmd_edit_paste_into, true, true, {}, &kOneId},
      {"Cmd+Alt+Shift+V", "edit.pasteInPlace", "Paste in Place", kEditMenu,
       "{spread?}", check_paste_source,
       cmd_edit_paste_in_place, true, true, {}, &kSpreadOnly},
      {"Cmd+Alt+Shift+D", "edit.duplicate", "Duplicate", kEditMenu, "{}", engine::require_selection,
       cmd_edit_duplicate, true, true, {}, &engine::kNoParams},
  };
}

// The layers of placed PDFs, listed beside the media rows.
std::vector<engine::CommandDescriptor> pdf_layer_commands() {
  // Listing has both flags false, setting the options has both true. The extra "hidden" is the
  // name of a parameter in kLayerOptions, so the spellings must agree.
  return {
      {std::nullopt, "object.pdfLayers", "Object Layers", {},
       "{id?} \u2192 [{name, visible, default}] \u2014 the layers of the selected placed PDF", engine::require_selection,
       cmd_object_pdf_layers, false, false, {}, &kOneId},
      {std::nullopt, "object.layerOptions", "Object Layer Options\u2026", kObjectMenu,
       "{ids?, hidden: [layer name]} \u2014 layers of placed PDFs to hide ([] = the file's own settings)",
       engine::require_selection, cmd_object_layer_options, true, true, "hidden", &kLayerOptions},
  };
}

}  // namespace qw::commands
