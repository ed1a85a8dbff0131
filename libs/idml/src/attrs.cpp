// The paragraph and character attribute writers: only what a record sets
// is written, as attributes of the element or children of its Properties.
#include <cmath>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/doc/style_resolve.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

using namespace std::string_view_literals;

// Turns an enumerator into its IDML name by using its numeric value as the index. Each name array
// must therefore follow the declaration order of its enumeration, and an enumerator added in the
// middle shifts the names after it.
template <class E, std::size_t N>
std::string_view pick(E value, const std::array<std::string_view, N>& names) {
  auto i = static_cast<std::size_t>(value);
  // A value past the end of the array takes the first name instead of reading out of bounds. A
  // negative value becomes a huge unsigned one in the cast and ends up here too.
  return i < N ? names[i] : names[0];
}

// Indexed by position through pick, for both the paragraph's justification and that of a
// single-word line.
constexpr std::array<std::string_view, 9> kJustification = {
    "LeftAlign",      "CenterAlign",    "RightAlign",    "LeftJustified",      "CenterJustified",
    "RightJustified", "FullyJustified", "ToBindingSide", "AwayFromBindingSide"};
constexpr std::array<std::string_view, 6> kStartParagraph = {"Anywhere", "NextColumn",  "NextFrame",
                                                             "NextPage", "NextOddPage", "NextEvenPage"};
// The ninth entry repeats the first on purpose of position: the value 8 is written as plain
// decimal numbering, so its text cannot be told apart from that of value 0.
constexpr std::array<std::string_view, 9> kNumberingFormat = {
    "1, 2, 3, 4...",   "I, II, III, IV...", "i, ii, iii, iv...",   "A, B, C, D...",      "a, b, c, d...",
    "01, 02, 03...",   "001, 002, 003...",  "0001, 0002, 0003...", "1, 2, 3, 4..."};
constexpr std::array<std::string_view, 7> kPositions = {"Normal",      "Superscript", "Subscript",    "OTSuperscript",
                                                        "OTSubscript", "OTNumerator", "OTDenominator"};

// Writes each tab as the two characters "^t", the spelling decode_caret_escapes reads back as a
// tab: "1", tab, "a" becomes "1^ta".
std::string tabs_as_carets(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "^t";
    else
      out += c;
  }
  return out;
}

std::string char_style_ref(std::string_view name) {
  return format_idml_ref("CharacterStyle", kCharacterStyleNames, name);
}

// Writes one rule under the names of the given family, so the same code serves the rule above and
// the rule below. A rule is written whole, with no member left to the base style.
void write_paragraph_rule(const ExportContext& ctx, XmlElement e, PropertyList& props, const RuleAttrNames& names,
                          const doc::Rule& rule) {
  set_attr(e, names.on, flag(rule.on));
  set_attr(e, names.line_weight, num(rule.weight));
  set_attr(e, names.tint, pct(rule.tint));
  set_attr(e, names.width, rule.column_width ? "ColumnWidth" : "TextWidth");
  set_attr(e, names.offset, num(rule.offset));
  set_attr(e, names.left_indent, num(rule.left_indent));
  set_attr(e, names.right_indent, num(rule.right_indent));
  // The colour goes into Properties because its type varies: the literal "Text Color" is a string,
  // while a swatch is an object reference. An attribute could not carry that type.
  if (rule.color == "Text Color")
    props.add_typed(names.color, "string", "Text Color");
  else
    props.add_typed(names.color, "object", swatch_ref(ctx, rule.color));
}

// Top, left, bottom and right.
void write_four(XmlElement e, const std::array<std::string_view, 4>& names, const doc::FourNumbers& values) {
  for (std::size_t i = 0; i < 4; ++i) set_attr(e, names[i], num(values[i]));
}

// Recognises a leading entry of the exact shape write_nested_styles inserts for a drop cap: until
// the drop cap, through it, once. Such an entry can have its style replaced in place; any other
// first entry stays as it is and the drop cap goes before it.
bool starts_drop_cap(const std::vector<doc::NestedStyle>& list) {
  return !list.empty() && list.front().until.kind == doc::NestedUntil::Kind::kDropcap && list.front().through &&
         list.front().count == 1;
}

