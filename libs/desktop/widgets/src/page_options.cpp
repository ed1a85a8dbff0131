/*
 * Offers the page controls: size presets, orientation, the liquid rule and the parent overlay.
 * Small functions build the command parameters from a PageOptions, and the widgets draw the
 * current values and send those parameters. The widgets do not write to the page themselves, so a
 * change shows once the caller passes in new options. The combos take their PageOptions from the
 * caller, while the size menu reads one from the document through page_options_at.
 */
#include "qw/desktop/widgets/page_options.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// The order in which the rules are listed in the combo.
constexpr doc::LiquidRule kListedRules[] = {doc::LiquidRule::kOff, doc::LiquidRule::kScale, doc::LiquidRule::kReCenter,
                                            doc::LiquidRule::kObjectBased, doc::LiquidRule::kGuideBased};
constexpr ImU32 kDefaultLabel = IM_COL32(216, 216, 216, 255);

// Portrait sides in points; the metric sizes kept to these decimals (not
// the exact ISO conversions of the new document presets).
constexpr PagePreset kPagePresets[] = {
    {"Letter", 612, 792},           {"Legal", 612, 1008},        {"Tabloid", 792, 1224},
    {"Letter - Half", 396, 612},    {"Legal - Half", 504, 612},  {"A3", 841.89, 1190.55},
    {"A4", 595.276, 841.89},        {"A5", 419.528, 595.276},    {"A6", 297.638, 419.528},
    {"B5", 498.898, 708.661},       {"US Business Card", 144, 252},
};

// The commands take a list of pages, so the single page number is wrapped in an array.
json::Value pages_of(const PageOptions& page) { return json::Value::array({page.page_number}); }

void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

}  // namespace

std::span<const PagePreset> page_size_presets() { return kPagePresets; }

// Compares the shorter and the longer side, so 792 by 612 is "Letter" as well. The tolerance of
// 0.6 lets rounded sizes match: 595 by 842 is off by 0.276 and 0.11 and counts as "A4". A side
// that is NaN takes the value of the other; if both are, no comparison holds and the result is
// "Custom".
std::string_view page_size_preset_name(double width, double height) {
  if (std::isnan(width)) width = height;
  if (std::isnan(height)) height = width;
  const double s = std::min(width, height), l = std::max(width, height);
  for (const PagePreset& p : kPagePresets)
    if (std::abs(s - p.short_side) < 0.6 && std::abs(l - p.long_side) < 0.6) return p.name;
  return "Custom";
}

namespace {

// A new size for the page, kept around its reference point when it has one.
json::Value page_size_params(const PageOptions& page, double width, double height) {
  json::Value params = json::Value::object({{"pages", pages_of(page)}, {"width", width}, {"height", height}});
  // The reference point is capped at 8. Without one, no anchor is sent.
  if (page.reference) params.set("anchor", static_cast<std::uint64_t>(std::min<std::uint8_t>(*page.reference, 8)));
  return params;
}

}  // namespace

// Keeps the page's orientation: "Letter" on a landscape page gives 792 by 612, and on a portrait
// page 612 by 792.
json::Value preset_page_size_params(const PageOptions& page, const PagePreset& preset) {
  const double w = page.landscape() ? preset.long_side : preset.short_side;
  const double h = page.landscape() ? preset.short_side : preset.long_side;
  return page_size_params(page, w, h);
}

// Width and height are passed in swapped order, which is the whole turn.
json::Value turned_page_size_params(const PageOptions& page) { return page_size_params(page, page.height, page.width); }

std::string_view liquid_rule_label(doc::LiquidRule rule) {
  switch (rule) {
    case doc::LiquidRule::kScale: return "Scale";
    case doc::LiquidRule::kReCenter: return "Re-center";
    case doc::LiquidRule::kGuideBased: return "Guide-based";
    case doc::LiquidRule::kObjectBased: return "Object-based";
    // Covers kOff and any value without a case above.
    default: return "Off";
  }
}

std::span<const doc::LiquidRule> listed_liquid_rules() { return kListedRules; }

// Picking the rule the page already has gives nothing, so no command runs for it. The size presets
// behave differently and do run again.
std::optional<json::Value> liquid_rule_pick_params(const PageOptions& page, doc::LiquidRule picked) {
  if (picked == page.rule) return std::nullopt;
  return json::Value::object({{"rule", std::string(doc::enum_name(picked))}, {"pages", pages_of(page)}});
}

json::Value parent_overlay_params(const PageOptions& page, bool on) {
  return json::Value::object({{"pages", pages_of(page)}, {"showParentOverlay", on}});
}

