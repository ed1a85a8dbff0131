#include "qw/desktop/actions/keyboard_dispatch.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <imgui.h>

#include "qw/base/log.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/tool.hpp"
#include "qw/uikit/key_names.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kLog = "menus";

// The key a press stands for: keypad keys as the keys they copy, and "="
// with Shift as the "+" it types.
int pressed_key(const uikit::Event& e, const uikit::Modifiers& mods) {
  const int key = uikit::main_key(e.key);
  if (key == uikit::kKeyEquals && mods.shift) return uikit::kKeyPlus;
  return key;
}

bool skipped_while_typing(std::string_view id) {
  return id == "edit.cut" || id == "edit.copy" || id == "edit.paste" || id == "edit.pasteInPlace";
}

std::string modifiers_text(const uikit::Modifiers& m) {
  return std::string("{alt: ") + (m.alt ? "true" : "false") + ", ctrl: " + (m.ctrl ? "true" : "false") +
         ", shift: " + (m.shift ? "true" : "false") + ", mac_cmd: " + (m.mac_cmd ? "true" : "false") +
         ", command: " + (m.command ? "true" : "false") + "}";
}

// The tool keys: a press no shortcut took, without the command key or Alt.
// A tool's key may be a sign (a backslash for the Line tool, "=" and "-"
// for the anchor point tools): the press is asked for by its key's name,
// then by the sign it types.
void tool_key(AppState& state, int key, const uikit::Modifiers& mods) {
  const std::string shift = mods.shift ? "Shift+" : "";
  std::string text = shift + std::string(uikit::key_name(key));
  std::optional<std::string_view> tool = engine::tool_for_shortcut(text);
  if (const std::optional<char> sign = key_sign(key); !tool && sign) {
    text = shift + *sign;
    tool = engine::tool_for_shortcut(text);
  }
  if (tool) {
    log::debug(kLog, "tool shortcut {} -> {}", text, *tool);
    if (std::getenv("QUIREWRIGHT_DEBUG_KEYS"))
      std::fprintf(stderr, "tool shortcut %s (%s, %s) -> %.*s\n", text.c_str(), std::string(uikit::key_name(key)).c_str(),
                   modifiers_text(mods).c_str(), static_cast<int>(tool->size()), tool->data());
    (void)run_command_from_gui(state, "tool.select", json::Value::object({{"tool", *tool}}));
    return;
  }
  if (key != uikit::kKeyEscape) return;
  const std::shared_ptr<engine::Tool>& active = state.engine.tool;
  if (active && active->id() != "selection" && !active->is_busy())
    (void)run_command_from_gui(state, "tool.select", json::Value::object({{"tool", "selection"}}));
}

}  // namespace

bool shortcut_matches_press(const uikit::Modifiers& wanted, int wanted_key, const uikit::Modifiers& held, int key) {
  if (wanted_key == key) {
    if (wanted.command != held.command) return false;
    if (!(key == uikit::kKeyPlus && !wanted.shift) && wanted.shift != held.shift) return false;
  } else if (wanted_key == uikit::kKeyEquals && key == uikit::kKeyPlus) {
    if (wanted.command != held.command) return false;
    if (wanted.shift && !held.shift) return false;
  } else {
    return false;
  }
  return wanted.alt == held.alt;
}

void dispatch_keyboard_shortcuts(AppState& state, const ShortcutFrame& frame) {
  if (frame.widget_has_keyboard || modal_holds_keyboard(state) || !frame.events) return;
  // An open drop-down or menu takes the keys typed while it shows: Ctrl+A
  // selects its field's text, never the story's.
  if (frame.popup_open) return;
  const bool captured = engine::check_tool_captures_keyboard(state.engine);
  // A copy: running a command may change the frame's list.
  const std::vector<uikit::Event> events = *frame.events;
  for (const uikit::Event& e : events) {
    if (e.kind != uikit::EventKind::key_down || e.repeat) continue;
    const uikit::Modifiers mods = uikit::modifiers_of(e.mods);
    if (frame.list_focused && !mods.command && !mods.alt) continue;
    // A tool that takes the keyboard (the type tool's caret) keeps every
    // press without the command key or Alt: no shortcut fires and no tool
    // key is read, so a typed letter does not walk the shortcut list.
    if (captured && !mods.command && !mods.alt) continue;
    const int key = pressed_key(e, mods);
    bool fired = false;
    for (const auto& [id, text] : list_effective_shortcuts(state)) {
      std::optional<KeyboardShortcut> s = parse_shortcut_text(text);
      if (!s || !shortcut_matches_press(s->mods, s->key, mods, key)) continue;
      if (id == "edit.clear") continue;
      if (captured && skipped_while_typing(id)) continue;
      if (frame.consume) frame.consume(e.key, mods);
      run_gui_action(state, id, json::Value());
      fired = true;
      break;
    }
    if (fired || mods.command || mods.alt || captured) continue;
    tool_key(state, key, mods);
  }
}

void dispatch_keyboard_shortcuts(AppState& state, uikit::Window& window) {
  ShortcutFrame frame;
  frame.events = &window.frame_events();
  frame.widget_has_keyboard = ImGui::GetIO().WantTextInput;
  frame.popup_open = popup_holds_keyboard();
  frame.list_focused = list_holds_keyboard(window.widget_store());
  frame.consume = [&window](int key, const uikit::Modifiers& mods) {
    // The presses are taken; how many there were is not asked.
    (void)uikit::consume_key_presses(window.frame_events(), ImGui::GetIO(), key,
                                     [&](const uikit::Modifiers& m) { return m == mods; });
  };
  dispatch_keyboard_shortcuts(state, frame);
}

}  // namespace qw::desktop
