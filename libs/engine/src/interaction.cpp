/*
 * Turns pointer and key events into changes of the active document through the active tool. An
 * event builds a ToolContext, the tool answers with a list of actions, and apply_tool_outcome
 * carries them out in order. A gesture lives as a snapshot on the document slot: beginning takes
 * it, each update goes back to it before running its command, finishing turns it into one undo
 * entry, and cancelling puts it back. An update therefore needs a begin before it. The slot, the
 * journal and transform_in_interaction are shared by these steps.
 */
#include "qw/engine/interaction.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "qw/engine/execute.hpp"

namespace qw::engine {
namespace {

// Nesting depth on this thread. It is a count and not a flag because update_interaction opens a
// second ToolActions inside the one of apply_tool_outcome, and the end of the inner one must not
// end the outer one.
thread_local int t_tool_actions = 0;

struct ToolActions {
  ToolActions() { ++t_tool_actions; }
  ~ToolActions() { --t_tool_actions; }
  // A copy would lower the count on destruction without having raised it.
  ToolActions(const ToolActions&) = delete;
  ToolActions& operator=(const ToolActions&) = delete;
};

// A NaN or infinite zoom becomes 1.0, and a zero or negative one is raised to 0.000001, so the
// result is finite and above zero.
double floored_zoom(double zoom) { return std::isfinite(zoom) ? std::max(zoom, 0.000001) : 1.0; }

}  // namespace

std::optional<PointerPhase> pointer_phase_from_name(std::string_view name) {
  if (name == "down") return PointerPhase::Down;
  if (name == "drag") return PointerPhase::Drag;
  if (name == "up") return PointerPhase::Up;
  if (name == "move") return PointerPhase::Move;
  if (name == "dblclick" || name == "doubleclick") return PointerPhase::DoubleClick;
  return std::nullopt;
}

// Takes an object with some of the five names, or an array of up to five booleans in the order of
// kNames. Flags not given keep the default of Mods, so [true, false, true] sets shift and cmd and
// leaves ctrl and space alone.
Result<Mods, std::string> read_mods(const json::Value& value) {
  Mods mods;
  // This array and kNames run in parallel: the position found in one picks the flag in the other,
  // so a change of order must be made in both.
  bool* fields[] = {&mods.shift, &mods.alt, &mods.cmd, &mods.ctrl, &mods.space};
  static constexpr std::string_view kNames[] = {"shift", "alt", "cmd", "ctrl", "space"};
  if (const json::Object* object = value.as_object()) {
    for (const json::Member& m : *object) {
      const auto* name = std::ranges::find(kNames, m.key);
      if (name == std::end(kNames))
        return fail(fmt::format("unknown modifier `{}` (shift, alt, cmd, ctrl, space)", m.key));
      if (!m.value.is_bool())
        return fail(fmt::format("invalid type: {}, expected a boolean for `{}`", json::describe(m.value), m.key));
      *fields[name - std::begin(kNames)] = *m.value.get_bool();
    }
    return mods;
  }
  if (const json::Array* array = value.as_array()) {
    if (array->size() > 5) return fail(fmt::format("invalid length {}, expected fewer elements in array", array->size()));
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!(*array)[i].is_bool())
        return fail(fmt::format("invalid type: {}, expected a boolean", json::describe((*array)[i])));
      *fields[i] = *(*array)[i].get_bool();
    }
    return mods;
  }
  return fail(fmt::format("invalid type: {}, expected struct Mods", json::describe(value)));
}

