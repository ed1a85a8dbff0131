// IDML character and paragraph formatting read into override records:
// every attribute that is present and understood sets one field, anything
// else stays unset and is inherited. Also the list-valued parts (nested,
// line and GREP styles, tab stops) and the style references of text.
#include <cmath>
#include <limits>
#include <span>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/attr_table.hpp"
#include "qw/doc/kinsoku_sets.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

// Keeps surrounding white space, so a name read this way must match its table exactly. Use it
// where spaces may be part of the value.
std::optional<std::string> text_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property(e, name);
}

// For names and keywords, where white space around the value carries no meaning.
std::optional<std::string> trimmed_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property(e, name).transform(trim_ascii_space);
}

// Numbers outside the 32-bit range are pulled to its ends: -4 gives 0 instead of leaving the field
// unset.
std::optional<std::uint32_t> count_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property_f64(e, name).transform([](double v) { return clamp_u32(v, 0, 4294967295.0); });
}

// Compares with case and returns the value of the first match. Absent and unknown names both give
// none, so the field they feed stays unset and is inherited.
template <class T, std::size_t N>
std::optional<T> lookup(std::optional<std::string> value, const std::pair<std::string_view, T> (&table)[N]) {
  if (!value) return std::nullopt;
  for (const auto& [name, v] : table)
    if (*value == name) return v;
  return std::nullopt;
}

const IdmlElement* child_named(const IdmlElement& e, std::string_view local) { return find_child(e, local); }

// The diacritic position a trimmed IDML value names exactly, or none.
// Trimmed of Unicode white space at both ends (a no-break space too), then
// compared with its case.
std::optional<doc::DiacriticPosition> parse_diacritic_position(std::optional<std::string> value) {
  using doc::DiacriticPosition;
  static constexpr std::pair<std::string_view, DiacriticPosition> kDiacritics[] = {
      {"DefaultPosition", DiacriticPosition::kDefault},
      {"OpentypePosition", DiacriticPosition::kOpenType},
      {"OpentypePositionFromBaseline", DiacriticPosition::kOpenTypeFromBaseline},
      {"LoosePosition", DiacriticPosition::kLoose},
      {"MediumPosition", DiacriticPosition::kMedium},
      {"TightPosition", DiacriticPosition::kTight}};
  return lookup(value.transform([](const std::string& v) { return std::string(utf8::trim_white_space(v)); }),
                kDiacritics);
}

// A missing child and an empty one both give an empty string; callers that must tell them apart
// look for the child themselves.
std::string child_text(const IdmlElement& e, std::string_view local) {
  const IdmlElement* c = child_named(e, local);
  return c ? element_text(*c) : std::string();
}

// Items keep their order in the list. The pointers refer into the element tree, so they are good
// only while that tree lives.
std::vector<const IdmlElement*> list_items(const IdmlElement& list, std::string_view local = "ListItem") {
  std::vector<const IdmlElement*> out;
  for (const IdmlElement* c : list.elements())
    if (element_local_name(*c) == local) out.push_back(c);
  return out;
}

// A known kerning method wins over KerningValue. An absent or unknown method falls through to the
// number, and without a usable number kerning stays unset.
void read_kerning(const IdmlElement& e, doc::CharAttrs& a) {
  if (auto method = trimmed_value(e, "KerningMethod")) {
    // The prefix may be repeated or missing: "$ID/Metrics" and "Metrics" compare alike.
    const std::string_view m = strip_leading_repeated(*method, "$ID/");
    if (m == "Metrics" || m == "Metrics - Roman Only") {
      a.kerning = doc::Kerning::metrics();
      return;
    }
    if (m == "Optical") {
      a.kerning = doc::Kerning::optical();
      return;
    }
    if (m == "None") {
      a.kerning = doc::Kerning::none();
      return;
    }
  }
  // Infinite, NaN or huge numbers are ignored here, which leaves the inherited kerning in place.
  if (auto v = attr_or_property_f64(e, "KerningValue"); v && std::isfinite(*v) && std::abs(*v) < 1e10)
    a.kerning = doc::Kerning::manual(*v);
}

// Colour, tint, weight and offset of the underline or the strikethrough.
void read_decoration(IdmlImportContext& ctx, const IdmlElement& e, std::string_view prefix,
                     std::optional<std::string>& color, std::optional<float>& tint,
                     std::optional<doc::AutoNumber>& weight, std::optional<doc::AutoNumber>& offset) {
  // Attribute names are built from the prefix: "Underline" gives "UnderlineColor", "UnderlineTint"
  // and so on, so one reader serves both decorations.
  const std::string p(prefix);
  // "Text Color" is stored as a set but empty name. That differs from an unset field, which would
  // inherit a colour from the style.
  if (auto c = trimmed_value(e, p + "Color")) color = *c == "Text Color" ? std::string() : resolve_swatch_ref(ctx, *c);
  if (auto t = attr_or_property_f64(e, p + "Tint")) tint = idml_tint(*t);
  // Numbers at or below -9000 leave the field unset, here and for the offset. An ordinary negative
  // offset such as -5 is kept.
  if (auto w = attr_or_property_finite(e, p + "Weight"); w && *w > -9000) weight.emplace(*w);
  if (auto o = attr_or_property_finite(e, p + "Offset"); o && *o > -9000) offset.emplace(*o);
}

