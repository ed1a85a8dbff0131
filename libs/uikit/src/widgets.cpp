#include "qw/uikit/widgets.hpp"

#include <imgui_internal.h>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

void text(std::string_view shown) {
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  if (WidgetStore* store = current_widget_store())
    record_text(*store, shown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void text_wrapped(std::string_view shown) {
  const bool unwrapped = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
  if (unwrapped) ImGui::PushTextWrapPos(0.0f);
  text(shown);
  if (unwrapped) ImGui::PopTextWrapPos();
}

bool button(const char* label, ImVec2 size) {
  const bool clicked = ImGui::Button(label, size);
  record_last_item(label, std::nullopt, {.role = AccessRole::button});
  return clicked;
}

bool small_button(const char* label) {
  const bool clicked = ImGui::SmallButton(label);
  record_last_item(label, std::nullopt, {.role = AccessRole::button});
  return clicked;
}

bool checkbox(const char* label, bool* ticked) {
  const bool clicked = ImGui::Checkbox(label, ticked);
  record_last_item(label, *ticked ? "true" : "false");
  return clicked;
}

bool radio_button(const char* label, bool active) {
  const bool clicked = ImGui::RadioButton(label, active);
  record_last_item(label, std::nullopt,
                   {.role = AccessRole::radio,
                    .states = static_cast<std::uint16_t>(access_state::checkable | (active ? access_state::checked : 0))});
  return clicked;
}

namespace {

Access selectable_access(bool selected) {
  return {.role = AccessRole::list_item,
          .states = static_cast<std::uint16_t>(access_state::selectable | (selected ? access_state::selected : 0))};
}

Access combo_access(bool open) {
  return {.role = AccessRole::combo_box, .states = open ? access_state::expanded : std::uint16_t{0}};
}

// Records the drop-down's face, which `BeginCombo` made: while the list is
// open the list's window is current, so the face is recorded as drawn in
// the window the list was opened from, where it stands, and the list is
// said to be the face's.
template <class Record>
void record_combo(const Record& record, bool open, std::string_view name) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!open || !g || g->CurrentWindowStack.empty() || !g->CurrentWindow->ParentWindow) {
    record();
    return;
  }
  ImGuiWindow* list = g->CurrentWindow;
  const ImGuiLastItemData in_list = g->LastItemData;
  g->CurrentWindow = list->ParentWindow;
  g->LastItemData = g->CurrentWindowStack.back().ParentLastItemDataBackup;
  record();
  g->CurrentWindow = list;
  g->LastItemData = in_list;
  if (WidgetStore* store = current_widget_store(); store && !name.empty()) record_popup_owner(*store, name);
}

void record_as(const RecordedAs& as, std::optional<std::string_view> value, Access access) {
  if (as.role != AccessRole::unknown) access.role = as.role;
  access.states |= as.states;
  record_last_item_as(as.name, value, access);
  if (as.label)
    if (WidgetStore* store = current_widget_store()) record_widget_label(*store, as.name, *as.label);
}

// `as`, named by the caption of the toolkit label when it gives no name.
RecordedAs captioned(const RecordedAs& as, const char* label) {
  RecordedAs named = as;
  if (const std::string_view caption = label_parts(label).caption; !named.label && !caption.empty())
    named.label = caption;
  return named;
}

Access check_access(bool checked, bool mixed) {
  return {.role = AccessRole::check_box,
          .states = static_cast<std::uint16_t>(access_state::checkable | (mixed     ? access_state::mixed
                                                                          : checked ? access_state::checked
                                                                                    : 0))};
}

}  // namespace

bool button(const RecordedAs& as, const char* label, ImVec2 size) {
  const bool clicked = ImGui::Button(label, size);
  record_as(captioned(as, label), std::nullopt, {.role = AccessRole::button});
  return clicked;
}

bool small_button(const RecordedAs& as, const char* label) {
  const bool clicked = ImGui::SmallButton(label);
  record_as(captioned(as, label), std::nullopt, {.role = AccessRole::button});
  return clicked;
}

