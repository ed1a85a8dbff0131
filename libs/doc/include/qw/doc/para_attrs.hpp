/*
 * Expands one macro list into a struct of optionals, a struct of plain values and a constexpr
 * table of rows, so that all three share the same members in the same order. The list is walked
 * once more in for_each_para_attr, which hands a callable each table row with the pointers to the
 * matching member of both structs; generic code can then resolve or compare attributes without
 * naming them. A resolution begins with the values of default_para_props and lays set attributes
 * over them. A new row in the list reaches every expansion by itself, but the asserted row count
 * must be changed by hand.
 */
#pragma once
// The paragraph attribute set: 81 attributes, each optional in ParaAttrs
// (unset = inherited) and present in the resolved ParaProps, with the
// element records the lists hold. One X-macro list gives the fields, their
// order, their keys, their kinds and their root defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/attr_table.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// A character style applied up to or through the count-th occurrence of an
// end condition.
struct NestedStyle {
  static constexpr std::string_view kRecordName = "struct NestedStyle";
  std::string style;
  // True takes the count-th occurrence itself into the styled range, false ends the range just
  // before it.
  bool through = true;
  std::uint32_t count = 1;
  // No initialiser stands here: the starting condition comes from the default of NestedUntil, so a
  // change there changes new records too.
  NestedUntil until;  // words
  // ParaAttrs and ParaProps compare their lists element by element through this; without it their
  // own defaulted comparison would be deleted. Order counts, so the same styles in another order
  // are unequal.
  bool operator==(const NestedStyle&) const = default;
};

// A character style applied to a number of lines.
struct NestedLineStyle {
  static constexpr std::string_view kRecordName = "struct NestedLineStyle";
  std::string style;
  std::uint32_t lines = 1;
  bool operator==(const NestedLineStyle&) const = default;
};

// A character style applied to what a regular expression matches.
struct GrepStyle {
  static constexpr std::string_view kRecordName = "struct GrepStyle";
  std::string style;
  // Held as the text of the expression, so two spellings that match the same strings still compare
  // unequal.
  std::string pattern;
  bool operator==(const GrepStyle&) const = default;
};

// One entry of a paragraph's `tabs` list. The list is a plain vector: nothing here sorts it by
// position or drops a second stop at the same place.
struct TabStop {
  static constexpr std::string_view kRecordName = "struct TabStop";
  // Compared exactly, so positions that differ by a rounding error make two stops, and the
  // paragraph sets that hold them, unequal.
  double position = 0;
  TabAlign align = TabAlign::kLeft;
  std::string leader;
  std::string align_on;
  bool operator==(const TabStop&) const = default;
};