// Gathers all features into one list and stores it only when at least one attribute was
// understood. An empty list stored regardless would override inherited features with nothing.
void read_otf_features(const IdmlElement& e, doc::CharAttrs& a) {
  static constexpr std::pair<std::string_view, std::string_view> kSwitches[] = {
      {"OTFDiscretionaryLigature", "dlig"}, {"OTFFraction", "frac"},         {"OTFOrdinal", "ordn"},
      {"OTFSwash", "swsh"},                 {"OTFTitling", "titl"},          {"OTFContextualAlternate", "calt"},
      {"OTFSlashedZero", "zero"},           {"OTFProportionalMetrics", "palt"}, {"OTFHVKana", "hkna"},
      {"OTFLocale", "locl"},                {"OTFMark", "mark"},             {"OTFHistorical", "hist"},
      {"OTFStylisticAlternate", "salt"},    {"OTFJustificationAlternate", "jalt"}, {"OTFRomanItalics", "ital"},
  };
  doc::FeatureList list;
  bool found = false;
  // An attribute that says false is recorded too, so that it can switch off a feature the style
  // turns on.
  for (const auto& [attr, tag] : kSwitches)
    if (auto on = attr_or_property_bool(e, attr)) {
      doc::set_feature_setting(list, tag, *on);
      found = true;
    }
  static constexpr std::pair<std::string_view, std::string_view> kFigures[] = {
      {"TabularLining", "tabularLining"}, {"ProportionalOldstyle", "proportionalOldstyle"},
      {"ProportionalLining", "proportionalLining"}, {"TabularOldstyle", "tabularOldstyle"},
      {"Default", "default"}};
  if (auto figure = lookup(trimmed_value(e, "OTFFigureStyle"), kFigures)) {
    doc::set_figure_style(list, *figure);
    found = true;
  }
  // A value of 0 still counts as found: the field becomes set, with no stylistic set from this
  // attribute.
  if (auto sets = attr_or_property_f64(e, "OTFStylisticSets")) {
    doc::remove_stylistic_sets(list);
    doc::set_stylistic_sets(list, clamp_u32(*sets, 0, 4294967295.0), 1, 20);
    found = true;
  }
  if (found) a.otf_features = std::move(list);
}

// "None" gives a set, empty mark, while an unknown kind gives no value. The caller relies on the
// difference between clearing a mark and inheriting it.
std::optional<std::string> kenten_mark_for_kind(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {"None", ""},
      {"KentenSesameDot", "\xEF\xB9\x85"},
      {"KentenWhiteSesameDot", "\xEF\xB9\x86"},
      {"KentenFisheye", "\xE2\x97\x89"},
      {"KentenBlackBullseye", "\xE2\x97\x89"},
      {"KentenWhiteBullseye", "\xE2\x97\x8E"},
      {"KentenBlackCircle", "\xE2\x97\x8F"},
      {"KentenWhiteCircle", "\xE2\x97\x8B"},
      {"KentenBlackTriangle", "\xE2\x96\xB2"},
      {"KentenWhiteTriangle", "\xE2\x96\xB3"},
  };
  for (const auto& [name, mark] : kMarks)
    if (kind == name) return std::string(mark);
  return std::nullopt;
}

// Takes both the short and the long spelling of each alignment, compared exactly. All the
// justified variants fall together into one value, so which one it was is not kept.
std::optional<doc::WarichuAlignment> warichu_alignment_from_name(std::string_view v) {
  using W = doc::WarichuAlignment;
  if (v == "Auto") return W::kAuto;
  if (v == "Left" || v == "LeftAlign") return W::kLeft;
  if (v == "Center" || v == "CenterAlign") return W::kCenter;
  if (v == "Right" || v == "RightAlign") return W::kRight;
  if (v == "Justify" || v == "FullJustify" || v == "LeftJustify" || v == "RightJustify" || v == "CenterJustify")
    return W::kJustify;
  return std::nullopt;
}

}  // namespace

