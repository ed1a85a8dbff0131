// The document.json form of tables: defaults and omissions of every table
// record, the per-edge arrays, the positional forms and their errors, and
// the refusal of a table whose cell list does not fill its grid.
#include <gtest/gtest.h>

#include <string>

#include "format_fixture_support.hpp"
#include "format_item_support.hpp"
#include "qw/doc/table_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::pretty;
using item_test::read_ok;

// The smallest story a cell can hold, and its written form.
const std::string kStory = R"({"id":0,"text":"","paras":[],"chars":[],"frames":[]})";
// The written story gains a direction and a rev that kStory leaves out. kPlainCell embeds this
// form, so a new story member with a default that is written changes the expected text of the cell
// cases too.
const std::string kStoryOut =
    R"({"id":0,"text":"","paras":[],"chars":[],"frames":[],"direction":"leftToRight","rev":0})";

// The complete default stroke. It serves as the default table border and as each of the four
// default cell edges, and the constants below are built from it, so it must stay above them.
const std::string kSolid = R"({"weight":1.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}})";
const std::string kDefaultOptions = R"({"direction":"leftToRight","border":)" + kSolid +
                                    R"(,"spaceBefore":4.0,"spaceAfter":-4.0,"repeatHeader":true,"repeatFooter":true})";
// A cell read from its text alone, written back.
const std::string kPlainCell = R"({"rowSpan":1,"colSpan":1,"text":)" + kStoryOut +
                               R"(,"fill":"[None]","fillTint":1.0,"insets":[4.0,4.0,4.0,4.0],"vj":"top","rotation":0.0,"strokes":[)" +
                               kSolid + "," + kSolid + "," + kSolid + "," + kSolid +
                               R"(],"borderOverrides":[false,false,false,false]})";

TEST(FormatTableRecord, EmptyFormsTakeTheDefaults) {
  // A row has a default for each member, so {} and [] give the same record. The array order is
  // height, mode, kind, and a whole number such as 12 is written back as 12.0.
  check_cases<Row>({{"{}", R"({"height":3.0,"mode":"atLeast","kind":"body"})"},
                    {"[]", R"({"height":3.0,"mode":"atLeast","kind":"body"})"},
                    {R"([12, "exactly", "header"])", R"({"height":12.0,"mode":"exactly","kind":"header"})"},
                    {R"({"kind": "side"})",
                     "error: unknown variant `side`, expected one of `header`, `body`, `footer`"},
                    {R"([1, "atLeast", "body", 4])", "error: invalid length 4, expected fewer elements in array"}});
  // A stroke in a table is complete: {} becomes the default stroke, and null is refused both for
  // the stroke and for its kind. The style-side CellStrokeAttrs differs, as it takes null for a
  // member and writes only what is set.
  check_cases<CellStroke>({{"{}", kSolid}, {"[]", kSolid},
                           {"null", "error: invalid type: null, expected struct CellStroke"},
                           {R"({"kind": null})", "error: invalid type: null, expected internally tagged enum StrokeType"}});
  check_cases<AltFills>(
      {{"{}",
        R"({"first":1,"firstColor":"[Black]","firstTint":0.2,"next":1,"nextColor":"[None]","nextTint":1.0,"skipFirst":0,"skipLast":0})"}});
  // The default second stroke weighs 0.25, but only when nextStroke is left out entirely. Once it
  // is given, its missing members take the defaults of a plain stroke, so {"color": "Red"} yields
  // a weight of 1.0 and not 0.25.
  check_cases<AltStrokes>(
      {{"{}", R"({"first":0,"next":0,"firstStroke":)" + kSolid +
                  R"(,"nextStroke":{"weight":0.25,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}},"skipFirst":0,"skipLast":0})"},
       {R"({"nextStroke": {"color": "Red"}})",
        R"({"first":0,"next":0,"firstStroke":)" + kSolid +
            R"(,"nextStroke":{"weight":1.0,"color":"Red","tint":1.0,"kind":{"kind":"solid"}},"skipFirst":0,"skipLast":0})"}});
  check_cases<TableOptions>({{"{}", kDefaultOptions}, {"[]", kDefaultOptions}});
  // The width has no default, so the empty array fails at position 0, and the object form reports
  // the field by name.
  check_cases<Column>({{"{}", "error: missing field `width`"},
                       {"[]", "error: invalid length 0, expected struct Column with 1 element"},
                       {"[80]", R"({"width":80.0})"}});
  check_cases<Cell>({{"{}", "error: missing field `text`"}});
  // With several members missing the error names the first in declaration order: id for {}, and
  // rows when only that one is absent.
  check_cases<Table>({{"{}", "error: missing field `id`"},
                      {R"({"id": 1, "columns": [], "cells": []})", "error: missing field `rows`"},
                      {"[]", "error: invalid length 0, expected struct Table with 6 elements"},
                      {"7", "error: invalid type: integer `7`, expected struct Table"}});
}

