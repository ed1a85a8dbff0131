// Cell options, table options, rows of equal composed height and graphic
// cells turned back into text cells, through the engine's entry point.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "qw/engine/file_access.hpp"
#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

class TableOptionsTest : public TableFixture {};

// Insets wider than a cell, or taller than a row of exactly its height,
// are kept (the text is set in a box of 1 × 1 pt) and said; a row of at
// least its height grows with them.
TEST_F(TableOptionsTest, InsetsPastTheCellAreKeptAndSaid) {
  // The insets are listed as top, left, bottom, right. The frame is 400 pt wide and the table has
  // two columns, so a cell is 200 pt wide.
  open();
  const std::uint64_t id = make_table(2, 2);
  const double width = table(id).columns[0].width;
  // Row 1 gets a fixed height to set against row 0, which keeps the mode the insert gave it and
  // can grow.
  ok("table.setRowHeight", json::Value::object({{"story", 1}, {"table", id}, {"row", 1}, {"height", 20}, {"mode", "exactly"}}));
  struct Case {
    json::Value params;
    std::string said;  // empty: taken without a word
  };
  // The limit itself is accepted: 100 + 100 pt fills the 200 pt cell without a warning, 100 + 101
  // is past it. A single number sets all four sides, yet 500 in row 0 is reported for left and
  // right alone, since that row grows. In row 1, 10 + 10.5 is more than the exact 20 pt. With two
  // cells at fault the first is named and the rest are counted.
  const Case cases[] = {
      {json::Value::object({{"row", 0}, {"col", 0}, {"insets", json::Value::array({0, width / 2, 0, width / 2})}}), ""},
      {json::Value::object({{"row", 0}, {"col", 0}, {"insets", json::Value::array({0, width / 2, 0, width / 2 + 1})}}),
       "the left and right insets (100 + 101 pt) are wider than cell (0, 0) (200 pt): its text is set 1 pt wide"},
      {json::Value::object({{"row", 0}, {"col", 0}, {"insets", 500}}), "the left and right insets (500 + 500 pt) are wider than cell (0, 0) (200 pt): its text is set 1 pt wide"},
      {json::Value::object({{"row", 0}, {"cols", json::Value::array({0, 1})}, {"insets", 500}}),
       "the left and right insets (500 + 500 pt) are wider than cell (0, 0) (200 pt): its text is set 1 pt wide (and 1 "
       "more cell)"},
      {json::Value::object({{"row", 0}, {"col", 0}, {"insets", json::Value::array({200, 0, 200, 0})}}), ""},
      {json::Value::object({{"row", 1}, {"col", 1}, {"insets", json::Value::array({10, 0, 10.5, 0})}}), "the top and bottom insets (10 + 10.5 pt) are taller than cell (1, 1) (20 pt, exactly): its text is overset"},
  };
  for (const Case& c : cases) {
    // Story and table are given with each case, so the target does not depend on where the insert
    // left the caret.
    json::Value params = c.params;
    params.set("story", 1);
    params.set("table", id);
    SCOPED_TRACE(json::to_compact(params).value_or(""));
    const json::Value answer = ok("table.setCell", params);
    if (c.said.empty()) EXPECT_EQ(answer.find("warnings"), nullptr);
    else EXPECT_EQ(answer["warnings"][0].get_string().value_or(""), c.said);
  }
  // The last case was warned about, yet its insets are stored as given and not cut down to the
  // row.
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->insets, (doc::Insets{10, 0, 10.5, 0}));
}

