#include "qw/desktop/panels/properties/appearance_rows.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/panels/properties/object_panels.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/geom_color.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 0xFF);
constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kStrokeHole = IM_COL32(0x14, 0x14, 0x14, 0xFF);
constexpr ImU32 kPreviewFill = IM_COL32(0xDF, 0xDF, 0xDF, 0xFF);
constexpr float kRow = 21, kRowGap = 4;
// A row's label starts at 34, after its chip or icon, and its field 6
// after the label column, which is at least 56 wide (a field at 96).
constexpr float kLabelX = 34, kLabelGap = 6, kLeastLabel = 56;
// The fields of a row from its field to its end: a stroke weight or a
// corner size and its box (69 + 6 + 36 at the least), and the opacity
// field with its button to the Effects panel.
constexpr float kFieldsWithBox = 69 + 6 + 36, kOpacityFields = 51 + 18;

// Lays `row` out as `plan` says: its field and what follows it on a second
// line, from the row's start, when the plan wraps it.
void place_row(RowBlock& row, const AppearanceRow& plan) {
  if (plan.wrapped) row.wrap_second_column(1e30f, plan.field_x, 0, kRow + kRowGap);
}
// The width of a row's field that a 36-point box follows: 69, as wide as a
// wide row's, which shows a weight such as "1 pt" whole beside its arrows
// and presets; in a wrapped row too narrow for that, what leaves the box
// inside the row (down to 40).
float wrapped_field_width(RowBlock& row, const AppearanceRow& plan) {
  place_row(row, plan);
  if (!plan.wrapped) return 69;
  return std::clamp(std::floor(row.across.width - 6 - 36), 40.0f, 69.0f);
}
// The width each label takes, as link_label draws it.
float label_text_width(uikit::Window& window, std::string_view text) {
  return std::ceil(laid_width(window, text, text_format(11, 0)));
}
constexpr float kPopupRowWidth = 140;

// Each shape is sent by the name the commands read it by.
constexpr CornerChoice kCornerChoices[] = {
    {"None", doc::enum_name(doc::CornerShape::kNone)},
    {"Fancy", doc::enum_name(doc::CornerShape::kFancy)},
    {"Bevel", doc::enum_name(doc::CornerShape::kBevel)},
    {"Inset", doc::enum_name(doc::CornerShape::kInset)},
    {"Inverse Rounded", doc::enum_name(doc::CornerShape::kInverseRounded)},
    {"Rounded", doc::enum_name(doc::CornerShape::kRounded)}};

const std::vector<double> kObjectWeights = {0, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 100};
const std::vector<double> kTextWeights = {0, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 10};


ImU32 rgb(const Rgb8& c) { return IM_COL32(c[0], c[1], c[2], 0xFF); }

FillPreview preview_of(const std::vector<Rgb8>& colors) { return fill_preview_of(colors, colors.size() > 1); }

// The 17 × 17 chip at (4, 2) in the row, painted as a fill or a stroke, with
// its tooltip "<label>: <swatch>" and a popup of the document's swatches
// below it; the swatch picked this frame.
std::optional<std::string> swatch_chip(uikit::Window& window, const RowBlock& row, const std::string& id,
                                       const doc::Document& document, const std::string& swatch, bool stroke,
                                       std::string_view label, bool letter) {
  const BarColors c = bar_colors(window);
  row.at(4, 2, 17);
  // Assistive technology hears "Fill swatch" or "Stroke swatch" in the
  // interface language, and the swatch as the chip's value.
  const std::string_view language = window_language(window);
  const std::string shown(shown_name(language, swatch, NameList::kSwatches));
  WidgetResponse chip = allocate(
      id, 17, 17,
      {.heard = uikit::AccessibleName::shown(translate_ui_text(language, stroke ? "Stroke swatch" : "Fill swatch")),
       .value = shown});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::vector<Rgb8> colors = swatch_preview_colors(document, swatch);
  if (stroke) {
    std::optional<ImU32> colour;
    if (!colors.empty()) colour = rgb(colors.front());
    paint_stroke_chip(dl, chip.min, chip.max, colour, kStrokeHole);
  } else {
    paint_fill_chip(dl, chip.min, chip.max, preview_of(colors));
  }
  dl->AddRect(chip.min, chip.max, c.at(23));
  if (letter) {
    uikit::BidiTextRef laid =
        uikit::layout_bidi_text(window, "T", semibold_format(12, dark_letter_on(colors) ? kBlack : kWhite));
    uikit::draw_bidi_text(window, dl, *laid,
                          ImVec2(std::round((chip.min.x + chip.max.x - laid->width) / 2),
                                 std::round((chip.min.y + chip.max.y - laid->height) / 2)));
  }
  // A swatch the user named is shown as named, a built-in one translated.
  control_tooltip(window, std::string(translate_ui_text(language, label)) + ": " + shown, chip.hovered);
  const std::string popup = id + "_popup";
  if (chip.clicked) ImGui::OpenPopup(popup.c_str());
  // The list hangs from the chip's outer edge: its right edge in a row
  // mirrored to the right.
  hang_popup_below(chip, row.right_to_left());
  std::optional<std::string> picked;
  if (uikit::begin_menu_popup(popup.c_str())) {
    swatch_picker_popup_body(window, {document, swatch, SwatchChoice::every}, picked);
    ImGui::EndPopup();
  }
  return picked;
}