// Digits only, after at most one plus sign. "+12" gives 12, while "", "-1", " 7" and "4294967296"
// give none. Callers trim the text first where spaces may occur.
std::optional<std::uint32_t> parse_u32(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the value never exceeds 32 bits before the next multiplication
    // and the 64-bit sum cannot wrap.
    if (v > 4294967295ull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// Turns a percentage into a fraction: 45 gives 0.45 and 150 is capped at 1. Negative numbers and
// NaN fail the comparison and give the full tint, 1.
float idml_tint(double v) { return v >= 0 ? static_cast<float>(std::min(v / 100, 1.0)) : 1.0f; }

// References to conditions the context does not know are dropped. The others keep their order, and
// a repeated reference gives a repeated name.
std::vector<std::string> read_condition_names(const IdmlImportContext& ctx, std::string_view value) {
  std::vector<std::string> out;
  for (const std::string& token : split_white_space(value))
    if (auto name = lookup_ref_name(ctx.condition_names, token)) out.push_back(std::move(*name));
  return out;
}

namespace {

// ---- one attribute, one field ----

// An IDML attribute (or property) and the override field it sets.
template <class Record, class T>
struct FieldOf {
  std::string_view name;
  // A pointer to the member, so that a single loop can fill any field of the same value type. The
  // member must be optional, because unset means inherited.
  std::optional<T> Record::*member;
};

// Each field of the table set from its attribute as `read` reads it
// (unset where the attribute is absent or unreadable).
template <class Record, class T, class Read>
void read_fields(const IdmlElement& e, Record& a, std::span<const FieldOf<Record, T>> fields, Read read) {
  // The field is assigned even when nothing was read, which clears an earlier value. Code that
  // sets one of these fields in another way must therefore run afterwards.
  for (const auto& [name, member] : fields) a.*member = read(e, name);
}

// This and the readers below share one signature, so that read_fields can take any of them. Their
// result type has to fit the fields of the table they are paired with.
std::optional<double> finite_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property_finite(e, name);
}

// A percentage as a fraction.
std::optional<double> percent_value(const IdmlElement& e, std::string_view name) {
  // 95 gives 0.95. Values are not limited, so negative ones and those over 100 pass through.
  return attr_or_property_finite(e, name).transform([](double v) { return v / 100; });
}

// A negative tint gives a set value of 1, not an unset field, because idml_tint maps it to the
// full tint.
std::optional<float> tint_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property_f64(e, name).transform(idml_tint);
}

std::optional<bool> flag_value(const IdmlElement& e, std::string_view name) { return attr_or_property_bool(e, name); }

// ---- character attributes ----

using CharNumber = FieldOf<doc::CharAttrs, double>;
// Taken over unscaled. A new plain number needs only a line here, as long as its field is an
// optional double.
constexpr CharNumber kCharNumbers[] = {
    {"PointSize", &doc::CharAttrs::size},
    {"Tracking", &doc::CharAttrs::tracking},
    {"BaselineShift", &doc::CharAttrs::baseline_shift},
    {"Skew", &doc::CharAttrs::skew},
    {"StrokeWeight", &doc::CharAttrs::stroke_weight},
    {"TatechuyokoXOffset", &doc::CharAttrs::tate_chu_yoko_x_offset},
    {"TatechuyokoYOffset", &doc::CharAttrs::tate_chu_yoko_y_offset},
    {"WarichuSize", &doc::CharAttrs::warichu_size},
    {"WarichuLineSpacing", &doc::CharAttrs::warichu_line_spacing},
    {"XOffsetDiacritic", &doc::CharAttrs::diacritic_x_offset},
    {"YOffsetDiacritic", &doc::CharAttrs::diacritic_y_offset},
};
// Kept apart from the numbers above although the types are equal, because these are divided by 100
// on the way in.
constexpr CharNumber kCharPercents[] = {
    {"HorizontalScale", &doc::CharAttrs::h_scale},
    {"VerticalScale", &doc::CharAttrs::v_scale},
};
constexpr FieldOf<doc::CharAttrs, bool> kCharFlags[] = {
    {"Underline", &doc::CharAttrs::underline},   {"StrikeThru", &doc::CharAttrs::strikethrough},
    {"Ligatures", &doc::CharAttrs::ligatures},   {"NoBreak", &doc::CharAttrs::no_break},
    {"Tatechuyoko", &doc::CharAttrs::tate_chu_yoko}, {"Warichu", &doc::CharAttrs::warichu},
};
constexpr FieldOf<doc::CharAttrs, std::uint32_t> kCharCounts[] = {
    {"WarichuCharsBeforeBreak", &doc::CharAttrs::warichu_chars_before_break},
    {"WarichuCharsAfterBreak", &doc::CharAttrs::warichu_chars_after_break},
};
// Stored as fractions from 0 to 1, limited by idml_tint.
constexpr FieldOf<doc::CharAttrs, float> kCharTints[] = {
    {"FillTint", &doc::CharAttrs::fill_tint},
    {"StrokeTint", &doc::CharAttrs::stroke_tint},
};
// Read without trimming and without checking the names, so any text present is stored as it
// stands.
constexpr FieldOf<doc::CharAttrs, std::string> kCharTexts[] = {
    {"FontStyle", &doc::CharAttrs::font_style},
    {"GlyphForm", &doc::CharAttrs::glyph_form},
    {"PositionalForm", &doc::CharAttrs::positional_form},
};

// A record's plain fields by the kind of value their attributes hold.
template <class Record>
struct PlainFields {
  // The spans only view the tables and own nothing, so the arrays must outlive them; those used
  // here are constants. Numbers and percents have the same type and differ only by their place.
  std::span<const FieldOf<Record, double>> numbers, percents;
  std::span<const FieldOf<Record, bool>> flags;
  std::span<const FieldOf<Record, std::uint32_t>> counts;
  std::span<const FieldOf<Record, float>> tints;
  std::span<const FieldOf<Record, std::string>> texts;
};

// Pairs each table with the one reader that gives its kind of value. Record is the override type,
// so character and paragraph formatting share this code.
template <class Record>
void read_plain_fields(const IdmlElement& e, Record& a, const PlainFields<Record>& fields) {
  read_fields(e, a, fields.numbers, finite_value);
  read_fields(e, a, fields.percents, percent_value);
  read_fields(e, a, fields.flags, flag_value);
  read_fields(e, a, fields.counts, count_value);
  read_fields(e, a, fields.tints, tint_value);
  read_fields(e, a, fields.texts, text_value);
}

void read_plain_char_fields(const IdmlElement& e, doc::CharAttrs& a) {
  // The order must follow the members of PlainFields. Swapping the first two tables would still
  // compile and would scale point sizes by 1/100.
  read_plain_fields<doc::CharAttrs>(e, a, {kCharNumbers, kCharPercents, kCharFlags, kCharCounts, kCharTints, kCharTexts});
}

// The font's family (its name before a tab), the leading and kerning.
void read_font_and_spacing(const IdmlElement& e, doc::CharAttrs& a) {
  // "Family\tBold" gives "Family"; without a tab the whole name is used. An empty name or a bare
  // "$ID/" leaves the family unset.
  if (auto font = trimmed_value(e, "AppliedFont")) {
    std::string family = font->substr(0, font->find('\t'));
    if (!family.empty() && family != "$ID/") a.font_family = std::move(family);
  }
  // Either the word "Auto" or a finite number of points. Any other text leaves the leading to be
  // inherited.
  if (auto v = trimmed_value(e, "Leading")) {
    if (*v == "Auto") a.leading = doc::Leading::automatic();
    else if (auto n = parse_xml_f64(*v); n && std::isfinite(*n)) a.leading = doc::Leading::points(*n);
  }
  read_kerning(e, a);
}

void read_char_enumerations(const IdmlElement& e, doc::CharAttrs& a) {
  using namespace doc;
  static constexpr std::pair<std::string_view, LeadingModel> kModels[] = {
      {"LeadingModelRoman", LeadingModel::kRoman},     {"LeadingModelAkiBelow", LeadingModel::kAkiBelow},
      {"LeadingModelAkiAbove", LeadingModel::kAkiAbove}, {"LeadingModelCenter", LeadingModel::kCenter},
      {"LeadingModelCenterDown", LeadingModel::kCenterDown}};
  // This and the character alignment are compared untrimmed, so a name with spaces around it
  // counts as unknown. Capitalization and direction below are trimmed first.
  a.leading_model = lookup(text_value(e, "LeadingModel"), kModels);
  static constexpr std::pair<std::string_view, CharacterAlignment> kAlignments[] = {
      {"AlignBaseline", CharacterAlignment::kBaseline}, {"AlignEmTop", CharacterAlignment::kEmTop},
      {"AlignEmCenter", CharacterAlignment::kEmCenter}, {"AlignEmBottom", CharacterAlignment::kEmBottom},
      {"AlignIcfTop", CharacterAlignment::kIcfTop},     {"AlignIcfBottom", CharacterAlignment::kIcfBottom}};
  a.character_alignment = lookup(text_value(e, "CharacterAlignment"), kAlignments);
  static constexpr std::pair<std::string_view, Capitalization> kCaps[] = {
      {"Normal", Capitalization::kNormal}, {"AllCaps", Capitalization::kAllCaps},
      {"SmallCaps", Capitalization::kSmallCaps}, {"CapToSmallCap", Capitalization::kOpenTypeAllSmallCaps}};
  a.capitalization = lookup(trimmed_value(e, "Capitalization"), kCaps);
  if (auto v = trimmed_value(e, "Position")) a.position = parse_position(*v);
  if (auto v = trimmed_value(e, "DigitsType")) a.digits = parse_digits_type(*v);
  static constexpr std::pair<std::string_view, CharacterDirection> kDirections[] = {
      {"DefaultDirection", CharacterDirection::kDefault},
      {"LeftToRightDirection", CharacterDirection::kLeftToRight},
      {"RightToLeftDirection", CharacterDirection::kRightToLeft}};
  a.character_direction = lookup(trimmed_value(e, "CharacterDirection"), kDirections);
  a.diacritic_position = parse_diacritic_position(attr_or_property(e, "DiacriticPosition"));
  // Three outcomes: off, on, or unset for any other word. read_para_layout reads the same
  // attribute into the paragraph's own field.
  if (auto v = trimmed_value(e, "Kashidas")) {
    if (*v == "KashidasOff") a.allow_kashidas = false;
    else if (*v == "DefaultKashidas") a.allow_kashidas = true;
  }
}

// The Japanese spacing, warichu, ruby and emphasis marks.
void read_cjk_char_attrs(const IdmlElement& e, doc::CharAttrs& a) {
  using doc::AutoNumber;
  // emplace: an automatic value is a set attribute holding no number.
  if (auto v = attr_or_property_finite(e, "LeadingAki")) a.leading_aki.emplace(*v < 0 ? AutoNumber() : AutoNumber(*v));
  // A negative aki such as -1 becomes the automatic value. The field is then set and overrides an
  // inherited number, which leaving it unset would not do.
  if (auto v = attr_or_property_finite(e, "TrailingAki")) a.trailing_aki.emplace(*v < 0 ? AutoNumber() : AutoNumber(*v));
  // A percentage stored as a fraction from 0 to 1, so 150 gives 1. NaN is handled first because
  // std::clamp would hand it through unchanged.
  if (auto v = attr_or_property_f64(e, "Tsume")) a.tsume = std::isnan(*v) ? 0.0 : std::clamp(*v / 100, 0.0, 1.0);
  if (auto v = attr_or_property_f64(e, "Jidori")) a.jidori = clamp_u32(*v, 0, 10000);
  // Raised to at least 2 lines: a value of 0 or 1 is stored as 2.
  if (auto v = attr_or_property_f64(e, "WarichuLines")) a.warichu_lines = clamp_u32(*v, 2, 4294967295.0);
  if (auto v = text_value(e, "WarichuAlignment")) a.warichu_alignment = warichu_alignment_from_name(*v);
  // The flag decides: false stores an empty ruby, which removes an inherited one, and true without
  // a string does the same. Without the flag RubyString is not looked at.
  if (auto flag = attr_or_property_bool(e, "RubyFlag"))
    a.ruby = *flag ? text_value(e, "RubyString").value_or("") : std::string();
  // "None" turns the marks off and stores an empty character. "Custom" takes its character from a
  // second attribute. An unknown kind turns the marks on but leaves the character unset.
  if (auto kind = element_attr(e, "KentenKind")) {
    a.kenten = *kind != "None";
    if (*kind == "Custom") a.kenten_character = text_value(e, "KentenCustomCharacter");
    else a.kenten_character = kenten_mark_for_kind(*kind);
  }
}

void read_char_colours(IdmlImportContext& ctx, const IdmlElement& e, doc::CharAttrs& a) {
  if (auto v = trimmed_value(e, "FillColor")) a.fill = resolve_swatch_ref(ctx, *v);
  if (auto v = trimmed_value(e, "StrokeColor")) a.stroke = resolve_swatch_ref(ctx, *v);
  // Only the two known names set the field; any other alignment is left to the style.
  if (auto v = trimmed_value(e, "StrokeAlignment")) {
    if (*v == "CenterAlignment") a.stroke_behind_fill = false;
    else if (*v == "OutsideAlignment") a.stroke_behind_fill = true;
  }
  read_decoration(ctx, e, "Underline", a.underline_color, a.underline_tint, a.underline_weight, a.underline_offset);
  read_decoration(ctx, e, "StrikeThru", a.strikethrough_color, a.strikethrough_tint, a.strikethrough_weight,
                  a.strikethrough_offset);
}

}  // namespace

