// The text-side records: attribute tables, root defaults and the defaults
// of the story, style and long-document records.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <type_traits>

#include "qw/base/json_codec.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/composite_font.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"
#include "qw/doc/table.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {
namespace {

// lowerCamel to snake_case, the rule that links the two keys of a row.
std::string snake(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    // The cast matters because std::isupper is undefined for negative values, which a plain char
    // can hold. Each capital gets its own underscore, so "hScale" gives "h_scale" and two capitals
    // in a row would give two underscores.
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// Every attribute of a table is set by a caller under either of its keys
// (the document's and the setter's, which the snake rule links) and is
// then written under the document's key alone, with the value given (as
// the override set is saved); no two rows share a key. The values are the
// root defaults as they are written.
template <class Attrs, class Table, class Set, class Write>
void every_row_sets_and_writes_under_its_keys(const Table& table, const json::Value& defaults, Set set, Write write) {
  std::set<std::string_view> keys;
  for (const AttrInfo& row : table) {
    // The insert reports false when the key is already in the set, which is how a repeated row is
    // caught.
    EXPECT_TRUE(keys.insert(row.doc_key).second) << row.doc_key << " twice";
    EXPECT_EQ(row.setter_key, snake(row.doc_key)) << row.doc_key;
    const json::Value* value = defaults.find(row.doc_key);
    // A fatal failure is needed because the pointer is dereferenced below. It returns from this
    // helper, so the rows after the failing one are not looked at.
    ASSERT_TRUE(value) << row.doc_key << " is not written with the defaults";
    // The key checks above have already run for such a row; only setting and writing it back are
    // skipped.
    if (value->is_null()) continue;  // an automatic value, set by leaving it out
    // Two separate sets keep the keys independent: a setter that ignored one of them could not
    // hide behind the value stored through the other.
    Attrs by_doc_key, by_setter_key;
    ASSERT_TRUE(set(by_doc_key, row.doc_key, *value)) << row.doc_key;
    ASSERT_TRUE(set(by_setter_key, row.setter_key, *value)) << row.setter_key;
    EXPECT_EQ(by_doc_key, by_setter_key) << row.doc_key;
    // Comparing with an object of exactly one member also catches a setter that touches a second
    // attribute, or a writer that adds an unset one.
    EXPECT_EQ(write(by_doc_key), json::Value::object({{std::string(row.doc_key), *value}})) << row.doc_key;
  }
}

TEST(AttrTables, EveryCharacterAttributeIsSetAndWrittenUnderItsKeys) {
  // The lambdas give the character and paragraph functions one shape. The explicit bool keeps only
  // whether the setter succeeded and drops its error.
  every_row_sets_and_writes_under_its_keys<CharAttrs>(
      kCharAttrTable, char_props_to_json(default_char_props()),
      [](CharAttrs& a, std::string_view key, const json::Value& v) { return bool(set_char_attr_by_key(a, key, v)); },
      [](const CharAttrs& a) { return char_attrs_to_json(a); });
  std::size_t visited = 0;
  // The visitor receives the row and two member pointers, one into the override set and one into
  // the full properties; only the row is used here.
  for_each_char_attr([&](const AttrInfo& row, auto, auto) {
    EXPECT_EQ(row.doc_key, kCharAttrTable[visited].doc_key) << "visited out of the table's order";
    ++visited;
  });
  // The order check alone would pass if the walk stopped early, so the count has to match the
  // table's size as well.
  EXPECT_EQ(visited, kCharAttrTable.size());
}

TEST(AttrTables, EveryParagraphAttributeIsSetAndWrittenUnderItsKeys) {
  every_row_sets_and_writes_under_its_keys<ParaAttrs>(
      kParaAttrTable, para_props_to_json(default_para_props()),
      [](ParaAttrs& a, std::string_view key, const json::Value& v) { return bool(set_para_attr_by_key(a, key, v)); },
      [](const ParaAttrs& a) { return json::to_value(a); });
}

TEST(AttrTables, CharacterRootDefaults) {
  const CharProps d = default_char_props();
  EXPECT_EQ(d.font_family, "Source Serif 4");
  EXPECT_EQ(d.font_style, "Regular");
  EXPECT_EQ(d.size, 12);
  EXPECT_EQ(d.leading, Leading::automatic());
  EXPECT_EQ(d.kerning, Kerning::metrics());
  EXPECT_EQ(d.fill, "[Black]");
  EXPECT_EQ(d.stroke, "[None]");
  EXPECT_EQ(d.language, "English: USA");
  EXPECT_EQ(d.warichu_lines, 2u);
  EXPECT_EQ(d.warichu_size, 50);
  EXPECT_EQ(d.warichu_chars_before_break, 1u);
  EXPECT_EQ(d.warichu_chars_after_break, 1u);
  EXPECT_FALSE(d.underline_weight.has_value());  // automatic
  EXPECT_EQ(enum_name(d.character_alignment), "baseline");
  EXPECT_EQ(enum_name(d.change), "none");

  // Flags: only ligatures and allowKashidas are on. Tints, both scales and
  // strokeWeight are 1, warichuSize 50; every other number is 0.
  const std::set<std::string_view> true_flags{"ligatures", "allowKashidas"};
  // These sets list the exceptions. An attribute added with a default other than off or 0 has to
  // be named here or checked separately, or the walk below fails.
  const std::set<std::string_view> ones{"fillTint", "strokeTint", "underlineTint",
                                        "strikethroughTint", "hScale", "vScale",
                                        "strokeWeight"};
  for_each_char_attr([&](const AttrInfo& row, auto, auto prop) {
    // The member's type picks the branch at compile time. Strings, enums and other types match
    // none of them, so the walk passes over those.
    const auto& v = d.*prop;
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, bool>) {
      EXPECT_EQ(v, true_flags.contains(row.doc_key)) << row.doc_key;
    } else if constexpr (std::is_floating_point_v<T>) {
      // These two have defaults of 12 and 50, which fit neither group and are checked by name
      // above.
      if (row.doc_key == "size" || row.doc_key == "warichuSize") return;
      EXPECT_EQ(v, ones.contains(row.doc_key) ? 1 : 0) << row.doc_key;
    } else if constexpr (std::is_same_v<T, AutoNumber>) {
      EXPECT_FALSE(v.has_value()) << row.doc_key;
    }
  });
}

TEST(AttrTables, ParagraphRootDefaults) {
  const ParaProps d = default_para_props();
  EXPECT_EQ(d.align, Align::kLeft);
  EXPECT_EQ(enum_name(d.single_word_justify), "fullyJustified");
  EXPECT_EQ(d.hyph_zone, 36);
  EXPECT_EQ(d.hyph_weight, 0.5);
  EXPECT_EQ(d.word_space_min, 0.8);
  EXPECT_EQ(d.word_space_max, 1.33);
  EXPECT_EQ(d.auto_leading, 1.2);
  EXPECT_EQ(d.split_inside_gutter, 6);
  EXPECT_EQ(d.rule_above, Rule{});
  EXPECT_EQ(d.rule_below.color, "Text Color");
  EXPECT_TRUE(d.rule_below.column_width);
  // No value is a state of its own here: a start number that is not set differs from one set to 0.
  EXPECT_FALSE(d.start_at.has_value());
  EXPECT_FALSE(d.kinsoku.has_value());
  EXPECT_FALSE(d.paragraph_kashida_width.has_value());
  EXPECT_EQ(d.bullet_char, "\xE2\x80\xA2");
  EXPECT_EQ(d.number_expression, "^#.^t");
  EXPECT_EQ(d.list_separator, "\t");
  EXPECT_EQ(d.shading_color, "[Black]");
  EXPECT_FLOAT_EQ(d.shading_tint, 0.2f);
  EXPECT_EQ(d.border_weights, (FourNumbers{1, 1, 1, 1}));
  EXPECT_EQ(d.border_offsets, (FourNumbers{0, 0, 0, 0}));
  EXPECT_EQ(d.span_columns, SpanColumns::single());

  // A flag missing from this list must be off, so a new paragraph flag that defaults to on has to
  // be added.
  const std::set<std::string_view> true_flags{
      "dropCapAlignLeft", "hyphenate",   "hyphCapitalized", "hyphLastWord",
      "hyphAcrossColumn", "kashidas",    "rensuuji"};
  const std::map<std::string_view, std::uint32_t> counts{
      {"hyphMinWord", 5}, {"hyphAfterFirst", 2}, {"hyphBeforeLast", 2},
      {"hyphLimit", 3},   {"keepFirst", 2},      {"keepLast", 2}};
  // Unlike the character walk, this one covers flags and counts only; a new fractional number
  // would need its own check above.
  for_each_para_attr([&](const AttrInfo& row, auto, auto prop) {
    const auto& v = d.*prop;
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, bool>) {
      EXPECT_EQ(v, true_flags.contains(row.doc_key)) << row.doc_key;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
      // A count without an entry is expected to be 0, so "hyphLimit" must be 3 while an unlisted
      // one must be 0.
      auto it = counts.find(row.doc_key);
      EXPECT_EQ(v, it == counts.end() ? 0u : it->second) << row.doc_key;
    }
  });
}

