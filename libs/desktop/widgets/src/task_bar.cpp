#include "qw/desktop/widgets/task_bar.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/shell/canvas_windows.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/tool.hpp"
#include "qw/tools/tools.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/popup_menus.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/shadows.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window_outlines.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

constexpr float kMargin = 8;
constexpr float kGap = 14;

void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

void task_bar_separator(uikit::Window& window) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate_space(1, 24);
  ImGui::GetWindowDrawList()->AddLine(ImVec2(r.min.x + 0.5f, r.min.y), ImVec2(r.min.x + 0.5f, r.max.y), c.at(22));
}

// A swatch chip that opens the document's swatch list; the name picked.
std::optional<std::string> swatch_chip(AppState& state, uikit::Window& window, const doc::Document& d,
                                       std::string_view word, std::string_view label, std::string_view name,
                                       bool as_stroke) {
  const std::string id = "tb_" + std::string(word);
  // Named "Task Bar fill" or "Task Bar stroke", its value the swatch's name.
  const std::string popup = "Task Bar " + std::string(word);
  const std::string_view swatch = shown_name(state.ui.language, name, NameList::kSwatches);
  const std::string shown = fmt::format("{}: {}", tr(state, label), swatch);
  WidgetResponse r = allocate(id, 17, 17, {.heard = uikit::AccessibleName::shown(tr(state, popup)), .value = swatch});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const FillPreview p = swatch_fill_preview(&d, name);
  if (as_stroke)
    paint_stroke_chip(dl, r.min, r.max, p.solid, IM_COL32(0x14, 0x14, 0x14, 0xff));
  else
    paint_fill_chip(dl, r.min, r.max, p);
  control_tooltip(window, shown, r.hovered);
  if (r.clicked) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(r, window.right_to_left());
  std::optional<std::string> picked;
  if (uikit::begin_menu_popup(popup.c_str())) {
    swatch_picker_popup_body(window, {d, name, SwatchChoice::every}, picked);
    ImGui::EndPopup();
  }
  return picked;
}

// The controls of a row in reading order: each after the last, from the
// left, or from the right in Arabic and Hebrew (the first rightmost).
using Control = std::function<void()>;
void place_controls(std::span<const Control> controls, bool rtl) {
  for (std::size_t k = 0; k < controls.size(); ++k) {
    if (k > 0) ImGui::SameLine();
    controls[rtl ? controls.size() - 1 - k : k]();
  }
}