TEST_F(TableOptionsTest, CellFillInsetsJustificationAndText) {
  open();
  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 0, 0);
  set_text(id, 0, 0, "old");
  // Values out of range are brought in, not refused: a tint of 1.7 becomes 1, an inset of -2
  // becomes 0 and so does one that is no number. In the text, "\r\n" counts as one break and a
  // lone "\r" as another, so three paragraphs result.
  EXPECT_EQ(ok("table.setCell", json::Value::object({{"fill", "[Paper]"},
                                                     {"tint", 1.7},
                                                     {"insets", json::Value::array({1, -2, "x", 4})},
                                                     {"verticalJustification", "bottom"},
                                                     {"text", "a\r\nb\rc"}})),
            json::Value());
  const doc::Cell& cell = *doc::table_cell(table(id), 0, 0);
  EXPECT_EQ(cell.fill, "[Paper]");
  EXPECT_EQ(cell.fill_tint, 1.0f);
  EXPECT_EQ(cell.insets, (doc::Insets{1, 0, 0, 4}));
  EXPECT_EQ(cell.vj, doc::VerticalJustification::kBottom);
  EXPECT_EQ(cell.text.text, "a\nb\nc");
  // An array of two insets is passed over without an error and the four from before stay, while
  // the tint in the same call is applied, with -1 brought to 0.
  ok("table.setCell", json::Value::object({{"tint", -1}, {"insets", json::Value::array({1, 2})}}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->fill_tint, 0.0f);
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->insets, (doc::Insets{1, 0, 0, 4}));
  // Two of the cases pair a valid fill with a bad `vj`. The refusal has to come before anything is
  // written, or the fill would be left behind.
  const RefusedCase refused[] = {
      {"table.setCell", json::Value::object({{"fill", "[Paper]"}, {"vj", 5}}),
       "invalid parameters for `table.setCell`: `vj` must be a string"},
      // A fill that names no swatch would be kept and painted as nothing.
      {"table.setCell", json::Value::object({{"fill", "Nowhere"}}),
       "invalid parameters for `table.setCell`: `fill`: no swatch `Nowhere`"},
      {"table.setCell", json::Value::object({{"fill", "[Paper]"}, {"vj", "middle"}}),
       "invalid parameters for `table.setCell`: unknown vj `middle`"},
      // Insets of another form are refused, where they were passed over.
      {"table.setCell", json::Value::object({{"insets", "wide"}}),
       "invalid parameters for `table.setCell`: `insets` must be a number or an array"},
      {"style.cell.create", json::Value::object({{"name", "Wide"}, {"insets", true}}),
       "invalid parameters for `style.cell.create`: `insets` must be a number or an array"},
  };
  expect_refused(refused);
}

TEST_F(TableOptionsTest, OuterAndInnerStrokesAndTheirNeighbours) {
  open();
  const std::uint64_t id = make_table(4, 4);
  caret_in_cell(id, 0, 0);
  // The range is the middle 2 × 2 block of a 4 × 4 table, so it has a neighbour on all four sides.
  ok("table.setCell", json::Value::object({{"rows", json::Value::array({1, 2})},
                                           {"cols", json::Value::array({1, 2})},
                                           {"stroke", json::Value::object({{"weight", 2}, {"edges", "outer"}})}}));
  // This reference and the lambdas over it serve the checks up to the next command; after that the
  // table is fetched again through table(id).
  const doc::Table& t = table(id);
  // Edges are indexed 0 top, 1 left, 2 bottom, 3 right.
  auto stroke = [&](std::size_t r, std::size_t c, std::size_t e) { return doc::table_cell(t, r, c)->strokes[e]; };
  // Tells whether an edge was set at all, which its weight alone would not show.
  auto defined = [&](std::size_t r, std::size_t c, std::size_t e) {
    return doc::table_cell(t, r, c)->stroke_defined[e];
  };
  EXPECT_EQ(stroke(1, 1, 0).weight, 2);  // top of the range
  EXPECT_EQ(stroke(1, 1, 1).weight, 2);  // left
  EXPECT_FALSE(defined(1, 1, 2));        // inner bottom untouched
  EXPECT_FALSE(defined(1, 1, 3));
  // An edge between two cells is stored in both, so an outer stroke is also written to the facing
  // edge of the cell outside: the top of (1, 1) is the bottom of (0, 1).
  EXPECT_EQ(stroke(0, 1, 2).weight, 2);  // copied onto the cell above
  EXPECT_EQ(stroke(3, 2, 0).weight, 2);  // and below
  EXPECT_EQ(stroke(1, 0, 3).weight, 2);  // left neighbour's right edge
  EXPECT_EQ(stroke(2, 3, 1).weight, 2);  // right neighbour's left edge
  // The first stroke applied to a new table gets priority 1, and the next command's gets 2. The
  // later stroke thus ranks higher.
  const std::int32_t first = doc::table_cell(t, 1, 1)->stroke_priorities[0];
  EXPECT_EQ(first, 1);

  ok("table.setCell", json::Value::object({{"rows", json::Value::array({1, 2})},
                                           {"cols", json::Value::array({1, 2})},
                                           {"stroke", json::Value::object({{"weight", 4}, {"type", "dashed"},
                                                                           {"edges", "inner"}})}}));
  // The bottom of (1, 1) lies between two selected rows, so it is an inner edge. It was left unset
  // by "outer" above and is set now.
  const doc::CellStroke inner = doc::table_cell(table(id), 1, 1)->strokes[2];
  EXPECT_EQ(inner.kind.value, (decltype(inner.kind.value){doc::StrokeType::Dashed{{12, 8}}}));
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->stroke_priorities[2], 2);
  EXPECT_EQ(doc::table_cell(table(id), 0, 1)->strokes[2].weight, 2);  // outside cells untouched by "inner"
}

