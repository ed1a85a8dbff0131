// Reading attribute values from JSON and setting attributes by key.
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/attr_set.hpp"

namespace qw::doc {
namespace {

// Pins down how JSON becomes attribute values, and the exact wording of the errors when it cannot.
// The tests go from readers of single values, through setters that find an attribute by its key
// and put that key before the error, to whole property records written and read back. `parse`
// turns a literal into a value, failing the test and going on with a default value if the literal
// is bad; `error_of` turns a result into text, so success and failure can be compared in one
// table.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

// Success becomes "<ok>", so a case that wrongly succeeds shows up as a plain text mismatch, and
// no error is read from a result that has none.
std::string error_of(const qw::Status& s) { return s ? std::string("<ok>") : s.error().message; }

// The same for results that carry a value; the value is dropped, as these checks are about the
// message.
template <class T>
std::string error_of(const Res<T>& r) {
  return r ? std::string("<ok>") : r.error().message;
}

TEST(EnumReading, PlainEnumerations) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: reads as allCaps
  };
  // A variant is written as its bare name or as a map with that name as its single key and null as
  // the value. Names are matched with their case, and a map with no key or with two is refused
  // before any name is looked up.
  const Case cases[] = {
      {R"("allCaps")", nullptr},
      {R"({"allCaps": null})", nullptr},
      {R"("AllCaps")",
       "unknown variant `AllCaps`, expected one of `normal`, `allCaps`, `smallCaps`, "
       "`openTypeAllSmallCaps`"},
      {R"({"allCaps": true})", "invalid type: boolean `true`, expected unit"},
      {R"({"allCaps": {}})", "invalid type: map, expected unit"},
      {R"({"bogus": 1})",
       "unknown variant `bogus`, expected one of `normal`, `allCaps`, `smallCaps`, "
       "`openTypeAllSmallCaps`"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"allCaps": null, "smallCaps": null})",
       "invalid value: map, expected map with a single key"},
      {"3", "invalid type: integer `3`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
      {R"(["allCaps"])", "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    auto r = read_enum<Capitalization>(parse(c.json));
    if (c.error) {
      EXPECT_EQ(error_of(r), c.error) << c.json;
    } else {
      EXPECT_EQ(r.value(), Capitalization::kAllCaps) << c.json;
    }
  }
  // With two variants the message joins them with "or"; longer lists, as above, begin with "one
  // of".
  EXPECT_EQ(error_of(read_enum<TextDirection>(parse(R"("LeftToRight")"))),
            "unknown variant `LeftToRight`, expected `leftToRight` or `rightToLeft`");
  // An empty string is a name like another, and simply unknown.
  EXPECT_EQ(error_of(read_enum<TextDirection>(parse(R"("")"))),
            "unknown variant ``, expected `leftToRight` or `rightToLeft`");
}

