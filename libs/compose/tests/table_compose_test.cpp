// Tables set in frames: width fitting, row heights, breaking across
// frames with repeated header and footer rows, fills, strokes, hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include <fmt/format.h>

#include "columns.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {
namespace {

FrameSlot slot_at(Box content, std::uint32_t columns = 1) {
  FrameSlot s;
  s.options = doc::default_text_frame_options();
  s.options.columns = columns;
  s.content_min = {content.x0, content.y0};
  s.content_max = {content.x1, content.y1};
  return s;
}

struct Frames {
  doc::Document d = doc::new_document({});
  std::vector<FrameSlot> slots;
  std::vector<ComposedFrame> frames;

  explicit Frames(std::vector<Box> boxes) {
    for (const Box& b : boxes) {
      slots.push_back(slot_at(b));
      ComposedFrame f;
      f.columns = slot_columns(slots.back());
      frames.push_back(std::move(f));
    }
  }

  bool place(const doc::Table& t, TablePosition& pos, doc::Align align = doc::Align::kLeft) {
    doc::ResolvedParagraph attrs;
    attrs.para.align = align;
    return compose_table(d, t, 40, 2, attrs, slots, pos, frames, {}, fonts::font_database());
  }
};

// Every row of mode exactly and `h` high.
doc::Table fixed_rows(std::size_t headers, std::size_t body, std::size_t footers, double h, double width = 200) {
  doc::Table t = doc::new_table(7, body, 2, headers, footers, width);
  for (doc::Row& r : t.rows) {
    r.height = h;
    r.mode = doc::RowHeightMode::kExactly;
  }
  return t;
}

struct RowSeen {
  std::size_t row;
  bool repeated;
  bool operator==(const RowSeen&) const = default;
};

std::vector<RowSeen> rows_of(const PlacedTable& t) {
  std::vector<RowSeen> out;
  for (const PlacedCell& c : t.cells)
    if (c.column == 0) out.push_back({c.row, c.repeated});
  return out;
}

TEST(TableCompose, BreaksOverTwoFramesRepeatingHeaderAndFooter) {
  // Rows 20 high: the first frame holds the header, three body rows and
  // the repeated footer; the second the repeated header and the rest.
  Frames s({{0, 0, 200, 100}, {0, 0, 200, 300}});
  doc::Table t = fixed_rows(1, 10, 1, 20);
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));

  ASSERT_EQ(s.frames[0].tables.size(), 1u);
  ASSERT_EQ(s.frames[1].tables.size(), 1u);
  const PlacedTable& a = *s.frames[0].tables[0];
  const PlacedTable& b = *s.frames[1].tables[0];
  EXPECT_EQ(rows_of(a), (std::vector<RowSeen>{{0, false}, {1, false}, {2, false}, {3, false}, {11, true}}));
  std::vector<RowSeen> second{{0, true}};
  for (std::size_t r = 4; r <= 10; ++r) second.push_back({r, false});
  second.push_back({11, false});
  EXPECT_EQ(rows_of(b), second);
  EXPECT_DOUBLE_EQ(a.top, 0);
  EXPECT_DOUBLE_EQ(a.bottom, 100);
  EXPECT_DOUBLE_EQ(b.bottom, 180);
  EXPECT_EQ(a.table, 7u);
  EXPECT_EQ(a.marker, 40u);

  // One line per slice, covering the marker.
  ASSERT_EQ(s.frames[0].lines.size(), 1u);
  const ComposedLine& la = s.frames[0].lines[0];
  EXPECT_EQ(la.start, 40u);
  EXPECT_EQ(la.end, 43u);
  EXPECT_DOUBLE_EQ(la.baseline, 100);
  EXPECT_DOUBLE_EQ(la.ascent, 100);
  EXPECT_TRUE(la.first_line);
  EXPECT_FALSE(la.last_line);
  EXPECT_EQ(la.paragraph, 2u);
  EXPECT_FALSE(s.frames[1].lines[0].first_line);
  EXPECT_TRUE(s.frames[1].lines[0].last_line);

  // The position stands below the table with its space after pending.
  EXPECT_EQ(pos.frame, 1u);
  EXPECT_TRUE(pos.has_content);
  EXPECT_DOUBLE_EQ(pos.last_baseline, 180);
  EXPECT_DOUBLE_EQ(pos.pending_space, t.options.space_after);
}