std::string_view cursor_kind_name(CursorKind kind) {
  // The enum value is the index, so the names must stand in the order of the enumerators. A value
  // past the end reads as "Arrow".
  static constexpr std::string_view kNames[] = {
      "Arrow",     "DirectArrow",  "Move",         "Crosshair",    "ResizeHorizontal", "ResizeVertical",
      "ResizeNwSe", "ResizeNeSw",  "Rotate",       "Draw",         "PenAdd",           "PenDelete",
      "PenClose",  "PenContinue",  "ConvertPoint", "ResizeColumn", "Text",             "Grab",
      "Grabbing",  "ZoomIn",       "ZoomOut",      "Eyedropper",   "ThreadLoaded",     "ThreadLink",
      "ThreadUnlink", "PlaceLoaded", "NotAllowed",
  };
  auto i = static_cast<std::size_t>(kind);
  return i < std::size(kNames) ? kNames[i] : std::string_view("Arrow");
}

// Gives nothing when there is no active slot or it has no document, which the callers below treat
// as an event without effect. The context points at the engine's preferences, so it must not
// outlive the engine.
std::optional<ToolContext> make_tool_context(const Engine& engine, const ViewSettings& view) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->document) return std::nullopt;
  ToolContext ctx;
  ctx.zoom = floored_zoom(view.zoom);
  ctx.active_layer = slot->active_layer;
  ctx.document = slot->document;
  ctx.edit_state = slot->selection;
  ctx.prefs = &engine.prefs;
  if (engine.hooks().spread_layout) ctx.layout = engine.hooks().spread_layout(*slot->document, view.parents);
  ctx.snap_distance = view.snap_distance;
  ctx.snap = view.snap;
  ctx.unit = view.unit;
  ctx.stroke_front = view.stroke_front;
  return ctx;
}

// The snapshot keeps the document pointer, and finish_interaction later compares that pointer to
// learn whether the gesture changed anything. A snapshot already on the slot is replaced.
Result<void, CommandError> begin_interaction(Engine& engine, std::string label) {
  abort_pending_interaction(engine);
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  slot->interaction = InteractionSnapshot{std::move(label), slot->document, slot->selection, std::nullopt};
  return {};
}

bool applying_tool_actions() { return t_tool_actions > 0; }

// A snapshot on the slot is not enough: the tool must also be busy, and a pending composition
// makes the answer no.
bool gesture_is_live(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  return slot && slot->interaction && !engine.pending_composition && engine.tool && engine.tool->is_busy();
}

// Ends the gesture and then builds the tool anew from its id, so that the busy object goes too.
// With a composition pending the interaction is left alone, but the tool is still replaced.
void end_live_gesture(Engine& engine, bool keep) {
  if (!engine.tool || !engine.tool->is_busy()) return;
  if (!engine.pending_composition) {
    if (keep) (void)finish_interaction(engine);  // fails only without a document, where nothing is live
    else cancel_interaction(engine);
  }
  // Copied into a string because the tool that gave the id is replaced on the next line.
  const std::string id(engine.tool->id());
  if (engine.hooks().make_tool) engine.tool = engine.hooks().make_tool(id);
}

CommandResult update_interaction(Engine& engine, std::string_view id, const json::Value& params) {
  ToolActions actions;
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->interaction) return fail(CommandError::message("no interaction"));
  // Each update starts again from the snapshot, so its parameters describe the whole change since
  // the beginning. A drag updated to 5 and then to 12 ends at 12, not at 17.
  slot->document = slot->interaction->document;
  slot->selection = slot->interaction->selection;
  // Only the entry this command added comes off the journal: a query, or a
  // command run inside another one, adds none, and the entry before it
  // belongs to a command that stays done.
  const std::size_t journal_before = engine.journal.size();
  CommandResult result = execute_command(engine, id, params);
  // The slot is fetched again because the command may have changed which one is active. Each
  // update overwrites the last call, so one call is left for finish_interaction.
  if (DocumentSlot* now = active_slot(engine); now && now->interaction)
    now->interaction->last_update = CommandCall{std::string(id), params};
  if (!result) return result;
  // finish_interaction adds the last call once, so a drag of forty updates leaves one journal
  // entry instead of forty.
  if (engine.journal.size() > journal_before) engine.journal.pop_back();
  return result;
}