// The model keeps the drop cap's style apart from the nested styles, while here both end up in one
// AllNestedStyles list. The record's own list is the starting point, or the base's list when the
// record sets just the drop cap style. The base is read solely in that second case, so it may be
// null otherwise.
void write_nested_styles(ExportContext& ctx, PropertyList& props, const doc::ParaAttrs& attrs,
                         const doc::ParaProps* base) {
  // A copy, since the drop cap entry may be changed or inserted below and the record itself must
  // stay untouched.
  std::optional<std::vector<doc::NestedStyle>> list = attrs.nested_styles;
  // An empty drop cap style counts as not set; removing a drop cap style takes the name "[None]".
  const bool has_drop_cap = attrs.drop_cap_style && !attrs.drop_cap_style->empty();
  if (has_drop_cap) {
    const std::string& own = *attrs.drop_cap_style;
    bool use = true;
    if (!list) {
      bool base_has = false;
      if (base) {
        // The base can have a drop cap style in two places: its own field, or a drop cap entry at
        // the head of its nested styles. Either one counts unless its style is empty or "[None]".
        base_has = (!base->drop_cap_style.empty() && base->drop_cap_style != "[None]") ||
                   (starts_drop_cap(base->nested_styles) && !base->nested_styles.front().style.empty() &&
                    base->nested_styles.front().style != "[None]");
      }
      // With "[None]" and no drop cap style in the base there is nothing to cancel, so the list
      // stays absent and no property is written. Otherwise the base's entries are copied, because
      // the list written here has to hold them along with the drop cap change.
      if (own == "[None]" && !base_has)
        use = false;
      else
        list = base ? base->nested_styles : std::vector<doc::NestedStyle>{};
    }
    if (use && list) {
      // If the base list is a drop cap entry "Initial" followed by "Lead" and the record says
      // "Big", the first entry becomes "Big" and "Lead" stays second. "[None]" overwrites the
      // style in the same way. When the list has no drop cap entry, "[None]" inserts nothing and
      // another name is put in front.
      if (!list->empty() && starts_drop_cap(*list)) {
        list->front().style = own;
      } else if (own != "[None]") {
        doc::NestedStyle first;
        first.style = own;
        first.until = doc::NestedUntil{doc::NestedUntil::Kind::kDropcap, {}};
        first.count = 1;
        first.through = true;
        list->insert(list->begin(), first);
      }
    }
  }
  // Absent and empty differ: an absent list writes nothing, an empty one still writes an
  // AllNestedStyles element without items. The latter happens, for example, when "[None]" cancels
  // a drop cap style the base holds in its field while its nested list is empty.
  if (!list) return;
  XmlElement all = props.add("AllNestedStyles");
  set_attr(all, "type", "list");
  for (const auto& n : *list) {
    XmlElement item = with_attr(append_element(all, "ListItem"), "type", "record");
    append_typed(item, "AppliedCharacterStyle", "object", char_style_ref(n.style));
    auto [type, text] = nested_delimiter_property(n.until);
    append_typed(item, "Delimiter", type, text);
    append_typed(item, "Repetition", "long", dec(n.count));
    append_typed(item, "Inclusive", "boolean", flag(n.through));
  }
}

// The effective attributes of a paragraph's base style, read once when
// first asked for: for the values that IDML keeps together where the
// model keeps them apart.
struct BaseParaProps {
  // Held by reference, so the context must outlive this object; write_para_attrs keeps it on the
  // stack for one call.
  ExportContext& ctx;
  // Without a base style the values come from the model's default paragraph properties.
  std::optional<std::string_view> style;
  // Empty until the first call of props, then the cached result for the rest of the record.
  std::optional<doc::ParaProps> read;
  // Resolving a style is put off until a value is really needed, as most attributes never ask for
  // the base. The returned reference points into the cache and is valid as long as this object
  // lives.
  const doc::ParaProps& props() {
    if (!read) read = style ? doc::resolve_paragraph_style(*ctx.document.styles, *style).para : doc::default_para_props();
    return *read;
  }
};

// Mojikumi, kinsoku and the other settings of CJK text.
void write_cjk_para_attrs(XmlElement e, PropertyList& props, const doc::ParaAttrs& a) {
  // A value that names a table is a reference and needs the type "object"; other values are
  // written as enumeration words. The text itself is passed on unchanged in both cases.
  if (a.mojikumi)
    props.add_typed("Mojikumi", a.mojikumi->starts_with("MojikumiTable/") ? "object" : "enumeration", *a.mojikumi);
  if (a.kinsoku_type) set_attr(e, "KinsokuType", *a.kinsoku_type);
  if (a.kinsoku_hang)
    set_attr(e, "KinsokuHangType",
             pick(*a.kinsoku_hang, std::array{"None"sv, "KinsokuHangRegular"sv, "KinsokuHangForce"sv}));
  if (a.bunri_kinshi) set_attr(e, "BunriKinshi", flag(*a.bunri_kinshi));
  if (a.rensuuji) set_attr(e, "Rensuuji", flag(*a.rensuuji));
  if (a.treat_ideographic_space_as_space)
    set_attr(e, "TreatIdeographicSpaceAsSpace", flag(*a.treat_ideographic_space_as_space));
  // The outer optional says whether the record sets the attribute, the inner one whether it holds
  // a kinsoku set. Set without a value writes nothing, while a set with an empty name is written
  // as the word "Nothing".
  if (a.kinsoku && *a.kinsoku) {
    const doc::Kinsoku& k = **a.kinsoku;
    if (k.name.empty())
      props.add_typed("KinsokuSet", "enumeration", "Nothing");
    else
      props.add_typed("KinsokuSet", "object", "KinsokuTable/" + escape_idml_ref_name(k.name));
  }
}

