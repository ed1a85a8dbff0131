/*
 * Keeps overrides and resolved values as two parallel records, so that text formatting is resolved
 * by starting from default_char_props and laying CharAttrs sets over it. The fields, the table
 * rows and the calls of for_each_char_attr expand from the same list, so row, override member and
 * resolved member stay in step. Row order matters outside this header too: resolved records can be
 * read from an array of values in declaration order. A new numeric attribute also needs a row in
 * kCharAttrRanges, or attr_ranges.hpp does not build.
 */
#pragma once
// The character attribute set: 62 attributes, each optional in CharAttrs
// (unset = inherited) and present in the resolved CharProps. One X-macro
// list gives the fields, their order, their keys, their kinds and their
// root defaults; everything else in this header is generated from it.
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

// X(member = setter key, document key, kind, resolved type, root default)
// An automatic-or-number attribute has the resolved type AutoNumber, so in
// CharAttrs it has three states: unset, set to automatic, set to a number.
// clang-format off
#define QW_CHAR_ATTRS(X) \
  X(font_family, "fontFamily", kText, std::string, (std::string{"Source Serif 4"})) \
  X(font_style, "fontStyle", kText, std::string, (std::string{"Regular"})) \
  X(size, "size", kNumber, double, (12)) \
  X(leading, "leading", kLeading, Leading, (Leading{})) \
  X(kerning, "kerning", kKerning, Kerning, (Kerning{})) \
  X(tracking, "tracking", kNumber, double, (0)) \
  X(leading_aki, "leadingAki", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(trailing_aki, "trailingAki", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(tsume, "tsume", kNumber, double, (0)) \
  X(jidori, "jidori", kCount, std::uint32_t, (0u)) \
  X(character_alignment, "characterAlignment", kEnum, CharacterAlignment, (CharacterAlignment::kBaseline)) \
  X(leading_model, "leadingModel", kEnum, LeadingModel, (LeadingModel::kRoman)) \
  X(kenten_character, "kentenCharacter", kText, std::string, (std::string{})) \
  X(h_scale, "hScale", kNumber, double, (1)) \
  X(v_scale, "vScale", kNumber, double, (1)) \
  X(baseline_shift, "baselineShift", kNumber, double, (0)) \
  X(skew, "skew", kNumber, double, (0)) \
  X(fill, "fill", kText, std::string, (std::string{"[Black]"})) \
  X(fill_tint, "fillTint", kTint, float, (1.0f)) \
  X(stroke, "stroke", kText, std::string, (std::string{"[None]"})) \
  X(stroke_tint, "strokeTint", kTint, float, (1.0f)) \
  X(stroke_weight, "strokeWeight", kNumber, double, (1)) \
  X(stroke_behind_fill, "strokeBehindFill", kFlag, bool, (false)) \
  X(capitalization, "capitalization", kEnum, Capitalization, (Capitalization::kNormal)) \
  X(position, "position", kEnum, Position, (Position::kNormal)) \
  X(underline, "underline", kFlag, bool, (false)) \
  X(strikethrough, "strikethrough", kFlag, bool, (false)) \
  X(underline_weight, "underlineWeight", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(underline_offset, "underlineOffset", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(underline_color, "underlineColor", kText, std::string, (std::string{})) \
  X(underline_tint, "underlineTint", kTint, float, (1.0f)) \
  X(strikethrough_weight, "strikethroughWeight", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(strikethrough_offset, "strikethroughOffset", kAutoNumber, AutoNumber, (AutoNumber{})) \
  X(strikethrough_color, "strikethroughColor", kText, std::string, (std::string{})) \
  X(strikethrough_tint, "strikethroughTint", kTint, float, (1.0f)) \
  X(glyph_form, "glyphForm", kText, std::string, (std::string{})) \
  X(ligatures, "ligatures", kFlag, bool, (true)) \
  X(no_break, "noBreak", kFlag, bool, (false)) \
  X(tate_chu_yoko, "tateChuYoko", kFlag, bool, (false)) \
  X(tate_chu_yoko_x_offset, "tateChuYokoXOffset", kNumber, double, (0)) \
  X(tate_chu_yoko_y_offset, "tateChuYokoYOffset", kNumber, double, (0)) \
  X(ruby, "ruby", kText, std::string, (std::string{})) \
  X(kenten, "kenten", kFlag, bool, (false)) \
  X(warichu, "warichu", kFlag, bool, (false)) \
  X(warichu_lines, "warichuLines", kCount, std::uint32_t, (2u)) \
  X(warichu_size, "warichuSize", kNumber, double, (50)) \
  X(warichu_line_spacing, "warichuLineSpacing", kNumber, double, (0)) \
  X(warichu_alignment, "warichuAlignment", kEnum, WarichuAlignment, (WarichuAlignment::kAuto)) \
  X(warichu_chars_before_break, "warichuCharsBeforeBreak", kCount, std::uint32_t, (1u)) \
  X(warichu_chars_after_break, "warichuCharsAfterBreak", kCount, std::uint32_t, (1u)) \
  X(digits, "digits", kEnum, Digits, (Digits::kDefault)) \
  X(character_direction, "characterDirection", kEnum, CharacterDirection, (CharacterDirection::kDefault)) \
  X(allow_kashidas, "allowKashidas", kFlag, bool, (true)) \
  X(diacritic_position, "diacriticPosition", kEnum, DiacriticPosition, (DiacriticPosition::kDefault)) \
  X(diacritic_x_offset, "diacriticXOffset", kNumber, double, (0)) \
  X(diacritic_y_offset, "diacriticYOffset", kNumber, double, (0)) \
  X(positional_form, "positionalForm", kText, std::string, (std::string{})) \
  X(language, "language", kText, std::string, (std::string{"English: USA"})) \
  X(otf_features, "otfFeatures", kTextList, TextList, (TextList{})) \
  X(conditions, "conditions", kTextList, TextList, (TextList{})) \
  X(change, "change", kEnum, ChangeMark, (ChangeMark::kNone)) \
  X(xml_tag, "xmlTag", kText, std::string, (std::string{}))

// clang-format on

struct CharAttrs {
  // Static, so it takes no part in the defaulted comparison or in aggregate initialisation.
  static constexpr std::string_view kRecordName = "struct CharAttrs";
// For an AutoNumber this nests two optionals: leading_aki is unset when the outer one is empty,
// automatic when the outer holds an empty inner one, and a number when it holds 0.5, say.
// Assigning std::nullopt clears the outer one and so means inherited; automatic has to be set with
// AutoNumber{}.
#define QW_X(member, key, kind, Type, def) std::optional<Type> member;
  QW_CHAR_ATTRS(QW_X)
#undef QW_X
  bool operator==(const CharAttrs&) const = default;
};

// Every member holds a value, though an AutoNumber may be empty, which here means automatic and
// not unset. The defaulted equality compares floating-point members directly, so a record with a
// NaN in it is unequal even to itself.
struct CharProps {
  static constexpr std::string_view kRecordName = "struct CharProps";
// The defaults become member initialisers, so CharProps{} is the complete root record: size starts
// at 12, warichu_lines at 2 and leading_aki at automatic.
#define QW_X(member, key, kind, Type, def) Type member = def;
  QW_CHAR_ATTRS(QW_X)
#undef QW_X
  bool operator==(const CharProps&) const = default;
};

// The attribute table, in declaration order.
inline constexpr std::array kCharAttrTable = std::to_array<AttrInfo>({
#define QW_X(member, key, kind, Type, def) {key, #member, AttrKind::kind},
    QW_CHAR_ATTRS(QW_X)
#undef QW_X
});
// The table takes its size from the list, so adding or removing a row stops the build here until
// the number is changed as well.
static_assert(kCharAttrTable.size() == 62);

// Calls f(row, &CharAttrs::member, &CharProps::member) for every attribute
// in declaration order.
template <class F>
void for_each_char_attr(F&& f) {
  // Advances once per expanded call, from 0 for fontFamily to 61 for xmlTag; the table has the
  // same order, so each row meets its own members.
  std::size_t i = 0;
// The member pointer types differ from row to row, so f must be generic and compile for each of
// them; row.kind is an ordinary run-time argument and cannot pick the type. What f returns is
// dropped, so a callback cannot end the walk early. It is called as an lvalue each time and may
// gather state between calls.
#define QW_X(member, key, kind, Type, def) \
  f(kCharAttrTable[i++], &CharAttrs::member, &CharProps::member);
  // The third call, for instance, passes kCharAttrTable[2], &CharAttrs::size and &CharProps::size,
  // the first pointing to a std::optional<double> and the second to a double.
  QW_CHAR_ATTRS(QW_X)
#undef QW_X
}

// The root defaults: every resolution of character attributes starts here.
inline CharProps default_char_props() { return CharProps{}; }

}  // namespace qw::doc