TEST_F(TableOptionsTest, StrokePrioritiesAtTheTopAreCompacted) {
  open();
  const std::uint64_t id = make_table(1, 2);
  doc::Table* t = doc::story_table_mut(story_mut(), id);
  // With the largest 32-bit value already taken, one more than the highest priority would
  // overflow. The other cell's edges still have 0, which is where the 0 in the ranking below comes
  // from.
  t->cells[0].stroke_priorities = {5, 5, -3, std::numeric_limits<std::int32_t>::max()};
  caret_in_cell(id, 0, 1);
  // No weight is given: naming the edge is enough to count as a new stroke and take a priority.
  // The top edge of the first row has no cell above it, so no second cell receives the 5.
  ok("table.setCell", json::Value::object({{"stroke", json::Value::object({{"edges", "top"}})}}));
  // -3, 0, 5 and the maximum become 1, 2, 3, 4 in their order; the new stroke gets 5.
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->stroke_priorities, (doc::PerEdge<std::int32_t>{3, 3, 1, 4}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 1)->stroke_priorities[0], 5);
  // A 0 from before, now ranked second. Equal priorities stay equal, as the two 5s of the first
  // cell show by both becoming 3.
  EXPECT_EQ(doc::table_cell(table(id), 0, 1)->stroke_priorities[1], 2);
}

