#pragma once
// The control bar under the application bar: one row of fields for what
// the user works on — the current page's geometry with the Page tool, the
// character and paragraph formats while text is edited, the selection's
// geometry and transform otherwise. Each committed field sends one command
// naming only its value; the bar keeps nothing but the reference point and
// reads everything back in the next frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/spread.hpp"
#include "qw/geom/units.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class ControlBarMode : std::uint8_t { page, text, object };
ControlBarMode control_bar_mode(const AppState& state);

// The length unit of the bars and fields: the active document's
// horizontal unit, picas without one.
geom::Unit display_unit(const AppState& state);

// The current page's geometry as the bar shows it, the reference point
// measured from the spread's spine and the page's top.
struct PageGeometry {
  double x = 0, y = 0, width = 0, height = 0;
  std::uint64_t number = 1;  // 1-based over the document
  std::uint8_t reference = 0;
  doc::LiquidRule rule = doc::LiquidRule::kOff;
  bool show_parent_overlay = false;
  bool operator==(const PageGeometry&) const = default;
};
std::optional<PageGeometry> current_page_geometry(const AppState& state);

// The leading field's value: fixed leading as given, automatic leading as
// the size times the paragraph's factor (1.2 without one).
std::optional<double> leading_field_value(const json::Value& chars, const json::Value& para);
// A number member of a JSON object, absent otherwise.
std::optional<double> json_number(const json::Value& object, std::string_view key);

// The reference point selector: a 3 × 3 grid of points joined by lines in
// the rectangle, the current one (0 to 8) filled; the index clicked this
// frame (the last in index order when several report a click).
std::optional<std::uint8_t> reference_point_selector(uikit::Window& window, ImVec2 min, ImVec2 max,
                                                     std::uint8_t current);

// The groups higher libraries add to the bar, each in its slot: the
// character group before the text mode's character fields, the paragraph
// group after its paragraph fields, and, in the object mode, the text
// frame group. A group gets what the bar read for the text selection
// ("type.selectionAttrs", null in the object mode); it is drawn, after a
// separator, only while its `shown` test (when given) holds.
enum class ControlBarSlot : std::uint8_t { character, paragraph, text_frame };
using ControlBarGroup = std::function<void(AppState&, uikit::Window&, const json::Value& selection_attrs)>;
// Adds the group under `id` in its slot of `state`'s bar, replacing one of
// the same id; groups of a slot are drawn in the order they were first
// added. Interface thread only.
void register_control_bar_group(AppState& state, ControlBarSlot slot, std::string id, ControlBarGroup draw,
                                std::function<bool(const AppState&)> shown = {});

void show_control_bar(AppState& state, uikit::Window& window, ImRect& region);

}  // namespace qw::desktop
