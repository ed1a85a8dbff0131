#include <cfloat>

#include "qw/desktop/panels/properties/flex_section.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/flex.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// Four numbers in their order, one not finite as null ("padding").
json::Value json_array_from_four_numbers(const double (&values)[4]) {
  return json::Value::array(
      {finite_or_null(values[0]), finite_or_null(values[1]), finite_or_null(values[2]), finite_or_null(values[3])});
}

bool space_distribution(doc::FlexJustify j) {
  return j == doc::FlexJustify::kSpaceBetween || j == doc::FlexJustify::kSpaceAround ||
         j == doc::FlexJustify::kSpaceEvenly;
}

bool row_direction(doc::FlexDirection d) {
  return d == doc::FlexDirection::kRow || d == doc::FlexDirection::kRowReverse;
}


SpinFieldSpec field(std::string id, std::optional<double> value, geom::Unit unit, double max, float width, bool spin) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.id_source = std::move(id);
  spec.format = LengthFormat{unit};
  spec.min = 0;
  spec.max = max;
  spec.width = width;
  spec.spin_buttons = spin;
  return spec;
}

// Where the rows' items stand across a block: laid out for a block of 236
// and more; a narrower one (the dock at its narrowest, a scroll bar beside
// the section) takes the toggles at the rows' end to its far edge, and the
// fields, the Fixed/Auto drop-downs and the direction buttons give up the
// width, down to a block of 182. A narrower block still (a split of the
// dock) stands the rows one under another (see `narrow`).
constexpr float kLeastTwoColumns = 182;
struct RowPlaces {
  float size_field = 66;           // the W and H fields at 78
  float mode_x = 148, mode = 62;   // their Fixed/Auto drop-downs
  float direction_x = 78, direction = 31;
  float second_column = 112, spacing_field = 76;
  float toggle_x = 214;  // the size link, the wrap toggle and the padding link, 22 wide
  // Narrow: the W and H rows stand under the grid, the size link beside
  // it; the directions under the justification and the wrap toggle; the
  // paddings and gaps in one column, the padding link beside them.
  bool narrow = false;
  float block = 236;
  float width() const { return narrow ? block : toggle_x + 22; }
};

// `narrow` asks for the narrow places at any width (labels too wide for
// the room between the grid and their fields). `mode_face` is what the
// Fixed/Auto faces need to show their choices whole in the interface's
// language ("Фіксований", "ფიქსირებული"): the W and H fields give it
// up to that, down to 44 points, which still show a size such as "43p0".
constexpr float kLeastSizeField = 44;
RowPlaces row_places(float block_width, bool narrow = false, float mode_face = 0) {
  RowPlaces p;
  if (narrow || block_width < kLeastTwoColumns) {
    p.narrow = true;
    p.block = std::max(block_width, 100.0f);
    p.mode = 58;  // holds "Fixed" beside the chevron
    p.mode = std::clamp(mode_face, p.mode, std::max(p.mode, p.block - 26 - 4 - kLeastSizeField));
    p.size_field = p.block - 26 - 4 - p.mode;
    p.mode_x = p.block - p.mode;
    p.direction_x = 0;
    p.direction = std::min(31.0f, std::floor((p.block - 6) / 4));
    p.spacing_field = std::min(76.0f, p.block - 20 - 6 - 22);
    p.toggle_x = 20 + p.spacing_field + 6;
    return p;
  }
  p.toggle_x = std::clamp(block_width - 22, 160.0f, 214.0f);
  const float short_by = 214 - p.toggle_x;
  p.size_field = 66 - std::min(short_by, 30.0f);
  p.mode = 62 - std::max(short_by - 30, 0.0f);
  if (mode_face > p.mode) {
    const float given = std::clamp(mode_face - p.mode, 0.0f, std::max(p.size_field - kLeastSizeField, 0.0f));
    p.mode += given;
    p.size_field -= given;
  }
  p.mode_x = 78 + p.size_field + 4;
  p.direction = std::min(31.0f, std::floor((p.toggle_x - 4 - p.direction_x - 6) / 4));
  p.spacing_field = std::min(76.0f, std::floor((p.toggle_x - 60) / 2));
  p.second_column = 36 + p.spacing_field;
  return p;
}

