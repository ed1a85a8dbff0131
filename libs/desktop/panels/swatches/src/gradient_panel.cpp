// The Gradient panel: kind and reverse, location and angle, the ramp of
// stops and the selected stop's colour.
#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/panels/swatches/gradient_panel.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "panel_support.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/gradient.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::panels {
namespace {

using color::GradientStop;
using json::Value;

// Drag state for the ramp, kept in the widget store between frames because the panel is redrawn
// from scratch. The stop and location fields carry meaning only while mode isn't idle.
struct GradientDrag {
  std::size_t stop = 0;
  // Fraction along the bar from 0 to 1, the same unit as a stop's offset. It is shown while
  // dragging and reaches the document only on release.
  float location = 0;
  enum class Mode : std::uint8_t { move = 0, remove = 1, idle = 2 } mode = Mode::idle;
};

StateId selected_id() { return state_id("grad_sel"); }
StateId drag_id() { return state_id("grad_drag"); }

// Channels are clamped before scaling, so out-of-range colours still give two hex digits, and they
// are rounded to nearest: 0.5 becomes 127.5, then 128, written as 80.
std::string hex_of(const color::Color& c) {
  const color::Rgb d = color::convert_color_to_display_rgb(c);
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(d.r), byte(d.g), byte(d.b));
}

// Offsets, opacities and midpoints are fractions in the document but percentages in the command,
// so an offset of 0.25 is sent as 25. JSON has no NaN or infinity, hence the pass through
// finite_or_null.
Value stop_value(const GradientStop& s) {
  return Value::object({{"location", json::finite_or_null(static_cast<double>(s.offset) * 100)},
                        {"color", hex_of(s.color)},
                        {"opacity", json::finite_or_null(static_cast<double>(s.opacity) * 100)},
                        {"midpoint", json::finite_or_null(static_cast<double>(s.midpoint) * 100)}});
}

ImU32 display_color(const color::Color& c, float alpha = 1) {
  const color::Rgb d = color::convert_color_to_display_rgb(c);
  // Truncates where hex_of rounds, so 0.5 is painted as 127 while hex_of writes 128.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return IM_COL32(byte(d.r), byte(d.g), byte(d.b), byte(alpha));
}

// Every edit in this panel ends here: the target, "fill" or "stroke", is merged with the members
// of extra into one object.gradient command. An empty extra sends the target alone, which is what
// the Apply Gradient button does.
void send(AppState& state, std::string_view target, Value extra) {
  Value params = Value::object({{"target", std::string(target)}});
  if (const json::Object* o = extra.as_object())
    for (const json::Member& m : *o) params.set(m.key, m.value);
  run_panel_command(state, "object.gradient", std::move(params));
}

// Commands carry the complete stop list even when one property changes, so the list is rebuilt
// from the current stops and a single member is overwritten. An index past the end leaves the list
// as it was.
Value stops_with(std::span<const GradientStop> stops, std::size_t index, std::string_view key, Value value) {
  Value list = gradient_stops_to_json(stops);
  if (json::Array* a = list.as_array(); a && index < a->size()) (*a)[index].set(std::string(key), std::move(value));
  return list;
}

// The rows read from the right in Arabic and Hebrew; the ramp keeps the
// gradient's own left-to-right order, as it is painted at an angle of 0.
void draw_gradient_kind_row(AppState& state, uikit::Window& window, color::GradientKind kind, std::string_view target) {
  const std::string& lang = state.ui.language;
  const bool rtl = right_to_left_language(lang);
  const std::string gradient_kind_choices[] = {std::string(tr(state, "Linear")), std::string(tr(state, "Radial"))};
  // Index into the choices above, so their order must agree with the test for 1 when the choice is
  // sent. A kind other than radial shows as Linear.
  const std::size_t current = kind == color::GradientKind::kRadial ? 1 : 0;
  const LabelledCell cells[] = {
      {"Type:", 0, 100,
       [&](float width) {
         if (std::optional<std::size_t> chosen =
                 dropdown_select(window, "grad_type", uikit::AccessibleName(tr(state, "Type:")),
                                 gradient_kind_choices[current], gradient_kind_choices, current, width, rtl))
           send(state, target, Value::object({{"kind", *chosen == 1 ? "radial" : "linear"}}));
       }},
      {{}, 0, 64,
       [&](float width) {
         const WidgetResponse reverse =
             flat_text_button(window, "grad_reverse", uikit::AccessibleName(tr(state, "Reverse")), tr(state, "Reverse"), width);
         control_tooltip(window, tr(state, "Reverse the gradient"), reverse.hovered);
         // Reverse is a one-time action rather than a stored switch: each click sends true, and a
         // second click reverses again.
         if (reverse.clicked) send(state, target, Value::object({{"reverse", true}}));
       }},
  };
  labelled_row(state, window, cells);
}

