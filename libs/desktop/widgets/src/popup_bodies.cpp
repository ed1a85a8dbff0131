#include "qw/desktop/widgets/popup_bodies.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <imgui_internal.h>

#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/flyout_content.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void fill_width_scroll_popup(uikit::Window& window, std::string_view id, float max_height,
                             const std::function<void()>& contents) {
  // As wide as the popup already is: a width of its own would widen it.
  const float available = ImGui::GetContentRegionAvail().x;
  const ImGuiID child = ImGui::GetID(id.data(), id.data() + id.size());
  // The contents' height is known once they are laid out: the area takes
  // last frame's, or the most it may take when there is none.
  std::optional<float>& measured =
      window.widget_store().get<std::optional<float>>(state_id("fill_width_scroll_popup", child));
  const float limit = std::max(max_height, 1.0f);
  const float height = measured ? std::clamp(*measured, 1.0f, limit) : limit;
  ImGuiWindow* host = ImGui::GetCurrentWindow();
  const ImVec2 top = ImGui::GetCursorScreenPos(), held = host->DC.CursorMaxPos;
  const float width = std::max(available, 1.0f);
  if (ImGui::BeginChild(child, ImVec2(width, height))) {
    mark_scroll_area(window.widget_store());
    if (contents) contents();
    const ImGuiWindow* area = ImGui::GetCurrentWindow();
    measured = area->DC.CursorMaxPos.y - area->DC.CursorStartPos.y;
  }
  ImGui::EndChild();
  // A popup takes its size and its place on the screen from what it held
  // in its first, hidden frame: when the guess was wrong, it holds the
  // height the area settles at, so the list opens where it stays.
  const float settled = measured ? std::clamp(*measured, 1.0f, limit) : height;
  if (settled != height) {
    host->DC.CursorMaxPos = held;
    ImGui::SetCursorScreenPos(top);
    ImGui::Dummy(ImVec2(width, settled));
  }
}

namespace {

// What the lists of a panel body being drawn hide below their foot: a list
// that fills the body's room (list_above_footer) is as tall as the body
// leaves it, so the body, measured by what it holds, took only a point or
// two more each frame; told the rest, it takes the whole height at once.
struct HiddenRows {
  bool measuring = false;
  float height = 0;
};

StateId hidden_rows_id() { return state_id("flyout_panel_body/hidden_rows"); }

}  // namespace

void flyout_panel_body(uikit::Window& window, const PanelBodyArea& area, const std::function<void()>& content) {
  float& measured = window.widget_store().get<float>(area.height_id);
  const float height = std::clamp(measured > 0 ? measured : area.limit, 1.0f, std::max(area.limit, 1.0f));
  ImGui::SetCursorPos(ImVec2(10, ImGui::GetCursorPosY() + 10));
  const float left = ImGui::GetWindowPos().x;
  set_panel_body_edges(window, "body", left, left + area.width);
  ImGui::BeginChild("body", ImVec2(area.width - 20, height));
  mark_scroll_area(window.widget_store());
  auto body = [&] {
    const HiddenRows outer = window.widget_store().get<HiddenRows>(hidden_rows_id());
    window.widget_store().get<HiddenRows>(hidden_rows_id()) = HiddenRows{true, 0};
    if (content) content();
    HiddenRows& hidden = window.widget_store().get<HiddenRows>(hidden_rows_id());
    measured = ImGui::GetCursorPosY() + 2 + hidden.height;
    hidden = outer;
  };
  // The minimum applied is not needed: the body's height is measured inside it.
  if (area.flyout_side)
    (void)fit_flyout_content(*area.flyout_side, flyout_size_across(area.width, 10, ImGui::GetStyle().WindowBorderSize),
                             body);
  else
    body();
  // A body of another height than its content now takes (the flyout
  // showing another panel opens at the last one's height, a first frame at
  // the limit) is drawn again at once, and once more for the window around
  // it: shown, a short panel's height cut the next one's list to nothing
  // and its buttons to 0 points high until the next input event.
  const float wanted = std::clamp(measured > 0 ? measured : area.limit, 1.0f, std::max(area.limit, 1.0f));
  if (std::abs(wanted - height) > 0.5f) {
    // False in a second pass already: the next frame takes the height.
    (void)window.discard_frame("a panel body took another height");
    window.request_repaint();
  }
  ImGui::EndChild();
  ImGui::Dummy(ImVec2(area.width, 10));
}

