#pragma once
// The range of every number the character and paragraph attribute sets
// hold, declared once: setting an attribute by key refuses a number past
// it by name, and the checks over stored documents read the same rows.
// Each numeric attribute of the two tables has its row (checked below at
// compile time), so an attribute added without a range does not build.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::doc {

// The largest page side (216 in): no length lies farther from zero.
inline constexpr double kLongestLength = 15552;
// The longest ruby reading, in characters (type.ruby's reading too).
inline constexpr double kMaxRubyChars = 255;
// The longest name an attribute holds, in characters: a font's family and
// style, a swatch's, a style's, a list's, a language's, a tag's and a set
// of composition rules', each as long as the names a list row shows.
inline constexpr double kMaxAttrNameChars = 255;

// The range of one number of an attribute. `member` names the number
// inside the attribute's value: empty for the value itself (or the number
// of an automatic-or-number, a leading's or a kerning's "value", each of
// four numbers), else the member of the attribute's record, or of each
// element of its list ("position" of every tab stop); with `chars`, the
// range of a text attribute's length in characters.
struct AttrRange {
  std::string_view key;
  std::string_view member;
  double minimum, maximum;
  // A whole number (a count): the range is also that of its type.
  bool whole = false;
  bool chars = false;
};

// As the type panels and dialogs offer them; spacing and scaling as
// fractions (word spacing 0 % to 1000 %, letter spacing -100 % to 500 %,
// glyph scaling 50 % to 200 %).
inline constexpr AttrRange kCharAttrRanges[] = {
    {"size", "", 0.1, 1296},
    {"leading", "", 0, 5000},
    {"kerning", "", -1000, 10000},
    {"tracking", "", -1000, 10000},
    {"leadingAki", "", 0, 1},
    {"trailingAki", "", 0, 1},
    {"tsume", "", 0, 1},
    {"jidori", "", 0, 100, true},
    {"hScale", "", 0.01, 10},
    {"vScale", "", 0.01, 10},
    {"baselineShift", "", -5000, 5000},
    {"skew", "", -85, 85},
    {"fillTint", "", 0, 1},
    {"strokeTint", "", 0, 1},
    {"strokeWeight", "", 0, 800},
    {"underlineWeight", "", 0, 800},
    {"underlineOffset", "", -800, 800},
    {"underlineTint", "", 0, 1},
    {"strikethroughWeight", "", 0, 800},
    {"strikethroughOffset", "", -800, 800},
    {"strikethroughTint", "", 0, 1},
    {"tateChuYokoXOffset", "", -1296, 1296},
    {"tateChuYokoYOffset", "", -1296, 1296},
    // As the warichu settings take them.
    {"warichuLines", "", 2, 16, true},
    {"warichuSize", "", 1, 1000},
    {"warichuLineSpacing", "", -10000, 10000},
    {"warichuCharsBeforeBreak", "", 0, 100, true},
    {"warichuCharsAfterBreak", "", 0, 100, true},
    {"diacriticXOffset", "", -1296, 1296},
    {"diacriticYOffset", "", -1296, 1296},
    // Texts drawn again for each line or character they mark, in
    // characters: a reading set over its base on one line, as the Ruby
    // dialog's one field takes it (each line a ruby run reaches draws it
    // whole: a reading of 100,000 characters over a story outlined as
    // millions of glyphs), and an emphasis mark, one character with the
    // marks that combine with it (drawn over every character it marks).
    {"ruby", "", 0, kMaxRubyChars, true, true},
    {"kentenCharacter", "", 0, 8, true, true},
    {"fontFamily", "", 0, kMaxAttrNameChars, true, true},
    {"fontStyle", "", 0, kMaxAttrNameChars, true, true},
    {"fill", "", 0, kMaxAttrNameChars, true, true},
    {"stroke", "", 0, kMaxAttrNameChars, true, true},
    {"underlineColor", "", 0, kMaxAttrNameChars, true, true},
    {"strikethroughColor", "", 0, kMaxAttrNameChars, true, true},
    {"glyphForm", "", 0, kMaxAttrNameChars, true, true},
    {"positionalForm", "", 0, kMaxAttrNameChars, true, true},
    {"language", "", 0, kMaxAttrNameChars, true, true},
    {"xmlTag", "", 0, kMaxAttrNameChars, true, true},
};

