// The Links panel's cells and targets and the Preflight panel's summary.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/links_preflight.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/base/utf8.hpp"
#include "qw/uikit/widget_rects.hpp"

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
       {"\u25B2 Modified", LinkTone::amber}, {"4 \u00B7 300 ppi (+2)", LinkTone::text}},
      {R"({"asset": 6, "status": "ok", "uses": [{"page": "1", "ppi": 150}]})", {"OK", LinkTone::weak},
       {"1 \u00B7 150 ppi", LinkTone::text}},
      {R"({"asset": 7, "status": "ok", "uses": [{"page": "1", "ppi": 149.6}]})", {"OK", LinkTone::weak},
       {"1 \u00B7 150 ppi", LinkTone::amber}},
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
  const json::Value list = parsed(R"([{"asset": 4, "name": "a.png"}, {"asset": "x", "story": 9, "name": "t.txt"},
                                      {"name": "neither"}, {"asset": -2}, 7])");
  EXPECT_EQ(link_row_id(list[0]), 4u);
  EXPECT_EQ(link_row_id(list[1]), 9u);
  // A row without an asset or a story is row 0, which a click can select.
  EXPECT_EQ(link_row_id(list[2]), 0u);
  EXPECT_EQ(link_row_id(list[3]), 0u);
  EXPECT_EQ(link_row_id(list[4]), 0u);
  EXPECT_EQ(link_target(list, 9), parsed(R"({"story": 9})"));
  EXPECT_EQ(link_target(list, 4), parsed(R"({"asset": 4})"));
}

std::string write_file(const std::string& name, std::string_view content) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("links_panel_" + test);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << content;
  return (dir / name).string();
}

