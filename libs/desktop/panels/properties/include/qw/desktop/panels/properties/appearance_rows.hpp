#pragma once
// The Properties panel's "Appearance" sections: the object rows (fill and
// stroke chips, stroke weight and type, corners, opacity) and, for text,
// the character fill, stroke, stroke weight and "Stroke Behind Fill". Each
// edit is one command; the rows keep nothing and redraw from the selection.
// What the rows draw and send is kept in plain functions, tested without a
// window.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// A corner shape byte (0 none … 5 fancy) by its command name; "none" for
// any other value.
std::string_view corner_shape_to_string(std::uint8_t shape);
// What a typed corner size sends: square corners given a size turn rounded.
json::Value corner_size_params(std::uint8_t shape, double size);
// What a pick in the corner shape list sends: the current size, or 12 when
// there is none yet.
json::Value corner_shape_params(std::string_view shape, double current_size);
// The corner shape list in its order: label and command name.
struct CornerChoice {
  std::string_view label;
  std::string_view shape;
};
std::span<const CornerChoice> corner_shape_list();

// The opacity field's whole percent (halves away from zero).
double opacity_percent(double opacity);

// Whether the "T" over a text fill chip is drawn black: the swatch has a
// colour whose channels add up to 381 or more.
bool dark_letter_on(std::span<const Rgb8> colors);

// The stroke type box's preview between x0 and x1 on the middle line yc.
struct PreviewLine {
  float x0, y0, x1, y1, width;
  bool operator==(const PreviewLine&) const = default;
};
struct PreviewDot {
  float x, y, radius;
  bool operator==(const PreviewDot&) const = default;
};
struct StrokePreview {
  std::vector<PreviewLine> lines;
  std::vector<PreviewDot> dots;
};
StrokePreview stroke_preview(std::string_view kind, float x0, float x1, float yc);
// The corner shape box's preview: the top edge of a frame turning down at
// its top-right corner (xr, yt), cut by the shape at 8 points.
struct PreviewPoint {
  float x, y;
};
std::vector<PreviewPoint> corner_preview(std::uint8_t shape, float xl, float yt, float xr, float yb);

// Where the rows after Fill put their fields in a panel `panel_width`
// wide: the label column is as wide as the longest of `labels` (their
// texts' widths, as drawn), at least 56, as far as the panel leaves room
// for it beside the widest row's fields (`fields`, each row's fields from
// its field to its end; the widest first). A row whose label is longer
// than the column puts its field after its label where the row still
// holds it, else under its label, from the row's start; so does every row
// in a panel too narrow for a 56-point column beside the widest fields.
struct AppearanceRow {
  float field_x = 0;      // where the field starts, on the first line
  float label_width = 0;  // the room the label is given
  bool wrapped = false;   // the field stands under the label
};
std::vector<AppearanceRow> appearance_row_plan(float panel_width, std::span<const float> labels,
                                               std::span<const float> fields);

// The object rows under the "Appearance" heading; nothing without an
// active document. `stroke_kind` is the first item's stroke type name.
void show_appearance_rows(AppState& state, uikit::Window& window, const SelectionSummary& summary,
                          std::string_view stroke_kind);

// What the text appearance section reads of "type.selectionAttrs": a
// missing or mistyped key shows as "[None]", an empty field or unchecked.
struct TextAppearance {
  std::string fill = "[None]";
  std::string stroke = "[None]";
  std::optional<double> stroke_weight;
  bool stroke_behind_fill = false;
  bool operator==(const TextAppearance&) const = default;
};
TextAppearance text_appearance_of(const json::Value& selection_attrs);
// The rows under the text "Appearance" heading; none when the selection's
// attributes cannot be read.
void show_text_appearance_section(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
