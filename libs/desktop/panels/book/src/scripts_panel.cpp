// The scripts panel: the kept command scripts of the interface state,
// selected, edited in place, added, loaded from files, deleted and run.
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/book/book_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Kept in the window's widget store between frames, since the panel itself is a plain function.
// The index can outlive the script it named, so it is checked against the list before each use.
struct SelectedScript {
  std::size_t index = 0;
  // While a Load's file dialog is open: the number of scripts before it,
  // so that the script it appends becomes the selected one.
  std::optional<std::size_t> loading_after;
};

}  // namespace

// Walks the bytes one character at a time and stops at the first fault, which becomes the text;
// nullopt means the whole span is UTF-8, an empty span included.
std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t first = b[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    // The length of the bad sequence: how many of its bytes could start a
    // character before the one that cannot; none when the text ends first.
    auto invalid = [&](std::size_t length) {
      // The index is that of the sequence's first byte, not of the byte that broke it: "ok "
      // followed by F0 9F 98 41 gives length 3 from index 3, though the fault is at 6.
      return fmt::format("invalid utf-8 sequence of {} bytes from index {}", length, i);
    };
    auto incomplete = [&] { return fmt::format("incomplete utf-8 byte sequence from index {}", i); };
    std::size_t width = 0;
    // 80 to C1 and F5 to FF keep width 0 and are refused: continuation bytes cannot lead, C0 and
    // C1 could encode just overlong forms, and F5 upward lies beyond U+10FFFF.
    if (first >= 0xC2 && first <= 0xDF)
      width = 2;
    else if (first >= 0xE0 && first <= 0xEF)
      width = 3;
    else if (first >= 0xF0 && first <= 0xF4)
      width = 4;
    if (width == 0) return invalid(1);
    if (i + 1 >= n) return incomplete();
    const std::uint8_t second = b[i + 1];
    bool second_ok = utf8::is_continuation(second);
    // E0 needs a second byte from A0, or the form is overlong; ED needs one up to 9F, or it
    // encodes a surrogate.
    if (width == 3)
      second_ok = (first == 0xE0 && second >= 0xA0 && second <= 0xBF) ||
                  (first == 0xED && second >= 0x80 && second <= 0x9F) ||
                  (first != 0xE0 && first != 0xED && utf8::is_continuation(second));
    // F0 with a second byte below 90 would be overlong, and F4 with one above 8F would pass
    // U+10FFFF.
    if (width == 4)
      second_ok = (first == 0xF0 && second >= 0x90 && second <= 0xBF) ||
                  (first == 0xF4 && second >= 0x80 && second <= 0x8F) ||
                  (first != 0xF0 && first != 0xF4 && utf8::is_continuation(second));
    if (!second_ok) return invalid(1);
    // The second byte has passed by now, so a bad byte at offset k follows k good ones: E2 82 28
    // fails at k = 2 and reports 2 bytes.
    for (std::size_t k = 2; k < width; ++k) {
      if (i + k >= n) return incomplete();
      if (!utf8::is_continuation(b[i + k])) return invalid(k);
    }
    i += width;
  }
  return std::nullopt;
}

// Counts the list without looking at titles, so a title can repeat after a deletion: with Script 2
// and Script 3 left, the next is Script 3 again. Rows are told apart by index.
std::string new_script_title(std::size_t scripts) { return fmt::format("Script {}", scripts + 1); }

// Reads and checks a file but leaves the script list alone; the caller appends the result. A
// failure at any step comes back as text fit for the status line.
Result<LoadedScript, std::string> load_script_file(AppState& state, std::string_view path) {
  if (!state.hooks.read_file_bytes) return std::unexpected(std::string("no file access"));
  // A file plainly too large is refused before it is read.
  std::error_code ec;
  // With the error code, a size that cannot be had is no failure: the read hook then decides
  // whether the path can be opened.
  const auto size = std::filesystem::file_size(std::filesystem::path(std::string(path)), ec);
  if (!ec && size > kMostScriptBytes) return std::unexpected(std::string("file too large"));
  Result<std::vector<std::uint8_t>, std::string> bytes = state.hooks.read_file_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  // Checked again on the bytes in hand, for a path whose size was unknown or a file that grew in
  // between.
  if (bytes->size() > kMostScriptBytes) return std::unexpected(std::string("file too large"));
  if (std::optional<std::string> bad = utf8_error_text(*bytes)) return std::unexpected(std::move(*bad));
  std::string name = file_display_name(path);
  if (name.empty()) name = fallback_script_name();
  return LoadedScript{std::move(name), std::string(bytes->begin(), bytes->end())};
}

// The steps value is printed as compact JSON whatever its type. {"steps": 3} gives "3 step(s)
// done"; an answer that is no object, or has no steps, gives "null step(s) done".
std::string script_run_status(std::string_view title, const Result<json::Value, std::string>& outcome) {
  if (!outcome) return fmt::format("{}: {}", title, outcome.error());
  const json::Value* steps = outcome->is_object() ? outcome->find("steps") : nullptr;
  return fmt::format("{}: {} step(s) done", title, json::to_compact(steps ? *steps : json::Value()).value_or("null"));
}

