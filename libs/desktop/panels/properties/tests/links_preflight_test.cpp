// The Links panel's cells and targets and the Preflight panel's summary.
#include <gtest/gtest.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/links_preflight.hpp"
#include "qw/desktop/shell/widget_rects.hpp"

namespace qw::desktop::properties {
namespace {

json::Value parsed(const char* text) { return *json::parse(text); }

TEST(LinksPanel, StatusAndUseCells) {
  struct Case {
    const char* entry;
    LinkCell status;
    LinkCell use;
  };
  const Case cases[] = {
      {R"({"asset": 1, "status": "ok", "uses": [{"page": "3", "ppi": 120}, {"page": "5", "ppi": 300}]})",
       {"OK", LinkTone::weak}, {"3 \u00B7 120 ppi (+1)", LinkTone::amber}},
      {R"({"asset": 2, "status": "modified", "uses": [{"page": "4", "ppi": 300}, {"page": "5"}, {"page": "6"}]})",
       {"\u25B2 Modified", LinkTone::amber}, {"4 \u00B7 300 ppi (+2)", LinkTone::weak}},
      {R"({"asset": 3, "status": "missing", "uses": [{"ppi": 96.4}]})",
       {"\u26A0 Missing", LinkTone::red}, {"PB \u00B7 96 ppi", LinkTone::amber}},
      {R"({"story": 7, "status": "tooLarge", "uses": [{"page": "2"}]})",
       {"Too large to check", LinkTone::amber}, {"2", LinkTone::weak}},
      {R"({"asset": 4, "status": "embedded", "uses": []})", {"Embedded", LinkTone::weak}, {"unused", LinkTone::weak}},
      {R"({"asset": 5})", {"OK", LinkTone::weak}, {"unused", LinkTone::weak}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(link_status_cell(parsed(c.entry)), c.status) << c.entry;
    EXPECT_EQ(link_use_cell(parsed(c.entry)), c.use) << c.entry;
  }
}

TEST(LinksPanel, RowIdsAndTargets) {
  const json::Value list = parsed(R"([{"asset": 4, "name": "a.png"}, {"asset": "x", "story": 9, "name": "t.txt"}])");
  EXPECT_EQ(link_row_id(list[0]), 4u);
  EXPECT_EQ(link_row_id(list[1]), 9u);
  EXPECT_EQ(link_target(list, 9), parsed(R"({"story": 9})"));
  EXPECT_EQ(link_target(list, 4), parsed(R"({"asset": 4})"));
}

TEST(PreflightPanel, SummaryCountsErrorsAndTheRest) {
  const std::vector<doc::PreflightIssue> two_one = {
      {"error", "link", "Missing link", 1, 0}, {"error", "font", "Missing font", {}, {}}, {"warning", "overset", "Overset", {}, {}}};
  EXPECT_EQ(preflight_summary_text("", two_one), "2 errors, 1 warnings");
  const std::vector<doc::PreflightIssue> warnings = {{"warning", "image", "Low resolution", 2, 1}};
  EXPECT_EQ(preflight_summary_text("", warnings), "0 errors, 1 warnings");
  EXPECT_EQ(preflight_summary_text("", {}), "No errors");
}

// A finding's mark is drawn: "⛔" is a disc with a bar, many times the ink
// of the "?" the toolkit's own font put in its place.
TEST(PreflightPanel, AFindingsMarkIsDrawn) {
  testing::PanelWindow p(show_preflight_panel, 400, 300);
  p.run("file.new");
  p.run("frame.create", R"({"rect": [72, 72, 100, 90], "content": "text", "text": "Overset text that cannot fit here"})");
  p.driver.frames(3);
  const std::optional<WidgetRect> row = find_widget_rect(p.window->widget_store(), "preflight_row0");
  ASSERT_TRUE(row);
  auto shot = p.window->screenshot(1);
  ASSERT_TRUE(shot) << shot.error().message;
  auto at = [&](int x, int y) {
    const std::uint8_t* px = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  const auto background = at(static_cast<int>(row->max.x) - 2, static_cast<int>(row->min.y) + 1);
  int ink = 0;
  for (int y = static_cast<int>(row->min.y); y < static_cast<int>(row->max.y); ++y)
    for (int x = static_cast<int>(row->min.x); x < static_cast<int>(row->min.x) + 12; ++x) {
      const auto c = at(x, y);
      ink += std::abs(c[0] - background[0]) + std::abs(c[1] - background[1]) + std::abs(c[2] - background[2]) > 120;
    }
  EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace qw::desktop::properties
