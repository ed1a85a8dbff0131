// The glyph grid and the glyphs panel: cells under the pointer, the
// search, the recent row, and characters inserted by clicks in a window
// without a display.
#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/glyphs/glyph_grid.hpp"
#include "qw/desktop/panels/glyphs/glyphs_panel.hpp"

namespace qw::desktop::testing {
namespace {

TEST(GlyphGrid, CellsUnderThePointer) {
  // 25 code points in 10 columns and 3 rows: the last five cells are empty.
  struct Case {
    float x, y;
    std::optional<std::size_t> cell;
  };
  // Covers both edges of a cell (29.9 and 30), points right of the grid held to column 9, and the
  // last glyph, 24, next to the first empty cell at x = 150.
  const Case cases[] = {{0, 0, 0},       {29.9f, 0, 0},     {30, 0, 1},        {299.9f, 0, 9},
                        {300, 0, 9},     {310, 15, 9},      {15, 45, 10},      {140, 75, 24},
                        {150, 75, std::nullopt},            {299, 89, std::nullopt}, {-1, 0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(glyph_cell_at(10, 25, c.x, c.y), c.cell) << c.x << ", " << c.y;
  EXPECT_EQ(code_point_label(0x41), "U+0041");
  EXPECT_EQ(code_point_label(0xE9), "U+00E9");
  EXPECT_EQ(code_point_label(0x1F600), "U+1F600");
}

std::vector<char32_t> searched(std::string_view text) {
  // Holds three control characters and a second A out of order, so each search also checks that
  // controls and repeats are dropped and the order is ascending.
  const std::vector<char32_t> face = {0x10, U' ', U'+', U'0', U'1', U'4', U'9', U'A', U'B', U'U', U'e',
                                      0x7F, 0x85,  0xE9, 0x1E9, 0xE90, 0xE9F, 0xEA0, U'A'};
  // The limit of 10000 is far above the list's length, so only the filters shape the result.
  return glyph_list(face, read_glyph_search(text), 10000);
}

TEST(GlyphsPanel, SearchByCharacterOrCode) {
  struct Case {
    const char* search;
    std::vector<char32_t> shown;
  };
  // "e9" finds the characters e and 9 and also the codes containing E9, such as 1E9 and E90, but
  // not EA0. "U+0041" finds its own characters as well as A. Blank text trims to nothing, so no
  // filter runs and the space character stays listed.
  const Case cases[] = {
      {"\u00E9", {0xE9}},
      {"e9", {U'9', U'e', 0xE9, 0x1E9, 0xE90, 0xE9F}},
      {"U+0041", {U'+', U'0', U'1', U'4', U'A', U'U'}},
      {"U+", {U'+', U'U'}},
      {"   ", {U' ', U'+', U'0', U'1', U'4', U'9', U'A', U'B', U'U', U'e', 0xE9, 0x1E9, 0xE90, 0xE9F, 0xEA0}},
  };
  for (const Case& c : cases) EXPECT_EQ(searched(c.search), c.shown) << c.search;
  EXPECT_EQ(read_glyph_search("u++41").code, 0x41u);
  EXPECT_EQ(read_glyph_search(" U+1F600 ").code, 0x1F600u);
  // No digits, a letter that is not hexadecimal, and nine digits, which pass 32 bits, all leave
  // the code unset.
  EXPECT_FALSE(read_glyph_search("U+").code);
  EXPECT_FALSE(read_glyph_search("U+12G").code);
  EXPECT_FALSE(read_glyph_search("U+123456789").code);
}

TEST(GlyphsPanel, ListsAreCapped) {
  std::vector<char32_t> many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 2000; ++c) many.push_back(c);
  EXPECT_EQ(glyph_list(many, {}, 100000).size(), kMostGlyphs);
  // The cap keeps the lowest code points, so the last of the 1200 is the start plus 1199.
  EXPECT_EQ(glyph_list(many, {}, 100000).back(), char32_t(0x4E00 + 1199));
  EXPECT_EQ(glyph_list(many, {}, 70).size(), 70u);
  EXPECT_EQ(glyph_grid_columns(10, 20), 1u);
  // (320 - 18) / 30 is a little over 10, rounded down.
  EXPECT_EQ(glyph_grid_columns(320, 18), 10u);
}

TEST(GlyphsPanel, RecentCharactersKeepTwelveWithoutRepeats) {
  std::vector<char32_t> recent;
  remember_recent_glyph(recent, U'a');
  remember_recent_glyph(recent, U'b');
  remember_recent_glyph(recent, U'a');
  EXPECT_EQ(recent, (std::vector<char32_t>{U'a', U'b'}));
  // Eleven more after a and b make thirteen, one over the limit. The second insertion put a ahead
  // of b, so b is the one dropped.
  for (char32_t c = U'c'; c < U'c' + 11; ++c) remember_recent_glyph(recent, c);
  ASSERT_EQ(recent.size(), kRecentGlyphs);
  EXPECT_EQ(recent.front(), char32_t(U'c' + 10));
  EXPECT_EQ(recent.back(), U'a');  // b, the oldest, is gone
}

PanelDriver::Body glyphs_body() { return [](AppState& s, uikit::Window& w) { show_glyphs_panel(s, w); }; }

// The click gives the field the focus that typed text needs; the frames afterwards let the grid be
// laid out for the new search before a test clicks a cell.
void search_for(PanelDriver& d, std::string_view text) {
  d.click("glyph_search");
  d.window->inject({uikit::typed_text(std::string(text))});
  d.frames();
}

// The centre of cell `index` of the grid.
ImVec2 cell_centre(PanelDriver& d, std::size_t index, std::uint32_t columns) {
  std::optional<WidgetRect> grid = find_widget_rect(d.window->widget_store(), "glyph_grid");
  EXPECT_TRUE(grid);
  // EXPECT_TRUE does not end the function, so a missing grid gives a point outside the window
  // instead of reading an empty optional.
  if (!grid) return ImVec2(-1, -1);
  return ImVec2(grid->min.x + kGlyphCellSide * (index % columns + 0.5f),
                grid->min.y + kGlyphCellSide * (index / columns + 0.5f));
}

// Needs an active document with its selection in text, as after the insertion in the test below.
std::string story_text(const AppState& state) {
  const engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  return doc::story_by_id(*slot.document, slot.selection.text->story)->text;
}

TEST(GlyphsPanel, AClickedCellIsInsertedAtTheCursor) {
  AppState state = engine_state(1);
  run(state, "frame.create", R"({"rect": [72, 72, 400, 400], "content": "text", "text": "x"})");
  // Drops the call that made the frame, so the record holds only what the panel sends.
  state.command_record->clear();
  PanelDriver d(state, glyphs_body());
  d.frames();
  // "U+0041" shows + 0 1 4 A U: A is the fifth cell.
  search_for(d, "U+0041");
  // The fifth cell is in the first row, so 10 need not be the panel's exact column count as long
  // as it has at least five.
  d.click_at(cell_centre(d, 4, 10));
  ASSERT_EQ(calls(state), (std::vector<std::string>{R"(text.insert {"raw":true,"text":"A"})"}));
  EXPECT_NE(story_text(state).find('A'), std::string::npos);
  // The recent row's button inserts it again.
  d.click("glyph_recent_0");
  EXPECT_EQ(calls(state).size(), 2u);
  EXPECT_EQ(calls(state).back(), R"(text.insert {"raw":true,"text":"A"})");
  // Inserting A again moves it to the front of the list, so there is still one button.
  EXPECT_FALSE(d.shown("glyph_recent_1"));
  // The row reads "Recently Used" and then the button, on one line under
  // the search field.
  const std::optional<WidgetRect> field = find_widget_rect(d.window->widget_store(), "glyph_search");
  const std::optional<WidgetRect> recent = find_widget_rect(d.window->widget_store(), "glyph_recent_0");
  ASSERT_TRUE(field && recent);
  EXPECT_GT(recent->min.x, field->min.x + 40);
  EXPECT_LT(recent->min.y, field->max.y + 16);
}

TEST(GlyphsPanel, AFailedInsertionSaysGlyphsAndKeepsTheRecentRow) {
  // No frame is made here, so there is no text cursor and text.insert fails. The failed call is
  // still counted in the record.
  AppState state = engine_state(1);
  PanelDriver d(state, glyphs_body());
  d.frames();
  search_for(d, "U+0041");
  d.click_at(cell_centre(d, 4, 10));
  ASSERT_EQ(calls(state).size(), 1u);
  EXPECT_TRUE(state.last_command_error.starts_with("Glyphs: ")) << state.last_command_error;
  EXPECT_FALSE(d.shown("glyph_recent_0"));
}

}  // namespace
}  // namespace qw::desktop::testing