// "Update" asks first only for a linked text file whose edits in the layout
// its changed file would replace; a graphic, or a text file whose file did
// not change, is updated at once.
TEST(LinksPanel, UpdateAsksBeforeReplacingEditsMadeInTheLayout) {
  static const unsigned char kDot[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
      0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  testing::PanelWindow p(show_links_panel, 400, 600);
  p.run("file.new");
  const std::string chapter = write_file("chapter.txt", "First draft");
  const std::string dot = write_file("dot.png", std::string_view(reinterpret_cast<const char*>(kDot), sizeof kDot));
  const json::Value text_frame = p.run("frame.create", R"({"rect": [72, 72, 300, 200]})")["id"];
  p.run("file.place", json::Value::object({{"path", chapter}, {"frame", text_frame}, {"link", true}}));
  const json::Value picture = p.run("frame.create", R"({"rect": [72, 300, 172, 400]})")["id"];
  p.run("file.place", json::Value::object({{"path", dot}, {"frame", picture}}));
  p.run("text.placeCaret", json::Value::object({{"frame", text_frame}, {"point", json::Value::array({80, 80})}}));
  p.run("text.insert", R"({"text": "Edit "})");
  EXPECT_TRUE(p.widget("link_row1_status:OK"));
  {
    // The second row lies on a band of its own: the gap between the name
    // and the status differs from the first row's.
    const std::optional<WidgetRect> first = p.widget("link_row0"), second = p.widget("link_row1");
    ASSERT_TRUE(first && second);
    auto shot = p.window->screenshot(1);
    ASSERT_TRUE(shot) << shot.error().message;
    auto pixel = [&](const WidgetRect& r) {
      const int x = static_cast<int>(r.max.x) + 8, y = static_cast<int>((r.min.y + r.max.y) / 2);
      const std::uint8_t* px = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
      return std::array<int, 3>{px[0], px[1], px[2]};
    };
    EXPECT_NE(pixel(*first), pixel(*second));
    // The names are set by the interface's own layout, at the cells' size,
    // where the toolkit drew them in its smaller font.
    EXPECT_GT(testing::laid_out_vertices_in(*p.window, *first), 0);
    EXPECT_GT(testing::laid_out_vertices_in(*p.window, *second), 0);
    // Each name cell shows its file's path under the name, in the name's
    // column, where the path was only a tooltip and a line under the grid.
    for (const auto& [row, file] : {std::pair{"link_row0", dot}, std::pair{"link_row1", chapter}}) {
      const std::optional<WidgetRect> name = p.widget(row), path = p.widget(std::string(row) + "_path");
      ASSERT_TRUE(name && path) << row;
      EXPECT_EQ(path->value, file);
      EXPECT_GE(path->min.y, name->max.y - 0.5f) << row;
      EXPECT_GE(path->min.x, name->min.x) << row;
      EXPECT_LE(path->max.x, name->max.x + 0.5f) << row;
    }
  }
  // The file changes on disk, with no edit: the panel sees it within half a
  // second.
  std::ofstream(chapter, std::ios::binary) << "Second draft, longer";
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(p.widget("link_row1_status:\u25B2 Modified"));
  const json::Value story = p.run("links.list").as_array()->back()["story"];
  ASSERT_TRUE(story.get_u64());
  p.sent();

  // The graphic (first row): updated at once, even with an edited text file
  // in the document.
  ASSERT_TRUE(p.click("link_row0"));
  ASSERT_TRUE(p.click("link_update"));
  std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "links.update");
  EXPECT_TRUE(sent[0].params.find("asset")) << testing::compact(sent[0].params);
  EXPECT_FALSE(p.state.dialog);

  // The edited text file whose file changed: the question, naming it.
  ASSERT_TRUE(p.click("link_row1"));
  ASSERT_TRUE(p.click("link_update"));
  EXPECT_TRUE(p.sent().empty());
  ASSERT_TRUE(p.state.dialog);
  EXPECT_EQ(p.state.dialog->id, "updateLink");
  EXPECT_EQ(p.state.dialog->fields["files"], json::Value("chapter.txt"));
  EXPECT_EQ(p.state.dialog->fields["target"], json::Value::object({{"story", story}}));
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

// The checks' findings read in the interface's language, the values they
// name (a font, the characters it lacks, how many more) as they are: a
// missing glyph was told in English in every language.
TEST(PreflightPanel, FindingsReadInTheInterfacesLanguage) {
  testing::PanelWindow p(show_preflight_panel, 1400, 300);
  p.window->keep_plain_texts(true);
  p.run("file.new");
  // 22 characters no installed font draws (supplementary private use): the
  // finding lists 20 and counts the rest.
  std::string text, listed;
  for (char32_t c = 0x100000; c < 0x100016; ++c) {
    utf8::append(text, c);
    if (c >= 0x100014) continue;
    if (!listed.empty()) listed += ' ';
    utf8::append(listed, c);
  }
  p.run("frame.create", R"({"rect": [72, 72, 300, 200], "content": "text", "text": ")" + text + R"("})");
  auto rows = [&] {
    p.driver.frames(3);
    std::vector<std::string> out;
    for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store()))
      if (t.text.find(listed) != std::string::npos) out.push_back(t.text);
    return out;
  };
  const std::vector<std::string> english = rows();
  ASSERT_EQ(english.size(), 1u);
  const std::string_view prefix = "\u26D4  Missing glyphs in ";
  ASSERT_TRUE(english[0].starts_with(prefix)) << english[0];
  EXPECT_TRUE(english[0].ends_with(listed + " and 2 more")) << english[0];
  // The face as the check names it: "Family Style".
  const std::string face = english[0].substr(prefix.size(), english[0].find(": ") - prefix.size());
  struct Case {
    const char* language;
    std::string shown;
  };
  const Case cases[] = {
      {"de", "\u26D4  Fehlende Glyphen in " + face + ": " + listed + " und 2 weitere"},
      {"ja", "\u26D4  " + face + " に欠落字形: " + listed + " ほか 2 個"},
  };
  for (const Case& c : cases) {
    p.state.ui.language = c.language;
    EXPECT_EQ(rows(), std::vector<std::string>{c.shown}) << c.language;
  }
}

}  // namespace
}  // namespace qw::desktop::properties
