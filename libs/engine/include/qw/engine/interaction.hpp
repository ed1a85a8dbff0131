#pragma once
// Live interactions (a drag, a dialog with live preview, text being composed)
// and the dispatch of the active canvas tool. An interaction saves the slot's
// document and selection when it begins; every update puts them back and
// runs one command on top; finishing keeps the result as one undo step,
// cancelling puts the saved state back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::engine {

Result<void, CommandError> begin_interaction(Engine& engine, std::string label);
CommandResult update_interaction(Engine& engine, std::string_view id, const json::Value& params);
Result<void, CommandError> finish_interaction(Engine& engine);
void cancel_interaction(Engine& engine);
// Ends the active tool's gesture under way: its live interaction is kept
// as one undo step (`keep`) or put back, and the tool is made anew, so
// that the rest of the gesture (a drag, the release) starts nothing and
// takes nothing back. A command from outside the gesture ends it so first:
// what that command answered is never thrown away by the gesture's end.
void end_live_gesture(Engine& engine, bool keep);
// Whether the gesture of the active tool holds a live interaction.
bool gesture_is_live(const Engine& engine);
// Whether this thread is carrying out a tool's actions (the commands of a
// gesture, which do not end it).
bool applying_tool_actions();

// The text an input method is composing at the caret of the active slot:
// the caret's story (and cell) and the bytes [start, end) composed so far,
// which end at the caret.
struct CompositionRange {
  StoryId story;
  std::optional<CellRef> cell;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const CompositionRange&) const = default;
};
// None unless a composition is pending for the active slot and its caret
// lies at least the composed length into the text.
std::optional<CompositionRange> get_composition_range(const Engine& engine);

Tool* active_tool(Engine& engine);
// Makes the tool with that id active unless it already is: a pending
// interaction is aborted and the tool maker builds the new tool.
void activate_tool(Engine& engine, std::string_view tool_id);
// Carries out a tool's actions in order; the first failing one stops the
// walk and its error is returned.
Result<void, CommandError> apply_tool_outcome(Engine& engine, ToolOutcome actions);
// The context the active tool sees for the active slot and this view.
std::optional<ToolContext> make_tool_context(const Engine& engine, const ViewSettings& view);
Result<void, CommandError> handle_tool_pointer_event(Engine& engine, const PointerEvent& ev, const ViewSettings& view);
// True when the tool consumed the key (its outcome was not empty).
Result<bool, CommandError> handle_tool_key_event(Engine& engine, ToolKey key, const Mods& mods,
                                                 const ViewSettings& view);
CursorKind query_tool_cursor(Engine& engine, Point at, const Mods& mods, const ViewSettings& view);
std::vector<OverlayShape> query_tool_overlay(Engine& engine, const ViewSettings& view);
// Whether the active tool takes the keys (typing into a story): a question
// about the tool and the selection, asked without a view (at zoom 1).
bool check_tool_captures_keyboard(Engine& engine);

}  // namespace qw::engine
