/*
 * Translates between the text tokens found in IDML and the document model's values: style names,
 * references, colours, numbers and enumerations. Style names go both ways through small tables of
 * built-in names, and references add percent escaping on top. The parsers from parse_position down
 * look a token up in a compile-time table and answer an unknown one either with nullopt or with a
 * fixed default. No function here changes shared state, so the one order to keep is that a name
 * taken from a reference is percent-decoded before it is mapped to a model name.
 */
#include "qw/idml/names.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "qw/base/ascii.hpp"
#include "qw/doc/layer.hpp"

namespace qw::idml {
namespace {

// Fixed lookup table scanned from the front, so with duplicate keys the first row would win. Keys
// match exactly, case included, and a miss gives nullopt so that each caller picks its own
// fallback.
template <class T, std::size_t N>
struct TextMap {
  std::array<std::pair<std::string_view, T>, N> rows;
  std::optional<T> find(std::string_view text) const {
    for (const auto& [key, value] : rows)
      if (key == text) return value;
    return std::nullopt;
  }
};
// Takes the row count from the argument pack and converts each pair's literal key to a
// string_view, which lets callers list rows without stating a size. The views point at string
// literals, so they stay valid for the life of the static tables.
template <class T, class... Rows>
constexpr auto text_map(Rows... rows) {
  return TextMap<T, sizeof...(Rows)>{{{std::pair<std::string_view, T>(rows)...}}};
}

// Replaces in place, left to right. The search text must not be empty: an empty one matches at
// every position and the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Steps over the inserted text so that it is not matched again: turning "%25" into "%" makes
    // "%2525" into "%25", not "%".
    pos += to.size();
  }
}

// Each row pairs the model's name with the IDML name. The tables are separate per style kind
// because the same model name can differ between them: "[None]" is "$ID/[No character style]" here
// but "$ID/[None]" for objects.
constexpr StyleNamePair kCharacterRows[] = {{"[None]", "$ID/[No character style]"}};
constexpr StyleNamePair kParagraphRows[] = {{"[No Paragraph Style]", "$ID/[No paragraph style]"},
                                            {"[Basic Paragraph]", "$ID/NormalParagraphStyle"}};
constexpr StyleNamePair kObjectRows[] = {{"[None]", "$ID/[None]"},
                                         {"[Basic Graphics Frame]", "$ID/[Normal Graphics Frame]"},
                                         {"[Basic Text Frame]", "$ID/[Normal Text Frame]"}};
constexpr StyleNamePair kTableRows[] = {{"[Basic Table]", "$ID/[Basic Table]"},
                                        {"[No table style]", "$ID/[No table style]"}};
constexpr StyleNamePair kCellRows[] = {{"[None]", "$ID/[None]"}};

struct DelimiterRow {
  doc::NestedUntil::Kind kind;
  std::string_view idml;
};
// Read in both directions, so kinds and names must each stay unique. kChars has no row because
// literal characters travel under the "string" type instead.
constexpr DelimiterRow kDelimiters[] = {
    {doc::NestedUntil::Kind::kSentences, "Sentence"},
    {doc::NestedUntil::Kind::kWords, "AnyWord"},
    {doc::NestedUntil::Kind::kCharacters, "AnyCharacter"},
    {doc::NestedUntil::Kind::kLetters, "Letters"},
    {doc::NestedUntil::Kind::kDigits, "Digits"},
    {doc::NestedUntil::Kind::kTab, "Tabs"},
    {doc::NestedUntil::Kind::kForcedLineBreak, "ForcedLineBreak"},
    {doc::NestedUntil::Kind::kEmSpace, "EmSpaces"},
    {doc::NestedUntil::Kind::kEnSpace, "EnSpaces"},
    {doc::NestedUntil::Kind::kDropcap, "Dropcap"},
};

std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

const StyleNameTable kCharacterStyleNames{kCharacterRows};
const StyleNameTable kParagraphStyleNames{kParagraphRows};
const StyleNameTable kObjectStyleNames{kObjectRows};
const StyleNameTable kTableStyleNames{kTableRows};
const StyleNameTable kCellStyleNames{kCellRows};