TEST(TableCompose, WithoutRepeatsTheSecondFrameStartsWithBodyRows) {
  Frames s({{0, 0, 200, 100}, {0, 0, 200, 300}});
  doc::Table t = fixed_rows(1, 10, 1, 20);
  t.options.repeat_header = false;
  t.options.repeat_footer = false;
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  // The footer's height still counts when a group is tested.
  EXPECT_EQ(rows_of(*s.frames[0].tables[0]),
            (std::vector<RowSeen>{{0, false}, {1, false}, {2, false}, {3, false}}));
  EXPECT_EQ(rows_of(*s.frames[1].tables[0]).front(), (RowSeen{4, false}));
}

TEST(TableCompose, RowsTiedByASpanningCellStayTogether) {
  Frames s({{0, 0, 200, 100}, {0, 0, 200, 300}});
  doc::Table t = fixed_rows(0, 8, 0, 20);
  ASSERT_TRUE(doc::merge_table_cells(t, {4, 1, 5, 1}).has_value());
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  EXPECT_EQ(rows_of(*s.frames[0].tables[0]).size(), 4u);
  EXPECT_EQ(rows_of(*s.frames[1].tables[0]).front(), (RowSeen{4, false}));
  // The merged cell reaches over both rows; no stroke crosses it.
  const PlacedTable& p = *s.frames[1].tables[0];
  const auto merged = std::find_if(p.cells.begin(), p.cells.end(),
                                   [](const PlacedCell& c) { return c.row == 4 && c.column == 1; });
  ASSERT_NE(merged, p.cells.end());
  EXPECT_DOUBLE_EQ(merged->box.height(), 40);
  for (const StrokeSegment& seg : p.strokes)
    if (seg.from.y == 20 && seg.to.y == 20) {
      EXPECT_LE(std::max(seg.from.x, seg.to.x), 100) << seg.from.x;
    }
}

TEST(TableCompose, StartsBelowTheLastLineWithSpaceBefore) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = fixed_rows(0, 2, 0, 20);
  TablePosition pos;
  pos.has_content = true;
  pos.last_baseline = 50;
  pos.last_descent = 3;
  pos.pending_space = 6;
  ASSERT_TRUE(s.place(t, pos));
  const PlacedTable& p = *s.frames[0].tables[0];
  EXPECT_DOUBLE_EQ(p.top, 50 + 3 + 6 + t.options.space_before);
  EXPECT_DOUBLE_EQ(p.bottom, p.top + 40);
}

TEST(TableCompose, ColumnLimitKeepsRoomAtTheFoot) {
  Frames s({{0, 0, 200, 100}, {0, 0, 200, 300}});
  doc::Table t = fixed_rows(0, 4, 0, 20);
  TablePosition pos;
  doc::ResolvedParagraph attrs;
  ASSERT_TRUE(compose_table(s.d, t, 0, 0, attrs, s.slots, pos, s.frames, {}, fonts::font_database(),
                            [](std::size_t frame, std::size_t) -> std::optional<double> {
                                       if (frame == 0) return 50.0;
                                       return std::nullopt;
                                     }));
  EXPECT_EQ(rows_of(*s.frames[0].tables[0]).size(), 2u);
  EXPECT_EQ(rows_of(*s.frames[1].tables[0]).size(), 2u);
}