void plain_label(uikit::Window& window, const RowBlock& row, std::string_view text) {
  const BarColors c = bar_colors(window);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11.5f, c.at(7)));
  const ImVec2 at = row.point(34, 10.5f - laid->height / 2, laid->width);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, ImVec2(at.x, std::round(at.y)));
}

void paint_stroke_preview(ImDrawList* dl, const StrokePreview& p) {
  for (const PreviewLine& l : p.lines) dl->AddLine(ImVec2(l.x0, l.y0), ImVec2(l.x1, l.y1), kBlack, l.width);
  for (const PreviewDot& d : p.dots) dl->AddCircleFilled(ImVec2(d.x, d.y), d.radius, kBlack, 12);
}

// A box 54 wide and 21 high at `x` in the row: the preview on a light tile,
// a chevron zone at its right; a click toggles the popup `popup` below it.
// Gives the box. In a narrow dock, or beside a scroll bar, the box gives up
// preview width so that its chevron stays inside the panel.
WidgetResponse preview_box(uikit::Window& window, const RowBlock& row, float x, const std::string& id,
                           const std::string& popup, std::string_view label) {
  const BarColors c = bar_colors(window);
  const float local = x >= row.wrap_from ? x - row.wrap_left : x;
  const float width = std::clamp(row.across.width - local, 36.0f, 54.0f);
  row.at(x, 0, width);
  // A drop-down showing its value as a picture, named for what it sets.
  WidgetResponse b = allocate(id, width, kRow,
                              {.heard = uikit::AccessibleName::shown(label),
                               .kind = uikit::kind::drop_down(ImGui::IsPopupOpen(popup.c_str()))});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The chevron at the box's far end, as on the drop-down faces: the left
  // one in a mirrored row.
  const uikit::MirroredBlock inside{b.min.x, width, row.right_to_left()};
  const float tile_x = inside.x(0, width - 18), zone_x = inside.x(width - 18, 18);
  dl->AddRectFilled(ImVec2(tile_x, b.min.y), ImVec2(tile_x + width - 18, b.max.y), kPreviewFill);
  dl->AddRectFilled(ImVec2(zone_x, b.min.y), ImVec2(zone_x + 18, b.max.y), b.hovered ? c.at(12) : c.at(4));
  const float cx = zone_x + 9, cy = (b.min.y + b.max.y) / 2;
  const ImVec2 chevron[3] = {{cx - 4, cy - 2}, {cx, cy + 2}, {cx + 4, cy - 2}};
  dl->AddPolyline(chevron, 3, c.at(11), ImDrawFlags_None, 1.0f);
  dl->AddRect(b.min, b.max, c.at(23));
  if (b.clicked) {
    if (ImGui::IsPopupOpen(popup.c_str()))
      ImGui::CloseCurrentPopup();
    else
      ImGui::OpenPopup(popup.c_str());
  }
  // The box sits at the panel's right edge: its list is moved left as far
  // as it must to stay inside the window.
  const float list_width = kPopupRowWidth + 2 * uikit::kMenuMargin;
  ImGui::SetNextWindowPos(
      ImVec2(std::max(0.0f, std::min(b.min.x, ImGui::GetIO().DisplaySize.x - list_width)), b.max.y));
  return b;
}