// Without an interaction this succeeds and does nothing, so finishing twice adds no second undo
// entry.
Result<void, CommandError> finish_interaction(Engine& engine) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->interaction) return {};
  InteractionSnapshot snap = std::move(*slot->interaction);
  slot->interaction.reset();
  // An unchanged pointer means the document was not replaced during the gesture, so no undo entry
  // is made, even if the selection moved.
  if (snap.document.get() != slot->document.get())
    push_undo_entry(*slot, UndoEntry{snap.label, snap.document, snap.selection});
  if (snap.last_update) engine.journal.push_back(std::move(*snap.last_update));
  engine.transform_in_interaction = false;
  return {};
}

// The composed text ends at the caret's focus and reaches back by its length: focus 12 and length
// 3 give the range 9 to 12. The uid check keeps a composition from being looked for in another
// document.
std::optional<CompositionRange> get_composition_range(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!engine.pending_composition || !slot || slot->uid != engine.pending_composition->uid) return std::nullopt;
  const std::optional<TextCaret>& caret = slot->selection.text;
  const std::size_t length = engine.pending_composition->length;
  // A focus smaller than the length would make the unsigned subtraction below wrap.
  if (!caret || caret->focus < length) return std::nullopt;
  return CompositionRange{caret->story, caret->cell, caret->focus - length, caret->focus};
}

void cancel_interaction(Engine& engine) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->interaction) return;
  InteractionSnapshot snap = std::move(*slot->interaction);
  slot->interaction.reset();
  slot->document = std::move(snap.document);
  slot->selection = std::move(snap.selection);
  // Going back to the snapshot is a change of the slot as well, so the generation still moves
  // forward; it stops at its maximum and does not wrap.
  slot->generation = saturating_add(slot->generation, 1);
  // A transform recorded during the gesture is undone with it, so its history entry goes too and
  // the flag is cleared for the next gesture.
  if (engine.transform_in_interaction) {
    if (!engine.transform_history.empty()) engine.transform_history.pop_back();
    engine.transform_in_interaction = false;
  }
}

Tool* active_tool(Engine& engine) { return engine.tool.get(); }

// Choosing the tool already active does nothing and leaves its gesture running. Otherwise the old
// gesture is ended before engine.tool changes, since gesture_is_live asks the old tool whether it
// is busy. Leaving text for a tool other than "type" turns the caret into a selection of its
// frame.
void activate_tool(Engine& engine, std::string_view tool_id) {
  if (engine.tool && engine.tool->id() == tool_id) return;
  abort_pending_interaction(engine);
  // The gesture under way goes with its tool: left live, no later step
  // would reach the undo list.
  if (gesture_is_live(engine)) cancel_interaction(engine);
  // Only the place gun puts a loaded graphic down; any other tool lets it go.
  if (tool_id != "placeGun") engine.place_cursor.reset();
  engine.tool = engine.hooks().make_tool ? engine.hooks().make_tool(tool_id) : nullptr;
  if (tool_id == "type") return;
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->selection.text) return;
  // Copied first, because the frame and story are still read after the selection's caret is
  // cleared.
  TextCaret caret = *slot->selection.text;
  slot->selection.text.reset();
  std::optional<std::uint64_t> frame;
  if (caret.frame) {
    frame = caret.frame->value;
  } else {
    // A caret without a frame of its own falls back to the first frame of its story. If the story
    // is gone or has no frames, the caret stays cleared and the selected items stay as they were.
    auto it = slot->document->stories.find(caret.story);
    if (it == slot->document->stories.end() || it->second->frames.empty()) return;
    frame = it->second->frames.front();
  }
  slot->selection.items = {*frame};
  slot->selection.cells.reset();
}