// Starts from a record with nothing set and lets each helper fill its own fields, so the result
// holds just what the element itself says. Only the colours and conditions need the context.
doc::CharAttrs read_char_attrs(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::CharAttrs a;
  read_font_and_spacing(e, a);
  read_plain_char_fields(e, a);
  read_char_enumerations(e, a);
  read_cjk_char_attrs(e, a);
  // Swatches are taken into the document as they are first named: fill,
  // stroke, underline, strikethrough.
  read_char_colours(ctx, e, a);
  read_otf_features(e, a);
  if (auto v = element_attr(e, "AppliedConditions")) {
    auto names = read_condition_names(ctx, *v);
    // When none of the names is known the field stays unset, so the inherited conditions are not
    // replaced by an empty list.
    if (!names.empty()) a.conditions = std::move(names);
  }
  // The marker before built-in names is dropped: "$ID/English" is stored as "English".
  if (auto v = trimmed_value(e, "AppliedLanguage")) a.language = std::string(strip_leading_repeated(*v, "$ID/"));
  return a;
}

// ---- paragraph attributes ----

namespace {

// A rule exists once either its switch or its weight is given, and is then complete, with defaults
// for the rest. A weight alone gives a rule that is off; the other attributes alone give none.
std::optional<doc::Rule> read_paragraph_rule(IdmlImportContext& ctx, const IdmlElement& e, const RuleAttrNames& names) {
  auto on = attr_or_property_bool(e, names.on);
  auto weight = attr_or_property_finite(e, names.line_weight);
  if (!on && !weight) return std::nullopt;
  doc::Rule r;
  r.on = on.value_or(false);
  r.weight = weight.value_or(1);
  std::string color = trimmed_value(e, names.color).value_or("");
  // Only a value with a slash, such as "Color/Red", is a reference to resolve. A missing colour or
  // a plain word gives "Text Color".
  r.color = color.find('/') != std::string::npos ? resolve_swatch_ref(ctx, color) : std::string("Text Color");
  r.tint = attr_or_property_f64(e, names.tint).transform(idml_tint).value_or(1.0f);
  // A missing width also counts as the column's width, since only the exact word "TextWidth" turns
  // this off.
  r.column_width = trimmed_value(e, names.width) != "TextWidth";
  r.offset = attr_or_property_finite(e, names.offset).value_or(0);
  r.left_indent = attr_or_property_finite(e, names.left_indent).value_or(0);
  r.right_indent = attr_or_property_finite(e, names.right_indent).value_or(0);
  return r;
}

// Top, left, bottom and right, when any of the four is given (the others
// are then 0).
std::optional<doc::FourNumbers> read_side_values(const IdmlElement& e, const std::array<std::string_view, 4>& names) {
  // With only the second name given as 4 the result is 0, 4, 0, 0. The names must come in the
  // order top, left, bottom, right, as the numbers are stored by position.
  doc::FourNumbers out{0, 0, 0, 0};
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i)
    if (auto v = attr_or_property_finite(e, names[i])) {
      out[i] = *v;
      any = true;
    }
  if (!any) return std::nullopt;
  return out;
}