// A selectable popup row recorded under `name`, so real input can reach it.
bool popup_row(uikit::Window& window, const std::string& name, std::string_view text, bool current) {
  return uikit::selectable({.name = name}, uikit::AccessibleName::shown(text), uikit::Caption{text, name}, current, 0,
                           ImVec2(kPopupRowWidth, 0));
}

// The stroke type box's list, the kind of the stroke marked; a pick runs
// "object.stroke" with the type and closes the list.
void stroke_type_choices(AppState& state, uikit::Window& window, std::string_view stroke_kind) {
  for (std::size_t i = 0; i < 7; ++i) {
    const std::string_view name = stroke_type_entry_name(i);
    const std::string kind(stroke_type_params(i)["type"]["kind"].get_string().value_or(""));
    if (popup_row(window, "stroketype:" + kind, tr(state, name), kind == stroke_kind)) {
      send(state, "object.stroke", stroke_type_params(i));
      ImGui::CloseCurrentPopup();
    }
  }
}

// The corner shape box's list, the selection's shape marked; a pick runs
// "object.cornerOptions" with the shape and closes the list.
void show_corner_shape_menu(AppState& state, uikit::Window& window, const SelectionSummary& summary) {
  const std::string_view current = corner_shape_to_string(summary.corner_shape);
  for (const CornerChoice& choice : kCornerChoices)
    if (popup_row(window, "cornershape:" + std::string(choice.shape), tr(state, choice.label),
                  choice.shape == current)) {
      send(state, "object.cornerOptions", corner_shape_params(choice.shape, summary.corner_size));
      ImGui::CloseCurrentPopup();
    }
}

void stroke_row(AppState& state, uikit::Window& window, RowBlock row, const AppearanceRow& plan,
                const doc::Document& document, const SelectionSummary& summary, std::string_view stroke_kind) {
  const float field = wrapped_field_width(row, plan);
  if (auto picked = swatch_chip(window, row, "strokechip", document, summary.stroke, true, "Stroke", false))
    send(state, "object.stroke", one_key("swatch", *picked));
  row.at(kLabelX, 0, plan.label_width);
  if (link_label(window, "appearance_stroke", tr(state, "Stroke"), plan.label_width).clicked)
    open_panel(state, "stroke");
  row.at(plan.field_x, 0, field);
  std::optional<double> weight;
  {
    const uikit::RecordedNamePrefix own(kOwnNames);
    SpinFieldSpec spec = spin_spec("sw", summary.stroke_weight, NumberFormat{" pt", 3}, 0, 800, field, kObjectWeights, true);
    weight = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, "Stroke Weight"))));
  }
  if (weight) send(state, "object.stroke", one_key("weight", finite_or_null(*weight)));
  WidgetResponse box =
      preview_box(window, row, plan.field_x + field + 6, "stroketype", "stroketype_popup", tr(state, "Stroke Type"));
  // The tile is the box less its chevron zone, at the right in a mirrored row.
  const float tile0 = box.min.x + (row.right_to_left() ? 18 : 0), tile1 = tile0 + (box.max.x - box.min.x) - 18;
  const float x0 = tile0 + 5, x1 = tile1 - 5, yc = (box.min.y + box.max.y) / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(ImVec2(tile0, box.min.y), ImVec2(tile1, box.max.y), true);
  paint_stroke_preview(dl, stroke_preview(stroke_kind, x0, x1, yc));
  dl->PopClipRect();
  if (uikit::begin_menu_popup("stroketype_popup")) {
    stroke_type_choices(state, window, stroke_kind);
    ImGui::EndPopup();
  }
}

// The row's 19 × 19 icon at (3, 1) and its label leading to the fuller
// panel or dialog; whether the label was clicked.
bool icon_and_link(AppState& state, uikit::Window& window, const RowBlock& row, const AppearanceRow& plan,
                   const char* icon, ImU32 colour, const char* id, const char* label) {
  const ImVec2 at = row.point(3, 1, 19);
  paint_icon(ImGui::GetWindowDrawList(), at, ImVec2(at.x + 19, at.y + 19), icon, colour);
  row.at(kLabelX, 0, plan.label_width);
  return link_label(window, id, tr(state, label), plan.label_width).clicked;
}