void angle_field(AppState& state, uikit::Window& window, std::string_view target, bool mirrored, const doc::Fill* fill,
                 const doc::Stroke* stroke) {
  SpinFieldSpec angle;
  angle.id_source = "grad_angle";
  // Exactly one of fill and stroke is expected to be set; with a null fill, the stroke is
  // dereferenced without a check.
  angle.value = fill ? gradient_field_angle(fill->gradient_vector, fill->gradient_angle)
                     : gradient_field_angle(stroke->gradient_vector, stroke->gradient_angle);
  angle.format = NumberFormat{"\u00B0", 1};
  angle.step = 1;
  angle.width = 54;
  angle.mirrored = mirrored;
  const SpinResult a = spin_field(window, angle, uikit::AccessibleName(tr(state, "Angle:")));
  // The other results of the field are ignored, so a command goes out only when a value was set.
  if (const auto* set = std::get_if<SpinSet>(&a)) send(state, target, Value::object({{"angle", json::finite_or_null(set->value)}}));
}

void draw_gradient_stop_row(AppState& state, uikit::Window& window, std::span<const GradientStop> stops, std::size_t selected,
              std::string_view target, bool radial, const doc::Fill* fill, const doc::Stroke* stroke) {
  const bool rtl = right_to_left_language(state.ui.language);
  auto location = [&](float width) {
    SpinFieldSpec loc;
    loc.id_source = "grad_loc";
    // With no stop to show, the value is left unset instead of reading past the end.
    if (selected < stops.size()) loc.value = static_cast<double>(stops[selected].offset) * 100;
    loc.format = NumberFormat{" %", 1};
    loc.step = 1;
    loc.width = width;
    loc.mirrored = rtl;
    const SpinResult typed = spin_field(window, loc, uikit::AccessibleName(tr(state, "Location:")));
    // The typed percentage is clamped before sending, so 130 moves the stop to 100 and -5 to 0.
    if (const auto* set = std::get_if<SpinSet>(&typed); set && selected < stops.size())
      send(state, target,
           Value::object(
               {{"stops", stops_with(stops, selected, "location", json::finite_or_null(std::clamp(set->value, 0.0, 100.0)))}}));
  };
  const LabelledCell cells[] = {{"Location:", 0, 54, location},
                                {"Angle:", 0, 54, [&](float) { angle_field(state, window, target, rtl, fill, stroke); }}};
  // A radial gradient has no angle field, so only the first cell is passed on. Location must
  // therefore stay first in the array.
  labelled_row(state, window, std::span(cells).first(radial ? 1 : 2));
}