// One tab stop for each item, in the order of the list; nothing is sorted or merged. An item with
// missing parts still gives a stop.
std::vector<doc::TabStop> read_tab_list(const IdmlElement& list) {
  std::vector<doc::TabStop> out;
  for (const IdmlElement* item : list_items(list)) {
    doc::TabStop t;
    if (const IdmlElement* p = child_named(*item, "Position"))
      t.position = element_number(*p).value_or(0);
    // A position that is not a finite number would spoil later comparisons and sums, so it becomes
    // 0 like a missing one.
    if (!std::isfinite(t.position)) t.position = 0;
    const std::string align = trim_ascii_space(child_text(*item, "Alignment"));
    // Missing and unknown alignments give a left tab.
    t.align = align == "RightAlign"       ? doc::TabAlign::kRight
              : align == "CenterAlign"    ? doc::TabAlign::kCenter
              : align == "CharacterAlign" ? doc::TabAlign::kChar
                                          : doc::TabAlign::kLeft;
    // Not trimmed, because spaces can be part of the leader's pattern.
    t.leader = child_text(*item, "Leader");
    if (const IdmlElement* c = child_named(*item, "AlignmentCharacter")) {
      std::string on = element_text(*c);
      // A full stop leaves the field at its initial value; any other text, even an empty one,
      // replaces it.
      if (on != ".") t.align_on = std::move(on);
    }
    out.push_back(std::move(t));
  }
  return out;
}

// The character comes as a decimal code: 8226 gives U+2022 in UTF-8. Other bullet types give none,
// and so does a code that cannot be read.
std::optional<std::string> read_bullet_char(const IdmlElement& bullet) {
  const std::string_view type = raw_attr(bullet, "BulletCharacterType");
  if (type != "UnicodeWithFont" && type != "UnicodeOnly") return std::nullopt;
  auto value = parse_u32(trim_ascii_space(raw_attr(bullet, "BulletCharacterValue")));
  // Surrogates and codes above U+10FFFF are no characters and have no valid UTF-8 form, so they
  // must not reach the encoder.
  if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  std::string out;
  utf8::append(out, static_cast<char32_t>(*value));
  return out;
}

// Handles the list a paragraph belongs to and where its numbers start; the number's form is read
// in read_list_format.
void read_numbering(const IdmlElement& e, doc::ParaAttrs& a) {
  if (auto v = trimmed_value(e, "AppliedNumberingList")) {
    const std::string_view rest = strip_leading_repeated(*v, "NumberingList/");
    // "NumberingList/Steps" gives "Steps". Names with the built-in marker are stored as a set but
    // empty name.
    a.list_name = rest.starts_with("$ID/") ? std::string() : decode_idml_ref_name(rest);
  }
  if (auto v = trimmed_value(e, "NumberingContinue")) {
    if (*v == "true") {
      // Continuing is a set value that holds no number, so it overrides a start number from the
      // style. Leaving the field unset would inherit that number.
      a.start_at.emplace();
    } else if (*v == "false") {
      auto start = attr_or_property_f64(e, "NumberingStartAt");
      // A start below 1 is raised to 1. NumberingStartAt counts only when continuing is explicitly
      // false.
      a.start_at.emplace(start ? std::optional<std::uint32_t>(clamp_u32(*start, 1, 4294967295.0))
                               : std::optional<std::uint32_t>());
    }
  }
}