// The list a paragraph numbers in, and its nested, line and GREP styles.
void write_list_and_nested_attrs(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::ParaAttrs& a, BaseParaProps& base) {
  // An empty name and "[Default]" both mean the default list. Its reference is a fixed text with
  // the "$ID/" prefix, whereas other names are escaped: "A:B" gives "NumberingList/A%3aB".
  if (a.list_name)
    set_attr(e, "AppliedNumberingList",
             a.list_name->empty() || *a.list_name == "[Default]" ? std::string("NumberingList/$ID/[Default]")
                                  : "NumberingList/" + escape_idml_ref_name(*a.list_name));
  // Set but holding no number means the numbering continues from before; a number restarts it
  // there. The restart also writes NumberingContinue as "false", so that an inherited "true" does
  // not remain in force.
  if (a.start_at) {
    if (!*a.start_at) {
      set_attr(e, "NumberingContinue", "true");
    } else {
      set_attr(e, "NumberingContinue", "false");
      set_attr(e, "NumberingStartAt", dec(**a.start_at));
    }
  }
  // This condition mirrors the branch of write_nested_styles that reads the base: a drop cap style
  // without a nested list of its own. In other cases the base style is not resolved for this
  // purpose and a null pointer is passed. Change both places together.
  const bool base_needed_for_nested = a.drop_cap_style && !a.drop_cap_style->empty() && !a.nested_styles;
  write_nested_styles(ctx, props, a, base_needed_for_nested && base.style ? &base.props() : nullptr);
  // As with the other lists here, an empty list that is set still writes its element, which keeps
  // it distinct from a list that is not set.
  if (a.nested_line_styles) {
    XmlElement all = props.add("AllNestedLineStyles");
    set_attr(all, "type", "list");
    for (const auto& n : *a.nested_line_styles) {
      XmlElement item = with_attr(append_element(all, "ListItem"), "type", "record");
      append_typed(item, "AppliedCharacterStyle", "object", char_style_ref(n.style));
      append_typed(item, "LineCount", "long", dec(n.lines));
    }
  }
  if (a.grep_styles) {
    XmlElement all = props.add("AllGREPStyles");
    set_attr(all, "type", "list");
    for (const auto& g : *a.grep_styles) {
      XmlElement item = with_attr(append_element(all, "ListItem"), "type", "record");
      append_typed(item, "AppliedCharacterStyle", "object", char_style_ref(g.style));
      append_typed(item, "GrepExpression", "string", g.pattern);
    }
  }
}

// Justification and direction, indents and spaces, drop caps, the grid and the composer.
void write_layout_para_attrs(XmlElement e, const doc::ParaAttrs& a, BaseParaProps& base) {
  if (a.align) set_attr(e, "Justification", pick(*a.align, kJustification));
  if (a.direction)
    set_attr(e, "ParagraphDirection",
             *a.direction == doc::TextDirection::kRightToLeft ? "RightToLeftDirection" : "LeftToRightDirection");
  if (a.kashidas) set_attr(e, "Kashidas", *a.kashidas ? "DefaultKashidas" : "KashidasOff");
  if (a.arabic_justification) set_attr(e, "ParagraphJustification", *a.arabic_justification);
  // Both levels of the optional must be filled; a width that is set but has no number is not
  // written.
  if (a.paragraph_kashida_width && *a.paragraph_kashida_width)
    set_attr(e, "ParagraphKashidaWidth", num(**a.paragraph_kashida_width));
  if (a.left_indent) set_attr(e, "LeftIndent", num(*a.left_indent));
  if (a.right_indent) set_attr(e, "RightIndent", num(*a.right_indent));
  if (a.first_line_indent) set_attr(e, "FirstLineIndent", num(*a.first_line_indent));
  if (a.last_line_indent) set_attr(e, "LastLineIndent", num(*a.last_line_indent));
  if (a.space_before) set_attr(e, "SpaceBefore", num(*a.space_before));
  if (a.space_after) set_attr(e, "SpaceAfter", num(*a.space_after));
  if (a.drop_cap_lines) set_attr(e, "DropCapLines", num(*a.drop_cap_lines));
  if (a.drop_cap_chars) set_attr(e, "DropCapCharacters", num(*a.drop_cap_chars));
  // Two model settings share this one number: 1 for aligning left plus 2 for scaling descenders.
  // When the record sets just one of them, the other is taken from the base style, or it would be
  // switched off. Setting left alignment over a base that scales descenders gives 1 + 2 = 3.
  if (a.drop_cap_align_left || a.drop_cap_scale_descenders) {
    bool left = a.drop_cap_align_left ? *a.drop_cap_align_left : base.props().drop_cap_align_left;
    bool scale = a.drop_cap_scale_descenders ? *a.drop_cap_scale_descenders : base.props().drop_cap_scale_descenders;
    set_attr(e, "DropcapDetail", dec((left ? 1u : 0u) + (scale ? 2u : 0u)));
  }
  if (a.grid_align) {
    // Without grid alignment the first-line flag is left out. The other values share
    // AlignToBaseline and differ in that flag alone.
    if (*a.grid_align == doc::GridAlign::kNone) {
      set_attr(e, "GridAlignment", "None");
    } else {
      set_attr(e, "GridAlignment", "AlignToBaseline");
      set_attr(e, "GridAlignFirstLineOnly", flag(*a.grid_align == doc::GridAlign::kFirstLineOnly));
    }
  }
  // Any composer other than the single-line one is written as the paragraph composer.
  if (a.composer)
    set_attr(e, "Composer", *a.composer == doc::Composer::kSingleLine ? "HL Single" : "HL Composer");
}