// Stops at the first action that fails; the actions before it stay applied.
Result<void, CommandError> apply_tool_outcome(Engine& engine, ToolOutcome actions) {
  ToolActions running;
  for (auto& a : actions) {
    if (auto* begin = std::get_if<ToolAction::BeginInteraction>(&a.action)) {
      if (auto r = begin_interaction(engine, std::move(begin->label)); !r) return r;
    } else if (auto* update = std::get_if<ToolAction::UpdateInteraction>(&a.action)) {
      if (auto r = update_interaction(engine, update->command, update->params); !r) return fail(r.error());
    } else if (std::holds_alternative<ToolAction::FinishInteraction>(a.action)) {
      if (auto r = finish_interaction(engine); !r) return r;
    } else if (std::holds_alternative<ToolAction::CancelInteraction>(a.action)) {
      cancel_interaction(engine);
    } else if (auto* run = std::get_if<ToolAction::RunCommand>(&a.action)) {
      if (auto r = execute_command(engine, run->command, run->params); !r) return fail(r.error());
    } else if (auto* dialog = std::get_if<ToolAction::OpenDialog>(&a.action)) {
      // Dialogs and view changes are not carried out here but queued for the interface to pick up.
      engine.interface_requests.push_back(
          json::Value::object({{"kind", "dialog"}, {"id", dialog->dialog}, {"params", std::move(dialog->params)}}));
    } else if (auto* act = std::get_if<ToolAction::ActivateTool>(&a.action)) {
      activate_tool(engine, act->tool);
    } else if (auto* view = std::get_if<ToolAction::ViewRequest>(&a.action)) {
      engine.interface_requests.push_back(json::Value::object({{"kind", "view"}, {"params", std::move(view->params)}}));
    }
  }
  return {};
}

Result<void, CommandError> handle_tool_pointer_event(Engine& engine, const PointerEvent& ev, const ViewSettings& view) {
  std::optional<ToolContext> ctx = make_tool_context(engine, view);
  if (!ctx || !engine.tool) return {};
  // The tool may be replaced while its outcome is applied; keep it alive.
  std::shared_ptr<Tool> tool = engine.tool;
  // Only a press can be refused. Drags and releases go straight to the tool, so a gesture once
  // begun can still reach its end.
  if (ev.phase == PointerPhase::Down)
    if (std::optional<std::string> refused = tool->refusal_at(*ctx, Point{ev.x, ev.y}))
      return fail(CommandError::message(std::move(*refused)));
  return apply_tool_outcome(engine, tool->on_pointer(*ctx, ev));
}

// True means that the tool answered the key with at least one action; without a document or a tool
// the answer is false.
Result<bool, CommandError> handle_tool_key_event(Engine& engine, ToolKey key, const Mods& mods,
                                                 const ViewSettings& view) {
  std::optional<ToolContext> ctx = make_tool_context(engine, view);
  if (!ctx || !engine.tool) return false;
  std::shared_ptr<Tool> tool = engine.tool;
  ToolOutcome actions = tool->on_key(*ctx, key, mods);
  // Read before the list is moved into apply_tool_outcome.
  bool any = !actions.empty();
  if (auto r = apply_tool_outcome(engine, std::move(actions)); !r) return fail(r.error());
  return any;
}

CursorKind query_tool_cursor(Engine& engine, Point at, const Mods& mods, const ViewSettings& view) {
  std::optional<ToolContext> ctx = make_tool_context(engine, view);
  if (!ctx || !engine.tool) return CursorKind::Arrow;
  return engine.tool->cursor_at(*ctx, at, mods);
}

std::vector<OverlayShape> query_tool_overlay(Engine& engine, const ViewSettings& view) {
  std::optional<ToolContext> ctx = make_tool_context(engine, view);
  if (!ctx || !engine.tool) return {};
  return engine.tool->overlay(*ctx);
}

bool check_tool_captures_keyboard(Engine& engine) {
  // The caller gives no view here, so the tool sees the default zoom and snap settings.
  std::optional<ToolContext> ctx = make_tool_context(engine, ViewSettings{});
  if (!ctx || !engine.tool) return false;
  return engine.tool->takes_keyboard(*ctx);
}

}  // namespace qw::engine