TEST(FormatTableRecord, TableWithOnlyItsRequiredMembers) {
  // A table with no rows, no columns and no cells is accepted. Options may be left out and then
  // take their defaults, and style may be left out and is then not written, yet neither accepts
  // null. The id is unsigned, so -7 is a wrong value and not a wrong type.
  check_cases<Table>(
      {{R"({"id": 7, "rows": [], "columns": [], "cells": []})",
        R"({"id":7,"rows":[],"columns":[],"cells":[],"options":)" + kDefaultOptions + "}"},
       {R"([7, [], [], [], {}, "Grid"])",
        R"({"id":7,"rows":[],"columns":[],"cells":[],"options":)" + kDefaultOptions + R"(,"style":"Grid"})"},
       {R"({"id": 7, "rows": [], "columns": [], "cells": [], "style": null})",
        "error: invalid type: null, expected a string"},
       {R"({"id": 7, "rows": [], "columns": [], "cells": [], "options": null})",
        "error: invalid type: null, expected struct TableOptions"},
       {R"({"id": -7, "rows": [], "columns": [], "cells": []})",
        "error: invalid value: integer `-7`, expected u64"}});
}

TEST(FormatTableRecord, CellDefaultsSpansAndPositionalForm) {
  // The text is the only required member and sits at position 2, behind the two spans, which have
  // defaults. Hence [] and [1, 1] both report length 2. A row span of 0 is kept as given; its
  // expected text is kPlainCell with the leading {"rowSpan":1, cut off and the 0 form put in its
  // place. A null graphic means no graphic, but a null style or fill is refused.
  check_cases<Cell>({
      {R"({"text": )" + kStory + "}", kPlainCell},
      {"[1, 1, " + kStory + "]", kPlainCell},
      {"[1, 1]", "error: invalid length 2, expected struct Cell with 14 elements"},
      {"[]", "error: invalid length 2, expected struct Cell with 14 elements"},
      {R"({"rowSpan": 1.5, "text": )" + kStory + "}",
       "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"rowSpan": -1, "text": )" + kStory + "}",
       "error: invalid value: integer `-1`, expected u32"},
      {R"({"colSpan": 4294967296, "text": )" + kStory + "}",
       "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"rowSpan": 0, "text": )" + kStory + "}",
       R"({"rowSpan":0,)" + kPlainCell.substr(std::string(R"({"rowSpan":1,)").size())},
      {R"({"graphic": null, "text": )" + kStory + "}", kPlainCell},
      {R"({"style": null, "text": )" + kStory + "}", "error: invalid type: null, expected a string"},
      {R"({"fill": null, "text": )" + kStory + "}", "error: invalid type: null, expected a string"},
      {R"({"vj": "middle", "text": )" + kStory + "}",
       "error: unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`"},
  });
}