TEST(AttrTables, ThreeStateAttributesKeepUnsetApartFromNone) {
  CharAttrs unset;
  CharAttrs automatic;
  // The attribute has two layers. The outer one says whether it is set at all, the inner one
  // whether it holds a number or is automatic. Here the outer layer is filled with an empty inner
  // one, which overrides an inherited number, while unset leaves it alone.
  automatic.leading_aki = AutoNumber{};
  CharAttrs number;
  number.leading_aki = AutoNumber{2.5};
  EXPECT_NE(unset, automatic);
  EXPECT_NE(automatic, number);

  ParaAttrs none;
  // Assigning std::nullopt instead would empty the outer layer and make this the same as unset.
  // The typed empty optional is what stores an explicit "none".
  none.kinsoku = std::optional<Kinsoku>{};
  EXPECT_NE(none, ParaAttrs{});
  EXPECT_TRUE(none.kinsoku.has_value());
  EXPECT_FALSE(none.kinsoku->has_value());
}

TEST(TextEnums, NamesInDeclarationOrder) {
  EXPECT_EQ(enum_name(Capitalization::kOpenTypeAllSmallCaps), "openTypeAllSmallCaps");
  EXPECT_EQ(enum_from_name<Capitalization>("allCaps"), Capitalization::kAllCaps);
  EXPECT_EQ(enum_from_name<Capitalization>("AllCaps"), std::nullopt);  // case matters
  // The count and the last name below pin the ends of the name lists, so adding or moving an enum
  // value shows up here.
  EXPECT_EQ(enum_names<NumberStyle>().size(), 9u);
  EXPECT_EQ(enum_names<NestedUntil::Kind>().back(), "chars");
  EXPECT_EQ(enum_name(Kerning::Kind::kManual), "manual");
  // Only the first letter changes; the capitals further on stay as they are.
  EXPECT_EQ(json::detail::capitalised("forcedLineBreak"), "ForcedLineBreak");
  EXPECT_EQ(EnumTraits<Align>::type_name, "Align");
}

