// The Quick Apply palette: a search field over the styles, commands and
// interface actions, Enter or a click to run a match, Escape to close.
#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>

#include "qw/desktop/actions/command_search.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr float kBodyWidth = 480;
constexpr float kRowWidth = 460;
constexpr float kRowHeight = 22;
constexpr float kListHeight = 340;

struct Pick {
  std::string id;
  json::Value params;
};

bool pressed(int key) { return ImGui::IsKeyPressed(key, false); }

// A row for each match, its shortcut or kind at the far end; Enter (this
// frame) picks the first, a click the one clicked.
void show_search_result_rows(const AppState& state, uikit::Window& window, const std::vector<SearchResult>& matches,
                             bool enter, std::optional<Pick>& pick) {
  const bool rtl = right_to_left_language(state.ui.language);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const SearchResult& m = matches[i];
    if (enter && i == 0) pick = Pick{m.id, m.params};
    // A style by the name the document holds, a command in the words of
    // the menus; a style's kind in the interface's words.
    const std::string right = m.shortcut ? format_shortcut_for_display(state.ui.language, *m.shortcut)
                         : m.kind.empty() ? std::string() : std::string(tr(state, m.kind));
    const std::string_view label = m.kind.empty() ? tr(state, m.label) : std::string_view(m.label);
    if (shaped_list_row(window, "quickApply:" + m.id + "##" + std::to_string(i), label, right,
                        ImVec2(kRowWidth, kRowHeight), rtl))
      pick = Pick{m.id, m.params};
  }
}

// The palette's body: the query field, edited in place, and the matches;
// a chosen match goes into `pick`, Escape sets `close`.
void show_quick_apply_body(AppState& state, uikit::Window& window, std::string& query, std::optional<Pick>& pick,
                           bool& close) {
  const std::string_view hint = tr(state, "Search styles and commands…");
  kit::input_text_in_place(window, {.name = "quickApply:query"}, uikit::AccessibleName(hint), "##quick_apply_query",
                           query, kBodyWidth, hint);
  // The field takes the keyboard on the next frame: draw it without
  // waiting for input, so the first key typed is not spent on the focus.
  if (!ImGui::IsItemActive()) {
    ImGui::SetKeyboardFocusHere(-1);
    window.request_repaint();
  }

  const std::vector<SearchResult> matches = search_styles_and_commands(state, query);
  const bool enter = pressed(uikit::kKeyReturn) || pressed(uikit::kKeyKeypadEnter);
  const float list_height = std::min(kListHeight, static_cast<float>(matches.size()) * (kRowHeight + 4));
  if (!matches.empty() && ImGui::BeginChild("##quick_apply_matches", ImVec2(0, list_height))) {
    mark_scroll_area(window.widget_store());
    show_search_result_rows(state, window, matches, enter, pick);
  }
  if (!matches.empty()) ImGui::EndChild();
  if (pressed(uikit::kKeyEscape)) close = true;
}

}  // namespace

void show_quick_apply_palette(AppState& state, uikit::Window& window) {
  if (!state.transients.quick_apply_query) return;
  std::string query = *state.transients.quick_apply_query;
  std::optional<Pick> pick;
  bool close = false;

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + 80), ImGuiCond_Always,
                          ImVec2(0.5f, 0));
  if (!ImGui::IsPopupOpen("palette")) ImGui::OpenPopup("palette");
  if (ImGui::BeginPopupModal("palette", nullptr,
                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings)) {
    show_quick_apply_body(state, window, query, pick, close);
    if (pick || close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (!pick && !close) {
    state.transients.quick_apply_query = std::move(query);
    return;
  }
  state.transients.quick_apply_query.reset();
  if (pick) (void)run_command_from_gui(state, pick->id, std::move(pick->params));
}

}  // namespace qw::desktop
