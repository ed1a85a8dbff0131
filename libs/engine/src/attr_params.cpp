#include "qw/engine/attr_params.hpp"

#include <algorithm>
#include <vector>

#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_enums.hpp"
#include "indent_rule.hpp"

namespace qw::engine {
namespace {

using doc::AttrKind;
using doc::AttrRange;
using T = DeclaredType;

// The attribute's range: of its number, or of a text's length.
ParamDecl ranged(ParamDecl d, std::span<const AttrRange> ranges, std::string_view key, std::string_view member = {}) {
  if (const AttrRange* r = doc::find_attr_range(ranges, key, member)) {
    if (r->chars) {
      d.length = {static_cast<std::uint32_t>(r->minimum), static_cast<std::uint32_t>(r->maximum)};
    } else {
      d.minimum = r->minimum;
      d.maximum = r->maximum;
    }
  }
  return d;
}

// The members of the records that lists and rules hold.
constexpr std::string_view kTabAligns[] = {"left", "center", "right", "char"};
const ParamDecl kTabMembers[] = {
    {.name = "position", .type = T::kNumber, .required = true, .minimum = -doc::kLongestLength,
     .maximum = doc::kLongestLength, .unit = "pt"},
    {.name = "align", .type = T::kString, .values = kTabAligns},
    {.name = "leader", .type = T::kString},
    {.name = "alignOn", .type = T::kString},
};
const ParamDecl kNestedStyleMembers[] = {
    {.name = "style", .type = T::kString, .lookup = Lookup::kCharacterStyle},
    {.name = "through", .type = T::kBool},
    ranged({.name = "count", .type = T::kInteger}, doc::kParaAttrRanges, "nestedStyles", "count"),
    {.name = "until", .type = T::kAny},
};
const ParamDecl kNestedLineStyleMembers[] = {
    {.name = "style", .type = T::kString, .lookup = Lookup::kCharacterStyle},
    ranged({.name = "lines", .type = T::kInteger}, doc::kParaAttrRanges, "nestedLineStyles", "lines"),
};
const ParamDecl kGrepStyleMembers[] = {
    {.name = "style", .type = T::kString, .lookup = Lookup::kCharacterStyle},
    {.name = "pattern", .type = T::kString},
};

// Leading is a number of points or {kind, value}; kerning is {kind,
// value}, the value read for a manual kerning. The record's reader names a
// kind left out ("missing field `kind`").
constexpr std::string_view kLeadingKinds[] = {"auto", "points"};
const ParamDecl kLeadingMembers[] = {
    {.name = "kind", .type = T::kString, .required = true, .values = kLeadingKinds},
    {.name = "value", .type = T::kNumber, .unit = "pt"},
};
const ParamDecl kKerningMembers[] = {
    {.name = "kind", .type = T::kString, .required = true, .values = doc::enum_names<doc::Kerning::Kind>()},
    ranged({.name = "value", .type = T::kNumber}, doc::kCharAttrRanges, "kerning"),
};
// A paragraph's columns: {kind: single|span|split, columns}, the columns
// read for a span or a split.
const ParamDecl kSpanColumnsMembers[] = {
    {.name = "kind", .type = T::kString, .required = true, .values = doc::enum_names<doc::SpanColumns::Kind>()},
    ranged({.name = "columns", .type = T::kInteger}, doc::kParaAttrRanges, "spanColumns", "columns"),
};
constexpr DeclaredType kRecordForm[] = {T::kObject};

// The words of an enumerated attribute, by its key; none for the others.
template <doc::AttrKind kKind, class Type>
std::span<const std::string_view> words_of() {
  if constexpr (kKind == doc::AttrKind::kEnum) return doc::enum_names<Type>();
  else return {};
}
std::span<const std::string_view> attr_words(std::string_view key) {
  using namespace doc;
#define QW_ATTR_WORDS(field, doc_key, kind, type, fallback) \
  if (key == doc_key) return words_of<AttrKind::kind, type>();
  QW_CHAR_ATTRS(QW_ATTR_WORDS)
  QW_PARA_ATTRS(QW_ATTR_WORDS)
#undef QW_ATTR_WORDS
  return {};
}

std::vector<ParamDecl> rule_members(std::string_view key) {
  const auto& r = doc::kParaAttrRanges;
  return {
      {.name = "on", .type = T::kBool},
      ranged({.name = "weight", .type = T::kNumber, .unit = "pt"}, r, key, "weight"),
      {.name = "color", .type = T::kString, .lookup = Lookup::kRuleColor},
      ranged({.name = "tint", .type = T::kNumber, .own_check = true, .clamp = Clamp::kBoth}, r, key, "tint"),
      {.name = "columnWidth", .type = T::kBool},
      ranged({.name = "offset", .type = T::kNumber, .unit = "pt"}, r, key, "offset"),
      ranged({.name = "leftIndent", .type = T::kNumber, .unit = "pt"}, r, key, "leftIndent"),
      ranged({.name = "rightIndent", .type = T::kNumber, .unit = "pt"}, r, key, "rightIndent"),
  };
}

// The attributes that name a record of the document: a swatch, a
// character style, a list, conditions; and the language, which names one
// of the languages the program reads.
Lookup attr_lookup(std::string_view key) {
  static constexpr std::pair<std::string_view, Lookup> kNamed[] = {
      {"fill", Lookup::kSwatch},           {"stroke", Lookup::kSwatch},
      {"underlineColor", Lookup::kSwatch}, {"strikethroughColor", Lookup::kSwatch},
      {"shadingColor", Lookup::kSwatch},   {"borderColor", Lookup::kSwatch},
      {"dropCapStyle", Lookup::kCharacterStyle}, {"numberCharStyle", Lookup::kCharacterStyle},
      {"listName", Lookup::kList},         {"conditions", Lookup::kCondition},
      {"language", Lookup::kLanguage},
  };
  for (const auto& [name, lookup] : kNamed)
    if (name == key) return lookup;
  return Lookup::kNone;
}

// Every attribute may be given as null: it is cleared.
template <std::size_t N, std::size_t M>
std::vector<ParamDecl> attr_params(const std::array<doc::AttrInfo, N>& table, const AttrRange (&ranges)[M],
                                   const std::vector<ParamDecl>& above, const std::vector<ParamDecl>& below) {
  std::vector<ParamDecl> out;
  for (const doc::AttrInfo& row : table) {
    ParamDecl d{.name = row.doc_key, .nullable = true};
    switch (row.kind) {
      case AttrKind::kText: d = ranged({.name = row.doc_key, .type = T::kString, .nullable = true}, ranges, row.doc_key); break;
      case AttrKind::kTextList: d.type = T::kArray; d.element = T::kString; break;
      case AttrKind::kNumber:
      case AttrKind::kTint:
      case AttrKind::kAutoNumber:
      case AttrKind::kOptionalNumber: d = ranged({.name = row.doc_key, .type = T::kNumber, .nullable = true}, ranges, row.doc_key); break;
      case AttrKind::kCount:
      case AttrKind::kOptionalCount: d = ranged({.name = row.doc_key, .type = T::kInteger, .nullable = true}, ranges, row.doc_key); break;
      case AttrKind::kFlag: d.type = T::kBool; break;
      case AttrKind::kFourNumbers:
        d = ranged({.name = row.doc_key, .type = T::kArray, .element = T::kNumber, .nullable = true}, ranges, row.doc_key);
        break;
      case AttrKind::kRule:
        d.type = T::kObject;
        d.members = row.doc_key == "ruleAbove" ? std::span<const ParamDecl>(above) : std::span<const ParamDecl>(below);
        break;
      case AttrKind::kList:
        d.type = T::kArray;
        d.element = T::kObject;
        if (row.doc_key == "tabs") d.members = kTabMembers;
        else if (row.doc_key == "nestedStyles") d.members = kNestedStyleMembers;
        else if (row.doc_key == "nestedLineStyles") d.members = kNestedLineStyleMembers;
        else d.members = kGrepStyleMembers;
        break;
      // Leading and kerning take a number or a record; the enumerations
      // their words; the attribute reader tells them apart.
      default: d = ranged({.name = row.doc_key, .type = T::kAny, .nullable = true}, ranges, row.doc_key); break;
    }
    if (row.kind == AttrKind::kLeading) {
      d.members = kLeadingMembers;
      d.unit = "pt";
    }
    // Kerning is given as its record alone; an enumeration as one of its
    // words (or the map form of one).
    if (row.kind == AttrKind::kKerning) {
      d.members = kKerningMembers;
      d.minimum = -kUnbounded;
      d.maximum = kUnbounded;
      d.forms = kRecordForm;
    }
    if (row.kind == AttrKind::kSpanColumns) {
      d.members = kSpanColumnsMembers;
      d.forms = kRecordForm;
    }
    // A kinsoku set is a record its own reader reads; four numbers are
    // four.
    if (row.kind == AttrKind::kOptionalKinsoku) d.forms = kRecordForm;
    if (row.kind == AttrKind::kFourNumbers) d.items = {4, 4};
    if (row.kind == AttrKind::kEnum) d.values = attr_words(row.doc_key);
    // The reader of attributes refuses by name what is of the wrong kind or
    // past the attribute's range, in its own words, and brings a tint and a
    // point size into their range as the panels' steps keep them; the
    // declaration still tells describe, the schemas and the harness.
    d.own_check = true;
    d.lookup = attr_lookup(row.doc_key);
    if (row.kind == AttrKind::kTint || row.doc_key == "size") d.clamp = Clamp::kBoth;
    out.push_back(d);
  }
  return out;
}

constexpr ValueRule kParaRules[] = {kIndentsWithinTheColumn};

struct Declared {
  std::vector<ParamDecl> above = rule_members("ruleAbove"), below = rule_members("ruleBelow");
  std::vector<ParamDecl> chars = attr_params(doc::kCharAttrTable, doc::kCharAttrRanges, {}, {});
  std::vector<ParamDecl> para = attr_params(doc::kParaAttrTable, doc::kParaAttrRanges, above, below);
  std::vector<ParamDecl> char_call = call(chars), para_call = call(para);
  ParamList char_list{char_call, true};
  ParamList para_list{.members = para_call, .open = true, .rules = kParaRules};

