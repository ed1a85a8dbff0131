// The canvas tools the interface offers, in toolbox order: "tool.list",
// "tool.select", the tool shortcuts and the toolbox all read this one table.
#include <string_view>

#include "qw/engine/tool.hpp"

namespace qw::engine {
namespace {

// The order of groups and of rows within them matters: it is the order of the flat registry, of
// the JSON and of the shortcut search. An empty group is an entry of its own, which adds no row to
// the registry but shows up in the JSON as an empty array.
std::vector<std::vector<ToolInfo>> build_groups() {
  using S = std::optional<std::string_view>;
  // Marks a tool without a shortcut. It is an empty optional rather than an empty string, so the
  // shortcut search passes over the row and the JSON gives null.
  const S none;
  return {
      {{"selection", "Selection Tool", "tool-selection", S("V")}},
      {{"directSelection", "Direct Selection Tool", "tool-direct", S("A")}},
      {{"page", "Page Tool", "tool-page", S("Shift+P")}},
      {{"gap", "Gap Tool", "tool-gap", S("U")}},
      {{"contentCollector", "Content Collector Tool", "tool-collector", S("B")},
       {"contentPlacer", "Content Placer Tool", "tool-placer", S("B")}},
      {},
      {{"type", "Type Tool", "tool-type", S("T")},
       {"typeOnPath", "Type on a Path Tool", "tool-type-path", S("Shift+T")},
       {"verticalType", "Vertical Type Tool", "tool-type-vertical", none},
       {"verticalTypeOnPath", "Vertical Type on a Path Tool", "tool-type-path", none}},
      {{"line", "Line Tool", "tool-line", S("\\")}},
      {{"pen", "Pen Tool", "tool-pen", S("P")},
       {"addAnchor", "Add Anchor Point Tool", "tool-pen-add", S("=")},
       {"deleteAnchor", "Delete Anchor Point Tool", "tool-pen-delete", S("-")},
       {"convertDirection", "Convert Direction Point Tool", "tool-anchor", S("Shift+C")}},
      {{"pencil", "Pencil Tool", "tool-pencil", S("N")},
       {"smooth", "Smooth Tool", "tool-smooth", none},
       {"erase", "Erase Tool", "tool-erase", none}},
      {{"rectangleFrame", "Rectangle Frame Tool", "tool-rect-frame", S("F")},
       {"ellipseFrame", "Ellipse Frame Tool", "tool-ellipse-frame", none},
       {"polygonFrame", "Polygon Frame Tool", "tool-polygon-frame", none}},
      {{"rectangle", "Rectangle Tool", "tool-rect", S("M")},
       {"ellipse", "Ellipse Tool", "tool-ellipse", S("L")},
       {"polygon", "Polygon Tool", "tool-polygon", none}},
      {},
      {{"scissors", "Scissors Tool", "tool-scissors", S("C")}},
      {{"freeTransform", "Free Transform Tool", "tool-free-transform", S("E")},
       {"rotate", "Rotate Tool", "tool-rotate", S("R")},
       {"scale", "Scale Tool", "tool-scale", S("S")},
       {"shear", "Shear Tool", "tool-shear", S("O")}},
      {{"gradientSwatch", "Gradient Swatch Tool", "tool-gradient", S("G")}},
      {{"gradientFeather", "Gradient Feather Tool", "tool-gradient-feather", S("Shift+G")}},
      {},
      {{"note", "Note Tool", "tool-note", none}},
      {{"colorTheme", "Color Theme Tool", "tool-color-theme", S("Shift+I")},
       {"eyedropper", "Eyedropper Tool", "tool-eyedropper", S("I")},
       {"measure", "Measure Tool", "tool-measure", S("K")}},
      {{"hand", "Hand Tool", "tool-hand", S("H")}},
      {{"zoom", "Zoom Tool", "tool-zoom", S("Z")}},
  };
}

}  // namespace

const std::vector<std::vector<ToolInfo>>& tool_groups() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // C++ runs this initialization once even when several threads arrive together.
  static const std::vector<std::vector<ToolInfo>> groups = build_groups();
  return groups;
}

// The 37 rows: the groups read in order.
const std::vector<ToolInfo>& tool_registry() {
  static const std::vector<ToolInfo> rows = [] {
    std::vector<ToolInfo> out;
    // Copies the rows out of the groups, which drops the group borders; code that needs those has
    // to read tool_groups instead.
    for (const auto& group : tool_groups()) out.insert(out.end(), group.begin(), group.end());
    return out;
  }();
  return rows;
}

// Ids are compared exactly, and the row found is returned as a copy. An unknown id gives nullopt.
std::optional<ToolInfo> tool_info(std::string_view id) {
  for (const ToolInfo& row : tool_registry())
    if (row.id == id) return row;
  return std::nullopt;
}

// The first row with the shortcut wins. "B" stands on both contentCollector and contentPlacer, so
// it gives contentCollector, and swapping those two rows would change what the key selects. The
// match is exact in case and spelling: "shift+p" does not find "Shift+P". The returned id belongs
// to a row of the static registry, so it stays valid after the call.
std::optional<std::string_view> tool_for_shortcut(std::string_view key) {
  for (const ToolInfo& row : tool_registry())
    if (row.shortcut && *row.shortcut == key) return row.id;
  return std::nullopt;
}

namespace {

// {"id", "label", "shortcut" (null without one), "icon"}.
json::Value tool_info_to_value(const ToolInfo& t) {
  // The strings are copied into the value, so the JSON does not depend on the table. The key
  // "label" carries the field called name.
  return json::Value::object({{"id", std::string(t.id)},
                              {"label", std::string(t.name)},
                              {"shortcut", t.shortcut ? json::Value(std::string(*t.shortcut)) : json::Value()},
                              {"icon", std::string(t.icon)}});
}

}  // namespace

json::Value tool_groups_json() {
  json::Array groups;
  for (const auto& group : tool_groups()) {
    json::Array tools;
    for (const ToolInfo& t : group) tools.push_back(tool_info_to_value(t));
    // Empty groups are added as well, which keeps the positions equal to those in tool_groups: the
    // sixth element is [] because the sixth group has no tools.
    groups.emplace_back(std::move(tools));
  }
  return json::Value(std::move(groups));
}

// "placeGun" can be selected though it has no row: tool_info finds nothing for it, and neither the
// registry nor the JSON lists it. Code that accepts an id here must not count on getting a
// ToolInfo for it.
bool is_selectable_tool(std::string_view id) { return id == "placeGun" || tool_info(id).has_value(); }

}  // namespace qw::engine
