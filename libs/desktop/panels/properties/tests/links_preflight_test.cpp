// The Links panel's cells and targets and the Preflight panel's summary.
#include <gtest/gtest.h>

#include "qw/desktop/panels/properties/links_preflight.hpp"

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

}  // namespace
}  // namespace qw::desktop::properties
