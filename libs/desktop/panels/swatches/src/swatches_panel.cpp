// The Swatches panel: header, list with colour groups, footer and the
// context menus of rows and group headers.
#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "panel_support.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/ink_manager.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::panels {
namespace {

using color::Swatch;
using json::Value;

// The footer row's height and the space above it.
constexpr float kFooterHeight = 20, kFooterGap = 6;

StateId picked_id() { return state_id("swatches_picked"); }
StateId group_open_id(std::string_view group) { return state_id(state_id("color_group_open"), group); }

bool group_is_open(uikit::Window& window, std::string_view group) {
  const bool* open = window.widget_store().find<bool>(group_open_id(group));
  return !open || *open;
}

// The folder glyph, its left edge at `left`.
void paint_folder(ImDrawList* painter, float left, float top, ImU32 color) {
  painter->AddRect(ImVec2(left, top + 5), ImVec2(left + 16, top + 17), color, 2, 0, 1.2f);
  painter->AddLine(ImVec2(left + 1, top + 8), ImVec2(left + 15, top + 8), color, 1);
}

// A text through the interface's layout at `offset` across a row (its
// left edge there left to right; mirrored, its right edge that far from
// the row's right edge), vertically centred on `y`. Gives where it stands.
WidgetRect paint_text(uikit::Window& window, ImDrawList* painter, const uikit::MirroredBlock& row, float offset,
                      float y, float size, ImU32 color, std::string_view text,
                      float max_width = std::numeric_limits<float>::infinity()) {
  if (text.empty()) return {};
  uikit::BidiTextRef laid = std::isfinite(max_width)
                                ? uikit::layout_truncated_label(window, text, text_format(size, color), max_width)
                                : uikit::layout_bidi_text(window, text, text_format(size, color));
  const ImVec2 at(row.x(offset, laid->width), y - laid->height / 2);
  uikit::draw_bidi_text(window, painter, *laid, at);
  return {at, ImVec2(at.x + laid->width, at.y + laid->height)};
}

// Records a part of a row (its chip, name or kind text) under `prefix`
// and the row's name, so that tests and control clients see where each
// part stands.
void record_part(std::string_view prefix, std::string_view name, const WidgetRect& r) {
  if (r.max.x > r.min.x) uikit::region({.name = std::string(prefix) + std::string(name)}, r.min, r.max);
}

// ---- the rows ----

// A menu entry recorded under `name`, for real input aimed at it; true
// when chosen. Arabic is shaped, and in Arabic and Hebrew the label stands
// at the right.
bool menu_entry(const AppState& state, uikit::Window& window, std::string_view label, const std::string& name) {
  return add_prepared_widget(window, {name, std::string(label), {}, true, right_to_left_language(state.ui.language)})
      .clicked;
}

// "(Top Level)", then the document's colour groups by their names as
// stored; the one chosen takes the swatch.
void show_move_to_color_group_menu(AppState& state, const std::string& swatch, const doc::Document& document,
                                   uikit::Window& window) {
  if (menu_entry(state, window, tr(state, "(Top Level)"), "swatch_menu.group.top")) {
    run_panel_command(state, "swatch.moveToGroup",
                      Value::object({{"swatches", Value::array({swatch})}, {"group", Value()}}));
    ImGui::CloseCurrentPopup();
  }
  for (std::size_t g = 0; g < document.color_groups.size(); ++g) {
    const std::string& name = document.color_groups[g].name;
    ImGui::PushID(static_cast<int>(g));
    if (menu_entry(state, window, name, "swatch_menu.group." + name)) {
      run_panel_command(state, "swatch.moveToGroup",
                        Value::object({{"swatches", Value::array({swatch})}, {"group", name}}));
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

void show_swatch_context_menu(AppState& state, uikit::Window& window, const doc::Document& document, const Swatch& swatch) {
  if (menu_entry(state, window, tr(state, "Apply to Stroke"), "swatch_menu.stroke")) {
    // Its command's refusal reaches the status line.
    (void)selection_queries(state).apply_swatch_to_selection(state, PaintSide::stroke, swatch.name, std::nullopt);
    ImGui::CloseCurrentPopup();
  }
  if (swatch.locked) return;
  const MenuEntryResponse moving = shaped_begin_menu(window, "swatch_menu.group", tr(state, "Move to Color Group"),
                                                     true, right_to_left_language(state.ui.language));
  if (moving.open) {
    show_move_to_color_group_menu(state, swatch.name, document, window);
    ImGui::EndMenu();
  }
  if (menu_entry(state, window, tr(state, "New Color Group with Swatch"), "swatch_menu.newGroup")) {
    run_panel_command(state, "swatch.newColorGroup", Value::object({{"swatches", Value::array({swatch.name})}}));
    ImGui::CloseCurrentPopup();
  }
  ImGui::Separator();
  if (menu_entry(state, window, tr(state, "Delete Swatch"), "swatch_menu.delete")) {
    run_panel_command(state, "swatch.delete", Value::object({{"name", swatch.name}}));
    ImGui::CloseCurrentPopup();
  }
}

void draw_swatch_row(AppState& state, uikit::Window& window, const doc::Document& document, std::uint64_t uid,
                     const Swatch& swatch, std::size_t index, const std::optional<std::string>& highlighted,
                     float indent, const UiPalette& palette, bool stroke_front) {
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushID(indent > 0 ? 1 : 0);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // Made under the row's own name, so that a row scrolled out of sight is
  // known by it too.
  // A list item named by its swatch, also while it is out of sight (a row
  // scrolled away, a frame drawn again before its window shows).
  const bool selected = highlighted && *highlighted == swatch.name;
  const WidgetResponse r = allocate("swatch_row:" + swatch.name, width, 22,
                                    {.heard = uikit::AccessibleName::shown(
                                         std::string(shown_name(state.ui.language, swatch.name, NameList::kSwatches))),
                                     .kind = uikit::kind::list_row(selected)});
  // Rows scrolled out of sight take their place and nothing more: a long
  // list would otherwise lay out every name each frame.
  if (!ImGui::IsRectVisible(r.min, r.max)) {
    ImGui::PopID();
    ImGui::PopID();
    return;
  }
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (selected)
    painter->AddRectFilled(r.min, r.max, rgb8(45, 79, 124));
  else if (r.hovered)
    painter->AddRectFilled(r.min, r.max, palette[kPaletteHover]);
  // Written left to right; in Arabic and Hebrew the row is mirrored: the
  // chip at the right, the name right-aligned beside it, the kind and the
  // lock at the left end.
  const uikit::MirroredBlock across{r.min.x, width, right_to_left_language(state.ui.language)};
  const ImVec2 chip(across.x(4 + indent, 16), r.min.y + 3);
  paint_swatch_chip(painter, document, swatch.name, chip, ImVec2(chip.x + 16, chip.y + 16));
  // On the selected row's fixed blue the texts are light in every brightness.
  const ImU32 text = selected ? rgb8(242, 242, 242) : palette[kPaletteText];
  const ImU32 weak = selected ? rgb8(200, 200, 200) : palette[kPaletteWeakText];
  const std::string kind_text = swatch_kind_text(swatch, state.ui.language);
  const float kind_width =
      kind_text.empty() ? 0 : uikit::layout_bidi_text(window, kind_text, text_format(10.5f, weak))->width;
  const WidgetRect kind =
      paint_text(window, painter, across, width - 6 - kind_width, r.min.y + 11, 10.5f, weak, kind_text);
  // The lock stands left of the kind, 64 points from the row's far end, or
  // nearer to the kind's text in a narrow panel, never before the name's start.
  float name_end = width - 6 - kind_width - (kind_width > 0 ? 6 : 0);
  if (swatch.locked) {
    const float lock_at = std::max(std::min(width - 64, name_end - 13), 28 + indent);
    const ImVec2 lock(across.x(lock_at, 13), r.min.y + 4);
    paint_icon(painter, lock, ImVec2(lock.x + 13, lock.y + 13), "lock", weak);
    record_part("swatch_lock:", swatch.name, {lock, ImVec2(lock.x + 13, lock.y + 13)});
    name_end = lock_at;
  }
  // The name up to the lock or the kind, cut with "…" where the panel is
  // narrow (its whole text in the row's tooltip).
  const std::string_view shown = shown_name(state.ui.language, swatch.name, NameList::kSwatches);
  const float name_room = std::max(name_end - 4 - (28 + indent), 0.0f);
  const WidgetRect name = paint_text(window, painter, across, 28 + indent, r.min.y + 11, 12.5f, text, shown, name_room);
  if (name.max.x - name.min.x < uikit::layout_bidi_text(window, shown, text_format(12.5f, text))->width - 0.5f)
    control_tooltip(window, shown, r.hovered);
  record_part("swatch_chip:", swatch.name, {chip, ImVec2(chip.x + 16, chip.y + 16)});
  record_part("swatch_name:", swatch.name, name);
  record_part("swatch_kind:", swatch.name, kind);
  if (r.clicked) {
    window.widget_store().insert(picked_id(), PickedSwatch{uid, swatch.name});
    // Its command's refusal reaches the status line.
    (void)selection_queries(state).apply_swatch_to_selection(state, stroke_front ? PaintSide::stroke : PaintSide::fill, swatch.name,
                                           std::nullopt);
  }
  if (r.secondary) ImGui::OpenPopup("swatch-row-menu");
  if (uikit::begin_context_menu(window, "swatch-row-menu")) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, uikit::unpushed_item_spacing());
    show_swatch_context_menu(state, window, document, swatch);
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  ImGui::PopID();
  ImGui::PopID();
}

// A colour group header's menu: "Ungroup Color Group".
void show_color_group_context_menu(AppState& state, const color::ColorGroup& group, uikit::Window& window) {
  if (menu_entry(state, window, tr(state, "Ungroup Color Group"), "color_group_menu.ungroup")) {
    run_panel_command(state, "swatch.ungroupColorGroup", Value::object({{"name", group.name}}));
    ImGui::CloseCurrentPopup();
  }
}

void draw_group_header(AppState& state, uikit::Window& window, const color::ColorGroup& group, std::size_t index,
                       const UiPalette& palette) {
  ImGui::PushID(static_cast<int>(index));
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // A heading named by its group, expanded while its swatches show.
  bool open = group_is_open(window, group.name);
  const WidgetResponse r = allocate_disclosure("swatch_group:" + group.name, width, 22, open,
                                               {.heard = uikit::AccessibleName::shown(group.name)});
  if (r.changed) window.widget_store().insert(group_open_id(group.name), open);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (r.hovered) painter->AddRectFilled(r.min, r.max, palette[kPaletteHover]);
  // Mirrored in Arabic and Hebrew as a swatch row is; a closed group's
  // chevron then points left, the way the row reads.
  const bool rtl = right_to_left_language(state.ui.language);
  const uikit::MirroredBlock across{r.min.x, width, rtl};
  const ImVec2 chevron(across.x(2, 16), r.min.y + 3);
  paint_icon(painter, chevron, ImVec2(chevron.x + 16, chevron.y + 16),
             open ? "chevron-down" : rtl ? "chevron-left" : "chevron-right", palette[kPaletteWeakText]);
  paint_folder(painter, across.x(20, 16), r.min.y, palette[kPaletteWeakText]);
  const WidgetRect name =
      paint_text(window, painter, across, 42, r.min.y + 11, 12.5f, palette[kPaletteText], group.name);
  record_part("swatch_group_chevron:", group.name, {chevron, ImVec2(chevron.x + 16, chevron.y + 16)});
  record_part("swatch_group_name:", group.name, name);
  if (r.secondary) ImGui::OpenPopup("color-group-menu");
  if (uikit::begin_context_menu(window, "color-group-menu")) {
    show_color_group_context_menu(state, group, window);
    ImGui::EndPopup();
  }
  ImGui::PopID();
}

// ---- the header ----

void paint_proxy_square(ImDrawList* painter, const doc::Document& document, ImVec2 at, std::string_view fill,
                 std::string_view stroke, bool stroke_front, const UiPalette& palette) {
  const ImU32 outline = palette[kPaletteWeakText];
  auto fill_square = [&] {
    const ImVec2 min(at.x + 1, at.y + 2), max(min.x + 16, min.y + 16);
    paint_swatch_chip(painter, document, fill, min, max);
    painter->AddRect(min, max, outline);
  };
  auto stroke_square = [&] {
    const ImVec2 min(at.x + 10, at.y + 10), max(min.x + 16, min.y + 16);
    paint_swatch_chip(painter, document, stroke, min, max);
    painter->AddRectFilled(ImVec2(min.x + 4, min.y + 4), ImVec2(max.x - 4, max.y - 4), palette[kPalettePanel]);
    painter->AddRect(ImVec2(min.x + 4, min.y + 4), ImVec2(max.x - 4, max.y - 4), outline);
    painter->AddRect(min, max, outline);
  };
  if (stroke_front) {
    fill_square();
    stroke_square();
  } else {
    stroke_square();
    fill_square();
  }
}

void draw_swatches_header(AppState& state, uikit::Window& window, const doc::Document& document,
                 const std::optional<SelectionFillStroke>& now, bool stroke_front, bool affects_text,
                 const UiPalette& palette) {
  const std::string fill = now && now->fill ? *now->fill : "[None]";
  const std::string stroke = now && now->stroke ? *now->stroke : "[Black]";
  // From the left edge, or in Arabic and Hebrew from the right one: the
  // proxy, the two toggles, "Tint:", the field and "%".
  const float room = ImGui::GetContentRegionAvail().x;
  RowCursor row(state);
  row.next(27);
  const std::string proxy_label(tr(state, stroke_front ? "Stroke" : "Fill"));
  const WidgetResponse proxy = allocate("swatches_proxy", 27, 27, {.heard = uikit::AccessibleName::shown(proxy_label)});
  paint_proxy_square(ImGui::GetWindowDrawList(), document, proxy.min, fill, stroke, stroke_front, palette);
  control_tooltip(window, proxy_label, proxy.hovered);
  if (proxy.clicked) run_panel_command(state, "color.toggleFillStroke", Value::empty_object());
  row.next(20, 4);
  const IconButtonResponse container = named_icon_button(window, "swatches_format_container", "format-container", !affects_text,
                                                   tr(state, "Formatting affects container (J)"), 20);
  if (container.clicked) run_panel_command(state, "app.formattingAffectsText", Value::object({{"on", false}}));
  row.next(20);
  const IconButtonResponse text_button = named_icon_button(window, "swatches_format_text", "format-text", affects_text,
                                                     tr(state, "Formatting affects text (J)"), 20);
  if (text_button.clicked) run_panel_command(state, "app.formattingAffectsText", Value::object({{"on", true}}));
  const std::string_view tint_label = tr(state, "Tint:");
  const uikit::TextFormat label_format = text_format(11, palette[kPaletteText]);
  const float label_width = uikit::layout_bidi_text(window, tint_label, label_format)->width;
  const float percent_width = uikit::layout_bidi_text(window, "%", label_format)->width;
  // In a narrow panel "Tint:", its field and "%" take a line of their own
  // under the proxy, where the field was cut at the panel's edge.
  if (row.advanced() + 6 + label_width + 4 + 44 + 4 + percent_width > room + 0.5f) {
    row.end(27);
    row = RowCursor(state);
    row.next(label_width);
  } else {
    row.next(label_width, 6);
  }
  field_label(window, tint_label);
  row.next(44, 4);
  SpinFieldSpec spec;
  spec.id_source = "swatches_tint";
  if (now) {
    const std::optional<double> tint = stroke_front ? now->stroke_tint : now->fill_tint;
    spec.value = tint.value_or(1.0) * 100;
  }
  spec.format = NumberFormat{"", 0};
  // A tint is a factor of 0 to 1 to every command that takes one.
  take_declared_bounds(spec, state.engine, stroke_front ? "object.stroke" : "object.fill", "tint", 100);
  spec.step = 1;
  spec.width = 44;
  spec.mirrored = row.right_to_left();
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(tint_label));
  if (const SpinSet* set = std::get_if<SpinSet>(&r)) {
    PanelCommand c = swatch_tint_command(set->value, stroke_front, selection_paint_target(state));
    run_panel_command(state, c.id, std::move(c.params));
  }
  row.next(percent_width, 4);
  field_label(window, "%");
  row.end(27);
}

// ---- the footer ----

void show_swatch_panel_menu(AppState& state, uikit::Window& window) {
  if (shaped_begin_menu(window, "swatches_menu.inks", tr(state, "Ink Manager"), true,
                        right_to_left_language(state.ui.language))
          .open) {
    if (state.window) show_ink_manager(state, *state.window);
    ImGui::EndMenu();
  }
  if (menu_entry(state, window, tr(state, "New Color Group"), "swatches_menu.newGroup"))
    run_panel_command(state, "swatch.newColorGroup", Value::empty_object());
  if (menu_entry(state, window, tr(state, "Load Swatches…"), "swatches_menu.load"))
    run_panel_command(state, "app.loadSwatches", Value::empty_object());
  if (menu_entry(state, window, tr(state, "Save Swatches for Exchange…"), "swatches_menu.save"))
    run_panel_command(state, "app.saveSwatches", Value::empty_object());
}

// The trash button, 20 points, disabled without a picked swatch, when its
// hover text says what it waits for; a click deletes the picked one. A
// failed delete keeps the pick (its reason is on the status line), so the
// same swatch can be deleted once what stood in the way is gone.
void delete_swatch_button(AppState& state, uikit::Window& window, const std::optional<std::string>& picked) {
  ImGui::BeginDisabled(!picked);
  const IconButtonResponse trash = named_icon_button(window, "swatch_delete", "trash", false, tr(state, "Delete Swatch"), 20);
  if (!picked)
    control_tooltip(window, tr(state, "Select a swatch to delete it"),
                    ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled));
  ImGui::EndDisabled();
  if (trash.clicked && picked && run_command_from_gui(state, "swatch.delete", Value::object({{"name", *picked}})))
    window.widget_store().remove<PickedSwatch>(picked_id());
}

// The buttons from the reading edge: delete, new, new group, the menu.
void show_swatch_panel_toolbar(const std::optional<std::string>& picked, AppState& state, uikit::Window& window,
                               RowCursor& row) {
  row.next(20);
  delete_swatch_button(state, window, picked);
  row.next(20, 2);
  const IconButtonResponse plus = named_icon_button(window, "swatch_new", "plus", false, tr(state, "New Swatch"), 20);
  if (plus.clicked)
    run_panel_command(state, "swatch.create",
                      Value::object({{"color", Value::object({{"c", 0}, {"m", 50}, {"y", 100}, {"k", 0}})}}));
  row.next(20, 2);
  const WidgetResponse group = new_color_group_button(window, tr(state, "New Color Group"));
  if (group.clicked) run_panel_command(state, "swatch.newColorGroup", Value::empty_object());
  row.next(24, 2);
  const WidgetResponse menu = flat_text_button(window, "swatches_menu", uikit::AccessibleName(tr(state, "Panel Menu")), "\u2630", 24);
  if (menu.clicked) ImGui::OpenPopup("swatches-panel-menu");
  if (uikit::begin_context_menu(window, "swatches-panel-menu")) {
    show_swatch_panel_menu(state, window);
    ImGui::EndPopup();
  }
}

void draw_swatches_footer(AppState& state, uikit::Window& window, const std::optional<std::string>& picked) {
  // From the right edge the buttons keep clear of a floating window's
  // resize grip in its bottom-right corner, which stood over the delete
  // button.
  constexpr float kGripRoom = 6;
  RowCursor row(state, ImGui::GetContentRegionAvail().x - (right_to_left_language(state.ui.language) ? kGripRoom : 0));
  show_swatch_panel_toolbar(picked, state, window, row);
  row.end(kFooterHeight);
}

}  // namespace