inline constexpr AttrRange kParaAttrRanges[] = {
    {"leftIndent", "", -kLongestLength, kLongestLength},
    {"rightIndent", "", -kLongestLength, kLongestLength},
    {"firstLineIndent", "", -kLongestLength, kLongestLength},
    {"lastLineIndent", "", -kLongestLength, kLongestLength},
    {"spaceBefore", "", -kLongestLength, kLongestLength},
    {"spaceAfter", "", -kLongestLength, kLongestLength},
    {"dropCapLines", "", 0, 25, true},
    {"dropCapChars", "", 0, 150, true},
    // Counts of the record's unsigned 32-bit type; a count of 0 composes as 1.
    {"nestedStyles", "count", 0, 4294967295.0, true},
    {"nestedLineStyles", "lines", 0, 4294967295.0, true},
    {"hyphMinWord", "", 1, 25, true},
    {"hyphAfterFirst", "", 1, 15, true},
    {"hyphBeforeLast", "", 1, 15, true},
    {"hyphLimit", "", 0, 25, true},
    {"hyphZone", "", 0, kLongestLength},
    {"hyphWeight", "", 0, 1},
    {"wordSpaceMin", "", 0, 10},
    {"wordSpaceDesired", "", 0, 10},
    {"wordSpaceMax", "", 0, 10},
    {"letterSpaceMin", "", -1, 5},
    {"letterSpaceDesired", "", -1, 5},
    {"letterSpaceMax", "", -1, 5},
    {"glyphScaleMin", "", 0.5, 2},
    {"glyphScaleDesired", "", 0.5, 2},
    {"glyphScaleMax", "", 0.5, 2},
    {"autoLeading", "", 0, 5},
    {"paragraphKashidaWidth", "", 0, 10},
    {"keepWithNext", "", 0, 5, true},
    {"keepFirst", "", 1, 50, true},
    {"keepLast", "", 1, 50, true},
    {"spanColumns", "columns", 0, 40, true},
    {"splitInsideGutter", "", 0, kLongestLength},
    {"splitOutsideGutter", "", 0, kLongestLength},
    {"ruleAbove", "weight", 0, 800},
    {"ruleAbove", "tint", 0, 1},
    {"ruleAbove", "offset", -kLongestLength, kLongestLength},
    {"ruleAbove", "leftIndent", -kLongestLength, kLongestLength},
    {"ruleAbove", "rightIndent", -kLongestLength, kLongestLength},
    {"ruleBelow", "weight", 0, 800},
    {"ruleBelow", "tint", 0, 1},
    {"ruleBelow", "offset", -kLongestLength, kLongestLength},
    {"ruleBelow", "leftIndent", -kLongestLength, kLongestLength},
    {"ruleBelow", "rightIndent", -kLongestLength, kLongestLength},
    {"tabs", "position", -kLongestLength, kLongestLength},
    {"startAt", "", 0, 99999999, true},
    {"shadingTint", "", 0, 1},
    {"shadingOffsets", "", -kLongestLength, kLongestLength},
    {"borderWeights", "", 0, 800},
    {"borderTint", "", 0, 1},
    {"borderOffsets", "", -kLongestLength, kLongestLength},
    // Texts drawn again before every paragraph of a list, in characters:
    // a bullet, one character with the marks that combine with it; the
    // number's expression and what follows it, as a dialog field takes them.
    {"bulletChar", "", 0, 8, true, true},
    {"numberExpression", "", 0, 255, true, true},
    {"listSeparator", "", 0, 255, true, true},
    {"dropCapStyle", "", 0, kMaxAttrNameChars, true, true},
    {"arabicJustification", "", 0, kMaxAttrNameChars, true, true},
    {"listName", "", 0, kMaxAttrNameChars, true, true},
    {"numberCharStyle", "", 0, kMaxAttrNameChars, true, true},
    {"mojikumi", "", 0, kMaxAttrNameChars, true, true},
    {"kinsokuType", "", 0, kMaxAttrNameChars, true, true},
    {"shadingColor", "", 0, kMaxAttrNameChars, true, true},
    {"borderColor", "", 0, kMaxAttrNameChars, true, true},
};

namespace detail {

// Whether an attribute of this kind holds a number.
constexpr bool holds_number(const AttrInfo& row) {
  switch (row.kind) {
    case AttrKind::kText:
    case AttrKind::kTextList:
    case AttrKind::kFlag:
    case AttrKind::kEnum:
    case AttrKind::kOptionalKinsoku: return false;
    case AttrKind::kList: return row.doc_key != "grepStyles";  // a style and a pattern: no number
    default: return true;
  }
}

template <std::size_t N, std::size_t M>
constexpr bool every_number_has_a_range(const std::array<AttrInfo, N>& table, const AttrRange (&ranges)[M]) {
  for (const AttrInfo& row : table) {
    if (!holds_number(row)) continue;
    bool found = false;
    for (const AttrRange& r : ranges) found = found || r.key == row.doc_key;
    if (!found) return false;
  }
  for (const AttrRange& r : ranges) {
    bool found = false;
    for (const AttrInfo& row : table) found = found || r.key == row.doc_key;
    if (!found) return false;  // a range of no attribute: a misspelt key
  }
  return true;
}

}  // namespace detail

static_assert(detail::every_number_has_a_range(kCharAttrTable, kCharAttrRanges),
              "every numeric character attribute declares its range in kCharAttrRanges");
static_assert(detail::every_number_has_a_range(kParaAttrTable, kParaAttrRanges),
              "every numeric paragraph attribute declares its range in kParaAttrRanges");

// The range of `member` of the attribute `key` (empty: of its value), or
// nullptr.
const AttrRange* find_attr_range(std::span<const AttrRange> ranges, std::string_view key, std::string_view member = {});

// Why the number a value of the attribute `key` holds is out of its range
// ("must be from 0 to 10, not 1e+40", "`position` must be …"); nothing
// when every number is in range or the attribute has none.
std::optional<std::string> char_attr_out_of_range(std::string_view key, const json::Value& value);
std::optional<std::string> para_attr_out_of_range(std::string_view key, const json::Value& value);

// The first attribute a record sets outside its range, as "{key} {why}".
std::optional<std::string> char_attrs_out_of_range(const CharAttrs& attrs);
std::optional<std::string> para_attrs_out_of_range(const ParaAttrs& attrs);

}  // namespace qw::doc