// A list that is present but empty still sets its field, to an empty list, and so removes the
// inherited styles. Only a missing list leaves the field unset.
void read_nested_lists(IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a) {
  if (const IdmlElement* list = find_property_element(e, "AllNestedStyles")) {
    a.nested_styles = read_nested_styles(ctx, *list);
    const auto& n = *a.nested_styles;
    // When the first nested style runs through exactly one drop cap, it is also recorded as the
    // drop cap's style. It stays in the nested list as well.
    if (!n.empty() && n[0].until.kind == doc::NestedUntil::Kind::kDropcap && n[0].through && n[0].count == 1)
      a.drop_cap_style = n[0].style;
  }
  if (const IdmlElement* list = find_property_element(e, "AllNestedLineStyles")) {
    std::vector<doc::NestedLineStyle> out;
    for (const IdmlElement* item : list_items(*list)) {
      doc::NestedLineStyle s;
      s.style = resolve_character_style_ref(ctx, trim_ascii_space(child_text(*item, "AppliedCharacterStyle")));
      // A missing or unreadable line count means one line.
      s.lines = parse_u32(trim_ascii_space(child_text(*item, "LineCount"))).value_or(1);
      out.push_back(std::move(s));
    }
    a.nested_line_styles = std::move(out);
  }
  if (const IdmlElement* list = find_property_element(e, "AllGREPStyles")) {
    std::vector<doc::GrepStyle> out;
    for (const IdmlElement* item : list_items(*list)) {
      doc::GrepStyle s;
      s.style = resolve_character_style_ref(ctx, trim_ascii_space(child_text(*item, "AppliedCharacterStyle")));
      // The expression is kept untrimmed, since a space at either end is part of what it matches.
      s.pattern = child_text(*item, "GrepExpression");
      out.push_back(std::move(s));
    }
    a.grep_styles = std::move(out);
  }
}

using ParaNumber = FieldOf<doc::ParaAttrs, double>;
constexpr ParaNumber kParaNumbers[] = {
    {"LeftIndent", &doc::ParaAttrs::left_indent},
    {"RightIndent", &doc::ParaAttrs::right_indent},
    {"FirstLineIndent", &doc::ParaAttrs::first_line_indent},
    {"LastLineIndent", &doc::ParaAttrs::last_line_indent},
    {"SpaceBefore", &doc::ParaAttrs::space_before},
    {"SpaceAfter", &doc::ParaAttrs::space_after},
    {"HyphenationZone", &doc::ParaAttrs::hyph_zone},
    {"SplitColumnInsideGutter", &doc::ParaAttrs::split_inside_gutter},
    {"SplitColumnOutsideGutter", &doc::ParaAttrs::split_outside_gutter},
};
// Word, letter and glyph spacing limits as fractions, along with automatic leading: 120 gives 1.2,
// and a letter spacing of -5 gives -0.05.
constexpr ParaNumber kParaPercents[] = {
    {"MinimumWordSpacing", &doc::ParaAttrs::word_space_min},
    {"DesiredWordSpacing", &doc::ParaAttrs::word_space_desired},
    {"MaximumWordSpacing", &doc::ParaAttrs::word_space_max},
    {"MinimumLetterSpacing", &doc::ParaAttrs::letter_space_min},
    {"DesiredLetterSpacing", &doc::ParaAttrs::letter_space_desired},
    {"MaximumLetterSpacing", &doc::ParaAttrs::letter_space_max},
    {"MinimumGlyphScaling", &doc::ParaAttrs::glyph_scale_min},
    {"DesiredGlyphScaling", &doc::ParaAttrs::glyph_scale_desired},
    {"MaximumGlyphScaling", &doc::ParaAttrs::glyph_scale_max},
    {"AutoLeading", &doc::ParaAttrs::auto_leading},
};
// These pass through count_value, so negative numbers become 0 and still set the field.
constexpr FieldOf<doc::ParaAttrs, std::uint32_t> kParaCounts[] = {
    {"DropCapLines", &doc::ParaAttrs::drop_cap_lines},
    {"DropCapCharacters", &doc::ParaAttrs::drop_cap_chars},
    {"HyphenateWordsLongerThan", &doc::ParaAttrs::hyph_min_word},
    {"HyphenateAfterFirst", &doc::ParaAttrs::hyph_after_first},
    {"HyphenateBeforeLast", &doc::ParaAttrs::hyph_before_last},
    {"HyphenateLadderLimit", &doc::ParaAttrs::hyph_limit},
    {"KeepWithNext", &doc::ParaAttrs::keep_with_next},
    {"KeepFirstLines", &doc::ParaAttrs::keep_first},
    {"KeepLastLines", &doc::ParaAttrs::keep_last},
};
constexpr FieldOf<doc::ParaAttrs, bool> kParaFlags[] = {
    {"BunriKinshi", &doc::ParaAttrs::bunri_kinshi},
    {"Rensuuji", &doc::ParaAttrs::rensuuji},
    {"TreatIdeographicSpaceAsSpace", &doc::ParaAttrs::treat_ideographic_space_as_space},
    {"Hyphenation", &doc::ParaAttrs::hyphenate},
    {"HyphenateCapitalizedWords", &doc::ParaAttrs::hyph_capitalized},
    {"HyphenateLastWord", &doc::ParaAttrs::hyph_last_word},
    {"HyphenateAcrossColumns", &doc::ParaAttrs::hyph_across_column},
    {"KeepLinesTogether", &doc::ParaAttrs::keep_lines_together},
    {"KeepAllLinesTogether", &doc::ParaAttrs::keep_all_lines},
    {"ParagraphShadingOn", &doc::ParaAttrs::shading_on},
    {"ParagraphBorderOn", &doc::ParaAttrs::border_on},
};
constexpr FieldOf<doc::ParaAttrs, float> kParaTints[] = {
    {"ParagraphShadingTint", &doc::ParaAttrs::shading_tint},
    {"ParagraphBorderTint", &doc::ParaAttrs::border_tint},
};
// Stored as written, not interpreted here. Spaces are kept, which matters for the text after a
// bullet and for the numbering expression.
constexpr FieldOf<doc::ParaAttrs, std::string> kParaTexts[] = {
    {"Mojikumi", &doc::ParaAttrs::mojikumi},
    {"KinsokuType", &doc::ParaAttrs::kinsoku_type},
    {"ParagraphJustification", &doc::ParaAttrs::arabic_justification},
    {"NumberingExpression", &doc::ParaAttrs::number_expression},
    {"BulletsTextAfter", &doc::ParaAttrs::list_separator},
};