// The two link flags, one pair for the window's whole interface, so that
// the Properties panel's flex section and the Flex Rodove panel share them;
// kept while the program runs, never saved. The size link starts off, the
// padding link on.
bool& link_flag(uikit::Window& window, const char* name, bool initially) {
  uikit::WidgetStore& store = window.widget_store();
  const uikit::WidgetStore::Id key = ImHashStr(name);
  if (!store.find<bool>(key)) store.insert(key, initially);
  return store.get<bool>(key);
}

// The justification face's own colours, the same in every theme.
constexpr ImU32 kJustifyFaceField = IM_COL32(223, 223, 223, 255);
constexpr ImU32 kJustifyFaceIcon = IM_COL32(60, 60, 60, 255);

constexpr const char* kJustifyIcons[6] = {"flex-start", "flex-center", "flex-end", "flex-between", "flex-around",
                                          "flex-evenly"};
constexpr const char* kJustifyLabels[6] = {"Flex Start", "Center", "Flex End", "Space Between", "Space Around",
                                           "Space Evenly"};
constexpr const char* kJustifyNames[6] = {"flexStart", "center", "flexEnd", "spaceBetween", "spaceAround", "spaceEvenly"};
constexpr const char* kDirectionIcons[4] = {"flex-right", "flex-left", "flex-down", "flex-up"};
constexpr const char* kDirectionTips[4] = {"Row", "Reverse Row", "Column", "Reverse Column"};
constexpr const char* kDirectionNames[4] = {"row", "rowReverse", "column", "columnReverse"};