// Kinds that may carry content are written as a map with `kind` and a content member, or as an
// array of the kind followed by its content. The content member's name depends on the type:
// `value`, `columns` or `chars`.
TEST(EnumReading, TaggedEnumerations) {
  EXPECT_EQ(read_kerning(parse(R"({"kind": "manual", "value": -20})")).value(),
            Kerning::manual(-20));
  // The content comes before its kind here, so the reader cannot depend on the order of the
  // members.
  EXPECT_EQ(read_leading(parse(R"({"value": 14.4, "kind": "points"})")).value(),
            Leading::points(14.4));
  // A kind without content accepts null in its place, and the next case passes over a member it
  // does not know.
  EXPECT_EQ(read_kerning(parse(R"({"kind": "metrics", "value": null})")).value(),
            Kerning::metrics());
  EXPECT_EQ(read_kerning(parse(R"({"kind": "metrics", "other": 5})")).value(), Kerning::metrics());
  // The kind itself may take the single-key map form of a plain enumeration.
  EXPECT_EQ(read_kerning(parse(R"({"kind": {"metrics": null}})")).value(), Kerning::metrics());
  EXPECT_EQ(read_span_columns(parse(R"(["span", 2])")).value(), SpanColumns::span(2));
  EXPECT_EQ(read_span_columns(parse(R"(["single", null])")).value(), SpanColumns::single());
  EXPECT_EQ(read_span_columns(parse(R"({"kind": "split", "columns": 3})")).value(),
            SpanColumns::split(3));
  EXPECT_EQ(read_leading(parse(R"(["points", 12])")).value(), Leading::points(12));
  const NestedUntil chars =
      read_nested_styles(parse(R"([{"style": "B", "until": {"kind": "chars", "chars": ".,;"}}])")).value().at(0).until;
  EXPECT_EQ(chars.kind, NestedUntil::Kind::kChars);
  EXPECT_EQ(chars.chars, ".,;");

  struct Case {
    const char* json;
    const char* error;
  };
  // A content member that is missing and one that is null fail differently: the first is a missing
  // field, the second a wrong type. In the last case the kind is judged before the null behind it.
  const Case kerning_errors[] = {
      {R"({"kind": "manual"})", "missing field `value`"},
      {R"({"value": 5})", "missing field `kind`"},
      {R"({"kind": "optical", "value": 3})",
       "invalid type: integer `3`, expected unit variant Kerning::Optical"},
      {R"("metrics")", "invalid type: string \"metrics\", expected adjacently tagged enum Kerning"},
      {R"({"kind": "Metrics"})",
       "unknown variant `Metrics`, expected one of `metrics`, `optical`, `none`, `manual`"},
      {R"({"kind": "manual", "value": null})", "invalid type: null, expected f64"},
      {R"([0, null])", "invalid type: integer `0`, expected variant identifier"},
  };
  for (const Case& c : kerning_errors) EXPECT_EQ(error_of(read_kerning(parse(c.json))), c.error) << c.json;
  // An array that is too short is reported with the type it should have been; one that is too
  // long, with a message about fewer elements.
  EXPECT_EQ(error_of(read_leading(parse(R"(["points"])"))),
            "invalid length 1, expected adjacently tagged enum Leading");
  EXPECT_EQ(error_of(read_leading(parse(R"([])"))),
            "invalid length 0, expected adjacently tagged enum Leading");
  EXPECT_EQ(error_of(read_leading(parse(R"(["points", 12, 0])"))),
            "invalid length 3, expected fewer elements in array");
  // A whole number outside the range is an invalid value, while a fraction is an invalid type.
  EXPECT_EQ(error_of(read_span_columns(parse(R"(["span", -1])"))),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(error_of(read_span_columns(parse(R"(["span", 2.5])"))),
            "invalid type: floating point `2.5`, expected u32");
  EXPECT_EQ(error_of(read_nested_styles(parse(R"([{"until": {"kind": "words", "chars": "x"}}])"))),
            "invalid type: string \"x\", expected unit variant NestedUntil::Words");
}

// A variant without content names itself in the error with its first
// letter raised, the rest of its name as it is.
TEST(RecordReading, ContentGivenToAVariantWithoutContent) {
  // The first of each pair is the name in JSON, the second the name the error shows;
  // "forcedLineBreak" becomes "ForcedLineBreak", with its inner capitals kept.
  const std::pair<const char*, const char*> until[] = {
      {"sentences", "Sentences"},
      {"characters", "Characters"},
      {"letters", "Letters"},
      {"digits", "Digits"},
      {"tab", "Tab"},
      {"forcedLineBreak", "ForcedLineBreak"},
      {"emSpace", "EmSpace"},
      {"enSpace", "EnSpace"},
      {"dropcap", "Dropcap"},
  };
  // The doubled braces are fmt's escapes for single ones: for "tab" the text parsed is [{"until":
  // {"kind": "tab", "chars": "x"}}]. The style can be left out because nested styles have defaults
  // for their members.
  for (const auto& [kind, shown] : until)
    EXPECT_EQ(
        error_of(read_nested_styles(parse(fmt::format(R"([{{"until": {{"kind": "{}", "chars": "x"}}}}])", kind)))),
        fmt::format("invalid type: string \"x\", expected unit variant NestedUntil::{}", shown))
        << kind;
  // The array form obeys the same rule: the 2 stands where content would be, and `single` takes
  // none.
  EXPECT_EQ(error_of(read_span_columns(parse(R"(["single", 2])"))),
            "invalid type: integer `2`, expected unit variant SpanColumns::Single");
}

TEST(RecordReading, RulesKinsokuAndElementRecords) {
  // A member a rule does not have is refused by name, where it was passed over.
  EXPECT_EQ(error_of(read_rule(parse(R"({"on": true, "extra": 1})"))),
            "unknown field `extra`, expected one of `on`, `weight`, `color`, `tint`, `columnWidth`, `offset`, "
            "`leftIndent`, `rightIndent`");
  // Tab stops are as strict about member names as rules are: the member is `align`, so `alignment`
  // is an error and does not silently leave the default alignment.
  EXPECT_EQ(error_of(read_tab_stops(parse(R"([{"position": 250, "alignment": "right"}])"))),
            "unknown field `alignment`, expected one of `position`, `align`, `leader`, `alignOn`");
  // Members left out take the defaults of `Rule`, not those of any paragraph.
  const Rule rule = read_rule(parse(R"({"on": true})")).value();
  EXPECT_TRUE(rule.on);
  EXPECT_EQ(rule.color, "Text Color");
  // A record can also be an array in member order: true goes to `on`, 2 to `weight`, and the rest
  // keep their defaults.
  EXPECT_EQ(read_rule(parse(R"([true, 2])")).value().weight, 2);
  // Nine elements are one more than a rule has members.
  EXPECT_EQ(error_of(read_rule(parse(R"([false, 1, "c", 1, true, 0, 0, 0, 9])"))),
            "invalid length 9, expected fewer elements in array");
  EXPECT_EQ(error_of(read_rule(parse(R"("x")"))), "invalid type: string \"x\", expected struct Rule");
  EXPECT_EQ(error_of(read_rule(parse(R"({"on": "yes"})"))),
            "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(read_rule(rule_to_json(rule)).value(), rule);
  // Even a default rule is written with all eight members, so a reader need not know the defaults.
  EXPECT_EQ(rule_to_json(Rule{}).size(), 8u);

  // Five strings fill the record in order, so the last one, "d", must land in `hanging`.
  const Kinsoku k = read_kinsoku(parse(R"(["Hard", "a", "b", "c", "d"])")).value();
  EXPECT_EQ(k.hanging, "d");
  EXPECT_EQ(error_of(read_kinsoku(parse("3"))), "invalid type: integer `3`, expected struct Kinsoku");

  // Style and the flag after it are given; the count falls back to 1 and the end condition to
  // words.
  const NestedStyle ns = read_nested_styles(parse(R"([["Bold", false]])")).value().at(0);
  EXPECT_EQ(ns.count, 1u);
  EXPECT_EQ(ns.until.kind, NestedUntil::Kind::kWords);
  EXPECT_EQ(read_nested_styles(parse("[{}]")).value(), std::vector<NestedStyle>{NestedStyle{}});
  // Unlike a nested style, a tab stop has a member without a default, its position. An empty array
  // and a map without `position` therefore both fail, each in its own words.
  EXPECT_EQ(error_of(read_tab_stops(parse("[[]]"))), "invalid length 0, expected struct TabStop with 4 elements");
  EXPECT_EQ(error_of(read_tab_stops(parse(R"([{"align": "right"}])"))), "missing field `position`");
  // The leader is not given and reads as empty.
  EXPECT_EQ(read_tab_stops(parse(R"([{"position": 36, "align": "char", "alignOn": "."}])")).value(),
            (std::vector<TabStop>{TabStop{36, TabAlign::kChar, "", "."}}));
  EXPECT_EQ(error_of(read_tab_stops(parse("{}"))), "invalid type: map, expected a sequence");
  EXPECT_EQ(error_of(read_grep_styles(parse(R"([{"style": 1}])"))),
            "invalid type: integer `1`, expected a string");
}

TEST(RecordReading, NumbersAndCounts) {
  // An integer is accepted where a floating-point number is wanted, but a numeral in a string is
  // not.
  EXPECT_EQ(read_f64(json::Value(3)).value(), 3.0);
  EXPECT_EQ(error_of(read_f64(json::Value("3"))),
            "invalid type: string \"3\", expected f64");
  EXPECT_EQ(read_u32(json::Value(7)).value(), 7u);
  // 4294967296 is 2 to the 32nd, one past the largest u32; it must be refused and not wrap round
  // to 0.
  EXPECT_EQ(error_of(read_u32(json::Value(std::uint64_t{4294967296}))),
            "invalid value: integer `4294967296`, expected u32");
}

// Null is unset; anything else must read as the value, so a wrong type is
// an error and never taken as unset.
TEST(RecordReading, OptionalValues) {
  EXPECT_EQ(read_optional_number(json::Value()).value(), std::nullopt);
  EXPECT_EQ(read_optional_number(json::Value(2)).value(), 2.0);
  EXPECT_EQ(read_optional_number(json::Value(2.5)).value(), 2.5);
  EXPECT_EQ(error_of(read_optional_number(json::Value(true))), "invalid type: boolean `true`, expected f64");

  EXPECT_EQ(read_optional_count(json::Value()).value(), std::nullopt);
  EXPECT_EQ(read_optional_count(json::Value(4)).value(), 4u);
  EXPECT_EQ(error_of(read_optional_count(json::Value(-1))), "invalid value: integer `-1`, expected u32");

  EXPECT_EQ(read_optional_kinsoku(json::Value()).value(), std::nullopt);
  // `value()` opens the result, and the arrow then reaches through the optional inside it.
  EXPECT_EQ(read_optional_kinsoku(parse(R"(["Soft", "a", "b", "c", "d"])")).value()->name, "Soft");
  EXPECT_EQ(error_of(read_optional_kinsoku(parse("3"))), "invalid type: integer `3`, expected struct Kinsoku");
}

TEST(SetCharAttr, KeysValuesAndErrors) {
  CharAttrs a;
  // Case and underscores do not matter in a key, so all three spellings reach `size`.
  for (const char* key : {"Size", "SIZE", "s_i_z_e"}) {
    // A new set for each spelling, so that a value stored by one pass cannot hide the failure of
    // the next.
    CharAttrs x;
    ASSERT_TRUE(set_char_attr_by_key(x, key, json::Value(12)).has_value()) << key;
    EXPECT_EQ(x.size, 12.0);
  }
  // Only the first 33 characters are compared, which is the message up to and including "; ", so
  // the advice that follows can vary. A hyphen, unlike an underscore, is not passed over in a key.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "font-family", json::Value("X"))).substr(0, 33),
            "unknown attribute `font-family`; ");
  // The suggestion is given in the spelling used in documents, `fontFamily`, although the key was
  // typed with an underscore.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "font_famly", json::Value("X"))),
            "unknown attribute `font_famly`; did you mean `fontFamily`?");
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "size", json::Value(true))),
            "size: invalid type: boolean `true`, expected f64");
  // A count must be written as an integer; 3.0 is refused though it has no fraction.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "jidori", json::Value(3.0))),
            "jidori: invalid type: floating point `3.0`, expected u32");
  // A count its type cannot hold is refused in the reader's words; one it
  // holds past the attribute's range, by the range.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "jidori", json::Value(-1))), "jidori: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "jidori", json::Value(101))), "jidori: must be from 0 to 100, not 101");
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "digits", json::Value("Native"))),
            "digits: unknown variant `Native`, expected one of `default`, `arabic`, `hindi`, "
            "`farsi`, `native`");
  // Leading is a number of points or {kind, value}, said so in those terms.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "leading", json::Value("12pt"))),
            "leading: must be a number of points or {kind, value} ({\"kind\": \"auto\"} or {\"kind\": \"points\", "
            "\"value\": 12}), not \"12pt\"");
  // Here an unknown member is an error, whereas reading kerning directly passed one over.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "leading", parse(R"({"kind": "auto", "size": 3})"))),
            "leading: unknown field `size`, expected `kind` or `value`");
  // The same set went through all the failing calls above, so one check at the end covers them
  // together.
  EXPECT_TRUE(char_attrs_is_empty(a));  // failures change nothing

  // The attribute is a float, so the expected value must be 0.3f; the double 0.3 is a different
  // number.
  ASSERT_TRUE(set_char_attr_by_key(a, "fill_tint", json::Value(0.3)).has_value());
  EXPECT_EQ(a.fill_tint, 0.3f);
  ASSERT_TRUE(set_char_attr_by_key(a, "underlineWeight", json::Value(2)).has_value());
  EXPECT_EQ(a.underline_weight, AutoNumber{2.0});
  // Through the setter null takes the override away. In the sets themselves automatic is a
  // separate state, held as an empty inner value.
  ASSERT_TRUE(set_char_attr_by_key(a, "underline_weight", json::Value()).has_value());
  EXPECT_FALSE(a.underline_weight.has_value());  // cleared, not automatic

  ASSERT_TRUE(set_char_attr_by_key(a, "conditions", parse(R"(["Print"])")).has_value());
  // The first element is good and the second is not. The list already stored must stay whole, so
  // "Web" may not slip in before the error is found.
  EXPECT_EQ(error_of(set_char_attr_by_key(a, "conditions", parse(R"(["Web", 3])"))),
            "conditions: invalid type: integer `3`, expected a string");
  EXPECT_EQ(a.conditions, TextList{"Print"});
  ASSERT_TRUE(set_char_attr_by_key(a, "kerning", parse(R"({"kind": "optical"})")).has_value());
  EXPECT_EQ(a.kerning, Kerning::optical());
  // The tint, the conditions and the kerning remain; the underline weight was set and then
  // cleared, so it no longer counts.
  EXPECT_EQ(count_char_attrs(a), 3u);
  // A bare number is the short form of leading in points.
  ASSERT_TRUE(set_char_attr_by_key(a, "leading", json::Value(12)).has_value());
  EXPECT_EQ(a.leading, Leading::points(12));
}