// X(member = setter key, document key, kind, resolved type, root default)
// The three attributes of an optional kind (paragraphKashidaWidth, startAt,
// kinsoku) have an optional resolved type, so in ParaAttrs they have three
// states: unset, set to none, set to a value.
// clang-format off
#define QW_PARA_ATTRS(X) \
  X(align, "align", kEnum, Align, (Align::kLeft)) \
  X(direction, "direction", kEnum, TextDirection, (TextDirection::kLeftToRight)) \
  X(left_indent, "leftIndent", kNumber, double, (0)) \
  X(right_indent, "rightIndent", kNumber, double, (0)) \
  X(first_line_indent, "firstLineIndent", kNumber, double, (0)) \
  X(last_line_indent, "lastLineIndent", kNumber, double, (0)) \
  X(space_before, "spaceBefore", kNumber, double, (0)) \
  X(space_after, "spaceAfter", kNumber, double, (0)) \
  X(drop_cap_lines, "dropCapLines", kCount, std::uint32_t, (0u)) \
  X(drop_cap_chars, "dropCapChars", kCount, std::uint32_t, (0u)) \
  X(drop_cap_style, "dropCapStyle", kText, std::string, (std::string{})) \
  X(drop_cap_align_left, "dropCapAlignLeft", kFlag, bool, (true)) \
  X(drop_cap_scale_descenders, "dropCapScaleDescenders", kFlag, bool, (false)) \
  X(nested_styles, "nestedStyles", kList, std::vector<NestedStyle>, (std::vector<NestedStyle>{})) \
  X(grep_styles, "grepStyles", kList, std::vector<GrepStyle>, (std::vector<GrepStyle>{})) \
  X(nested_line_styles, "nestedLineStyles", kList, std::vector<NestedLineStyle>, (std::vector<NestedLineStyle>{})) \
  X(grid_align, "gridAlign", kEnum, GridAlign, (GridAlign::kNone)) \
  X(composer, "composer", kEnum, Composer, (Composer::kParagraph)) \
  X(hyphenate, "hyphenate", kFlag, bool, (true)) \
  X(hyph_min_word, "hyphMinWord", kCount, std::uint32_t, (5u)) \
  X(hyph_after_first, "hyphAfterFirst", kCount, std::uint32_t, (2u)) \
  X(hyph_before_last, "hyphBeforeLast", kCount, std::uint32_t, (2u)) \
  X(hyph_limit, "hyphLimit", kCount, std::uint32_t, (3u)) \
  X(hyph_zone, "hyphZone", kNumber, double, (36)) \
  X(hyph_capitalized, "hyphCapitalized", kFlag, bool, (true)) \
  X(hyph_last_word, "hyphLastWord", kFlag, bool, (true)) \
  X(hyph_across_column, "hyphAcrossColumn", kFlag, bool, (true)) \
  X(hyph_weight, "hyphWeight", kNumber, double, (0.5)) \
  X(word_space_min, "wordSpaceMin", kNumber, double, (0.8)) \
  X(word_space_desired, "wordSpaceDesired", kNumber, double, (1)) \
  X(word_space_max, "wordSpaceMax", kNumber, double, (1.33)) \
  X(letter_space_min, "letterSpaceMin", kNumber, double, (0)) \
  X(letter_space_desired, "letterSpaceDesired", kNumber, double, (0)) \
  X(letter_space_max, "letterSpaceMax", kNumber, double, (0)) \
  X(glyph_scale_min, "glyphScaleMin", kNumber, double, (1)) \
  X(glyph_scale_desired, "glyphScaleDesired", kNumber, double, (1)) \
  X(glyph_scale_max, "glyphScaleMax", kNumber, double, (1)) \
  X(auto_leading, "autoLeading", kNumber, double, (1.2)) \
  X(single_word_justify, "singleWordJustify", kEnum, Align, (Align::kFullyJustified)) \
  X(kashidas, "kashidas", kFlag, bool, (true)) \
  X(arabic_justification, "arabicJustification", kText, std::string, (std::string{})) \
  X(paragraph_kashida_width, "paragraphKashidaWidth", kOptionalNumber, std::optional<double>, (std::nullopt)) \
  X(korean_char_breaks, "koreanCharBreaks", kFlag, bool, (false)) \
  X(keep_with_next, "keepWithNext", kCount, std::uint32_t, (0u)) \
  X(keep_lines_together, "keepLinesTogether", kFlag, bool, (false)) \
  X(keep_all_lines, "keepAllLines", kFlag, bool, (false)) \
  X(keep_first, "keepFirst", kCount, std::uint32_t, (2u)) \
  X(keep_last, "keepLast", kCount, std::uint32_t, (2u)) \
  X(start_paragraph, "startParagraph", kEnum, StartParagraph, (StartParagraph::kAnywhere)) \
  X(span_columns, "spanColumns", kSpanColumns, SpanColumns, (SpanColumns{})) \
  X(split_inside_gutter, "splitInsideGutter", kNumber, double, (6)) \
  X(split_outside_gutter, "splitOutsideGutter", kNumber, double, (0)) \
  X(rule_above, "ruleAbove", kRule, Rule, (Rule{})) \
  X(rule_below, "ruleBelow", kRule, Rule, (Rule{})) \
  X(tabs, "tabs", kList, std::vector<TabStop>, (std::vector<TabStop>{})) \
  X(list_type, "listType", kEnum, ListType, (ListType::kNone)) \
  X(list_name, "listName", kText, std::string, (std::string{})) \
  X(start_at, "startAt", kOptionalCount, std::optional<std::uint32_t>, (std::nullopt)) \
  X(bullet_char, "bulletChar", kText, std::string, (std::string{"\xE2\x80\xA2"})) \
  X(number_style, "numberStyle", kEnum, NumberStyle, (NumberStyle::kArabic)) \
  X(number_expression, "numberExpression", kText, std::string, (std::string{"^#.^t"})) \
  X(number_char_style, "numberCharStyle", kText, std::string, (std::string{})) \
  X(list_separator, "listSeparator", kText, std::string, (std::string{"\t"})) \
  X(balance_ragged, "balanceRagged", kFlag, bool, (false)) \
  X(optical_margin, "opticalMargin", kFlag, bool, (false)) \
  X(kinsoku, "kinsoku", kOptionalKinsoku, std::optional<Kinsoku>, (std::nullopt)) \
  X(mojikumi, "mojikumi", kText, std::string, (std::string{})) \
  X(kinsoku_type, "kinsokuType", kText, std::string, (std::string{})) \
  X(kinsoku_hang, "kinsokuHang", kEnum, KinsokuHang, (KinsokuHang::kNone)) \
  X(bunri_kinshi, "bunriKinshi", kFlag, bool, (false)) \
  X(rensuuji, "rensuuji", kFlag, bool, (true)) \
  X(treat_ideographic_space_as_space, "treatIdeographicSpaceAsSpace", kFlag, bool, (false)) \
  X(shading_on, "shadingOn", kFlag, bool, (false)) \
  X(shading_color, "shadingColor", kText, std::string, (std::string{"[Black]"})) \
  X(shading_tint, "shadingTint", kTint, float, (0.2f)) \
  X(shading_offsets, "shadingOffsets", kFourNumbers, FourNumbers, (FourNumbers{0, 0, 0, 0})) \
  X(border_on, "borderOn", kFlag, bool, (false)) \
  X(border_weights, "borderWeights", kFourNumbers, FourNumbers, (FourNumbers{1, 1, 1, 1})) \
  X(border_color, "borderColor", kText, std::string, (std::string{"[Black]"})) \
  X(border_tint, "borderTint", kTint, float, (1.0f)) \
  X(border_offsets, "borderOffsets", kFourNumbers, FourNumbers, (FourNumbers{0, 0, 0, 0}))

