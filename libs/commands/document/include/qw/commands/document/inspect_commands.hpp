#pragma once
// The inspection group of the command table: "document.inspect" and the
// small queries beside it ("app.links", "document.list", "tool.select",
// "tool.list", "document.history").
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> inspect_commands();

engine::CommandResult cmd_document_inspect(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_app_links(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_document_list(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_tool_select(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_tool_list(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_document_history(engine::Engine& engine, const engine::DeclaredView& params);

// A slot's selection as scripts read it: items, content, and anchors, text
// and cells when there are any.
json::Value selection_to_json(const engine::SelectionState& selection);

}  // namespace qw::commands