TEST(SetParaAttr, KeysValuesAndErrors) {
  ParaAttrs a;
  for (const char* key : {"SpaceBefore", "space_before", "SPACEBEFORE"}) {
    ParaAttrs x;
    ASSERT_TRUE(set_para_attr_by_key(x, key, json::Value(6)).has_value()) << key;
    EXPECT_EQ(x.space_before, 6.0);
  }
  // A key that is only the beginning of a name is not accepted as that name, but it does lead to a
  // suggestion.
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "space", json::Value(1))),
            "unknown attribute `space`; did you mean `spaceBefore`?");
  // The error begins with the key as the caller typed it, not with its document spelling.
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "left_indent", json::Value("12"))),
            "left_indent: invalid type: string \"12\", expected f64");
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "keep_first", json::Value(2.0))),
            "keep_first: invalid type: floating point `2.0`, expected u32");
  // The four borders need exactly four numbers: three and five both fail, with different messages.
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "border_weights", parse("[1, 1, 1]"))),
            "border_weights: invalid length 3, expected an array of length 4");
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "border_weights", parse("[1, 1, 1, 1, 1]"))),
            "border_weights: invalid length 5, expected fewer elements in array");
  EXPECT_EQ(error_of(set_para_attr_by_key(a, "kinsoku_hang", json::Value("Regular"))),
            "kinsoku_hang: unknown variant `Regular`, expected one of `none`, `regular`, `force`");
  // None of the refused values above may leave a trace in the set.
  EXPECT_TRUE(para_attrs_is_empty(a));

  ASSERT_TRUE(set_para_attr_by_key(a, "border_weights", parse("[0.5, 0.5, 0.5, 0.5]")).has_value());
  EXPECT_EQ(a.border_weights, (FourNumbers{0.5, 0.5, 0.5, 0.5}));
  ASSERT_TRUE(set_para_attr_by_key(a, "start_at", json::Value(3)).has_value());
  EXPECT_EQ(a.start_at, std::optional<std::uint32_t>{3});
  // Null withdraws the number set just before. Had it meant "none", the outer optional would still
  // be engaged.
  ASSERT_TRUE(set_para_attr_by_key(a, "start_at", json::Value()).has_value());
  EXPECT_FALSE(a.start_at.has_value());  // unset, not none
  // An empty array, unlike null for the start number, is a value: the attribute is set, to no tab
  // stops at all.
  ASSERT_TRUE(set_para_attr_by_key(a, "tabs", parse("[]")).has_value());
  ASSERT_TRUE(a.tabs.has_value());
  EXPECT_TRUE(a.tabs->empty());
  ASSERT_TRUE(set_para_attr_by_key(a, "kinsoku_hang", parse(R"({"regular": null})")).has_value());
  EXPECT_EQ(a.kinsoku_hang, KinsokuHang::kRegular);
  ASSERT_TRUE(set_para_attr_by_key(a, "shading_tint", json::Value(0.3)).has_value());
  EXPECT_EQ(a.shading_tint, 0.3f);
  // A name alone is enough for a kinsoku record. The attribute is optional twice over, hence the
  // star for "set" and the arrow for "not none".
  ASSERT_TRUE(set_para_attr_by_key(a, "kinsoku", parse(R"({"name": "Soft"})")).has_value());
  EXPECT_EQ((*a.kinsoku)->name, "Soft");
  ASSERT_TRUE(set_para_attr_by_key(a, "span_columns", parse(R"(["split", 2])")).has_value());
  EXPECT_EQ(a.span_columns, SpanColumns::split(2));
}

