// The document.json form of the style sheets: the Styles record with its
// required lists and default names, export tags, object styles, cell and
// table styles and the style-side override records.
#include <gtest/gtest.h>

#include <string>

#include "format_fixture_support.hpp"
#include "format_item_support.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/styles_sheet_json.hpp"
#include "qw/doc/validate.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::pretty;
using item_test::read_ok;

// These are bare members without braces, so that each test can splice them into a sheet object of
// its own. They carry spaces after the colons, which the written form in kNamesOut lacks, so an
// equal result comes from reading and writing again and not from handing the input back.
const std::string kNames =
    R"("defaultParagraph": "[Basic Paragraph]", "defaultCharacter": "[None]",)"
    R"( "defaultTextFrame": "[Basic Text Frame]", "defaultGraphicFrame": "[Basic Graphics Frame]")";
const std::string kNamesOut =
    R"("defaultParagraph":"[Basic Paragraph]","defaultCharacter":"[None]",)"
    R"("defaultTextFrame":"[Basic Text Frame]","defaultGraphicFrame":"[Basic Graphics Frame]")";
// This is the least a sheet needs: three lists and four names. It is built from kNames while the
// program starts, so it has to stay below that constant; within one source file such constants are
// initialised in the order they are written.
const std::string kBareSheet = R"({"paragraph": [], "character": [], "object": [], )" + kNames + "}";
// The cell and table lists are written even when they are empty and were absent from the input.
// Export tags, composite fonts and mojikumi tables are left out when empty, as the case that
// passes all three as empty containers shows.
const std::string kBareSheetOut =
    R"({"paragraph":[],"character":[],"object":[],"cell":[],"table":[],)" + kNamesOut + "}";

std::string sheet_with(const std::string& members) {
  // Drops the closing brace of the bare sheet, adds the members after a comma and closes the
  // object again. sheet_with of "cell": null thus ends in ..."[Basic Graphics Frame]", "cell":
  // null}. A member that the bare sheet already holds, such as defaultParagraph, then stands in
  // the text twice, and the later one counts.
  return kBareSheet.substr(0, kBareSheet.size() - 1) + ", " + members + "}";
}

TEST(FormatStylesSheet, RequiredListsAndNames) {
  // Each pair holds the input and then either the text written back or "error: " with the message.
  // Keys are matched by exact case, so "Paragraph" is skipped as unknown and the required list
  // counts as missing. An empty name counts as present: with three names given as "", only the
  // absent defaultTextFrame is reported.
  check_cases<Styles>({
      {kBareSheet, kBareSheetOut},
      {"{}", "error: missing field `paragraph`"},
      {R"({"Paragraph": [], "character": [], "object": [], )" + kNames + "}", "error: missing field `paragraph`"},
      {R"({"paragraph": [], "character": [], )" + kNames + "}", "error: missing field `object`"},
      {R"({"paragraph": [], "character": [], "object": [], "defaultParagraph": "",)"
       R"( "defaultCharacter": "", "defaultGraphicFrame": ""})",
       "error: missing field `defaultTextFrame`"},
      // Optional lists and maps refuse null although they may be left out.
      {sheet_with(R"("cell": null)"), "error: invalid type: null, expected a sequence"},
      {sheet_with(R"("compositeFonts": null)"), "error: invalid type: null, expected a sequence"},
      {sheet_with(R"("exportTags": null)"), "error: invalid type: null, expected a map"},
      {sheet_with(R"("exportTags": [])"), "error: invalid type: sequence, expected a map"},
      {sheet_with(R"("exportTags": {}, "compositeFonts": [], "mojikumiTables": [])"), kBareSheetOut},
      {sheet_with(R"("defaultParagraph": null)"), "error: invalid type: null, expected a string"},
      {"null", "error: invalid type: null, expected struct Styles"},
      // A name that names no style is read as it stands.
      {sheet_with(R"("defaultParagraph": "Nowhere")"),
       R"({"paragraph":[],"character":[],"object":[],"cell":[],"table":[],"defaultParagraph":"Nowhere",)"
       R"("defaultCharacter":"[None]","defaultTextFrame":"[Basic Text Frame]","defaultGraphicFrame":"[Basic Graphics Frame]"})"},
  });
}