void task_bar_object_controls(AppState& state, uikit::Window& window) {
  std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
  const doc::Document* d = active_document(state);
  if (!summary || !d) return;
  const bool rtl = right_to_left_language(state.ui.language);
  std::vector<Control> controls;
  if (summary->is_graphic) {
    static constexpr std::array<std::array<const char*, 3>, 4> kFits = {{
        {"fit-fill", "fillProportionally", "Fill Frame Proportionally"},
        {"fit-prop", "fitProportionally", "Fit Content Proportionally"},
        {"fit-frame", "fitFrameToContent", "Fit Frame to Content"},
        {"fit-center", "centerContent", "Center Content"},
    }};
    for (const auto& [icon, mode, hover] : kFits)
      controls.push_back([&, icon, mode, hover] {
        if (icon_action_button(window, std::string("tb_") + icon, icon, tr(state, hover), 23, 21).clicked)
          send(state, "object.fit", json::Value::object({{"mode", mode}}));
      });
    controls.push_back([&] { task_bar_separator(window); });
  }
  controls.push_back([&] {
    if (auto picked = swatch_chip(state, window, *d, "fill", "Fill", summary->fill, false))
      send(state, "object.fill", json::Value::object({{"swatch", *picked}}));
  });
  controls.push_back([&] {
    if (auto picked = swatch_chip(state, window, *d, "stroke", "Stroke", summary->stroke, true))
      send(state, "object.stroke", json::Value::object({{"swatch", *picked}}));
  });
  controls.push_back([&] {
    SpinFieldSpec weight;
    weight.value = summary->stroke_weight;
    weight.id_source = "tb_sw";
    weight.name = tr(state, "Stroke Weight");
    weight.presets = {0.25, 0.5, 1, 2, 3, 4, 6, 8, 10};
    weight.format = NumberFormat{" pt", 3};
    weight.min = 0;
    weight.max = 800;
    weight.width = 64;
    weight.mirrored = rtl;
    const SpinResult set_weight = spin_field(window, weight, uikit::AccessibleName(weight.name));
    if (const auto* set = std::get_if<SpinSet>(&set_weight))
      send(state, "object.stroke", json::Value::object({{"weight", json::finite_or_null(set->value)}}));
  });
  controls.push_back([&] { task_bar_separator(window); });
  controls.push_back([&] {
    if (icon_action_button(window, "tb_front", "objalign-top", tr(state, "Bring to Front"), 23, 21).clicked)
      send(state, "object.bringToFront", json::Value::empty_object());
  });
  controls.push_back([&] {
    if (icon_action_button(window, "tb_back", "objalign-bottom", tr(state, "Send to Back"), 23, 21).clicked)
      send(state, "object.sendToBack", json::Value::empty_object());
  });
  if (summary->count >= 2)
    controls.push_back([&] {
      if (flat_text_button(window, "tb_group", uikit::AccessibleName(tr(state, "Group")), tr(state, "Group"), 52).clicked)
        send(state, "object.group", json::Value::empty_object());
    });
  place_controls(controls, rtl);
}

// "Fit Text" with its menu segment: the icon and the label from the
// reading start, the segment at the far end.
void fit_text_button(AppState& state, uikit::Window& window, bool rtl) {
  const BarColors c = bar_colors(window);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::string label(tr(state, "Fit Text"));
  uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, text_format(11, c.at(7)));
  const FitTextButtonLayout l = fit_text_button_layout(ImGui::GetCursorScreenPos(), text->width, rtl);
  // The parts are the toolkit's ("split", label) and ("splitseg", label),
  // so they and the menu's open state change with the interface language.
  ImGui::PushID(label.data(), label.data() + label.size());
  WidgetResponse main, segment;
  if (rtl) {
    segment = allocate("splitseg", l.segment_x1 - l.segment_x0, 21,
                       {.heard = uikit::AccessibleName::shown(tr(state, "Fitting"))});
    ImGui::SameLine(0, 0);
    main = allocate("split", l.main_x1 - l.main_x0, 21, {.heard = uikit::AccessibleName::shown(label)});
  } else {
    main = allocate("split", l.main_x1 - l.main_x0, 21, {.heard = uikit::AccessibleName::shown(label)});
    ImGui::SameLine(0, 0);
    segment = allocate("splitseg", l.segment_x1 - l.segment_x0, 21,
                       {.heard = uikit::AccessibleName::shown(tr(state, "Fitting"))});
  }
  if (main.hovered) dl->AddRectFilled(main.min, main.max, c.at(12));
  if (segment.hovered) dl->AddRectFilled(segment.min, segment.max, c.at(12));
  paint_icon(dl, l.icon_min, ImVec2(l.icon_min.x + 16, l.icon_min.y + 16), "fit-text", c.at(11));
  uikit::draw_bidi_text(window, dl, *text, ImVec2(l.label_x, std::round(l.min.y + 10.5f - text->height / 2)));
  const float cx = (segment.min.x + segment.max.x) / 2, cy = l.min.y + 10.5f;
  const ImVec2 chevron[3] = {{cx - 4, cy - 2}, {cx, cy + 2}, {cx + 4, cy - 2}};
  dl->AddPolyline(chevron, 3, c.at(11), ImDrawFlags_None, 1.0f);
  dl->AddRect(l.min, l.max, c.at(23));
  const float divider = rtl ? segment.max.x : segment.min.x;
  dl->AddLine(ImVec2(divider, l.min.y), ImVec2(divider, l.max.y), c.at(23));
  control_tooltip(window, tr(state, "Fit frame height to text"), main.hovered);
  if (main.clicked) send(state, "object.textFrameOptions", json::Value::object({{"autoSize", "heightOnly"}}));
  ImGui::PushID("splitseg");
  if (segment.clicked) ImGui::OpenPopup("menu");
  hang_popup_below(segment, rtl);
  if (uikit::begin_menu_popup("menu")) {
    show_autosize_menu(state, window);
    ImGui::EndPopup();
  }
  ImGui::PopID();
  ImGui::PopID();
}