namespace {

std::vector<std::size_t> top_level_swatches(const doc::Document& document) {
  std::vector<std::string_view> grouped;
  for (const color::ColorGroup& g : document.color_groups)
    for (const std::string& name : g.swatches) grouped.push_back(name);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < document.swatches.size(); ++i) {
    const Swatch& s = document.swatches[i];
    // An unnamed gradient (what a Gradient panel edit makes) is listed: it
    // has no Add to Swatches of its own as an unnamed colour has, and
    // unlisted it could not be picked for another object.
    const bool listed = !s.hidden || std::holds_alternative<color::SwatchGradient>(s.value.value);
    if (listed && std::find(grouped.begin(), grouped.end(), s.name) == grouped.end()) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> group_members(const doc::Document& document, const color::ColorGroup& group) {
  std::vector<std::size_t> out;
  for (const std::string& name : group.swatches) {
    auto it = std::find_if(document.swatches.begin(), document.swatches.end(),
                           [&](const Swatch& s) { return s.name == name; });
    if (it != document.swatches.end()) out.push_back(static_cast<std::size_t>(it - document.swatches.begin()));
  }
  return out;
}

}  // namespace

std::vector<SwatchListLine> swatch_list_lines(const doc::Document& document,
                                              const std::function<bool(std::string_view)>& is_open) {
  std::vector<SwatchListLine> lines;
  for (std::size_t i : top_level_swatches(document)) lines.push_back({SwatchListLine::Kind::swatch, i, 0});
  for (std::size_t g = 0; g < document.color_groups.size(); ++g) {
    lines.push_back({SwatchListLine::Kind::group, g, 0});
    if (!is_open(document.color_groups[g].name)) continue;
    for (std::size_t i : group_members(document, document.color_groups[g]))
      lines.push_back({SwatchListLine::Kind::swatch, i, 16});
  }
  return lines;
}

std::string swatch_kind_text(const Swatch& swatch, std::string_view language) {
  const color::SwatchValue& v = swatch.value;
  if (std::holds_alternative<color::SwatchGradient>(v.value)) return "Gradient";
  if (const auto* tint = std::get_if<color::SwatchTint>(&v.value))
    return fmt::format("{:.0f}%", static_cast<double>(tint->tint) * 100);
  if (const auto* c = std::get_if<color::SwatchColor>(&v.value)) {
    std::string model;
    switch (c->color.model()) {
      case color::ColorModel::kRgb: model = "RGB"; break;
      case color::ColorModel::kCmyk: model = "CMYK"; break;
      case color::ColorModel::kGray: model = std::string(translate_ui_text(language, "Gray")); break;
    }
    return c->color_type == color::ColorType::kSpot ? "\u25CF " + model : model;
  }
  return {};
}

PanelCommand swatch_tint_command(double typed, bool stroke_front, PaintTarget target) {
  const json::Value tint = json::finite_or_null(std::clamp(typed, 0.0, 100.0) / 100);
  switch (target) {
    case PaintTarget::text:
      return {"type.char", Value::object({{"attrs", Value::object({{stroke_front ? "strokeTint" : "fillTint", tint}})}})};
    case PaintTarget::cells:
      return {"table.setCell", stroke_front ? Value::object({{"stroke", Value::object({{"tint", tint}})}})
                                            : Value::object({{"tint", tint}})};
    case PaintTarget::objects: break;
  }
  return {stroke_front ? "object.stroke" : "object.fill", Value::object({{"tint", tint}})};
}

std::optional<std::string> deletable_picked_swatch(const doc::Document& document, std::uint64_t document_uid,
                                                   const std::optional<PickedSwatch>& picked) {
  if (!picked || picked->document != document_uid) return std::nullopt;
  for (const Swatch& s : document.swatches)
    if (s.name == picked->name) return s.locked ? std::nullopt : std::optional<std::string>(s.name);
  return std::nullopt;
}

WidgetResponse new_color_group_button(uikit::Window& window, std::string_view label) {
  const UiPalette palette = panel_palette(window);
  const WidgetResponse r = allocate("swatch_new_group", 20, 20, {.heard = uikit::AccessibleName::shown(label)});
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (r.hovered) painter->AddRectFilled(r.min, r.max, palette[kPaletteHover], 3);
  const ImU32 icon = palette[kPaletteIcon];
  painter->AddRect(ImVec2(r.min.x + 3, r.min.y + 5), ImVec2(r.min.x + 17, r.min.y + 15), icon, 2, 0, 1.2f);
  painter->AddLine(ImVec2(r.min.x + 4, r.min.y + 8), ImVec2(r.min.x + 16, r.min.y + 8), icon, 1);
  control_tooltip(window, label, r.hovered);
  return r;
}

void show_swatches_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* active = active_document_slot(state);
  if (!active) return;
  const doc::Document& document = *active->document;
  const UiPalette palette = panel_palette(window);
  const bool stroke_front = state.transients.stroke_front;
  const std::optional<SelectionFillStroke> now = selection_queries(state).current_selection_fill_stroke(state);
  std::optional<std::string> highlighted;
  if (now) highlighted = (stroke_front ? now->stroke : now->fill).value_or("[None]");
  const bool text = selection_queries(state).selection_involves_text(state);
  const bool affects_text = text || state.ui.formatting_affects_text;

