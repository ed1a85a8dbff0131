// The Color panel: header chips and mode, tint row, channel rows, the
// spectrum and "Add to Swatches".
#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/panels/swatches/color_panel.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "panel_support.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"
#include "qw/color/swatches.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::panels {
namespace {

using json::Value;

// Key under which the window's widget store keeps the chosen mode between frames, as a
// std::uint8_t; reading and writing must use that same type.
StateId mode_id() { return state_id("color_panel_mode"); }

// The six-sector formula; the hue wraps at 1.
color::Rgb hsv_to_rgb(float hue, float s, float v) {
  // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75, so h is 4.5 and the sector
  // 4.
  const float h = (hue - std::floor(hue)) * 6;
  // The remainder covers a hue just below a whole number that rounds to 1 in float: h is then 6
  // and falls back to sector 0.
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const float f = h - std::floor(h);
  // Within a sector one channel stays at v, one at p, and the third falls along q or rises along
  // t, so neighbouring sectors meet without a jump. Hue 0.5 with s and v at 1 gives sector 3, p 0
  // and q 1, hence (0, 1, 1).
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// Clamped before the cast, because converting a float outside the target's range is undefined. The
// cast truncates, so 0.5 gives 127; this serves the painted strips only, not the values sent.
std::uint8_t channel8(float v) { return static_cast<std::uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f)); }

ImU32 rgb_color(float r, float g, float b) { return rgb8(channel8(r), channel8(g), channel8(b)); }

void weak_label(const AppState& state, uikit::Window& window, std::string_view text, const UiPalette& palette) {
  panel_common::edge_text(state, window, text, text_format(11, palette[kPaletteWeakText]));
}

// ---- header ----

void chip(AppState& state, uikit::Window& window, const doc::Document& document, bool stroke, std::string_view name,
          bool front, bool text, const UiPalette& palette) {
  const std::string id = stroke ? "color_chip_stroke" : "color_chip_fill";
  // Named by what it shows, the one in front selected.
  const std::string_view side = tr(state, stroke ? "Stroke" : "Fill");
  // The translated name is for the label and tooltip alone. Painting and colour lookup take the
  // stored `name`, which is what the document's swatches are matched by.
  const std::string_view shown = shown_name(state.ui.language, name, NameList::kSwatches);
  const std::string label = fmt::format("{}: {}", side, shown);
  const WidgetResponse r =
      allocate(id, 22, 22, {.heard = uikit::AccessibleName::shown(label), .kind = uikit::kind::choice_button(front)});
  ImDrawList* painter = ImGui::GetWindowDrawList();
  paint_swatch_chip(painter, document, name, ImVec2(r.min.x + 2, r.min.y + 2), ImVec2(r.max.x - 2, r.max.y - 2));
  // The frame is inset by half its 1.5 thickness, so it stays inside the chip's 22 by 22 area.
  if (front)
    painter->AddRect(ImVec2(r.min.x + 0.75f, r.min.y + 0.75f), ImVec2(r.max.x - 0.75f, r.max.y - 0.75f),
                     palette[kPaletteAccent], 2, 0, 1.5f);
  control_tooltip(window, fmt::format("{}: {} ({})", side, shown, tr(state, "double-click: Color Picker")), r.hovered);
  // Changes which side later edits go to. show_color_panel has already read the flag for this
  // frame, so the rows below still show the old side and follow from the next frame.
  if (r.clicked || r.double_clicked) state.transients.stroke_front = stroke;
  // The dialog is told this chip's own side rather than the one in front, and starts from black
  // when the swatch has no colour.
  if (r.double_clicked)
    state.dialog = new_dialog(state, "colorPicker",
                              Value::object({{"target", stroke ? "stroke" : "fill"},
                                             {"hex", chip_hex(color::resolve_swatch_color(document.swatches, name, 1))},
                                             {"text", text}}));
}

// List order, which differs from the enum's numbering. Row 0 is Lab although its enum value is 2,
// so a row index must be mapped through this table and never cast to a mode.
constexpr ColorPanelMode kListedModes[] = {ColorPanelMode::lab, ColorPanelMode::cmyk, ColorPanelMode::rgb};