TEST(FormatStylesSheet, PositionalForm) {
  const std::string names = R"("[Basic Paragraph]", "[None]", "[Basic Text Frame]", "[Basic Graphics Frame]")";
  // The number in a "with 12 elements" error is the position of the first required element that is
  // missing, not the length of the input. Positions 0 to 2 have defaults, so [] stops at 3. Seven
  // elements still give 8, because position 7 has a default as well and the first name sits at 8.
  // For a surplus the number is the real length, here 13.
  check_cases<Styles>({
      {"[[], [], {}, [], [], [], [], [], " + names + "]", kBareSheetOut},
      {"[]", "error: invalid length 3, expected struct Styles with 12 elements"},
      {"[[], [], {}, [], []]", "error: invalid length 5, expected struct Styles with 12 elements"},
      {"[[], [], {}, [], [], [], []]", "error: invalid length 8, expected struct Styles with 12 elements"},
      {"[[], [], {}, [], [], [], [], []]", "error: invalid length 8, expected struct Styles with 12 elements"},
      {"[[], [], {}, [], [], [], [], [], " + names + ", 1]",
       "error: invalid length 13, expected fewer elements in array"},
  });
}

TEST(FormatStylesSheet, ExportTags) {
  // Written in byte order of their keys: the character style's entry first.
  Styles s = read_ok<Styles>(sheet_with(R"("exportTags": {"p:Body": {"tag": "p", "class": "body"},)"
                                        R"( "c:Emphasis": ["em"]})"));
  ASSERT_EQ(s.export_tags.size(), 2u);
  std::string out = *json::encode_compact(s);
  // Cutting at the first ,"paragraph" leaves just the opening brace and the exportTags member, so
  // the comparison also requires that member to come first in the sheet. Were the marker not
  // found, substr would return the whole text and the comparison would fail with the text printed.
  // The entry given as ["em"] gets an empty class.
  EXPECT_EQ(out.substr(0, out.find(R"(,"paragraph")")),
            R"({"exportTags":{"c:Emphasis":{"tag":"em","class":""},"p:Body":{"tag":"p","class":"body"}})")
      << out;
  // Both members default to an empty string and are written even then, unlike the optional members
  // of the style records. A short array fills from the front, so ["h2"] sets the tag alone. A bare
  // string does not stand for a tag.
  check_cases<ExportTag>({
      {"{}", R"({"tag":"","class":""})"},
      {"[]", R"({"tag":"","class":""})"},
      {R"({"tag": "h2"})", R"({"tag":"h2","class":""})"},
      {R"(["h2"])", R"({"tag":"h2","class":""})"},
      {R"(["a", "b", "c"])", "error: invalid length 3, expected fewer elements in array"},
      {R"({"class": null})", "error: invalid type: null, expected a string"},
      {R"("h2")", "error: invalid type: string \"h2\", expected struct ExportTag"},
  });
}

TEST(FormatStylesSheet, ObjectStyles) {
  // Here null means the same as leaving an optional member out, but the name is a plain string and
  // refuses it. In the array form null keeps a place: in the "Box" case it skips the stroke so
  // that "Caption" lands on paragraphStyle. There are six places, so the 7 in the last case is one
  // too many.
  check_cases<ObjectStyle>({
      {"{}", R"({"name":""})"},
      {"[]", R"({"name":""})"},
      {R"({"name": "Box", "basedOn": null, "fill": null, "stroke": null, "paragraphStyle": null, "textFrame": null})",
       R"({"name":"Box"})"},
      // A stroke given by a style is complete: what it leaves out is the
      // 1-point black solid stroke.
      {R"({"stroke": {}})",
       R"({"name":"","stroke":{"swatch":"[Black]","tint":1.0,"weight":1.0,"type":{"kind":"solid"},"align":"center",)"
       R"("cap":"butt","join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]",)"
       R"("gapTint":1.0,"overprint":false}})"},
      {R"(["Box", "[None]", {"swatch": "Red"}, null, "Caption"])",
       R"({"name":"Box","basedOn":"[None]","fill":{"swatch":"Red","tint":1.0,"overprint":false},"paragraphStyle":"Caption"})"},
      {R"({"name": null})", "error: invalid type: null, expected a string"},
      {R"(["", null, null, null, null, null, 7])", "error: invalid length 7, expected fewer elements in array"},
  });
}

