#pragma once
// Rows of a panel that read from the right in Arabic and Hebrew: blocks of
// items at fixed offsets mirrored across the panel, and rows of items one
// after another from the reading edge. A group of buttons placed as one
// item keeps its own inner order, as the bars' groups do.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/directed_row.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A block of rows whose items stand at fixed offsets from the cursor,
// written left to right. In Arabic and Hebrew each item is mirrored across
// the block's width: the block starts at the panel's right edge and every
// label stands right of its field.
struct RowBlock {
  ImVec2 origin;
  uikit::MirroredBlock across;
  // Set by wrap_second_column: where the second column starts, and how far
  // left and down its items move.
  float wrap_from = 1e30f, wrap_left = 0, wrap_down = 0;

  explicit RowBlock(const AppState& state, float width = ImGui::GetContentRegionAvail().x)
      : origin(ImGui::GetCursorScreenPos()),
        across{origin.x, std::max(width, 1.0f), right_to_left_language(state.ui.language)} {}
  bool right_to_left() const { return across.right_to_left; }
  // In a block narrower than `needed`, the items from `second` on (a
  // second column) stand under the first column, which starts at `first`,
  // `down` lower, and the block is that much higher. Gives whether they do.
  bool wrap_second_column(float needed, float second, float first, float down) {
    if (across.width >= needed) return false;
    wrap_from = second;
    wrap_left = second - first;
    wrap_down = down;
    return true;
  }
  // The top-left corner of the item at (x, y) of `item_width`.
  ImVec2 point(float x, float y, float item_width) const {
    if (x >= wrap_from) {
      x -= wrap_left;
      y += wrap_down;
    }
    return ImVec2(across.x(x, item_width), origin.y + y);
  }
  // Puts the cursor there, for the widget that follows.
  void at(float x, float y, float item_width) const { ImGui::SetCursorScreenPos(point(x, y, item_width)); }
  // Ends the block `height` high (and as wide as `min_width` asks, less what
  // a wrapped second column gave up); the layout goes on below it.
  void end(float height, float min_width = 1) const {
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(std::max(across.width, min_width - wrap_left), height + wrap_down));
  }
};

// The items of one row one after another in the interface's direction:
// from the cursor rightwards, or from the right end of the available width
// leftwards, the first item rightmost.
struct RowCursor {
  ImVec2 origin;
  uikit::EdgeCursor edge;
  float start = 0;  // the edge the row reads from

  explicit RowCursor(const AppState& state, float width = ImGui::GetContentRegionAvail().x)
      : origin(ImGui::GetCursorScreenPos()),
        edge{right_to_left_language(state.ui.language) ? origin.x + width : origin.x,
             right_to_left_language(state.ui.language)},
        start(edge.edge) {}
  bool right_to_left() const { return edge.from_right; }
  // How far the items so far reach from the row's start.
  float advanced() const { return edge.from_right ? start - edge.edge : edge.edge - start; }
  // Puts the cursor at the next item of `width`, `gap` past the previous.
  void next(float width, float gap = 0) { ImGui::SetCursorScreenPos(ImVec2(edge.take(width, gap), origin.y)); }
  // Ends the row `height` high; the layout goes on below it.
  void end(float height) const {
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(1, height));
  }
};

// One item of a wrapping row: its width and what draws it (one widget),
// with the cursor at its place.
struct RowItem {
  float width = 0;
  std::function<void()> draw;
};
// The items one after another from the reading edge (the first rightmost
// in Arabic and Hebrew), `gap` apart (the toolkit's spacing when
// negative), each line as high as its highest item: an item that no
// longer fits starts the next line at the reading edge again, as a narrow
// panel gives no room past its edge. A row of one stands at the reading
// edge.
void wrapping_row(const AppState& state, std::span<const RowItem> items, float gap = -1);

// The width of a row of `count` buttons of `width`, `gap` apart.
inline float button_group_width(std::size_t count, float gap, float width = 23) {
  return count == 0 ? 0 : count * width + (count - 1) * gap;
}

// One item of a labelled row: a label cell (English, translated here; at
// least `label_width` wide, wider when the translation is) and the field
// after it, drawn by `field` with the cursor at the field's place and the
// width it is given. Without a label the field follows the previous item
// alone. A field with a `min_field_width` gives up width down to it when
// the row does not fit.
struct LabelledCell {
  std::string_view label;
  float label_width = 0;
  float field_width = 0;
  std::function<void(float width)> field;
  float min_field_width = 0;
};
// The widths of a row's label cells and fields, label and field by turns,
// in `available` points: a row that does not fit first cuts its label cells
// to their texts, then its fields that can shrink, in proportion to what
// each can give, no further than their minimum.
std::vector<float> labelled_row_widths(std::span<const LabelledCell> cells, std::span<const float> text_widths,
                                       float available);
// The cells one after another from the reading edge, each label before its
// field (right of it in Arabic and Hebrew) and its text from the cell's
// reading edge, 6 points apart. A row still too wide goes on below, the
// next line starting at the cell (or the field under its label) that no
// longer fits, as a narrow panel gives no room past its edge.
void labelled_row(AppState& state, uikit::Window& window, std::span<const LabelledCell> cells, float height = 21);
// The most a field can have on a line of its own beside `label`, as
// labelled_row lays it out in what is left of the current line: the
// line's width less the label's text and the gap after it.
float labelled_field_room(AppState& state, uikit::Window& window, std::string_view label);

}  // namespace qw::desktop
