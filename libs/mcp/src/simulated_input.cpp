// Pointer, key and text input without a window: the headless back end
// drives the engine's active tool and text input directly, with pointer
// positions in the canvas coordinates of the active document's spread
// layout, the space in which the canvas hands its events to the tools.
#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>
#include <unicode/unistr.h>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/engine/tool.hpp"
#include "qw/mcp/headless.hpp"
#include "qw/mcp/records.hpp"

namespace qw::mcp {
namespace {

// The named keys of the tools' key handler.
struct NamedKey {
  std::string_view name;
  std::uint8_t code;  // the ToolKey
};
constexpr NamedKey kToolKeys[] = {
    {"enter", 0},     {"return", 0},       {"escape", 1}, {"esc", 1},     {"backspace", 2},  {"delete", 3},
    {"up", 4},        {"arrowup", 4},      {"down", 5},   {"arrowdown", 5}, {"left", 6},     {"arrowleft", 6},
    {"right", 7},     {"arrowright", 7},   {"home", 8},   {"end", 9},     {"tab", 10},
};


std::optional<engine::ToolKey> tool_key_code(std::string_view key) {
  std::string lower = lower_ascii(key);
  for (const NamedKey& k : kToolKeys)
    if (k.name == lower) return static_cast<engine::ToolKey>(k.code);
  return std::nullopt;
}


// The fixed view of the headless engine: zoom 1, snap zone 4, snapping to
// guides and every smart guide on, the first units and colour target.
engine::ViewSettings headless_view() {
  engine::ViewSettings view;
  view.zoom = 1.0;
  view.snap_distance = 4.0;
  view.snap = engine::SnapSwitches{};
  view.snap.snap_to_guides = true;
  view.snap.snap_to_document_grid = false;
  view.snap.show_guides = true;
  view.snap.smart_guides = view.snap.align_edges = view.snap.align_centers = true;
  view.snap.smart_dimensions = view.snap.smart_spacing = true;
  view.unit = 0;
  view.stroke_front = false;
  return view;
}

// "Cmd+Shift+Z" against a key text and modifiers: the last part is the key,
// the others name exactly the modifiers held; ASCII case is ignored.
bool shortcut_matches(std::string_view shortcut, std::string_view key, const Mods& mods) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t plus; (plus = shortcut.find('+', start)) != std::string_view::npos; start = plus + 1)
    parts.push_back(shortcut.substr(start, plus - start));
  parts.push_back(shortcut.substr(start));
  if (!equal_ignoring_ascii_case(parts.back(), key)) return false;
  bool cmd = false, shift = false, alt = false, ctrl = false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name = lower_ascii(parts[i]);
    if (name == "cmd") cmd = true;
    if (name == "shift") shift = true;
    if (name == "alt" || name == "option") alt = true;
    if (name == "ctrl") ctrl = true;
  }
  return cmd == mods.cmd && shift == mods.shift && alt == mods.alt && ctrl == mods.ctrl;
}

json::Value tool_id_json(engine::Engine& engine) {
  engine::Tool* tool = engine::active_tool(engine);
  return tool ? json::Value(tool->id()) : json::Value();
}

// Offers a named key to the active tool: the answer when it took it.
Result<std::optional<json::Value>, std::string> offer_key_to_tool(engine::Engine& engine, engine::ToolKey code,
                                                                  const Mods& mods) {
  auto handled = engine::handle_tool_key_event(engine, code, mods, headless_view());
  if (!handled) return fail(handled.error().display());
  if (!*handled) return std::optional<json::Value>();
  engine.interface_requests.clear();
  return std::optional<json::Value>(json::Value::object(
      {{"handledBy", "tool"}, {"tool", tool_id_json(engine)}, {"selection", active_selection_json(engine)}}));
}

std::string case_mapped(std::string_view key, bool upper) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(key.data(), static_cast<int32_t>(key.size())));
  if (upper)
    text.toUpper();
  else
    text.toLower();
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool is_one_character(std::string_view text) {
  return !text.empty() && utf8::is_valid(text) && utf8::count_chars(text) == 1;
}

Answer ui_key(engine::Engine& engine, const json::Value& params) {
  std::optional<std::string_view> key = params["key"].get_string();
  if (!key) return fail(std::string("missing `key`"));
  Mods mods;
  mods.shift = params["shift"].get_bool().value_or(false);
  mods.alt = params["alt"].get_bool().value_or(false);
  mods.cmd = params["cmd"].get_bool().value_or(false);
  mods.ctrl = params["ctrl"].get_bool().value_or(false);
  const bool captures = engine::check_tool_captures_keyboard(engine);
  const bool chord = mods.alt || mods.cmd || mods.ctrl;

  std::optional<engine::ToolKey> code = tool_key_code(*key);
  bool offered = false;
  engine::Tool* tool = engine::active_tool(engine);
  if (code && (captures || (tool && tool->is_busy()))) {
    offered = true;
    auto taken = offer_key_to_tool(engine, *code, mods);
    if (!taken) return fail(taken.error());
    if (*taken) return std::move(**taken);
  }
  if (!captures || chord) {
    for (const engine::CommandDescriptor& row : engine.table().rows()) {
      if (!row.shortcut || !shortcut_matches(*row.shortcut, *key, mods)) continue;
      auto result = run_engine_command(engine, row.id, json::Value::empty_object());
      if (!result) return fail(result.error());
      return json::Value::object({{"handledBy", "command"}, {"command", row.id}, {"result", std::move(*result)}});
    }
  }
  if (!captures) {
    for (const auto& group : engine::tool_groups())
      for (const engine::ToolInfo& info : group) {
        if (!info.shortcut || !shortcut_matches(*info.shortcut, *key, mods)) continue;
        engine::activate_tool(engine, info.id);
        return json::Value::object({{"handledBy", "tool.select"}, {"tool", tool_id_json(engine)}});
      }
  }
  if (code && !offered) {
    auto taken = offer_key_to_tool(engine, *code, mods);
    if (!taken) return fail(taken.error());
    if (*taken) return std::move(**taken);
  }
  if (captures && !chord) {
    std::string text;
    if (std::optional<std::string_view> given = params["text"].get_string())
      text = *given;
    else if (is_one_character(*key))
      text = case_mapped(*key, mods.shift);
    else if (equal_ignoring_ascii_case(*key, "space"))
      text = " ";
    if (!text.empty() || params["text"].is_string()) {
      auto inserted = run_engine_command(engine, "text.insert", json::Value::object({{"text", text}}));
      if (!inserted) return fail(inserted.error());
      return json::Value::object({{"handledBy", "text"}, {"text", text}});
    }
  }
  return fail(fmt::format("key `{}` does nothing here (no tool, command or tool shortcut bound to it)", *key));
}

