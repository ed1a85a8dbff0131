#include "qw/desktop/panels/properties/effects_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/color/formulas.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

static_assert(doc::enum_names<doc::BlendMode>().size() == 16);

// By the modes' numbers: each is shown by the colour library's name for it
// and sent by the name the document's files give it.
const std::array<BlendModeName, 16>& blend_modes() {
  static const std::array<BlendModeName, 16> modes = [] {
    std::array<BlendModeName, 16> m{};
    for (std::size_t i = 0; i < m.size(); ++i)
      m[i] = {color::blend_mode_display_name(static_cast<doc::BlendMode>(i)), doc::enum_names<doc::BlendMode>()[i]};
    return m;
  }();
  return modes;
}
// The list's order: the lightening and contrast modes after Normal and
// Multiply, darken and lighten after them, the component modes last.
constexpr std::array<std::size_t, 16> kBlendListOrder = {0, 2, 5, 7, 8, 9, 6, 3, 1, 4, 10, 11, 12, 13, 14, 15};

const std::array<BlendModeName, 16>& blend_list() {
  static const std::array<BlendModeName, 16> list = [] {
    std::array<BlendModeName, 16> l{};
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = blend_modes()[kBlendListOrder[i]];
    return l;
  }();
  return list;
}

const BlendModeName& blend_of(doc::BlendMode mode) {
  return blend_modes()[std::min<std::size_t>(static_cast<std::size_t>(mode), 15)];
}

// A shadow edit also turns the shadow on, so it never changes one that
// stays off.
json::Value shadow_params(std::string_view key, json::Value value) {
  json::Value params = json::Value::object({{"on", true}});
  params.set(std::string(key), std::move(value));
  return params;
}

// What the shadow's grid is drawn from: the state (the angle row reads the
// document's global light) and the selected object's shadow.
struct ShadowView {
  AppState& state;
  const doc::DropShadow& shadow;
};

void draw_drop_shadow_grid(const ShadowView& view, uikit::Window& window) {
  AppState& state = view.state;
  const doc::DropShadow& shadow = view.shadow;
  struct Row {
    const char* label;
    const char* id;
    const char* key;
    double value;
    const char* suffix;
    std::uint16_t decimals;
  };
  // A shadow that follows the global light shows the document's angle,
  // which is what an edit of the field then changes.
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const double global_angle = slot && slot->document ? slot->document->settings.global_light : 120;
  // Distance and angle, the global light under the angle, then opacity
  // and size; the fields take any number, the engine keeps its ranges.
  const Row rows[] = {
      {"Distance", "dsd", "distance", shadow.distance, " pt", 1},
      {"Angle", "dsa", "angle", shadow.global_light ? global_angle : shadow.angle, "\u00B0", 0},
      {"Opacity", "dso", "opacity", shadow.opacity * 100.0, "%", 0},
      {"Size", "dss", "size", shadow.size, " pt", 1},
  };
  for (const Row& r : rows) {
    // Each label stands on the reading side of its field, against it.
    RowCursor line(state);
    line.next(70);
    right_aligned_label(window, tr(state, r.label), 70, rtl(state));
    line.next(70, 6);
    SpinFieldSpec spec;
    spec.value = r.value;
    spec.id_source = r.id;
    spec.format = NumberFormat{r.suffix, r.decimals};
    // The opacity is shown in per cent.
    take_declared_bounds(spec, state.engine, "object.dropShadow", r.key, std::string_view(r.key) == "opacity" ? 100 : 1);
    spec.width = 70;
    spec.spin_buttons = false;
    const SpinResult result = spin_field(window, spec, uikit::AccessibleName(tr(state, r.label)));
    if (const auto* set = std::get_if<SpinSet>(&result)) {
      const std::string_view key = r.key;
      double v = set->value;
      if (key == "opacity") v /= 100;
      if (key == "angle" && shadow.global_light)
        send(state, "object.globalLight", json::Value::object({{"angle", finite_or_null(v)}}));
      else
        send(state, "object.dropShadow", shadow_params(key, finite_or_null(v)));
    }
    line.end(21);
    if (std::string_view(r.key) == "angle") {
      bool global = shadow.global_light;
      if (line_check_box(state, window, "ds_global", global, tr(state, "Use Global Light")).changed)
        send(state, "object.dropShadow", shadow_params("globalLight", global));
    }
  }
}

}  // namespace

std::span<const BlendModeName> blend_mode_names() { return blend_list(); }

json::Value opacity_params(double percent) {
  double v = percent / 100;
  if (std::isnan(v)) v = 1;
  return json::Value::object({{"opacity", std::clamp(v, 0.0, 1.0)}});
}

std::string effects_summary_text(std::string_view language, doc::BlendMode mode, double opacity) {
  return fmt::format("{} {}%", translate_ui_text(language, blend_of(mode).shown),
                     static_cast<long long>(std::round(opacity * 100)));
}

