/*
 * Builds small documents in memory and checks the JSON rows that describe their pages, spreads,
 * items, stories, open documents and fonts. Page, spread and story rows are computed straight from
 * a document, while document rows come from an engine holding slots. Story rows also need a
 * composition, which is either made on the spot or taken from the engine's cache, and both routes
 * must agree. Font rows depend on a resolver over a font database instead of a document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/inspect_rows.hpp"
#include "qw/fonts/font_database.hpp"
#include "doc_fixture.hpp"

namespace qw::engine {
namespace {

TEST(InspectRows, PagesAreNumberedAcrossSpreadsAndNameTheirParent) {
  // The spreads of the new document are replaced, so the page counts below depend on the fixtures
  // alone: one page, then two.
  doc::Document d = doc::new_document({});
  d.spreads.clear();
  d.spreads.push_back(doc::SpreadHandle(testing::spread_with_pages({{0, 612}})));
  doc::Spread two = testing::spread_with_pages({{0, 612}, {612, 612}});
  two.pages[0].parent = 900;                               // no such parent spread
  two.pages[1].parent = d.parents.front()->id;             // A-Parent
  d.spreads.push_back(doc::SpreadHandle(two));
  // The copy must own its prefix and name: the original is still expected to read "A-Parent" after
  // these edits.
  doc::Spread master = *d.parents.front();
  master.id = 901;
  master.parent->prefix = "B";
  master.parent->name = "Master";
  d.parents.push_back(doc::SpreadHandle(master));

  auto first = page_rows(d, *d.spreads[0], 0);
  // The last argument is the position of the spread. One page precedes spread 1, so its pages get
  // indexes 1 and 2, and index 2 is named "3".
  auto second = page_rows(d, *d.spreads[1], 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(first[0]["index"], json::Value(0));
  EXPECT_EQ(second[0]["index"], json::Value(1));
  EXPECT_EQ(second[1]["index"], json::Value(2));
  EXPECT_EQ(second[1]["name"], json::Value("3"));
  EXPECT_TRUE(second[0]["parent"].is_null());
  EXPECT_EQ(second[1]["parent"], json::Value("A-Parent"));
  // The fixture pair {612, 612} is left edge and width, so the right edge is 612 + 612 = 1224.
  EXPECT_EQ(second[1]["bounds"], json::Value::array({612.0, 0.0, 1224.0, 792.0}));
  EXPECT_EQ(second[1]["side"], json::Value("single"));
  EXPECT_EQ(second[1]["margins"].size(), 4u);

  auto parents = parent_spread_rows(d);
  ASSERT_EQ(parents.size(), 2u);
  EXPECT_EQ(parents[1], json::Value::object({{"id", 901}, {"items", 0}, {"label", "B-Master"}}));
  // Without its parent record a spread has no prefix or name to join, so the label becomes null
  // and not a bare "-".
  d.parents[1].mut().parent.reset();
  EXPECT_TRUE(parent_spread_rows(d)[1]["label"].is_null());

  // JSON has no infinity. An unbounded width must turn the right edge into null and leave the
  // finite bottom edge as a number.
  doc::Spread wide = testing::spread_with_pages({{0, std::numeric_limits<double>::infinity()}});
  auto row = page_rows(d, wide, 0)[0];
  EXPECT_TRUE(row["bounds"][2].is_null());
  EXPECT_EQ(row["bounds"][3], json::Value(792.0));
}

TEST(InspectRows, SpreadsDescribeTheirItems) {
  doc::Item frame = testing::text_frame_item(3, 7, 0, 50);
  frame.content.text()->options->columns = 2;
  frame.content.text()->options->column_rule = true;
  // Group 5 sits inside group 4, so item 6 is reached only if children are described recursively.
  doc::Item inner = testing::group_item(5, {testing::rect_item(6, 0, 0, 10, 10)});
  doc::Document d = testing::doc_with_items({testing::rect_item(1, 0, 0, 20, 10), testing::group_item(4, {inner}), frame});
  d.spreads.push_back(doc::SpreadHandle(testing::spread_with_pages({{0, 612}, {612, 612}})));

  auto rows = spread_rows(d);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["index"], json::Value(1));
  // Page indexes run on over the whole document: the second spread starts at the page count of the
  // first, and its second page is one further.
  EXPECT_EQ(rows[1]["pages"][1]["index"], json::Value(d.spreads[0]->pages.size() + 1));
  const json::Value& items = rows[0]["items"];
  ASSERT_EQ(items.size(), 3u);
  // The whole row is compared, so a key added, dropped or renamed for a plain rectangle fails
  // here.
  EXPECT_EQ(items[0], json::parse(R"({"id":1,"name":"","kind":"<rectangle>","layer":0,"bounds":[0.0,0.0,20.0,10.0],
      "fill":"[None]","stroke":{"swatch":"[None]","weight":1.0},"locked":false,"hidden":false})")
                          .value());
  EXPECT_EQ(items[1]["kind"], json::Value("<group>"));
  EXPECT_EQ(items[1]["children"][0]["children"][0]["id"], json::Value(6));
  EXPECT_EQ(items[2]["kind"], json::Value("<text frame>"));
  EXPECT_EQ(items[2]["story"], json::Value(7));
  EXPECT_EQ(items[2]["columns"], json::Value(2));
  // The fixture turns the column rule on without choosing a colour, and the row reports the
  // default swatch.
  EXPECT_EQ(items[2]["columnRuleColor"], json::Value("[Black]"));
  // The key count pins the shape of a text frame row, including keys that have no expectation of
  // their own.
  EXPECT_EQ(items[2].size(), 18u);
}

TEST(InspectRows, StoriesReportTheirComposition) {
  std::string long_text;
  // Each copy has 43 characters, which makes 1720 in all, far more than the frame of story 5 can
  // show.
  for (int i = 0; i < 40; ++i) long_text += "words that will not fit into a small frame ";
  doc::Document d =
      testing::doc_with_items({testing::text_frame_item(10, 5, 0, 30), testing::text_frame_item(11, 6, 100, 300)});
  d.stories[StoryId{5}] = doc::StoryRef(testing::story_with_frames(5, {10}, long_text + "\n\xEE\x80\x81"));
  // The newline in the text starts a second paragraph, and the story keeps one format for each
  // paragraph, so one is added by hand.
  d.stories[StoryId{5}].mut().paras.push_back(doc::ParaFormat{});
  d.stories[StoryId{6}] = doc::StoryRef(testing::story_with_frames(6, {11}));

  auto rows = story_rows(d, nullptr);
  ASSERT_EQ(rows.size(), 2u);
  const json::Value& full = rows[0];
  EXPECT_EQ(full["id"], json::Value(5));
  EXPECT_EQ(full["frames"], json::Value::array({10}));
  // Length counts UTF-8 bytes, not characters: the newline is one byte and U+E001 is three, giving
  // 1720 + 4 = 1724.
  EXPECT_EQ(full["length"], json::Value(long_text.size() + 4));
  EXPECT_EQ(full["paragraphs"], json::Value(2));
  EXPECT_EQ(full["preview"], json::Value(long_text.substr(0, 80)));
  EXPECT_EQ(full["overset"], json::Value(true));
  // The expected line count comes from composing the story separately and adding up its frames, so
  // it follows the fonts and metrics in use instead of a fixed number.
  std::size_t lines = 0;
  for (const auto& f : compose::compose_story(d, StoryId{5}, {}).frames) lines += f.lines.size();
  EXPECT_EQ(full["lines"], json::Value(lines));

  const json::Value& empty = rows[1];
  EXPECT_EQ(empty["length"], json::Value(0));
  EXPECT_EQ(empty["preview"], json::Value(""));
  EXPECT_EQ(empty["frames"], json::Value::array({11}));
  EXPECT_EQ(empty["overset"], json::Value(false));

  // Through the engine's cache the rows are the same, and a second call
  // reuses the stored compositions.
  Engine e = create_engine();
  compose::CompositionCache* cache = composition_cache_of(e);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(story_rows(d, cache), rows);
  // Taken after the first cached pass, which may add entries. The second pass over the unchanged
  // document must not add more.
  std::size_t stored = cache->stories.size();
  EXPECT_EQ(story_rows(d, cache), rows);
  EXPECT_EQ(cache->stories.size(), stored);
}

TEST(InspectRows, DocumentsAreCleanUntilEdited) {
  Engine e = create_engine();
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  // The command further down edits the active document, so slot 0 is chosen explicitly and slot 1
  // serves as the untouched control.
  activate_document_slot(e, 0);
  auto rows = document_rows(e);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["active"], json::Value(true));
  EXPECT_EQ(rows[1]["active"], json::Value(false));
  EXPECT_EQ(rows[0]["dirty"], json::Value(false));
  EXPECT_EQ(rows[1]["index"], json::Value(1));
  EXPECT_EQ(rows[0]["title"], json::Value("Untitled-1"));

  ASSERT_TRUE(execute_command(e, "edit.transparencyBlendSpace", json::Value::object({{"space", "rgb"}})));
  // Rows are a snapshot of the engine, so they have to be built again to see the edit.
  rows = document_rows(e);
  EXPECT_EQ(rows[0]["dirty"], json::Value(true));
  EXPECT_EQ(rows[1]["dirty"], json::Value(false));
}

TEST(InspectRows, FontRows) {
  // Case is folded beyond ASCII, and hyphens and spaces vanish, so differently punctuated
  // spellings of a style compare equal.
  EXPECT_EQ(normalized_style_name("Semi-Bold Ital\u00CEc 2"), "semibolditalîc2");
  // Only letters and decimal digits count: letter numbers, other numbers
  // and marks are dropped.
  EXPECT_EQ(normalized_style_name("Book \u2161 \u00B2 \u00BD e\u0301 \u0663"), "booke\u0663");

  auto db = fonts::build_font_database({});
  // The resolver holds a plain pointer into the database, so db has to outlive it.
  fonts::FontResolver resolver{db.get(), nullptr};
  // The four uses cover an unknown family, a known family without the style, a style differing in
  // case, and a family name with a format note.
  auto rows = build_font_usage_records({{{"No Such Family", "Regular"}, 3},
                               {{"Source Sans 3", "Bold Extended"}, 4},
                               {{"Source Sans 3", "regular"}, 5},
                               {{"Source Sans 3 (OTF)", "Regular"}, 6}},
                              resolver);
  ASSERT_EQ(rows.size(), 4u);
  // When the family itself is unknown, styleMissing stays false: the row reports one cause, not
  // two.
  EXPECT_EQ(rows[0].row, json::Value::object({{"characters", 3},
                                              {"family", "No Such Family"},
                                              {"missing", true},
                                              {"source", nullptr},
                                              {"style", "Regular"},
                                              {"styleMissing", false}}));
  EXPECT_TRUE(rows[0].flagged);
  EXPECT_EQ(rows[1].row["styleMissing"], json::Value(true));
  EXPECT_TRUE(rows[1].flagged);
  EXPECT_EQ(rows[2].row["missing"], json::Value(false));
  EXPECT_EQ(rows[2].row["styleMissing"], json::Value(false));
  EXPECT_EQ(rows[2].row["source"], json::Value("bundled"));
  EXPECT_FALSE(rows[2].flagged);
  // Known without its format note: its styles and face are those of the
  // family it is known as.
  EXPECT_EQ(rows[3].row["missing"], json::Value(false));
  EXPECT_EQ(rows[3].row["styleMissing"], json::Value(false));
  EXPECT_EQ(rows[3].row["source"], json::Value("bundled"));
  EXPECT_FALSE(rows[3].flagged);
}

}  // namespace
}  // namespace qw::engine