// Writes plain decimal text without an exponent, rounded to nine decimals where the value is small
// enough. This hides binary noise: 0.30000000000000004 scales to about 300000000, rounds, and
// comes out as "0.3". Infinities and NaN become "0".
std::string format_xml_number(double x) {
  if (!std::isfinite(x)) return "0";
  double scaled = x * 1e9;
  // Past 2^52 nanounits a double holds no fraction to round away, and the
  // scaling there would only add error ("99999999999999983616" for 1e20).
  double r = std::fabs(scaled) < 4503599627370496.0 ? std::round(scaled) / 1e9 : x;
  // Also catches negative zero, so -1e-12, which rounds to -0.0, is written "0" rather than "-0".
  if (r == 0) return "0";
  // The bound keeps the cast well inside the int64 range; larger whole numbers take the to_chars
  // path below.
  if (r == std::trunc(r) && std::fabs(r) < 1e15) return std::to_string(static_cast<std::int64_t>(r));
  // Large enough for the longest case, since the biggest double has 309 integer digits plus a
  // sign, and fractions that reach this point were already rounded to nine decimals.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string format_xml_point(double x, double y) { return format_xml_number(x) + " " + format_xml_number(y); }

// Built-in names are returned from the table as they are, keeping the slash in "$ID/". Other names
// have their group separators changed, so "Headings/Large" becomes "Headings:Large".
std::string model_style_name_to_idml(StyleNameTable table, std::string_view name) {
  for (const auto& row : table)
    if (row.model == name) return std::string(row.idml);
  std::string out(name);
  for (char& c : out)
    if (c == '/') c = ':';
  return out;
}

// Works in a single pass, so the percent sign of an inserted "%3a" is not escaped a second time. A
// slash is left alone.
std::string escape_idml_ref_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '%')
      out += "%25";
    else if (c == ':')
      out += "%3a";
    else
      out += c;
  }
  return out;
}

// The name is mapped before it is escaped, because mapping is what produces the colons that need
// escaping: prefix "ParagraphStyle" and name "Headings/Large" give
// "ParagraphStyle/Headings%3aLarge".
std::string format_idml_ref(std::string_view prefix, StyleNameTable table, std::string_view name) {
  std::string out(prefix);
  out += '/';
  out += escape_idml_ref_name(model_style_name_to_idml(table, name));
  return out;
}

// Undoes escape_idml_ref_name and accepts either case of the hex digit. Other percent sequences
// pass through unchanged.
std::string decode_idml_ref_name(std::string_view text) {
  std::string out(text);
  replace_all(out, "%3a", ":");
  replace_all(out, "%3A", ":");
  // Must come last. A literal "%3a" in a name is escaped as "%253a"; decoding "%25" first would
  // turn that into "%3a" and then wrongly into a colon.
  replace_all(out, "%25", "%");
  return out;
}

// Expects a name that is already percent-decoded, since an escaped "%3a" is not recognised as a
// separator here.
std::string idml_style_name_to_model(StyleNameTable table, std::string_view name) {
  // The table is tried before the prefix is cut; otherwise "$ID/NormalParagraphStyle" would yield
  // "NormalParagraphStyle" instead of "[Basic Paragraph]".
  for (const auto& row : table)
    if (row.idml == name) return std::string(row.model);
  if (name.size() > 3 && name.starts_with("$ID/")) name.remove_prefix(4);
  std::string out(name);
  for (char& c : out)
    if (c == ':') c = '/';
  return out;
}

// Spaces are removed from the table's names only, so the text must arrive without them and in the
// same letter case.
std::optional<doc::Rgb8> parse_ui_color(std::string_view text) {
  for (const doc::LayerColor& row : doc::layer_colors)
    if (without_spaces(row.name) == text) return row.rgb;
  return std::nullopt;
}

// Needs an exact RGB match, with no search for the nearest colour; if two rows shared a colour,
// the first would be used.
std::optional<std::string> idml_ui_color_name(doc::Rgb8 color) {
  for (const doc::LayerColor& row : doc::layer_colors)
    if (row.rgb == color) return without_spaces(row.name);
  return std::nullopt;
}