// Hyphenation, and the word, letter and glyph spacing of justification.
void write_hyphenation_spacing_attrs(XmlElement e, const doc::ParaAttrs& a) {
  if (a.hyphenate) set_attr(e, "Hyphenation", flag(*a.hyphenate));
  if (a.hyph_min_word) set_attr(e, "HyphenateWordsLongerThan", num(*a.hyph_min_word));
  if (a.hyph_after_first) set_attr(e, "HyphenateAfterFirst", num(*a.hyph_after_first));
  if (a.hyph_before_last) set_attr(e, "HyphenateBeforeLast", num(*a.hyph_before_last));
  if (a.hyph_limit) set_attr(e, "HyphenateLadderLimit", num(*a.hyph_limit));
  if (a.hyph_zone) set_attr(e, "HyphenationZone", num(*a.hyph_zone));
  if (a.hyph_capitalized) set_attr(e, "HyphenateCapitalizedWords", flag(*a.hyph_capitalized));
  if (a.hyph_last_word) set_attr(e, "HyphenateLastWord", flag(*a.hyph_last_word));
  if (a.hyph_across_column) set_attr(e, "HyphenateAcrossColumns", flag(*a.hyph_across_column));
  // The model's weight is multiplied by ten and rounded to a whole number, halves away from zero:
  // 5 becomes 50 and 0.52 becomes 5.
  if (a.hyph_weight) set_attr(e, "HyphenWeight", num(std::round(*a.hyph_weight * 10)));
  if (a.word_space_min) set_attr(e, "MinimumWordSpacing", pct(*a.word_space_min));
  if (a.word_space_desired) set_attr(e, "DesiredWordSpacing", pct(*a.word_space_desired));
  if (a.word_space_max) set_attr(e, "MaximumWordSpacing", pct(*a.word_space_max));
  if (a.letter_space_min) set_attr(e, "MinimumLetterSpacing", pct(*a.letter_space_min));
  if (a.letter_space_desired) set_attr(e, "DesiredLetterSpacing", pct(*a.letter_space_desired));
  if (a.letter_space_max) set_attr(e, "MaximumLetterSpacing", pct(*a.letter_space_max));
  if (a.glyph_scale_min) set_attr(e, "MinimumGlyphScaling", pct(*a.glyph_scale_min));
  if (a.glyph_scale_desired) set_attr(e, "DesiredGlyphScaling", pct(*a.glyph_scale_desired));
  if (a.glyph_scale_max) set_attr(e, "MaximumGlyphScaling", pct(*a.glyph_scale_max));
  if (a.auto_leading) set_attr(e, "AutoLeading", pct(*a.auto_leading));
  // Takes its words from the same table as Justification, so the index order of that table matters
  // to both attributes.
  if (a.single_word_justify) set_attr(e, "SingleWordJustification", pick(*a.single_word_justify, kJustification));
}

// Keep options, and spanning and splitting columns.
void write_keeps_and_columns(XmlElement e, PropertyList& props, const doc::ParaAttrs& a) {
  if (a.keep_with_next) set_attr(e, "KeepWithNext", num(*a.keep_with_next));
  if (a.keep_lines_together) set_attr(e, "KeepLinesTogether", flag(*a.keep_lines_together));
  if (a.keep_all_lines) set_attr(e, "KeepAllLinesTogether", flag(*a.keep_all_lines));
  if (a.keep_first) set_attr(e, "KeepFirstLines", num(*a.keep_first));
  if (a.keep_last) set_attr(e, "KeepLastLines", num(*a.keep_last));
  if (a.start_paragraph) set_attr(e, "StartParagraph", pick(*a.start_paragraph, kStartParagraph));
  if (a.span_columns) {
    const auto& span = *a.span_columns;
    // A single column needs no count, so none is written. Spanning and splitting share the count
    // property and differ in the type word.
    if (span.kind == doc::SpanColumns::Kind::kSingle) {
      set_attr(e, "SpanColumnType", "SingleColumn");
    } else {
      set_attr(e, "SpanColumnType", span.kind == doc::SpanColumns::Kind::kSpan ? "SpanColumns" : "SplitColumns");
      // Zero stands for all columns and is written as the enumeration word "All"; other counts are
      // of type "long". The varying type is why the count is in Properties and not an attribute.
      if (span.columns == 0)
        props.add_typed("SpanSplitColumnCount", "enumeration", "All");
      else
        props.add_typed("SpanSplitColumnCount", "long", dec(span.columns));
    }
  }
  if (a.split_inside_gutter) set_attr(e, "SplitColumnInsideGutter", num(*a.split_inside_gutter));
  if (a.split_outside_gutter) set_attr(e, "SplitColumnOutsideGutter", num(*a.split_outside_gutter));
}