TEST(TableCompose, FailsWhenNoFrameIsLeftOrAGroupIsTallerThanAColumn) {
  {
    Frames s({{0, 0, 200, 100}});
    doc::Table t = fixed_rows(0, 8, 0, 20);
    TablePosition pos;
    EXPECT_FALSE(s.place(t, pos));
    // The slice that fitted stays.
    ASSERT_EQ(s.frames[0].tables.size(), 1u);
    EXPECT_EQ(rows_of(*s.frames[0].tables[0]).size(), 5u);
  }
  {
    Frames s({{0, 0, 200, 100}, {0, 0, 200, 100}});
    doc::Table t = fixed_rows(0, 1, 0, 150);
    TablePosition pos;
    EXPECT_FALSE(s.place(t, pos));
    EXPECT_TRUE(s.frames[1].tables.empty());
  }
  {
    Frames s({{0, 0, 200, 100}});
    TablePosition pos;
    pos.frame = 1;
    EXPECT_FALSE(s.place(fixed_rows(0, 1, 0, 10), pos));
    doc::Table broken = fixed_rows(0, 1, 0, 10);
    broken.cells.pop_back();
    pos.frame = 0;
    EXPECT_FALSE(s.place(broken, pos));
  }
}

TEST(TableCompose, AGroupThatDoesNotFitBelowTextMovesOnAndDropsItsHeader) {
  Frames s({{0, 0, 200, 100}, {0, 0, 200, 300}});
  doc::Table t = fixed_rows(1, 2, 0, 20);
  t.rows[1].height = 60;  // header 20 + 60 does not fit below the line at 50
  TablePosition pos;
  pos.has_content = true;
  pos.last_baseline = 46;
  ASSERT_TRUE(s.place(t, pos));
  EXPECT_TRUE(s.frames[0].tables.empty());
  ASSERT_EQ(s.frames[1].tables.size(), 1u);
  // The header was never emitted, so it is not a repeat in the new frame.
  EXPECT_EQ(rows_of(*s.frames[1].tables[0]), (std::vector<RowSeen>{{0, false}, {1, false}, {2, false}}));
  EXPECT_TRUE(s.frames[1].lines[0].first_line);
}

TEST(TableCompose, WidthFittingAndAlignment) {
  struct Case {
    const char* name;
    double table_width;
    doc::Align align;
    double left, right;
  };
  const Case cases[] = {
      {"wide table scaled to the column", 600, doc::Align::kCenter, 10, 210},
      {"narrow left", 100, doc::Align::kLeft, 10, 110},
      {"narrow centred", 100, doc::Align::kCenter, 60, 160},
      {"narrow right", 100, doc::Align::kRightJustified, 110, 210},
      {"narrow justified stays left", 100, doc::Align::kFullyJustified, 10, 110},
  };
  for (const Case& c : cases) {
    Frames s({{10, 0, 210, 300}});
    TablePosition pos;
    ASSERT_TRUE(s.place(fixed_rows(0, 1, 0, 10, c.table_width), pos, c.align)) << c.name;
    const PlacedTable& p = *s.frames[0].tables[0];
    EXPECT_NEAR(p.left, c.left, 1e-9) << c.name;
    EXPECT_NEAR(p.right, c.right, 1e-9) << c.name;
  }
}

TEST(TableCompose, RightToLeftColumnsRunFromTheRightEdge) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = fixed_rows(0, 1, 0, 10, 100);
  t.options.direction = doc::TextDirection::kRightToLeft;
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  const PlacedTable& p = *s.frames[0].tables[0];
  ASSERT_EQ(p.cells.size(), 2u);
  EXPECT_DOUBLE_EQ(p.cells[0].box.x0, 50);
  EXPECT_DOUBLE_EQ(p.cells[0].box.x1, 100);
  EXPECT_DOUBLE_EQ(p.cells[1].box.x0, 0);
}

ComposedCell cell_of(std::size_t row, double content, std::uint32_t row_span = 1) {
  ComposedCell c;
  c.row = row;
  c.row_span = row_span;
  c.content_height = content;
  return c;
}