TEST(FormatTableRecord, PerEdgeArraysOfACell) {
  // Puts the member under test in front of the required text, with the comma between them built
  // in, so the member must not be empty.
  auto with = [](const std::string& member) { return "{" + member + R"(, "text": )" + kStory + "}"; };
  // The per-edge arrays take exactly four elements, and none of the edges may be null, unlike the
  // side borders of the table options. An empty object does not pass for an empty array. The
  // priorities are signed 32-bit numbers, so 2147483648 is one above the largest value allowed.
  check_cases<Cell>({
      {with(R"("strokes": [{}, {}, {}])"), "error: invalid length 3, expected an array of length 4"},
      {with(R"("strokes": [{}, {}, {}, {}, {}])"), "error: invalid length 5, expected fewer elements in array"},
      {with(R"("strokes": [{}, null, {}, {}])"), "error: invalid type: null, expected struct CellStroke"},
      {with(R"("strokes": {})"), "error: invalid type: map, expected an array of length 4"},
      {with(R"("insets": [1, 2, 3])"), "error: invalid length 3, expected an array of length 4"},
      {with(R"("insets": [1, 2, 3, 4, 5])"), "error: invalid length 5, expected fewer elements in array"},
      {with(R"("borderOverrides": [true, false, null, false])"),
       "error: invalid type: null, expected a boolean"},
      {with(R"("strokePriorities": [0, 2147483648, 0, 0])"),
       "error: invalid value: integer `2147483648`, expected i32"},
  });

  // The flags and stamps are written only while one of them says something,
  // and then all four.
  Cell c = read_ok<Cell>(with(R"("strokeDefined": [false, false, false, false], "strokePriorities": [0, 0, 0, 0])"));
  std::string out = *json::encode_compact(c);
  // All four flags are false and all four priorities are 0, which equals leaving both arrays out,
  // so neither key may appear.
  EXPECT_EQ(out.find("strokeDefined"), std::string::npos) << out;
  EXPECT_EQ(out.find("strokePriorities"), std::string::npos) << out;
  c = read_ok<Cell>(with(R"("strokeDefined": [false, true, false, false], "strokePriorities": [0, -1, 0, 3])"));
  out = *json::encode_compact(c);
  // A single true flag and two non-zero priorities are enough to bring out both arrays in full.
  // The -1 shows that a negative priority counts as set and keeps its sign.
  EXPECT_NE(out.find(R"("strokeDefined":[false,true,false,false],"strokePriorities":[0,-1,0,3])"),
            std::string::npos)
      << out;
}

TEST(FormatTableRecord, SideBordersAndAlternatingPatternsOfTheOptions) {
  const std::string red = R"({"weight":2.0,"color":"Red","tint":1.0,"kind":{"kind":"solid"}})";
  // Places the members between the border and spaceBefore, where the side borders are written. The
  // argument has to begin with a comma of its own, because the border before it ends without one.
  auto options_with = [&](const std::string& members) {
    return R"({"direction":"leftToRight","border":)" + kSolid + members +
           R"(,"spaceBefore":4.0,"spaceAfter":-4.0,"repeatHeader":true,"repeatFooter":true})";
  };
  // Four null sides equal no side borders at all, so the key is not written. With one side set the
  // whole array appears, and that side is a complete stroke with its missing members filled in.
  // The array itself refuses null, whereas the alternating patterns accept it as unset. A
  // direction may also be given as an object with the variant as its key and null as its value.
  check_cases<TableOptions>({
      {R"({"borders": [null, null, null, null]})", kDefaultOptions},
      {R"({"borders": [null, null, {"weight": 2, "color": "Red"}, null]})",
       options_with(R"(,"borders":[null,null,)" + red + ",null]")},
      {R"({"borders": null})", "error: invalid type: null, expected an array of length 4"},
      {R"({"borders": [null, null, null]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"altRows": null, "altCols": null, "rowStrokes": null, "columnStrokes": null})", kDefaultOptions},
      {R"({"direction": "rightToLeft"})",
       R"({"direction":"rightToLeft")" + kDefaultOptions.substr(std::string(R"({"direction":"leftToRight")").size())},
      {R"({"direction": {"leftToRight": null}})", kDefaultOptions},
      {R"({"direction": "upToDown"})",
       "error: unknown variant `upToDown`, expected `leftToRight` or `rightToLeft`"},
  });
  // The alternating patterns come after the repeat flags, whole.
  TableOptions o = read_ok<TableOptions>(R"({"altCols": {}, "rowStrokes": {"first": 2}})");
  // Both patterns are optional, so they are asserted before row_strokes is dereferenced below.
  ASSERT_TRUE(o.alt_cols && o.row_strokes);
  EXPECT_EQ(o.row_strokes->first, 2u);
  // Only first was given, so the second stroke is the record's own default with its weight of
  // 0.25.
  EXPECT_EQ(o.row_strokes->next_stroke.weight, 0.25);
  std::string out = *json::encode_compact(o);
  EXPECT_NE(out.find(R"("repeatFooter":true,"altCols":{"first":1,)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(,"rowStrokes":{"first":2,"next":0,)"), std::string::npos) << out;
  EXPECT_EQ(out.find("altRows"), std::string::npos) << out;
}