// The family face; its popup is the shared family picker.
void font_family_face(AppState& state, uikit::Window& window, const std::string& family, bool rtl) {
  const std::vector<FontFamilyEntry>& families = font_family_list(state);
  const bool english = state.engine.prefs.show_font_names_in_english;
  // Named for what it picks; the family it shows is its value.
  const std::string shown = font_family_access_label(families, family, english);
  const WidgetResponse face =
      combo_button_face(window, "tb_family", uikit::AccessibleName(tr(state, "Font Family")), shown, 150, 21, rtl, shown);
  if (face.clicked) ImGui::OpenPopup("tb_family_popup");
  if (rtl)
    ImGui::SetNextWindowPos(ImVec2(face.max.x, face.max.y), ImGuiCond_Appearing, ImVec2(1, 0));
  else
    ImGui::SetNextWindowPos(ImVec2(face.min.x, face.max.y), ImGuiCond_Appearing);
  if (uikit::begin_menu_popup("tb_family_popup")) {
    if (auto picked = show_font_family_combo(state, window, families, family, 150))
      apply_font_family_to_selection(state, *picked);
    ImGui::EndPopup();
  }
}

void task_bar_text_controls(AppState& state, uikit::Window& window, bool editing) {
  const BarColors c = bar_colors(window);
  const bool rtl = right_to_left_language(state.ui.language);
  std::vector<Control> controls;
  if (!editing) {
    controls.push_back([&] { fit_text_button(state, window, rtl); });
    controls.push_back([&] { task_bar_separator(window); });
  }
  auto attrs = run_command_from_gui(state, "type.selectionAttrs", json::Value::empty_object());
  if (!attrs || !attrs->is_object()) {
    place_controls(controls, rtl);
    return;
  }
  const json::Value& chars = (*attrs)["chars"];
  const json::Value& para = (*attrs)["para"];
  // The family from the interface's font list, its style from the
  // family's own styles.
  const std::string family(chars["fontFamily"].get_string().value_or(""));
  controls.push_back([&] { font_family_face(state, window, family, rtl); });
  const std::string style(chars["fontStyle"].get_string().value_or(""));
  const std::vector<std::string> styles = family.empty() ? std::vector<std::string>() : font_family_styles(state, family);
  controls.push_back([&] {
    std::optional<std::size_t> current;
    if (auto it = std::find(styles.begin(), styles.end(), style); it != styles.end())
      current = static_cast<std::size_t>(it - styles.begin());
    if (auto picked = dropdown_select(window, "tb_style", uikit::AccessibleName(tr(state, "Font Style")),
                                      style.empty() ? "\u2014" : style, styles, current, 90, rtl))
      send(state, "type.char", json::Value::object({{"attrs", json::Value::object({{"fontStyle", styles[*picked]}})}}));
  });
  // The size: its icon before the field, in reading order.
  controls.push_back([&] {
    auto icon = [&] {
      WidgetResponse size_icon = allocate_space(18, 18);
      paint_icon(ImGui::GetWindowDrawList(), size_icon.min, size_icon.max, "font-size", c.at(11));
      uikit::region({.name = "tb_size_icon"}, size_icon.min, size_icon.max);
    };
    auto field = [&] {
      SpinFieldSpec size;
      if (chars["size"].is_number()) size.value = chars["size"].get_f64();
      size.id_source = "tb_size";
      size.name = tr(state, "Font Size");
      size.presets = {6, 8, 9, 10, 11, 12, 14, 18, 24, 30, 36, 48, 60, 72};
      size.format = NumberFormat{" pt", 2};
      size.min = 0.1;
      size.max = 1296;
      size.width = 70;
      size.spin_buttons = false;
      size.mirrored = rtl;
      const SpinResult set_size = spin_field(window, size, uikit::AccessibleName(size.name));
      if (const auto* set = std::get_if<SpinSet>(&set_size))
        send(state, "type.char",
             json::Value::object(
                 {{"attrs", json::Value::object({{"size", std::isfinite(set->value) ? json::Value(set->value)
                                                                                    : json::Value()}})}}));
    };
    const Control parts[] = {icon, field};
    place_controls(parts, rtl);
  });
  controls.push_back([&] { task_bar_separator(window); });
  const doc::Document* d = active_document(state);
  const std::string fill(chars["fill"].get_string().value_or("[Black]"));
  if (d)
    controls.push_back([&] {
      if (auto picked = swatch_chip(state, window, *d, "fill", "Fill", fill, false))
        send(state, "type.char", json::Value::object({{"attrs", json::Value::object({{"fill", *picked}})}}));
    });
  controls.push_back([&] {
    const std::string_view align = para["align"].get_string().value_or("left");
    const char* icon = align == "right"    ? "palign-right"
                       : align == "center" ? "palign-center"
                       : (align == "leftJustified" || align == "rightJustified" || align == "fullyJustified" ||
                          align == "centerJustified")
                           ? "palign-justify-left"
                           : "palign-left";
    const WidgetResponse button = icon_action_button(window, "tb_align", icon, tr(state, "Paragraph alignment"), 23, 21);
    if (button.clicked) ImGui::OpenPopup("paragraph_alignment_menu");
    hang_popup_below(button, rtl);
    if (uikit::begin_menu_popup("paragraph_alignment_menu")) {
      show_paragraph_align_menu(state, window, para["align"].get_string().value_or(""));
      ImGui::EndPopup();
    }
  });
  controls.push_back([&] {
    if (icon_action_button(window, "tb_frame_options", "frame-options", tr(state, "Text Frame Options"), 23,
                           21)
            .clicked)
      state.dialog = new_dialog(state, "textFrameOptions", json::Value::empty_object());
  });
  place_controls(controls, rtl);
}

