/*
 * Describes how text formatting types map to JSON, one describe_json overload per type, picked by
 * its json::Of tag. Each description is a function-local static, built on the first call and
 * returned by reference afterwards, so callers share one object. Types with a kind use
 * json::Adjacent, which names one key for the kind and another for its content; plain structs use
 * json::Record, which lists keys and members. The key strings are the JSON format itself, so
 * renaming a member is harmless while renaming a key changes what is read and written.
 */
#include "qw/doc/text_json.hpp"

namespace qw::doc {

// Only kManual is given content, tied to `value`; the other kinds have no member attached here.
const json::Adjacent<Kerning>& describe_json(json::Of<Kerning>) {
  static const auto a = json::Adjacent<Kerning>::by_kind("Kerning", "kind", "value", &Kerning::kind)
                            .content(Kerning::Kind::kManual, &Kerning::value);
  return a;
}

const json::Adjacent<Leading>& describe_json(json::Of<Leading>) {
  static const auto a = json::Adjacent<Leading>::by_kind("Leading", "kind", "value", &Leading::kind)
                            .content(Leading::Kind::kPoints, &Leading::value);
  return a;
}

// The content key here is "chars" rather than "value", and it belongs to kChars alone.
const json::Adjacent<NestedUntil>& describe_json(json::Of<NestedUntil>) {
  static const auto a =
      json::Adjacent<NestedUntil>::by_kind("NestedUntil", "kind", "chars", &NestedUntil::kind)
          .content(NestedUntil::Kind::kChars, &NestedUntil::chars);
  return a;
}

// Two kinds share one member: kSpan and kSplit both keep their number in `columns`, so the kind
// has to be known to tell what the number means.
const json::Adjacent<SpanColumns>& describe_json(json::Of<SpanColumns>) {
  static const auto a =
      json::Adjacent<SpanColumns>::by_kind("SpanColumns", "kind", "columns", &SpanColumns::kind)
          .content(SpanColumns::Kind::kSpan, &SpanColumns::columns)
          .content(SpanColumns::Kind::kSplit, &SpanColumns::columns);
  return a;
}

// Every field is marked as defaulted. Keys are camel case while members use underscores, as with
// "columnWidth" and `column_width`, so the pairs are matched by hand.
const json::Record<Rule>& describe_json(json::Of<Rule>) {
  static const auto r = json::Record<Rule>("Rule")
                            .field("on", &Rule::on, json::defaulted)
                            .field("weight", &Rule::weight, json::defaulted)
                            .field("color", &Rule::color, json::defaulted)
                            .field("tint", &Rule::tint, json::defaulted)
                            .field("columnWidth", &Rule::column_width, json::defaulted)
                            .field("offset", &Rule::offset, json::defaulted)
                            .field("leftIndent", &Rule::left_indent, json::defaulted)
                            .field("rightIndent", &Rule::right_indent, json::defaulted);
  return r;
}

const json::Record<Kinsoku>& describe_json(json::Of<Kinsoku>) {
  static const auto r = json::Record<Kinsoku>("Kinsoku")
                            .field("name", &Kinsoku::name, json::defaulted)
                            .field("noStart", &Kinsoku::no_start, json::defaulted)
                            .field("noEnd", &Kinsoku::no_end, json::defaulted)
                            .field("inseparable", &Kinsoku::inseparable, json::defaulted)
                            .field("hanging", &Kinsoku::hanging, json::defaulted);
  return r;
}

const json::Record<NestedStyle>& describe_json(json::Of<NestedStyle>) {
  static const auto r = json::Record<NestedStyle>("NestedStyle")
                            .field("style", &NestedStyle::style, json::defaulted)
                            .field("through", &NestedStyle::through, json::defaulted)
                            .field("count", &NestedStyle::count, json::defaulted)
                            .field("until", &NestedStyle::until, json::defaulted);
  return r;
}

const json::Record<NestedLineStyle>& describe_json(json::Of<NestedLineStyle>) {
  static const auto r = json::Record<NestedLineStyle>("NestedLineStyle")
                            .field("style", &NestedLineStyle::style, json::defaulted)
                            .field("lines", &NestedLineStyle::lines, json::defaulted);
  return r;
}

const json::Record<GrepStyle>& describe_json(json::Of<GrepStyle>) {
  static const auto r = json::Record<GrepStyle>("GrepStyle")
                            .field("style", &GrepStyle::style, json::defaulted)
                            .field("pattern", &GrepStyle::pattern, json::defaulted);
  return r;
}

// `position` is the one field not marked as defaulted. An empty `leader` or `align_on` is marked
// to be left out, and since both are also defaulted, their absence is accepted on reading.
const json::Record<TabStop>& describe_json(json::Of<TabStop>) {
  static const auto r = json::Record<TabStop>("TabStop")
                            .field("position", &TabStop::position)
                            .field("align", &TabStop::align, json::defaulted)
                            .field("leader", &TabStop::leader, json::defaulted, json::omit_if_empty)
                            .field("alignOn", &TabStop::align_on, json::defaulted, json::omit_if_empty);
  return r;
}

}  // namespace qw::doc