// The mode list: Lab first, then CMYK and RGB, each recorded as
// "color_mode:<index>" and the current one checked; a pick sets `mode`.
// The models' names read the same in every language.
void show_color_mode_choices(uikit::Window& window, ColorPanelMode& mode, bool mirrored) {
  // Parallel to kListedModes: reordering one without the other would make a label select a
  // different model.
  static constexpr std::string_view kLabels[] = {"Lab", "CMYK", "RGB"};
  for (std::size_t i = 0; i < 3; ++i)
    if (shaped_menu_item(window, "color_mode:" + std::to_string(i), kLabels[i], {}, true, mirrored,
                         kListedModes[i] == mode)) {
      mode = kListedModes[i];
      ImGui::CloseCurrentPopup();
    }
}

// The mode drop-down, 64 wide: its face the mode, its list Lab, CMYK and
// RGB.
void color_mode_combo(AppState& state, uikit::Window& window, ColorPanelMode& mode, bool right_to_left) {
  // Indexed by the enum's value, unlike the list's labels, so the order here has to follow
  // ColorPanelMode.
  static constexpr std::string_view kFaces[] = {"CMYK", "RGB", "Lab"};
  // Named for what it chooses: the face shows only the mode, and the label
  // before it is the swatch's name.
  const WidgetResponse face = combo_button_face(window, "color_mode", uikit::AccessibleName(tr(state, "Color Mode")),
                                                kFaces[static_cast<std::size_t>(mode)], 64, 21, right_to_left);
  // EndPopup may be called only after a begin that returned true, hence the early return while the
  // list is closed.
  if (!begin_face_popup(window, face, "color_mode_popup", 64, 320, right_to_left)) return;
  show_color_mode_choices(window, mode, face_mirrored(window, right_to_left));
  ImGui::EndPopup();
}

// `mode` is changed in place by the drop-down, so the caller must store it after this call, and
// the rows drawn afterwards already use the new mode.
void color_panel_header(AppState& state, uikit::Window& window, const doc::Document& document, const SelectionFillStroke& now,
            bool stroke_front, bool text, ColorPanelMode& mode, const UiPalette& palette) {
  // A side without a value is treated as "[None]", the same fallback show_color_panel uses to look
  // up the swatch.
  const std::string fill = now.fill.value_or("[None]"), stroke = now.stroke.value_or("[None]");
  // The chips, the front side's name and, at the far end, the mode; from
  // the right in Arabic and Hebrew.
  const RowBlock row(state);
  row.at(0, 0, 22);
  chip(state, window, document, false, fill, !stroke_front, text, palette);
  row.at(26, 0, 22);
  chip(state, window, document, true, stroke, stroke_front, text, palette);
  // A built-in swatch by the name the Swatches panel shows it by.
  const std::string_view name = shown_name(state.ui.language, stroke_front ? stroke : fill, NameList::kSwatches);
  const uikit::TextFormat name_format = text_format(11, palette[kPaletteWeakText]);
  // Measured before it is drawn, because both the name's own placement and the position of the
  // drop-down depend on its width.
  const float name_width = uikit::layout_bidi_text(window, name, name_format)->width;
  row.at(56, 4, name_width);
  bidi_label(window, name, name_format);
  // Normally flush with the far end: in a row 300 wide that is 236. A name 220 wide with a spacing
  // of 8 needs 284, which wins, so the drop-down moves outwards instead of covering the name.
  const float mode_at = std::max(row.across.width - 64, 56 + name_width + ImGui::GetStyle().ItemSpacing.x);
  row.at(mode_at, 0, 64);
  color_mode_combo(state, window, mode, row.right_to_left());
  // Passes the extent really used, which is wider than the row when a long name has pushed the
  // drop-down out.
  row.end(22, mode_at + 64);
}

// ---- rows ----

struct ChannelRow {
  // Also the row's ImGui id and the ending of its widget names, as in "color_strip_C", so it must
  // be unique among the rows shown together.
  const char* letter;
  const char* name;  // what assistive technology calls the channel ("Cyan")
  // Index into the four values the rows share.
  std::size_t channel;
  // The largest number shown. The values themselves stay in 0 to 1, so 0.4 reads as 40 with a
  // scale of 100 and as 102 with 255.
  float scale;
  const char* format;  // the drag field's, with its suffix
  // Chooses how the strip's colours are computed; the numbers are handled alike for both models.
  bool cmyk;
};

