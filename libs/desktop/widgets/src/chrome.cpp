#include "qw/desktop/widgets/chrome.hpp"

#include "qw/desktop/widgets/selection_queries.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/status_line.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

ImU32 bar_fill(const UiPalette& palette) {
  const ImU32 fill = palette[kPaletteBorder];
  return fill == palette[kPaletteIcon] || fill == palette[kPaletteText] ? palette[kPaletteBase] : fill;
}

namespace {

const engine::DocumentSlot* active_slot(const AppState& state) { return engine::active_slot(state.engine); }

void centre_text(uikit::Window& window, ImDrawList* dl, const uikit::BidiText& text, ImVec2 centre) {
  uikit::draw_bidi_text(window, dl, text,
                        ImVec2(std::round(centre.x - text.width / 2), std::round(centre.y - text.height / 2)));
}

constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse;

}  // namespace

BarServices& bar_services(AppState& state) { return state.layer_services.get<BarServices>(); }

ImRect show_flyout_panel(const BarPanel& panel, ImRect& region, const std::function<void(const ImRect& content)>& body) {
  ImRect r = region;
  switch (panel.side) {
    case BarSide::top:
      r.Max.y = std::min(region.Max.y, region.Min.y + panel.size);
      region.Min.y = r.Max.y;
      break;
    case BarSide::bottom:
      r.Min.y = std::max(region.Min.y, region.Max.y - panel.size);
      region.Max.y = r.Min.y;
      break;
    case BarSide::left:
      r.Max.x = std::min(region.Max.x, region.Min.x + panel.size);
      region.Min.x = r.Max.x;
      break;
    case BarSide::right:
      r.Min.x = std::max(region.Min.x, region.Max.x - panel.size);
      region.Max.x = r.Min.x;
      break;
  }
  ImGui::SetNextWindowPos(r.Min);
  ImGui::SetNextWindowSize(ImVec2(std::max(r.GetWidth(), 1.0f), std::max(r.GetHeight(), 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, panel.border);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, panel.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, panel.border_color);
  if (ImGui::Begin(panel.id, nullptr, kBarFlags)) {
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
    const ImRect content(ImVec2(r.Min.x + panel.margin_left, r.Min.y + panel.margin_top),
                         ImVec2(r.Max.x - panel.margin_right, r.Max.y - panel.margin_bottom));
    ImGui::SetCursorScreenPos(content.Min);
    body(content);
  } else {
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
  }
  ImGui::End();
  return r;
}

FloatingHandle floating_handle(float track_min, float track_max, float visible, float content, float scroll) {
  const float track = std::max(track_max - track_min, 0.0f);
  if (!(content > visible) || visible <= 0 || track <= 0) return {track_min, track_max};
  const float length = std::min(track, std::max(kBarHandleLeast, track * visible / content));
  const float travel = track - length;
  const float at = std::clamp(scroll / (content - visible), 0.0f, 1.0f);
  return {track_min + travel * at, track_min + travel * at + length};
}

namespace {

// The bar's scroll bar floats over the bottom of its contents: 2 points
// thick while the pointer is away, 6 near it or while dragged, in the
// foreground colour. It takes a press only where no control of the bar
// stands (the controls, made first, keep the pointer).
void floating_scroll_bar(const char* id) {
  ImGuiWindow* area = ImGui::GetCurrentWindow();
  const float scroll_max = ImGui::GetScrollMaxX();
  if (!area || scroll_max <= 0) return;
  const ImRect r = area->Rect();
  const float visible = r.GetWidth();
  const float track_min = r.Min.x + kBarScrollMargin, track_max = r.Max.x - kBarScrollMargin;
  const ImRect sense(ImVec2(track_min, r.Max.y - kBarScrollWidth), ImVec2(track_max, r.Max.y));
  const ImGuiID bar = ImGui::GetID(id);
  ImGui::ItemAdd(sense, bar, nullptr, ImGuiItemFlags_NoNav);
  bool hovered = false, held = false;
  ImGui::ButtonBehavior(sense, bar, &hovered, &held, ImGuiButtonFlags_MouseButtonLeft);
  const FloatingHandle handle = floating_handle(track_min, track_max, visible, visible + scroll_max, ImGui::GetScrollX());
  if (held) {
    const float travel = (track_max - track_min) - (handle.max - handle.min);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && (io.MousePos.x < handle.min || io.MousePos.x > handle.max)) {
      // A press beside the handle brings the handle's middle under it.
      const float want = io.MousePos.x - (handle.max - handle.min) / 2 - track_min;
      if (travel > 0) ImGui::SetScrollX(std::clamp(want / travel, 0.0f, 1.0f) * scroll_max);
    } else if (travel > 0 && io.MouseDelta.x != 0) {
      ImGui::SetScrollX(std::clamp(ImGui::GetScrollX() + io.MouseDelta.x * scroll_max / travel, 0.0f, scroll_max));
    }
  }
  const bool near = held || hovered || (ImGui::IsWindowHovered() && ImGui::GetIO().MousePos.y >= r.Max.y - 2 * kBarScrollWidth);
  const float thickness = near ? kBarScrollWidth : kBarScrollIdleWidth;
  const ImVec4 ink = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  const auto with = [&](float opacity) { return ImGui::ColorConvertFloat4ToU32(ImVec4(ink.x, ink.y, ink.z, ink.w * opacity)); };
  const float background = held ? 0.7f : near ? 0.4f : 0.0f;
  const float grip = held ? 1.0f : near ? 0.6f : 0.5f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(r.Min, r.Max, false);
  const float top = r.Max.y - thickness;
  if (background > 0) painter->AddRectFilled(ImVec2(track_min, top), ImVec2(track_max, r.Max.y), with(background), thickness / 2);
  painter->AddRectFilled(ImVec2(handle.min, top), ImVec2(handle.max, r.Max.y), with(grip), thickness / 2);
  painter->PopClipRect();
}

}  // namespace