void corner_row(AppState& state, uikit::Window& window, RowBlock row, const AppearanceRow& plan,
                const SelectionSummary& summary) {
  const float field = wrapped_field_width(row, plan);
  if (icon_and_link(state, window, row, plan, "corner", bar_colors(window).at(kPaletteAccent + 1), "appearance_corner",
                    "Corner"))
    state.dialog = new_dialog(state, "frameSize", json::Value::empty_object());
  row.at(plan.field_x, 0, field);
  SpinFieldSpec size = spin_spec("corner", summary.corner_size, LengthFormat{geom::Unit::kPoints}, 0, 1000, field, {}, true);
  if (auto v = committed(spin_field(window, size, uikit::AccessibleName(tr(state, "Corner Size")))))
    send(state, "object.cornerOptions", corner_size_params(summary.corner_shape, *v));
  WidgetResponse box =
      preview_box(window, row, plan.field_x + field + 6, "cornershape", "cornershape_popup", tr(state, "Corner Shape"));
  const float xl = box.min.x + 4, yt = box.min.y + 4, xr = box.max.x - 18 - 9, yb = box.max.y - 3;
  std::vector<ImVec2> points;
  for (const PreviewPoint& p : corner_preview(summary.corner_shape, xl, yt, xr, yb)) points.emplace_back(p.x, p.y);
  ImGui::GetWindowDrawList()->AddPolyline(points.data(), static_cast<int>(points.size()), kBlack, ImDrawFlags_None,
                                          1.5f);
  if (uikit::begin_menu_popup("cornershape_popup")) {
    show_corner_shape_menu(state, window, summary);
    ImGui::EndPopup();
  }
}

void opacity_row(AppState& state, uikit::Window& window, RowBlock row, const AppearanceRow& plan,
                 const SelectionSummary& summary) {
  place_row(row, plan);
  const BarColors c = bar_colors(window);
  if (icon_and_link(state, window, row, plan, "opacity", c.at(11), "appearance_opacity", "Opacity"))
    open_panel(state, "effects");
  row.at(plan.field_x, 0, 51);
  SpinFieldSpec opacity = spin_spec("opacity", opacity_percent(summary.opacity), NumberFormat{"%", 0}, 0, 100, 51, {}, false);
  if (auto v = committed(spin_field(window, opacity, uikit::AccessibleName(tr(state, "Opacity")))))
    send(state, "object.opacity", one_key("opacity", finite_or_null(*v / 100)));
  row.at(plan.field_x + 51, 0, 18);
  // Named for the panel it opens.
  WidgetResponse more = allocate("opmore", 18, kRow, {.heard = uikit::AccessibleName::shown(tr(state, "Effects"))});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(more.min, more.max, more.hovered ? c.at(12) : c.at(4));
  dl->AddRect(more.min, more.max, c.at(23));
  // The chevron points away from the label, towards the fuller panel.
  paint_icon(dl, ImVec2(more.min.x + 4, more.min.y + 4), ImVec2(more.max.x - 4, more.max.y - 4),
             row.right_to_left() ? "chevron-left" : "chevron-right", c.at(11));
  if (more.clicked) open_panel(state, "effects");
}

// Reserves `rows` rows of the available width from `origin` with the gaps
// between them, and leaves the cursor below them.
void reserve_rows(ImVec2 origin, int rows) {
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), rows * kRow + (rows - 1) * kRowGap));
}

}  // namespace

std::string_view corner_shape_to_string(std::uint8_t shape) {
  constexpr auto& names = doc::EnumTraits<doc::CornerShape>::names;
  return shape < names.size() ? names[shape] : names[0];
}

json::Value corner_size_params(std::uint8_t shape, double size) {
  return json::Value::object(
      {{"shape", std::string(corner_shape_to_string(shape == 0 ? 1 : shape))}, {"size", finite_or_null(size)}});
}

json::Value corner_shape_params(std::string_view shape, double current_size) {
  return json::Value::object({{"shape", std::string(shape)}, {"size", current_size > 0 ? current_size : 12.0}});
}

std::span<const CornerChoice> corner_shape_list() { return kCornerChoices; }

