#pragma once
// The object panels: Text Wrap, Align, Stroke, Attributes and Pathfinder.
// Each reads the first selected object every frame and sends one command on
// the selection per control used.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/item.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// ---- Text wrap offsets ----

using WrapOffsets = std::array<double, 4>;  // top, left, bottom, right
// Linked until the user sets the link: without offsets, or when all four
// equal the top one.
bool wrap_offsets_linked_by_default(const std::optional<WrapOffsets>& offsets);
// The four offsets after field `field` took `value`: all of them when
// linked.
WrapOffsets edited_wrap_offsets(const WrapOffsets& offsets, int field, double value, bool linked);
// The rows "Top", link, "Left" / "Bottom", "Right"; the edited offsets, if
// any. `link_id` names the flag kept in the toolkit's memory.
std::optional<WrapOffsets> text_wrap_offset_rows(AppState& state, uikit::Window& window, bool enabled,
                                               const std::optional<WrapOffsets>& offsets, geom::Unit unit,
                                               std::string_view link_id);

// ---- Stroke ----

// The name the Stroke panel's type list shows for a stroke type ("Solid",
// "Dashed", … "Stripes", or a named style's own name).
std::string stroke_type_shown(const doc::StrokeType& type);
// The "object.stroke" parameters of a type list entry (0 "Solid" to 10
// "Straight Hash"); "Dashed" always carries the pattern [12, 4].
json::Value stroke_type_params(std::size_t entry);
// The English name of a type list entry (0 "Solid" to 10 "Straight Hash").
std::string_view stroke_type_entry_name(std::size_t entry);
// The arrowheads in list order and by the names shown and sent.
struct ArrowheadName {
  doc::Arrowhead value;
  std::string_view shown;
  std::string_view sent;
};
std::span<const ArrowheadName> arrowhead_list();
// The picture beside an arrowhead choice: a line across x0 to x1 at y with
// the head at its right end, or at its left end for the start arrowhead;
// the line first, then the head's pieces, filled or stroked.
struct PreviewStroke {
  std::vector<Point> points;
  bool closed = false;
  bool filled = false;
  double width = 1.5;
};
std::vector<PreviewStroke> arrowhead_preview(doc::Arrowhead kind, bool start, double x0, double x1, double y);

// ---- Attributes ----

struct AttributeRow {
  std::string_view key;
  std::string_view label;
  bool state = false;
};
// The four flags of an object in the panel's order: overprint fill,
// overprint stroke, nonprinting, overprint gap.
using AttributeChecks = std::array<AttributeRow, 4>;
AttributeChecks attribute_rows(const doc::Item& item);
// One check box a row, each sending "object.attributes" with its key when
// toggled.
void draw_attribute_checks(const AttributeChecks& checks, AppState& state, uikit::Window& window);

void show_text_wrap_panel(AppState& state, uikit::Window& window);
void show_align_panel(AppState& state, uikit::Window& window);
void show_stroke_panel(AppState& state, uikit::Window& window);
void show_attributes_panel(AppState& state, uikit::Window& window);
void show_pathfinder_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
