// The catalogue of the MCP tools: name, title, description, input schema
// and annotations of every tool, in the order "tools/list" gives them.
#include <fmt/format.h>

#include "qw/commands/registry.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/table.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::mcp {
namespace {

constexpr std::string_view kDesktopOnly = " Desktop app only (`quirewright-cli mcp --connect PORT`).";
constexpr std::string_view kParamsDescription = "Command parameters (see the `params` field of list_commands)";
constexpr std::string_view kModifiersDescription =
    "Modifier keys held (cmd = Command on macOS / Ctrl elsewhere; alt = Option)";
constexpr std::string_view kPageIndex =
    "Page index, 0-based (default 0; in the desktop app default = the current page)";
// The interface's logical point unit, named in the `click` description.
constexpr std::string_view kPointUnit = "logical";

json::Value bare_flag() { return json::Value::object({{"type", "boolean"}}); }

json::Value count_property(std::string_view description) {
  return json::Value::object({{"type", "integer"}, {"minimum", 1}, {"description", description}});
}

json::Value choice(std::initializer_list<std::string_view> values, std::string_view description = {}) {
  json::Array list;
  for (std::string_view v : values) list.emplace_back(v);
  json::Value out = json::Value::object({{"type", "string"}, {"enum", json::Value(std::move(list))}});
  if (!description.empty()) out.set("description", description);
  return out;
}

json::Value list_of(json::Value items, std::string_view description = {}) {
  json::Value out = json::Value::object({{"type", "array"}, {"minItems", 1}, {"items", std::move(items)}});
  if (!description.empty()) out.set("description", description);
  return out;
}

json::Value no_properties() { return object_schema(json::Value::empty_object(), {}); }

// A tool's properties that a command's parameters of the same name are
// handed to, with the ranges, clamps and lengths the command declares: the
// schema says what the command takes.
json::Value with_declared_ranges(json::Value properties, std::string_view command) {
  const engine::CommandDescriptor* row = commands::get_command_table().find(command);
  if (!row || !row->declared) return properties;
  const json::Value declared = engine::declared_params_schema(*row->declared);
  const json::Object* given = declared["properties"].as_object();
  json::Object* out = properties.as_object();
  if (!given || !out) return properties;
  for (const json::Member& m : *given) {
    json::Value* property = out->find(m.key);
    if (!property || !property->is_object()) continue;
    // The range, also where the command gives a number outside it a
    // meaning of its own (a page count of 0 is one page), which a tool of
    // its own schema does not take.
    const json::Array* any = m.value["anyOf"].as_array();
    const json::Value& range = any && !any->empty() ? any->front() : m.value;
    // A bound stands beside the type it bounds (a strict schema reader
    // refuses "maximum" on a property of several types, such as margins).
    const std::string* type = (*property)["type"].as_string();
    const bool number = type && (*type == "number" || *type == "integer");
    const bool text = type && *type == "string";
    for (std::string_view key : {"minimum", "maximum"})
      if (const json::Value* bound = range.find(key); bound && number) property->set(std::string(key), *bound);
    for (std::string_view key : {"minLength", "maxLength"})
      if (const json::Value* bound = range.find(key); bound && text) property->set(std::string(key), *bound);
    // A clamp is said after the property's own words.
    if (const std::string* clamp = range["description"].as_string()) {
      const std::string* words = (*property)["description"].as_string();
      property->set("description", words ? fmt::format("{}; {}", *words, *clamp) : *clamp);
    }
  }
  return properties;
}

// The scale of a picture the tools draw: pixels per point, as the drawing
// takes it (0 or -1 gave a picture of a few pixels).
json::Value scale_property(std::string_view description) {
  return json::Value::object({{"type", "number"},
                              {"minimum", kMinPictureScale},
                              {"maximum", kMaxPictureScale},
                              {"description", description}});
}

struct Builder {
  json::Array tools;
  void add(std::string_view name, std::string_view title, std::string_view description, json::Value schema,
           bool read_only, bool desktop_only = false) {
    std::string text = desktop_only ? fmt::format("{}{}", description, kDesktopOnly) : std::string(description);
    tools.push_back(describe_tool(name, title, text, std::move(schema), read_only));
  }
};

}  // namespace

