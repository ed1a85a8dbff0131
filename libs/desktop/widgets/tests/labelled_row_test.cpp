// How a labelled row shares out the panel's width: label cells cut to
// their texts first, then the fields that can narrow, each in proportion
// to what it can give and never below its minimum. How a wrapping row of
// buttons lays its items out from the reading edge.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <imgui.h>

#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

TEST(LabelledRowWidths, LabelsGiveWayBeforeFieldsAndFieldsStopAtTheirMinimum) {
  // "Size" 22 wide in a cell of 52 before a field of 60 (down to 44), and a
  // label 40 wide in a cell of 52 before a field of 70 (down to 44): the row
  // is 252 wide, its labels can give 42 and its fields 42.
  const std::vector<LabelledCell> grid = {{"Size", 52, 60, {}, 44}, {"Leading", 52, 70, {}, 44}};
  const std::vector<float> texts = {22, 40};
  struct Case {
    float available;
    std::vector<float> widths;
  };
  const Case cases[] = {
      {400, {52, 60, 52, 70}},  // room to spare: as asked
      {252, {52, 60, 52, 70}},  // exactly
      {231, {37, 60, 46, 70}},  // 21 over: half of each label's spare goes
      {210, {22, 60, 40, 70}},  // 42 over: the labels are down to their texts
      {189, {22, 52, 40, 57}},  // 63 over: each field gives half of its spare
      {100, {22, 44, 40, 44}},  // no field goes below its minimum
  };
  for (const Case& c : cases)
    EXPECT_EQ(labelled_row_widths(grid, texts, c.available), c.widths) << c.available;

  // A field without a minimum keeps its width; an unlabelled cell has no
  // label cell; a translation wider than its cell widens it.
  const std::vector<LabelledCell> mixed = {{"Color", 40, 18, {}}, {{}, 0, 50, {}}, {"Weight", 30, 60, {}, 40}};
  EXPECT_EQ(labelled_row_widths(mixed, std::vector<float>{30, 0, 45}, 120),
            (std::vector<float>{30, 18, 0, 50, 45, 40}));
  EXPECT_EQ(labelled_row_widths(mixed, std::vector<float>{30, 0, 45}, 400),
            (std::vector<float>{40, 18, 0, 50, 45, 60}));
}

// Three items of 60, 40 and 50 (the second taller), 8 apart, in a window
// whose inside is `inner` wide: each item's left and top, relative to the
// window's inside; `spacing` the toolkit's spacing between lines.
std::vector<ImVec2> wrapped(const std::string& language, float inner, float& spacing) {
  auto window = uikit::Window::open_offscreen(400, 300);
  EXPECT_TRUE(window);
  if (!window) return {};
  AppState state = new_app_state(tools::make_engine(), {});
  state.ui.language = language;
  std::vector<ImVec2> at;
  for (int frame = 0; frame < 2; ++frame)
    (*window)->frame([&](uikit::Window&) {
      at.clear();
      spacing = ImGui::GetStyle().ItemSpacing.y;
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(inner + 2 * ImGui::GetStyle().WindowPadding.x, 200));
      ImGui::Begin("row", nullptr, ImGuiWindowFlags_NoDecoration);
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      auto item = [&](float width, float height) {
        return RowItem{width, [&at, origin, width, height] {
                         const ImVec2 p = ImGui::GetCursorScreenPos();
                         at.emplace_back(p.x - origin.x, p.y - origin.y);
                         ImGui::Dummy(ImVec2(width, height));
                       }};
      };
      const std::array<RowItem, 3> items = {item(60, 20), item(40, 29), item(50, 20)};
      wrapping_row(state, items, 8);
      ImGui::End();
    });
  return at;
}

TEST(WrappingRow, ItemsFromTheReadingEdgeWrappingUnderTheTallest) {
  float spacing = 0;
  (void)wrapped("en", 300, spacing);  // the toolkit's line spacing, for the cases
  struct Case {
    const char* language;
    float inner;
    std::vector<ImVec2> at;
  };
  const std::vector<Case> cases = {
      // Room for all three: one line from the left, or from the right edge.
      {"en", 300, {{0, 0}, {68, 0}, {116, 0}}},
      {"ar", 300, {{240, 0}, {192, 0}, {134, 0}}},
      // Room for two: the third starts the next line at the reading edge,
      // under the taller of the first line's items.
      {"en", 120, {{0, 0}, {68, 0}, {0, 29 + spacing}}},
      {"ar", 120, {{60, 0}, {12, 0}, {70, 29 + spacing}}},
      // Room for none beside another: each on a line of its own.
      {"ar", 70, {{10, 0}, {30, 20 + spacing}, {20, 49 + 2 * spacing}}},
  };
  for (const Case& c : cases) {
    const std::vector<ImVec2> at = wrapped(c.language, c.inner, spacing);
    ASSERT_EQ(at.size(), c.at.size()) << c.language << " " << c.inner;
    for (std::size_t i = 0; i < at.size(); ++i) {
      EXPECT_FLOAT_EQ(at[i].x, c.at[i].x) << c.language << " " << c.inner << ", item " << i;
      EXPECT_FLOAT_EQ(at[i].y, c.at[i].y) << c.language << " " << c.inner << ", item " << i;
    }
  }
}

}  // namespace
}  // namespace qw::desktop