void read_plain_para_fields(const IdmlElement& e, doc::ParaAttrs& a) {
  read_plain_fields<doc::ParaAttrs>(e, a, {kParaNumbers, kParaPercents, kParaFlags, kParaCounts, kParaTints, kParaTexts});
  // Read apart from the tables because its scale is tenths: 5 gives 0.5.
  a.hyph_weight = attr_or_property_finite(e, "HyphenWeight").transform([](double v) { return v / 10; });
}

// The line-break rules of Japanese text: hanging punctuation and the
// kinsoku set (the document's own, a built-in one, or none).
void read_kinsoku(const IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a) {
  using doc::KinsokuHang;
  static constexpr std::pair<std::string_view, KinsokuHang> kHang[] = {
      {"None", KinsokuHang::kNone}, {"KinsokuHangRegular", KinsokuHang::kRegular},
      {"KinsokuHangForce", KinsokuHang::kForce}};
  a.kinsoku_hang = lookup(text_value(e, "KinsokuHangType"), kHang);
  // The document's own tables are searched before the built-in sets, so an own set of the same
  // name wins. The words for none store an empty set, which overrides the style; an unknown name
  // leaves the field unset.
  if (auto v = text_value(e, "KinsokuSet")) {
    if (*v == "None" || *v == "Nothing") a.kinsoku.emplace(doc::Kinsoku{});
    else if (auto found = ctx.kinsoku_tables.find(*v); found != ctx.kinsoku_tables.end())
      a.kinsoku.emplace(found->second);
    else if (auto builtin = doc::builtin_kinsoku_set(*v))
      a.kinsoku.emplace(*builtin);
  }
}

// Alignment, direction, kashidas, the grid, the composer and balancing.
void read_para_layout(const IdmlElement& e, doc::ParaAttrs& a) {
  using namespace doc;
  if (auto v = trimmed_value(e, "Justification")) a.align = parse_justification(*v);
  if (auto v = trimmed_value(e, "SingleWordJustification")) a.single_word_justify = parse_justification(*v);
  // Once the attribute is present, anything but the right-to-left name means left to right; only
  // its absence leaves the direction inherited.
  if (auto v = trimmed_value(e, "ParagraphDirection"))
    a.direction = *v == "RightToLeftDirection" ? TextDirection::kRightToLeft : TextDirection::kLeftToRight;
  if (auto v = trimmed_value(e, "Kashidas")) {
    if (*v == "KashidasOff") a.kashidas = false;
    else if (*v == "DefaultKashidas") a.kashidas = true;
  }
  if (auto v = attr_or_property_finite(e, "ParagraphKashidaWidth")) a.paragraph_kashida_width.emplace(*v);
  // GridAlignFirstLineOnly counts only when GridAlignment is present and not "None". Given alone
  // it sets nothing.
  if (auto v = text_value(e, "GridAlignment"))
    a.grid_align = *v == "None" ? GridAlign::kNone
                   : attr_or_property_bool(e, "GridAlignFirstLineOnly") == true ? GridAlign::kFirstLineOnly
                                                                               : GridAlign::kAllLines;
  // Composer names vary, so only the word "Single" within the name is looked for. Any other name
  // gives the paragraph composer.
  if (auto v = text_value(e, "Composer"))
    a.composer = v->find("Single") != std::string::npos ? Composer::kSingleLine : Composer::kParagraph;
  // Everything but "NoBalancing" and "false" turns balancing on, whatever kind of balancing is
  // named.
  if (auto v = trimmed_value(e, "BalanceRaggedLines")) a.balance_ragged = !(*v == "NoBalancing" || *v == "false");
}

// The drop cap's alignment and descender bits, where the count and lines
// come from the plain fields.
void read_drop_cap_detail(const IdmlElement& e, doc::ParaAttrs& a) {
  if (auto v = attr_or_property_finite(e, "DropcapDetail"); v && *v >= 0) {
    // Cut to a whole number and capped, because converting a double too large for 64 bits is
    // undefined. 2.9 gives 2: bit 1 is set, bit 0 is not. A negative value leaves both fields
    // unset.
    const auto bits = static_cast<std::uint64_t>(std::min(std::trunc(*v), 1e18));
    a.drop_cap_align_left = (bits & 1) != 0;
    a.drop_cap_scale_descenders = (bits & 2) != 0;
  }
}

// Where the paragraph starts and the columns it spans or splits into.
void read_para_columns(const IdmlElement& e, doc::ParaAttrs& a) {
  using doc::SpanColumns;
  if (auto v = trimmed_value(e, "StartParagraph")) a.start_paragraph = parse_start_paragraph(*v);
  if (auto kind = trimmed_value(e, "SpanColumnType")) {
    // A missing or unreadable count is 0. Splitting needs at least two columns, so it is raised to
    // 2 there; spanning passes the 0 on as it is.
    std::uint32_t n = trimmed_value(e, "SpanSplitColumnCount").and_then([](const std::string& t) {
      return parse_u32(t);
    }).value_or(0);
    a.span_columns = *kind == "SplitColumns" ? SpanColumns::split(std::max(n, 2u))
                     : *kind == "SpanColumns" ? SpanColumns::span(n)
                                              : SpanColumns::single();
  }
}