TEST(TableCompose, RowHeights) {
  doc::Table t = doc::new_table(1, 4, 1, 0, 0, 100);
  for (doc::Cell& c : t.cells) c.insets = {2, 0, 3, 0};
  t.rows[0] = {10, doc::RowHeightMode::kExactly, doc::RowKind::kBody};
  t.rows[1] = {10, doc::RowHeightMode::kAtLeast, doc::RowKind::kBody};
  t.rows[2] = {10, doc::RowHeightMode::kAtLeast, doc::RowKind::kBody};
  t.rows[3] = {-4, doc::RowHeightMode::kExactly, doc::RowKind::kBody};
  // A height that is not a number counts as 0 and grows like any other.
  doc::Table odd = t;
  odd.rows[1].height = std::nan("");
  EXPECT_EQ(table_row_heights(std::vector<ComposedCell>{cell_of(1, 30)}, odd), (std::vector<double>{10, 35, 10, 0}));
  // An exact row ignores its text; an at-least row grows to text + insets.
  std::vector<ComposedCell> cells{cell_of(0, 30), cell_of(1, 30), cell_of(2, 1), cell_of(3, 0)};
  EXPECT_EQ(table_row_heights(cells, t), (std::vector<double>{10, 35, 10, 0}));

  // A cell over three rows needing more: the extra goes to the last of them
  // that is at-least.
  t.rows[2].mode = doc::RowHeightMode::kExactly;
  std::vector<ComposedCell> spanning{cell_of(0, 95, 3)};
  EXPECT_EQ(table_row_heights(spanning, t), (std::vector<double>{10, 80, 10, 0}));
  // All spanned rows exact: nothing changes.
  t.rows[1].mode = doc::RowHeightMode::kExactly;
  EXPECT_EQ(table_row_heights(spanning, t), (std::vector<double>{10, 10, 10, 0}));
}

TEST(TableCompose, CellTextIsComposedAndCutToItsRow) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = doc::new_table(3, 2, 1, 0, 0, 200);
  const std::string text = "Several words of text that will need more than a single line in a narrow cell.";
  t.cells[0] = doc::cell_with_text(text, {});
  t.cells[1] = doc::cell_with_text(text, {});
  t.rows[1] = {30, doc::RowHeightMode::kExactly, doc::RowKind::kBody};
  t.columns[0].width = 60;
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  const PlacedTable& p = *s.frames[0].tables[0];
  ASSERT_EQ(p.cells.size(), 2u);
  const PlacedCell& grown = p.cells[0];
  const PlacedCell& cut = p.cells[1];
  ASSERT_TRUE(grown.text);
  ASSERT_FALSE(grown.text->frames.empty());
  EXPECT_GT(grown.text->frames[0].lines.size(), 1u);
  EXPECT_FALSE(grown.overset);
  EXPECT_GT(grown.box.height(), 24.0);
  EXPECT_DOUBLE_EQ(grown.text_origin.x, grown.box.x0 + 4);
  EXPECT_DOUBLE_EQ(grown.text_origin.y, grown.box.y0 + 4);
  ASSERT_TRUE(grown.plain_text);
  EXPECT_EQ(*grown.plain_text, text);

  EXPECT_DOUBLE_EQ(cut.box.height(), 30);
  EXPECT_TRUE(cut.overset);
  EXPECT_GT(cut.overset_offset, 0u);
  EXPECT_LT(cut.text->frames[0].lines.size(), grown.text->frames[0].lines.size());
  EXPECT_LE(cut.text->frames[0].text_end, cut.overset_offset);
  for (const ComposedLine& l : cut.text->frames[0].lines) EXPECT_LE(l.end, cut.overset_offset);
  EXPECT_EQ(cut.text->overset, std::optional<std::uint64_t>(cut.overset_offset));
}

// A cell holding one word of 200,000 characters is set only about as far
// as a column holds: its text was shaped and broken whole, thousands of
// lines, for a row no column can take. A header row, placed whatever its
// height, shows how far it was set: the lines down to the column's reach,
// the rest overset. In a body row the table does not fit, as before.
TEST(TableCompose, ALongWordInACellIsSetOnlyAsFarAsAColumnHolds) {
  const std::string word(200000, 'x');
  {
    Frames s({{0, 0, 200, 300}});
    doc::Table t = doc::new_table(3, 0, 1, 1, 0, 200);
    t.cells[0] = doc::cell_with_text(word, {});
    TablePosition pos;
    ASSERT_TRUE(s.place(t, pos));
    const PlacedCell& cell = s.frames[0].tables.at(0)->cells.at(0);
    ASSERT_TRUE(cell.text);
    ASSERT_FALSE(cell.text->frames.empty());
    const std::size_t lines = cell.text->frames[0].lines.size();
    EXPECT_GT(lines, 10u);
    EXPECT_LT(lines, 100u);
    EXPECT_LT(cell.box.height(), 1000.0);
    EXPECT_TRUE(cell.overset);
    EXPECT_GT(cell.overset_offset, 0u);
    EXPECT_LT(cell.overset_offset, 10000u);
  }
  Frames s({{0, 0, 200, 300}});
  doc::Table t = doc::new_table(3, 1, 1, 0, 0, 200);
  t.cells[0] = doc::cell_with_text(word, {});
  TablePosition pos;
  EXPECT_FALSE(s.place(t, pos));
}