// Draws one frame and handles its clicks. Selection and run request are held in locals, and the
// selection goes back to the store on the last line, so an early return added above it would lose
// the frame's changes.
void show_scripts_panel(AppState& state, uikit::Window& window) {
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  const ImU32 weak = palette ? (*palette)[kPaletteWeakText] : IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);
  const uikit::WidgetStore::Id selected_id = ImHashStr("scripts_sel");
  SelectedScript memory = window.widget_store().get<SelectedScript>(selected_id);
  std::size_t selected = memory.index;
  std::vector<UiScript>& scripts = state.ui.scripts;
  std::optional<std::size_t> run;
  // A Load whose dialog has answered: the script it appended is selected.
  auto follow_load = [&] {
    // A set file_choice means the dialog is still open. Once it is answered, a longer list moves
    // the selection to its end; a cancelled or refused load leaves the selection as it was. The
    // mark is dropped either way, so later additions are not taken for the load.
    if (!memory.loading_after || state.file_choice) return;
    if (scripts.size() > *memory.loading_after) selected = scripts.size() - 1;
    memory.loading_after.reset();
  };
  follow_load();

  if (scripts.empty()) {
    panel_common::edge_text(state, window, tr(state, "No scripts. Add one below."), text_format(11, weak));
  } else {
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      // Each name from the reading edge.
      RowBlock(state).at(0, 0, caption_button_width(window, scripts[i].first, CaptionButtonLook{}));
      const WidgetResponse r =
          selectable_text_button(window, fmt::format("scripts_row_{}", i), scripts[i].first, i == selected);
      ImGui::PopID();
      if (r.clicked || r.double_clicked) selected = i;
      if (r.double_clicked) run = i;
    }
  }
  separator_line(window);

  const bool any = !scripts.empty();
  // The row wraps where its captions run longer than the panel is wide.
  auto width = [&](std::string_view caption) { return caption_button_width(window, caption, CaptionButtonLook{}); };
  const std::string_view run_caption = tr(state, "Run"), new_caption = tr(state, "New"),
                         load_caption = tr(state, "Load\u2026"), delete_caption = tr(state, "Delete");
  // Each item pairs a width, which the row needs to decide its breaks, with the function that
  // draws the button and acts on it.
  const std::array<RowItem, 4> buttons = {
      RowItem{width(run_caption),
              [&] {
                if (text_button(window, "scripts_run", run_caption, any).clicked) run = selected;
              }},
      RowItem{width(new_caption),
              [&] {
                if (!text_button(window, "scripts_new", new_caption).clicked) return;
                scripts.push_back({new_script_title(scripts.size()), std::string(kNewScriptText)});
                selected = scripts.size() - 1;
              }},
      RowItem{width(load_caption),
              [&] {
                if (!text_button(window, "scripts_load", load_caption).clicked) return;
                // Counted before asking, because a chooser may answer inside the call and append
                // at once.
                const std::size_t before = scripts.size();
                // The loaded script joins the list once the file dialog has answered.
                CommandOutcome asked = choose_file_to_open(
                    state, "Scripts", "script", [](AppState& s, const std::string& path) -> CommandOutcome {
                      // The callback captures nothing and works on the state it is given, since it
                      // may run in a later frame when this function's locals are gone.
                      Result<LoadedScript, std::string> loaded = load_script_file(s, path);
                      if (!loaded) return fail(loaded.error());
                      s.ui.scripts.push_back({std::move(loaded->title), std::move(loaded->text)});
                      return json::Value();
                    });
                if (!asked) {
                  state.last_command_error = asked.error();
                  return;
                }
                memory.loading_after = before;
                // Covers the chooser that has already answered; one that answers later is met by
                // the call at the start of a later frame.
                follow_load();
              }},
      RowItem{width(delete_caption), [&] {
                if (!text_button(window, "scripts_delete", delete_caption, any).clicked || selected >= scripts.size())
                  return;
                scripts.erase(scripts.begin() + static_cast<std::ptrdiff_t>(selected));
                // The script before the deleted one becomes selected: deleting index 2 of three
                // selects 1. At index 0 the number stays and names the next script.
                if (selected > 0) --selected;
              }}};
  wrapping_row(state, buttons);

  if (selected < scripts.size()) {
    const float width = ImGui::GetContentRegionAvail().x;
    kit::text_field(window, "scripts_title", uikit::AccessibleName(tr(state, "Script Name")), scripts[selected].first,
                    width);
    ImFont* mono = window.widget_font("monospace");
    if (mono) ImGui::PushFont(mono);
    // Eight lines are measured with the monospace font pushed, when there is one, so the height
    // follows the font the text is drawn in.
    kit::text_box(window, "scripts_text", uikit::AccessibleName(tr(state, "Script")), scripts[selected].second,
                  ImVec2(width, ImGui::GetTextLineHeight() * 8 + 8));
    if (mono) ImGui::PopFont();
  }

  // Run after the list, buttons and editor, so the index is checked against the list as this frame
  // left it.
  if (run && *run < scripts.size()) {
    // A copy, so the title for the status text survives whatever the command does to the state.
    const UiScript script = scripts[*run];
    const CommandOutcome outcome =
        run_command_from_gui(state, "script.run", json::Value::object({{"text", script.second}}));
    // Success is reported through the same field as failure, so it is a status text and not a sign
    // that something went wrong.
    state.last_command_error = script_run_status(script.first, outcome);
  }
  memory.index = selected;
  window.widget_store().get<SelectedScript>(selected_id) = memory;
}

}  // namespace qw::desktop