void flex_size_row(AppState& state, uikit::Window& window, const std::optional<doc::Item>& c, geom::Unit unit,
                   std::optional<json::Value>& pending) {
  const std::optional<doc::FlexLayout> flex = c ? c->extras->flex : std::nullopt;
  const RowBlock block(state);
  const std::string_view labels[2] = {tr(state, "W:"), tr(state, "H:")};
  const float needed = std::max(label_cell_width(window, labels[0], 22), label_cell_width(window, labels[1], 22));
  const std::vector<std::string> options = {std::string(tr(state, "Fixed")), std::string(tr(state, "Auto"))};
  float mode_face = 0;
  for (const std::string& option : options)
    mode_face = std::max(mode_face, combo_face_width_for(laid_width(window, option, text_format(11, 0))));
  RowPlaces places = row_places(block.across.width, false, mode_face);
  // A label wider than the room its field can give up beside the grid
  // (العرض: in a narrow Arabic flyout ran over the grid's cells): the rows
  // stand under the grid.
  // So do they where the Fixed/Auto faces cannot show their choices whole
  // beside the fields.
  if (!places.narrow && (needed > 22 + places.size_field - 36 || mode_face > places.mode))
    places = row_places(block.across.width, true, mode_face);
  // The cell grid is a picture of the container: it is placed mirrored but
  // its cells keep their sides.
  const ImVec2 o = block.point(0, 0, 48);
  const BarColors colours = bar_colors(window);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRect(o, ImVec2(o.x + 48, o.y + 48), colours.at(23), 2);
  const float cell = 16;
  // Each cell named by where it puts the content, row by row from the top
  // left.
  static constexpr std::string_view kCellNames[9] = {"Top Left", "Top",    "Top Right",   "Left",         "Center",
                                                     "Right",    "Bottom Left", "Bottom", "Bottom Right"};
  if (flex) {
    const FlexGridCells cells = flex_grid_cells(*flex);
    for (int i : cells.cells) {
      const ImVec2 m(o.x + (i % 3) * cell, o.y + (i / 3) * cell);
      ImGui::SetCursorScreenPos(m);
      WidgetResponse r =
          allocate("flex_grid" + std::to_string(i), cell, cell,
                   {.heard = uikit::AccessibleName::shown(tr(state, kCellNames[static_cast<std::size_t>(i)]))});
      if (i == cells.active) {
        dl->AddRectFilled(ImVec2(m.x + 2, m.y + 2), ImVec2(m.x + cell - 2, m.y + cell - 2), colours.at(24), 2);
        paint_icon(dl, ImVec2(m.x + 3, m.y + 3), ImVec2(m.x + cell - 3, m.y + cell - 3),
                   kDirectionIcons[static_cast<int>(flex->direction)], colours.at(8));
      } else {
        dl->AddCircleFilled(ImVec2(m.x + cell / 2, m.y + cell / 2), 1.5f, colours.at(11));
      }
      if (r.clicked) pending = json::Value::object({{"cell", static_cast<std::uint64_t>(i)}});
    }
  }
  std::optional<double> w, h;
  if (c) {
    const Box b = doc::item_bounds(*c);
    w = b.x1 - b.x0;
    h = b.y1 - b.y0;
  }
  bool& linked = link_flag(window, "flex_size_linked", false);
  const char* keys[2] = {"width", "height"};
  const std::optional<double> values[2] = {w, h};
  // Narrow, the rows start under the grid, at the block's edge. A label
  // wider than its 22 points (العرض: in Arabic ran over the grid) takes
  // what it needs from its field.
  const float label_width = std::min(needed, 22 + places.size_field - 36);
  const float more = label_width - 22;
  const float label_x = places.narrow ? 0 : 52, field_x = (places.narrow ? 26 : 78) + more;
  const float size_field = places.size_field - more;
  const float first_row = places.narrow ? 56 : 0;
  for (int row = 0; row < 2; ++row) {
    const float y = first_row + static_cast<float>(row) * 26;
    block.at(label_x, y, label_width);
    right_aligned_label(window, labels[row], label_width, block.right_to_left());
    block.at(field_x, y, size_field);
    if (auto v = committed(spin_field(
            window, field(std::string("flex_") + keys[row], values[row], unit, 100000, size_field, false),
            uikit::AccessibleName(labels[row])))) {
      json::Object p;
      p.set(keys[row], finite_or_null(*v));
      const std::optional<double> other = values[1 - row];
      if (linked && values[row] && other && *values[row] > 1e-9) p.set(keys[1 - row], finite_or_null(*v * *other / *values[row]));
      pending = json::Value(std::move(p));
    }
    block.at(places.mode_x, y, places.mode);
    const bool is_auto = flex && (row == 0 ? flex->width : flex->height) == doc::FlexSize::kAuto;
    // Named for the side it sizes: its face shows only the mode.
    if (auto pick = dropdown_select(window, std::string("flex_mode_") + keys[row],
                                    uikit::AccessibleName(tr(state, row == 0 ? "Width" : "Height")),
                                    options[is_auto ? 1 : 0], options, is_auto ? 1u : 0u, places.mode))
      pending = one_key(keys[row], *pick == 1 ? "auto" : "fixed");
  }
  block.at(places.narrow ? 56 : places.toggle_x, 12.5f, 22);
  if (icon_toggle_button(window, "flex_size_link", linked ? "link" : "link-broken", linked,
                         tr(state, "Constrain proportions"), 22, 21)
          .clicked)
    linked = !linked;
  block.end(places.narrow ? first_row + 47 : 47, places.width());
}