struct GripHeld {
  bool held = false;
};

// The id of one part of the bar: `text` hashed with the view, so that each
// view of a split window has a bar of its own with its own remembered
// width. Each native window has a toolkit context of its own, which keeps
// the windows' bars apart.
ImGuiID task_bar_id(std::string_view text, int view) {
  return ImHashData(&view, sizeof view, ImHashStr(text.data(), text.size()));
}

// Whether the pointer is over the bare canvas (or over no window at all)
// rather than over a panel, a popup or the bar itself.
bool pointer_over_bare_canvas() {
  const ImGuiWindow* over = ImGui::GetCurrentContext()->HoveredWindow;
  return !over || is_canvas_window(over->RootWindow->ID);
}

void task_bar_more_button(AppState& state, uikit::Window& window, ImVec2 offset) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate("tb_more", 22, 21, {.heard = uikit::AccessibleName::shown(tr(state, "More Options"))});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (r.hovered) dl->AddRectFilled(r.min, r.max, c.at(12), 2);
  const float cy = (r.min.y + r.max.y) / 2;
  for (float dx : {4.0f, 11.0f, 18.0f}) dl->AddCircleFilled(ImVec2(r.min.x + dx, cy), 1.8f, c.at(11));
  control_tooltip(window, tr(state, "More Options"), r.hovered);
  if (r.clicked) ImGui::OpenPopup("task_bar_more");
  hang_popup_below(r, window.right_to_left());
  if (uikit::begin_menu_popup("task_bar_more")) {
    show_task_bar_options_menu(state, window, offset);
    ImGui::EndPopup();
  }
}

}  // namespace