// The letter, the strip and the value field; in Arabic and Hebrew the
// letter at the right and the field at the left. The strip keeps its
// values rising rightwards in every language, as the colours it shows do.
void channel_row(const AppState& state, uikit::Window& window, const ChannelRow& row, std::array<float, 4>& values,
                 bool& changed, const UiPalette& palette) {
  // "strip" and "##value" recur in each row, so without this scope the rows would share ids and
  // react to each other's input. It needs the matching PopID at the end.
  ImGui::PushID(row.letter);
  const RowBlock block(state);
  const uikit::TextFormat letter_format{"monospace", 11, palette[kPaletteText]};
  const float letter_width = uikit::layout_bidi_text(window, row.letter, letter_format)->width;
  block.at(0, 0, letter_width);
  bidi_label(window, row.letter, letter_format);
  const float strip_at = letter_width + 6;
  // Keeps 60 for the gap and the field. With a row of 240 and a letter 7 wide the strip starts at
  // 13 and is 167 wide, and the field gets the 56 from 184 on. Below 60 the strip stops shrinking.
  const float w = std::max(block.across.width - strip_at - 60, 60.0f), h = 14;
  block.at(strip_at, 0, w);
  // Taken before the button is submitted, since that moves the cursor; the painting and the
  // pointer arithmetic below both start from this corner.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Dragged along to set the channel, which the field beside it also sets.
  const std::string_view name = tr(state, row.name);
  // To assistive technology the strip reads and takes the channel as its
  // field shows it (0 to 100 %, or 0 to 255).
  const double shown_value = std::clamp(static_cast<double>(values[row.channel]), 0.0, 1.0) * row.scale;
  uikit::invisible_button(
      uikit::made_as({.name = std::string("color_strip_") + row.letter,
                      .range = uikit::AccessRange{.value = shown_value, .minimum = 0, .maximum = row.scale, .step = 1}},
                     uikit::kind::slider(false)),
      uikit::AccessibleName::shown(name), "strip", ImVec2(w, h));
  // The id is computed inside the pushed scope and from the same "strip" text as the button, so
  // requests for one channel do not reach another.
  for (const uikit::AccessRequest& r : uikit::take_access_requests(window.widget_store(), ImGui::GetID("strip"))) {
    const double to = r.action == uikit::AccessAction::increment   ? shown_value + 1
                      : r.action == uikit::AccessAction::decrement ? shown_value - 1
                      : r.action == uikit::AccessAction::set_value ? r.number
                                                                   : shown_value;
    // A request that is not finite or asks for the value already shown is dropped, so it does not
    // cause a command.
    if (!std::isfinite(to) || to == shown_value) continue;
    // Limited in the units the field shows and then scaled back: setting cyan to 150 gives 100 and
    // is stored as 1, and an increment from 40 stores 0.41.
    values[row.channel] = static_cast<float>(std::clamp(to, 0.0, static_cast<double>(row.scale)) / row.scale);
    changed = true;
  }
  ImDrawList* painter = ImGui::GetWindowDrawList();
  for (int i = 0; i < 24; ++i) {
    // Each of the 24 cells takes the value at its middle, so the first is about 0.02 and the last
    // about 0.98 rather than the pure ends.
    const float v = (static_cast<float>(i) + 0.5f) / 24;
    ImU32 c;
    // Shows this ink alone, with the others at zero, and not the present mixture. It goes through
    // the display conversion so that the strip looks like the ink on screen, while RGB channels
    // need no conversion.
    if (row.cmyk) {
      std::array<float, 4> ink{0, 0, 0, 0};
      ink[row.channel] = v;
      const color::Rgb d = color::convert_color_to_display_rgb(color::Color::cmyk(ink[0], ink[1], ink[2], ink[3]));
      c = rgb_color(d.r, d.g, d.b);
    } else {
      std::array<float, 3> rgb{0, 0, 0};
      rgb[row.channel] = v;
      c = rgb_color(rgb[0], rgb[1], rgb[2]);
    }
    // Each cell reaches half a point into the next, which is painted over it, so no seams show at
    // fractional widths.
    painter->AddRectFilled(ImVec2(at.x + static_cast<float>(i) * w / 24, at.y + 2),
                           ImVec2(at.x + static_cast<float>(i + 1) * w / 24 + 0.5f, at.y + h - 2), c);
  }
  const float x = at.x + std::clamp(values[row.channel], 0.0f, 1.0f) * w;
  painter->AddTriangleFilled(ImVec2(x, at.y + h - 3), ImVec2(x - 4, at.y + h + 3), ImVec2(x + 4, at.y + h + 3),
                             ImGui::GetColorU32(ImGuiCol_Text));
  // Still refers to the strip, as drawing to the list submits no item. The frame of the release is
  // included because the values are rebuilt from the document each frame; without it the release
  // would send the old value.
  if (ImGui::IsItemActive() || ImGui::IsItemDeactivated()) {
    const float p = ImGui::GetIO().MousePos.x - at.x;
    // The pointer may leave the strip while dragging, so the fraction is clamped: on a strip 167
    // wide, 50 gives about 0.30 and 200 gives 1.
    if (std::isfinite(p)) values[row.channel] = std::clamp(p / w, 0.0f, 1.0f);
  }
  // Set on release alone, so a whole drag sends one command instead of one for each frame.
  if (ImGui::IsItemDeactivated()) changed = true;
  const float field_at = strip_at + w + 4, field_width = std::max(block.across.width - field_at, 30.0f);
  block.at(field_at, 0, field_width);
  ImGui::SetNextItemWidth(field_width);
  // Rounded for display only. The value is written back just when the field reports an edit, so an
  // untouched 0.333 shows as 33 but is sent unrounded when another channel changes.
  int shown = nearest(static_cast<double>(values[row.channel]) * row.scale);
  if (uikit::drag_int({.name = std::string("color_value_") + row.letter}, uikit::AccessibleName(name), "##value", &shown,
                      1, 0, static_cast<int>(row.scale), row.format))
    values[row.channel] = static_cast<float>(shown) / row.scale;
  // Waits for the end of the edit, as the strip does, so intermediate numbers are not sent.
  if (ImGui::IsItemDeactivatedAfterEdit()) changed = true;
  block.end(ImGui::GetFrameHeight(), field_at + field_width);
  ImGui::PopID();
}