// The justification's face, 58 by 21: the current justification's icon on
// a light field that keeps its colours in every theme, and the chevron in
// the 18 points at its reading end, filled as the bar's widgets are.
// The face shows its value as an icon: named for what it sets.
WidgetResponse justify_face(uikit::Window& window, const char* icon, std::string_view label) {
  const BarColors c = bar_colors(window);
  const WidgetResponse r = allocate(
      "flex_justify", 58, 21, {.heard = uikit::AccessibleName::shown(label), .kind = uikit::kind::drop_down(false)});
  const bool mirrored = face_mirrored(window);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float split = mirrored ? r.min.x + 18 : r.max.x - 18;
  const ImVec2 field0(mirrored ? split : r.min.x, r.min.y), field1(mirrored ? r.max.x : split, r.max.y);
  const ImVec2 arrow0(mirrored ? r.min.x : split, r.min.y), arrow1(mirrored ? split : r.max.x, r.max.y);
  dl->AddRectFilled(field0, field1, kJustifyFaceField);
  paint_icon(dl, ImVec2(field0.x + 6, field0.y + 2), ImVec2(field1.x - 6, field1.y - 2), icon, kJustifyFaceIcon);
  dl->AddRectFilled(arrow0, arrow1, r.hovered ? c.at(kPaletteHover + 1) : c.at(kPaletteDeep + 1));
  const float cx = (arrow0.x + arrow1.x) / 2, cy = (r.min.y + r.max.y) / 2;
  const ImU32 glyph = c.at(kPaletteIcon + 1);
  dl->AddLine(ImVec2(cx - 4, cy - 2), ImVec2(cx, cy + 2), glyph, 1.0f);
  dl->AddLine(ImVec2(cx, cy + 2), ImVec2(cx + 4, cy - 2), glyph, 1.0f);
  dl->AddRect(r.min, r.max, c.at(kPaletteWidgetOutline + 1), 0, 0, 1.0f);
  return r;
}

// The six justifications, each its icon and label, the current one
// marked; the one chosen is left in `pending` for the row to send.
void show_flex_justify_menu(AppState& state, uikit::Window& window, ImU32 icon_color, std::string_view current,
                            std::optional<json::Value>& pending) {
  for (int i = 0; i < 6; ++i)
    if (icon_option_row(window, std::string("flex_justify_") + kJustifyNames[i], kJustifyIcons[i], icon_color, current,
                        kJustifyNames[i], state.ui.language, kJustifyLabels[i])
            .clicked) {
      pending = one_key("justify", kJustifyNames[i]);
      ImGui::CloseCurrentPopup();
    }
}

void flex_arrangement_row(AppState& state, uikit::Window& window, const std::optional<doc::FlexLayout>& flex,
                          std::optional<json::Value>& pending) {
  const RowBlock block(state);
  const RowPlaces places = row_places(block.across.width);
  const int justify = flex ? static_cast<int>(flex->justify) : 0;
  block.at(0, 0, 58);
  const WidgetResponse face = justify_face(window, kJustifyIcons[justify], tr(state, "Justify"));
  if (face.clicked) ImGui::OpenPopup("flex_justify_popup");
  hang_popup_below(face, block.right_to_left());
  // The menu is at least 150 wide, whatever its labels need.
  ImGui::SetNextWindowSizeConstraints(ImVec2(150, 0), ImVec2(FLT_MAX, FLT_MAX));
  if (uikit::begin_menu_popup("flex_justify_popup")) {
    show_flex_justify_menu(state, window, bar_colors(window).at(11), flex ? kJustifyNames[justify] : "", pending);
    ImGui::EndPopup();
  }
  // The directions are one group: they keep their order in either direction.
  const float directions_y = places.narrow ? 26 : 0;
  block.at(places.direction_x, directions_y, button_group_width(4, 2, places.direction));
  for (int i = 0; i < 4; ++i) {
    if (i) ImGui::SameLine(0, 2);
    const bool on = flex && static_cast<int>(flex->direction) == i;
    if (icon_toggle_button(window, std::string("flex_dir_") + kDirectionNames[i], kDirectionIcons[i], on,
                           tr(state, kDirectionTips[i]), places.direction, 21)
            .clicked)
      pending = one_key("direction", kDirectionNames[i]);
  }
  block.at(places.narrow ? 58 + 6 : places.toggle_x, 0, 22);
  const bool wrap = flex && flex->wrap;
  if (icon_toggle_button(window, "flex_wrap", "flex-wrap", wrap, tr(state, "Wrap Content"), 22, 21).clicked)
    pending = one_key("wrap", !wrap);
  block.end(places.narrow ? 47 : 21, places.width());
}