// Returns the property's type followed by its value, the same two strings parse_nested_delimiter
// takes. A kind without a row falls back to "AnyWord".
std::pair<std::string, std::string> nested_delimiter_property(const doc::NestedUntil& until) {
  if (until.kind == doc::NestedUntil::Kind::kChars) return {"string", until.chars};
  for (const auto& row : kDelimiters)
    if (row.kind == until.kind) return {"enumeration", std::string(row.idml)};
  return {"enumeration", "AnyWord"};
}

doc::NestedUntil parse_nested_delimiter(std::string_view type, std::string_view value) {
  // Literal characters are kept untrimmed, because a space or tab may itself be the delimiter.
  if (type == "string") return doc::NestedUntil{doc::NestedUntil::Kind::kChars, std::string(value)};
  std::string_view t = qw::trim_ascii_space(value);
  for (const auto& row : kDelimiters)
    if (row.idml == t) return doc::NestedUntil{row.kind, {}};
  // Matches the fallback used when writing, so an unknown name reads as kWords.
  return doc::NestedUntil{doc::NestedUntil::Kind::kWords, {}};
}

// Turns "^t" and "^y" into a tab and "^^" into one caret. Each pair is consumed whole, so "^^t"
// gives a caret and the letter t, not a caret and a tab.
std::string decode_caret_escapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      char n = text[i + 1];
      if (n == 't' || n == 'y') {
        out += '\t';
        ++i;
        continue;
      }
      if (n == '^') {
        out += '^';
        ++i;
        continue;
      }
    }
    // Also reached by a caret at the end of the text or before an unknown letter; the caret is
    // kept and the next character is copied on the following turn.
    out += c;
  }
  return out;
}

// Returns nullopt for an unknown token, as do the next four parsers, so the caller can tell it
// apart from an explicit "Normal".
std::optional<doc::Position> parse_position(std::string_view text) {
  using P = doc::Position;
  static constexpr auto m = text_map<P>(
      std::pair{"Normal", P::kNormal}, std::pair{"Superscript", P::kSuperscript},
      std::pair{"Subscript", P::kSubscript}, std::pair{"OTSuperscript", P::kOtSuperscript},
      std::pair{"OTSubscript", P::kOtSubscript}, std::pair{"OTNumerator", P::kOtNumerator},
      std::pair{"OTDenominator", P::kOtDenominator});
  return m.find(text);
}

std::optional<doc::Align> parse_justification(std::string_view text) {
  using A = doc::Align;
  static constexpr auto m = text_map<A>(
      std::pair{"LeftAlign", A::kLeft}, std::pair{"CenterAlign", A::kCenter}, std::pair{"RightAlign", A::kRight},
      std::pair{"LeftJustified", A::kLeftJustified}, std::pair{"CenterJustified", A::kCenterJustified},
      std::pair{"RightJustified", A::kRightJustified}, std::pair{"FullyJustified", A::kFullyJustified},
      std::pair{"ToBindingSide", A::kTowardsSpine}, std::pair{"AwayFromBindingSide", A::kAwayFromSpine});
  return m.find(text);
}

std::optional<doc::StartParagraph> parse_start_paragraph(std::string_view text) {
  using S = doc::StartParagraph;
  static constexpr auto m = text_map<S>(
      std::pair{"Anywhere", S::kAnywhere}, std::pair{"NextColumn", S::kNextColumn},
      std::pair{"NextFrame", S::kNextFrame}, std::pair{"NextPage", S::kNextPage},
      std::pair{"NextOddPage", S::kNextOddPage}, std::pair{"NextEvenPage", S::kNextEvenPage});
  return m.find(text);
}

std::optional<doc::Digits> parse_digits_type(std::string_view text) {
  using D = doc::Digits;
  static constexpr auto m = text_map<D>(
      std::pair{"DefaultDigits", D::kDefault}, std::pair{"ArabicDigits", D::kArabic},
      std::pair{"HindiDigits", D::kHindi}, std::pair{"FarsiDigits", D::kFarsi},
      std::pair{"NativeDigits", D::kNative});
  return m.find(text);
}