// Bullets and numbers: the kind of list, the number's form and style,
// the bullet.
void read_list_format(IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a) {
  using doc::ListType;
  // A present but unknown kind gives no list, which overrides an inherited one.
  if (auto v = trimmed_value(e, "BulletsAndNumberingListType"))
    a.list_type = *v == "NumberedList" ? ListType::kNumbers : *v == "BulletList" ? ListType::kBullets : ListType::kNone;
  if (auto v = text_value(e, "NumberingFormat")) a.number_style = parse_numbering_format(*v);
  if (auto v = trimmed_value(e, "NumberingCharacterStyle")) a.number_char_style = resolve_character_style_ref(ctx, *v);
  // The result is assigned as it comes, so a bullet that cannot be read leaves the field unset.
  if (const IdmlElement* bullet = find_property_element(e, "BulletChar")) a.bullet_char = read_bullet_char(*bullet);
}

// Rules, shading and border, in the order their swatches are first named.
void read_para_rules_and_frames(IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a) {
  a.rule_above = read_paragraph_rule(ctx, e, kRuleAboveNames);
  a.rule_below = read_paragraph_rule(ctx, e, kRuleBelowNames);
  if (auto v = trimmed_value(e, "ParagraphShadingColor")) a.shading_color = resolve_swatch_ref(ctx, *v);
  // Giving a single offset sets all four, so the other three become 0 and are not inherited. The
  // border's weights and offsets work alike.
  a.shading_offsets = read_side_values(e, kParagraphShadingOffsetNames);
  if (auto v = trimmed_value(e, "ParagraphBorderColor")) a.border_color = resolve_swatch_ref(ctx, *v);
  a.border_weights = read_side_values(e, kParagraphBorderLineWeightNames);
  a.border_offsets = read_side_values(e, kParagraphBorderOffsetNames);
}

}  // namespace

// Reads each item into a style, a repeat count and the delimiter that ends it. The order is kept,
// because nested styles apply one after another and read_nested_lists looks at the first.
std::vector<doc::NestedStyle> read_nested_styles(IdmlImportContext& ctx, const IdmlElement& list) {
  std::vector<doc::NestedStyle> out;
  for (const IdmlElement* item : list_items(list)) {
    doc::NestedStyle s;
    s.style = resolve_character_style_ref(ctx, trim_ascii_space(child_text(*item, "AppliedCharacterStyle")));
    // Runs through the delimiter unless the item says "false", so a missing element counts as
    // inclusive.
    s.through = trim_ascii_space(child_text(*item, "Inclusive")) != "false";
    s.count = parse_u32(trim_ascii_space(child_text(*item, "Repetition"))).value_or(1);
    const IdmlElement* delimiter = child_named(*item, "Delimiter");
    // A missing delimiter, or one without a type, is taken as an enumeration; the parser then gets
    // an empty text or the element's own.
    const std::string type = delimiter ? std::string(element_attr(*delimiter, "type").value_or("enumeration"))
                                       : std::string("enumeration");
    s.until = parse_nested_delimiter(type, delimiter ? element_text(*delimiter) : std::string());
    out.push_back(std::move(s));
  }
  return out;
}

// Fills only paragraph fields; read_char_attrs reads the character formatting. The plain fields
// come first, and the swatches are named at the end, which fixes the order in which they enter the
// document.
doc::ParaAttrs read_para_attrs(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::ParaAttrs a;
  read_plain_para_fields(e, a);
  read_kinsoku(ctx, e, a);
  read_para_layout(e, a);
  read_numbering(e, a);
  read_nested_lists(ctx, e, a);
  read_drop_cap_detail(e, a);
  read_para_columns(e, a);
  // A tab list without items sets an empty list and so removes inherited tabs.
  if (const IdmlElement* tabs = find_property_element(e, "TabList")) a.tabs = read_tab_list(*tabs);
  read_list_format(ctx, e, a);
  read_para_rules_and_frames(ctx, e, a);
  return a;
}

// ---- style references ----

namespace {

// A reference the map knows gives the name recorded there. Otherwise the name is taken from the
// reference itself: "ParagraphStyle/Body" loses its prefix and gives "Body", so an unknown style
// still keeps its name.
std::string resolve_ref(const std::unordered_map<std::string, std::string>& map, std::string_view value,
                        std::string_view prefix, StyleNameTable table) {
  if (auto name = lookup_ref_name(map, value)) return std::move(*name);
  return style_name_from_idml(table, decode_idml_ref_name(strip_leading_repeated(value, prefix)));
}

}  // namespace

// The bare marker "$ID/" has no name behind it and gives an empty one, before the table of
// built-in names is asked.
std::string style_name_from_idml(StyleNameTable table, std::string_view name) {
  if (name == "$ID/") return {};
  return idml_style_name_to_model(table, name);
}

// Unlike the cell and table versions below, this and the character version do not trim, so callers
// pass trimmed text; a space would make the lookup in the map fail.
std::string resolve_paragraph_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.paragraph_styles, value, "ParagraphStyle/", kParagraphStyleNames);
}
std::string resolve_character_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.character_styles, value, "CharacterStyle/", kCharacterStyleNames);
}
// Trims here, because read_cell passes the attribute's text as it comes.
std::string resolve_cell_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.cell_styles, trim_ascii_space(value), "CellStyle/", kCellStyleNames);
}
std::string resolve_table_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.table_styles, trim_ascii_space(value), "TableStyle/", kTableStyleNames);
}


// Splits at Unicode white space, not only ASCII. Runs of spaces and spaces at the ends give no
// empty parts: " a  b " gives "a" and "b".
std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  // There is no increment because decode moves the index past the character it read.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = utf8::decode(text, i);
    if (utf8::is_white_space(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      // A moved-from string has no specified content, so it is cleared before the next part
      // begins.
      current.clear();
    } else {
      // Copies the original bytes of the character instead of encoding it again, so the text stays
      // exactly as it was.
      current.append(text.substr(at, i - at));
    }
  }
  // The last part has no white space after it to trigger the push inside the loop.
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace qw::idml
