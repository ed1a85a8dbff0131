// The toolbox registry and the tool rows: "tool.list" and "tool.select".
#include <memory>
#include <string>

#include <fmt/format.h>

#include "qw/commands/document/inspect_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/interaction.hpp"

namespace qw::commands {
namespace {

using S = std::optional<std::string_view>;

constexpr ToolInfo kSelection[] = {{"selection", "Selection Tool", "tool-selection", S("V")}};
constexpr ToolInfo kDirect[] = {{"directSelection", "Direct Selection Tool", "tool-direct", S("A")}};
constexpr ToolInfo kPage[] = {{"page", "Page Tool", "tool-page", S("Shift+P")}};
constexpr ToolInfo kGap[] = {{"gap", "Gap Tool", "tool-gap", S("U")}};
constexpr ToolInfo kCollector[] = {{"contentCollector", "Content Collector Tool", "tool-collector", S("B")},
                                   {"contentPlacer", "Content Placer Tool", "tool-placer", S("B")}};
constexpr ToolInfo kType[] = {{"type", "Type Tool", "tool-type", S("T")},
                              {"typeOnPath", "Type on a Path Tool", "tool-type-path", S("Shift+T")},
                              {"verticalType", "Vertical Type Tool", "tool-type-vertical", std::nullopt},
                              {"verticalTypeOnPath", "Vertical Type on a Path Tool", "tool-type-path", std::nullopt}};
constexpr ToolInfo kLine[] = {{"line", "Line Tool", "tool-line", S("\\")}};
constexpr ToolInfo kPen[] = {{"pen", "Pen Tool", "tool-pen", S("P")},
                             {"addAnchor", "Add Anchor Point Tool", "tool-pen-add", S("=")},
                             {"deleteAnchor", "Delete Anchor Point Tool", "tool-pen-delete", S("-")},
                             {"convertDirection", "Convert Direction Point Tool", "tool-anchor", S("Shift+C")}};
constexpr ToolInfo kPencil[] = {{"pencil", "Pencil Tool", "tool-pencil", S("N")},
                                {"smooth", "Smooth Tool", "tool-smooth", std::nullopt},
                                {"erase", "Erase Tool", "tool-erase", std::nullopt}};
constexpr ToolInfo kFrames[] = {{"rectangleFrame", "Rectangle Frame Tool", "tool-rect-frame", S("F")},
                                {"ellipseFrame", "Ellipse Frame Tool", "tool-ellipse-frame", std::nullopt},
                                {"polygonFrame", "Polygon Frame Tool", "tool-polygon-frame", std::nullopt}};
constexpr ToolInfo kShapes[] = {{"rectangle", "Rectangle Tool", "tool-rect", S("M")},
                                {"ellipse", "Ellipse Tool", "tool-ellipse", S("L")},
                                {"polygon", "Polygon Tool", "tool-polygon", std::nullopt}};
constexpr ToolInfo kScissors[] = {{"scissors", "Scissors Tool", "tool-scissors", S("C")}};
constexpr ToolInfo kTransform[] = {{"freeTransform", "Free Transform Tool", "tool-free-transform", S("E")},
                                   {"rotate", "Rotate Tool", "tool-rotate", S("R")},
                                   {"scale", "Scale Tool", "tool-scale", S("S")},
                                   {"shear", "Shear Tool", "tool-shear", S("O")}};
constexpr ToolInfo kGradient[] = {{"gradientSwatch", "Gradient Swatch Tool", "tool-gradient", S("G")}};
constexpr ToolInfo kFeather[] = {
    {"gradientFeather", "Gradient Feather Tool", "tool-gradient-feather", S("Shift+G")}};
constexpr ToolInfo kNote[] = {{"note", "Note Tool", "tool-note", std::nullopt}};
constexpr ToolInfo kSample[] = {{"colorTheme", "Color Theme Tool", "tool-color-theme", S("Shift+I")},
                                {"eyedropper", "Eyedropper Tool", "tool-eyedropper", S("I")},
                                {"measure", "Measure Tool", "tool-measure", S("K")}};
constexpr ToolInfo kHand[] = {{"hand", "Hand Tool", "tool-hand", S("H")}};
constexpr ToolInfo kZoom[] = {{"zoom", "Zoom Tool", "tool-zoom", S("Z")}};

constexpr std::span<const ToolInfo> kRegistry[] = {
    kSelection, kDirect, kPage,     kGap,       kCollector, {},      kType,     kLine,
    kPen,       kPencil, kFrames,   kShapes,    {},         kScissors, kTransform, kGradient,
    kFeather,   {},      kNote,     kSample,    kHand,      kZoom,
};
static_assert(std::size(kRegistry) == 22);

// The place cursor: a tool of its own that the toolbox does not show.
constexpr std::string_view kPlaceGun = "placeGun";

// Stands for the chosen tool in an engine that has no tool maker (a
// headless run): it keeps the id and ignores pointer and key events.
class NamedTool final : public engine::Tool {
 public:
  explicit NamedTool(std::string id) : id_(std::move(id)) {}
  std::string_view id() const override { return id_; }
  std::optional<std::vector<engine::ToolAction>> pointer_event(const engine::ToolContext&,
                                                               const engine::PointerEvent&) override {
    return std::nullopt;
  }
  std::optional<std::vector<engine::ToolAction>> key(const engine::ToolContext&, std::uint32_t,
                                                     std::uint32_t) override {
    return std::nullopt;
  }
  json::Value overlay(const engine::ToolContext&) override { return json::Value(); }
  std::uint32_t cursor(const engine::ToolContext&, std::uint32_t, double, double) override { return 0; }
  bool busy() const override { return false; }
  bool captures_keyboard(const engine::ToolContext&) const override { return false; }

 private:
  std::string id_;
};

}  // namespace

std::span<const std::span<const ToolInfo>> tool_registry() { return kRegistry; }

const ToolInfo* find_tool_info(std::string_view id) {
  for (std::span<const ToolInfo> group : kRegistry)
    for (const ToolInfo& tool : group)
      if (tool.id == id) return &tool;
  return nullptr;
}

engine::CommandResult cmd_tool_list(engine::Engine&, const json::Value&) {
  json::Array groups;
  for (std::span<const ToolInfo> group : kRegistry) {
    json::Array tools;
    for (const ToolInfo& t : group) {
      tools.push_back(json::Value::object({{"id", std::string(t.id)},
                                           {"label", std::string(t.label)},
                                           {"shortcut", t.shortcut ? json::Value(std::string(*t.shortcut)) : json::Value()},
                                           {"icon", std::string(t.icon)}}));
    }
    groups.emplace_back(std::move(tools));
  }
  return json::Value(std::move(groups));
}

engine::CommandResult cmd_tool_select(engine::Engine& engine, const json::Value& params) {
  std::string id(engine::get_json_str_field(params, "tool").value_or("selection"));
  if (!find_tool_info(id) && id != kPlaceGun)
    return fail(engine::invalid_params_error_owned("tool.select", fmt::format("unknown tool `{}`", id)));
  // Without a tool maker the engine starts with no tool object; the
  // selection tool is then the one in use.
  std::string_view current = engine.tool ? engine.tool->id() : std::string_view("selection");
  if (current != id) engine::activate_tool(engine, id);
  if (!engine.tool || engine.tool->id() != id) engine.tool = std::make_shared<NamedTool>(id);
  return json::Value::object({{"tool", std::string(engine.tool->id())}});
}

}  // namespace qw::commands