void blend_opacity_row(AppState& state, uikit::Window& window, doc::BlendMode mode, double opacity) {
  std::vector<std::string> blend_mode_list;
  for (const BlendModeName& b : blend_list()) blend_mode_list.emplace_back(tr(state, b.shown));
  const std::size_t number = std::min<std::size_t>(static_cast<std::size_t>(mode), 15);
  const std::size_t current = static_cast<std::size_t>(
      std::find(kBlendListOrder.begin(), kBlendListOrder.end(), number) - kBlendListOrder.begin());
  const float room = ImGui::GetContentRegionAvail().x;
  RowCursor row(state);
  row.next(130);
  if (auto picked = dropdown_select(window, "blend", uikit::AccessibleName(tr(state, "Blending Mode")),
                                    blend_mode_list[current], blend_mode_list, current, 130))
    send(state, "object.opacity",
         json::Value::object(
             {{"opacity", finite_or_null(opacity)}, {"blend", std::string(blend_list()[*picked].sent)}}));
  const std::string_view label = tr(state, "Opacity");
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  const float label_width = laid_width(window, label, format);
  // Too narrow for the three on one line (a narrow flyout, a longer
  // label), the opacity goes on a line of its own under the mode.
  if (130 + 6 + label_width + 4 + 46 > room) {
    row.end(21);
    row = RowCursor(state, room);
    row.next(label_width);
  } else {
    row.next(label_width, 6);
  }
  bidi_label(window, label, format);
  row.next(46, 4);
  SpinFieldSpec spec;
  spec.value = opacity * 100;
  spec.id_source = "eop";
  spec.format = NumberFormat{"%", 0};
  take_declared_bounds(spec, state.engine, "object.opacity", "opacity", 100);
  spec.width = 46;
  spec.spin_buttons = false;
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(label));
  if (const auto* set = std::get_if<SpinSet>(&r)) send(state, "object.opacity", opacity_params(set->value));
  row.end(21);
}

namespace {

// "Group:" or "Object:", then the blend mode and opacity after it in the
// reading direction.
void effects_summary_line(AppState& state, uikit::Window& window, bool group, doc::BlendMode blend, double opacity) {
  const std::string_view kind = tr(state, group ? "Group:" : "Object:");
  const std::string summary = effects_summary_text(state.ui.language, blend, opacity);
  const uikit::TextFormat strong = semibold_format(12, bar_colors(window).at(8));
  const uikit::TextFormat plain = text_format(11, bar_colors(window).at(7));
  RowCursor row(state);
  row.next(laid_width(window, kind, strong));
  const WidgetResponse shown = bidi_label(window, kind, strong);
  row.next(laid_width(window, summary, plain), 6);
  bidi_label(window, summary, plain);
  row.end(shown.max.y - shown.min.y);
}

// Isolate Blending and Knockout Group, on a group only (greyed otherwise).
void transparency_group_toggles(AppState& state, uikit::Window& window, bool isolate, bool knockout, bool group) {
  ImGui::BeginDisabled(!group);
  if (line_check_box(state, window, "isolate_blending", isolate, tr(state, "Isolate Blending")).changed && group)
    send(state, "object.transparencyGroup", json::Value::object({{"isolate", isolate}}));
  if (line_check_box(state, window, "knockout_group", knockout, tr(state, "Knockout Group")).changed && group)
    send(state, "object.transparencyGroup", json::Value::object({{"knockout", knockout}}));
  ImGui::EndDisabled();
}

}  // namespace

void show_effects_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return;
  std::optional<doc::ItemRef> found;
  if (!slot->selection.items.empty()) found = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  if (!found) {
    line_label(state, window, tr(state, "Select an object."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  // A copy: the commands below replace the document's records.
  const doc::Item item = **found;
  const bool group = item.content.kind() == doc::ContentKind::kGroup;
  blend_opacity_row(state, window, item.blend, item.opacity);
  effects_summary_line(state, window, group, item.blend, item.opacity);
  ImGui::Dummy(ImVec2(1, 8));
  separator_line(window);
  bool shadow = item.extras->effects->drop_shadow.on;
  if (line_check_box(state, window, "drop_shadow", shadow, tr(state, "Drop Shadow")).changed)
    send(state, "object.dropShadow", json::Value::object({{"on", shadow}}));
  if (item.extras->effects->drop_shadow.on) {
    ImGui::PushID("dsg");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    draw_drop_shadow_grid({.state = state, .shadow = item.extras->effects->drop_shadow}, window);
    ImGui::PopStyleVar();
    ImGui::PopID();
  }
  ImGui::Dummy(ImVec2(1, 8));
  separator_line(window);
  transparency_group_toggles(state, window, item.isolate, item.knockout, group);
}

}  // namespace qw::desktop::properties
