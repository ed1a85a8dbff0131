#include "qw/desktop/widgets/tools_panel.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/color/swatch.hpp"
#include "qw/color/swatches.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/popup_menus.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/tool.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

constexpr ImU32 kSeparator = IM_COL32(0x4c, 0x4b, 0x4b, 0xff);
// The fill and stroke proxy: two squares of 19.5 points, the stroke's 10
// right of and below the fill's, in a block 30 points wide. The
// default-colours button sits at the block's left above it, the swap
// button, 11 square, at its right.
constexpr float kProxySquare = 19.5f;
constexpr float kStrokeOffset = 10;
constexpr float kProxyWidth = 30;
constexpr float kSwapSize = 11;
constexpr float kSlimScrollbar = 4;  // the scroll bar of a column of buttons, clear of them

std::string_view active_tool(const AppState& state) {
  return state.engine.tool ? state.engine.tool->id() : std::string_view("selection");
}

std::uint64_t text_id(std::string_view text) { return ImHashStr(text.data(), text.size()); }

float snap(float v) { return std::round(v * 32.0f) / 32.0f; }

void corner_triangle(ImDrawList* dl, ImVec2 max, ImU32 colour) {
  dl->AddTriangleFilled(ImVec2(max.x - 2, max.y - 2), ImVec2(max.x - 6, max.y - 2), ImVec2(max.x - 2, max.y - 6),
                        colour);
}

void highlight(ImDrawList* dl, const WidgetResponse& r, const BarColors& c) {
  dl->AddRectFilled(r.min, r.max, c.at(24), 2);
  dl->AddRect(r.min, r.max, c.at(25), 2);
}

// A line at `top`, 6 points in from each side; it takes no room of its own.
void separator(ImDrawList* dl, float left, float right, float top) {
  const float y = snap(top);
  dl->AddLine(ImVec2(snap(left + 6), y + 0.5f), ImVec2(snap(right - 6), y + 0.5f), kSeparator);
}

void run(AppState& state, std::string_view id, json::Value params = json::Value::empty_object()) {
  // The footer drops what its clicks answer: engine errors reach the
  // status line through the command path.
  (void)run_command_from_gui(state, id, std::move(params));
}

struct ApplyEntry {
  const char* label;
  const char* action;
};
constexpr ApplyEntry kApplyEntries[] = {
    {"Apply Color (,)", "color.applyColor"},
    {"Apply Gradient (.)", "color.applyGradient"},
    {"Apply None (/)", "color.applyNone"},
};

void paint_apply_chip(ImDrawList* dl, ImVec2 min, ImVec2 max, int entry, std::optional<ImU32> last, ImU32 outline) {
  const ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  const ImVec2 a(c.x - 6.5f, c.y - 6.5f), b(c.x + 6.5f, c.y + 6.5f);
  if (entry == 0)
    dl->AddRectFilled(a, b, last.value_or(IM_COL32(0, 0, 0, 255)));
  else if (entry == 1)
    paint_fill_chip(dl, a, b, FillPreview{std::nullopt, std::pair{IM_COL32(255, 255, 255, 255), IM_COL32(0, 0, 0, 255)}});
  else
    paint_fill_chip(dl, a, b, FillPreview{});
  dl->AddRect(a, b, outline, 0, 0, 0.5f);
}

void open_colour_picker(AppState& state, bool stroke, std::string_view proxy_name) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  std::string name(proxy_name);
  if (slot && slot->selection.text) {
    auto attrs = run_command_from_gui(state, "type.selectionAttrs", json::Value::empty_object());
    if (attrs) name = std::string((*attrs)["chars"][stroke ? "stroke" : "fill"].get_string().value_or("[None]"));
  }
  state.dialog = new_dialog(state, "colorPicker",
                            json::Value::object({{"target", stroke ? "stroke" : "fill"},
                                                 {"hex", swatch_hex(active_document(state), name)},
                                                 {"text", selection_queries(state).selection_involves_text(state)}}));
}

// The stroke square from `s0` to `s1`: a frame of the stroke's colour
// round an inner square (5.5 in) of the background, or the chip of no
// colour under it without one; outlined last.
void paint_stroke_proxy(ImDrawList* dl, std::optional<ImU32> stroke, ImVec2 s0, ImVec2 s1, ImU32 background,
                        ImU32 outline) {
  const ImVec2 i0(s0.x + 5.5f, s0.y + 5.5f), i1(s1.x - 5.5f, s1.y - 5.5f);
  if (stroke) {
    dl->AddRectFilled(s0, s1, *stroke);
    dl->AddRectFilled(i0, i1, background);
    dl->AddRect(i0, i1, outline);
  } else {
    paint_fill_chip(dl, s0, s1, FillPreview{});
    dl->AddRectFilled(i0, i1, background);
  }
  dl->AddRect(s0, s1, outline);
}