// A rule is stored whole in the set, so when only some members are given the others must come from
// somewhere: from the rule in `base`, if one is passed. Otherwise turning a rule on would also
// reset its colour, tint and offset.
TEST(SetParaAttr, PartialRuleKeepsTheCurrentRule) {
  ParaProps base = default_para_props();
  // These three are given values that the JSON below does not mention, so they show whether the
  // base was used.
  base.rule_below.color = "Blue";
  base.rule_below.tint = 0.5f;
  base.rule_below.offset = 3;
  ParaAttrs a;
  ASSERT_TRUE(set_para_attr_with_base(a, "rule_below", parse(R"({"on": true, "weight": 2})"), base)
                  .has_value());
  const Rule& r = *a.rule_below;
  EXPECT_TRUE(r.on);
  EXPECT_EQ(r.weight, 2);
  EXPECT_EQ(r.color, "Blue");
  EXPECT_EQ(r.tint, 0.5f);
  EXPECT_EQ(r.offset, 3);

  // Names inside a rule are matched exactly, so `On` is refused, although case does not matter in
  // the attribute's own key. Both failures must leave `b` empty.
  ParaAttrs b;
  EXPECT_EQ(error_of(set_para_attr_with_base(b, "rule_below", parse(R"({"On": true})"), base)),
            "rule_below: unknown rule field `On`");
  EXPECT_EQ(error_of(set_para_attr_with_base(b, "rule_below", parse(R"({"on": "x"})"), base)),
            "rule_below: invalid type: string \"x\", expected a boolean");
  EXPECT_TRUE(para_attrs_is_empty(b));

  // Without the base, missing members come from the root rule.
  ASSERT_TRUE(set_para_attr_by_key(b, "rule_below", parse(R"({"on": true})")).has_value());
  EXPECT_EQ((*b.rule_below).color, "Text Color");
  // The setter with a base also takes the document spelling of the key and the array form of a
  // rule.
  ASSERT_TRUE(set_para_attr_with_base(b, "ruleAbove", parse("[true]"), base).has_value());
  EXPECT_EQ((*b.rule_above).color, "Text Color");
}