// Rules, tab stops, bullets and numbering.
void write_rules_tabs_and_bullets(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::ParaAttrs& a) {
  if (a.rule_above) write_paragraph_rule(ctx, e, props, kRuleAboveNames, *a.rule_above);
  if (a.rule_below) write_paragraph_rule(ctx, e, props, kRuleBelowNames, *a.rule_below);
  // Tab stops are written as a whole list in the order of the record. An empty list gives a
  // TabList without items, while a record that does not set tabs writes none.
  if (a.tabs) {
    XmlElement list = props.add("TabList");
    set_attr(list, "type", "list");
    for (const auto& tab : *a.tabs) {
      XmlElement item = with_attr(append_element(list, "ListItem"), "type", "record");
      append_typed(item, "Alignment", "enumeration",
                   pick(tab.align, std::array{"LeftAlign"sv, "CenterAlign"sv, "RightAlign"sv, "CharacterAlign"sv}));
      // The character is written for every tab stop, whatever its alignment, with "." in place of
      // an empty text.
      append_typed(item, "AlignmentCharacter", "string", tab.align_on.empty() ? "." : tab.align_on);
      append_typed(item, "Leader", "string", tab.leader);
      append_typed(item, "Position", "unit", num(tab.position));
    }
  }
  if (a.list_type)
    set_attr(e, "BulletsAndNumberingListType",
             pick(*a.list_type, std::array{"NoList"sv, "BulletList"sv, "NumberedList"sv}));
  if (a.number_style) props.add_typed("NumberingFormat", "string", pick(*a.number_style, kNumberingFormat));
  if (a.number_expression) {
    set_attr(e, "NumberingExpression", tabs_as_carets(*a.number_expression));
    // The level is worked out from the expression and written when it is above 1. It is not looked
    // at when the record has no expression.
    if (const std::uint32_t level = doc::list_level_of_expression(*a.number_expression); level > 1)
      set_attr(e, "NumberingLevel", dec(level));
  }
  // An empty name means no character style, which needs a name of its own to be referenced.
  if (a.number_char_style)
    props.add_typed("NumberingCharacterStyle", "object",
                    char_style_ref(a.number_char_style->empty() ? doc::kNoCharacterStyle : *a.number_char_style));
  if (a.list_separator) set_attr(e, "BulletsTextAfter", tabs_as_carets(*a.list_separator));
  // The bullet is written as the decimal number of its first code point: "•" gives 8226, and
  // further characters of the text are dropped. An empty text has nothing to decode and is
  // skipped.
  if (a.bullet_char && !a.bullet_char->empty()) {
    XmlElement bullet = props.add("BulletChar");
    set_attr(bullet, "BulletCharacterType", "UnicodeOnly");
    std::size_t first = 0;
    set_attr(bullet, "BulletCharacterValue", dec(utf8::decode(*a.bullet_char, first)));
  }
  if (a.balance_ragged)
    props.add_typed("BalanceRaggedLines", "enumeration", *a.balance_ragged ? "FullyBalanced" : "NoBalancing");
}

// Paragraph shading and border.
void write_shading_and_border(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::ParaAttrs& a) {
  if (a.shading_on) set_attr(e, "ParagraphShadingOn", flag(*a.shading_on));
  if (a.shading_color) props.add_typed("ParagraphShadingColor", "object", swatch_ref(ctx, *a.shading_color));
  if (a.shading_tint) set_attr(e, "ParagraphShadingTint", pct(*a.shading_tint));
  // The four offsets are set together in the order top, left, bottom, right; the model's array and
  // the name tables must agree on it. The border weights and offsets below follow the same order.
  if (a.shading_offsets) write_four(e, kParagraphShadingOffsetNames, *a.shading_offsets);
  if (a.border_on) set_attr(e, "ParagraphBorderOn", flag(*a.border_on));
  if (a.border_color) props.add_typed("ParagraphBorderColor", "object", swatch_ref(ctx, *a.border_color));
  if (a.border_tint) set_attr(e, "ParagraphBorderTint", pct(*a.border_tint));
  if (a.border_weights) write_four(e, kParagraphBorderLineWeightNames, *a.border_weights);
  if (a.border_offsets) write_four(e, kParagraphBorderOffsetNames, *a.border_offsets);
}

// A number of the line or spacing settings, or the word that stands for
// "automatic".
void write_auto_number(XmlElement e, std::string_view name, const doc::AutoNumber& v, std::string_view automatic) {
  // An empty value means automatic, and each caller passes the text its attribute uses for that:
  // "-1" for the aki settings, "-9999" for the weights and offsets of underline and strikethrough.
  set_attr(e, name, v ? num(*v) : std::string(automatic));
}