std::vector<AppearanceRow> appearance_row_plan(float panel_width, std::span<const float> labels,
                                               std::span<const float> fields) {
  std::vector<AppearanceRow> plan;
  const float widest_fields = fields.empty() ? 0 : *std::max_element(fields.begin(), fields.end());
  const float longest = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end());
  const float room = panel_width - kLabelX - kLabelGap - widest_fields;
  const bool narrow = room < kLeastLabel;
  const float column = narrow ? kLeastLabel : std::clamp(longest, kLeastLabel, room);
  // A label under which its field stands has the row beside its chip.
  const float own_line = std::max(panel_width - kLabelX, kLeastLabel);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const float label = labels[i], row_fields = i < fields.size() ? fields[i] : widest_fields;
    AppearanceRow r{kLabelX + column + kLabelGap, column, false};
    if (!narrow && label > column && kLabelX + label + kLabelGap + row_fields <= panel_width) {
      r.field_x = kLabelX + label + kLabelGap;
      r.label_width = label;
    } else if (narrow || label > column) {
      r.wrapped = true;
      r.label_width = std::min(std::max(label, kLeastLabel), own_line);
    }
    plan.push_back(r);
  }
  return plan;
}

double opacity_percent(double opacity) { return std::round(opacity * 100); }

bool dark_letter_on(std::span<const Rgb8> colors) {
  if (colors.empty()) return false;
  return int{colors.front()[0]} + colors.front()[1] + colors.front()[2] >= 381;
}

StrokePreview stroke_preview(std::string_view kind, float x0, float x1, float yc) {
  StrokePreview p;
  auto two = [&](float upper, float lower) {
    p.lines.push_back({x0, yc - 3, x1, yc - 3, upper});
    p.lines.push_back({x0, yc + 3, x1, yc + 3, lower});
  };
  if (kind == "dashed") {
    for (float x = x0; x < x1; x += 9) p.lines.push_back({x, yc, std::min(x + 6, x1), yc, 4});
  } else if (kind == "dotted") {
    for (float x = x0 + 2; x < x1; x += 6) p.dots.push_back({x, yc, 2});
  } else if (kind == "thinThin") {
    two(1, 1);
  } else if (kind == "thinThick") {
    two(1, 3);
  } else if (kind == "thickThin") {
    two(3, 1);
  } else if (kind == "thickThick") {
    two(2.5f, 2.5f);
  } else {
    p.lines.push_back({x0, yc, x1, yc, 5});
  }
  return p;
}

std::vector<PreviewPoint> corner_preview(std::uint8_t shape, float xl, float yt, float xr, float yb) {
  std::vector<PreviewPoint> points{{xl, yt}};
  auto arc = [&](float cx, float cy, float from_degrees, float step_degrees) {
    for (int i = 0; i < 9; ++i) {
      const double a = (from_degrees + step_degrees * i) * std::numbers::pi / 180;
      points.push_back({static_cast<float>(cx + 8 * std::cos(a)), static_cast<float>(cy + 8 * std::sin(a))});
    }
  };
  switch (static_cast<doc::CornerShape>(shape)) {
    case doc::CornerShape::kInset:
      points.insert(points.end(), {{xr - 8, yt}, {xr - 8, yt + 8}, {xr, yt + 8}});
      break;
    case doc::CornerShape::kBevel:
      points.insert(points.end(), {{xr - 8, yt}, {xr, yt + 8}});
      break;
    case doc::CornerShape::kRounded:
    case doc::CornerShape::kFancy:
      // From the top of the circle round to its right, screen y growing down.
      arc(xr - 8, yt + 8, -90, 11.25f);
      break;
    case doc::CornerShape::kInverseRounded:
      // Centred on the corner: from its left point down to its bottom point.
      arc(xr, yt, 180, -11.25f);
      break;
    default:
      points.push_back({xr, yt});
      break;
  }
  points.push_back({xr, yb});
  return points;
}

