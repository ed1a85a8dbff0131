// IDML character and paragraph formatting read into override records:
// every attribute that is present and understood sets one field, anything
// else stays unset and is inherited. Also the list-valued parts (nested,
// line and GREP styles, tab stops) and the style references of text.
#include <cmath>
#include <limits>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/attr_table.hpp"
#include "qw/doc/kinsoku_sets.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

std::optional<std::string> text_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property(e, name);
}

std::optional<std::string> trimmed_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property(e, name).transform(trim_ascii_space);
}

std::optional<std::uint32_t> count_value(const IdmlElement& e, std::string_view name) {
  return attr_or_property_f64(e, name).transform([](double v) { return clamp_u32(v, 0, 4294967295.0); });
}

template <class T, std::size_t N>
std::optional<T> lookup(std::optional<std::string> value, const std::pair<std::string_view, T> (&table)[N]) {
  if (!value) return std::nullopt;
  for (const auto& [name, v] : table)
    if (*value == name) return v;
  return std::nullopt;
}

const IdmlElement* child_named(const IdmlElement& e, std::string_view local) { return find_child(e, local); }

// The diacritic position a trimmed IDML value names exactly, or none.
std::optional<doc::DiacriticPosition> parse_diacritic_position(std::optional<std::string> value) {
  using doc::DiacriticPosition;
  static constexpr std::pair<std::string_view, DiacriticPosition> kDiacritics[] = {
      {"DefaultPosition", DiacriticPosition::kDefault},
      {"OpentypePosition", DiacriticPosition::kOpenType},
      {"OpentypePositionFromBaseline", DiacriticPosition::kOpenTypeFromBaseline},
      {"LoosePosition", DiacriticPosition::kLoose},
      {"MediumPosition", DiacriticPosition::kMedium},
      {"TightPosition", DiacriticPosition::kTight}};
  return lookup(std::move(value), kDiacritics);
}

std::string child_text(const IdmlElement& e, std::string_view local) {
  const IdmlElement* c = child_named(e, local);
  return c ? element_text(*c) : std::string();
}

std::vector<const IdmlElement*> list_items(const IdmlElement& list, std::string_view local = "ListItem") {
  std::vector<const IdmlElement*> out;
  for (const IdmlElement* c : list.elements())
    if (element_local_name(*c) == local) out.push_back(c);
  return out;
}

void read_kerning(const IdmlElement& e, doc::CharAttrs& a) {
  if (auto method = trimmed_value(e, "KerningMethod")) {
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
  if (auto v = attr_or_property_f64(e, "KerningValue"); v && std::isfinite(*v) && std::abs(*v) < 1e10)
    a.kerning = doc::Kerning::manual(*v);
}

// Colour, tint, weight and offset of the underline or the strikethrough.
void read_decoration(IdmlImportContext& ctx, const IdmlElement& e, std::string_view prefix,
                     std::optional<std::string>& color, std::optional<float>& tint,
                     std::optional<doc::AutoNumber>& weight, std::optional<doc::AutoNumber>& offset) {
  const std::string p(prefix);
  if (auto c = trimmed_value(e, p + "Color")) color = *c == "Text Color" ? std::string() : resolve_swatch_ref(ctx, *c);
  if (auto t = attr_or_property_f64(e, p + "Tint")) tint = idml_tint(*t);
  if (auto w = attr_or_property_finite(e, p + "Weight"); w && *w > -9000) weight.emplace(*w);
  if (auto o = attr_or_property_finite(e, p + "Offset"); o && *o > -9000) offset.emplace(*o);
}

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
  if (auto sets = attr_or_property_f64(e, "OTFStylisticSets")) {
    doc::remove_stylistic_sets(list);
    doc::set_stylistic_sets(list, clamp_u32(*sets, 0, 4294967295.0), 1, 20);
    found = true;
  }
  if (found) a.otf_features = std::move(list);
}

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