// Draws the bar and its stop markers and handles clicks and drags on them. selected is passed by
// reference so that a stop picked here is the one the colour row shows in the same frame.
void ramp(AppState& state, uikit::Window& window, std::span<const GradientStop> stops, std::size_t& selected,
          std::string_view target, const UiPalette& palette) {
  uikit::WidgetStore& store = window.widget_store();
  const float room = std::max(ImGui::GetContentRegionAvail().x, 1.0f), width = std::min(room, 240.0f);
  // For right-to-left languages only the block moves to the right edge; positions inside it still
  // run from left to right.
  if (right_to_left_language(state.ui.language)) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - width);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  uikit::invisible_button({.name = "grad_ramp"}, uikit::AccessibleName::shown(tr(state, "Gradient Ramp")), "grad_ramp",
                          ImVec2(width, 34));
  // A click is a release over the ramp without real travel. On the release frame the button is
  // already up, so IsMouseDragging would be false; the past-threshold test still remembers how far
  // the pointer went.
  const bool clicked = ImGui::IsItemDeactivated() && ImGui::IsItemHovered() && !ImGui::IsMouseDragPastThreshold(0);
  // The bar is inset by 6 on both sides, half a marker's width, so markers at 0 and 1 stay inside
  // the button. At a width of 240 the bar is 228 wide. Its 18 of height leaves 16 below for the
  // markers.
  const float bar_left = at.x + 6, bar_width = width - 12, bar_bottom = at.y + 18;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  for (int n = 0; n < 64; ++n) {
    // Samples the middle of each of the 64 slices: the first at 1/128, the last at 127/128. The
    // extra half pixel on the right edge below overlaps the next slice and hides seams.
    const float f = (2.0f * static_cast<float>(n) + 1) / 128;
    const color::GradientSample s = color::evaluate_gradient(stops, f);
    painter->AddRectFilled(ImVec2(bar_left + static_cast<float>(n) / 64 * bar_width, at.y),
                           ImVec2(bar_left + static_cast<float>(n + 1) / 64 * bar_width + 0.5f, bar_bottom),
                           display_color(s.color, s.opacity));
  }
  // Outlined as the widgets are, in the scheme in use.
  painter->AddRect(ImVec2(bar_left, at.y), ImVec2(bar_left + bar_width, bar_bottom), palette[kPaletteWidgetOutline]);

  GradientDrag drag = store.copy<GradientDrag>(drag_id()).value_or(GradientDrag{});
  const ImVec2 p = ImGui::GetIO().MousePos;
  const bool known = ImGui::IsMousePosValid(&p);
  // Without a valid pointer position nothing is started, moved or ended, and a drag in progress is
  // stored again unchanged.
  if (known) {
    const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDragPastThreshold(0);
    if (dragging && drag.mode == GradientDrag::Mode::idle && ImGui::IsMouseDragging(0)) {
      // The drag starts from where the button went down.
      const float press_x = ImGui::GetIO().MouseClickedPos[0].x;
      if (std::optional<std::size_t> near = stop_near(stops, press_x, bar_left, bar_width)) {
        drag = {*near, stops[*near].offset, GradientDrag::Mode::move};
        selected = *near;
      }
    }
    // Also runs in the frame that started the drag. The location is absolute, so the marker
    // centres on the pointer: 57 along a bar of 228 gives 0.25.
    if (dragging && drag.mode != GradientDrag::Mode::idle) {
      drag.location = std::clamp((p.x - bar_left) / bar_width, 0.0f, 1.0f);
      // Pulling the pointer more than 16 below the ramp marks the stop for removal. At least three
      // stops are required, so two remain afterwards. The mode is decided anew each frame, so
      // moving back up cancels the removal.
      drag.mode = p.y > at.y + 34 + 16 && stops.size() >= 3 ? GradientDrag::Mode::remove : GradientDrag::Mode::move;
    }
    if (!ImGui::IsItemActive() && drag.mode != GradientDrag::Mode::idle) {
      // Copied before the mode goes idle, because the outcome depends on the mode at release.
      // Sending only now gives one command per drag instead of one per frame.
      const GradientDrag ended = drag;
      drag.mode = GradientDrag::Mode::idle;
      if (ended.mode == GradientDrag::Mode::remove && ended.stop < stops.size()) {
        send(state, target, Value::object({{"stops", stops_without(stops, ended.stop)}}));
        // The indices shift when a stop goes, so the selection returns to the first one.
        selected = 0;
      } else if (ended.stop < stops.size()) {
        send(state, target,
             Value::object({{"stops", stops_with(stops, ended.stop, "location",
                                                 json::finite_or_null(static_cast<double>(ended.location) * 100))}}));
      }
    } else if (clicked) {
      // A marker is matched on x alone, so a click on the bar above it selects it too. Away from
      // the markers, only a click below the bar adds a stop.
      if (std::optional<std::size_t> near = stop_near(stops, p.x, bar_left, bar_width)) {
        selected = *near;
      } else if (p.y > at.y + 18) {
        AddedStop added = stops_with_added(stops, std::clamp((p.x - bar_left) / bar_width, 0.0f, 1.0f));
        send(state, target, Value::object({{"stops", std::move(added.stops)}}));
        selected = added.selected;
      }
    }
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    float location = stops[i].offset;
    if (drag.mode != GradientDrag::Mode::idle && drag.stop == i) {
      // A stop about to be removed disappears from the ramp while the pointer is far enough down.
      if (drag.mode == GradientDrag::Mode::remove) continue;
      location = drag.location;
    }
    const float x = bar_left + location * bar_width, y0 = bar_bottom + 2;
    // A five-cornered marker whose tip points up at the stop's exact position. It ends 33 below
    // the top, just inside the button's 34.
    const ImVec2 shape[] = {{x, y0}, {x + 6, y0 + 7}, {x + 6, y0 + 13}, {x - 6, y0 + 13}, {x - 6, y0 + 7}};
    // Painted opaque whatever the stop's opacity, so the colour of a transparent stop can still be
    // seen.
    painter->AddConvexPolyFilled(shape, 5, display_color(stops[i].color));
    painter->AddPolyline(shape, 5, i == selected ? palette[kPaletteAccent] : palette[kPaletteWeakText],
                         ImDrawFlags_Closed, i == selected ? 2.0f : 1.0f);
  }
  // Both are written back every frame; the next frame reads them before drawing.
  store.insert(selected_id(), selected);
  store.insert(drag_id(), drag);
}