// The swatch of an underline or a strikethrough; none is the text's colour.
void write_line_color(const ExportContext& ctx, XmlElement e, std::string_view name, const std::string& swatch) {
  // Unlike a paragraph rule's colour, this one is a plain attribute, so "Text Color" and a swatch
  // reference are told apart by the text alone.
  set_attr(e, name, swatch.empty() ? std::string("Text Color") : swatch_ref(ctx, swatch));
}

// The Japanese spacing (aki, tsume, jidori), the leading model and the
// character alignment.
void write_cjk_char_attrs(XmlElement e, const doc::CharAttrs& a) {
  // Two optionals are at work here: the outer one tests whether the record sets the attribute, and
  // the dereferenced value may still be empty for automatic.
  if (a.leading_aki) write_auto_number(e, "LeadingAki", *a.leading_aki, "-1");
  if (a.trailing_aki) write_auto_number(e, "TrailingAki", *a.trailing_aki, "-1");
  if (a.tsume) set_attr(e, "Tsume", pct(*a.tsume));
  if (a.jidori) set_attr(e, "Jidori", dec(*a.jidori));
  if (a.leading_model)
    set_attr(e, "LeadingModel",
             pick(*a.leading_model, std::array{"LeadingModelRoman"sv, "LeadingModelAkiBelow"sv,
                                               "LeadingModelAkiAbove"sv, "LeadingModelCenter"sv,
                                               "LeadingModelCenterDown"sv}));
  if (a.character_alignment)
    set_attr(e, "CharacterAlignment",
             pick(*a.character_alignment, std::array{"AlignBaseline"sv, "AlignEmTop"sv, "AlignEmCenter"sv,
                                                     "AlignEmBottom"sv, "AlignIcfTop"sv, "AlignIcfBottom"sv}));
}

// The font, size, leading, kerning, tracking, scales, baseline shift and
// skew.
void write_font_char_attrs(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::CharAttrs& a) {
  if (a.font_family) {
    props.add_typed("AppliedFont", "string", *a.font_family);
    // Besides writing the family, this notes it in the shared context with the style it is used
    // in, "Regular" when the record names none. A record with a font style but no family adds
    // nothing to the context.
    ctx.font_usage[*a.font_family].insert(a.font_style ? *a.font_style : std::string("Regular"));
  }
  if (a.font_style) set_attr(e, "FontStyle", *a.font_style);
  if (a.size) set_attr(e, "PointSize", num(*a.size));
  // Leading is a word when automatic and a measure otherwise, so it goes into Properties with the
  // matching type.
  if (a.leading) {
    if (a.leading->kind == doc::Leading::Kind::kAuto)
      props.add_typed("Leading", "enumeration", "Auto");
    else
      props.add_typed("Leading", "unit", num(a.leading->value));
  }
  // A record writes either a method or a value: the first three kinds set KerningMethod, manual
  // kerning sets KerningValue.
  if (a.kerning) {
    switch (a.kerning->kind) {
      case doc::Kerning::Kind::kMetrics: set_attr(e, "KerningMethod", "$ID/Metrics"); break;
      case doc::Kerning::Kind::kOptical: set_attr(e, "KerningMethod", "$ID/Optical"); break;
      case doc::Kerning::Kind::kNone: set_attr(e, "KerningMethod", "None"); break;
      case doc::Kerning::Kind::kManual: set_attr(e, "KerningValue", num(a.kerning->value)); break;
    }
  }
  if (a.tracking) set_attr(e, "Tracking", num(*a.tracking));
  if (a.h_scale) set_attr(e, "HorizontalScale", pct(*a.h_scale));
  if (a.v_scale) set_attr(e, "VerticalScale", pct(*a.v_scale));
  if (a.baseline_shift) set_attr(e, "BaselineShift", num(*a.baseline_shift));
  if (a.skew) set_attr(e, "Skew", num(*a.skew));
}