// The rows of the RGB and the CMYK mode, each the shared channel row.
void rgb_channel_row(const AppState& state, uikit::Window& window, const ChannelRow& row, std::array<float, 4>& values,
                     bool& changed, const UiPalette& palette) {
  channel_row(state, window, row, values, changed, palette);
}
void cmyk_channel_row(const AppState& state, uikit::Window& window, const ChannelRow& row, std::array<float, 4>& values,
                      bool& changed, const UiPalette& palette) {
  channel_row(state, window, row, values, changed, palette);
}

// "T", the slider and the percentage; mirrored as a channel row is.
std::optional<float> color_tint_row(const AppState& state, uikit::Window& window, float tint, const UiPalette& palette) {
  // Stays empty in frames where neither control finished an edit; the caller applies the tint only
  // when there is a value.
  std::optional<float> out;
  const RowBlock block(state);
  const uikit::TextFormat letter_format = text_format(11, palette[kPaletteText]);
  const float letter_width = uikit::layout_bidi_text(window, "T", letter_format)->width;
  block.at(0, 0, letter_width);
  bidi_label(window, "T", letter_format);
  int percent = nearest(static_cast<double>(tint) * 100);
  // Same split as a channel row, so the slider lines up with the strips. The 60 held back cover
  // the gap of 4 and the field of 44.
  const float slider_at = letter_width + 6, slider_width = std::max(block.across.width - slider_at - 60, 60.0f);
  block.at(slider_at, 0, slider_width);
  ImGui::SetNextItemWidth(slider_width);
  uikit::slider_int({.name = "color_tint_slider"}, uikit::AccessibleName(tr(state, "Tint")), "##tint", &percent, 0, 100,
                    "");
  if (ImGui::IsItemDeactivatedAfterEdit()) out = static_cast<float>(percent) / 100;
  const float field_at = slider_at + slider_width + 4;
  block.at(field_at, 0, 44);
  SpinFieldSpec spec;
  spec.id_source = "color_tint";
  // Given unrounded, while the format shows no decimals: a tint of 0.255 stays 25.5 here.
  spec.value = static_cast<double>(tint) * 100;
  spec.format = NumberFormat{"%", 0};
  spec.step = 1;
  spec.min = 0;
  spec.max = 100;
  spec.width = 44;
  // Typed, without arrows: beside them "100%" does not fit in 44 points.
  // The slider steps it.
  spec.spin_buttons = false;
  spec.mirrored = block.right_to_left();
  // Heard as the slider beside it is: its letter stands beside the slider.
  const SpinResult typed = spin_field(window, spec, uikit::AccessibleName(tr(state, "Tint")));
  // The other results of the field carry no value to apply. A typed 35 returns 0.35, and the field
  // is read last, so it would win over the slider in the same frame.
  if (const auto* set = std::get_if<SpinSet>(&typed)) out = static_cast<float>(set->value / 100);
  block.end(21, field_at + 44);
  return out;
}