void bar_scroll_area(const char* id, const ImRect& content, const std::function<void()>& body) {
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 3);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float width = std::min(avail.x, content.Max.x - ImGui::GetCursorScreenPos().x);
  if (ImGui::BeginChild(id, ImVec2(std::max(width, 1.0f), std::max(avail.y, 1.0f)), false,
                        ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollbar)) {
    // The area itself has no padding; the menus and popups its contents
    // open keep theirs, or their entries would sit on their borders.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    body();
    ImGui::PopStyleVar();
    floating_scroll_bar("##floating_scroll");
  }
  // The wheel scrolls the bar sideways: nothing in it scrolls up and down.
  if (ImGui::IsWindowHovered() && ImGui::GetIO().MouseWheel != 0)
    ImGui::SetScrollX(ImGui::GetScrollX() - ImGui::GetIO().MouseWheel * 20);
  ImGui::EndChild();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
}

std::string app_bar_title(const AppState& state) {
  if (const engine::DocumentSlot* slot = active_slot(state))
    return "Omvex Rodove \u2014 " +
           uikit::isolate_rtl_text(shown_document_title(state.ui.language, engine::get_document_display_name(*slot)));
  return "Omvex Rodove";
}

namespace {

// Where the application bar's two parts end: the x past the menus
// (their right end, or their left end in Arabic) and the x where the
// right-hand group begins (its left end, or its right end in Arabic).
struct AppBarParts {
  float menus_end = 0;
  float group_begin = 0;
};

constexpr std::string_view kGroupWidthReason = "app bar: the right-hand controls changed width";

// The menus at the left and the group at the right: the language toggle,
// Share, the workspace menu and the search field look-alike. In Arabic the
// bar is mirrored: Home and the menus at the right, the group from the left
// edge. The group stands against the bar's far edge, or just past the menus
// where the bar is narrower than both (the bar then scrolls): its width is
// kept from the frame before, and a frame whose group came out of another
// width is built again. The search field gives up width first, down to
// room for its magnifier and its hint, where the menus run long (the
// Georgian ones in the smallest window).
constexpr float kSearchWidth = 125;

AppBarParts app_bar_contents(AppState& state, uikit::Window& window, float left, float right, const BarColors& c) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool rtl = state.ui.language == "ar";
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + 6));
  std::vector<std::function<void()>> menus;
  menus.emplace_back([&] {
    const IconButtonResponse home =
        named_icon_button(window, "app_home", "home", active_slot(state) == nullptr, tr(state, "Home"), 24);
    if (home.clicked) state.last_command_error = "Home";
  });
  if (bar_services(state).menu_bar)
    menus.emplace_back([&] {
      const uikit::MenuRowStyle row_style(ImVec2(7, 3));
      bar_services(state).menu_bar(state, window);
    });
  ImGui::BeginGroup();
  uikit::directed_row("app_bar_menus", rtl, menus, [](std::size_t) { ImGui::SameLine(0, 6); });
  // Mirrored, the menus end at the left of the row's own group: the outer
  // group reaches back to the bar's left edge, where the row's cursor began.
  const float row_left = ImGui::GetItemRectMin().x;
  ImGui::EndGroup();
  const float menus_end = rtl ? row_left : ImGui::GetItemRectMax().x;

  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID width_key = ImGui::GetID("app_bar_group_width");
  const ImGuiID search_key = ImGui::GetID("app_bar_search_width");
  const float remembered = storage->GetFloat(width_key, 0);
  // The group's width but for the search field's.
  const float rest = std::max(remembered - storage->GetFloat(search_key, kSearchWidth), 0.0f);
  const float room = rtl ? menus_end - left : right - menus_end;
  uikit::BidiTextRef search_text = uikit::layout_bidi_text(window, tr(state, "Search"), text_format(11, c.at(9)));
  const float least = std::min(std::ceil(search_text->width) + 26, kSearchWidth);
  const float search_width = std::clamp(std::floor(room - rest), least, kSearchWidth);
  storage->SetFloat(search_key, search_width);
  // From the right edge leftwards (from the left edge rightwards when
  // mirrored).
  const float edge = rtl ? left : std::max(right, menus_end + rest + search_width);
  uikit::EdgeCursor place{edge, !rtl};
  const float cy = start.y + 18;
  ImGui::SetCursorScreenPos(ImVec2(place.take(search_width, 4), cy - 9));
  WidgetResponse search =
      allocate("app_search", search_width, 18, {.heard = uikit::AccessibleName(tr(state, "Search"))});
  dl->AddRectFilled(search.min, search.max, c.at(4), 1);
  dl->AddRect(search.min, search.max, c.at(23), 1);
  // The magnifier at the field's reading edge, its hint after it: both
  // from the right end in Arabic.
  const float icon_x = rtl ? search.max.x - 17 : search.min.x + 3;
  paint_icon(dl, ImVec2(icon_x, search.min.y + 2), ImVec2(icon_x + 14, search.min.y + 16), "search", c.at(11));
  const float hint_x = rtl ? search.max.x - 20 - search_text->width : search.min.x + 20;
  uikit::draw_bidi_text(window, dl, *search_text, ImVec2(hint_x, std::round(cy - search_text->height / 2)));
  // A click opens Quick Apply, whose field takes what is typed next: the
  // field is a look-alike, and the letters typed after a click on it ran
  // the tools' shortcuts.
  if (search.clicked) (void)run_command_from_gui(state, "app.palette", json::Value::empty_object());

  // A built-in workspace by its name in the interface's language, one the
  // user saved as it was saved.
  const std::string workspace = translate_workspace_name(state.ui.language, state.ui.workspace) + " \u25BE";
  uikit::BidiTextRef ws = uikit::layout_bidi_text(window, workspace, semibold_format(11.5f, c.at(7)));
  float x = place.take(ws->width + 8, 8);
  ImGui::SetCursorScreenPos(ImVec2(x, cy - 10));
  WidgetResponse ws_button =
      allocate("app_workspace", ws->width + 8, 20, {.heard = uikit::AccessibleName::shown(workspace)});
  if (ws_button.hovered) dl->AddRectFilled(ws_button.min, ws_button.max, c.at(12), 2);
  uikit::draw_bidi_text(window, dl, *ws, ImVec2(x + 4, std::round(cy - ws->height / 2)));
  if (ws_button.clicked) ImGui::OpenPopup("workspace_menu");
  // Below its button, as the bar's other menus hang: at the pointer it
  // opened over the button itself.
  hang_popup_below(ws_button, rtl);
  if (uikit::begin_menu_popup("workspace_menu")) {
    if (bar_services(state).workspace_menu) bar_services(state).workspace_menu(state, window);
    ImGui::EndPopup();
  }

  ImGui::SetCursorScreenPos(ImVec2(place.take(22, 6), cy - 11));
  if (named_icon_button(window, "app_share", "share", false, tr(state, "Share"), 22).clicked)
    state.last_command_error = "Export a PDF, IDML or package to share \u2014 no cloud account needed.";

  // Read the same in every language, and heard as it reads.
  constexpr std::string_view kToggle = "EN \u21C4 \u0639";
  uikit::BidiTextRef toggle = uikit::layout_bidi_text(window, kToggle, text_format(11, c.at(7)));
  x = place.take(toggle->width + 12, 8);
  ImGui::SetCursorScreenPos(ImVec2(x, cy - 10));
  WidgetResponse lang = allocate("app_language", toggle->width + 12, 20, {.heard = uikit::AccessibleName(kToggle)});
  dl->AddRectFilled(lang.min, lang.max, lang.hovered ? c.at(12) : c.at(4), 2);
  uikit::draw_bidi_text(window, dl, *toggle, ImVec2(x + 6, std::round(cy - toggle->height / 2)));
  if (lang.hovered) show_tooltip(window, "English / \u0627\u0644\u0639\u0631\u0628\u064A\u0629");
  if (lang.clicked)
    (void)run_command_from_gui(state, "app.language",
                               json::Value::object({{"lang", state.ui.language == "ar" ? "" : "ar"}}));

  const float width = std::abs(place.edge - edge);
  if (std::abs(width - remembered) > 0.5f) {
    storage->SetFloat(width_key, width);
    // False in a second pass already: the next frame takes the width.
    (void)window.discard_frame(kGroupWidthReason);
  }
  return {menus_end, place.edge};
}

}  // namespace