// The caller must make sure selected is a valid index, since the swatch reads that stop without a
// check.
void draw_gradient_stop_color_row(AppState& state, uikit::Window& window, std::span<const GradientStop> stops,
                    std::size_t selected, std::string_view target) {
  auto swatch = [&](float) {
    const color::Rgb d = color::convert_color_to_display_rgb(stops[selected].color);
    // Floors to whole 255ths as display_color does, so the swatch matches the marker: 0.5 becomes
    // 127/255 in both.
    auto byte = [](float v) { return std::floor(std::clamp(v * 255.0f, 0.0f, 255.0f)); };
    float rgb[3] = {byte(d.r) / 255, byte(d.g) / 255, byte(d.b) / 255};
    if (uikit::color_edit3({.name = "grad_stop_color"}, uikit::AccessibleName(tr(state, "Stop Color")),
                           "##grad_stop_color", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) {
      auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      send(state, target,
           Value::object({{"stops", stops_with(stops, selected, "color",
                                               fmt::format("#{:02x}{:02x}{:02x}", channel(rgb[0]), channel(rgb[1]),
                                                           channel(rgb[2])))}}));
    }
  };
  const LabelledCell cells[] = {{"Stop Color:", 0, ImGui::GetFrameHeight(), swatch}};
  labelled_row(state, window, cells, std::max(21.0f, ImGui::GetFrameHeight()));
}

}  // namespace

Value gradient_stops_to_json(std::span<const GradientStop> stops) {
  json::Array list;
  for (const GradientStop& s : stops) list.push_back(stop_value(s));
  return Value(std::move(list));
}

// A stored vector takes precedence over the stored angle, and with neither the result is 0. The y
// difference is negated so that an end point with a smaller y gives a positive angle: from (0, 0)
// to (0, -10) reads 90. Vector results lie between -180 and 180 degrees.
double gradient_field_angle(const std::optional<doc::PointPair>& vector, const std::optional<double>& angle) {
  if (vector)
    return std::atan2(-(vector->end.y - vector->start.y), vector->end.x - vector->start.x) * 57.29577951308232;
  return angle.value_or(0);
}