// Fill and stroke, case, position, and the underline and strikethrough with
// their lines.
void write_colour_and_line_char_attrs(const ExportContext& ctx, XmlElement e, const doc::CharAttrs& a) {
  if (a.fill) set_attr(e, "FillColor", swatch_ref(ctx, *a.fill));
  if (a.fill_tint) set_attr(e, "FillTint", pct(*a.fill_tint));
  if (a.stroke) set_attr(e, "StrokeColor", swatch_ref(ctx, *a.stroke));
  if (a.stroke_tint) set_attr(e, "StrokeTint", pct(*a.stroke_tint));
  if (a.stroke_weight) set_attr(e, "StrokeWeight", num(*a.stroke_weight));
  if (a.stroke_behind_fill)
    set_attr(e, "StrokeAlignment", *a.stroke_behind_fill ? "OutsideAlignment" : "CenterAlignment");
  if (a.capitalization)
    set_attr(e, "Capitalization",
             pick(*a.capitalization, std::array{"Normal"sv, "AllCaps"sv, "SmallCaps"sv, "CapToSmallCap"sv}));
  if (a.position) set_attr(e, "Position", pick(*a.position, kPositions));
  if (a.underline) set_attr(e, "Underline", flag(*a.underline));
  if (a.strikethrough) set_attr(e, "StrikeThru", flag(*a.strikethrough));
  if (a.ligatures) set_attr(e, "Ligatures", flag(*a.ligatures));
  if (a.underline_weight) write_auto_number(e, "UnderlineWeight", *a.underline_weight, "-9999");
  if (a.underline_offset) write_auto_number(e, "UnderlineOffset", *a.underline_offset, "-9999");
  if (a.underline_color) write_line_color(ctx, e, "UnderlineColor", *a.underline_color);
  if (a.underline_tint) set_attr(e, "UnderlineTint", pct(*a.underline_tint));
  if (a.strikethrough_weight) write_auto_number(e, "StrikeThruWeight", *a.strikethrough_weight, "-9999");
  if (a.strikethrough_offset) write_auto_number(e, "StrikeThruOffset", *a.strikethrough_offset, "-9999");
  if (a.strikethrough_color) write_line_color(ctx, e, "StrikeThruColor", *a.strikethrough_color);
  if (a.strikethrough_tint) set_attr(e, "StrikeThruTint", pct(*a.strikethrough_tint));
}

// The OpenType features, figure style and stylistic sets, the glyph form and
// no-break.
void write_opentype_char_attrs(XmlElement e, const doc::CharAttrs& a) {
  // Once the record has a feature list, each name in the table gets an explicit "true" or "false",
  // so a feature that is off does not fall back to an inherited value. Without a list none of
  // these attributes is written.
  if (a.otf_features) {
    static constexpr std::pair<std::string_view, std::string_view> kFeatures[] = {
        {"OTFDiscretionaryLigature", "dlig"}, {"OTFFraction", "frac"},        {"OTFOrdinal", "ordn"},
        {"OTFSwash", "swsh"},                 {"OTFTitling", "titl"},         {"OTFContextualAlternate", "calt"},
        {"OTFSlashedZero", "zero"},           {"OTFProportionalMetrics", "palt"}, {"OTFHVKana", "hkna"},
        {"OTFLocale", "locl"},                {"OTFMark", "mark"},            {"OTFHistorical", "hist"},
        {"OTFStylisticAlternate", "salt"},    {"OTFJustificationAlternate", "jalt"},
        {"OTFRomanItalics", "ital"}};
    const auto& list = *a.otf_features;
    for (auto [name, tag] : kFeatures) set_attr(e, name, flag(doc::is_feature_enabled(list, tag)));
    // The figure style is recognised from the features in the list and then looked up by its
    // identifier. "Default" stays when no known style matches.
    std::string_view figure = "Default";
    std::string_view id = doc::figure_style_of(list);
    for (const auto& style : doc::figure_styles())
      if (style.id == id) figure = style.idml_name;
    set_attr(e, "OTFFigureStyle", figure);
    // The stylistic sets are packed into one number as a bit mask, not written as separate
    // attributes.
    set_attr(e, "OTFStylisticSets", dec(doc::stylistic_set_mask(list)));
  }
  if (a.glyph_form) set_attr(e, "GlyphForm", *a.glyph_form);
  if (a.no_break) set_attr(e, "NoBreak", flag(*a.no_break));
}

// Digits, direction, kashidas and the diacritics' place, for Arabic and
// Hebrew text.
void write_script_char_attrs(XmlElement e, const doc::CharAttrs& a) {
  if (a.digits)
    set_attr(e, "DigitsType",
             pick(*a.digits, std::array{"DefaultDigits"sv, "ArabicDigits"sv, "HindiDigits"sv, "FarsiDigits"sv,
                                        "NativeDigits"sv}));
  if (a.character_direction)
    set_attr(e, "CharacterDirection",
             pick(*a.character_direction,
                  std::array{"DefaultDirection"sv, "LeftToRightDirection"sv, "RightToLeftDirection"sv}));
  // The paragraph writer sets an attribute of this same name. On a shared element the later call
  // decides the value, because set_attr overwrites an existing attribute.
  if (a.allow_kashidas) set_attr(e, "Kashidas", *a.allow_kashidas ? "DefaultKashidas" : "KashidasOff");
  if (a.diacritic_position)
    set_attr(e, "DiacriticPosition",
             pick(*a.diacritic_position,
                  std::array{"DefaultPosition"sv, "OpentypePosition"sv, "OpentypePositionFromBaseline"sv,
                             "LoosePosition"sv, "MediumPosition"sv, "TightPosition"sv}));
  if (a.diacritic_x_offset) set_attr(e, "XOffsetDiacritic", num(*a.diacritic_x_offset));
  if (a.diacritic_y_offset) set_attr(e, "YOffsetDiacritic", num(*a.diacritic_y_offset));
  if (a.positional_form) set_attr(e, "PositionalForm", *a.positional_form);
}