FitTextButtonLayout fit_text_button_layout(ImVec2 at, float label_width, bool rtl) {
  FitTextButtonLayout l;
  const float w = label_width + 52;
  l.min = at;
  l.max = ImVec2(at.x + w, at.y + 21);
  if (rtl) {
    l.segment_x0 = at.x;
    l.segment_x1 = at.x + 18;
    l.main_x0 = at.x + 18;
    l.main_x1 = at.x + w;
    l.icon_min = ImVec2(at.x + w - 5 - 16, at.y + 2.5f);
    l.label_x = at.x + w - 26 - label_width;
  } else {
    l.main_x0 = at.x;
    l.main_x1 = at.x + w - 18;
    l.segment_x0 = at.x + w - 18;
    l.segment_x1 = at.x + w;
    l.icon_min = ImVec2(at.x + 5, at.y + 2.5f);
    l.label_x = at.x + 26;
  }
  return l;
}

ImVec2 task_bar_position(const ImRect& s, const ImRect& c, float w, std::optional<std::array<float, 2>> pin) {
  const float h = kTaskBarHeight;
  if (pin) {
    auto axis = [](float lo, float hi, float p, float size) { return std::max(std::min(lo + p, hi - size - kMargin), lo + kMargin); };
    return ImVec2(axis(c.Min.x, c.Max.x, (*pin)[0], w), axis(c.Min.y, c.Max.y, (*pin)[1], h));
  }
  const float left = c.Min.x + kMargin;
  const float right = std::max(c.Max.x - w - kMargin, left);
  const float x = std::clamp((s.Min.x + s.Max.x) / 2 - w / 2, left, right);
  float y = s.Max.y + kGap;
  if (y + h > c.Max.y - kMargin) y = std::max(s.Min.y - kGap - h, c.Min.y + kMargin);
  if (y + h > c.Max.y - 4) y = c.Max.y - 44;
  return ImVec2(x, y);
}

std::array<float, 2> task_bar_drag_pin(ImVec2 p, ImVec2 d, float w, const ImRect& c) {
  const float x = std::max(std::min(p.x + d.x, c.Max.x - w - kMargin), c.Min.x + kMargin) - c.Min.x;
  const float y = std::max(std::min(p.y + d.y, c.Max.y - kTaskBarHeight - kMargin), c.Min.y + kMargin) - c.Min.y;
  return {x, y};
}

namespace {

// One frame's bar: where it stands and what it shows.
struct TaskBarFrame {
  ImGuiID grip_id = 0;
  ImVec2 at;      // on the screen
  ImVec2 offset;  // from the canvas's corner
  float width = 0;
  ImRect canvas;
  bool editing = false;  // text is edited, not objects selected
};

// The grip: dragging it pins the bar where it is dropped.
void task_bar_grip(AppState& state, uikit::Window& window, const TaskBarFrame& bar, GripHeld& held, float top) {
  const BarColors c = bar_colors(window);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + 8));
  ImGui::PushID(static_cast<int>(bar.grip_id));
  // Dragged, not pressed: it takes the focus and nothing else.
  uikit::invisible_button(uikit::made_as({.name = "tb_grip"}, uikit::kind::icon_label()),
                          uikit::AccessibleName(tr(state, "Move")), "grip", ImVec2(12, 20));
  const bool grip_hovered = ImGui::IsItemHovered(), grip_active = ImGui::IsItemActive();
  held.held = grip_active;
  const ImVec2 g0 = ImGui::GetItemRectMin(), g1 = ImGui::GetItemRectMax();
  ImGui::PopID();
  paint_icon(ImGui::GetWindowDrawList(), g0, g1, "grip", grip_hovered || grip_active ? c.at(8) : c.at(11));
  if (grip_hovered || grip_active) window.set_frame_cursor(grip_active ? uikit::Cursor::grabbing : uikit::Cursor::grab);
  if (grip_active && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    const std::array<float, 2> p = task_bar_drag_pin(bar.at, d, bar.width, bar.canvas);
    send(state, "window.taskBarPin",
         json::Value::object({{"at", json::Value::array({json::finite_or_null(p[0]), json::finite_or_null(p[1])})}}));
  }
}