void show_app_bar(AppState& state, uikit::Window& window, ImRect& region) {
  const BarColors c = bar_colors(window);
  BarPanel panel{"app_bar", BarSide::top, 43, c.at(1), 0, 0, 8, 10, 0, 7};
  const auto app_bar_content = [&](const ImRect& content) {
    uikit::describe_window(window.widget_store(), uikit::kind::pane(), tr(state, "Application Bar"));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float left = content.Min.x, right = content.Max.x, top = content.Min.y;
    AppBarParts parts;
    bar_scroll_area("app_bar_scroll", content, [&] { parts = app_bar_contents(state, window, left, right, c); });
    uikit::BidiTextRef title = uikit::layout_bidi_text(window, app_bar_title(state), text_format(11.5f, c.at(7)));
    const float cx = (left + right) / 2;
    // Centred on the bar, and only where it covers neither the menus nor
    // the right-hand group.
    const float free_from = std::max(left, std::min(parts.menus_end, parts.group_begin));
    const float free_to = std::min(right, std::max(parts.menus_end, parts.group_begin));
    if (cx - title->width / 2 > free_from + 12 && cx + title->width / 2 < free_to - 12)
      centre_text(window, dl, *title, ImVec2(cx, top + 18));
    const ImRect whole = ImGui::GetCurrentWindow()->Rect();
    dl->PushClipRect(whole.Min, whole.Max, false);
    dl->AddRectFilled(ImVec2(whole.Min.x, whole.Max.y - 7), whole.Max, c.at(17));
    dl->AddLine(ImVec2(whole.Min.x, whole.Max.y - 0.5f), ImVec2(whole.Max.x, whole.Max.y - 0.5f), c.at(22));
    dl->PopClipRect();
  };
  show_flyout_panel(panel, region, app_bar_content);
}

