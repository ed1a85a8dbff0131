#include "qw/desktop/widgets/mirrored_rows.hpp"

#include <cmath>
#include <vector>

#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void labelled_row(AppState& state, uikit::Window& window, std::span<const LabelledCell> cells, float height) {
  constexpr float kGap = 6;
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  std::vector<uikit::BidiTextRef> labels;
  std::vector<float> label_widths;
  for (const LabelledCell& cell : cells) {
    uikit::BidiTextRef laid;
    float width = 0;
    if (!cell.label.empty()) {
      laid = uikit::layout_bidi_text(window, translate_ui_text(state.ui.language, cell.label), format);
      width = std::ceil(std::max(cell.label_width, laid->width));
    }
    labels.push_back(std::move(laid));
    label_widths.push_back(width);
  }
  RowCursor row(state);
  float gap = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (labels[i]) {
      row.next(label_widths[i], gap);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const float x = row.right_to_left() ? at.x + label_widths[i] - labels[i]->width : at.x;
      uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *labels[i],
                            ImVec2(std::round(x), std::round(at.y + (height - labels[i]->height) / 2)));
      gap = kGap;
    }
    row.next(cells[i].field_width, gap);
    if (cells[i].field) cells[i].field();
    gap = kGap;
  }
  row.end(height);
}

}  // namespace qw::desktop
