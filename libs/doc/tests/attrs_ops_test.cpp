// Merging, emptiness, applying and differences of the attribute sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qw/doc/attr_ops.hpp"

namespace qw::doc {
namespace {

// Builds small attribute sets and property records by hand and checks what merging, counting,
// applying and differencing make of them. A set holds optionals, so an attribute left out means
// "not set"; some attributes are optional inside as well, so "set to none" or "set to automatic"
// is a value of its own. The functions fit together as a cycle: the difference of two property
// records is a set, and applying that set to the first record must give the second.
TEST(AttrOps, MergeReplacesSetAttributesOnly) {
  CharAttrs target;
  target.size = 10;
  target.otf_features = TextList{"liga", "dlig"};
  CharAttrs source;
  source.otf_features = TextList{"smcp"};
  source.leading_aki = AutoNumber{};  // automatic

  // Merging writes into its first argument, so a copy is merged and `target` stays as the
  // reference.
  CharAttrs merged = target;
  merge_char_attrs(merged, CharAttrs{});
  EXPECT_EQ(merged, target);

  merge_char_attrs(merged, source);
  EXPECT_EQ(merged.size, 10);
  EXPECT_EQ(merged.otf_features, TextList{"smcp"});  // replaced whole
  // Two checks for two levels: the outer optional shows that the attribute was set, the empty
  // inner one that it was set to automatic.
  ASSERT_TRUE(merged.leading_aki.has_value());
  EXPECT_FALSE(merged.leading_aki->has_value());

  CharAttrs empty;
  merge_char_attrs(empty, source);
  EXPECT_EQ(empty, source);

  ParaAttrs pt;
  pt.tabs = std::vector<TabStop>{{10}, {20}, {30}};
  ParaAttrs ps;
  ps.tabs = std::vector<TabStop>{{5}};
  ps.kinsoku = std::optional<Kinsoku>{};  // set to none
  // The stops at 10, 20 and 30 give way to the one at 5; joining the lists would leave four.
  merge_para_attrs(pt, ps);
  ASSERT_EQ(pt.tabs->size(), 1u);
  EXPECT_EQ((*pt.tabs)[0].position, 5);
  ASSERT_TRUE(pt.kinsoku.has_value());
  EXPECT_FALSE(pt.kinsoku->has_value());
}

TEST(AttrOps, EmptinessAndCounts) {
  EXPECT_TRUE(char_attrs_is_empty(CharAttrs{}));
  EXPECT_TRUE(para_attrs_is_empty(ParaAttrs{}));
  CharAttrs c;
  // An empty list still counts as set, since it can override inherited features with none.
  c.otf_features = TextList{};
  EXPECT_FALSE(char_attrs_is_empty(c));
  CharAttrs a;
  a.leading_aki = AutoNumber{};
  EXPECT_FALSE(char_attrs_is_empty(a));
  EXPECT_EQ(count_char_attrs(a), 1u);

  ParaAttrs p;
  p.tabs = std::vector<TabStop>{};
  EXPECT_FALSE(para_attrs_is_empty(p));
  EXPECT_EQ(count_para_attrs(p), 1u);
  p.kinsoku = std::optional<Kinsoku>{};
  p.align = Align::kCenter;
  // Counted are the empty tab list, the kinsoku set to none and the alignment.
  EXPECT_EQ(count_para_attrs(p), 3u);
}

TEST(AttrOps, ApplyOverwritesAndKeeps) {
  CharProps props = default_char_props();
  props.underline_weight = 2;
  CharAttrs attrs;
  attrs.underline_weight = AutoNumber{};
  apply_char_attrs(props, attrs);
  EXPECT_FALSE(props.underline_weight.has_value());

  ParaProps pp = default_para_props();
  pp.kinsoku = Kinsoku{"hard", "a", "b", "c", "d"};
  apply_para_attrs(pp, ParaAttrs{});
  EXPECT_TRUE(pp.kinsoku.has_value());
  ParaAttrs none;
  none.kinsoku = std::optional<Kinsoku>{};
  apply_para_attrs(pp, none);
  EXPECT_FALSE(pp.kinsoku.has_value());

  // A rule is replaced whole, colour included.
  pp.rule_above.color = "Blue";
  ParaAttrs rule;
  // Only `on` is given, so the colour comes from the default of `Rule`; "Blue" must not survive.
  rule.rule_above = Rule{.on = true};
  apply_para_attrs(pp, rule);
  EXPECT_TRUE(pp.rule_above.on);
  EXPECT_EQ(pp.rule_above.color, "Text Color");
}

TEST(AttrOps, DifferenceReproducesTheTarget) {
  const CharProps base = default_char_props();
  EXPECT_TRUE(char_attrs_is_empty(char_attrs_difference(base, base)));

  CharProps paper = base;
  paper.fill = "[Paper]";
  CharAttrs d = char_attrs_difference(base, paper);
  EXPECT_EQ(count_char_attrs(d), 1u);
  EXPECT_EQ(d.fill, "[Paper]");

  CharProps with_offset = base;
  with_offset.underline_offset = 1;
  // The set leads from the first record to the second. Leaving the offset out would keep the 1, so
  // the way back to automatic has to be written down.
  d = char_attrs_difference(with_offset, base);
  ASSERT_TRUE(d.underline_offset.has_value());
  EXPECT_FALSE(d.underline_offset->has_value());  // set to automatic

  CharProps target = base;
  target.size = 9;
  target.kerning = Kerning::manual(-20);
  target.leading = Leading::points(14.4);
  target.otf_features = {"smcp"};
  target.trailing_aki = 0.5;
  target.capitalization = Capitalization::kAllCaps;
  // Starting from the record with an offset makes the difference undo that offset as well as bring
  // in the new values; comparing whole records catches a field missed either way.
  CharProps applied = with_offset;
  apply_char_attrs(applied, char_attrs_difference(with_offset, target));
  EXPECT_EQ(applied, target);

  // NaN is always reported.
  CharProps nan = base;
  // NaN is unequal even to itself, so tracking differs although both arguments are the same
  // record.
  nan.tracking = std::numeric_limits<double>::quiet_NaN();
  d = char_attrs_difference(nan, nan);
  EXPECT_EQ(count_char_attrs(d), 1u);
  EXPECT_TRUE(d.tracking.has_value());

  const ParaProps pbase = default_para_props();
  ParaProps start = pbase;
  start.start_at = 3;
  ParaAttrs pd = para_attrs_difference(pbase, start);
  EXPECT_EQ(count_para_attrs(pd), 1u);
  EXPECT_EQ(pd.start_at, std::optional<std::uint32_t>{3});
  pd = para_attrs_difference(start, pbase);
  ASSERT_TRUE(pd.start_at.has_value());
  EXPECT_FALSE(pd.start_at->has_value());  // set to none

  ParaProps ptarget = pbase;
  ptarget.tabs = {{36, TabAlign::kRight, ".", ""}};
  ptarget.span_columns = SpanColumns::span(2);
  ptarget.rule_below.weight = 2;
  ptarget.kinsoku = Kinsoku{"k", "", "", "", ""};
  ptarget.nested_styles = {{"Bold", true, 1, NestedUntil{NestedUntil::Kind::kChars, ":"}}};
  ptarget.border_weights = {1, 2, 1, 1};
  // `start` still has its number 3, which `ptarget` lacks, so the difference must clear it too.
  ParaProps papplied = start;
  apply_para_attrs(papplied, para_attrs_difference(start, ptarget));
  EXPECT_EQ(papplied, ptarget);
}

}  // namespace
}  // namespace qw::doc