std::optional<std::size_t> stop_near(std::span<const GradientStop> stops, float x, float bar_left, float bar_width) {
  std::optional<std::size_t> best;
  // The reach in pixels, exclusive. On a bar of 228 a stop at 0.5 sits at 114, so x = 120 hits it
  // and x = 121 misses. At equal distances the lower index wins, as only a strictly smaller
  // distance replaces the best.
  float best_distance = 7;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const float d = std::fabs(bar_left + stops[i].offset * bar_width - x);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

AddedStop stops_with_added(std::span<const GradientStop> stops, float l) {
  // The new stop takes the colour and opacity the gradient already has at this point.
  const color::GradientSample s = color::evaluate_gradient(stops, l);
  Value list = gradient_stops_to_json(stops);
  list.as_array()->push_back(Value::object({{"location", json::finite_or_null(static_cast<double>(l) * 100)},
                                            {"color", color::format_color_hex(s.color)},
                                            {"opacity", json::finite_or_null(static_cast<double>(s.opacity) * 100)},
                                            {"midpoint", 50.0}}));
  // The new stop is appended to the list, but the returned index is its place in offset order,
  // after stops at the same offset. With stops at 0, 0.5 and 1, adding at 0.5 gives index 2.
  const auto before = static_cast<std::size_t>(
      std::count_if(stops.begin(), stops.end(), [&](const GradientStop& g) { return g.offset <= l; }));
  return {std::move(list), before};
}

// An index past the end removes nothing; keeping enough stops is up to the caller.
Value stops_without(std::span<const GradientStop> stops, std::size_t index) {
  json::Array list;
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (i != index) list.push_back(stop_value(stops[i]));
  return Value(std::move(list));
}

void show_gradient_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  const doc::Document& document = *slot->document;
  const UiPalette palette = panel_palette(window);
  const std::string& lang = state.ui.language;
  const bool stroke_front = state.transients.stroke_front;
  const std::string target = stroke_front ? "stroke" : "fill";
  std::optional<doc::ItemRef> item;
  // Only the first selected item is shown. If its id isn't found in the document, the panel shows
  // the same hint as for an empty selection.
  if (!slot->selection.items.empty()) item = doc::item_by_id(document, ItemId{slot->selection.items.front()});
  const bool rtl = right_to_left_language(lang);
  if (!item) {
    panel_common::edge_text(state, window, tr(state, "Select an object to give its fill a gradient."),
                            text_format(11, palette[kPaletteWeakText]));
    return;
  }
  // One of these two pointers is set and the other null, following whichever of fill and stroke is
  // in front.
  const doc::Fill* fill = stroke_front ? nullptr : &(*item)->fill.get();
  const doc::Stroke* stroke = stroke_front ? &(*item)->stroke.get() : nullptr;
  // Fills and strokes refer to a swatch by name, so the gradient is read from the swatch. A name
  // that isn't found and a swatch of another type both lead to the message below.
  const color::Swatch* swatch = doc::swatch_by_name(document, fill ? fill->swatch : stroke->swatch);
  const auto* gradient = swatch ? std::get_if<color::SwatchGradient>(&swatch->value.value) : nullptr;
  if (!gradient) {
    panel_common::edge_text(state, window,
                            tr(state, stroke_front ? "The stroke isn't a gradient." : "The fill isn't a gradient."),
                            text_format(11, palette[kPaletteWeakText]));
    // 120 wide, or as wide as a longer caption and the panel allow, on two
    // lines where the panel is narrower.
    const std::string_view caption = tr(state, "Apply Gradient");
    const float caption_width = uikit::layout_bidi_text(window, caption, text_format(11, 0))->width + 16;
    // A caption needing 90 gets 120 and one needing 150 gets 150, but in a panel with 130 left it
    // gets 130 and wraps.
    const float width = std::min(std::max(120.0f, std::ceil(caption_width)), ImGui::GetContentRegionAvail().x);
    // Right-aligned for right-to-left languages; the max keeps the button from starting left of
    // the cursor.
    if (rtl) ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - width));
    const WidgetResponse apply = flat_text_button_wrapped(window, "grad_apply", uikit::AccessibleName(caption), caption, width);
    if (apply.clicked) send(state, target, Value::empty_object());
    return;
  }
  const color::GradientKind kind = gradient->gradient.kind;
  // A copy, because send can run a command in the middle of the frame while the rows and the ramp
  // still read these stops.
  const std::vector<GradientStop> stops = gradient->gradient.stops;
  std::size_t selected = window.widget_store().copy<std::size_t>(selected_id()).value_or(0);
  // The stored index isn't tied to an item, so it may come from a gradient with more stops: 4
  // becomes 2 when there are three.
  selected = stops.empty() ? 0 : std::min(selected, stops.size() - 1);
  draw_gradient_kind_row(state, window, kind, target);
  draw_gradient_stop_row(state, window, stops, selected, target, kind == color::GradientKind::kRadial, fill, stroke);
  ImGui::Dummy(ImVec2(1, 4));
  ramp(state, window, stops, selected, target, palette);
  // Checked again because the ramp may have changed the index. A stop added at the far right gets
  // an index equal to the old count, which this frame's copy doesn't hold yet, so the row is
  // skipped for that frame.
  if (selected < stops.size()) draw_gradient_stop_color_row(state, window, stops, selected, target);
}

}  // namespace qw::desktop::panels