TEST(StoryRecords, NewRecordsHoldTheirDefaults) {
  Story s;
  s.id = 7;
  // Even an empty story has one paragraph and one character run. The run has length 0, which
  // agrees with the rule that the runs cover the text's bytes exactly.
  ASSERT_EQ(s.paras.size(), 1u);
  EXPECT_EQ(s.paras[0].style, "[Basic Paragraph]");
  ASSERT_EQ(s.chars.size(), 1u);
  EXPECT_EQ(s.chars[0].len, 0u);
  EXPECT_EQ(s.chars[0].format->style, "[None]");
  EXPECT_EQ(s.rev, 0u);
  EXPECT_EQ(s.direction, TextDirection::kLeftToRight);
  EXPECT_EQ(Story::kRecordName, "struct Story");

  Footnote note;
  note.text.text = "x";
  s.extras.mut().notes.mut().push_back(qw::Shared<Footnote>(note));
  // The copy may share its extras with the original. Each mut() on the way down gives the copy its
  // own data at that level before the change; if one level stayed shared, the edit would reach the
  // original too and the two would still compare equal.
  Story copy = s;
  EXPECT_EQ(copy, s);
  copy.extras.mut().notes.mut()[0].mut().text.text = "y";
  EXPECT_NE(copy, s);

  EXPECT_EQ(IndexRange{}.kind, IndexRange::Kind::kCurrentPage);
  EXPECT_TRUE(std::holds_alternative<InlinePosition>(AnchoredObject{}.position));
}