// A long paragraph in a narrow cell is shaped only about as far as the
// cell's box may show, and what it shows is what the same cell shows of a
// text cut short enough to be shaped whole: the same lines, glyphs and
// overset point, in a cell a point wide (a thousand of them, each holding
// 100,000 characters, shaped each whole at every composition of the
// table) and in one of 40 points.
TEST(TableCompose, ALongTextInANarrowCellShowsWhatItsBeginningShows) {
  std::string words;
  while (words.size() < 300000) words += "ab cdef ghi jk lmnopq ";
  const struct {
    double width;  // the column's; the insets take 4 on each side
    std::string text;
    std::size_t shown;  // the length of the beginning, shaped whole
  } cases[] = {
      {5, std::string(100000, 'a'), 1000},
      {5, words.substr(0, 100000), 1000},
      {48, words, 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} pt, {}", c.width, c.text.substr(0, 10)));
    auto lines_of = [&](const std::string& text) {
      Frames s({{0, 0, 200, 300}});
      doc::Table t = doc::new_table(3, 1, 1, 0, 0, c.width);
      t.cells[0] = doc::cell_with_text(text, {});
      t.cells[0].insets = {4, 4, 4, 4};
      t.rows[0].height = 250;
      t.rows[0].mode = doc::RowHeightMode::kExactly;
      TablePosition pos;
      EXPECT_TRUE(s.place(t, pos));
      const PlacedCell& cell = s.frames.at(0).tables.at(0)->cells.at(0);
      EXPECT_TRUE(cell.overset);
      return std::pair{cell.text->frames.at(0).lines, cell.overset_offset};
    };
    const auto whole = lines_of(c.text.substr(0, c.shown));
    EXPECT_GT(whole.first.size(), 5u);
    EXPECT_EQ(lines_of(c.text), whole);
  }
}

// A cell's text that runs on past the column's reach without measuring
// past the column is set further before the row is measured: a line taller
// than the column still makes the row too tall for it, and a paragraph sent
// on to another frame leaves the lines before it in a row that fits, the
// cell marked overset (it was not, though the paragraph is not shown).
TEST(TableCompose, ACellTextGoingOnPastTheColumnIsMeasuredAsAWholeTextWouldBe) {
  {
    Frames s({{0, 0, 200, 300}});
    doc::Table t = doc::new_table(3, 1, 1, 0, 0, 200);
    doc::ParaFormat big;
    big.chars.size = 400.0;
    t.cells[0] = doc::cell_with_text("x", big);
    TablePosition pos;
    EXPECT_FALSE(s.place(t, pos));
  }
  Frames s({{0, 0, 200, 300}});
  doc::Table t = doc::new_table(3, 1, 1, 0, 0, 200);
  t.cells[0] = doc::cell_with_text("First\nSecond", {});
  ASSERT_EQ(t.cells[0].text.paras.size(), 2u);
  t.cells[0].text.paras.edit(1).para.start_paragraph = doc::StartParagraph::kNextFrame;
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  const PlacedCell& cell = s.frames[0].tables.at(0)->cells.at(0);
  ASSERT_TRUE(cell.text);
  ASSERT_EQ(cell.text->frames.at(0).lines.size(), 1u);
  EXPECT_LT(cell.box.height(), 50.0);
  EXPECT_TRUE(cell.overset);
  EXPECT_EQ(cell.overset_offset, 6u);
}