// Records are written to JSON and read back, and must come out equal. The values are chosen to
// pass through the harder forms: tagged kinds, lists, optional values and floats.
TEST(PropsJson, RoundTrip) {
  CharProps c = default_char_props();
  c.kerning = Kerning::manual(-5);
  c.leading = Leading::points(14);
  c.otf_features = {"smcp"};
  c.leading_aki = 0.25;
  const json::Value cj = char_props_to_json(c);
  EXPECT_EQ(cj["fontFamily"], json::Value("Source Serif 4"));
  EXPECT_TRUE(cj["trailingAki"].is_null());
  EXPECT_EQ(char_props_from_json(cj).value(), c);

  ParaProps p = default_para_props();
  p.tabs = {{36, TabAlign::kRight, ".", ""}};
  p.kinsoku = Kinsoku{"Hard", "a", "b", "c", "d"};
  p.start_at = 4;
  p.nested_styles = {{"Bold", false, 2, NestedUntil{NestedUntil::Kind::kChars, ":"}}};
  p.shading_tint = 0.3f;
  const json::Value pj = para_props_to_json(p);
  EXPECT_EQ(pj["singleWordJustify"], json::Value("fullyJustified"));
  EXPECT_EQ(para_props_from_json(pj).value(), p);

  // Missing keys take the root defaults.
  const ParaProps partial = para_props_from_json(parse(R"({"align": "center"})")).value();
  EXPECT_EQ(partial.align, Align::kCenter);
  // The minimum word length was not in the JSON, so 5 is the root default.
  EXPECT_EQ(partial.hyph_min_word, 5u);
  // An empty array and an empty map both stand for "nothing given" and read as the defaults,
  // whereas null is not a record and is refused.
  EXPECT_EQ(para_props_from_json(parse("[]")).value(), default_para_props());
  EXPECT_EQ(char_props_from_json(parse("{}")).value(), default_char_props());
  EXPECT_EQ(error_of(para_props_from_json(parse("null"))),
            "invalid type: null, expected struct ParaProps");

  struct Case {
    const char* json;
    const char* error;  // nullptr: reads
  };
  // Null is accepted just where the property can be automatic, as for `leadingAki`; `size` and
  // `fontFamily` always hold a value. Keys of a record are matched exactly, so the wrong type
  // under `font_family` is never even read.
  const Case char_cases[] = {
      {R"({"font_family": 5})", nullptr},  // not a key of the record: skipped
      {R"({"leadingAki": null})", nullptr},
      {R"({"size": null})", "invalid type: null, expected f64"},
      {R"({"fontFamily": null})", "invalid type: null, expected a string"},
      {R"({"warichuLines": 3.0})", "invalid type: floating point `3.0`, expected u32"},
      {R"({"fillTint": "1"})", "invalid type: string \"1\", expected f32"},
      {R"(["Arial"])", nullptr},
  };
  for (const Case& c : char_cases)
    EXPECT_EQ(error_of(char_props_from_json(parse(c.json))), c.error ? c.error : "<ok>") << c.json;
  // The font family is the first property in the positional form.
  EXPECT_EQ(char_props_from_json(parse(R"(["Arial"])")).value().font_family, "Arial");
  // The positional form: the written values in declaration order.
  const json::Value written = char_props_to_json(default_char_props());
  json::Value positional = json::Value::empty_array();
  // Values are looked up by key but pushed in the order of the table, so this holds only while the
  // table and the positional reader agree on the order. Moving a row in one alone would put values
  // under the wrong properties.
  for (const AttrInfo& row : kCharAttrTable) positional.push(written[row.doc_key]);
  EXPECT_EQ(char_props_from_json(positional).value(), default_char_props());
  // There are 62 character properties, so one more element makes 63 and is refused.
  positional.push(json::Value("extra"));
  EXPECT_EQ(error_of(char_props_from_json(positional)),
            "invalid length 63, expected fewer elements in array");

  // Null clears the optional start number, but the tab list is not optional: no tabs are written
  // as an empty array.
  const Case para_cases[] = {
      {R"({"startAt": null})", nullptr},
      {R"({"startAt": 1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"kinsoku": {}})", nullptr},
      {R"({"tabs": null})", "invalid type: null, expected a sequence"},
      {R"({"shadingOffsets": [1, 2, 3]})", "invalid length 3, expected an array of length 4"},
      {R"({"singleWordJustify": "justify"})",
       "unknown variant `justify`, expected one of `left`, `center`, `right`, `leftJustified`, "
       "`centerJustified`, `rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`"},
  };
  for (const Case& c : para_cases)
    EXPECT_EQ(error_of(para_props_from_json(parse(c.json))), c.error ? c.error : "<ok>") << c.json;
  // An empty map means a kinsoku record with default members, not the absence of one; only null
  // stands for none.
  EXPECT_TRUE(para_props_from_json(parse(R"({"kinsoku": {}})")).value().kinsoku.has_value());
}

