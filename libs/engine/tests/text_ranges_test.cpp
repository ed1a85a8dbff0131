// The text ranges a selection stands for, and the empty-paragraph test.
#include <gtest/gtest.h>

#include "doc_fixture.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::engine {
namespace {

using testing::doc_with_items;
using testing::rect_item;
using testing::story_with_frames;
using testing::text_frame_item;

// Each test starts with one open document. Frames 10 and 11 share story 1, frame 13 shows story 2,
// and item 12 is a rectangle without text.
class TextRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    doc::Document d = doc_with_items({text_frame_item(10, 1), text_frame_item(11, 1), rect_item(12, 0, 0, 5, 5),
                                      text_frame_item(13, 2)});
    doc::Story one = story_with_frames(1, {10, 11}, "threaded");
    doc::Table table = doc::new_table(7, 2, 2, 0, 0, 100);
    // Cells are stored row by row, so in a table two columns wide index 3 is row 1, column 1 (1 *
    // 2 + 1). It is the only cell given text here.
    table.cells[3].text = doc::new_story_with_text(0, "four", doc::ParaFormat{});
    doc::insert_table_into_story(one, 0, std::move(table));
    d.stories[StoryId{1}] = std::move(one);
    d.stories[StoryId{2}] = story_with_frames(2, {13}, "xy");
    add_document_slot(engine_, make_document_slot(std::move(d), std::nullopt));
  }
  SelectionState& selection() { return engine_.slots.at(0).selection; }
  // Lengths are read from the document, because putting the table into story 1 may change its text
  // from the plain "threaded".
  std::size_t story_length(std::uint64_t id) { return doc::story_by_id(*engine_.slots[0].document, StoryId{id})->text.size(); }
  Engine engine_ = create_engine();
};

TEST_F(TextRanges, CaretsSelectionsFramesAndCells) {
  EXPECT_TRUE(collect_selected_text_ranges(engine_).empty());  // nothing selected

  selection().text = TextCaret{StoryId{1}, 5, 5, std::nullopt, std::nullopt};
  EXPECT_EQ(collect_selected_text_ranges(engine_), (std::vector<TextRange>{{std::nullopt, StoryId{1}, 5, 5}}));
  // The caret runs backwards from 9 to 4, and the range must still come back with the lower offset
  // first.
  selection().text = TextCaret{StoryId{1}, 9, 4, std::nullopt, std::nullopt};
  EXPECT_EQ(collect_selected_text_ranges(engine_), (std::vector<TextRange>{{std::nullopt, StoryId{1}, 4, 9}}));

  // Two threaded frames of one story, a rectangle and a frame of another.
  selection().text.reset();
  // Frames 11 and 10 must yield one range for story 1, not two, and the rectangle none. Story 2 is
  // "xy", hence 0 to 2.
  selection().items = {11, 12, 10, 13};
  EXPECT_EQ(collect_selected_text_ranges(engine_),
            (std::vector<TextRange>{{std::nullopt, StoryId{1}, 0, story_length(1)},
                                    {std::nullopt, StoryId{2}, 0, 2}}));

  // A 2 × 2 cell selection wins over a caret in one of its cells.
  selection().items.clear();
  selection().text = TextCaret{StoryId{1}, 0, 0, std::nullopt, CellRef{7, 0, 0}};
  selection().cells = CellSelection{StoryId{1}, 7, 0, 0, 1, 1};
  const std::vector<TextRange> cells = collect_selected_text_ranges(engine_);
  // The ranges come row by row: (0,0), (0,1), (1,0), (1,1). Index 3 is therefore the cell holding
  // "four", with length 4.
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[1], (TextRange{CellRef{7, 0, 1}, StoryId{1}, 0, 0}));
  EXPECT_EQ(cells[3], (TextRange{CellRef{7, 1, 1}, StoryId{1}, 0, 4}));

  // A cell selection whose table is gone falls back to the text selection.
  selection().cells = CellSelection{StoryId{1}, 99, 0, 0, 1, 1};
  // The caret set for the previous check is still in place, so its empty range in cell (0,0) is
  // the result.
  EXPECT_EQ(collect_selected_text_ranges(engine_),
            (std::vector<TextRange>{{CellRef{7, 0, 0}, StoryId{1}, 0, 0}}));
}

TEST(CaretInEmptyParagraph, OnlyWhereALineFeedEndsAnEmptyParagraph) {
  struct Case {
    std::string_view text;
    std::size_t p;
    bool want;
  };
  // In "a\n\nb" offset 2 has a line feed on both sides, and in "\nb" the start of the text stands
  // in for the first one. Offset 3 of "ab\n" is an empty last paragraph with no line feed after
  // it, so it does not count. Offset 99 lies past the end and must give false.
  const Case cases[] = {{"a\n\nb", 2, true}, {"\nb", 0, true},  {"ab\n", 3, false},
                        {"a\nb", 1, false},  {"", 0, false},     {"a\n\nb", 99, false}};
  for (const Case& c : cases) EXPECT_EQ(caret_in_empty_paragraph(c.text, c.p), c.want) << c.text << " @" << c.p;
}

}  // namespace
}  // namespace qw::engine
