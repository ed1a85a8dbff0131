// The JSON form of the attribute override sets, their kind-value pairs and
// sub-records, and the resolved property records.
#include <gtest/gtest.h>

#include <string>

#include "format_text_support.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/story_json.hpp"

namespace qw::doc::test {
namespace {

TEST(FormatTextAttrs, CharAttrsReading) {
  // There are 62 positions. For most attributes null means unset and nothing is written, but six
  // numbers treat it as a value of its own, which is why 62 nulls write exactly those six keys. An
  // empty otfFeatures list is a value as well and survives, while null removes it. Of a repeated
  // key the last one counts, and keys in another case or with underscores are skipped. An enum
  // value may be a string or an object with the variant as its single key and null as its value.
  check_cases<CharAttrs>({
      {"{}", "{}"},
      {"[]", "{}"},
      {R"({"fontFamily":null})", "{}"},
      {R"({"fontFamily":"A","fontFamily":"B"})", R"({"fontFamily":"B"})"},
      {R"({"font_family":"x","Size":12})", "{}"},
      {R"({"size":12})", R"({"size":12.0})"},
      {"[null,null,12]", R"({"size":12.0})"},
      {R"({"size":"12"})", R"(error: invalid type: string "12", expected f64)"},
      {R"({"jidori":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"jidori":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"jidori":1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"jidori":4294967295})", R"({"jidori":4294967295})"},
      {R"({"fillTint":0.1})", R"({"fillTint":0.1})"},
      {R"({"otfFeatures":[]})", R"({"otfFeatures":[]})"},
      {R"({"otfFeatures":null})", "{}"},
      {R"({"otfFeatures":["liga",1]})", "error: invalid type: integer `1`, expected a string"},
      {R"({"underline":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"capitalization":"AllCaps"})",
       "error: unknown variant `AllCaps`, expected one of `normal`, `allCaps`, `smallCaps`, "
       "`openTypeAllSmallCaps`"},
      {R"({"position":{"subscript":null}})", R"({"position":"subscript"})"},
      {R"({"position":{}})", "error: invalid value: map, expected map with a single key"},
      {R"({"position":{"subscript":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"position":2})", "error: invalid type: integer `2`, expected string or map"},
      // Three-state numbers: null is the explicit empty state and survives.
      {R"({"leadingAki":null})", R"({"leadingAki":null})"},
      {R"({"leadingAki":0})", R"({"leadingAki":0.0})"},
      {nulls(62),
       R"({"leadingAki":null,"trailingAki":null,"underlineWeight":null,"underlineOffset":null,)"
       R"("strikethroughWeight":null,"strikethroughOffset":null})"},
      {nulls(63), "error: invalid length 63, expected fewer elements in array"},
      {"null", "error: invalid type: null, expected struct CharAttrs"},
      {"\"x\"", R"(error: invalid type: string "x", expected struct CharAttrs)"},
  });
}

TEST(FormatTextAttrs, KerningAndLeading) {
  // These values are a kind with an optional payload. A kind without payload accepts a missing or
  // null value but refuses a number. A kind with payload reports a missing value as a missing
  // field and a null one as a wrong type. The object form takes its two members in either order
  // and skips unknown ones. The array form needs both elements, so ["manual"] fails at length 1
  // and ["metrics", null] reads.
  check_cases<CharAttrs>({
      {R"({"kerning":{"kind":"metrics"}})", R"({"kerning":{"kind":"metrics"}})"},
      {R"({"kerning":{"kind":"metrics","value":null}})", R"({"kerning":{"kind":"metrics"}})"},
      {R"({"kerning":["metrics",null]})", R"({"kerning":{"kind":"metrics"}})"},
      {R"({"kerning":{"value":-20,"kind":"manual"}})", R"({"kerning":{"kind":"manual","value":-20.0}})"},
      {R"({"kerning":{"kind":{"manual":null},"value":-20}})",
       R"({"kerning":{"kind":"manual","value":-20.0}})"},
      {R"({"kerning":{"kind":"manual"}})", "error: missing field `value`"},
      {R"({"kerning":{}})", "error: missing field `kind`"},
      {R"({"kerning":["manual"]})", "error: invalid length 1, expected adjacently tagged enum Kerning"},
      {R"({"kerning":[]})", "error: invalid length 0, expected adjacently tagged enum Kerning"},
      {R"({"kerning":["manual",5,6]})", "error: invalid length 3, expected fewer elements in array"},
      {R"({"kerning":{"kind":"metrics","value":3}})",
       "error: invalid type: integer `3`, expected unit variant Kerning::Metrics"},
      {R"({"kerning":{"kind":"manual","value":null}})", "error: invalid type: null, expected f64"},
      {R"({"kerning":"metrics"})",
       R"(error: invalid type: string "metrics", expected adjacently tagged enum Kerning)"},
      {R"({"kerning":[3,-20]})", "error: invalid type: integer `3`, expected variant identifier"},
      {R"({"leading":{"kind":"Points","value":14}})",
       "error: unknown variant `Points`, expected `auto` or `points`"},
      {R"({"leading":{"kind":"points","value":14,"note":[1,2]}})",
       R"({"leading":{"kind":"points","value":14.0}})"},
      {R"({"leading":{"kind":"auto","value":12}})",
       "error: invalid type: integer `12`, expected unit variant Leading::Auto"},
  });
}

// A run's `over` is read from a buffered copy of the run's members.
TEST(FormatTextAttrs, RunOverridesReadFromBufferedCopy) {
  // Wraps the attributes in a one-character run and gives back the written run or the error. The
  // cases below differ from the direct reading above in what is accepted and in the wording of the
  // errors.
  auto over = [](const std::string& attrs) {
    return reread<CharRun>(R"({"len":1,"style":"[None]","over":)" + attrs + "}");
  };
  // The same 63 nulls are refused in direct reading too, but the message there speaks of fewer
  // elements in an array. Here it gives the 62 that fit.
  EXPECT_EQ(over(nulls(63)), "error: invalid length 63, expected 62 elements in sequence");
  // In the buffered copy a number may stand for the kind, counted from 0, so 3 selects manual.
  // Direct reading refuses the very same text with "expected variant identifier".
  EXPECT_EQ(over(R"({"kerning":[3,-20]})"),
            R"({"len":1,"style":"[None]","over":{"kerning":{"kind":"manual","value":-20.0}}})");
  // Kerning has four kinds, so 3 is the last index that is accepted. Leading has two, and there 2
  // is already outside the range. Reordering the kinds would change what such numbers mean.
  EXPECT_EQ(over(R"({"kerning":[4,null]})"),
            "error: invalid value: integer `4`, expected variant index 0 <= i < 4");
  EXPECT_EQ(over(R"({"leading":[2,null]})"),
            "error: invalid value: integer `2`, expected variant index 0 <= i < 2");
  EXPECT_EQ(over(R"({"kerning":["none",null,1]})"),
            "error: invalid length 3, expected 2 elements in sequence");
  // An empty object passes as the payload of a plain variant here, and the value is written back
  // as a simple string.
  EXPECT_EQ(over(R"({"capitalization":{"allCaps":{}}})"),
            R"({"len":1,"style":"[None]","over":{"capitalization":"allCaps"}})");
  // The explicit null has to survive the buffering and must not turn into an unset attribute. The
  // size moves in front of it because the output follows the declaration order and not the order
  // of the input.
  EXPECT_EQ(over(R"({"leadingAki":null,"size":12})"),
            R"({"len":1,"style":"[None]","over":{"size":12.0,"leadingAki":null}})");
}

TEST(FormatTextAttrs, ParaAttrsReading) {
  // Three attributes treat null as a value: paragraphKashidaWidth, startAt and kinsoku. An empty
  // kinsoku object is something else again, a record of five empty strings. In the case with two
  // wrong members the error names align although spaceAfter stands first in the text, so the first
  // fault reported follows the declaration order. shadingOffsets may be null as a whole, which
  // unsets it, but none of its four numbers may be.
  check_cases<ParaAttrs>({
      {"{}", "{}"},
      {"[]", "{}"},
      {R"(["left",null,12])", R"({"align":"left","leftIndent":12.0})"},
      {nulls(80), R"({"paragraphKashidaWidth":null,"startAt":null,"kinsoku":null})"},
      {nulls(82), "error: invalid length 82, expected fewer elements in array"},
      {R"({"dropCapLines":2.0})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"dropCapLines":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"dropCapLines":4294967295})", R"({"dropCapLines":4294967295})"},
      {R"({"align":null})", "{}"},
      {R"({"hyphenate":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"listName":5})", "error: invalid type: integer `5`, expected a string"},
      {R"({"Align":"left","fontFamily":[true]})", "{}"},
      {R"({"spaceAfter":1,"align":"center"})", R"({"align":"center","spaceAfter":1.0})"},
      {R"({"spaceAfter":"left","align":5})", "error: invalid type: integer `5`, expected string or map"},
      {R"({"singleWordJustify":"justify"})",
       "error: unknown variant `justify`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, `rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
      {R"({"shadingOffsets":[1,2,3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"shadingOffsets":[1,2,3,4,5]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"shadingOffsets":[1,2,null,4]})", "error: invalid type: null, expected f64"},
      {R"({"shadingOffsets":null})", "{}"},
      {R"({"shadingOffsets":[1,2,3,4]})", R"({"shadingOffsets":[1.0,2.0,3.0,4.0]})"},
      {R"({"shadingOffsets":{}})", "error: invalid type: map, expected an array of length 4"},
      {R"({"kinsoku":null,"startAt":null,"paragraphKashidaWidth":null})",
       R"({"paragraphKashidaWidth":null,"startAt":null,"kinsoku":null})"},
      {R"({"startAt":0})", R"({"startAt":0})"},
      {R"({"kinsoku":{}})", R"({"kinsoku":{"name":"","noStart":"","noEnd":"","inseparable":"","hanging":""}})"},
      {R"({"kinsoku":5})", "error: invalid type: integer `5`, expected struct Kinsoku"},
      {R"({"tabs":{}})", "error: invalid type: map, expected a sequence"},
      {R"({"tabs":[]})", R"({"tabs":[]})"},
      {R"({"ruleAbove":5})", "error: invalid type: integer `5`, expected struct Rule"},
      {R"({"spanColumns":"single"})",
       R"(error: invalid type: string "single", expected adjacently tagged enum SpanColumns)"},
      {"true", "error: invalid type: boolean `true`, expected struct ParaAttrs"},
  });
}

// The pretty form of a set of paragraph attributes, as document.json holds it.
TEST(FormatTextAttrs, ParaAttrsPrettyForm) {
  ParaAttrs a;
  // The members are set here in another order than the one expected below, since the output
  // follows the declaration order. The two empty strings of the tab stop are not written, so only
  // its position and alignment appear. The empty nested style list is set and therefore written,
  // as [] on one line, while attributes that were not set leave no trace.
  a.shading_offsets = FourNumbers{0, 1.5, 0, 1.5};
  a.tabs = std::vector<TabStop>{TabStop{36, TabAlign::kLeft, "", ""}};
  a.nested_styles = std::vector<NestedStyle>{};
  a.align = Align::kCenter;
  EXPECT_EQ(json::encode_pretty(a).value(), R"({
  "align": "center",
  "nestedStyles": [],
  "tabs": [
    {
      "position": 36.0,
      "align": "left"
    }
  ],
  "shadingOffsets": [
    0.0,
    1.5,
    0.0,
    1.5
  ]
})");
  // A set with nothing in it stays on one line, without a break between the braces.
  EXPECT_EQ(json::encode_pretty(ParaAttrs{}).value(), "{}");
}

TEST(FormatTextAttrs, SubRecords) {
  // A nested style has a default for each member, so {} and [] read alike and the full record is
  // written. The until value carries its payload under the name chars, and only the kind chars
  // needs one: tab takes null there but refuses "x". The order of kind and payload in the text
  // does not matter. A fifth array element is refused.
  check_cases<NestedStyle>({
      {"{}", R"({"style":"","through":true,"count":1,"until":{"kind":"words"}})"},
      {"[]", R"({"style":"","through":true,"count":1,"until":{"kind":"words"}})"},
      {R"(["Bold",false])", R"({"style":"Bold","through":false,"count":1,"until":{"kind":"words"}})"},
      {R"(["Bold",true,1,{"kind":"words"},5])", "error: invalid length 5, expected fewer elements in array"},
      {R"({"count":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"count":2.0})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"until":"words"})",
       R"(error: invalid type: string "words", expected adjacently tagged enum NestedUntil)"},
      {R"({"until":{"kind":"chars"}})", "error: missing field `chars`"},
      {R"({"until":{"chars":".;","kind":"chars"}})",
       R"({"style":"","through":true,"count":1,"until":{"kind":"chars","chars":".;"}})"},
      {R"({"until":{"kind":"tab","chars":null}})",
       R"({"style":"","through":true,"count":1,"until":{"kind":"tab"}})"},
      {R"({"until":{"kind":"tab","chars":"x"}})",
       R"(error: invalid type: string "x", expected unit variant NestedUntil::Tab)"},
      {R"({"until":{"chars":5,"kind":"chars"}})", "error: invalid type: integer `5`, expected a string"},
      {"5", "error: invalid type: integer `5`, expected struct NestedStyle"},
  });
  // A count of 0 lines is read and written as it stands; only values outside the u32 range are
  // refused.
  check_cases<NestedLineStyle>({
      {R"(["Bold"])", R"({"style":"Bold","lines":1})"},
      {R"({"lines":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"lines":0})", R"({"style":"","lines":0})"},
  });
  check_cases<GrepStyle>({
      {R"({"pattern":"[0-9]+"})", R"({"style":"","pattern":"[0-9]+"})"},
      {R"(["a","b","c"])", "error: invalid length 3, expected fewer elements in array"},
  });
  // The position is the one required member, so [36] is enough and [] fails at position 0. The two
  // strings behind the alignment are written only when they hold something: the fourth element ""
  // in the third case disappears, while the leader "." stays.
  check_cases<TabStop>({
      {R"({"position":72})", R"({"position":72.0,"align":"left"})"},
      {"[36]", R"({"position":36.0,"align":"left"})"},
      {R"([36,"right",".",""])", R"({"position":36.0,"align":"right","leader":"."})"},
      {"[]", "error: invalid length 0, expected struct TabStop with 4 elements"},
      {R"({"align":"right"})", "error: missing field `position`"},
      {R"({"position":"72"})", R"(error: invalid type: string "72", expected f64)"},
      {R"({"position":10,"note":[1,2]})", R"({"position":10.0,"align":"left"})"},
  });
  // A rule is a complete record: [true,2] sets the first two of eight members and the rest are
  // written with their defaults. Its flag refuses null, whereas the flags of an override set take
  // null as unset.
  check_cases<Rule>({
      {"{}",
       R"({"on":false,"weight":1.0,"color":"Text Color","tint":1.0,"columnWidth":true,"offset":0.0,)"
       R"("leftIndent":0.0,"rightIndent":0.0})"},
      {"[true,2]",
       R"({"on":true,"weight":2.0,"color":"Text Color","tint":1.0,"columnWidth":true,"offset":0.0,)"
       R"("leftIndent":0.0,"rightIndent":0.0})"},
      {R"([false,1,"c",1,true,0,0,0,0])", "error: invalid length 9, expected fewer elements in array"},
      {R"({"on":null})", "error: invalid type: null, expected a boolean"},
  });
  // The count belongs to the kind span alone and is required there. The kind single refuses even a
  // 0, because any number counts as a payload.
  check_cases<SpanColumns>({
      {R"(["span",3])", R"({"kind":"span","columns":3})"},
      {R"({"columns":3,"kind":"span"})", R"({"kind":"span","columns":3})"},
      {R"({"kind":"span"})", "error: missing field `columns`"},
      {R"(["single",0])", "error: invalid type: integer `0`, expected unit variant SpanColumns::Single"},
      {R"({"kind":"span","columns":2.5})", "error: invalid type: floating point `2.5`, expected u32"},
      {R"({"kind":"single"})", R"({"kind":"single"})"},
  });
  // The second array element is noStart, and characters outside ASCII are written as they are,
  // without escapes. The key "NoStart" is skipped because of its case, so the result is a record
  // of empty strings.
  check_cases<Kinsoku>({
      {R"(["Custom","。"])", R"({"name":"Custom","noStart":"。","noEnd":"","inseparable":"","hanging":""})"},
      {R"({"NoStart":"x"})", R"({"name":"","noStart":"","noEnd":"","inseparable":"","hanging":""})"},
  });
}

// The readers behind set-by-key are these descriptions: one reader per record.
TEST(FormatTextAttrs, ValueReadersShareTheDescriptions) {
  // These readers take a value that is already parsed. The expected messages are the ones the
  // record cases in SubRecords use, without the "error: " prefix, so a change to a record's
  // reading has to show up in both places.
  auto v = json::parse(R"([{"until": {"kind":"tab","chars":"x"}}])").value();
  EXPECT_EQ(read_nested_styles(v).error().message,
            R"(invalid type: string "x", expected unit variant NestedUntil::Tab)");
  // The outer array is the list of tab stops and the inner one a single stop in array form with no
  // elements, hence the missing element at position 0.
  EXPECT_EQ(read_tab_stops(json::parse("[[]]").value()).error().message,
            "invalid length 0, expected struct TabStop with 4 elements");
  EXPECT_EQ(read_rule(json::parse(R"({"tint":0.5})").value()).value().tint, 0.5f);
}

TEST(FormatTextAttrs, ResolvedRecords) {
  // Absent keys take the root defaults; null only where none is a value.
  EXPECT_EQ(json::decode_text<CharProps>("{}").value(), default_char_props());
  // The array form may also be empty, since each position of a resolved record falls back to its
  // default.
  EXPECT_EQ(json::decode_text<CharProps>("[]").value(), default_char_props());
  EXPECT_EQ(json::decode_text<ParaProps>("{}").value(), default_para_props());
  CharProps sized = default_char_props();
  sized.size = 18;
  sized.font_family = "Arial";
  // The key "font_family" is unknown and is skipped together with its value, so the 5 causes no
  // type error and "Arial" remains.
  EXPECT_EQ(json::decode_text<CharProps>(R"({"size":18,"fontFamily":"Arial","font_family":5})").value(),
            sized);
  // In a resolved record null does not mean unset: the font style at position 1 is a plain string
  // and refuses it.
  EXPECT_EQ(json::decode_text<CharProps>(R"(["Arial",null])").error().message,
            "invalid type: null, expected a string");
  // This attribute has an empty state, and that state is also its default, so null is accepted and
  // changes nothing.
  EXPECT_EQ(json::decode_text<CharProps>(R"({"leadingAki":null})").value(), default_char_props());
  // The array is one element too long, but its first null already fails as a font family, so the
  // length error does not come up.
  EXPECT_EQ(json::decode_text<CharProps>(nulls(63)).error().message,
            "invalid type: null, expected a string");
  EXPECT_EQ(json::decode_text<CharProps>("5").error().message,
            "invalid type: integer `5`, expected struct CharProps");
  EXPECT_EQ(json::decode_text<ParaProps>(R"({"startAt":1.5})").error().message,
            "invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(json::decode_text<ParaProps>(R"({"tabs":null})").error().message,
            "invalid type: null, expected a sequence");

  // Written text keeps the declaration order of the attribute table, every
  // key present, none as null.
  std::string text = json::encode_compact(default_char_props()).value();
  std::size_t at = 0;
  for (const AttrInfo& row : kCharAttrTable) {
    // Each search starts where the last key was found, so a key written earlier than its row in
    // the table is not found again and the test stops with the name of that key. Checking for
    // presence alone would let a changed order pass.
    std::size_t found = text.find("\"" + std::string(row.doc_key) + "\":", at);
    ASSERT_NE(found, std::string::npos) << row.doc_key;
    at = found;
  }
  // The first 60 characters end just behind "size": and so leave out the number itself.
  EXPECT_EQ(text.substr(0, 60), R"({"fontFamily":"Source Serif 4","fontStyle":"Regular","size":)");
  // Attributes with an empty state are written with null here, as startAt is below, and are not
  // left out.
  EXPECT_NE(text.find(R"("leadingAki":null,"trailingAki":null)"), std::string::npos);
  std::string para = json::encode_compact(default_para_props()).value();
  EXPECT_TRUE(para.starts_with(R"({"align":"left","direction":"leftToRight",)")) << para;
  EXPECT_NE(para.find(R"("startAt":null)"), std::string::npos);
  // Write then read gives the record back.
  EXPECT_EQ(json::decode_text<ParaProps>(para).value(), default_para_props());
}

// An override set made from a resolved record sets everything, so applying
// it over any record gives that resolved record back.
TEST(FormatTextAttrs, OverridesFromResolvedRecords) {
  CharProps chars = json::decode_text<CharProps>(R"({"size":18,"kerning":{"kind":"manual","value":-5}})").value();
  ParaProps para = json::decode_text<ParaProps>(R"({"kinsoku":{"name":"K"},"tabs":[[36]]})").value();
  CharAttrs char_over = char_attrs_from_props(chars);
  ParaAttrs para_over = para_attrs_from_props(para);
  // The counts equal the full number of attributes, 62 and 81, so attributes that hold none are
  // counted as set too. A new attribute changes these numbers.
  EXPECT_EQ(count_char_attrs(char_over), 62u);
  EXPECT_EQ(count_para_attrs(para_over), 81u);
  // A none stays an explicit none.
  EXPECT_EQ(json::encode_compact(char_over).value().find(R"("leadingAki":null)") != std::string::npos, true);
  CharProps other = default_char_props();
  other.size = 3;
  // The record from which the overrides were made has no leadingAki, so applying them must clear
  // this 4. If none were treated as unset, the 4 would stay and the comparison below would fail.
  // The start number 9 further down plays the same part for paragraphs.
  other.leading_aki = 4;
  apply_char_attrs(other, char_over);
  EXPECT_EQ(other, chars);
  ParaProps other_para = default_para_props();
  other_para.start_at = 9;
  apply_para_attrs(other_para, para_over);
  EXPECT_EQ(other_para, para);
  // Without a record to start from the result is an empty set and not one filled with defaults.
  EXPECT_TRUE(char_attrs_is_empty(char_attrs_from_props(std::nullopt)));
  EXPECT_TRUE(para_attrs_is_empty(para_attrs_from_props(std::nullopt)));
}

// The array form: 80 elements in the positions other programs write
// (listSeparator at 61), the 81 this program wrote before (numberCharStyle
// at 61, the rest one further on), and nothing longer.
TEST(FormatTextAttrs, ParagraphArrayFormPositions) {
  // Builds an array of n nulls with one text at the given position. Nearly all positions stay
  // unset that way, so the outcome depends on the length and on the one place that was filled.
  auto array_of = [](std::size_t n, std::size_t at, const char* text) {
    json::Value a = json::Value::empty_array();
    for (std::size_t i = 0; i < n; ++i) a.push(i == at ? json::Value(text) : json::Value());
    return a;
  };
  // Reads from a parsed value instead of text. An array that is too long still gets the same
  // message here as in direct reading.
  auto read = [](json::Value v) { return json::read_from_value<ParaAttrs>(std::move(v)); };

  // The length decides the layout. With 80 elements position 61 is the list separator, and
  // numberCharStyle has no place at all, so it must come out unset.
  auto eighty = read(array_of(80, 61, ";"));
  ASSERT_TRUE(eighty) << eighty.error().message;
  EXPECT_EQ(eighty->list_separator, ";");
  EXPECT_FALSE(eighty->number_char_style);
  auto borders = read(array_of(80, 79, "x"));
  ASSERT_FALSE(borders);  // position 79 is borderOffsets, four numbers
  // The error serves to identify the field: a string at the last position is refused because four
  // numbers are expected there. If the positions had shifted, another message or none would
  // appear.
  EXPECT_EQ(borders.error().message, "invalid type: string \"x\", expected an array of length 4");

  json::Value earlier = array_of(81, 61, "Label");
  // With 81 elements position 61 holds numberCharStyle and the separator moves to 62. Both are
  // filled with different texts, so a mix-up of the two layouts shows in the checks below.
  earlier.as_array()->at(62) = json::Value(";");
  auto eighty_one = read(std::move(earlier));
  ASSERT_TRUE(eighty_one) << eighty_one.error().message;
  EXPECT_EQ(eighty_one->number_char_style, "Label");
  EXPECT_EQ(eighty_one->list_separator, ";");

  // "left" is a valid alignment at position 0, so nothing but the length can cause the refusal.
  auto longer = read(array_of(82, 0, "left"));
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().message, "invalid length 82, expected fewer elements in array");

  // The object form writes numberCharStyle after the other 80 keys.
  ParaAttrs set;
  // This member is set before the border tint but has to be written after it. In the array form of
  // 81 elements it stands at position 61, so the order of the object form and the array positions
  // must not be taken for one another.
  set.number_char_style = "Label";
  set.border_tint = 0.5f;
  const std::string text = json::encode_compact(set).value();
  EXPECT_EQ(text, R"({"borderTint":0.5,"numberCharStyle":"Label"})");
}

}  // namespace
}  // namespace qw::doc::test