// Override sets write only what is set; none and automatic are null, so
// "set to nothing" and "not set" stay apart.
TEST(AttrsJson, OverrideSetsWriteOnlyTheSetKeys) {
  CharAttrs only_size;
  only_size.size = 9;
  // The integer 9 is stored as a floating-point number, so it is compared with 9.0.
  EXPECT_EQ(char_attrs_to_json(only_size), parse(R"({"size": 9.0})"));
  EXPECT_EQ(char_attrs_to_json(CharAttrs{}), parse("{}"));

  CharAttrs aki;
  aki.leading_aki = AutoNumber{};
  aki.trailing_aki = 0.5;
  const json::Value j = char_attrs_to_json(aki);
  // Finding the key comes first: it shows that automatic was written out as null and not left out.
  ASSERT_NE(j.find("leadingAki"), nullptr);
  EXPECT_TRUE(j["leadingAki"].is_null());
  EXPECT_EQ(j["trailingAki"], json::Value(0.5));
  EXPECT_EQ(j.size(), 2u);

  CharAttrs not_finite;
  // JSON has no form for infinity, so null is written in its place.
  not_finite.tracking = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(char_attrs_to_json(not_finite)["tracking"].is_null());
}

// The resolved paragraph record always carries all its keys; the optional
// ones are null when they hold nothing.
TEST(AttrsJson, ResolvedParagraphKeys) {
  ParaProps p = default_para_props();
  p.start_at.reset();
  p.tabs = {{36, TabAlign::kLeft, "", ""}};
  const json::Value j = para_props_to_json(p);
  // One key for each row of the table; the literal 81 below also makes a change to the table
  // itself show up here.
  EXPECT_EQ(j.size(), kParaAttrTable.size());
  EXPECT_EQ(j.size(), 81u);
  EXPECT_TRUE(j["startAt"].is_null());
  // Records inside the paragraph may be shorter than the paragraph's own: an empty leader is left
  // out of its tab stop.
  EXPECT_EQ(j["tabs"][0].find("leader"), nullptr);
  EXPECT_EQ(char_props_to_json(default_char_props()).size(), 62u);
}