// A size that matches no preset shows as "Custom" and leaves the list without a marked entry. The
// widget names are built from the untranslated preset names, so they stay the same in every
// language, while the shown texts go through tr.
void page_preset_combo(AppState& state, uikit::Window& window, const PageOptions& page) {
  const std::string_view name = page_size_preset_name(page.width, page.height);
  const std::string shown(tr(state, name));
  ImGui::SetNextItemWidth(130);
  if (uikit::begin_combo({.name = "ctl_page_preset"}, uikit::AccessibleName(tr(state, "Page Size")), "##ctl_page_preset",
                         shown.c_str())) {
    for (const PagePreset& preset : kPagePresets) {
      // Every pick runs, the current one too: it squares a size that is
      // only near the preset.
      if (uikit::selectable({.name = "ctl_page_preset:" + std::string(preset.name)},
                            uikit::AccessibleName::shown(tr(state, preset.name)),
                            std::string(tr(state, preset.name)).c_str(), preset.name == name))
        send(state, "layout.pageSize", preset_page_size_params(page, preset));
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine(0, 4);
  // Both buttons compare with this one value, read before either can send. A click on the
  // orientation the page already has does nothing; a click on the other swaps the sides.
  const bool landscape = page.landscape();
  if (icon_toggle_button(window, "ctl_orient_portrait", "orient-portrait", !landscape, tr(state, "Portrait"), 23, 21)
          .clicked &&
      landscape)
    send(state, "layout.pageSize", turned_page_size_params(page));
  ImGui::SameLine(0, 2);
  if (icon_toggle_button(window, "ctl_orient_landscape", "orient-landscape", landscape, tr(state, "Landscape"), 23, 21)
          .clicked &&
      !landscape)
    send(state, "layout.pageSize", turned_page_size_params(page));
}

void liquid_page_rule_combo(AppState& state, uikit::Window& window, const PageOptions& page) {
  // The palette may be absent; the label then uses the fixed colour. The pushed colour must be
  // popped right after the label, or it would tint the combo too.
  std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  // The body text's 11 points, as the bar's other labels.
  ImGui::PushStyleColor(ImGuiCol_Text, palette ? (*palette)[kPaletteText] : kDefaultLabel);
  uikit::text({.name = "ctl_page_rule_label"}, tr(state, "Liquid Page Rule:"));
  ImGui::PopStyleColor();
  ImGui::SameLine();
  const std::string shown(tr(state, liquid_rule_label(page.rule)));
  ImGui::SetNextItemWidth(150);
  if (uikit::begin_combo({.name = "ctl_page_rule"}, uikit::AccessibleName(tr(state, "Liquid Page Rule:")), "##ctl_page_rule",
                         shown.c_str())) {
    for (doc::LiquidRule rule : kListedRules)
      if (uikit::selectable({.name = "ctl_page_rule:" + std::string(doc::enum_name(rule))},
                            uikit::AccessibleName::shown(tr(state, liquid_rule_label(rule))),
                            std::string(tr(state, liquid_rule_label(rule))).c_str(), rule == page.rule))
        if (std::optional<json::Value> params = liquid_rule_pick_params(page, rule))
          send(state, "liquid.pageRule", std::move(*params));
    ImGui::EndCombo();
  }
}

void parent_overlay_checkbox(AppState& state, uikit::Window& window, const PageOptions& page) {
  // The check box flips this copy, and the command carries the new value.
  bool on = page.show_parent_overlay;
  const std::string_view caption = tr(state, "Show Parent Page Overlay");
  // ImGui does not display what follows "##", so the suffix serves the widget's id and only the
  // caption is seen.
  const std::string label = std::string(caption) + "##ctl_parent_overlay";
  if (uikit::checkbox({.name = "ctl_parent_overlay"}, uikit::AccessibleName(caption), label.c_str(), &on))
    send(state, "layout.pageOptions", parent_overlay_params(page, on));
}

// Finds the page by counting through the spreads, with `before` as the number of pages in those
// already passed. With spreads of 1, 2 and 2 pages, index 3 is the first page of the third spread
// and gets page number 4. Only the size and the number are filled in; the other fields keep their
// initial values. An index past the last page gives nothing.
std::optional<PageOptions> page_options_at(const doc::Document& document, std::size_t page_index) {
  std::size_t before = 0;
  for (const auto& spread : document.spreads) {
    const std::size_t n = spread->pages.size();
    if (page_index < before + n) {
      const doc::Page& page = spread->pages[page_index - before];
      PageOptions out;
      out.width = page.width;
      out.height = page.height;
      out.page_number = page_index + 1;
      return out;
    }
    before += n;
  }
  return std::nullopt;
}

// Draws the entries into a popup that the caller has open. With no page at the index, the menu
// stays empty.
void show_page_size_menu(AppState& state, uikit::Window& window, const doc::Document& document,
                         std::size_t page_index) {
  // A copy of the page's values, so the entries drawn after a command has run still use the size
  // read here.
  const std::optional<PageOptions> page = page_options_at(document, page_index);
  if (!page) return;
  const std::string_view current = page_size_preset_name(page->width, page->height);
  for (const PagePreset& preset : kPagePresets) {
    const std::string label(tr(state, preset.name));
    const std::string name = "page_size." + std::string(preset.name);
    const bool selected = preset.name == current;
    const bool chosen = uikit::selectable({.name = name, .value = selected ? "true" : "false"},
                                          uikit::AccessibleName(label), label.c_str(), selected);
    if (chosen) {
      (void)run_command_from_gui(state, "layout.pageSize", preset_page_size_params(*page, preset));
      // Both kinds of entry close the popup here by an explicit call.
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  if (kit::named_selectable(window, "page_size.custom", std::string(tr(state, "Custom Page Size\u2026")),
                            false)) {
    // The custom entry runs no command yet. It opens the dialog for the same "layout.pageSize"
    // command, filled with the page's present size as the starting point.
    state.dialog = new_dialog(state, "cmd:layout.pageSize",
                              json::Value::object({{"pages", pages_of(*page)},
                                                   {"width", page->width},
                                                   {"height", page->height}}));
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace qw::desktop