Answer ui_pointer(engine::Engine& engine, const json::Value& params) {
  const json::Array* events = params["events"].as_array();
  if (!events) return fail(std::string("missing `events`"));
  Mods defaults;
  if (const json::Value* given = params.find("mods")) {
    auto read = read_mods(*given);
    if (!read) return fail("`mods`: " + read.error());
    defaults = *read;
  }
  if (!engine::active_slot(engine)) return fail(std::string("no document open (use new_document first)"));
  // Every event is read before any reaches the tool: a batch one of whose
  // events is no event changes nothing.
  std::vector<engine::PointerEvent> batch;
  for (const json::Value& event : *events) {
    std::string_view kind = event["kind"].get_string().value_or("");
    std::optional<engine::PointerPhase> phase = engine::pointer_phase_from_name(kind);
    if (!phase) return fail(fmt::format("unknown pointer kind `{}` (down|drag|up|move|doubleclick)", kind));
    if (event["space"].get_string() == std::string_view("screen"))
      return fail(fmt::format("screen-space pointer events: {}. Use spread coordinates instead", kDesktopAppHint));
    if (!event["x"].is_number()) return fail(std::string("pointer event needs numeric `x`"));
    if (!event["y"].is_number()) return fail(std::string("pointer event needs numeric `y`"));
    Mods mods = defaults;
    if (const json::Value* own = event.find("mods")) {
      auto read = read_mods(*own);
      if (!read) return fail("`mods`: " + read.error());
      mods = *read;
    }
    std::uint64_t clicks = 1;
    if (std::optional<std::uint64_t> given = event["clicks"].is_integer() ? event["clicks"].get_u64() : std::nullopt)
      clicks = std::clamp<std::uint64_t>(*given, 1, 255);
    engine::PointerEvent pointer;
    pointer.x = *event["x"].get_f64();
    pointer.y = *event["y"].get_f64();
    pointer.clicks = static_cast<std::uint8_t>(clicks);
    pointer.phase = *phase;
    pointer.mods = mods;
    batch.push_back(pointer);
  }
  for (const engine::PointerEvent& pointer : batch)
    if (auto applied = engine::handle_tool_pointer_event(engine, pointer, headless_view()); !applied) {
      // The events after a refused one are dropped, its release among
      // them: the gesture it was part of is put back and ended.
      engine::end_live_gesture(engine, false);
      return fail(applied.error().display());
    }
  json::Value requests = ui_requests_json(engine);
  return json::Value::object(
      {{"selection", active_selection_json(engine)}, {"tool", tool_id_json(engine)}, {"requests", std::move(requests)}});
}

Answer ui_text(engine::Engine& engine, const json::Value& params) {
  std::optional<std::string_view> text = params["text"].get_string();
  if (!text) return fail(std::string("missing `text`"));
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // The caret must refer to text that still exists: its story, or the
  // footnote or table cell of it that it stands in.
  const bool has_caret =
      slot && slot->document && slot->selection.text &&
      doc::text_target(*slot->document, slot->selection.text->story, engine::text_sub_target(slot->selection.text->cell));
  if (!has_caret)
    return fail(std::string(
        "no text insertion point: click into a text frame with the type tool first (pointer with tool \"type\"), or "
        "select text with execute text.select, or use set_story_text"));
  auto inserted = run_engine_command(engine, "text.insert", json::Value::object({{"text", *text}}));
  if (!inserted) return fail(inserted.error());
  return json::Value::object({{"inserted", utf8::count_chars(*text)}});
}

}  // namespace

bool is_simulated_input_method(std::string_view method) {
  return method == "ui.tool.list" || method == "ui.tool.select" || method == "ui.pointer" || method == "ui.key" ||
         method == "ui.text";
}

Answer simulate_input(engine::Engine& engine, std::string_view method, const json::Value& params) {
  if (method == "ui.tool.select") {
    std::string_view tool = params["tool"].get_string().value_or("");
    return run_engine_command(engine, "tool.select", json::Value::object({{"tool", tool}}));
  }
  if (method == "ui.pointer") return ui_pointer(engine, params);
  if (method == "ui.key") return ui_key(engine, params);
  if (method == "ui.text") return ui_text(engine, params);
  return engine::tool_groups_json();
}

}  // namespace qw::mcp
