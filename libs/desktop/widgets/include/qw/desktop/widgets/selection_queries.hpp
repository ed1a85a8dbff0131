#pragma once
// What the bars ask about the active document's selection: a summary of
// it (bounds, count, the first item's kind and paint), whether colour edits
// go to text, the selection's fill and stroke, and applying a swatch to it.
// The document panels may answer these with their own knowledge, installed
// in the state they serve; until then the plain readings below (straight
// from the document) serve.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

struct SelectionSummary {
  // The union bounds in points (widened by the strokes when dimensions
  // include the stroke); left and right from the left edge of the page
  // under the bounds' horizontal middle.
  double left = 0, top = 0, right = 0, bottom = 0;
  std::size_t count = 0;
  // The rest is the first selected item's.
  bool first_is_text_frame = false;
  std::uint32_t text_columns = 1;
  bool is_graphic = false;
  std::string fill = "[None]";  // the swatch names
  std::string stroke = "[None]";
  std::string stroke_type = "solid";  // the kind name, as the document writes it
  double stroke_weight = 0;
  std::optional<std::uint64_t> story;  // of a text frame
  std::string kind_label;              // "<text frame>", "<image>", "<group>", "<ellipse>" …
  std::uint8_t corner_shape = 0;       // none, rounded, inverseRounded, inset, bevel, fancy
  double corner_size = 0;
  std::string wrap_mode = "none";
  std::array<double, 4> wrap_offsets{};  // top, left, bottom, right
  bool wrap_invert = false;
  double opacity = 1;
  bool drop_shadow = false;
  bool locked = false;
  std::uint8_t stroke_align = 0;  // center, inside, outside
  bool operator==(const SelectionSummary&) const = default;
};

// What kind of item it is, as an unnamed item is shown: "<text frame>",
// "<image>", "<group>", "<rectangle>", "<ellipse>", "<polygon>", "<line>"
// or "<path>".
std::string item_kind_label(const doc::Item& item);

struct SelectionFillStroke {
  std::optional<std::string> fill, stroke;
  std::optional<double> fill_tint, stroke_tint;
  bool operator==(const SelectionFillStroke&) const = default;
};

enum class PaintSide : std::uint8_t { fill, stroke };

// Where a colour applied to the selection goes: the selected objects, the
// selected text, or the selected table cells (their fill and strokes,
// while formatting affects the container).
enum class PaintTarget : std::uint8_t { objects, text, cells };

using CommandAnswer = Result<json::Value, std::string>;

struct SelectionQueries {
  std::function<std::optional<SelectionSummary>(const AppState&)> summarize_selection;
  std::function<bool(const AppState&)> selection_involves_text;
  std::function<std::optional<SelectionFillStroke>(const AppState&)> current_selection_fill_stroke;
  std::function<CommandAnswer(AppState&, PaintSide, std::string_view swatch, std::optional<double> tint)>
      apply_swatch_to_selection;
};

// The queries the panels ask about the selection; every member is set.
const SelectionQueries& selection_queries(const AppState& state);

// The resolved type attributes at the text selection ("type.selectionAttrs"
// run straight on the engine, so a refusal never reaches the status line);
// none when it fails or gives nothing. The answer is asked once for each
// document, selection and typing format, and shared by every panel that
// reads it; `query_selection_type_attrs` gives a copy.
std::shared_ptr<const json::Value> selection_type_attrs(const AppState& state);
std::optional<json::Value> query_selection_type_attrs(const AppState& state);

// The active document's preflight errors (warnings not counted), counted
// on a worker over the document's snapshot; the count of the last snapshot
// counted until the new one is in, none before the first. Asks the window
// for frames while a count runs; `current`, when given, tells whether the
// count is of the snapshot shown now.
std::optional<std::size_t> count_preflight_errors(AppState& state, bool* current = nullptr);

// Where colours applied to the selection go, from `selection_involves_text` and the
// selected cells.
PaintTarget selection_paint_target(const AppState& state);

// The plain readings. Selected table cells involve their text only while
// formatting affects text.
std::optional<SelectionSummary> plain_selection_summary(const AppState& state);
bool plain_selection_involves_text(const AppState& state);
std::optional<SelectionFillStroke> plain_current_fill_stroke(const AppState& state);
// Remembers the swatch (a gradient as the last gradient, a colour as the
// last colour), then runs "type.char" on text, "table.setCell" (the fill,
// or the strokes of every edge) on selected cells, or "object.fill" /
// "object.stroke" on objects.
CommandAnswer plain_apply_swatch(AppState& state, PaintSide side, std::string_view swatch, std::optional<double> tint);
void remember_applied_swatch(AppState& state, std::string_view swatch);

}  // namespace qw::desktop