// Each cell's height, by its row and column, where the table places it (a
// repeated header or footer is left out).
std::map<std::pair<std::size_t, std::size_t>, double> cell_heights(const std::vector<ComposedFrame>& frames) {
  std::map<std::pair<std::size_t, std::size_t>, double> out;
  for (const ComposedFrame& f : frames)
    for (const auto& table : f.tables)
      for (const PlacedCell& c : table->cells)
        if (!c.repeated) out.emplace(std::pair{c.row, c.column}, c.box.height());
  return out;
}

// The rows are measured as they are set down: broken over a short frame
// and a tall one, every cell is as tall as in one frame that holds the
// whole table, and the first slice with its footer fits the short frame,
// with cells spanning rows that grow the last of them, from a header row
// down into the body and from the body down into the footer.
TEST(TableCompose, RowsSetAsTheyAreReachedKeepTheHeightsOfTheWholeTable) {
  const std::string words = "Words enough for a line or two in a narrow cell of the table.";
  auto table = [&](std::size_t headers, std::size_t footers, doc::CellRange merged) {
    doc::Table t = doc::new_table(7, 10, 2, headers, footers, 200);
    for (std::size_t i = 0; i < t.cells.size(); ++i)
      t.cells[i] = doc::cell_with_text(words.substr(0, 10 + (i * 7) % 50), {});
    EXPECT_TRUE(doc::merge_table_cells(t, merged).has_value());
    t.cells[merged.r0 * 2 + merged.c0].text = doc::cell_with_text(words + " " + words + " " + words + " " + words, {}).text;
    return t;
  };
  struct Case {
    const char* name;
    doc::Table t;
  };
  const Case cases[] = {
      {"body", table(0, 0, {5, 1, 6, 1})},
      {"header into body", table(1, 0, {0, 0, 1, 0})},
      {"body into footer", table(0, 1, {9, 1, 10, 1})},
  };
  for (const Case& c : cases) {
    Frames whole({{0, 0, 200, 5000}});
    TablePosition at_whole;
    ASSERT_TRUE(whole.place(c.t, at_whole)) << c.name;
    Frames broken({{0, 0, 200, 300}, {0, 0, 200, 5000}});
    TablePosition at_broken;
    ASSERT_TRUE(broken.place(c.t, at_broken)) << c.name;
    ASSERT_EQ(broken.frames[0].tables.size(), 1u) << c.name;
    // The first slice, with the footer repeated under it, fits its frame.
    EXPECT_LE(broken.frames[0].tables[0]->bottom, 300 + 1e-9) << c.name;
    const auto expected = cell_heights(whole.frames);
    EXPECT_EQ(cell_heights(broken.frames).size(), expected.size()) << c.name;
    // Repeated rows too: a footer under the first slice is as tall as the
    // last one.
    for (const ComposedFrame& f : broken.frames)
      for (const auto& slice : f.tables)
        for (const PlacedCell& cell : slice->cells) {
          // A spanning cell repeated alone is cut to its first row.
          if (cell.repeated && c.t.cells[cell.row * 2 + cell.column].row_span > 1) continue;
          const auto found = expected.find({cell.row, cell.column});
          ASSERT_NE(found, expected.end()) << c.name;
          EXPECT_NEAR(cell.box.height(), found->second, 1e-9)
              << c.name << ": row " << cell.row << ", column " << cell.column;
        }
  }
}

TEST(TableCompose, VerticalJustificationMovesTheText) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = doc::new_table(3, 1, 3, 0, 0, 300);
  for (std::size_t c = 0; c < 3; ++c) t.cells[c] = doc::cell_with_text("x", {});
  t.cells[1].vj = doc::VerticalJustification::kCenter;
  t.cells[2].vj = doc::VerticalJustification::kBottom;
  t.rows[0].height = 100;
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  const PlacedTable& p = *s.frames[0].tables[0];
  const double top = p.cells[0].text_origin.y;
  const double centre = p.cells[1].text_origin.y - top;
  const double bottom = p.cells[2].text_origin.y - top;
  EXPECT_GT(centre, 10.0);
  EXPECT_NEAR(bottom, 2 * centre, 1e-9);
}