TEST_F(TableOptionsTest, TableOptionsHeaderRowsFillsAndDirection) {
  open();
  const std::uint64_t id = make_table(10, 2);
  caret_in_cell(id, 0, 0);
  // A count below 0 is refused by name, with nothing changed.
  const RefusedCase negative[] = {
      {"table.options", json::Value::object({{"altRows", json::Value::object({{"first", -1}})}}),
       "invalid parameters for `table.options`: `altRows.first` must be from 0 to 999, not -1"},
      {"table.options", json::Value::object({{"headerRows", -1}}),
       "invalid parameters for `table.options`: `headerRows` must be from 0 to 100, not -1"},
  };
  // Too low and too high are treated differently: -1 is refused here, while 500 header rows are
  // accepted below and brought to 100.
  expect_refused(negative);
  EXPECT_FALSE(table(id).options.alt_rows);
  // The 10 rows become 101: 100 header rows and one body row, at index 100. The negative space
  // before is kept as given.
  json::Value r = ok("table.options", json::Value::object({{"headerRows", 500}, {"spaceBefore", -3},
                                                           {"altRows", json::Value::object({{"next", 2}, {"firstTint", 5}})},
                                                           {"direction", "rightToLeft"}}));
  EXPECT_EQ(table(id).rows.size(), 101u);
  EXPECT_EQ(ok("table.get")["headerRows"], json::Value(100));
  EXPECT_EQ(table(id).rows[100].kind, doc::RowKind::kBody);
  EXPECT_EQ(r["options"]["direction"], json::Value("rightToLeft"));
  EXPECT_EQ(r["options"]["spaceBefore"], json::Value(-3.0));
  const doc::AltFills fills = *table(id).options.alt_rows;
  // `first` was not given and comes out as 1, the default, beside the `next` of 2 that was.
  EXPECT_EQ(fills.first, 1u);
  EXPECT_EQ(fills.next, 2u);
  EXPECT_EQ(fills.first_tint, 1.0f);  // a tint is a fraction from 0 to 1
  // true switches the fills on with the defaults, whatever they were.
  ok("table.options", json::Value::object({{"altRows", true}}));
  EXPECT_EQ(*table(id).options.alt_rows, doc::AltFills{});
  EXPECT_EQ(table(id).options.alt_rows->first_color, "[Black]");
  EXPECT_EQ(table(id).options.alt_rows->first_tint, 0.2f);
  // Counts past the most a pattern counts saturate: 2^32 is no zero, and
  // 2^31 no count of rows.
  ok("table.options", json::Value::object({{"altCols", json::Value::object({{"first", std::uint64_t{1} << 32}})},
                                           {"headerRows", 0}, {"altRows", nullptr}}));
  EXPECT_EQ(table(id).options.alt_cols->first, doc::kMaxAlternatingCount);
  EXPECT_FALSE(table(id).options.alt_rows);
  EXPECT_EQ(ok("table.get")["headerRows"], json::Value(0));
  // The footer count is valid but comes with a fractional header count, and the whole call is
  // refused. The next call sets the same footer count alone and leaves the header count at 0.
  const RefusedCase fraction[] = {{"table.options", json::Value::object({{"footerRows", 2}, {"headerRows", 1.5}}),
                                   "invalid parameters for `table.options`: `headerRows` must be an integer, not 1.5"}};
  expect_refused(fraction);
  ok("table.options", json::Value::object({{"footerRows", 2}}));
  EXPECT_EQ(ok("table.get")["footerRows"], json::Value(2));
  EXPECT_EQ(ok("table.get")["headerRows"], json::Value(0));

  // Plants a border for a single edge by hand. Setting `border` has to clear it, or that edge
  // would keep its weight of 7 while the table's border is 2.
  doc::story_table_mut(story_mut(), id)->options.borders[0] = doc::CellStroke{.weight = 7};
  ok("table.options", json::Value::object({{"border", json::Value::object({{"weight", 2}})}}));
  EXPECT_EQ(table(id).options.border.weight, 2);
  EXPECT_FALSE(table(id).options.borders[0]);
  // A direction is a word or a map with one key, so a boolean, null and an empty map are each
  // refused with a message of their own. The case with "up" also has a valid `spaceBefore`, which
  // must not be applied.
  const RefusedCase refused[] = {
      // A member the border or the fills do not have, where it was passed over.
      {"table.options", json::Value::object({{"border", json::Value::object({{"wieght", 2}})}}),
       "invalid parameters for `table.options`: `border`: unknown field `wieght`, expected one of `weight`, `color`, "
       "`tint`, `type`"},
      {"table.options", json::Value::object({{"altRows", json::Value::object({{"next", 2}, {"firstColour", "Red"}})}}),
       "invalid parameters for `table.options`: `altRows`: unknown field `firstColour`, expected one of `first`, "
       "`firstColor`, `firstTint`, `next`, `nextColor`, `nextTint`, `skipFirst`, `skipLast`"},
      {"table.options", json::Value::object({{"direction", "up"}, {"spaceBefore", 9}}),
       "invalid parameters for `table.options`: unknown variant `up`, expected `leftToRight` or `rightToLeft`"},
      {"table.options", json::Value::object({{"direction", true}}),
       "invalid parameters for `table.options`: invalid type: boolean `true`, expected string or map"},
      {"table.options", json::Value::object({{"direction", json::Value::empty_object()}}),
       "invalid parameters for `table.options`: invalid value: map, expected map with a single key"},
      {"table.options", json::Value::object({{"direction", nullptr}}),
       "invalid parameters for `table.options`: invalid type: unit value, expected string or map"},
  };
  expect_refused(refused);
  // The map form: the key names the direction and its value is null. It replaces the rightToLeft
  // set earlier, so the check below sees a real change.
  ok("table.options", json::Value::object({{"direction", json::Value::object({{"leftToRight", nullptr}})}}));
  EXPECT_EQ(table(id).options.direction, doc::TextDirection::kLeftToRight);
}

