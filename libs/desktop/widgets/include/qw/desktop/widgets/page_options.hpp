#pragma once
// The control bar's page options for the current page: the page size
// preset with the orientation buttons, the liquid page rule and the parent
// page overlay. Each draws in the
// bar's layout, reads what the bar hands it and changes the document only
// through commands, so the next frame shows what the command left.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/spread.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A named page size, its short and long sides in points.
struct PagePreset {
  std::string_view name;
  double short_side = 0;
  double long_side = 0;
};
// The eleven named page sizes of the control bar and the Properties
// panel, in menu order.
std::span<const PagePreset> page_size_presets();
// The name of the first preset the size matches in either orientation (both
// sides within 0.6 points), else "Custom".
std::string_view page_size_preset_name(double width, double height);

// What the bar knows of the page.
struct PageOptions {
  double width = 0, height = 0;
  std::uint64_t page_number = 1;  // 1-based, as page commands take it
  doc::LiquidRule rule = doc::LiquidRule::kOff;
  bool show_parent_overlay = false;
  // The reference point that stays put when the size changes, 0 to 8
  // row-major from the top left, as layout.pageSize takes it; none where
  // the page has no reference point of its own (the command's default).
  std::optional<std::uint8_t> reference;
  bool landscape() const { return width > height; }
};

// layout.pageSize for the page with a preset, turned to the page's
// orientation, around the page's reference point when it has one.
json::Value preset_page_size_params(const PageOptions& page, const PagePreset& preset);
// layout.pageSize with the sides exchanged, around the page's reference
// point when it has one.
json::Value turned_page_size_params(const PageOptions& page);
// The rule's name in the box: controlledByParent shows as "Off".
std::string_view liquid_rule_label(doc::LiquidRule rule);
// The rules the box lists, in order.
std::span<const doc::LiquidRule> listed_liquid_rules();
// liquid.pageRule for a pick, none when the page has that rule already.
std::optional<json::Value> liquid_rule_pick_params(const PageOptions& page, doc::LiquidRule picked);
// layout.pageOptions for the overlay box set to `on`.
json::Value parent_overlay_params(const PageOptions& page, bool on);

void page_preset_combo(AppState& state, uikit::Window& window, const PageOptions& page);
// The page options of the page at an index counted over all document
// spreads from 0; none past the last page.
std::optional<PageOptions> page_options_at(const doc::Document& document, std::size_t page_index);
// The page-size menu of a page inside a popup the caller opened: one entry
// a preset (the page's own marked), a choice applied with "layout.pageSize"
// in the page's orientation, then "Custom Page Size…", which opens the
// page size dialog filled with the page's size. Nothing past the last page.
void show_page_size_menu(AppState& state, uikit::Window& window, const doc::Document& document,
                         std::size_t page_index);
void liquid_page_rule_combo(AppState& state, uikit::Window& window, const PageOptions& page);
void parent_overlay_checkbox(AppState& state, uikit::Window& window, const PageOptions& page);

}  // namespace qw::desktop