// Every grid operation indexes the cell list by slot, so a table whose list
// does not fill rows × columns is refused rather than kept.
TEST(FormatTableRecord, CellCountMustFillTheGrid) {
  // Builds a table text of any size. Rows can be {} because they have defaults, but a column needs
  // its width, hence [20]. The parentheses around the cell text make it a std::string first, so
  // that the comma, a plain character pointer, can be joined to it.
  auto table = [](int rows, int cols, int cells) {
    std::string t = R"({"id": 3, "rows": [)";
    for (int i = 0; i < rows; ++i) t += i ? ",{}" : "{}";
    t += R"(], "columns": [)";
    for (int i = 0; i < cols; ++i) t += i ? ",[20]" : "[20]";
    t += R"(], "cells": [)";
    for (int i = 0; i < cells; ++i) t += (i ? "," : "") + ("[1, 1, " + kStory + "]");
    return t + "]}";
  };
  struct Row_ {
    int rows, cols, cells;
    std::string expected_error;  // empty: reads
  };
  // A 2 by 3 grid reads with 6 cells and is refused with 5 or 7, and the message gives the count
  // and the grid. When one side is 0 but cells are present, another message says so. A grid of 0
  // by 0 with no cells reads.
  for (const Row_& r : std::vector<Row_>{
           {2, 3, 6, ""},
           {0, 0, 0, ""},
           {2, 3, 5, "table 3: 5 cells for 2\u00d73"},
           {2, 3, 7, "table 3: 7 cells for 2\u00d73"},
           {0, 2, 2, "table 3: no rows or columns"},
           {2, 0, 1, "table 3: no rows or columns"},
       }) {
    auto t = json::decode_text<Table>(table(r.rows, r.cols, r.cells));
    if (r.expected_error.empty()) {
      // The error is asked for only when there is one; on success the conditional yields an empty
      // text.
      EXPECT_TRUE(t) << r.rows << "x" << r.cols << ": " << (t ? "" : t.error().message);
    } else {
      ASSERT_FALSE(t) << r.rows << "x" << r.cols << " with " << r.cells << " cells";
      // The message is compared directly here, so it lacks the "error: " prefix that the expected
      // texts for check_cases carry.
      EXPECT_EQ(t.error().message, r.expected_error);
    }
  }
}

// A right-to-left table with a header row, merged cells (one of them with a
// row span of 0), a graphic cell, a cell with strokes of its own and
// alternating fills and strokes.
TEST(FormatTableRecord, FullySetTableRoundTripsByteForByte) {
  Table t = fixture_test::expect_round_trip<Table>("format_table_fixture.json");
  EXPECT_EQ(t.options.direction, TextDirection::kRightToLeft);
  // The count is asserted before the cells are indexed below.
  ASSERT_EQ(t.cells.size(), 6u);
  EXPECT_EQ(t.cells[0].col_span, 2u);
  EXPECT_EQ(t.cells[3].row_span, 0u);
  ASSERT_TRUE(t.cells[2].graphic);
  EXPECT_EQ(t.cells[2].graphic->auto_fit, Fitting::kFitProportionally);
  EXPECT_EQ(t.cells[4].stroke_priorities[0], 1);
  // One side border is set while its neighbour is not, so the null places of the array are kept on
  // reading.
  EXPECT_TRUE(t.options.borders[1] && !t.options.borders[0]);
}

}  // namespace
}  // namespace qw::doc