// Ruby, kenten, tate-chu-yoko and warichu.
void write_ruby_and_warichu_char_attrs(XmlElement e, const doc::CharAttrs& a) {
  // An empty ruby text that is set writes the flag as "false" along with the empty string, so a
  // record can switch off an inherited ruby.
  if (a.ruby) {
    set_attr(e, "RubyFlag", flag(!a.ruby->empty()));
    set_attr(e, "RubyString", *a.ruby);
  }
  // The order of these two steps matters: a custom character replaces the kind just written with
  // "Custom", since set_attr overwrites in place. Swapped, a record with kenten on and the
  // character "*" would end up as "KentenSesameDot".
  if (a.kenten) set_attr(e, "KentenKind", *a.kenten ? "KentenSesameDot" : "None");
  if (a.kenten_character && !a.kenten_character->empty()) {
    set_attr(e, "KentenKind", "Custom");
    set_attr(e, "KentenCustomCharacter", *a.kenten_character);
  }
  if (a.tate_chu_yoko_x_offset) set_attr(e, "TatechuyokoXOffset", num(*a.tate_chu_yoko_x_offset));
  if (a.tate_chu_yoko_y_offset) set_attr(e, "TatechuyokoYOffset", num(*a.tate_chu_yoko_y_offset));
  if (a.tate_chu_yoko) set_attr(e, "Tatechuyoko", flag(*a.tate_chu_yoko));
  if (a.warichu) set_attr(e, "Warichu", flag(*a.warichu));
  if (a.warichu_lines) set_attr(e, "WarichuLines", dec(*a.warichu_lines));
  if (a.warichu_size) set_attr(e, "WarichuSize", num(*a.warichu_size));
  if (a.warichu_line_spacing) set_attr(e, "WarichuLineSpacing", num(*a.warichu_line_spacing));
  if (a.warichu_alignment)
    set_attr(e, "WarichuAlignment",
             pick(*a.warichu_alignment, std::array{"Auto"sv, "Left"sv, "Center"sv, "Right"sv, "FullJustify"sv}));
  if (a.warichu_chars_before_break) set_attr(e, "WarichuCharsBeforeBreak", dec(*a.warichu_chars_before_break));
  if (a.warichu_chars_after_break) set_attr(e, "WarichuCharsAfterBreak", dec(*a.warichu_chars_after_break));
}

// The references to conditions by name, in the order given.
std::vector<std::string> condition_refs(const doc::TextList& names) {
  std::vector<std::string> refs;
  refs.reserve(names.size());
  // The name is escaped but the prefix is not: the condition "A:B" becomes "Condition/A%3aB".
  for (const auto& name : names) refs.push_back("Condition/" + escape_idml_ref_name(name));
  return refs;
}

}  // namespace

// Writes what the record sets, group by group; base_style names the style the record builds on and
// is consulted just for the drop cap values that IDML combines. New attributes are appended, so
// the order of these calls is also the order of the attributes in the output.
void write_para_attrs(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::ParaAttrs& a,
                      std::optional<std::string_view> base_style) {
  // One object is shared by the nested-style and the layout writers, so the base style is resolved
  // at most once for a record and not at all if neither needs it.
  BaseParaProps base{ctx, base_style, std::nullopt};
  write_cjk_para_attrs(e, props, a);
  write_list_and_nested_attrs(ctx, e, props, a, base);
  write_layout_para_attrs(e, a, base);
  write_hyphenation_spacing_attrs(e, a);
  write_keeps_and_columns(e, props, a);
  write_rules_tabs_and_bullets(ctx, e, props, a);
  write_shading_and_border(ctx, e, props, a);
}

// The character counterpart of write_para_attrs. It needs no base style, since each attribute is
// written from the record alone. The context is not just read: writing a font family adds to its
// font usage.
void write_char_attrs(ExportContext& ctx, XmlElement e, PropertyList& props, const doc::CharAttrs& a) {
  write_cjk_char_attrs(e, a);
  write_font_char_attrs(ctx, e, props, a);
  write_colour_and_line_char_attrs(ctx, e, a);
  write_opentype_char_attrs(e, a);
  write_script_char_attrs(e, a);
  write_ruby_and_warichu_char_attrs(e, a);
  // References are joined with single spaces, as in "Condition/A Condition/B". A list that is set
  // but empty writes an empty attribute, which differs from leaving the attribute out.
  if (a.conditions) {
    std::string refs;
    for (const std::string& ref : condition_refs(*a.conditions)) {
      if (!refs.empty()) refs += ' ';
      refs += ref;
    }
    set_attr(e, "AppliedConditions", refs);
  }
  // The language name is appended to the prefix as it stands, without the escaping used for style
  // and condition names.
  if (a.language) set_attr(e, "AppliedLanguage", "$ID/" + *a.language);
}

}  // namespace qw::idml
