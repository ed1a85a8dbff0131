#pragma once
// The contextual Properties panel: what is edited (no document, the
// document, text, one object or several) decides its title and sections.
// The panel keeps nothing of the document between frames; every edit is one
// command through the interface's command path.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

enum class PanelMode : std::uint8_t { no_document, document, text, object };

// The kind of the first selected item as the panel names it: "<text frame>",
// "<image>", "<group>", "<rectangle>", "<ellipse>", "<polygon>", "<line>" or
// "<path>".
std::string item_kind_label(const doc::Item& item);

struct PanelTitle {
  PanelMode mode = PanelMode::no_document;
  std::string title;  // English; shown translated
  bool operator==(const PanelTitle&) const = default;
};
// A text insertion point wins over selected objects; an empty or stale
// selection shows the document.
PanelTitle properties_title(const AppState& state);

// ---- The transform section ----

// The selection's bounds in points from the page, and what X, Y, W and H
// show at a reference point (0 top left to 8 bottom right; more counts as 8).
struct Bounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::array<double, 4> transform_field_values(const Bounds& bounds, std::uint8_t reference);

// The "transform.set" parameters of one typed field (0 x, 1 y, 2 width,
// 3 height): with the link on and the shown size above 0, the other side
// follows in proportion; "ref" is the reference point.
json::Value transform_size_params(int field, double value, bool linked, double width, double height,
                                  std::uint8_t reference);

void show_properties_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