TEST(AttrsJson, AlignmentNames) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: reads as center
  };
  // The list of names shared by the messages about unknown variants, kept apart so that the table
  // holds only their beginnings.
  const char* names = "expected one of `left`, `center`, `right`, `leftJustified`, `centerJustified`, "
                      "`rightJustified`, `fullyJustified`, `towardsSpine`, `awayFromSpine`";
  const Case cases[] = {
      {R"("center")", nullptr},
      {R"({"center": null})", nullptr},
      {R"("Center")", "unknown variant `Center`, "},
      {R"({"center": 1})", "invalid type: integer `1`, expected unit"},
      {R"({"center": null, "left": null})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {"1", "invalid type: integer `1`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
  };
  for (const Case& c : cases) {
    Res<Align> r = deserialize_align_from_json(parse(c.json));
    if (!c.error) {
      EXPECT_EQ(r.value(), Align::kCenter) << c.json;
      continue;
    }
    std::string expected = c.error;
    // Only messages about an unknown variant end with the list of names; the others are already
    // complete in the table.
    if (expected.starts_with("unknown")) expected += names;
    EXPECT_EQ(error_of(r), expected) << c.json;
  }
  // Each alignment is written to its name and read back. The cast relies on the enumerators
  // running from 0 without gaps, in the order of the names.
  for (std::size_t i = 0; i < EnumTraits<Align>::names.size(); ++i) {
    const Align a = static_cast<Align>(i);
    EXPECT_EQ(deserialize_align_from_json(json::Value(std::string(align_to_json_string(a)))).value(), a) << i;
  }
  // The round trip would still pass if two names were swapped for writing and reading alike, so
  // one name is also checked literally.
  EXPECT_EQ(align_to_json_string(Align::kAwayFromSpine), "awayFromSpine");
  EXPECT_FALSE(deserialize_align_from_json(json::Value("")).has_value());
}

}  // namespace
}  // namespace qw::doc
