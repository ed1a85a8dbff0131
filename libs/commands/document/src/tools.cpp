// The tool rows: "tool.list" and "tool.select".
#include <memory>
#include <string>

#include <fmt/format.h>

#include "qw/commands/document/inspect_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/tool.hpp"

namespace qw::commands {
namespace {

// Stands for the chosen tool in an engine that has no tool maker (a
// headless run): it keeps the id and ignores pointer and key events.
class NamedTool final : public engine::Tool {
 public:
  explicit NamedTool(std::string id) : id_(std::move(id)) {}
  std::string_view id() const override { return id_; }
  engine::ToolOutcome on_pointer(const engine::ToolContext&, const engine::PointerEvent&) override { return {}; }

 private:
  std::string id_;
};

}  // namespace

engine::CommandResult cmd_tool_list(engine::Engine&, const engine::DeclaredView&) { return engine::tool_groups_json(); }

engine::CommandResult cmd_tool_select(engine::Engine& engine, const engine::DeclaredView& params) {
  std::string id(params.text("tool").value_or("selection"));
  if (!engine::is_selectable_tool(id))
    return fail(engine::invalid_params_error_owned("tool.select", fmt::format("unknown tool `{}`", id)));
  // Without a tool maker the engine starts with no tool object; the
  // selection tool is then the one in use.
  std::string_view current = engine.tool ? engine.tool->id() : std::string_view("selection");
  if (current != id) engine::activate_tool(engine, id);
  if (!engine.tool || engine.tool->id() != id) engine.tool = std::make_shared<NamedTool>(id);
  return json::Value::object({{"tool", std::string(engine.tool->id())}});
}

}  // namespace qw::commands