std::optional<std::uint32_t> parse_u32(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 4294967295ull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

float idml_tint(double v) { return v >= 0 ? static_cast<float>(std::min(v / 100, 1.0)) : 1.0f; }

std::vector<std::string> read_condition_names(const IdmlImportContext& ctx, std::string_view value) {
  std::vector<std::string> out;
  for (const std::string& token : split_white_space(value))
    if (auto name = lookup_ref_name(ctx.condition_names, token)) out.push_back(std::move(*name));
  return out;
}

doc::CharAttrs read_char_attrs(IdmlImportContext& ctx, const IdmlElement& e) {
  using namespace doc;
  CharAttrs a;
  if (auto font = trimmed_value(e, "AppliedFont")) {
    std::string family = font->substr(0, font->find('\t'));
    if (!family.empty() && family != "$ID/") a.font_family = std::move(family);
  }
  if (auto v = text_value(e, "FontStyle")) a.font_style = *v;
  a.size = attr_or_property_finite(e, "PointSize");
  if (auto v = trimmed_value(e, "Leading")) {
    if (*v == "Auto") a.leading = Leading::automatic();
    else if (auto n = parse_xml_f64(*v); n && std::isfinite(*n)) a.leading = Leading::points(*n);
  }
  read_kerning(e, a);
  a.tracking = attr_or_property_finite(e, "Tracking");
  // emplace: an automatic value is a set attribute holding no number.
  if (auto v = attr_or_property_finite(e, "LeadingAki")) a.leading_aki.emplace(*v < 0 ? AutoNumber() : AutoNumber(*v));
  if (auto v = attr_or_property_finite(e, "TrailingAki")) a.trailing_aki.emplace(*v < 0 ? AutoNumber() : AutoNumber(*v));
  if (auto v = attr_or_property_f64(e, "Tsume")) a.tsume = std::isnan(*v) ? 0.0 : std::clamp(*v / 100, 0.0, 1.0);
  if (auto v = attr_or_property_f64(e, "Jidori")) a.jidori = clamp_u32(*v, 0, 10000);
  static constexpr std::pair<std::string_view, LeadingModel> kModels[] = {
      {"LeadingModelRoman", LeadingModel::kRoman},     {"LeadingModelAkiBelow", LeadingModel::kAkiBelow},
      {"LeadingModelAkiAbove", LeadingModel::kAkiAbove}, {"LeadingModelCenter", LeadingModel::kCenter},
      {"LeadingModelCenterDown", LeadingModel::kCenterDown}};
  a.leading_model = lookup(text_value(e, "LeadingModel"), kModels);
  static constexpr std::pair<std::string_view, CharacterAlignment> kAlignments[] = {
      {"AlignBaseline", CharacterAlignment::kBaseline}, {"AlignEmTop", CharacterAlignment::kEmTop},
      {"AlignEmCenter", CharacterAlignment::kEmCenter}, {"AlignEmBottom", CharacterAlignment::kEmBottom},
      {"AlignIcfTop", CharacterAlignment::kIcfTop},     {"AlignIcfBottom", CharacterAlignment::kIcfBottom}};
  a.character_alignment = lookup(text_value(e, "CharacterAlignment"), kAlignments);
  a.h_scale = attr_or_property_finite(e, "HorizontalScale").transform([](double v) { return v / 100; });
  a.v_scale = attr_or_property_finite(e, "VerticalScale").transform([](double v) { return v / 100; });
  a.baseline_shift = attr_or_property_finite(e, "BaselineShift");
  a.skew = attr_or_property_finite(e, "Skew");
  if (auto v = trimmed_value(e, "FillColor")) a.fill = resolve_swatch_ref(ctx, *v);
  a.fill_tint = attr_or_property_f64(e, "FillTint").transform(idml_tint);
  if (auto v = trimmed_value(e, "StrokeColor")) a.stroke = resolve_swatch_ref(ctx, *v);
  a.stroke_tint = attr_or_property_f64(e, "StrokeTint").transform(idml_tint);
  a.stroke_weight = attr_or_property_finite(e, "StrokeWeight");
  if (auto v = trimmed_value(e, "StrokeAlignment")) {
    if (*v == "CenterAlignment") a.stroke_behind_fill = false;
    else if (*v == "OutsideAlignment") a.stroke_behind_fill = true;
  }
  static constexpr std::pair<std::string_view, Capitalization> kCaps[] = {
      {"Normal", Capitalization::kNormal}, {"AllCaps", Capitalization::kAllCaps},
      {"SmallCaps", Capitalization::kSmallCaps}, {"CapToSmallCap", Capitalization::kOpenTypeAllSmallCaps}};
  a.capitalization = lookup(trimmed_value(e, "Capitalization"), kCaps);
  if (auto v = trimmed_value(e, "Position")) a.position = parse_position(*v);
  a.underline = attr_or_property_bool(e, "Underline");
  a.strikethrough = attr_or_property_bool(e, "StrikeThru");
  a.ligatures = attr_or_property_bool(e, "Ligatures");
  read_decoration(ctx, e, "Underline", a.underline_color, a.underline_tint, a.underline_weight, a.underline_offset);
  read_decoration(ctx, e, "StrikeThru", a.strikethrough_color, a.strikethrough_tint, a.strikethrough_weight,
                  a.strikethrough_offset);
  read_otf_features(e, a);
  if (auto v = text_value(e, "GlyphForm")) a.glyph_form = *v;
  a.no_break = attr_or_property_bool(e, "NoBreak");
  a.tate_chu_yoko = attr_or_property_bool(e, "Tatechuyoko");
  a.tate_chu_yoko_x_offset = attr_or_property_finite(e, "TatechuyokoXOffset");
  a.tate_chu_yoko_y_offset = attr_or_property_finite(e, "TatechuyokoYOffset");
  a.warichu = attr_or_property_bool(e, "Warichu");
  if (auto v = attr_or_property_f64(e, "WarichuLines")) a.warichu_lines = clamp_u32(*v, 2, 4294967295.0);
  a.warichu_size = attr_or_property_finite(e, "WarichuSize");
  a.warichu_line_spacing = attr_or_property_finite(e, "WarichuLineSpacing");
  if (auto v = text_value(e, "WarichuAlignment")) a.warichu_alignment = warichu_alignment_from_name(*v);
  a.warichu_chars_before_break = count_value(e, "WarichuCharsBeforeBreak");
  a.warichu_chars_after_break = count_value(e, "WarichuCharsAfterBreak");
  if (auto flag = attr_or_property_bool(e, "RubyFlag"))
    a.ruby = *flag ? text_value(e, "RubyString").value_or("") : std::string();
  if (auto kind = element_attr(e, "KentenKind")) {
    a.kenten = *kind != "None";
    if (*kind == "Custom") a.kenten_character = text_value(e, "KentenCustomCharacter");
    else a.kenten_character = kenten_mark_for_kind(*kind);
  }
  if (auto v = trimmed_value(e, "DigitsType")) a.digits = parse_digits_type(*v);
  static constexpr std::pair<std::string_view, CharacterDirection> kDirections[] = {
      {"DefaultDirection", CharacterDirection::kDefault},
      {"LeftToRightDirection", CharacterDirection::kLeftToRight},
      {"RightToLeftDirection", CharacterDirection::kRightToLeft}};
  a.character_direction = lookup(trimmed_value(e, "CharacterDirection"), kDirections);
  if (auto v = trimmed_value(e, "Kashidas")) {
    if (*v == "KashidasOff") a.allow_kashidas = false;
    else if (*v == "DefaultKashidas") a.allow_kashidas = true;
  }
  a.diacritic_position = parse_diacritic_position(trimmed_value(e, "DiacriticPosition"));
  a.diacritic_x_offset = attr_or_property_finite(e, "XOffsetDiacritic");
  a.diacritic_y_offset = attr_or_property_finite(e, "YOffsetDiacritic");
  if (auto v = text_value(e, "PositionalForm")) a.positional_form = *v;
  if (auto v = element_attr(e, "AppliedConditions")) {
    auto names = read_condition_names(ctx, *v);
    if (!names.empty()) a.conditions = std::move(names);
  }
  if (auto v = trimmed_value(e, "AppliedLanguage")) {
    a.language = std::string(strip_leading_repeated(*v, "$ID/"));
  }
  return a;
}

// ---- paragraph attributes ----

namespace {

std::optional<doc::Rule> read_paragraph_rule(IdmlImportContext& ctx, const IdmlElement& e, const RuleAttrNames& names) {
  auto on = attr_or_property_bool(e, names.on);
  auto weight = attr_or_property_finite(e, names.line_weight);
  if (!on && !weight) return std::nullopt;
  doc::Rule r;
  r.on = on.value_or(false);
  r.weight = weight.value_or(1);
  std::string color = trimmed_value(e, names.color).value_or("");
  r.color = color.find('/') != std::string::npos ? resolve_swatch_ref(ctx, color) : std::string("Text Color");
  r.tint = attr_or_property_f64(e, names.tint).transform(idml_tint).value_or(1.0f);
  r.column_width = trimmed_value(e, names.width) != "TextWidth";
  r.offset = attr_or_property_finite(e, names.offset).value_or(0);
  r.left_indent = attr_or_property_finite(e, names.left_indent).value_or(0);
  r.right_indent = attr_or_property_finite(e, names.right_indent).value_or(0);
  return r;
}

// Top, left, bottom and right, when any of the four is given (the others
// are then 0).
std::optional<doc::FourNumbers> read_side_values(const IdmlElement& e, const std::array<std::string_view, 4>& names) {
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

std::vector<doc::TabStop> read_tab_list(const IdmlElement& list) {
  std::vector<doc::TabStop> out;
  for (const IdmlElement* item : list_items(list)) {
    doc::TabStop t;
    if (const IdmlElement* p = child_named(*item, "Position"))
      t.position = element_number(*p).value_or(0);
    if (!std::isfinite(t.position)) t.position = 0;
    const std::string align = trim_ascii_space(child_text(*item, "Alignment"));
    t.align = align == "RightAlign"       ? doc::TabAlign::kRight
              : align == "CenterAlign"    ? doc::TabAlign::kCenter
              : align == "CharacterAlign" ? doc::TabAlign::kChar
                                          : doc::TabAlign::kLeft;
    t.leader = child_text(*item, "Leader");
    if (const IdmlElement* c = child_named(*item, "AlignmentCharacter")) {
      std::string on = element_text(*c);
      if (on != ".") t.align_on = std::move(on);
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::optional<std::string> read_bullet_char(const IdmlElement& bullet) {
  const std::string_view type = raw_attr(bullet, "BulletCharacterType");
  if (type != "UnicodeWithFont" && type != "UnicodeOnly") return std::nullopt;
  auto value = parse_u32(trim_ascii_space(raw_attr(bullet, "BulletCharacterValue")));
  if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  std::string out;
  utf8::append(out, static_cast<char32_t>(*value));
  return out;
}

void read_numbering(const IdmlElement& e, doc::ParaAttrs& a) {
  if (auto v = trimmed_value(e, "AppliedNumberingList")) {
    const std::string_view rest = strip_leading_repeated(*v, "NumberingList/");
    a.list_name = rest.starts_with("$ID/") ? std::string() : decode_idml_ref_name(rest);
  }
  if (auto v = trimmed_value(e, "NumberingContinue")) {
    if (*v == "true") {
      a.start_at.emplace();
    } else if (*v == "false") {
      auto start = attr_or_property_f64(e, "NumberingStartAt");
      a.start_at.emplace(start ? std::optional<std::uint32_t>(clamp_u32(*start, 1, 4294967295.0))
                               : std::optional<std::uint32_t>());
    }
  }
}

void read_nested_lists(IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a) {
  if (const IdmlElement* list = find_property_element(e, "AllNestedStyles")) {
    a.nested_styles = read_nested_styles(ctx, *list);
    const auto& n = *a.nested_styles;
    if (!n.empty() && n[0].until.kind == doc::NestedUntil::Kind::kDropcap && n[0].through && n[0].count == 1)
      a.drop_cap_style = n[0].style;
  }
  if (const IdmlElement* list = find_property_element(e, "AllNestedLineStyles")) {
    std::vector<doc::NestedLineStyle> out;
    for (const IdmlElement* item : list_items(*list)) {
      doc::NestedLineStyle s;
      s.style = resolve_character_style_ref(ctx, trim_ascii_space(child_text(*item, "AppliedCharacterStyle")));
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
      s.pattern = child_text(*item, "GrepExpression");
      out.push_back(std::move(s));
    }
    a.grep_styles = std::move(out);
  }
}

}  // namespace

std::vector<doc::NestedStyle> read_nested_styles(IdmlImportContext& ctx, const IdmlElement& list) {
  std::vector<doc::NestedStyle> out;
  for (const IdmlElement* item : list_items(list)) {
    doc::NestedStyle s;
    s.style = resolve_character_style_ref(ctx, trim_ascii_space(child_text(*item, "AppliedCharacterStyle")));
    s.through = trim_ascii_space(child_text(*item, "Inclusive")) != "false";
    s.count = parse_u32(trim_ascii_space(child_text(*item, "Repetition"))).value_or(1);
    const IdmlElement* delimiter = child_named(*item, "Delimiter");
    const std::string type = delimiter ? std::string(element_attr(*delimiter, "type").value_or("enumeration"))
                                       : std::string("enumeration");
    s.until = parse_nested_delimiter(type, delimiter ? element_text(*delimiter) : std::string());
    out.push_back(std::move(s));
  }
  return out;
}

doc::ParaAttrs read_para_attrs(IdmlImportContext& ctx, const IdmlElement& e) {
  using namespace doc;
  ParaAttrs a;
  if (auto v = trimmed_value(e, "Justification")) a.align = parse_justification(*v);
  static constexpr std::pair<std::string_view, KinsokuHang> kHang[] = {
      {"None", KinsokuHang::kNone}, {"KinsokuHangRegular", KinsokuHang::kRegular},
      {"KinsokuHangForce", KinsokuHang::kForce}};
  a.kinsoku_hang = lookup(text_value(e, "KinsokuHangType"), kHang);
  if (auto v = text_value(e, "Mojikumi")) a.mojikumi = *v;
  if (auto v = text_value(e, "KinsokuType")) a.kinsoku_type = *v;
  a.bunri_kinshi = attr_or_property_bool(e, "BunriKinshi");
  a.rensuuji = attr_or_property_bool(e, "Rensuuji");
  a.treat_ideographic_space_as_space = attr_or_property_bool(e, "TreatIdeographicSpaceAsSpace");
  if (auto v = text_value(e, "KinsokuSet")) {
    if (*v == "None" || *v == "Nothing") a.kinsoku.emplace(Kinsoku{});
    else if (auto found = ctx.kinsoku_tables.find(*v); found != ctx.kinsoku_tables.end())
      a.kinsoku.emplace(found->second);
    else if (auto builtin = builtin_kinsoku_set(*v))
      a.kinsoku.emplace(*builtin);
  }
  if (auto v = trimmed_value(e, "ParagraphDirection"))
    a.direction = *v == "RightToLeftDirection" ? TextDirection::kRightToLeft : TextDirection::kLeftToRight;
  if (auto v = trimmed_value(e, "Kashidas")) {
    if (*v == "KashidasOff") a.kashidas = false;
    else if (*v == "DefaultKashidas") a.kashidas = true;
  }
  if (auto v = text_value(e, "ParagraphJustification")) a.arabic_justification = *v;
  if (auto v = attr_or_property_finite(e, "ParagraphKashidaWidth")) a.paragraph_kashida_width.emplace(*v);
  a.left_indent = attr_or_property_finite(e, "LeftIndent");
  a.right_indent = attr_or_property_finite(e, "RightIndent");
  a.first_line_indent = attr_or_property_finite(e, "FirstLineIndent");
  a.last_line_indent = attr_or_property_finite(e, "LastLineIndent");
  a.space_before = attr_or_property_finite(e, "SpaceBefore");
  read_numbering(e, a);
  read_nested_lists(ctx, e, a);
  a.space_after = attr_or_property_finite(e, "SpaceAfter");
  a.drop_cap_lines = count_value(e, "DropCapLines");
  a.drop_cap_chars = count_value(e, "DropCapCharacters");
  if (auto v = attr_or_property_finite(e, "DropcapDetail"); v && *v >= 0) {
    const auto bits = static_cast<std::uint64_t>(std::min(std::trunc(*v), 1e18));
    a.drop_cap_align_left = (bits & 1) != 0;
    a.drop_cap_scale_descenders = (bits & 2) != 0;
  }
  if (auto v = text_value(e, "GridAlignment"))
    a.grid_align = *v == "None" ? GridAlign::kNone
                   : attr_or_property_bool(e, "GridAlignFirstLineOnly") == true ? GridAlign::kFirstLineOnly
                                                                               : GridAlign::kAllLines;
  if (auto v = text_value(e, "Composer"))
    a.composer = v->find("Single") != std::string::npos ? Composer::kSingleLine : Composer::kParagraph;
  a.hyphenate = attr_or_property_bool(e, "Hyphenation");
  a.hyph_min_word = count_value(e, "HyphenateWordsLongerThan");
  a.hyph_after_first = count_value(e, "HyphenateAfterFirst");
  a.hyph_before_last = count_value(e, "HyphenateBeforeLast");
  a.hyph_limit = count_value(e, "HyphenateLadderLimit");
  a.hyph_zone = attr_or_property_finite(e, "HyphenationZone");
  a.hyph_capitalized = attr_or_property_bool(e, "HyphenateCapitalizedWords");
  a.hyph_last_word = attr_or_property_bool(e, "HyphenateLastWord");
  a.hyph_across_column = attr_or_property_bool(e, "HyphenateAcrossColumns");
  a.hyph_weight = attr_or_property_finite(e, "HyphenWeight").transform([](double v) { return v / 10; });
  auto percent = [&](std::string_view name) {
    return attr_or_property_finite(e, name).transform([](double v) { return v / 100; });
  };
  a.word_space_min = percent("MinimumWordSpacing");
  a.word_space_desired = percent("DesiredWordSpacing");
  a.word_space_max = percent("MaximumWordSpacing");
  a.letter_space_min = percent("MinimumLetterSpacing");
  a.letter_space_desired = percent("DesiredLetterSpacing");
  a.letter_space_max = percent("MaximumLetterSpacing");
  a.glyph_scale_min = percent("MinimumGlyphScaling");
  a.glyph_scale_desired = percent("DesiredGlyphScaling");
  a.glyph_scale_max = percent("MaximumGlyphScaling");
  a.auto_leading = percent("AutoLeading");
  if (auto v = trimmed_value(e, "SingleWordJustification")) a.single_word_justify = parse_justification(*v);
  a.keep_with_next = count_value(e, "KeepWithNext");
  a.keep_lines_together = attr_or_property_bool(e, "KeepLinesTogether");
  a.keep_all_lines = attr_or_property_bool(e, "KeepAllLinesTogether");
  a.keep_first = count_value(e, "KeepFirstLines");
  a.keep_last = count_value(e, "KeepLastLines");
  if (auto v = trimmed_value(e, "StartParagraph")) a.start_paragraph = parse_start_paragraph(*v);
  if (auto kind = trimmed_value(e, "SpanColumnType")) {
    std::uint32_t n = trimmed_value(e, "SpanSplitColumnCount").and_then([](const std::string& t) {
      return parse_u32(t);
    }).value_or(0);
    a.span_columns = *kind == "SplitColumns" ? SpanColumns::split(std::max(n, 2u))
                     : *kind == "SpanColumns" ? SpanColumns::span(n)
                                              : SpanColumns::single();
  }
  a.split_inside_gutter = attr_or_property_finite(e, "SplitColumnInsideGutter");
  a.split_outside_gutter = attr_or_property_finite(e, "SplitColumnOutsideGutter");
  a.rule_above = read_paragraph_rule(ctx, e, kRuleAboveNames);
  a.rule_below = read_paragraph_rule(ctx, e, kRuleBelowNames);
  if (const IdmlElement* tabs = find_property_element(e, "TabList")) a.tabs = read_tab_list(*tabs);
  if (auto v = trimmed_value(e, "BulletsAndNumberingListType"))
    a.list_type = *v == "NumberedList" ? ListType::kNumbers : *v == "BulletList" ? ListType::kBullets : ListType::kNone;
  if (auto v = text_value(e, "NumberingFormat")) a.number_style = parse_numbering_format(*v);
  if (auto v = text_value(e, "NumberingExpression")) a.number_expression = *v;
  if (auto v = trimmed_value(e, "NumberingCharacterStyle")) a.number_char_style = resolve_character_style_ref(ctx, *v);
  if (auto v = text_value(e, "BulletsTextAfter")) a.list_separator = *v;
  if (const IdmlElement* bullet = find_property_element(e, "BulletChar")) a.bullet_char = read_bullet_char(*bullet);
  if (auto v = trimmed_value(e, "BalanceRaggedLines")) a.balance_ragged = !(*v == "NoBalancing" || *v == "false");
  a.shading_on = attr_or_property_bool(e, "ParagraphShadingOn");
  if (auto v = trimmed_value(e, "ParagraphShadingColor")) a.shading_color = resolve_swatch_ref(ctx, *v);
  a.shading_tint = attr_or_property_f64(e, "ParagraphShadingTint").transform(idml_tint);
  a.shading_offsets = read_side_values(e, kParagraphShadingOffsetNames);
  a.border_on = attr_or_property_bool(e, "ParagraphBorderOn");
  if (auto v = trimmed_value(e, "ParagraphBorderColor")) a.border_color = resolve_swatch_ref(ctx, *v);
  a.border_tint = attr_or_property_f64(e, "ParagraphBorderTint").transform(idml_tint);
  a.border_weights = read_side_values(e, kParagraphBorderLineWeightNames);
  a.border_offsets = read_side_values(e, kParagraphBorderOffsetNames);
  return a;
}

// ---- style references ----

namespace {

std::string resolve_ref(const std::unordered_map<std::string, std::string>& map, std::string_view value,
                        std::string_view prefix, StyleNameTable table) {
  if (auto name = lookup_ref_name(map, value)) return std::move(*name);
  return style_name_from_idml(table, decode_idml_ref_name(strip_leading_repeated(value, prefix)));
}

}  // namespace

std::string style_name_from_idml(StyleNameTable table, std::string_view name) {
  if (name == "$ID/") return {};
  return idml_style_name_to_model(table, name);
}

std::string resolve_paragraph_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.paragraph_styles, value, "ParagraphStyle/", kParagraphStyleNames);
}
std::string resolve_character_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.character_styles, value, "CharacterStyle/", kCharacterStyleNames);
}
std::string resolve_cell_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.cell_styles, trim_ascii_space(value), "CellStyle/", kCellStyleNames);
}
std::string resolve_table_style_ref(const IdmlImportContext& ctx, std::string_view value) {
  return resolve_ref(ctx.table_styles, trim_ascii_space(value), "TableStyle/", kTableStyleNames);
}


std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = utf8::decode(text, i);
    if (utf8::is_white_space(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(at, i - at));
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace qw::idml
