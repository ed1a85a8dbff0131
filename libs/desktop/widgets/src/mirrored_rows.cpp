/*
 * Lays out rows of controls through RowCursor, which places the cells and knows the reading
 * direction. For labelled rows, the labels are measured first, labelled_row_widths then takes
 * width out of the cells, and labelled_row draws them, starting another line where they still do
 * not fit. Plain rows go through wrapping_row, which keeps the widths and only breaks lines.
 */
#include "qw/desktop/widgets/mirrored_rows.hpp"

#include <cmath>
#include <vector>

#include <imgui_internal.h>

#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {
constexpr float kGap = 6;

uikit::BidiTextRef laid_label(AppState& state, uikit::Window& window, std::string_view label) {
  return uikit::layout_bidi_text(window, tr(state, label), text_format(11, bar_colors(window).at(7)));
}
}  // namespace

// The result holds two widths for each cell, the label at 2 * i and the field at 2 * i + 1. Slack
// in the labels goes first, then slack in the fields. With a label of 80 around a text of 50, a
// field of 100 with a minimum of 60, and 140 available, the row is 46 too wide: the label gives 30
// and the field 16, leaving 50 + 6 + 84.
std::vector<float> labelled_row_widths(std::span<const LabelledCell> cells, std::span<const float> text_widths,
                                       float available) {
  std::vector<float> widths;
  float total = 0, label_slack = 0, field_slack = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool labelled = !cells[i].label.empty();
    const float text = labelled ? std::ceil(text_widths[i]) : 0;
    const float label = labelled ? std::max(std::ceil(cells[i].label_width), text) : 0;
    widths.push_back(label);
    widths.push_back(cells[i].field_width);
    total += (labelled ? label + kGap : 0) + cells[i].field_width + (i ? kGap : 0);
    label_slack += label - text;
    if (cells[i].min_field_width > 0) field_slack += std::max(cells[i].field_width - cells[i].min_field_width, 0.0f);
  }
  float over = total - available;
  if (over <= 0) return widths;
  // Each label gives up the same share of its own slack, so none becomes narrower than its text.
  const float label_share = label_slack > 0 ? std::min(over, label_slack) / label_slack : 0;
  over -= std::min(over, label_slack);
  const float field_share = field_slack > 0 ? std::min(over, field_slack) / field_slack : 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i].label.empty()) widths[2 * i] -= (widths[2 * i] - std::ceil(text_widths[i])) * label_share;
    if (cells[i].min_field_width > 0)
      widths[2 * i + 1] -= std::max(cells[i].field_width - cells[i].min_field_width, 0.0f) * field_share;
  }
  // Rounding down keeps the shrunken cells from adding up to more than the room again.
  for (float& w : widths) w = std::floor(w);
  return widths;
}

// The room a row's form is chosen by: in an area that scrolls, the width
// left beside its scroll bar whether or not the bar shows. Chosen by the
// width left now, a row that fit only without the bar took the other form
// each time the bar came and went (a wheel turn, a row added), its
// controls moving under the pointer.
namespace {
float form_room(float available) {
  const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  // A bar that shows has already been taken out of `available`, so its width must not be
  // subtracted twice.
  if (!w || w->ScrollbarY || (w->Flags & ImGuiWindowFlags_NoScrollbar)) return available;
  return available - ImGui::GetStyle().ScrollbarSize;
}
}  // namespace

// A negative gap stands for the style's item spacing. Breaks are decided by `room`, while the
// cursor still gets the full width for placing the items.
void wrapping_row(const AppState& state, std::span<const RowItem> items, float gap) {
  const float spacing = gap < 0 ? ImGui::GetStyle().ItemSpacing.x : gap;
  const float available = ImGui::GetContentRegionAvail().x;
  const float room = form_room(available);
  RowCursor row(state, available);
  float height = 0;
  for (const RowItem& item : items) {
    // The first item of a line has no gap before it and cannot cause a break, so an item wider
    // than the room gets a line of its own.
    const float before = row.advanced() > 0 ? spacing : 0;
    if (before > 0 && row.advanced() + before + item.width > room + 0.5f) {
      row.end(height);
      row = RowCursor(state, available);
      height = 0;
      row.next(item.width);
    } else {
      row.next(item.width, before);
    }
    item.draw();
    // This reads the last item that draw() submitted, so an item made of several widgets counts
    // with the height of its last one.
    height = std::max(height, ImGui::GetItemRectSize().y);
  }
  row.end(height);
}

// Can be negative where the label alone is wider than the room.
float labelled_field_room(AppState& state, uikit::Window& window, std::string_view label) {
  return ImGui::GetContentRegionAvail().x - std::ceil(laid_label(state, window, label)->width) - kGap;
}

void labelled_row(AppState& state, uikit::Window& window, std::span<const LabelledCell> cells, float height) {
  std::vector<uikit::BidiTextRef> labels;
  std::vector<float> text_widths;
  for (const LabelledCell& cell : cells) {
    uikit::BidiTextRef laid;
    if (!cell.label.empty()) laid = laid_label(state, window, cell.label);
    text_widths.push_back(laid ? laid->width : 0);
    labels.push_back(std::move(laid));
  }
  const float available = ImGui::GetContentRegionAvail().x;
  const std::vector<float> widths = labelled_row_widths(cells, text_widths, available);
  RowCursor row(state, available);
  float gap = 0, used = 0;
  // The next line, where `more` past what the line holds would run past
  // its edge.
  auto break_before = [&](float more) {
    // Nothing has been placed on an empty line, so breaking there would gain no room. The half
    // unit absorbs rounding.
    if (used == 0 || used + more <= available + 0.5f) return;
    row.end(height);
    row = RowCursor(state, available);
    gap = used = 0;
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (labels[i]) {
      const float cell = widths[2 * i];
      // Label and field are tested together, so a label moves down with its field and is not left
      // behind at the end of a line.
      break_before(kGap + cell + kGap + widths[2 * i + 1]);
      used += gap + cell;
      row.next(cell, gap);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // In right-to-left rows the text sits against the right edge of its cell, next to where
      // reading starts.
      const float x = row.right_to_left() ? at.x + cell - labels[i]->width : at.x;
      uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *labels[i],
                            ImVec2(std::round(x), std::round(at.y + (height - labels[i]->height) / 2)));
      gap = kGap;
    }
    // After a label this breaks only where the label opened the line and the pair is wider than
    // the whole row; the field then goes below it.
    break_before(gap + widths[2 * i + 1]);
    used += gap + widths[2 * i + 1];
    row.next(widths[2 * i + 1], gap);
    if (cells[i].field) cells[i].field(widths[2 * i + 1]);
    gap = kGap;
  }
  row.end(height);
}

}  // namespace qw::desktop