TEST(TableRecords, Defaults) {
  Cell c;
  EXPECT_EQ(c.row_span, 1u);
  EXPECT_EQ(c.fill, "[None]");
  EXPECT_EQ(c.insets, (Insets{4, 4, 4, 4}));
  EXPECT_EQ(c.vj, VerticalJustification::kTop);
  EXPECT_EQ(c.strokes[0].kind, StrokeType{});
  EXPECT_EQ(c.strokes[2].color, "[Black]");
  // Cell stories carry id 0, which is why the table check reports a bad cell text as story 0.
  EXPECT_EQ(c.text.id, 0u);
  TableOptions o;
  EXPECT_EQ(o.space_before, 4);
  EXPECT_EQ(o.space_after, -4);
  EXPECT_TRUE(o.repeat_header);
  // The two strokes of an alternating pattern start out different, so a default pattern is not a
  // uniform one.
  EXPECT_EQ(AltStrokes{}.next_stroke.weight, 0.25);
  EXPECT_EQ(AltStrokes{}.first_stroke.weight, 1);
  EXPECT_FLOAT_EQ(AltFills{}.first_tint, 0.2f);
  EXPECT_EQ(Row{}.height, 3);
  EXPECT_EQ(Row{}.kind, RowKind::kBody);

  Story s;
  Table t;
  t.id = 4;
  // The map does not take the key from the table, so the caller has to pass the same number as the
  // table's id. Reading back through the arrow, without mut(), leaves sharing as it is.
  s.extras.mut().tables.mut().emplace(4, t);
  EXPECT_EQ(s.extras->tables.at(4)->id, 4u);
}

TEST(LongDocumentRecords, Defaults) {
  FootnoteOptions f;
  EXPECT_EQ(f.start_at, 1u);
  EXPECT_EQ(f.ref_position, Position::kSuperscript);
  EXPECT_EQ(f.ref_char_style, "[None]");
  EXPECT_EQ(f.separator, "\t");
  EXPECT_EQ(f.first_baseline, FirstBaseline::kLeading);
  EXPECT_TRUE(f.rule.on);
  EXPECT_EQ(f.rule.width, 72);
  EndnoteOptions e;
  EXPECT_EQ(e.heading, "Endnotes");
  IndexSpec i;
  EXPECT_EQ(i.title, "Index");
  EXPECT_EQ(i.page_range, "\xE2\x80\x93");
  // The string holds two spaces, not one.
  EXPECT_EQ(i.following_topic, "  ");
  EXPECT_EQ(TocEntry{}.level, 1);
  EXPECT_TRUE(std::holds_alternative<Custom>(TextVariable{}.kind));
  EXPECT_EQ(CompositeFontEntry{}.style, "Regular");
}

}  // namespace
}  // namespace qw::doc
