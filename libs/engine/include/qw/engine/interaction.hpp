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

namespace qw::engine {

struct ViewSettings {
  double zoom = 1.0;
  json::Value extra;  // passed through to the tools unchanged
};

struct ToolAction {
  struct Begin {
    std::string label;
  };
  struct Update {
    std::string id;
    json::Value params;
  };
  struct Finish {};
  struct Cancel {};
  struct Execute {
    std::string id;
    json::Value params;
  };
  struct RequestWithText {
    json::Value request;
    std::string text;
  };
  struct ActivateTool {
    std::string tool_id;
  };
  struct Request {
    json::Value request;
  };
  std::variant<Begin, Update, Finish, Cancel, Execute, RequestWithText, ActivateTool, Request> action;
};

// What a tool sees of the active slot on every call.
struct ToolContext {
  DocumentRef document;
  SelectionState selection;
  compose::CompositionCacheRef composition_cache;
  ViewSettings view;
  std::uint64_t active_layer = 0;
};

struct PointerEvent {
  json::Value event;  // the tools define its fields
};

// A canvas tool: a state machine over pointer events that answers with
// actions for the engine to carry out.
class Tool {
 public:
  virtual ~Tool() = default;
  virtual std::string_view id() const = 0;
  virtual std::optional<std::vector<ToolAction>> pointer_event(const ToolContext& ctx, const PointerEvent& ev) = 0;
  virtual std::optional<std::vector<ToolAction>> key(const ToolContext& ctx, std::uint32_t code,
                                                     std::uint32_t modifiers) = 0;
  virtual json::Value overlay(const ToolContext& ctx) = 0;
  virtual std::uint32_t cursor(const ToolContext& ctx, std::uint32_t buttons_and_modifiers, double x, double y) = 0;
  virtual bool busy() const = 0;
  virtual bool captures_keyboard(const ToolContext& ctx) const = 0;
};

Result<void, CommandError> begin_interaction(Engine& engine, std::string label);
CommandResult update_interaction(Engine& engine, std::string_view id, const json::Value& params);
Result<void, CommandError> finish_interaction(Engine& engine);
void cancel_interaction(Engine& engine);

struct CompositionRange {
  StoryId story;
  std::optional<TableCellRef> cell;
  std::size_t start = 0;
  std::size_t end = 0;
};
std::optional<CompositionRange> get_composition_range(const Engine& engine);

Tool* active_tool(Engine& engine);
void activate_tool(Engine& engine, std::string_view tool_id);
Result<void, CommandError> apply_tool_outcome(Engine& engine, std::vector<ToolAction> actions);
Result<void, CommandError> handle_tool_pointer_event(Engine& engine, const PointerEvent& ev, const ViewSettings& view);
Result<bool, CommandError> handle_tool_key_event(Engine& engine, std::uint32_t code, std::uint32_t modifiers,
                                                 const ViewSettings& view);
std::uint32_t query_tool_cursor(Engine& engine, std::uint32_t buttons_and_modifiers, const ViewSettings& view,
                                double x, double y);
json::Value query_tool_overlay(Engine& engine, const ViewSettings& view);
bool check_tool_captures_keyboard(Engine& engine);

}  // namespace qw::engine