std::optional<doc::NumberStyle> parse_numbering_format(std::string_view text) {
  using N = doc::NumberStyle;
  static constexpr auto m = text_map<N>(
      std::pair{"1", N::kArabic}, std::pair{"I", N::kUpperRoman}, std::pair{"i", N::kLowerRoman},
      std::pair{"A", N::kUpperLetters}, std::pair{"a", N::kLowerLetters}, std::pair{"01", N::kArabicLeadingZero},
      std::pair{"001", N::kArabicThreeDigits}, std::pair{"0001", N::kArabicFourDigits});
  // Only the first sample of the list identifies the format: "01, 02, 03" is looked up as "01".
  // Without a comma, find gives npos and substr keeps the whole text. Letter case matters, since
  // "I" and "i" are different styles.
  return m.find(qw::trim_ascii_space(text.substr(0, text.find(','))));
}

// From here on, the parsers return a plain value, and unknown or empty text gets the default named
// in value_or. "Symbols" and "Asterisks" both map to kSymbols.
doc::NumberStyle parse_footnote_numbering_style(std::string_view text) {
  using N = doc::NumberStyle;
  static constexpr auto m = text_map<N>(
      std::pair{"UpperRoman", N::kUpperRoman}, std::pair{"LowerRoman", N::kLowerRoman},
      std::pair{"UpperLetters", N::kUpperLetters}, std::pair{"LowerLetters", N::kLowerLetters},
      std::pair{"SingleLeadingZeros", N::kArabicLeadingZero},
      std::pair{"DoubleLeadingZeros", N::kArabicThreeDigits},
      std::pair{"TripleLeadingZeros", N::kArabicFourDigits}, std::pair{"Symbols", N::kSymbols},
      std::pair{"Asterisks", N::kSymbols});
  return m.find(text).value_or(N::kArabic);
}

geom::Unit parse_measurement_unit(std::string_view text) {
  using U = geom::Unit;
  static constexpr auto m = text_map<U>(
      std::pair{"Points", U::kPoints}, std::pair{"Picas", U::kPicas}, std::pair{"Inches", U::kInches},
      std::pair{"InchesDecimal", U::kInchesDecimal}, std::pair{"Millimeters", U::kMillimeters},
      std::pair{"Centimeters", U::kCentimeters}, std::pair{"Ciceros", U::kCiceros}, std::pair{"Agates", U::kAgates},
      std::pair{"Pixels", U::kPixels}, std::pair{"U", U::kQ}, std::pair{"Ha", U::kHa});
  return m.find(text).value_or(U::kPoints);
}

doc::FirstBaseline parse_first_baseline_offset(std::string_view text) {
  using F = doc::FirstBaseline;
  static constexpr auto m = text_map<F>(
      std::pair{"CapHeight", F::kCapHeight}, std::pair{"LeadingOffset", F::kLeading},
      std::pair{"XHeight", F::kXHeight}, std::pair{"FixedHeight", F::kFixed},
      std::pair{"EmboxHeight", F::kEmboxHeight});
  return m.find(text).value_or(F::kAscent);
}

doc::AutoSize parse_auto_sizing_type(std::string_view text) {
  using A = doc::AutoSize;
  static constexpr auto m = text_map<A>(
      std::pair{"HeightOnly", A::kHeightOnly}, std::pair{"WidthOnly", A::kWidthOnly},
      std::pair{"HeightAndWidth", A::kHeightAndWidth},
      std::pair{"HeightAndWidthProportionally", A::kHeightAndWidthProportionally});
  return m.find(text).value_or(A::kOff);
}

doc::WrapSide parse_text_wrap_side(std::string_view text) {
  using W = doc::WrapSide;
  static constexpr auto m = text_map<W>(
      std::pair{"RightSide", W::kRightSide}, std::pair{"LeftSide", W::kLeftSide},
      std::pair{"SideTowardsSpine", W::kTowardsSpine}, std::pair{"SideAwayFromSpine", W::kAwayFromSpine},
      std::pair{"LargestArea", W::kLargestArea});
  return m.find(text).value_or(W::kBothSides);
}

doc::Arrowhead parse_arrowhead(std::string_view text) {
  using A = doc::Arrowhead;
  static constexpr auto m = text_map<A>(
      std::pair{"SimpleWideArrowHead", A::kSimpleWide}, std::pair{"SimpleArrowHead", A::kSimple},
      std::pair{"TriangleArrowHead", A::kTriangle}, std::pair{"TriangleWideArrowHead", A::kTriangleWide},
      std::pair{"BarbedArrowHead", A::kBarbed}, std::pair{"CurvedArrowHead", A::kCurved},
      std::pair{"CircleArrowHead", A::kCircle}, std::pair{"CircleSolidArrowHead", A::kCircleSolid},
      std::pair{"SquareArrowHead", A::kSquare}, std::pair{"SquareSolidArrowHead", A::kSquareSolid},
      std::pair{"BarArrowHead", A::kBar});
  return m.find(text).value_or(A::kNone);
}