TEST(FormatStylesSheet, CellStyles) {
  // Three kinds of member behave differently. Plain optional ones such as insets and stroke take
  // null as unset. insetOverrides refuses null as a whole but takes it per edge, and is written
  // with all four edges once one is set. strokes wants four objects, where {} is the unset edge.
  // That is why the eleven-element case puts four nulls at position 5 and four empty objects at
  // position 8: a plain null there would fail before the length is looked at.
  check_cases<CellStyle>({
      {"{}", R"({"name":""})"},
      {"[]", R"({"name":""})"},
      {R"(["Head", "Base", "Red"])", R"({"name":"Head","basedOn":"Base","fill":"Red"})"},
      {R"({"basedOn": null, "insets": null, "vj": null, "stroke": null})", R"({"name":""})"},
      {R"({"insetOverrides": [null, null, null, null]})", R"({"name":""})"},
      {R"({"insetOverrides": [null, 3, null, null]})", R"({"name":"","insetOverrides":[null,3.0,null,null]})"},
      {R"({"insetOverrides": null})", "error: invalid type: null, expected an array of length 4"},
      {R"({"insetOverrides": [null, 3]})", "error: invalid length 2, expected an array of length 4"},
      {R"({"insets": [1, 2, 3, 4]})", R"({"name":"","insets":[1.0,2.0,3.0,4.0]})"},
      {R"({"insets": [1, 2, 3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"insets": [1, null, 3, 4]})", "error: invalid type: null, expected f64"},
      {R"({"strokes": [{"weight": 0.5}, {}, {}, {}]})",
       R"({"name":"","strokes":[{"weight":0.5},{},{},{}]})"},
      {R"({"strokes": [{}, {"color": null}, {}, {}]})", R"({"name":""})"},
      {R"({"strokes": [{}, null, {}, {}]})", "error: invalid type: null, expected struct CellStrokeAttrs"},
      {R"({"strokes": [{}, {}, {}, {}, {}]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"vj": "justify"})", R"({"name":"","vj":"justify"})"},
      {R"({"vj": "middle"})",
       "error: unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`"},
      {R"({"vj": 1})", "error: invalid type: integer `1`, expected string or map"},
      // No range is checked while reading.
      {R"({"fillTint": 1.5, "stroke": {"weight": -2}})",
       R"({"name":"","fillTint":1.5,"stroke":{"weight":-2.0,"color":"[Black]","tint":1.0,"kind":{"kind":"solid"}}})"},
      {R"({"Name": "skipped"})", R"({"name":""})"},
      {R"({"fillTint": "1"})", "error: invalid type: string \"1\", expected f32"},
      {R"(["", null, null, null, null, [null, null, null, null], null, null, [{}, {}, {}, {}], null, 11])", "error: invalid length 11, expected fewer elements in array"},
      {"7", "error: invalid type: integer `7`, expected struct CellStyle"},
  });
}

TEST(FormatStylesSheet, TableStyles) {
  // A flag set to false is written and an unset one is not, so the two stay distinct. altRows is
  // an optional complete record: {} fills in its defaults. rowFills, columnFills, rowStrokes and
  // columnStrokes are override records: they refuse null, and they vanish from the output when
  // nothing inside is set, even with an empty firstStroke. A 0 does count as set. For the u32
  // members 2.0 is a wrong type, while -1 and 4294967296, one above the largest u32, are wrong
  // values.
  check_cases<TableStyle>({
      {"{}", R"({"name":""})"},
      {"[]", R"({"name":""})"},
      {"[0]", "error: invalid type: integer `0`, expected a string"},
      {"[null]", "error: invalid type: null, expected a string"},
      {R"({"headerSameAsBody": false, "footerSameAsBody": null})", R"({"name":"","headerSameAsBody":false})"},
      {R"({"header": "Head", "body": "[None]", "leftColumn": "Side"})",
       R"({"name":"","header":"Head","body":"[None]","leftColumn":"Side"})"},
      {R"({"altRows": null, "border": null})", R"({"name":""})"},
      {R"({"altRows": {}})",
       R"({"name":"","altRows":{"first":1,"firstColor":"[Black]","firstTint":0.2,"next":1,"nextColor":"[None]",)"
       R"("nextTint":1.0,"skipFirst":0,"skipLast":0}})"},
      {R"({"rowFills": null})", "error: invalid type: null, expected struct AltFillsAttrs"},
      {R"({"rowStrokes": null})", "error: invalid type: null, expected struct AltStrokesAttrs"},
      {R"({"borders": null})", "error: invalid type: null, expected an array of length 4"},
      {R"({"rowFills": {}, "columnFills": [], "rowStrokes": {}, "columnStrokes": {"firstStroke": {}}})",
       R"({"name":""})"},
      {R"({"rowFills": {"first": 0}, "columnStrokes": {"nextStroke": {"tint": 0.5}}})",
       R"({"name":"","rowFills":{"first":0},"columnStrokes":{"nextStroke":{"tint":0.5}}})"},
      {R"({"rowFills": {"first": 2.0}})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"rowFills": {"first": -1}})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"rowFills": {"skipLast": 4294967296}})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"rowStrokes": {"firstStroke": null}})", "error: invalid type: null, expected struct CellStrokeAttrs"},
      {R"({"spaceBefore": -6, "spaceAfter": null})", R"({"name":"","spaceBefore":-6.0})"},
      {R"({"headerSameAsBody": 1})", "error: invalid type: integer `1`, expected a boolean"},
  });
  // An array of 21 elements is one too many.
  check_cases<TableStyle>({{R"(["T", null, null, null, null, null, null, null, null, null, null, null,)"
                            R"( [{}, {}, {}, {}], null, {}, {}, {}, {}, null, null, 21])",
                            "error: invalid length 21, expected fewer elements in array"}});
}