json::Value describe_tool(std::string_view name, std::string_view title, std::string_view description,
                          json::Value input_schema, bool read_only) {
  return json::Value::object(
      {{"name", name},
       {"title", title},
       {"description", description},
       {"inputSchema", std::move(input_schema)},
       {"annotations", json::Value::object({{"title", title}, {"readOnlyHint", read_only}, {"openWorldHint", false}})}});
}

json::Value object_schema(json::Value properties, std::initializer_list<std::string_view> required) {
  json::Value out = json::Value::object({{"type", "object"}, {"properties", std::move(properties)}});
  if (required.size() > 0) {
    json::Array names;
    for (std::string_view r : required) names.emplace_back(r);
    out.set("required", json::Value(std::move(names)));
  }
  return out;
}

json::Value string_property(std::string_view description) {
  return json::Value::object({{"type", "string"}, {"description", description}});
}
json::Value boolean_property(std::string_view description) {
  return json::Value::object({{"type", "boolean"}, {"description", description}});
}
json::Value id_property(std::string_view description) {
  return json::Value::object({{"type", "integer"}, {"minimum", 0}, {"description", description}});
}
json::Value number_property(std::string_view description) {
  return json::Value::object({{"type", "number"}, {"description", description}});
}
json::Value params_property() { return json::Value::object({{"type", "object"}, {"description", kParamsDescription}}); }
json::Value modifiers_property() {
  return json::Value::object({{"type", "object"},
                              {"description", kModifiersDescription},
                              {"properties", json::Value::object({{"shift", bare_flag()},
                                                                  {"alt", bare_flag()},
                                                                  {"cmd", bare_flag()},
                                                                  {"ctrl", bare_flag()},
                                                                  {"space", bare_flag()}})},
                              {"additionalProperties", false}});
}