// The text controls while text is edited or one text frame is selected,
// else the object controls.
void task_bar_selection_controls(AppState& state, uikit::Window& window, bool editing, float top) {
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + 7.5f));
  const std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
  ImGui::BeginGroup();
  if (editing)
    task_bar_text_controls(state, window, true);
  else if (summary && summary->count == 1 && summary->first_is_text_frame)
    task_bar_text_controls(state, window, false);
  else
    task_bar_object_controls(state, window);
  ImGui::EndGroup();
}

// The bar's row inside its window: the grip, the controls and More
// Options; in Arabic and Hebrew the grip is at the right end and More
// Options at the left.
void task_bar_row(AppState& state, uikit::Window& window, const TaskBarFrame& bar, GripHeld& held) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
  const float top = ImGui::GetCursorScreenPos().y;
  auto grip = [&] { task_bar_grip(state, window, bar, held, top); };
  auto controls = [&] { task_bar_selection_controls(state, window, bar.editing, top); };
  auto more = [&] {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + 7.5f));
    task_bar_more_button(state, window, bar.offset);
  };
  const Control task_bar_row[] = {grip, controls, more};
  place_controls(task_bar_row, right_to_left_language(state.ui.language));
  // The row is the bar's height from its top (the controls' line starts
  // 7.5 lower) and ends 4 after the last control.
  ImGui::SameLine(0, 4);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
  ImGui::Dummy(ImVec2(0, kTaskBarHeight));
  ImGui::PopStyleVar();
}

// The bar's window, at `bar.at` and as wide as its row, with its shadow.
void task_bar_window(AppState& state, uikit::Window& window, const std::string& area_id, const TaskBarFrame& bar,
                     GripHeld& held) {
  const BarColors c = bar_colors(window);
  ImGui::SetNextWindowPos(bar.at);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, kTaskBarHeight));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, c.at(2));
  ImGui::PushStyleColor(ImGuiCol_Border, c.at(22));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  const bool open = ImGui::Begin(area_id.c_str(), nullptr, flags);
  if (open) {
    // A soft shadow under the bar, on the canvas below it.
    uikit::shadow_current_window(window.widget_store(), uikit::Shadow{ImVec2(0, 2), 8, 0, IM_COL32(0, 0, 0, 80)});
    // Its border is the bar's own colour, not the windows' outline.
    uikit::keep_window_outline(window.widget_store());
    uikit::describe_window(window.widget_store(), uikit::kind::pane(), tr(state, "Task Bar"));
  }
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  if (open) task_bar_row(state, window, bar, held);
  // Placed with the width it had, the bar settles in the next frame when
  // its width changed (its first frames, other controls): that frame is
  // asked for, or the bar would stay where the old width put it until the
  // next input.
  const ImGuiWindow* drawn = ImGui::GetCurrentWindow();
  if (drawn->Size.x > 1 && drawn->Size.x != bar.width) window.request_repaint();
  ImGui::End();
}

}  // namespace