TEST_F(TableOptionsTest, DistributeRowsKeepsTheComposedTotal) {
  open();
  const std::uint64_t id = make_table(3, 2);
  doc::Table* t = doc::story_table_mut(story_mut(), id);
  t->rows[0].height = 20;
  t->rows[0].mode = doc::RowHeightMode::kExactly;
  t->rows[1].height = 40;
  t->rows[1].mode = doc::RowHeightMode::kExactly;
  caret_in_cell(id, 0, 0);
  // The heights add up to 20 + 40 = 60, shared by two rows as 30 each. The range is given
  // backwards, 1 to 0, and is accepted in either order.
  EXPECT_EQ(ok("table.distributeRows", json::Value::object({{"rows", json::Value::array({1, 0})}})),
            json::Value::object({{"height", 30.0}, {"rows", 2}}));
  EXPECT_EQ(table(id).rows[0].height, 30);
  EXPECT_EQ(table(id).rows[1].height, 30);
  EXPECT_EQ(table(id).rows[1].mode, doc::RowHeightMode::kExactly);
  // `rows` takes exactly two whole indices from 0 up. One index, three, a negative one, a fraction
  // and a string all get the same message.
  const RefusedCase refused[] = {
      {"table.distributeRows", json::Value::object({{"rows", json::Value::array({3})}}),
       "invalid parameters for `table.distributeRows`: rows must be two non-negative row indices"},
      {"table.distributeRows", json::Value::object({{"rows", json::Value::array({1, -1})}}),
       "invalid parameters for `table.distributeRows`: rows must be two non-negative row indices"},
      {"table.distributeRows", json::Value::object({{"rows", json::Value::array({0, 1, 2})}}),
       "invalid parameters for `table.distributeRows`: rows must be two non-negative row indices"},
      {"table.distributeRows", json::Value::object({{"rows", json::Value::array({0, 1.5})}}),
       "invalid parameters for `table.distributeRows`: rows must be two non-negative row indices"},
      {"table.distributeRows", json::Value::object({{"rows", "0,1"}}),
       "invalid parameters for `table.distributeRows`: rows must be two non-negative row indices"},
      // Any fault of an index is worded alike: of another type, fractional
      // or negative, the selection's table of -1 too.
      {"table.distributeRows", json::Value::object({{"story", "1"}}),
       "invalid parameters for `table.distributeRows`: story must be a non-negative integer"},
      {"table.distributeRows", json::Value::object({{"story", 1.5}}),
       "invalid parameters for `table.distributeRows`: story must be a non-negative integer"},
      {"table.distributeRows", json::Value::object({{"table", -1}}),
       "invalid parameters for `table.distributeRows`: table must be a non-negative integer"},
      {"table.distributeRows", json::Value::object({{"row", true}}),
       "invalid parameters for `table.distributeRows`: row must be a non-negative integer"},
      {"table.distributeRows", json::Value(3),
       "invalid parameters for `table.distributeRows`: parameters must be an object"},
  };
  expect_refused(refused);
  // Planted after the plain cases, because a merge across rows blocks the command. It covers rows
  // 1 and 2, and even row 0, which it does not touch, is then refused.
  ASSERT_TRUE(doc::merge_table_cells(*doc::story_table_mut(story_mut(), id), doc::CellRange{1, 1, 2, 1}));
  const RefusedCase merged[] = {
      {"table.distributeRows", json::Value::object({{"row", 0}}),
       "invalid parameters for `table.distributeRows`: unmerge cells that span rows first"},
  };
  expect_refused(merged);
}

TEST_F(TableOptionsTest, DistributeRowsRefusesRowsNotLaidOut) {
  open();
  const std::uint64_t id = make_table(3, 1);
  doc::Table* t = doc::story_table_mut(story_mut(), id);
  for (doc::Row& row : t->rows) {
    // The frame is 300 pt high: one row of 200 fits and a second would need 400. Rows 1 and 2 are
    // therefore not laid out and have no composed height to share.
    row.height = 200;  // the frame holds one of them
    row.mode = doc::RowHeightMode::kExactly;
  }
  caret_in_cell(id, 0, 0);
  const RefusedCase refused[] = {
      {"table.distributeRows", json::Value::object({{"rows", json::Value::array({0, 2})}}),
       "invalid parameters for `table.distributeRows`: all selected rows must be laid out; enlarge or thread the "
       "text frame first"},
  };
  expect_refused(refused);
}