// `spacing`: what the layout puts between the items of the first line,
// shown in the main-axis field while a space distribution sets it.
void flex_spacing_block(AppState& state, uikit::Window& window, const std::optional<doc::FlexLayout>& flex,
                        std::optional<double> spacing, geom::Unit unit, std::optional<json::Value>& pending) {
  const RowBlock block(state);
  const RowPlaces places = row_places(block.across.width);
  const BarColors colours = bar_colors(window);
  bool& padding_linked = link_flag(window, "flex_padding_linked", true);
  const bool linked = padding_linked;
  const doc::Insets pad = flex ? flex->padding : doc::Insets{};
  const double current[4] = {pad.top, pad.left, pad.bottom, pad.right};
  struct Pad {
    float dx, dy;
    const char* icon;
    const char* tip;
  };
  // Narrow, one column: Top, Left, Bottom, Right, then the gaps.
  const bool narrow = places.narrow;
  const float second = narrow ? 0 : places.second_column;
  const Pad pads[4] = {{0, 0, "margin-top", "Top"},
                       {second, narrow ? 26.0f : 0.0f, "margin-inside", "Left"},
                       {0, narrow ? 52.0f : 26.0f, "margin-bottom", "Bottom"},
                       {second, narrow ? 78.0f : 26.0f, "margin-outside", "Right"}};
  for (int i = 0; i < 4; ++i) {
    const Pad& p = pads[i];
    block.at(p.dx, p.dy + 2, 17);
    // The icon, which shows its tooltip, is the label that names the field.
    const std::string_view tip = tr(state, p.tip);
    WidgetResponse icon = allocate("flex_pad" + std::to_string(i), 17, 17,
                                   {.heard = uikit::AccessibleName::shown(tip), .kind = uikit::kind::icon_label()});
    paint_icon(ImGui::GetWindowDrawList(), icon.min, icon.max, p.icon, colours.at(11));
    control_tooltip(window, tip, icon.hovered);
    block.at(p.dx + 20, p.dy, places.spacing_field);
    std::optional<double> shown;
    if (flex) shown = current[i];
    SpinFieldSpec spec = field("flex_padding" + std::to_string(i), shown, unit, 8000, places.spacing_field, true);
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tip)))) {
      double out[4] = {current[0], current[1], current[2], current[3]};
      if (linked)
        std::fill(std::begin(out), std::end(out), *v);
      else
        out[i] = *v;
      pending = one_key("padding", json_array_from_four_numbers(out));
    }
  }
  block.at(places.toggle_x, narrow ? 39 : 12.5f, 22);
  if (icon_toggle_button(window, "flex_padding_link", linked ? "link" : "link-broken", linked,
                         tr(state, "Make all settings the same"), 22, 21)
          .clicked)
    padding_linked = !linked;
  const bool rows = !flex || row_direction(flex->direction);
  struct Gap {
    const char* icon;
    const char* key;
    const char* tip;
    float dx;
  };
  const Gap gaps[2] = {{"gap-h", "gapH", "Horizontal Spacing", 0}, {"gap-v", "gapV", "Vertical Spacing", second}};
  // (Narrow, the second gap stands under the first.)
  for (int i = 0; i < 2; ++i) {
    const Gap& g = gaps[i];
    const bool main_axis = (i == 0) == rows;
    const bool enabled = flex && (main_axis ? !space_distribution(flex->justify) : flex->wrap);
    const float y = narrow ? 104 + static_cast<float>(i) * 26 : 52;
    block.at(g.dx, y + 2, 17);
    const std::string_view tip = tr(state, g.tip);
    WidgetResponse icon = allocate("flex_gap" + std::to_string(i), 17, 17,
                                   {.heard = uikit::AccessibleName::shown(tip), .kind = uikit::kind::icon_label()});
    paint_icon(ImGui::GetWindowDrawList(), icon.min, icon.max, g.icon, enabled ? colours.at(11) : colours.at(9));
    control_tooltip(window, tip, icon.hovered);
    block.at(g.dx + 20, y, places.spacing_field);
    std::optional<double> shown;
    if (flex) shown = main_axis && space_distribution(flex->justify) ? spacing : i == 0 ? flex->gap_h : flex->gap_v;
    SpinFieldSpec spec = field(std::string("flex_") + g.key, shown, unit, 8000, places.spacing_field, true);
    spec.enabled = enabled;
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tip))); v && enabled) pending = one_key(g.key, finite_or_null(*v));
  }
  block.end(narrow ? 151 : 73, places.width());
}

}  // namespace