  ImGui::Dummy(ImVec2(1, 3));
  draw_swatches_header(state, window, document, now, stroke_front, affects_text, palette);
  // The list scrolls on its own above the footer, which stays in view at
  // the panel's foot however many swatches there are (with the list in the
  // panel's own scroll area, a floating panel showed its buttons only
  // when scrolled to the end).
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  list_above_footer(window, "swatch_list", 2 * spacing + kFooterGap + kFooterHeight, [&] {
    // The rows' parent is the list of swatches, named so.
    uikit::describe_window(window.widget_store(), uikit::kind::list(), tr(state, "Swatches"));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    const auto is_open = [&](std::string_view group) { return group_is_open(window, group); };
    std::vector<SwatchListLine> lines = swatch_list_lines(document, is_open);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const SwatchListLine line = lines[k];
      if (line.kind == SwatchListLine::Kind::swatch) {
        draw_swatch_row(state, window, document, active->uid, document.swatches[line.index], line.index, highlighted,
                        line.indent, palette, stroke_front);
        continue;
      }
      const color::ColorGroup& group = document.color_groups[line.index];
      const bool was_open = is_open(group.name);
      draw_group_header(state, window, group, line.index, palette);
      // A header's click opens or closes its group in this same frame: the
      // lines after it are taken again (those before it stay as they are).
      if (is_open(group.name) != was_open) lines = swatch_list_lines(document, is_open);
    }
    ImGui::PopStyleVar();
  });
  ImGui::Dummy(ImVec2(1, kFooterGap));
  const std::optional<std::string> picked =
      deletable_picked_swatch(document, active->uid, window.widget_store().copy<PickedSwatch>(picked_id()));
  draw_swatches_footer(state, window, picked);
}

}  // namespace qw::desktop::panels