void show_task_bar(AppState& state, uikit::Window& window, const ImRect& selection, const ImRect& canvas, int view,
                   bool focused) {
  if (!state.ui.task_bar) return;
  TaskBarFrame bar;
  bar.grip_id = task_bar_id("task_bar_grip", view);
  bar.canvas = canvas;
  const std::string area_id = fmt::format("task_bar##{:08x}", task_bar_id("task_bar", view));
  // Whether the grip was being dragged in the last frame: a press on the
  // bare canvas hides the bar until its release, a drag of the grip not.
  GripHeld& held = window.widget_store().get<GripHeld>(bar.grip_id);
  if (ImGui::IsAnyMouseDown() && !held.held && pointer_over_bare_canvas()) return;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return;
  bar.editing = slot->selection.text.has_value();
  if (!bar.editing && slot->selection.items.empty()) return;

  bar.width = 420;
  if (ImGuiWindow* last = ImGui::FindWindowByName(area_id.c_str()); last && last->Size.x > 1) bar.width = last->Size.x;
  // A canvas too narrow for the bar and its margins shows none: it stood
  // over the dock beside the canvas (at 900 points the text controls are
  // wider than the canvas), covering the dock's controls.
  if (bar.width + 2 * kMargin > canvas.GetWidth()) return;
  std::optional<std::array<float, 2>> pin;
  if (state.ui.task_bar_pin) pin = std::array<float, 2>{(*state.ui.task_bar_pin)[0], (*state.ui.task_bar_pin)[1]};
  bar.at = task_bar_position(selection, canvas, bar.width, pin);
  bar.offset = ImVec2(bar.at.x - canvas.Min.x, bar.at.y - canvas.Min.y);
  if (focused) state.transients.task_bar_last_offset = UiPoint{bar.offset.x, bar.offset.y};

  // The second view's bar lists its widgets apart from the first's, so
  // that with both shown (a split window) each is found by its own name.
  std::optional<uikit::RecordedNamePrefix> apart;
  if (view != 0) apart.emplace("second_");
  task_bar_window(state, window, area_id, bar, held);
}

std::optional<ImRect> selection_screen_rect(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const CanvasView* view = active_view(state);
  if (!slot || !view || !state.canvas_rect) return std::nullopt;
  // While text is edited with no object selected, the frame that holds the
  // caret stands for the selection.
  if (slot->selection.items.empty()) {
    if (!slot->selection.text || !state.caret_frame_rect) return std::nullopt;
    const ScreenRect& f = *state.caret_frame_rect;
    return ImRect(ImVec2(f.x0, f.y0), ImVec2(f.x1, f.y1));
  }
  const doc::Document& d = *slot->document;
  const ViewTransform t = make_view_transform(*view, *state.canvas_rect);
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  std::optional<ImRect> out;
  for (std::uint64_t raw : slot->selection.items) {
    const ItemId id(raw);
    std::optional<doc::ItemRef> item = doc::item_by_id(d, id);
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(d, id);
    if (!item || !loc) continue;
    auto placed = std::find_if(layout.begin(), layout.end(),
                               [&](const engine::SpreadPlacement& p) { return p.spread == loc->spread; });
    if (placed == layout.end()) continue;
    const Box b =
        doc::item_bounds(**item).transformed(doc::item_parent_transform(d, *loc)).transformed(placed->transform);
    for (Point corner : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
      const ScreenPoint s = canvas_to_screen_point(t, corner);
      if (!out)
        out = ImRect(ImVec2(s.x, s.y), ImVec2(s.x, s.y));
      else
        out->Add(ImVec2(s.x, s.y));
    }
  }
  return out;
}

void show_task_bar_over_canvas(AppState& state, uikit::Window& window) {
  // The preview and presentation modes show the pages as they print: no
  // bar over them.
  const bool page_only =
      state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  // The view being drawn (the split view draws each pane's in turn, the
  // second document window its own); only the focused one keeps the bar's
  // offset.
  const int view = state.window_in_use;
  const bool focused = view == (state.transients.secondary_view_active ? 1 : 0);
  if (!state.canvas_rect || page_only) {
    if (focused) state.transients.task_bar_last_offset.reset();
    return;
  }
  const ScreenRect& c = *state.canvas_rect;
  const ImRect canvas(ImVec2(c.x0, c.y0), ImVec2(c.x1, c.y1));
  std::optional<ImRect> selection = selection_screen_rect(state);
  if (!selection || !selection->Overlaps(canvas)) {
    if (focused) state.transients.task_bar_last_offset.reset();
    return;
  }
  show_task_bar(state, window, *selection, canvas, view, focused);
}

}  // namespace qw::desktop