TEST(FormatStylesSheet, OverrideRecords) {
  // In these records a member that is absent or null stays unset and is not written, whereas a
  // complete stroke would fill in its defaults. The array order is weight, color, tint, kind. The
  // kind has to be an object with a tag of its own, so the bare string "dashed" is refused.
  check_cases<CellStrokeAttrs>({
      {"{}", "{}"},
      {"[]", "{}"},
      {R"({"weight": 0.5})", R"({"weight":0.5})"},
      {R"([null, "Red", 0.5, {"kind": "dotted"}])", R"({"color":"Red","tint":0.5,"kind":{"kind":"dotted"}})"},
      {R"({"kind": "dashed"})", "error: invalid type: string \"dashed\", expected internally tagged enum StrokeType"},
      {"null", "error: invalid type: null, expected struct CellStrokeAttrs"},
  });
  // The two nulls skip the first colour and tint, so the 2 at position 3 becomes next. Eight
  // places exist, and the ninth element is refused.
  check_cases<AltFillsAttrs>({
      {"{}", "{}"},
      {R"([1, null, null, 2])", R"({"first":1,"next":2})"},
      {"[1, null, null, 2, null, null, 0, 0, 9]", "error: invalid length 9, expected fewer elements in array"},
  });
  // The two strokes sit at positions 2 and 3 and are given as {} when unset, since a null stroke
  // is refused. Skip counts of 0 given explicitly are written, while an empty stroke record is
  // not.
  check_cases<AltStrokesAttrs>({
      {"{}", "{}"},
      {R"({"firstStroke": {}, "nextStroke": {"weight": 2}})", R"({"nextStroke":{"weight":2.0}})"},
      {R"([3, 1, {}, {}, 0, 0])", R"({"first":3,"next":1,"skipFirst":0,"skipLast":0})"},
      {"[1, 2, {}, {}, 5, 6, 7]", "error: invalid length 7, expected fewer elements in array"},
  });
}

// Composite font metrics are not checked while reading; the document check
// that follows a load refuses an entry whose relative size is not above 0.
TEST(FormatStylesSheet, CompositeFontMetricsAreCheckedAfterReading) {
  Styles s = read_ok<Styles>(sheet_with(R"("compositeFonts": [{"name": "Mixed", "entries": [)"
                                        R"({"family": "Serif", "relativeSize": 0}]}])"));
  // The size is asserted first because the lines below index the list; a failed assertion ends the
  // test before they run.
  ASSERT_EQ(s.composite_fonts.size(), 1u);
  EXPECT_EQ(s.composite_fonts[0].entries.at(0).relative_size, 0.0);
  Document doc;
  doc.styles = Shared<Styles>(s);
  auto checked = validate_document(doc);
  ASSERT_FALSE(checked);
  // The message names the composite font, "Mixed", and not the family of the entry that failed.
  EXPECT_EQ(checked.error().text(), "invalid composite font metrics: Mixed");

  // Only the relative size changes between the two checks, so the pass that follows shows that the
  // 0 was the sole reason for the refusal. The edited sheet is handed to the document again before
  // it is checked.
  s.composite_fonts[0].entries[0].relative_size = 0.5;
  doc.styles = Shared<Styles>(s);
  EXPECT_TRUE(validate_document(doc));
}

// Every kind of style with every member set, next to the built-in ones, and
// the composite fonts, mojikumi tables and export tags of the sheet.
TEST(FormatStylesSheet, FullySetSheetRoundTripsByteForByte) {
  Styles s = fixture_test::expect_round_trip<Styles>("format_styles_sheet.json");
  EXPECT_EQ(s.paragraph.size(), 3u);
  EXPECT_EQ(s.object.size(), 4u);
  ASSERT_EQ(s.table.size(), 2u);
  // Comparing with false demands a value that is set and false. EXPECT_FALSE would not do, since
  // it also passes for an unset optional. The border weight of 0.0 below is likewise a set value
  // and not an absent one.
  EXPECT_EQ(s.table[1].header_same_as_body, false);
  EXPECT_EQ(s.table[1].borders[3].weight, 0.0);
  ASSERT_EQ(s.cell.size(), 2u);
  EXPECT_EQ(s.cell[1].inset_overrides[1], 8.0);
  // The neighbouring edge is set to 8.0 while this one is unset, so a null inside the four
  // overrides is kept apart from a number.
  EXPECT_FALSE(s.cell[1].inset_overrides[0]);
  EXPECT_EQ(s.export_tags.begin()->first, "c:Emphasis");
}

}  // namespace
}  // namespace qw::doc