void proxy_row(AppState& state, uikit::Window& window, const BarColors& c, float x0, std::string_view fill_name,
               std::string_view stroke_name) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const doc::Document* d = active_document(state);
  const float y1 = ImGui::GetCursorScreenPos().y;
  const ImVec2 f0(x0, y1), f1(x0 + kProxySquare, y1 + kProxySquare);
  const ImVec2 s0(x0 + kStrokeOffset, y1 + kStrokeOffset), s1(s0.x + kProxySquare, s0.y + kProxySquare);
  const FillPreview fill = swatch_fill_preview(d, fill_name);
  const FillPreview stroke_preview = swatch_fill_preview(d, stroke_name);
  const std::optional<ImU32> stroke = stroke_preview.solid;
  auto paint_fill = [&] {
    paint_fill_chip(dl, f0, f1, fill);
    dl->AddRect(f0, f1, c.at(22));
  };
  auto paint_stroke = [&] { paint_stroke_proxy(dl, stroke, s0, s1, c.at(2), c.at(22)); };
  if (state.transients.stroke_front) {
    paint_fill();
    paint_stroke();
  } else {
    paint_stroke();
    paint_fill();
  }
  // The toolkit hands a point where two items overlap to the one asked
  // first: the stroke square is asked before the fill square, so that it
  // takes the overlap, and which square is on top there decides below.
  ImGui::SetCursorScreenPos(s0);
  // Each square named by its tooltip, the one in front selected.
  const std::string_view stroke_tip = tr(state, "Stroke (X)"), fill_tip = tr(state, "Fill (X)");
  WidgetResponse on_stroke = allocate("proxy_stroke", kProxySquare, kProxySquare,
                                      {.heard = uikit::AccessibleName::shown(stroke_tip),
                                       .kind = uikit::kind::choice_button(state.transients.stroke_front)});
  control_tooltip(window, stroke_tip, on_stroke.hovered);
  ImGui::SetCursorScreenPos(f0);
  WidgetResponse on_fill = allocate("proxy_fill", kProxySquare, kProxySquare,
                                    {.heard = uikit::AccessibleName::shown(fill_tip),
                                     .kind = uikit::kind::choice_button(!state.transients.stroke_front)});
  control_tooltip(window, fill_tip, on_fill.hovered);
  const ImVec2 m = ImGui::GetIO().MousePos;
  const bool in_fill = m.x >= f0.x && m.x <= f1.x && m.y >= f0.y && m.y <= f1.y;
  if (on_fill.clicked || on_stroke.clicked)
    state.transients.stroke_front = stroke_front_after_click(state.transients.stroke_front, on_fill.clicked, on_stroke.clicked, in_fill);
  if (on_fill.double_clicked || on_stroke.double_clicked) {
    const bool target_stroke = on_fill.double_clicked && on_stroke.double_clicked ? state.transients.stroke_front
                                                                                     : on_stroke.double_clicked;
    open_colour_picker(state, target_stroke, target_stroke ? stroke_name : fill_name);
  }
  ImGui::SetCursorScreenPos(ImVec2(x0, y1));
  ImGui::Dummy(ImVec2(kProxyWidth, 31));
}

}  // namespace

ToolsColumns tools_columns(bool double_column, std::optional<float> single_column_height, float available_height) {
  ToolsColumns out;
  if (double_column) {
    out.columns = 2;
  } else if (single_column_height && *single_column_height > available_height) {
    out.columns = 2;
    out.does_not_fit = true;
  }
  out.width = 24.0f * static_cast<float>(1 << (out.columns - 1)) + 8 + static_cast<float>(out.columns - 1) * 4 + 8;
  return out;
}