// clang-format on

struct ParaAttrs {
  static constexpr std::string_view kRecordName = "struct ParaAttrs";
// The default is left out of this expansion, so a new ParaAttrs has everything unset. An optional
// kind becomes an optional of an optional: for start_at, an empty outer one is unset, an outer one
// holding an empty inner one is set to none, and one holding 5 is set to 5. Assigning std::nullopt
// clears the outer one and so means unset; to set none, assign std::optional<std::uint32_t>{}.
#define QW_X(member, key, kind, Type, def) std::optional<Type> member;
  QW_PARA_ATTRS(QW_X)
#undef QW_X
  bool operator==(const ParaAttrs&) const = default;
};

// The initialisers make a default-constructed object the root defaults: hyph_zone starts at 36
// here, while in a new ParaAttrs it is empty.
struct ParaProps {
  static constexpr std::string_view kRecordName = "struct ParaProps";
// Defaults stand in parentheses in the list because braces don't shield commas from the
// preprocessor: a bare FourNumbers{1, 1, 1, 1} would split into four macro arguments. For the same
// reason a type with a comma in its template arguments needs an alias before it can go in the
// list.
#define QW_X(member, key, kind, Type, def) Type member = def;
  QW_PARA_ATTRS(QW_X)
#undef QW_X
  bool operator==(const ParaProps&) const = default;
};

// The attribute table, in declaration order.
inline constexpr std::array kParaAttrTable = std::to_array<AttrInfo>({
#define QW_X(member, key, kind, Type, def) {key, #member, AttrKind::kind},
    QW_PARA_ATTRS(QW_X)
#undef QW_X
});
// The array takes its size from the list, so an added or lost row would otherwise pass unnoticed;
// the number changes together with the list.
static_assert(kParaAttrTable.size() == 81);

// Calls f(row, &ParaAttrs::member, &ParaProps::member) for every attribute
// in declaration order.
template <class F>
void for_each_para_attr(F&& f) {
  // Steps through the table in time with the expanded calls. Both come from the same list, so row
  // 0 ("align") meets the align members, row 1 ("direction") the direction members, and the index
  // never passes the last row.
  std::size_t i = 0;
// The member pointers have a different type from one attribute to another, so `f` must be generic,
// such as a lambda with auto parameters. It is called repeatedly as an lvalue and not forwarded,
// since a forwarded callable could be used up by the first call. Its result is dropped, so it
// can't end the walk early.
#define QW_X(member, key, kind, Type, def) \
  f(kParaAttrTable[i++], &ParaAttrs::member, &ParaProps::member);
  // A resolver can copy the value of each set optional into the matching ParaProps member; for
  // start_at, set to none then replaces an inherited 5 with none, while unset keeps the 5.
  QW_PARA_ATTRS(QW_X)
#undef QW_X
}

// The root defaults: every resolution of paragraph attributes starts here.
inline ParaProps default_para_props() { return ParaProps{}; }

}  // namespace qw::doc