void color_ramp(AppState& state, uikit::Window& window, std::string_view target) {
  // At least 1, because the click below divides by this width.
  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f), h = 36;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = uikit::invisible_button(
      {.name = "color_ramp"}, uikit::AccessibleName::shown(tr(state, "Color Ramp")), "color_ramp", ImVec2(w, h));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The 48 by 8 cells are only a picture of the spectrum. A click is computed from its exact
  // position, so two clicks in one cell can apply different colours.
  for (int j = 0; j < 48; ++j)
    for (int r = 0; r < 8; ++r) {
      const Rgb8Channels c = ramp_cell_color(j, r);
      painter->AddRectFilled(
          ImVec2(at.x + static_cast<float>(j) * w / 48, at.y + static_cast<float>(r) * h / 8),
          ImVec2(at.x + static_cast<float>(j + 1) * w / 48 + 0.5f, at.y + static_cast<float>(r + 1) * h / 8 + 0.5f),
          rgb8(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])));
    }
  const ImVec2 p = ImGui::GetIO().MousePos;
  // The colour depends on where the pointer is, so a press without a valid pointer position
  // applies nothing.
  if (!clicked || !ImGui::IsMousePosValid(&p)) return;
  const Rgb8Channels c = ramp_click_color((p.x - at.x) / w, (p.y - at.y) / h);
  // Sent as an array of whole RGB channels whatever mode the panel is in, so a click on the
  // spectrum in CMYK mode also applies an RGB colour.
  run_panel_command(state, "object.color",
                    Value::object({{"color", Value::array({c[0], c[1], c[2]})},
                                   {"target", std::string(target)},
                                   {"text", selection_queries(state).selection_involves_text(state)}}));
}

// "Add to Swatches", enabled for a colour the Swatches panel does not
// list (a hidden swatch), which it adds there.
void add_to_swatches_row(AppState& state, uikit::Window& window, const color::Swatch* swatch, const std::string& name,
                         const std::string& target) {
  // The swatch is null when the name matches none in the document, which also disables the button.
  const bool addable = swatch && swatch->hidden;
  ImGui::BeginDisabled(!addable);
  // Moves the 120 wide button to the right edge; the maximum keeps it from starting left of the
  // content when the panel is narrower than that.
  if (right_to_left_language(state.ui.language))
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - 120));
  const WidgetResponse add =
      flat_text_button(window, "color_add_swatch", uikit::AccessibleName(tr(state, "Add to Swatches")), tr(state, "Add to Swatches"), 120);
  ImGui::EndDisabled();
  // Tests `addable` again, so the command does not rest on the disabled state of the button alone.
  if (add.clicked && addable)
    run_panel_command(state, "swatch.addToSwatches", Value::object({{"swatch", name}, {"target", target}}));
}

}  // namespace

// Anything but print gets RGB; Lab is reached only by choosing it.
ColorPanelMode default_color_mode(doc::Intent intent) {
  return intent == doc::Intent::kPrint ? ColorPanelMode::cmyk : ColorPanelMode::rgb;
}

std::array<float, 4> cmyk_readings(const color::Color& colour, const color::Rgb& d) {
  // A CMYK colour keeps its own inks. Going through RGB would redistribute them, and an edit of
  // one channel would then change the other three.
  if (const color::ColorCmyk* c = colour.as_cmyk()) return {c->c, c->m, c->y, c->k};
  // The brightest channel decides the black. For (0.8, 0.4, 0.2) k is 0.2, and the rest is scaled
  // by the remaining 0.8, giving c 0, m 0.5 and y 0.75.
  const float k = 1 - std::max({d.r, d.g, d.b});
  // Handled apart because the division below would be by zero.
  if (k >= 1) return {0, 0, 0, 1};
  return {(1 - d.r - k) / (1 - k), (1 - d.g - k) / (1 - k), (1 - d.b - k) / (1 - k), k};
}