WidgetResponse tool_button(uikit::Window& window, std::string_view id, std::string_view icon, bool selected,
                           std::string_view tooltip) {
  const BarColors c = bar_colors(window);
  // A selectable button with its selected state, named by its tooltip.
  WidgetResponse r = allocate(
      id, 24, 24, {.heard = uikit::AccessibleName::shown(tooltip), .kind = uikit::kind::choice_button(selected)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  const ImVec2 h0(centre.x - 14, centre.y - 10), h1(centre.x + 14, centre.y + 10);
  if (selected) {
    dl->AddRectFilled(h0, h1, c.at(24), 2);
    dl->AddRect(h0, h1, c.at(25), 2);
    uikit::record_drawn_states(id, uikit::access_state::selected);
  } else if (r.hovered) {
    dl->AddRectFilled(h0, h1, c.at(12), 2);
  }
  paint_icon(dl, ImVec2(centre.x - 8.5f, centre.y - 8.5f), ImVec2(centre.x + 8.5f, centre.y + 8.5f), icon,
             selected ? c.palette[kPaletteStrongText] : c.palette[kPaletteIcon]);
  control_tooltip(window, tooltip, r.hovered);
  return r;
}

bool stroke_front_after_click(bool stroke_front, bool on_fill, bool on_stroke, bool in_fill) {
  if (stroke_front) return !on_fill;
  if (on_stroke) return !in_fill;
  return false;
}

int active_apply_entry(const doc::Document* document, std::string_view front) {
  if (!document) return 0;
  if (front == color::kSwatchNone) return 2;
  for (const color::Swatch& s : document->swatches)
    if (s.name == front) return s.value.kind() == color::SwatchKind::kGradient ? 1 : 0;
  return 0;
}

FillPreview swatch_fill_preview(const doc::Document* document, std::string_view swatch) {
  if (!document) return {};
  const std::vector<Rgb8> colours = swatch_preview_colors(*document, swatch, 1.0f);
  return fill_preview_of(colours, colours.size() == 2);
}

std::string swatch_hex(const doc::Document* document, std::string_view swatch) {
  if (!document) return "#000000";
  std::optional<color::Color> c = color::resolve_swatch_color(document->swatches, swatch, 1.0f);
  if (!c) return "#000000";
  const std::vector<Rgb8> rgb = swatch_preview_colors(*document, swatch, 1.0f);
  if (rgb.empty()) return "#000000";
  return fmt::format("#{:02x}{:02x}{:02x}", rgb[0][0], rgb[0][1], rgb[0][2]);
}

// A click while the popup is open lands outside it: the toolkit closes the
// popup at the press, and the button, covered by the popup then, takes no
// click; so one click opens and the next closes.
void view_options_button(AppState& state, uikit::Window& window, ImU32 icon_colour) {
  constexpr const char* kPopup = "view_options_menu";
  WidgetResponse r = tool_button(window, "view_options", "view-options", false, tr(state, "View Options"));
  ImGui::GetWindowDrawList()->AddTriangleFilled(ImVec2(r.max.x - 4, r.max.y - 4), ImVec2(r.max.x - 8, r.max.y - 4),
                                                ImVec2(r.max.x - 4, r.max.y - 8), icon_colour);
  if (r.clicked && !ImGui::IsPopupOpen(kPopup)) ImGui::OpenPopup(kPopup);
  ImGui::SetNextWindowPos(ImVec2(r.max.x + 4, r.min.y));
  if (uikit::begin_menu_popup(kPopup)) {
    // The footer's rows touch; the menu's entries keep the menus' spacing.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, uikit::unpushed_item_spacing());
    if (bar_services(state).view_options_menu) bar_services(state).view_options_menu(state, window);
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
}

namespace {

// Where the footer is drawn: its left edge and width, the left of the
// proxy block centred in it, its centre, and whether the panel has two
// columns.
struct FooterPlace {
  float left = 0;
  float width = 0;
  float proxy_left = 0;
  float centre = 0;
  bool two_columns = false;
};

// What the footer draws with: the bars' colours, the icon colour among
// them, and the window's draw list.
struct FooterPaint {
  BarColors c;
  ImU32 icon = 0;
  ImDrawList* dl = nullptr;
};

// The default-colours button and the swap button above the proxy.
void default_and_swap_row(AppState& state, uikit::Window& window, const FooterPlace& at, const FooterPaint& p) {
  const float x0 = at.proxy_left;
  const float swap_left = x0 + kProxyWidth - kSwapSize;
  const float y = ImGui::GetCursorScreenPos().y;
  paint_icon(p.dl, ImVec2(x0, y), ImVec2(x0 + 10, y + 10), "default-colors", p.icon);
  ImGui::SetCursorScreenPos(ImVec2(x0, y));
  const std::string_view default_tip = tr(state, "Default Fill and Stroke (D)");
  WidgetResponse def = allocate("proxy_default", 10, 10, {.heard = uikit::AccessibleName::shown(default_tip)});
  control_tooltip(window, default_tip, def.hovered);
  if (def.clicked) run(state, "color.defaultFillStroke");
  paint_icon(p.dl, ImVec2(swap_left, y), ImVec2(swap_left + kSwapSize, y + kSwapSize), "swap", p.icon);
  ImGui::SetCursorScreenPos(ImVec2(swap_left, y));
  const std::string_view swap_tip = tr(state, "Swap Fill and Stroke (Shift+X)");
  WidgetResponse swap =
      allocate("proxy_swap_btn", kSwapSize, kSwapSize, {.heard = uikit::AccessibleName::shown(swap_tip)});
  control_tooltip(window, swap_tip, swap.hovered);
  if (swap.clicked) run(state, "color.swapFillStroke");
  ImGui::SetCursorScreenPos(ImVec2(at.left, y + kSwapSize + 2));
}

// Whether formatting affects the container or the text: two buttons, the
// one in force highlighted.
void formatting_buttons(AppState& state, uikit::Window& window, const FooterPlace& at, const FooterPaint& p,
                        bool text_involved) {
  const float y = ImGui::GetCursorScreenPos().y;
  const bool text_active = text_involved || state.ui.formatting_affects_text;
  for (int i = 0; i < 2; ++i) {
    ImGui::SetCursorScreenPos(ImVec2(at.proxy_left - 1 + static_cast<float>(i) * 18, y));
    const bool active = (i == 1) == text_active;
    const std::string_view tip =
        tr(state, i == 0 ? "Formatting affects container (J)" : "Formatting affects text (J)");
    WidgetResponse r =
        allocate(fmt::format("proxy_fmt{}", i), 13, 13,
                 {.heard = uikit::AccessibleName::shown(tip), .kind = uikit::kind::choice_button(active)});
    if (active) {
      highlight(p.dl, r, p.c);
      uikit::record_drawn_states(fmt::format("proxy_fmt{}", i), uikit::access_state::selected);
    }
    paint_icon(p.dl, ImVec2(r.min.x + 1.5f, r.min.y + 1.5f), ImVec2(r.max.x - 1.5f, r.max.y - 1.5f),
               i == 0 ? "format-container" : "format-text", active ? p.c.palette[kPaletteStrongText] : p.icon);
    control_tooltip(window, tip, r.hovered);
    if (r.clicked) run(state, "app.formattingAffectsText", json::Value::object({{"on", i == 1}}));
  }
  ImGui::SetCursorScreenPos(ImVec2(at.left, y + 13 + 5));
}

// Apply Color, Gradient and None: three buttons in two columns, else one
// showing the entry in force with the others in its context menu.
void apply_buttons(AppState& state, uikit::Window& window, const FooterPlace& at, const FooterPaint& p,
                   const std::string& fill_name, const std::string& stroke_name) {
  const doc::Document* d = active_document(state);
  const float y = ImGui::GetCursorScreenPos().y;
  const int active_entry = active_apply_entry(d, state.transients.stroke_front ? stroke_name : fill_name);
  std::optional<ImU32> last;
  if (d) last = swatch_fill_preview(d, state.transients.last_color).solid;
  const float cy = y + 10.5f;
  if (at.two_columns) {
    for (int i = 0; i < 3; ++i) {
      ImGui::SetCursorScreenPos(ImVec2(at.centre + static_cast<float>(i - 1) * 19 - 9, cy - 9));
      const std::string_view tip = tr(state, kApplyEntries[i].label);
      WidgetResponse r =
          allocate(fmt::format("proxy_apply{}", i), 18, 18,
                   {.heard = uikit::AccessibleName::shown(tip), .kind = uikit::kind::choice_button(i == active_entry)});
      if (i == active_entry) {
        highlight(p.dl, r, p.c);
        uikit::record_drawn_states(fmt::format("proxy_apply{}", i), uikit::access_state::selected);
      }
      paint_apply_chip(p.dl, r.min, r.max, i, last, p.c.at(22));
      control_tooltip(window, tip, r.hovered);
      if (r.clicked) run(state, kApplyEntries[i].action);
    }
  } else {
    ImGui::SetCursorScreenPos(ImVec2(at.centre - 14, cy - 10.5f));
    const std::string_view tip = tr(state, kApplyEntries[active_entry].label);
    WidgetResponse r = allocate("proxy_apply", 28, 21, {.heard = uikit::AccessibleName::shown(tip)});
    highlight(p.dl, r, p.c);
    paint_apply_chip(p.dl, r.min, r.max, active_entry, last, p.c.at(22));
    corner_triangle(p.dl, r.max, p.icon);
    control_tooltip(window, tip, r.hovered);
    if (r.clicked) run(state, kApplyEntries[active_entry].action);
    if (r.secondary) ImGui::OpenPopup("apply_menu");
    if (uikit::begin_context_menu(window, "apply_menu")) {
      std::vector<CommandListEntry> entries;
      for (const ApplyEntry& e : kApplyEntries) entries.push_back({std::string(tr(state, e.label)), e.action});
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, uikit::unpushed_item_spacing());
      show_command_list_menu(state, window, entries);
      ImGui::PopStyleVar();
      ImGui::EndPopup();
    }
  }
  ImGui::SetCursorScreenPos(ImVec2(at.left, y + 21 + 6 + 4));
}

// A separator across the footer and the gap under it.
void footer_separator(const FooterPlace& at, const FooterPaint& p) {
  separator(p.dl, at.left, at.left + at.width, ImGui::GetCursorScreenPos().y);
  ImGui::SetCursorScreenPos(ImVec2(at.left, ImGui::GetCursorScreenPos().y + 5));
}

// Normal and Preview in two columns; in one, a single button that toggles
// Preview, the other modes in its context menu.
void screen_mode_buttons(AppState& state, uikit::Window& window, const FooterPlace& at, const FooterPaint& p) {
  const float y = ImGui::GetCursorScreenPos().y;
  const float my = y + 11;
  const float cx = at.centre;
  const bool preview_on = state.ui.screen_mode != ScreenMode::normal;
  static const ScreenModeEntry kModes[] = {
      {"Preview", "preview"}, {"Bleed", "bleed"}, {"Slug", "slug"}, {"Presentation", "presentation"}};
  auto mode_menu = [&](bool with_normal) {
    if (!uikit::begin_context_menu(window, "screen_mode_menu")) return;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, uikit::unpushed_item_spacing());
    if (with_normal) show_screen_mode_menu_with_normal(state, window, kModes);
    else show_screen_mode_menu(state, window, kModes);
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  };
  auto mode_icon = [&](const WidgetResponse& r, const char* icon, bool lit) {
    const ImVec2 m((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    paint_icon(p.dl, ImVec2(m.x - 7.5f, m.y - 7.5f), ImVec2(m.x + 7.5f, m.y + 7.5f), icon, lit ? p.c.palette[kPaletteStrongText] : p.icon);
  };
  if (at.two_columns) {
    ImGui::SetCursorScreenPos(ImVec2(cx - 15 - 14, my - 10.5f));
    WidgetResponse normal =
        allocate("screen_normal", 28, 21, {.heard = uikit::AccessibleName::shown(tr(state, "Normal"))});
    control_tooltip(window, tr(state, "Normal"), normal.hovered);
    ImGui::SetCursorScreenPos(ImVec2(cx + 15 - 14, my - 10.5f));
    WidgetResponse mode =
        allocate("screen_mode", 28, 21, {.heard = uikit::AccessibleName::shown(tr(state, "Preview"))});
    control_tooltip(window, tr(state, "Preview (W)"), mode.hovered);
    highlight(p.dl, preview_on ? mode : normal, p.c);
    mode_icon(normal, "screen-normal", !preview_on);
    mode_icon(mode, "screen-preview", preview_on);
    corner_triangle(p.dl, mode.max, p.icon);
    if (normal.clicked) run(state, "view.screenMode", json::Value::object({{"mode", "normal"}}));
    if (mode.clicked) run(state, "view.screenMode", json::Value::object({{"mode", "preview"}}));
    if (mode.secondary) ImGui::OpenPopup("screen_mode_menu");
    mode_menu(false);
  } else {
    ImGui::SetCursorScreenPos(ImVec2(cx - 14, my - 10.5f));
    WidgetResponse mode = allocate(
        "screen_mode", 28, 21, {.heard = uikit::AccessibleName::shown(tr(state, preview_on ? "Preview" : "Normal"))});
    highlight(p.dl, mode, p.c);
    mode_icon(mode, preview_on ? "screen-preview" : "screen-normal", true);
    corner_triangle(p.dl, mode.max, p.icon);
    control_tooltip(window, tr(state, preview_on ? "Preview (W)" : "Normal (W)"), mode.hovered);
    if (mode.clicked) run(state, "view.togglePreview");
    if (mode.secondary) ImGui::OpenPopup("screen_mode_menu");
    mode_menu(true);
  }
  ImGui::SetCursorScreenPos(ImVec2(at.left, y + 22));
}

}  // namespace

void show_tools_footer(AppState& state, uikit::Window& window, int columns, float width) {
  const BarColors c = bar_colors(window);
  const FooterPaint paint{c, c.palette[kPaletteIcon], ImGui::GetWindowDrawList()};
  const SelectionQueries& q = selection_queries(state);
  std::string fill_name = "[None]", stroke_name = "[Black]";
  if (std::optional<SelectionFillStroke> current = q.current_selection_fill_stroke(state)) {
    fill_name = current->fill.value_or("[None]");
    stroke_name = current->stroke.value_or("[None]");
  }
  FooterPlace at;
  at.left = ImGui::GetCursorScreenPos().x;
  at.width = width;
  at.proxy_left = at.left + (width - kProxyWidth) / 2;
  at.centre = at.left + width / 2;
  at.two_columns = columns == 2;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));

  default_and_swap_row(state, window, at, paint);
  proxy_row(state, window, c, at.proxy_left, fill_name, stroke_name);
  ImGui::SetCursorScreenPos(ImVec2(at.left, ImGui::GetCursorScreenPos().y + 3));
  formatting_buttons(state, window, at, paint, q.selection_involves_text(state));
  apply_buttons(state, window, at, paint, fill_name, stroke_name);
  footer_separator(at, paint);
  ImGui::SetCursorScreenPos(ImVec2(at.centre - 12, ImGui::GetCursorScreenPos().y));
  view_options_button(state, window, paint.icon);
  ImGui::SetCursorScreenPos(ImVec2(at.left, ImGui::GetCursorScreenPos().y + 4));
  footer_separator(at, paint);
  screen_mode_buttons(state, window, at, paint);
  ImGui::Dummy(ImVec2(width, 0));
  ImGui::PopStyleVar();
}

namespace {

// What a row of a tool group's flyout lays out: the tool's label and its
// shortcut's key names, in the interface's language.
struct FlyoutRowTexts {
  uikit::BidiTextRef label, key;
};
FlyoutRowTexts flyout_row_texts(AppState& state, uikit::Window& window, const BarColors& c, const engine::ToolInfo& tool) {
  FlyoutRowTexts out;
  out.label = uikit::layout_bidi_text(window, tr(state, tool.name), text_format(12.5f, c.at(7)));
  if (tool.shortcut)
    out.key = uikit::layout_bidi_text(window, translate_key_names(window_language(window), *tool.shortcut),
                                      text_format(11.5f, c.at(9)));
  return out;
}

// The width a flyout row needs to show its label whole: 28 points before
// the label, then 6 on to the shortcut and 6 after it, or 4 without one.
float flyout_row_width(const FlyoutRowTexts& t) {
  return 28 + t.label->width + (t.key ? 6 + t.key->width + 6 : 4);
}

// One row of a tool group's flyout, `width` × 24: the tool's icon, its
// label and, at the right, its shortcut, a dot left of the row marking the
// active tool; true when clicked.
bool tool_flyout_row(AppState& state, uikit::Window& window, const BarColors& c, const engine::ToolInfo& tool,
                     bool active, float width) {
  const std::string id = "flyout_tool_" + std::string(tool.id);
  const std::string name(tr(state, tool.name));
  const WidgetResponse r = allocate(id, width, 24, {.heard = uikit::AccessibleName::shown(name)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (r.hovered) dl->AddRectFilled(r.min, r.max, c.at(12), 2);
  paint_icon(dl, ImVec2(r.min.x + 4, r.min.y + 3), ImVec2(r.min.x + 22, r.min.y + 21), tool.icon, c.palette[kPaletteIcon]);
  if (active) dl->AddCircleFilled(ImVec2(r.min.x - 2, r.min.y + 12), 2, c.at(14));
  const FlyoutRowTexts texts = flyout_row_texts(state, window, c, tool);
  float label_end = r.max.x - 4;
  if (texts.key) {
    uikit::draw_bidi_text(window, dl, *texts.key,
                          ImVec2(r.max.x - 6 - texts.key->width, std::round(r.min.y + 12 - texts.key->height / 2)));
    label_end = r.max.x - 6 - texts.key->width - 6;
  }
  // A label longer than the widest row the window has room for is cut
  // with "…" short of the shortcut.
  const uikit::BidiTextRef label = uikit::layout_truncated_label(window, name, text_format(12.5f, c.at(7)),
                                                                  std::max(label_end - (r.min.x + 28), 1.0f));
  uikit::draw_bidi_text(window, dl, *label, ImVec2(r.min.x + 28, std::round(r.min.y + 12 - label->height / 2)));
  return r.clicked;
}

// The tool cells: one per group in rows of `columns`, a separator ending
// the row; in two columns the content tools take a cell each.
// The 16-point button that switches between one and two columns, greyed
// and deaf while it is not `enabled`.
WidgetResponse tools_column_toggle_button(uikit::Window& window, bool enabled, int columns, std::string_view language) {
  ImGui::BeginDisabled(!enabled);
  const WidgetResponse r =
      icon_action_button(window, "tools_column_toggle", columns == 2 ? "double-chevron-left" : "double-chevron-right",
                         translate_ui_text(language, "Toggle double column"), 16, 16);
  ImGui::EndDisabled();
  return r;
}

// A tool group's flyout `flyout`, when open, at `at`: a row per tool, the
// active one marked; the tool picked.
std::optional<std::string> tool_group_flyout(AppState& state, uikit::Window& window, const BarColors& c,
                                             const std::string& flyout, ImVec2 at,
                                             std::span<const engine::ToolInfo> group, std::string_view current) {
  ImGui::SetNextWindowPos(at);
  if (!uikit::begin_menu_popup(flyout.c_str())) return std::nullopt;
  // Rows 210 wide, wider where a label in the interface's language needs
  // it to show whole ("Перетворити напрямну точку" was cut), as far as
  // the window is wide (the flyout is kept inside it).
  float width = 210;
  for (const engine::ToolInfo& t : group)
    width = std::max(width, std::ceil(flyout_row_width(flyout_row_texts(state, window, c, t))));
  const float room = static_cast<float>(window.width_points()) - 4 * uikit::kMenuMargin;
  width = std::max(210.0f, std::min(width, room));
  std::optional<std::string> picked;
  for (const engine::ToolInfo& t : group)
    if (tool_flyout_row(state, window, c, t, t.id == current, width)) {
      picked = std::string(t.id);
      ImGui::CloseCurrentPopup();
    }
  ImGui::EndPopup();
  return picked;
}

void show_tool_buttons(AppState& state, uikit::Window& window, const ToolsColumns& layout) {
  const int columns = layout.columns;
  const float width = layout.width;
  const BarColors c = bar_colors(window);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::string_view current = active_tool(state);
  std::optional<std::string> chosen;
  const float left = ImGui::GetCursorScreenPos().x;
  // The column toggle, greyed while two columns are used because one does
  // not fit.
  const float top = ImGui::GetCursorScreenPos().y + 3;
  ImGui::SetCursorScreenPos(ImVec2(left + width / 2 - 8, top));
  if (tools_column_toggle_button(window, !layout.does_not_fit, columns, state.ui.language).clicked && !layout.does_not_fit)
    state.ui.tools_double_column = !state.ui.tools_double_column;
  // Rows of 24-point buttons one point apart, as the column's item
  // spacing, after 2 points under the toggle.
  float y = top + 16 + 1 + 2;
  int in_row = 0;
  auto end_row = [&] {
    if (in_row > 0) y += 24 + 1;
    in_row = 0;
  };
  auto cell = [&](std::span<const engine::ToolInfo> group) {
    const engine::ToolInfo* shown = &group.front();
    bool selected = false;
    for (const engine::ToolInfo& t : group)
      if (t.id == current) {
        shown = &t;
        selected = true;
      }
    // 8 points in, the buttons of a row 4 apart: the panel's width is that
    // and 8 more on the other side.
    ImGui::SetCursorScreenPos(ImVec2(left + 8 + (24 + 4) * static_cast<float>(in_row), y));
    std::string tooltip(tr(state, shown->name));
    if (shown->shortcut) tooltip += fmt::format(" ({})", translate_key_names(state.ui.language, *shown->shortcut));
    const std::string id = "tool_" + std::string(shown->id);
    WidgetResponse r = tool_button(window, id, shown->icon, selected, tooltip);
    // The flyout mark: a triangle 3 in from the corner, its legs 4 long.
    if (group.size() > 1)
      dl->AddTriangleFilled(ImVec2(r.max.x - 3, r.max.y - 7), ImVec2(r.max.x - 3, r.max.y - 3),
                            ImVec2(r.max.x - 7, r.max.y - 3), c.palette[kPaletteIcon]);
    if (r.clicked) chosen = std::string(shown->id);
    if (r.double_clicked) {
      const std::string_view t = shown->id;
      // The transform tools open their command's form, as the Object menu
      // does: the command needs the amounts a person enters there.
      if (t == "selection") state.dialog = new_dialog(state, "cmd:transform.move", json::Value::empty_object());
      if (t == "rotate" || t == "scale" || t == "shear")
        state.dialog = new_dialog(state, "cmd:transform." + std::string(t), json::Value::empty_object());
      if (t == "polygon" || t == "polygonFrame") {
        // A failed query still opens the dialog, with its defaults.
        auto settings = engine::execute_command(state.engine, "tool.polygonSettings", json::Value::empty_object());
        state.dialog = new_dialog(state, "polygonSettings", settings ? *settings : json::Value());
      }
    }
    const std::string flyout = "flyout_" + std::string(group.front().id);
    const bool long_press = is_long_press(r.held, ImGui::GetIO().MouseDownDuration[ImGuiMouseButton_Left]);
    if ((r.secondary || long_press) && group.size() > 1 && !ImGui::IsPopupOpen(flyout.c_str()))
      ImGui::OpenPopup(flyout.c_str());
    // Held down, the button asks for frames until the hold opens the flyout.
    if (r.held && group.size() > 1) window.request_repaint_after(std::chrono::milliseconds(50));
    if (std::optional<std::string> picked =
            tool_group_flyout(state, window, c, flyout, ImVec2(r.max.x + 4, r.min.y), group, current))
      chosen = std::move(picked);
    if (++in_row >= columns) end_row();
  };
  for (const std::vector<engine::ToolInfo>& group : engine::tool_groups()) {
    if (group.empty()) {
      // A line where the next row would stand, and 5 points under it.
      end_row();
      separator(dl, left, left + width, y);
      y += 5;
      continue;
    }
    if (columns == 2 && group.front().id == "contentCollector") {
      for (const engine::ToolInfo& t : group) cell(std::span(&t, 1));
      continue;
    }
    cell(group);
  }
  end_row();
  ImGui::SetCursorScreenPos(ImVec2(left, y + 8));
  show_tools_footer(state, window, columns, width);
  if (chosen && *chosen != current) run(state, "tool.select", json::Value::object({{"tool", *chosen}}));
}

}  // namespace

void show_tools_panel(AppState& state, uikit::Window& window, ImRect& region) {
  const BarColors c = bar_colors(window);
  uikit::WidgetStore& store = window.widget_store();
  static const std::uint64_t height_id = text_id("tools_single_column_height");
  std::optional<float> remembered;
  if (const float* h = store.find<float>(height_id)) remembered = *h;
  const float available = region.GetHeight() - 2;
  const ToolsColumns layout = tools_columns(state.ui.tools_double_column, remembered, available);
  BarPanel panel{"tools", BarSide::left, layout.width, bar_fill(c.palette), 1.0f, c.at(2), 0, 0, 0, 0};
  const auto show_tools_panel_contents = [&](const ImRect&) {
    uikit::describe_window(window.widget_store(), uikit::kind::pane(), tr(state, "Tools"));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    // A window too short even for two columns scrolls the column, with a
    // slim bar at its edge, clear of the buttons: without one the last rows
    // lay under the status bar with nothing to say they were there.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kSlimScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, kSlimScrollbar / 2);
    const bool scrolled = ImGui::BeginChild("tools_scroll", ImVec2(layout.width, available), false);
    ImGui::PopStyleVar(2);
    if (scrolled) {
      const float top = ImGui::GetCursorScreenPos().y;
      show_tool_buttons(state, window, layout);
      if (layout.columns == 1) {
        const float content = ImGui::GetCursorScreenPos().y - top;
        store.insert(height_id, content);
        // The frame is laid out again before it is shown, with two columns.
        if (content > available) {
          constexpr const char* kReason = "tools panel: one column does not fit";
          log::debug("quirewright::widgets", "{}", kReason);
          if (!window.discard_frame(kReason)) window.request_repaint();
        }
      }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
  };
  const ImRect r = show_flyout_panel(panel, region, show_tools_panel_contents);
  if (std::getenv("QUIREWRIGHT_DEBUG_LAYOUT"))
    std::fprintf(stderr, "tools panel rect [[%g %g] - [%g %g]] (wanted width %g); remaining [[%g %g] - [%g %g]]\n",
                 snap(r.Min.x), snap(r.Min.y), snap(r.Max.x), snap(r.Max.y), layout.width, snap(region.Min.x),
                 snap(region.Min.y), snap(region.Max.x), snap(region.Max.y));
}

}  // namespace qw::desktop