TEST(TableCompose, AlternatingFills) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = fixed_rows(1, 5, 0, 10);
  t.cells[1 * 2].fill = "Own";  // the first body row, column 0
  t.options.alt_rows = doc::AltFills{.first = 1, .first_color = "A", .first_tint = 0.5f, .next = 1,
                                     .next_color = "B", .next_tint = 1, .skip_first = 1, .skip_last = 0};
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  std::vector<std::optional<std::string>> fills;
  for (const PlacedCell& c : s.frames[0].tables[0]->cells)
    if (c.column == 0) fills.push_back(c.fill);
  // Header: no pattern; the first body row keeps its own (none); then the
  // pattern starts with its first colour.
  EXPECT_EQ(fills, (std::vector<std::optional<std::string>>{std::nullopt, "Own", "A", "B", "A", "B"}));

  // A pattern colour of none falls through to the column pattern.
  t.cells[1 * 2].fill = "[None]";
  t.options.alt_rows->next_color = "[None]";
  t.options.alt_cols = doc::AltFills{.first = 1, .first_color = "C", .first_tint = 1, .next = 1,
                                     .next_color = "D", .next_tint = 1, .skip_first = 0, .skip_last = 0};
  Frames s2({{0, 0, 200, 300}});
  ASSERT_TRUE(s2.place(t, pos = {}));
  std::vector<std::optional<std::string>> second_column;
  for (const PlacedCell& c : s2.frames[0].tables[0]->cells)
    if (c.row == 3) second_column.push_back(c.fill);
  EXPECT_EQ(second_column, (std::vector<std::optional<std::string>>{"C", "D"}));
}

const StrokeSegment* segment_at(const PlacedTable& t, Point from, Point to) {
  for (const StrokeSegment& s : t.strokes)
    if (s.from == from && s.to == to) return &s;
  return nullptr;
}

TEST(TableCompose, StrokeChoice) {
  doc::CellStroke red{.weight = 2, .color = "Red"};
  doc::CellStroke blue{.weight = 3, .color = "Blue"};
  {
    // Equal priorities, only the right cell defines the shared side.
    Frames s({{0, 0, 200, 300}});
    doc::Table t = fixed_rows(0, 1, 0, 10);
    t.cells[0].strokes[3] = red;
    t.cells[1].strokes[1] = blue;
    t.cells[1].stroke_defined[1] = true;
    TablePosition pos;
    ASSERT_TRUE(s.place(t, pos));
    const StrokeSegment* mid = segment_at(*s.frames[0].tables[0], {100, 0}, {100, 10});
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->stroke.color, "Blue");
    EXPECT_EQ(mid->side, CellSide::kLeft);
  }
  {
    // The higher priority wins even when it does not define its side.
    Frames s({{0, 0, 200, 300}});
    doc::Table t = fixed_rows(0, 1, 0, 10);
    t.cells[0].strokes[3] = red;
    t.cells[0].stroke_priorities[3] = 2;
    t.cells[1].strokes[1] = blue;
    t.cells[1].stroke_defined[1] = true;
    TablePosition pos;
    ASSERT_TRUE(s.place(t, pos));
    const StrokeSegment* mid = segment_at(*s.frames[0].tables[0], {100, 0}, {100, 10});
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->stroke.color, "Red");
    EXPECT_EQ(mid->priority, 2);
    // Higher priorities are drawn later.
    EXPECT_EQ(&s.frames[0].tables[0]->strokes.back(), mid);
  }
  {
    // Outer edges take the table border unless the cell overrides it.
    Frames s({{0, 0, 200, 300}});
    doc::Table t = fixed_rows(0, 1, 0, 10);
    t.options.border = blue;
    t.options.borders[0] = red;
    t.cells[1].strokes[3] = red;
    t.cells[1].border_overrides[3] = true;
    TablePosition pos;
    ASSERT_TRUE(s.place(t, pos));
    const PlacedTable& p = *s.frames[0].tables[0];
    const StrokeSegment* top = segment_at(p, {0, 0}, {200, 0});  // merged over both columns
    ASSERT_TRUE(top);
    EXPECT_EQ(top->stroke.color, "Red");
    const StrokeSegment* left = segment_at(p, {0, 0}, {0, 10});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->stroke.color, "Blue");
    const StrokeSegment* right = segment_at(p, {200, 0}, {200, 10});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->stroke.color, "Red");
  }
}

