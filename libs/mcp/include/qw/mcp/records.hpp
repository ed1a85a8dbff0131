#pragma once
// The JSON records the back ends answer with: the command list, the queued
// interface requests, a document's selection, and the modifier keys that
// simulated pointer and key input carry.
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::mcp {

using engine::Mods;
using engine::read_mods;

// One `CommandInfo` per command of the engine's table, in table order, with
// its availability now: {disabled_reason?, enabled, id, label, menu, params,
// shortcut}.
json::Value command_info_json(const engine::Engine& engine);

// {items, content, anchors?, text?, cells?, key?, page?}
json::Value selection_json(const engine::SelectionState& selection);
// The active document's selection, or null without one.
json::Value active_selection_json(const engine::Engine& engine);

// The engine's queued interface requests as an array, in queue order; the
// queue is left empty.
json::Value ui_requests_json(engine::Engine& engine);

}  // namespace qw::mcp