  static std::vector<ParamDecl> call(const std::vector<ParamDecl>& attrs) {
    std::vector<ParamDecl> out{{.name = "attrs", .type = T::kObject, .members = attrs, .open = true}};
    out.insert(out.end(), attrs.begin(), attrs.end());
    return out;
  }
};

const Declared& declared() {
  static const Declared d;
  return d;
}

}  // namespace

std::span<const ParamDecl> char_attr_params() { return declared().chars; }
std::span<const ParamDecl> para_attr_params() { return declared().para; }
const ParamList& char_attrs_call() { return declared().char_list; }
const ParamList& para_attrs_call() { return declared().para_list; }

bool is_drawn_attr_text(const ParamDecl& d) {
  static constexpr std::string_view kDrawn[] = {"ruby", "kentenCharacter", "bulletChar", "numberExpression",
                                                "listSeparator"};
  if (std::ranges::find(kDrawn, d.name) == std::end(kDrawn)) return false;
  // One of the attribute members themselves, not a parameter of that name.
  const Declared& all = declared();
  const auto holds = [&](const std::vector<ParamDecl>& list) {
    return !list.empty() && &d >= list.data() && &d < list.data() + list.size();
  };
  return holds(all.chars) || holds(all.para) || holds(all.char_call) || holds(all.para_call);
}

}  // namespace qw::engine