TEST_F(TableOptionsTest, TextCellDropsTheGraphicAndKeepsTheText) {
  open();
  const std::uint64_t id = make_table(2, 2);
  set_text(id, 0, 0, "kept");
  // Planted directly, without placing an image, so cell (0, 0) has both a graphic and text.
  doc::story_table_mut(story_mut(), id)->cells[0].graphic = doc::Graphic{};
  caret_in_cell(id, 0, 0);
  // The range takes in row 1 as well, whose cells have no graphic; that is no error.
  EXPECT_EQ(ok("table.textCell", json::Value::object({{"rows", json::Value::array({0, 1})}})), json::Value());
  EXPECT_FALSE(doc::table_cell(table(id), 0, 0)->graphic);
  EXPECT_EQ(text(id, 0, 0), "kept");
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

using namespace testing;

class TableGraphic : public TableFixture {};

TEST_F(TableGraphic, ImageFittedAndCentredInTheCellsInnerBox) {
  open();
  const std::uint64_t id = make_table(2, 2);
  doc::Table* t = doc::story_table_mut(story_mut(), id);
  // 108 less 4 on either side leaves 100, and the same goes for the row's height below.
  t->columns[0].width = 108;  // insets of 4: an inner box of 100 × 100
  t->rows[0].height = 108;
  set_text(id, 0, 0, "under");
  caret_in_cell(id, 0, 0);
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400pt\" height=\"200pt\"></svg>";
  const json::Value source = json::Value::object({{"base64", engine::encode_base64(svg)}, {"name", "wide.svg"}});
  // The image is 400 × 200 and the box 100 × 100. Proportional takes the smaller ratio, 100 / 400
  // = 0.25, giving 100 × 50 and (100 - 50) / 2 = 25 down. Fill takes the larger, 100 / 200 = 0.5,
  // giving 200 × 100 and (100 - 200) / 2 = -50 across, so the sides stick out evenly.
  struct Case {
    json::Value fit;
    double scale, tx, ty;
  } cases[] = {{json::Value(), 0.25, 0, 25}, {json::Value("proportional"), 0.25, 0, 25}, {json::Value("fill"), 0.5, -50, 0}};
  std::optional<std::uint64_t> asset;
  for (const Case& c : cases) {
    json::Value params = source;
    // A null fit stands for leaving the parameter out, which has to give the same result as
    // "proportional".
    if (!c.fit.is_null()) params.set("fit", c.fit);
    json::Value r = ok("table.placeGraphic", params);
    EXPECT_EQ(r["row"], json::Value(0));
    EXPECT_EQ(r["col"], json::Value(0));
    // The first placement sets the id that the later ones are compared with.
    if (!asset) asset = r["asset"].get_u64();
    EXPECT_EQ(r["asset"].get_u64(), asset);  // the same source reuses its asset
    const doc::Graphic& g = *doc::table_cell(table(id), 0, 0)->graphic;
    EXPECT_EQ(g.xf, (Transform{c.scale, 0, 0, c.scale, c.tx, c.ty}));
    EXPECT_EQ(g.size, (doc::Size{400, 200}));
  }
  EXPECT_EQ(slot().document->assets.size(), 1u);
  // The graphic lies over the cell's text without replacing it, which is what lets
  // `table.textCell` bring the text back.
  EXPECT_EQ(text(id, 0, 0), "under");
  // A row and a column given choose the cell over the caret's.
  json::Value other = source;
  other.set("row", 1);
  other.set("col", 1);
  json::Value r = ok("table.placeGraphic", other);
  EXPECT_EQ(r["row"], json::Value(1));
  EXPECT_EQ(r["col"], json::Value(1));
  EXPECT_TRUE(doc::table_cell(table(id), 1, 1)->graphic);
  EXPECT_FALSE(doc::table_cell(table(id), 1, 0)->graphic);
  // Row 2 is one past the end of a 2 × 2 table. The source itself is valid, so this case shows
  // that a bad cell is refused without a second asset or any other change.
  other.set("row", 2);
  const RefusedCase refused[] = {
      {"table.placeGraphic", other, "invalid parameters for `table.placeGraphic`: cell range out of bounds (2×2 table)"},
      {"table.placeGraphic",
       json::Value::object({{"base64", engine::encode_base64(std::string("not an image"))}, {"name", "x.png"}}),
       "invalid parameters for `table.placeGraphic`: unsupported or corrupt image"},
      {"table.placeGraphic", json::Value::empty_object(), "invalid parameters for `place`: missing `path` or `base64`"},
      // A fit is one of its words: "Fill" is refused, where it fitted
      // proportionally.
      {"table.placeGraphic", json::Value::object({{"base64", engine::encode_base64(svg)}, {"name", "wide.svg"}, {"fit", "Fill"}}),
       "invalid parameters for `table.placeGraphic`: `fit` must be one of proportional, fill, not \"Fill\""},
  };
  expect_refused(refused);
  EXPECT_EQ(slot().document->assets.size(), 1u);  // a refused source adds no asset
}

}  // namespace
}  // namespace qw::commands