std::string tab_zoom_label(double zoom, bool active, bool preview, std::string_view preview_label) {
  std::string out = fmt::format(" @ {:.0f}%", zoom * 100);
  if (active && preview) out += fmt::format(" {}", preview_label);
  return out;
}

std::string right_to_left_tab_label(std::string_view name, bool modified, double zoom, bool active, bool preview,
                                   std::string_view preview_label) {
  constexpr std::string_view kRightToLeftMark = "\u200F", kIsolate = "\u2068", kEndIsolate = "\u2069";
  auto isolated = [&](std::string_view text) { return fmt::format("{}{}{}", kIsolate, text, kEndIsolate); };
  std::string out = fmt::format("{}{}{} {}", kRightToLeftMark, modified ? "*" : "", isolated(name),
                                isolated(fmt::format("@ {:.0f}%", zoom * 100)));
  if (active && preview) out += " " + isolated(preview_label);
  return out;
}

float document_tab_width(float title_width, float zoom_width, bool active, float cap) {
  return std::min(std::max(title_width + zoom_width + 44, active ? 210.0f : 150.0f), cap);
}

void show_document_tabs(AppState& state, uikit::Window& window, ImRect& region) {
  const BarColors c = bar_colors(window);
  BarPanel panel{"document_tabs", BarSide::top, 28, c.at(28), 0, 0, 0, 0, 0, 0};
  std::optional<std::size_t> close, activate;
  show_flyout_panel(panel, region, [&](const ImRect& s) {
    uikit::describe_window(window.widget_store(), uikit::kind::pane(), tr(state, "Document Tabs"));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddLine(ImVec2(s.Min.x, s.Max.y - 0.5f), ImVec2(s.Max.x, s.Max.y - 0.5f), c.at(22));
    const double active_zoom = active_view(state) ? active_view(state)->zoom : 1.0;
    const float cap = std::min(s.GetWidth(), 260.0f);
    const bool preview = state.ui.screen_mode == ScreenMode::preview;
    // Tabs from the left, or from the right in Arabic and Hebrew, where a
    // tab is mirrored too: its "×" at the right, the zoom left of the title.
    const bool rtl = right_to_left_language(state.ui.language);
    uikit::EdgeCursor place{rtl ? s.Max.x : s.Min.x, rtl};
    for (std::size_t i = 0; i < state.engine.slots.size(); ++i) {
      const engine::DocumentSlot& slot = state.engine.slots[i];
      const bool active = state.engine.active == i;
      const ImU32 text = active ? c.at(8) : c.at(9);
      // Each document keeps a view of its own: an inactive tab shows the
      // zoom it will come back at.
      double zoom = active_zoom;
      if (!active) {
        auto it = state.views.find(ViewKey{slot.uid, state.window_in_use, slot.show_parents});
        zoom = it != state.views.end() ? it->second.zoom : 1.0;
      }
      const std::string name = shown_document_title(state.ui.language, engine::get_document_display_name(slot));
      // Mirrored, the tab is one label read from the right; else the zoom
      // follows the title.
      const std::string_view preview_label = tr(state, "[Preview]");
      uikit::BidiTextRef zoom_label = uikit::layout_bidi_text(
          window, rtl ? std::string() : tab_zoom_label(zoom, active, preview, preview_label),
          semibold_format(11.5f, text));
      const std::string title_text = rtl ? right_to_left_tab_label(name, slot.modified(), zoom, active, preview, preview_label)
                                         : (slot.modified() ? "*" : "") + uikit::isolate_rtl_text(name);
      uikit::BidiTextRef title = uikit::layout_truncated_label(window, title_text, semibold_format(11.5f, text),
                                                                cap - 44 - zoom_label->width);
      const float w = document_tab_width(title->width, zoom_label->width, active, cap);
      const float x = place.take(w);
      const float cross_x = rtl ? x + w - 18 : x + 18;
      const float title_x = rtl ? x + w - 32 - title->width : x + 32;
      const float zoom_x = rtl ? title_x - zoom_label->width : x + 32 + title->width;
      // The close button is asked first, so that it takes the pointer
      // from the tab it lies on.
      ImGui::SetCursorScreenPos(ImVec2(cross_x - 7, s.Min.y + 7));
      const std::string close_label = fmt::format("{} {}", tr(state, "Close"), name);
      WidgetResponse x_button =
          allocate(fmt::format("docclose{}", i), 14, 14, {.heard = uikit::AccessibleName::shown(close_label)});
      ImGui::SetCursorScreenPos(ImVec2(x, s.Min.y));
      WidgetResponse tab = allocate(fmt::format("doctab{}", i), w, 28, {.heard = uikit::AccessibleName::shown(name)});
      if (title->elided && tab.hovered) show_tooltip(window, name);
      dl->AddRectFilled(tab.min, tab.max, active ? c.at(2) : c.at(28));
      uikit::BidiTextRef cross = uikit::layout_bidi_text(window, "\u00D7", text_format(14, x_button.hovered ? c.at(8) : c.at(9)));
      centre_text(window, dl, *cross, ImVec2(cross_x, s.Min.y + 14));
      uikit::draw_bidi_text(window, dl, *title, ImVec2(title_x, std::round(s.Min.y + 14 - title->height / 2)));
      uikit::draw_bidi_text(window, dl, *zoom_label,
                            ImVec2(zoom_x, std::round(s.Min.y + 14 - zoom_label->height / 2)));
      const float divider = rtl ? x + 0.5f : x + w - 0.5f;
      dl->AddLine(ImVec2(divider, s.Min.y), ImVec2(divider, s.Min.y + 28), c.at(22));
      if (x_button.clicked)
        close = i;
      else if (tab.clicked)
        activate = i;
    }
  });
  // Its command's refusal reaches the status line.
  if (close)
    (void)request_close_document(state, *close);
  else if (activate)
    (void)run_command_from_gui(state, "file.activate",
                               json::Value::object({{"index", static_cast<std::uint64_t>(*activate)}}));
}