void show_appearance_rows(AppState& state, uikit::Window& window, const SelectionSummary& summary,
                          std::string_view stroke_kind) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return;
  // Held for the whole body: commands sent below replace the slot's record.
  const std::shared_ptr<const doc::Document> document = slot->document;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The labels in the interface's language set the column: Fill has no
  // field beside it.
  const float labels[3] = {label_text_width(window, tr(state, "Stroke")), label_text_width(window, tr(state, "Corner")),
                           label_text_width(window, tr(state, "Opacity"))};
  const float fields[3] = {kFieldsWithBox, kFieldsWithBox, kOpacityFields};
  const std::vector<AppearanceRow> plan = appearance_row_plan(ImGui::GetContentRegionAvail().x, labels, fields);
  // Each row after Fill two lines high where its field goes under its
  // label.
  int line = 0;
  auto row = [&](int lines) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + static_cast<float>(line) * (kRow + kRowGap)));
    line += lines;
    return RowBlock(state);
  };
  auto lines = [](const AppearanceRow& r) { return r.wrapped ? 2 : 1; };

  const RowBlock fill_row = row(1);
  if (auto picked = swatch_chip(window, fill_row, "fillchip", *document, summary.fill, false, "Fill", false))
    send(state, "object.fill", one_key("swatch", *picked));
  plain_label(window, fill_row, tr(state, "Fill"));
  stroke_row(state, window, row(lines(plan[0])), plan[0], *document, summary, stroke_kind);
  corner_row(state, window, row(lines(plan[1])), plan[1], summary);
  opacity_row(state, window, row(lines(plan[2])), plan[2], summary);
  reserve_rows(origin, line);
  ImGui::Dummy(ImVec2(1, 1));
  appearance_actions_row(state, window, summary.drop_shadow);
}

TextAppearance text_appearance_of(const json::Value& selection_attrs) {
  TextAppearance out;
  if (!selection_attrs.is_object()) return out;
  const json::Value& chars = selection_attrs["chars"];
  if (auto s = string_at(chars, "fill")) out.fill = *s;
  if (auto s = string_at(chars, "stroke")) out.stroke = *s;
  out.stroke_weight = number_at(chars, "strokeWeight");
  if (chars.is_object())
    if (const json::Value* b = chars.find("strokeBehindFill"); b && b->is_bool()) out.stroke_behind_fill = *b->get_bool();
  return out;
}

void show_text_appearance_section(AppState& state, uikit::Window& window) {
  const std::shared_ptr<const json::Value> attrs_result = selection_type_attrs(state);
  if (!attrs_result) return;
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return;
  const std::shared_ptr<const doc::Document> document = slot->document;
  const TextAppearance shown = text_appearance_of(*attrs_result);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const RowBlock first(state);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + kRow + kRowGap));
  RowBlock second(state);
  // Wrapped where the object rows wrap, in a panel too narrow for them.
  const float label[1] = {label_text_width(window, tr(state, "Stroke"))};
  const float fields[1] = {kFieldsWithBox};
  const AppearanceRow plan = appearance_row_plan(ImGui::GetContentRegionAvail().x, label, fields).front();
  place_row(second, plan);
  const bool wrapped = plan.wrapped;

  if (auto picked = swatch_chip(window, first, "tchip0", *document, shown.fill, false, "Fill", true))
    send(state, "type.char", attrs("fill", *picked));
  plain_label(window, first, tr(state, "Fill"));

  if (auto picked = swatch_chip(window, second, "tchip1", *document, shown.stroke, true, "Stroke", false))
    send(state, "type.char", attrs("stroke", *picked));
  second.at(kLabelX, 0, plan.label_width);
  if (link_label(window, "tappearance_stroke", tr(state, "Stroke"), plan.label_width).clicked)
    open_panel(state, "stroke");
  second.at(plan.field_x, 0, 69);
  SpinFieldSpec weight = spin_spec("tsw", shown.stroke_weight, NumberFormat{" pt", 3}, 0, 100, 69, kTextWeights, true);
  if (auto v = committed(spin_field(window, weight, uikit::AccessibleName(tr(state, "Stroke Weight"))))) send(state, "type.char", attrs("strokeWeight", finite_or_null(*v)));
  reserve_rows(origin, wrapped ? 3 : 2);
  ImGui::Dummy(ImVec2(1, 1));
  bool behind = shown.stroke_behind_fill;
  const std::string_view behind_text = tr(state, "Stroke Behind Fill");
  if (line_check_box(state, window, "stroke_behind_fill", behind, behind_text).changed)
    send(state, "type.char", attrs("strokeBehindFill", behind));
}

}  // namespace qw::desktop::properties