geom::CornerShape parse_corner_option(std::string_view text) {
  using C = geom::CornerShape;
  static constexpr auto m = text_map<C>(
      std::pair{"RoundedCorner", C::kRounded}, std::pair{"InverseRoundedCorner", C::kInverseRounded},
      std::pair{"InsetCorner", C::kInset}, std::pair{"BevelCorner", C::kBevel}, std::pair{"FancyCorner", C::kFancy});
  return m.find(text).value_or(C::kNone);
}

// Numbers a three by three grid row by row as row * 3 + column, so "BottomLeftAnchor" is 2 * 3 + 0
// = 6.
std::uint8_t parse_reference_point(std::string_view text) {
  static constexpr auto m = text_map<std::uint8_t>(
      std::pair{"TopLeftAnchor", std::uint8_t{0}}, std::pair{"TopCenterAnchor", std::uint8_t{1}},
      std::pair{"TopRightAnchor", std::uint8_t{2}}, std::pair{"LeftCenterAnchor", std::uint8_t{3}},
      std::pair{"RightCenterAnchor", std::uint8_t{5}}, std::pair{"BottomLeftAnchor", std::uint8_t{6}},
      std::pair{"BottomCenterAnchor", std::uint8_t{7}}, std::pair{"BottomRightAnchor", std::uint8_t{8}});
  // The centre, 4, has no row of its own; the centre token and unknown text both arrive here.
  return m.find(text).value_or(std::uint8_t{4});
}

doc::StrokeType parse_stroke_type(std::string_view text) {
  using K = doc::StrokeKind;
  // Checked first because these refer to named styles: the rest of the text is kept unaltered as
  // the style's name, without the lowercasing and stripping done below.
  for (std::string_view prefix : {"StripedStrokeStyle/", "DashedStrokeStyle/", "DottedStrokeStyle/",
                                  "CustomStrokeStyle/"})
    if (text.starts_with(prefix)) return doc::StrokeType::style(std::string(text.substr(prefix.size())));
  // Built-in strokes are recognised by the part after the last slash, or by the whole text if
  // there is none.
  std::string_view last = text;
  if (auto slash = text.rfind('/'); slash != std::string_view::npos) last = text.substr(slash + 1);
  std::string key;
  // Dropping spaces, hyphens and case lets several spellings share one key:
  // "StrokeStyle/$ID/Canned Dashed 3x2" becomes "canneddashed3x2", and "Thick - Thin" becomes
  // "thickthin".
  for (char c : last) {
    if (c == ' ' || c == '-') continue;
    key += lower_ascii(c);
  }
  // Keys must be written in the reduced form built above, lowercase and without spaces or hyphens,
  // or they can never match.
  static constexpr auto m = text_map<K>(
      std::pair{"wavy", K::kWavy}, std::pair{"dashed", K::kDashed}, std::pair{"dashed(3and2)", K::kDashed},
      std::pair{"dashed(4and4)", K::kDashed}, std::pair{"canneddashed3x2", K::kDashed},
      std::pair{"canneddashed4x4", K::kDashed}, std::pair{"dotted", K::kDotted},
      std::pair{"japanesedots", K::kDotted}, std::pair{"canneddotted", K::kDotted},
      std::pair{"thickthin", K::kThickThin}, std::pair{"thinthick", K::kThinThick},
      std::pair{"thinthin", K::kThinThin}, std::pair{"thickthick", K::kThickThick},
      std::pair{"thinthickthin", K::kThinThickThin}, std::pair{"thickthinthick", K::kThickThinThick},
      std::pair{"straighthash", K::kHashed}, std::pair{"leftslanthash", K::kHashed},
      std::pair{"rightslanthash", K::kHashed});
  // Unrecognised names, including an empty one, are drawn as a solid stroke.
  return doc::StrokeType::of(m.find(key).value_or(K::kSolid));
}

}  // namespace qw::idml