json::Array build_tool_list() {
  Builder b;
  b.add("list_commands", "List commands",
        "List Omvex Rodove commands: id, label, menu path, shortcut, parameter description and whether it can run "
        "right now. Every user-visible action is a command (frame.create, text.insert, type.char, "
        "style.paragraph.apply, layout.pages.insert, object.fill, transform.move, edit.undo\u2026); run them with "
        "execute or batch.",
        object_schema(json::Value::object({{"filter", string_property("Case-insensitive substring matched against id, "
                                                                      "label and menu path (e.g. \"frame\", \"style\", "
                                                                      "\"Rodove\")")},
                                           {"enabledOnly", boolean_property("Only commands that can run right now")}}),
                      {}),
        true);
  b.add("execute", "Execute command",
        "Run any Omvex Rodove command by id with JSON params (ids and params from list_commands). Examples: "
        "{\"command\":\"frame.create\",\"params\":{\"rect\":[36,36,576,300],\"content\":\"text\",\"text\":\"Hello\"}} "
        "\u2192 {id, story}; {\"command\":\"type.char\",\"params\":{\"size\":24}}; {\"command\":\"edit.undo\"}. "
        "Coordinates are points in spread space. In the desktop app the UI-only commands (view.*, window.*, help.*, "
        "edit.dynamicSpelling, and app.* except app.links, which works everywhere) work too.",
        object_schema(json::Value::object(
                          {{"command", string_property("Command id, e.g. frame.create")}, {"params", params_property()}}),
                      {"command"}),
        false);
  b.add("batch", "Execute commands",
        "Run several commands in order, stopping at the first error. Returns each result; on failure also the "
        "failing index and message (earlier commands stay applied; use edit.undo to revert them). Later steps can "
        "use earlier results: a parameter string \"$N.path\" is replaced by that value of step N's result (0-based; "
        "\"$last.path\" for the previous step), e.g. after frame.create \u2192 {\"id\": 8, \"story\": 9}, "
        "{\"story\": \"$0.story\"} passes 9; \"${N.path}\" interpolates into longer strings. Other strings starting "
        "with $ stay as written; \"$$\" is a literal $ (\"$$1\" passes the GREP group $1). Give `commands`, or "
        "`script` text (one `command.id {json}` per line).",
        object_schema(
            json::Value::object(
                {{"commands",
                  list_of(object_schema(json::Value::object({{"command", string_property("Command id")},
                                                             {"params", params_property()}}),
                                        {"command"}),
                          "Commands to run in order")},
                 {"script", string_property("Alternative to `commands`: lines of `command.id {json params}` (# "
                                            "comments allowed)")}}),
            {}),
        false);
  b.add("inspect_document", "Inspect document",
        "Summary of the active document: settings, pages (index, name, bounds, margins, columns), spreads with items "
        "(id, kind, bounds, fill, stroke, story), stories (id, frames, length in UTF-8 bytes, overset, preview), "
        "layers, paragraph/character styles, swatches, selection, active tool.",
        no_properties(), true);
  b.add("get_story", "Get story",
        "Full text of a story plus its length, frames, paragraph count, line count and overset position (length and "
        "positions are UTF-8 byte offsets, the unit text.select takes). Identify it by `story` id or by a text "
        "`frame` id (default: the selection).",
        object_schema(json::Value::object({{"story", id_property("Story id")}, {"frame", id_property("Text frame id")}}),
                      {}),
        true);
  b.add("set_story_text", "Set story text",
        "Replace the whole text of a story (keeps the first paragraph's and character's formatting). Use \\n for "
        "paragraph breaks. Identify the story by `story` id or by a text `frame` id.",
        object_schema(json::Value::object({{"story", id_property("Story id")},
                                           {"frame", id_property("Text frame id")},
                                           {"text", string_property("New text")}}),
                      {"text"}),
        false);
  b.add("new_document", "New document",
        "Create a new document and make it active. Sizes are in points (72 pt = 1 in). sample:true opens the "
        "multi-page magazine sample instead.",
        object_schema(
            with_declared_ranges(json::Value::object(
                {{"preset", string_property("Page size preset, e.g. \"Letter\", \"A4\", \"Tabloid\"")},
                 {"width", number_property("Page width (pt)")},
                 {"height", number_property("Page height (pt)")},
                 {"pages", count_property("Number of pages")},
                 {"facingPages", boolean_property("Facing pages (spreads)")},
                 {"columns", count_property("Column count")},
                 {"gutter", number_property("Column gutter (pt)")},
                 {"margins", json::Value::object({{"description", "Uniform margin (pt) or {top, bottom, inside, outside}"},
                                                  {"anyOf", json::Value::array({json::Value::object({{"type", "number"}}),
                                                                                json::Value::object({{"type", "object"}})})}})},
                 {"bleed", number_property("Bleed on all sides (pt)")},
                 {"title", string_property("Document title")},
                 {"sample", boolean_property("Open the sample magazine instead")}}), "file.new"),
            {}),
        false);
  b.add("open_document", "Open document", "Open a .quirewright file as a new, active document.",
        object_schema(json::Value::object({{"path", string_property("File path")}}), {"path"}), false);
  b.add("save_document", "Save document", "Save the active document in the native .quirewright format.",
        object_schema(json::Value::object({{"path", string_property("Destination (default: the document's current path)")}}),
                      {}),
        false);
  b.add("place_image", "Place image",
        "Place an image (PNG, JPEG, WebP, GIF, TIFF) from a file `path` or `base64` data. It goes into `frame` (or "
        "the selected empty/graphic frame), otherwise into a new frame at x, y (default: the page's top-left margin) "
        "with an optional width.",
        object_schema(with_declared_ranges(json::Value::object({{"path", string_property("Image file path")},
                                           {"base64", string_property("Image bytes, base64 (alternative to path)")},
                                           {"name", string_property("Name for base64 images")},
                                           {"frame", id_property("Frame id to place into")},
                                           {"spread", id_property("Spread index for a new frame (default 0)")},
                                           {"x", number_property("Left of the new frame (spread pt)")},
                                           {"y", number_property("Top of the new frame (spread pt)")},
                                           {"width", number_property("Width of the new frame (pt); height follows the "
                                                                     "aspect ratio")}}), "file.place"),
                      {}),
        false);
  b.add("render_page", "Render page",
        "Render one page of the active document (printing items only, like Preview) and return it as a PNG image. "
        "Optionally also write it to `path`.",
        object_schema(json::Value::object({{"page", id_property(kPageIndex)},
                                           {"scale", scale_property("Pixels per point (default 1 = 72 ppi)")},
                                           {"bleed", boolean_property("Include the bleed area")},
                                           {"path", string_property("Also write the PNG here")}}),
                      {}),
        false);
  b.add("export_png", "Export PNG",
        "Export one page as a PNG (or JPEG if the path ends in .jpg) file. Returns the path and pixel size.",
        object_schema(json::Value::object({{"path", string_property("Destination file")},
                                           {"page", id_property(kPageIndex)},
                                           {"scale", scale_property("Pixels per point (default 2)")}}),
                      {"path"}),
        false);
  b.add("screenshot", "Screenshot",
        "Capture the whole app window (menus, panels, canvas) and return it as a PNG image. Optionally also keep it "
        "at `path`.",
        object_schema(json::Value::object({{"path", string_property("Also write the PNG here")}}), {}), false, true);
  b.add("select_tool", "Select tool",
        "Switch the active tool (as clicking it in the Tools panel). Ids: selection, directSelection, type, "
        "rectangleFrame, ellipseFrame, polygonFrame, rectangle, ellipse, polygon, line, hand, zoom, \u2026",
        object_schema(json::Value::object({{"tool", string_property("Tool id")}}), {"tool"}), false);
  b.add("pointer", "Pointer gesture",
        "Drive the active tool with mouse events, exactly like the mouse would. Coordinates are spread points (space "
        "\"doc\", default) or, in the desktop app, screen points (space \"screen\"). Example: a text frame with the "
        "type tool: {tool:\"type\", events:[{kind:\"down\",x:72,y:72},{kind:\"drag\",x:300,y:200},{kind:\"up\",x:300,"
        "y:200}]} leaves a caret in the new frame, ready for type_text. Returns the selection and the active tool.",
        object_schema(
            json::Value::object(
                {{"tool", string_property("Optional tool to select before the gesture")},
                 {"events",
                  list_of(object_schema(
                      json::Value::object(
                          {{"kind", choice({"down", "drag", "up", "move", "doubleclick"})},
                           {"x", number_property("x (pt)")},
                           {"y", number_property("y (pt)")},
                           {"space", choice({"doc", "screen"}, "Coordinate space (default doc)")},
                           {"mods", modifiers_property()},
                           {"clicks", count_property("On a down: presses in a row it completes (2 double, 3 triple\u2026; "
                                                     "default 1)")}}),
                      {"kind", "x", "y"}))},
                 {"mods", modifiers_property()}}),
            {"events"}),
        false);
  b.add("key", "Press key",
        "Press a key with modifiers, e.g. {key:\"Z\", cmd:true} (undo), {key:\"Escape\"}, {key:\"Enter\"}, "
        "{key:\"Left\", shift:true}. In the desktop app it goes through the real keyboard path; headless it goes to "
        "the active tool (caret keys while typing), then command shortcuts, then tool shortcuts.",
        object_schema(json::Value::object({{"key", string_property("Key name: A\u2013Z, 0\u20139, Enter, Escape, Delete, "
                                                                   "Backspace, Tab, Space, Left/Right/Up/Down, Home, End, [ ] "
                                                                   "\u2026")},
                                           {"shift", bare_flag()},
                                           {"alt", bare_flag()},
                                           {"cmd", bare_flag()},
                                           {"ctrl", bare_flag()}}),
                      {"key"}),
        false);
  b.add("type_text", "Type text",
        "Type text at the text insertion point, independently of the active tool, or into the focused dialog field "
        "in the desktop app. Put a caret first with pointer (tool \"type\") or execute text.placeCaret / text.select.",
        object_schema(json::Value::object({{"text", string_property("Text to type (\\n = new paragraph)")}}), {"text"}),
        false);
  b.add("click", "Click",
        fmt::format("Click at a screen point ({} points, top-left of the window = 0,0) through the real pointer path: "
                    "reaches menus, panels, flyouts and dialogs. Find coordinates with ui_inspect and screenshot.",
                    kPointUnit),
        object_schema(json::Value::object({{"x", number_property("Screen x")},
                                           {"y", number_property("Screen y")},
                                           {"button", choice({"left", "right"}, "Default left")},
                                           {"count", count_property("2 = double-click")},
                                           {"shift", bare_flag()},
                                           {"alt", bare_flag()},
                                           {"cmd", bare_flag()},
                                           {"ctrl", bare_flag()}}),
                      {"x", "y"}),
        false, true);
  b.add("drag", "Drag",
        "Press at (x, y), move to (toX, toY) in `steps` moves and release, in screen points through the real pointer "
        "path.",
        object_schema(json::Value::object({{"x", number_property("Start x")},
                                           {"y", number_property("Start y")},
                                           {"toX", number_property("End x")},
                                           {"toY", number_property("End y")},
                                           {"steps", count_property("Intermediate moves (default 8)")},
                                           {"shift", bare_flag()},
                                           {"alt", bare_flag()},
                                           {"cmd", bare_flag()}}),
                      {"x", "y", "toX", "toY"}),
        false, true);
  b.add("menu_list", "List menus", "The menu bar tree (menus, entries as cmd:/ui: command ids, separators, submenus).",
        no_properties(), true, true);
  b.add("ui_inspect", "Inspect UI",
        "UI state: active tool, panels, view (zoom, origin), canvas rect in screen points, window size, documents, "
        "open dialog, perf.",
        no_properties(), true, true);
  b.add("ui_set", "Set UI state",
        "Change UI state: panel to open, brightness, rulers/guides/frameEdges/baselineGrid/textThreads, screenMode, "
        "zoom, page (1-based), fit (page|spread).",
        object_schema(
            json::Value::object(
                {{"panel", string_property("Panel: properties, pages, layers, swatches, paragraphStyles, "
                                           "characterStyles, stroke, character, paragraph, textWrap, links")},
                 {"brightness", choice({"dark", "mediumDark", "mediumLight", "light"})},
                 {"rulers", bare_flag()},
                 {"guides", bare_flag()},
                 {"frameEdges", bare_flag()},
                 {"baselineGrid", bare_flag()},
                 {"textThreads", bare_flag()},
                 {"screenMode", choice({"normal", "preview", "bleed", "slug", "presentation"})},
                 {"zoom", number_property("1.0 = 100%")},
                 {"page", count_property("Go to page (1-based)")},
                 {"fit", choice({"page", "spread"})}}),
            {}),
        false, true);
  b.add("dialog_set", "Set dialog field", "Set a field of the open dialog (see ui_inspect \u2192 dialog for its fields).",
        object_schema(json::Value::object({{"field", string_property("Field name")},
                                           {"value", json::Value::object({{"description", "New value"}})}}),
                      {"field", "value"}),
        false, true);
  b.add("dialog_confirm", "Confirm dialog", "Press OK in the open dialog.", no_properties(), false, true);
  b.add("dialog_cancel", "Cancel dialog", "Press Cancel in the open dialog.", no_properties(), false, true);
  return std::move(b.tools);
}

}  // namespace qw::mcp