bool checkbox(const RecordedAs& as, const char* label, bool* ticked) {
  const bool clicked = ImGui::Checkbox(label, ticked);
  record_as(captioned(as, label), *ticked ? "true" : "false", check_access(*ticked, false));
  return clicked;
}

bool radio_button(const RecordedAs& as, const char* label, bool active) {
  const bool clicked = ImGui::RadioButton(label, active);
  record_as(captioned(as, label), std::nullopt,
            {.role = AccessRole::radio,
             .states = static_cast<std::uint16_t>(access_state::checkable | (active ? access_state::checked : 0))});
  return clicked;
}

bool three_state_checkbox(const RecordedAs& as, const char* label, bool checked, bool mixed) {
  bool shown = checked && !mixed;
  if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool clicked = ImGui::Checkbox(label, &shown);
  if (mixed) ImGui::PopItemFlag();
  record_as(captioned(as, label), mixed ? "mixed" : shown ? "true" : "false", check_access(shown, mixed));
  return clicked;
}

bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  const bool clicked = ImGui::Selectable(label, selected, flags, size);
  record_last_item(label, std::nullopt, selectable_access(selected));
  return clicked;
}

bool begin_combo(const char* label, const char* face, ImGuiComboFlags flags) {
  const bool open = ImGui::BeginCombo(label, face, flags);
  record_combo([&] { record_last_item(label, face ? std::optional<std::string_view>(face) : std::nullopt,
                                      combo_access(open)); },
               open, label_parts(label).name);
  return open;
}

bool invisible_button(const RecordedAs& as, const char* id, ImVec2 size, ImGuiButtonFlags flags) {
  const bool clicked = ImGui::InvisibleButton(id, size, flags);
  record_as(as, std::nullopt, {.role = AccessRole::button});
  return clicked;
}

bool selectable(const RecordedAs& as, const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  const bool clicked = ImGui::Selectable(label, selected, flags, size);
  record_as(captioned(as, label), std::nullopt, selectable_access(selected));
  return clicked;
}

bool begin_combo(const RecordedAs& as, const char* label, const char* face, ImGuiComboFlags flags) {
  const bool open = ImGui::BeginCombo(label, face, flags);
  record_combo([&] { record_as(as, face ? std::optional<std::string_view>(face) : std::nullopt, combo_access(open)); },
               open, as.name);
  return open;
}

bool menu_item(const char* label, const char* shortcut, bool selected, bool enabled) {
  const bool clicked = ImGui::MenuItem(label, shortcut, selected, enabled);
  record_last_item(label, std::nullopt,
                   {.role = AccessRole::menu_item, .states = selected ? access_state::checked : std::uint16_t{0}});
  return clicked;
}

Status shaped_text(Window& window, const LayoutJob& job, ImU32 color) {
  auto layout = window.layout_cached(job);
  if (!layout) return std::unexpected(layout.error());
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2((*layout)->width, (*layout)->height));
  return draw_text(window, ImGui::GetWindowDrawList(), **layout, at, color, job.size_px);
}

bool shaped_button(Window& window, const char* id, const LayoutJob& caption) {
  auto layout = window.layout_cached(caption);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImVec2 text_size = layout ? ImVec2((*layout)->width, (*layout)->height) : ImVec2(0, caption.size_px);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size(text_size.x + style.FramePadding.x * 2, text_size.y + style.FramePadding.y * 2);
  bool clicked = ImGui::InvisibleButton(id, size);
  ImGuiCol col = ImGui::IsItemActive() ? ImGuiCol_ButtonActive : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                                        : ImGuiCol_Button;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(col), style.FrameRounding);
  if (layout)
    (void)draw_text(window, dl, **layout, ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y),
                    ImGui::GetColorU32(ImGuiCol_Text), caption.size_px);
  return clicked;
}

bool three_state_checkbox(const char* label, bool checked, bool mixed) {
  bool shown = checked && !mixed;
  if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool clicked = ImGui::Checkbox(label, &shown);
  if (mixed) ImGui::PopItemFlag();
  record_last_item(label, mixed ? "mixed" : shown ? "true" : "false");
  return clicked;
}

}  // namespace qw::uikit