TEST(TableCompose, AlternatingRowStrokes) {
  doc::CellStroke green{.weight = 1, .color = "Green"};
  for (std::uint32_t skip : {0u, 1u}) {
    Frames s({{0, 0, 200, 300}});
    doc::Table t = fixed_rows(0, 3, 0, 10);
    t.options.row_strokes = doc::AltStrokes{.first = 1, .next = 0, .first_stroke = green, .skip_first = skip};
    TablePosition pos;
    ASSERT_TRUE(s.place(t, pos));
    // Pattern segments merge over the columns; cell strokes of different
    // cells do not.
    const StrokeSegment* inner = segment_at(*s.frames[0].tables[0], {0, 10}, {skip == 0 ? 200.0 : 100.0, 10});
    if (skip == 0) {
      ASSERT_TRUE(inner);
      EXPECT_EQ(inner->stroke.color, "Green");
      EXPECT_TRUE(inner->from_pattern);
    } else {
      // No uniform pattern: the cells' own (default black) strokes decide.
      ASSERT_TRUE(inner);
      EXPECT_EQ(inner->stroke.color, "[Black]");
      EXPECT_FALSE(inner->from_pattern);
    }
  }
}

TEST(TableCompose, StrokeSegmentsMerge) {
  auto seg = [](Point a, Point b, std::string color = "K", std::int32_t priority = 0) {
    StrokeSegment s;
    s.stroke.color = std::move(color);
    s.priority = priority;
    s.cell = std::pair<std::size_t, std::size_t>{0, 0};
    s.from = a;
    s.to = b;
    return std::optional<StrokeSegment>(s);
  };
  std::vector<StrokeSegment> list;
  add_stroke_segment(list, seg({0, 0}, {10, 0}));
  add_stroke_segment(list, seg({10, 0}, {20, 0}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].to, (Point{20, 0}));
  add_stroke_segment(list, seg({20, 0}, {30, 0}, "Other"));
  add_stroke_segment(list, seg({30, 0}, {40, 0}, "Other", 1));
  add_stroke_segment(list, seg({41, 0}, {50, 0}, "Other", 1));
  EXPECT_EQ(list.size(), 4u);
  // Nothing, weight 0 or colour none adds nothing.
  add_stroke_segment(list, std::nullopt);
  auto thin = seg({50, 0}, {60, 0});
  thin->stroke.weight = 0;
  add_stroke_segment(list, thin);
  add_stroke_segment(list, seg({50, 0}, {60, 0}, "[None]"));
  EXPECT_EQ(list.size(), 4u);
}

TEST(TableCompose, HitTestFindsTheCellAndItsOffset) {
  Frames s({{0, 0, 200, 300}});
  doc::Table t = fixed_rows(0, 2, 0, 20);
  TablePosition pos;
  ASSERT_TRUE(s.place(t, pos));
  ComposedStory story;
  story.frames = s.frames;
  Point seen;
  auto locate = [&](const ComposedStory&, Point p) -> std::optional<std::uint64_t> {
    seen = p;
    return 3;
  };
  std::optional<CellHit> hit = hit_test_table_cell(story, 0, {150, 25}, locate);
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, (CellHit{7, 1, 1, 3}));
  EXPECT_DOUBLE_EQ(seen.x, 150 - 104);
  EXPECT_DOUBLE_EQ(seen.y, 25 - 24);
  EXPECT_FALSE(hit_test_table_cell(story, 0, {150, 40}, locate));  // the bottom edge is outside
  EXPECT_FALSE(hit_test_table_cell(story, 1, {150, 25}, locate));
}

}  // namespace
}  // namespace qw::compose