FlexGridCells flex_grid_cells(const doc::FlexLayout& flex) {
  int p = 0;
  if (flex.justify == doc::FlexJustify::kCenter) p = 1;
  if (flex.justify == doc::FlexJustify::kFlexEnd) p = 2;
  if (flex.direction == doc::FlexDirection::kRowReverse || flex.direction == doc::FlexDirection::kColumnReverse) p = 2 - p;
  const int a = static_cast<int>(flex.align);
  const bool rows = row_direction(flex.direction);
  FlexGridCells out;
  if (space_distribution(flex.justify)) {
    for (int k = 0; k < 3; ++k) out.cells.push_back(rows ? k * 3 : k);
    out.active = rows ? a * 3 : a;
    return out;
  }
  for (int i = 0; i < 9; ++i) out.cells.push_back(i);
  out.active = rows ? a * 3 + p : p * 3 + a;
  return out;
}

namespace {

// "Create Flex Rodove", on while the selection holds a container, greyed
// without a selection.
WidgetResponse flex_create_row(AppState& state, uikit::Window& window, bool enabled, bool& on) {
  ImGui::BeginDisabled(!enabled);
  const WidgetResponse r = line_check_box(state, window, "flex_create", on, tr(state, "Create Flex Rodove"));
  ImGui::EndDisabled();
  return r;
}

}  // namespace

std::optional<doc::Item> flex_container(const AppState& state) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return std::nullopt;
  for (std::uint64_t raw : slot->selection.items)
    if (std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{raw}); item && (*item)->extras->flex)
      return **item;
  return std::nullopt;
}

void show_flex_layout_section(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = active_slot(state);
  const bool any = slot && !slot->selection.items.empty();
  const std::optional<doc::Item> container = flex_container(state);
  const geom::Unit unit = slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
  bool on = container.has_value();
  const bool changed = flex_create_row(state, window, any, on).changed && any;
  if (changed) {
    send(state, on ? "flex.add" : "flex.remove", json::Value::empty_object());
    return;
  }
  ImGui::Dummy(ImVec2(1, 4));
  std::optional<json::Value> pending;
  ImGui::BeginDisabled(!container);
  flex_size_row(state, window, container, unit, pending);
  ImGui::Dummy(ImVec2(1, 6));
  flex_arrangement_row(state, window, container ? container->extras->flex : std::nullopt, pending);
  section_heading(window, tr(state, "Spacing"), rtl(state));
  // The layout's spacing is shown only while a space distribution sets it.
  const bool laid_out = container && container->extras->flex && space_distribution(container->extras->flex->justify);
  flex_spacing_block(state, window, container ? container->extras->flex : std::nullopt,
                     laid_out ? doc::flex_main_spacing(*container) : std::nullopt, unit, pending);
  ImGui::EndDisabled();
  if (pending && container) send(state, "flex.set", std::move(*pending));
}

void show_flex_layout_panel(AppState& state, uikit::Window& window) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
  show_flex_layout_section(state, window);
  ImGui::PopStyleVar();
}

}  // namespace qw::desktop::properties