int nearest(double v) {
  if (!std::isfinite(v)) return 0;
  // The limits lie within a 32-bit int, so the cast is defined for huge inputs as well.
  return static_cast<int>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}

Rgb8Channels hsv_to_rgb8(float hue, float s, float v) {
  const color::Rgb c = hsv_to_rgb(hue, s, v);
  // Truncates, where ramp_click_color rounds: a channel of 0.5 is painted as 127 but applied as
  // 128.
  auto byte = [](float x) { return static_cast<int>(std::clamp(x * 255.0f, 0.0f, 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

Rgb8Channels ramp_cell_color(int column, int row) {
  // t runs from 0 to 2 down the height, sampled at the middle of a row. The upper half raises the
  // saturation at full value, the lower half lowers the value at full saturation: row 0 has t
  // 0.125 and is pale, row 7 has t 1.875 and a value of 0.125.
  const float t = 2.0f * (static_cast<float>(row) + 0.5f) / 8;
  return hsv_to_rgb8((static_cast<float>(column) + 0.5f) / 48, std::min(t, 1.0f), std::min(2 - t, 1.0f));
}

Rgb8Channels ramp_click_color(float fx, float fy) {
  // Written as a negated comparison so that NaN becomes 0 too, as it fails every comparison.
  if (!(fx > 0)) fx = 0;
  if (!(fy > 0)) fy = 0;
  float hue = std::min(fx, 1.0f);
  // The right edge, hue 1, wraps to 0 and gives the same red as the left edge.
  hue -= std::floor(hue);
  // Positions below the strip count as its bottom edge, where t is 2 and the colour black. A click
  // at (0.5, 0.25) has t 0.5, so saturation 0.5 and value 1, and gives (128, 255, 255).
  const float t = fy > 1 ? 2 : 2 * fy;
  const float s = std::clamp(std::min(t, 1.0f), 0.0f, 1.0f), v = std::min(2 - t, 1.0f);
  // Whole channels by the nearest number, as a click sends them.
  const color::Rgb c = hsv_to_rgb(hue, s, v);
  return {nearest(c.r * 255.0), nearest(c.g * 255.0), nearest(c.b * 255.0)};
}

Value rgb_color_params(const color::Rgb& rgb, std::string_view target, bool text) {
  // Finiteness is tested first because nearest() turns such a value into 0, which would pass for a
  // real channel.
  auto channel = [](float v) { return std::isfinite(v) ? Value(nearest(static_cast<double>(v) * 255)) : Value(); };
  return Value::object({{"color", Value::array({channel(rgb.r), channel(rgb.g), channel(rgb.b)})},
                        {"target", std::string(target)},
                        {"text", text}});
}

Value cmyk_color_params(const std::array<float, 4>& cmyk, std::string_view target, bool text) {
  // Percentages are not rounded, unlike the RGB channels: 0.125 goes out as 12.5.
  auto percent = [](float v) { return json::finite_or_null(static_cast<double>(v) * 100); };
  return Value::object({{"color", Value::object({{"c", percent(cmyk[0])},
                                                 {"m", percent(cmyk[1])},
                                                 {"y", percent(cmyk[2])},
                                                 {"k", percent(cmyk[3])}})},
                        {"target", std::string(target)},
                        {"text", text}});
}

std::string chip_hex(const std::optional<color::Color>& colour) {
  if (!colour) return "#000000";
  const color::Rgb d = color::convert_color_to_display_rgb(*colour);
  // Display channels can lie outside 0 to 1, and the format sets only a minimum width: 300 would
  // print as "12c" and make the text too long.
  auto byte = [](float v) { return std::clamp(nearest(static_cast<double>(v) * 255), 0, 255); };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(d.r), byte(d.g), byte(d.b));
}

void show_color_panel(AppState& state, uikit::Window& window) {
  const UiPalette palette = panel_palette(window);
  const std::optional<SelectionFillStroke> now = selection_queries(state).current_selection_fill_stroke(state);
  const engine::DocumentSlot* active = active_document_slot(state);
  // Both are needed by everything below, so without a selection's paint or an active document only
  // the hint is drawn.
  if (!now || !active) {
    weak_label(state, window,
               tr(state, "Select an object or text to color its fill or stroke."), palette);
    return;
  }
  const doc::Document& document = *active->document;
  const bool text = selection_queries(state).selection_involves_text(state);
  uikit::WidgetStore& store = window.widget_store();
  ColorPanelMode mode = default_color_mode(document.settings.intent);
  // The stored byte is checked against the highest mode before the cast, because the mode later
  // indexes the table of faces.
  if (const std::uint8_t* stored = store.find<std::uint8_t>(mode_id()); stored && *stored <= 2)
    mode = static_cast<ColorPanelMode>(*stored);
  const bool stroke_front = state.transients.stroke_front;
  const std::string target = stroke_front ? "stroke" : "fill";
  const std::string name = (stroke_front ? now->stroke : now->fill).value_or("[None]");

  color_panel_header(state, window, document, *now, stroke_front, text, mode, palette);
  // Written after the header, which may just have changed the mode.
  store.insert(mode_id(), static_cast<std::uint8_t>(mode));

  // The first swatch of the name wins. The pointer stays null for a name not in the list, and both
  // uses below allow for that.
  const color::Swatch* swatch = nullptr;
  for (const color::Swatch& s : document.swatches)
    if (s.name == name) {
      swatch = &s;
      break;
    }
  const std::optional<color::Color> colour = color::resolve_swatch_color(document.swatches, name, 1);
  // There are no channels to show without a colour, but the spectrum stays so that the side can be
  // given one.
  if (!colour) {
    weak_label(state, window, tr(state, "[None] \u2014 choose a colour on the ramp."),
               palette);
    color_ramp(state, window, target);
    return;
  }
  // Locked and hidden swatches get no tint row; they still get the channel rows below.
  if (swatch && !swatch->locked && !swatch->hidden) {
    // A side without a stored tint counts as full strength, shown as 100%.
    const float tint = static_cast<float>((stroke_front ? now->stroke_tint : now->fill_tint).value_or(1.0));
    // Its command's refusal reaches the status line.
    if (std::optional<float> v = color_tint_row(state, window, tint, palette))
      (void)selection_queries(state).apply_swatch_to_selection(state, stroke_front ? PaintSide::stroke : PaintSide::fill, name,
                                             static_cast<double>(*v));
  }
  const color::Rgb display = color::convert_color_to_display_rgb(*colour);
  // Shared by all rows of a mode, so an edit sends one command with the complete colour, including
  // the channels not touched.
  bool changed = false;
  switch (mode) {
    case ColorPanelMode::rgb: {
      // The fourth value is padding: the shared row takes four channels, and no row here points at
      // index 3.
      std::array<float, 4> v{display.r, display.g, display.b, 0};
      static constexpr ChannelRow kRows[] = {
          {"R", "Red", 0, 255, "%d", false}, {"G", "Green", 1, 255, "%d", false}, {"B", "Blue", 2, 255, "%d", false}};
      for (const ChannelRow& row : kRows) rgb_channel_row(state, window, row, v, changed, palette);
      if (changed) run_panel_command(state, "object.color", rgb_color_params({v[0], v[1], v[2]}, target, text));
      break;
    }
    case ColorPanelMode::cmyk: {
      // Rebuilt from the document each frame, so an edit not yet sent lives only in the widgets
      // and this local copy.
      std::array<float, 4> v = cmyk_readings(*colour, display);
      static constexpr ChannelRow kRows[] = {
          {"C", "Cyan", 0, 100, "%d%%", true},
          {"M", "Magenta", 1, 100, "%d%%", true},
          {"Y", "Yellow", 2, 100, "%d%%", true},
          {"K", "Black", 3, 100, "%d%%", true}};
      for (const ChannelRow& row : kRows) cmyk_channel_row(state, window, row, v, changed, palette);
      if (changed) run_panel_command(state, "object.color", cmyk_color_params(v, target, text));
      break;
    }
    // Read-only: the mode draws no channel rows, so `changed` stays false and only the spectrum
    // below can apply a colour.
    case ColorPanelMode::lab: {
      const color::ColorEngineRef engine = color::get_color_engine();
      const color::Lab lab = color::convert_color_to_lab(*engine, *colour);
      weak_label(state, window, fmt::format("L {:.0f}   a {:.0f}   b {:.0f}", lab.l, lab.a, lab.b), palette);
      break;
    }
  }
  // Drawn after the rows in every mode, Lab included.
  color_ramp(state, window, target);
  add_to_swatches_row(state, window, swatch, name, target);
}

}  // namespace qw::desktop::panels