std::string status_zoom_text(double zoom) { return fmt::format("{:.0f}% \u25BE", zoom * 100); }

std::string status_errors_text(std::string_view language, std::size_t errors) {
  if (errors == 0) return std::string(translate_ui_text(language, "No errors")) + " \u25BE";
  // Ukrainian writes the count after the plural word, whatever the count.
  const std::string_view word = errors == 1 && language != "uk" ? "error" : "errors";
  return translate_with_count(language, word, errors) + " \u25BE";
}

ImU32 status_error_dot_color(std::size_t errors) {
  return errors ? IM_COL32(235, 50, 50, 255) : IM_COL32(60, 200, 90, 255);
}

SpreadSteps spread_steps(std::optional<std::uint64_t> current, std::uint64_t page_count) {
  const std::uint64_t at = current.value_or(0);
  const std::uint64_t last = page_count == 0 ? 0 : page_count - 1;
  return SpreadSteps{0, at == 0 ? 0 : at - 1, std::min(last, at + 1), last};
}

namespace {

// The status bar's row as it is laid out: its content, its middle, the
// place of the next part from the reading start, and the gap before it.
struct StatusRow {
  uikit::Window& window;
  BarColors c;
  ImDrawList* dl;
  ImRect content;
  float cy;
  bool rtl;
  uikit::EdgeCursor place;
  float gap = 0;
};

ImRect status_label(StatusRow& row, std::string_view text, ImU32 color, float gap) {
  uikit::BidiTextRef t = uikit::layout_bidi_text(row.window, text, text_format(10.5f, color));
  const ImVec2 at(row.place.take(t->width, gap), std::round(row.cy - t->height / 2));
  uikit::draw_bidi_text(row.window, row.dl, *t, at);
  return ImRect(at, ImVec2(at.x + t->width, at.y + t->height));
}

// The zoom as a button that opens the zoom menu.
void status_zoom_button(AppState& state, StatusRow& row) {
  uikit::Window& window = row.window;
  const double zoom = active_view(state) ? active_view(state)->zoom : 1.0;
  uikit::BidiTextRef zoom_text = uikit::layout_bidi_text(window, status_zoom_text(zoom), text_format(10.5f, row.c.at(7)));
  float x = row.place.take(zoom_text->width + 6);
  ImGui::SetCursorScreenPos(ImVec2(x, row.content.Min.y));
  WidgetResponse zoom_button = allocate("status_zoom", zoom_text->width + 6, row.content.GetHeight(),
                                        {.heard = uikit::AccessibleName(status_zoom_text(zoom))});
  if (zoom_button.hovered) row.dl->AddRectFilled(zoom_button.min, zoom_button.max, row.c.at(12));
  uikit::draw_bidi_text(window, row.dl, *zoom_text, ImVec2(x + 3, std::round(row.cy - zoom_text->height / 2)));
  if (zoom_button.clicked) ImGui::OpenPopup("zoom_menu");
  // Above the button at the foot of the window (no room below it).
  hang_popup_below(zoom_button, row.rtl);
  if (uikit::begin_menu_popup("zoom_menu")) {
    if (bar_services(state).zoom_level_menu) bar_services(state).zoom_level_menu(state, window);
    ImGui::EndPopup();
  }
  row.gap = 8;
}

// A step to a spread. The arrows keep their look: "first" points to the
// start of the document whichever side it stands on.
void status_step(AppState& state, StatusRow& row, const char* icon, std::string_view tooltip, std::uint64_t page,
                 std::optional<std::uint64_t>& go) {
  ImGui::SetCursorScreenPos(ImVec2(row.place.take(14, row.gap), row.cy - 7));
  row.gap = 4;
  ImGui::PushID(icon);
  const IconButtonResponse step = named_icon_button(row.window, std::string("status_") + icon, icon, false, tr(state, tooltip), 14);
  if (step.clicked) go = page;
  ImGui::PopID();
}

// What has been typed into the page box since its list opened.
struct TypedPage {
  std::string text;
};

// While the page list is open the box takes typing: letters and digits
// show in it, Backspace takes the last away, Return goes to the page they
// name and closes the list. Typed, "3" and Return stayed on page 1 (the
// list took no keys), or the 3 went on to whatever held the keys next.
void type_into_page_box(uikit::Window& window, const doc::Document& d, bool absolute, TypedPage& typed,
                        std::optional<std::uint64_t>& go) {
  std::vector<uikit::Event>& events = window.frame_events();
  ImGuiIO& io = ImGui::GetIO();
  auto plain = [](const uikit::Modifiers& m) { return !m.ctrl && !m.command && !m.alt; };
  for (const uikit::Event& e : events)
    if (e.kind == uikit::EventKind::text && !(e.mods & uikit::kModCtrl)) typed.text += e.text;
  for (int n = uikit::consume_key_presses(events, io, uikit::kKeyBackspace, plain); n > 0 && !typed.text.empty(); --n) {
    typed.text.erase(utf8::clamp_back(typed.text, typed.text.size() - 1));
  }
  const bool entered = uikit::consume_key_presses(events, io, uikit::kKeyReturn, plain) +
                           uikit::consume_key_presses(events, io, uikit::kKeyKeypadEnter, plain) >
                       0;
  if (!entered || typed.text.empty()) return;
  if (std::optional<std::uint64_t> page = page_from_typed(d, typed.text, absolute)) go = page;
  typed.text.clear();
  ImGui::CloseCurrentPopup();
}

// The page list under the page field, while it is open: typing into the
// box and a pick from the list both set the page to go to.
void page_list_popup(uikit::Window& window, const doc::Document& d, bool absolute, TypedPage& typed,
                     std::optional<std::uint64_t>& go) {
  if (!uikit::begin_menu_popup("page_list")) return;
  type_into_page_box(window, d, absolute, typed, go);
  if (std::optional<std::uint64_t> picked = page_list_popup_body(window, d, absolute)) go = picked;
  ImGui::EndPopup();
}

// The page field: the page at the view's centre, and the list of pages it
// opens, standing on the field with its reading-start edge on the field's;
// while the list is open, the page typed into the field.
void status_page_field(AppState& state, StatusRow& row, const doc::Document& d, std::optional<std::uint64_t> current,
                       std::optional<std::uint64_t>& go) {
  uikit::Window& window = row.window;
  const BarColors& c = row.c;
  const std::size_t at = static_cast<std::size_t>(current.value_or(0));
  const bool absolute = state.engine.prefs.absolute_page_numbers;
  TypedPage& typed = window.widget_store().get<TypedPage>(state_id("status_page/typed"));
  if (!ImGui::IsPopupOpen("page_list")) typed.text.clear();
  const std::string page_label = typed.text.empty() ? page_list_label(d, at, absolute) : typed.text;
  ImGui::SetCursorScreenPos(ImVec2(row.place.take(80, row.gap), row.cy - 7));
  WidgetResponse field =
      allocate("status_page", 80, 14, {.heard = uikit::AccessibleName(tr(state, "Page")), .value = page_label});
  row.dl->AddRectFilled(field.min, field.max, typed.text.empty() ? c.at(4) : IM_COL32(0xff, 0xff, 0xff, 0xff));
  row.dl->AddRect(field.min, field.max, c.at(23));
  uikit::BidiTextRef pl = uikit::layout_bidi_text(
      window, page_label, text_format(10.5f, typed.text.empty() ? c.at(7) : IM_COL32(0x14, 0x14, 0x14, 0xff)));
  uikit::draw_bidi_text(window, row.dl, *pl, ImVec2(field.min.x + 5, std::round(row.cy - pl->height / 2)));
  uikit::BidiTextRef chevron = uikit::layout_bidi_text(window, "\u25BE", text_format(10.5f, c.at(7)));
  uikit::draw_bidi_text(window, row.dl, *chevron,
                        ImVec2(field.max.x - 5 - chevron->width, std::round(row.cy - chevron->height / 2)));
  if (field.clicked) ImGui::OpenPopup("page_list");
  ImGui::SetNextWindowPos(ImVec2(row.rtl ? field.max.x : field.min.x, field.min.y), ImGuiCond_Always,
                          ImVec2(row.rtl ? 1.0f : 0.0f, 1.0f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(80, 0), ImVec2(FLT_MAX, FLT_MAX));
  page_list_popup(window, d, absolute, typed, go);
}

// First and previous spread, the page field, next and last spread; the
// view moves after the row, so that it stays the same all through it.
void status_page_navigator(AppState& state, StatusRow& row, const doc::Document& d) {
  const std::uint64_t count = doc::total_pages(d);
  const std::optional<std::uint64_t> current = page_at_view_center(state);
  const SpreadSteps steps = spread_steps(current, count);
  std::optional<std::uint64_t> go;
  status_step(state, row, "first", "First Spread", steps.first, go);
  status_step(state, row, "prev", "Previous Spread", steps.previous, go);
  status_page_field(state, row, d, current, go);
  status_step(state, row, "next", "Next Spread", steps.next, go);
  status_step(state, row, "last", "Last Spread", steps.last, go);
  if (go) center_view_on_page(state, *go);
}

// The preflight profile, 12 points after the spread steps, and the dot and
// count of the document's last checked state (green until the first count
// is in).
void status_preflight(AppState& state, StatusRow& row) {
  const ImRect profile = status_label(row, tr(state, "[Basic] (working) \u25BE"), row.c.at(9), 12);
  uikit::region({.name = "status_profile"}, profile.Min, profile.Max);
  const std::size_t errors = count_preflight_errors(state).value_or(0);
  const float dot = row.place.take(9, 8);
  row.dl->AddCircleFilled(ImVec2(dot + 4.5f, row.cy), 4, status_error_dot_color(errors));
  const std::string errors_text = status_errors_text(state.ui.language, errors);
  uikit::region({.name = "status_error_dot", .value = errors_text}, ImVec2(dot, row.cy - 4.5f),
                ImVec2(dot + 9, row.cy + 4.5f));
  status_label(row, errors_text, row.c.at(9), 4);
  row.gap = 12;
}

}  // namespace

void show_status_bar(AppState& state, uikit::Window& window, ImRect& region) {
  const BarColors c = bar_colors(window);
  BarPanel panel{"status_bar", BarSide::bottom, 17, c.at(2), 0, 0, 8, 8, 0, 0};
  const auto status_bar_contents = [&](const ImRect& content) {
    // From the left edge, or from the right one in Arabic and Hebrew.
    const bool rtl = right_to_left_language(state.ui.language);
    StatusRow row{window, c, ImGui::GetWindowDrawList(), content, (content.Min.y + content.Max.y) / 2, rtl,
                  uikit::EdgeCursor{rtl ? content.Max.x : content.Min.x, rtl}};
    // Read by assistive technology as the bar's message; without one, by
    // what it is. The message is shown in the interface's language where
    // it has a translation.
    const std::string message = shown_status_message(state);
    uikit::describe_window(window.widget_store(), uikit::kind::status_bar(),
                           message.empty() ? tr(state, "Status Bar") : std::string_view(message));
    if (const engine::DocumentSlot* slot = active_slot(state)) {
      const engine::DocumentRef document = slot->document;
      status_zoom_button(state, row);
      status_page_navigator(state, row, *document);
      status_preflight(state, row);
    }
    // The message in the room left, cut with "…" where it runs longer
    // (a refused file's path ran out of the window); assistive technology
    // reads it whole, as the bar's name.
    const float room = rtl ? row.place.edge - row.gap - content.Min.x : content.Max.x - (row.place.edge + row.gap);
    uikit::BidiTextRef shown =
        uikit::layout_truncated_label(window, message, text_format(10.5f, c.at(7)), std::max(room, 0.0f));
    const ImVec2 at(row.place.take(shown->width, row.gap), std::round(row.cy - shown->height / 2));
    uikit::draw_bidi_text(window, row.dl, *shown, at);
    if (!message.empty())
      uikit::region({.name = "status_message", .value = message}, at, ImVec2(at.x + shown->width, at.y + shown->height));
    // The bar's top edge, over what the bar shows but in the bar's own
    // window: drawn over every window, it ran across the menus, lists and
    // tooltips that reach down over the bar.
    // The toolkit draws a line through pixel centres itself: the bar's own
    // top row, one pixel high.
    const ImVec2 top = ImGui::GetWindowPos();
    row.dl->AddLine(top, ImVec2(top.x + ImGui::GetWindowWidth(), top.y), c.at(22));
  };
  show_flyout_panel(panel, region, status_bar_contents);
}

void show_window_chrome(AppState& state, uikit::Window& window, ImRect& region) {
  if (state.ui.screen_mode == ScreenMode::presentation) return;
  const bool document = active_slot(state) != nullptr;
  const std::uint8_t hidden = state.ui.hidden_panels;
  show_app_bar(state, window, region);
  if (state.ui.control_bar && document && hidden == 0) show_control_bar(state, window, region);
  show_status_bar(state, window, region);
  if (hidden != 1) show_tools_panel(state, window, region);
  if (document) show_document_tabs(state, window, region);
}

}  // namespace qw::desktop