void list_above_footer(uikit::Window& window, std::string_view id, float footer_height,
                       const std::function<void()>& rows, float min_height) {
  const ImGuiID child = ImGui::GetID(id.data(), id.data() + id.size());
  // The rows' height is known once they are laid out: the area takes last
  // frame's, or all the room there is when there is none.
  std::optional<float>& measured = window.widget_store().get<std::optional<float>>(state_id("list_above_footer", child));
  const float room = std::max(ImGui::GetContentRegionAvail().y - footer_height, min_height);
  const float height = std::max(std::min(measured.value_or(room), room), 1.0f);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  uikit::region({.name = id}, top, ImVec2(top.x + width, top.y + height));
  if (ImGui::BeginChild(child, ImVec2(width, height), false, ImGuiWindowFlags_NoBackground)) {
    mark_scroll_area(window.widget_store());
    if (rows) rows();
    const ImGuiWindow* area = ImGui::GetCurrentWindow();
    measured = area->DC.CursorMaxPos.y - area->DC.CursorStartPos.y;
    if (HiddenRows* hidden = window.widget_store().find<HiddenRows>(hidden_rows_id()); hidden && hidden->measuring)
      hidden->height += std::max(*measured - height, 0.0f);
    // An area of another height than its rows now want (the first frame
    // takes all the room, a row added or gone) is drawn again at once:
    // shown, the footer stood at the foot of the room until the next input
    // event and then jumped up under the rows, away from the pointer.
    if (std::abs(std::max(std::min(*measured, room), 1.0f) - height) > 0.5f &&
        !window.discard_frame("a list above a footer took another height"))
      window.request_repaint();
  }
  ImGui::EndChild();
}

std::string page_list_label(const doc::Document& document, std::size_t page, bool absolute_numbers) {
  return absolute_numbers ? std::to_string(page + 1) : doc::format_page_number(document, page);
}

std::optional<std::uint64_t> page_from_typed(const doc::Document& document, std::string_view typed,
                                             bool absolute_numbers) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return std::nullopt;
  const std::size_t count = doc::total_pages(document);
  for (std::size_t p = 0; p < count; ++p)
    if (page_list_label(document, p, absolute_numbers) == typed) return p;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), n);
  if (ec != std::errc() || end != typed.data() + typed.size() || n < 1 || n > count) return std::nullopt;
  return n - 1;
}

std::optional<std::uint64_t> page_list_popup_body(uikit::Window& window, const doc::Document& document,
                                                  bool absolute_numbers) {
  const std::size_t count = doc::total_pages(document);
  // As wide as the widest page number with the scroll bar beside it.
  float widest = 0;
  for (std::size_t p = 0; p < count; ++p)
    widest = std::max(widest, ImGui::CalcTextSize(page_list_label(document, p, absolute_numbers).c_str()).x);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::Dummy(ImVec2(widest + style.ScrollbarSize + style.FramePadding.x * 2, 0));
  std::optional<std::uint64_t> picked;
  fill_width_scroll_popup(window, "page_list_rows", kPageListMaxHeight, [&] {
    ImGuiListClipper rows;
    rows.Begin(static_cast<int>(std::min<std::size_t>(count, INT32_MAX)), ImGui::GetTextLineHeightWithSpacing());
    while (rows.Step())
      for (int p = rows.DisplayStart; p < rows.DisplayEnd; ++p) {
        ImGui::PushID(p);
        const std::size_t page = static_cast<std::size_t>(p);
        const std::string label = page_list_label(document, page, absolute_numbers);
        const std::string name = "page_list_" + std::to_string(p);
        if (uikit::selectable({.name = name, .value = label}, uikit::AccessibleName::shown(label),
                              uikit::Caption{label, name}, false))
          picked = page;
        ImGui::PopID();
      }
  });
  // A row of a scroll area does not close the popup by itself.
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

void swatch_picker_popup_body(uikit::Window& window, const SwatchPickerArgs& args, std::optional<std::string>& picked) {
  picked = show_swatch_menu(window, args.document, args.current, args.choice);
}

WidgetResponse add_prepared_widget(uikit::Window& window, const PreparedMenuEntry& entry) {
  WidgetResponse r;
  r.clicked = shaped_menu_item(window, entry.name, entry.label, entry.shortcut, entry.enabled, entry.right_to_left);
  r.hovered = ImGui::IsItemHovered();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  return r;
}

bool context_menu_action(uikit::Window& window, std::string_view name, std::string_view label, bool rtl) {
  return mirrored_menu_entry(window, name, label, rtl, MenuEntryLook::small_button);
}

WidgetResponse icon_option_row(uikit::Window& window, std::string_view id, std::string_view icon, ImU32 colour,
                               std::string_view current, std::string_view value, std::string_view language,
                               std::string_view label) {
  const WidgetResponse cell = allocate_space(22, 16);
  paint_icon(ImGui::GetWindowDrawList(), cell.min, cell.max, icon, colour);
  ImGui::SameLine(0, 4);
  const std::string_view shown = translate_ui_text(language, label);
  const uikit::BidiTextRef text = bidi_widget_text_from_str(window, shown);
  const std::string hidden = uikit::hidden_label(id);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  WidgetResponse r;
  // The chosen one is selected: a state, not a value, which assistive
  // technology would read out as the word "true".
  r.clicked = uikit::selectable({.name = id}, uikit::AccessibleName::shown(shown), hidden.c_str(), current == value,
                                ImGuiSelectableFlags_None, ImVec2(std::max(text->width, 1.f), 16));
  r.hovered = ImGui::IsItemHovered();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *text, ImVec2(at.x, r.min.y + (16 - text->height) / 2));
  return r;
}

}  // namespace qw::desktop
