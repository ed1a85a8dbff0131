/*
 * Describes the option structs for notes, cross-reference formats and indexes as JSON records, and
 * applies a JSON object of changes to existing footnote or endnote options. Both merges take the
 * same road: the current struct becomes a JSON value, the changes are put over it, and the result
 * is decoded back into a struct. They differ in strictness: the footnote merge descends into
 * nested objects and adds keys it does not find, while the endnote merge swaps whole members and
 * refuses a key that the current options lack.
 */
#include "qw/doc/notes_json.hpp"

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace qw::doc {

const json::Record<NoteRule>& describe_json(json::Of<NoteRule>) {
  // Built on the first call and shared afterwards, so the returned reference stays valid for later
  // callers.
  static const auto r = json::Record<NoteRule>("NoteRule")
                            .field("on", &NoteRule::on, json::defaulted)
                            .field("weight", &NoteRule::weight, json::defaulted)
                            .field("color", &NoteRule::color, json::defaulted)
                            .field("tint", &NoteRule::tint, json::defaulted)
                            .field("width", &NoteRule::width, json::defaulted)
                            .field("offset", &NoteRule::offset, json::defaulted)
                            .field("leftIndent", &NoteRule::left_indent, json::defaulted);
  return r;
}

const json::Record<FootnoteOptions>& describe_json(json::Of<FootnoteOptions>) {
  using F = FootnoteOptions;
  // footnote_options_with rebuilds the struct from the JSON written through this record, so an
  // option missing from the list would lose its current value in a merge.
  static const auto r = json::Record<F>("FootnoteOptions")
                            .field("style", &F::style, json::defaulted)
                            .field("startAt", &F::start_at, json::defaulted)
                            .field("restart", &F::restart, json::defaulted)
                            .field("prefix", &F::prefix, json::defaulted)
                            .field("suffix", &F::suffix, json::defaulted)
                            .field("affixIn", &F::affix_in, json::defaulted)
                            .field("refPosition", &F::ref_position, json::defaulted)
                            .field("refCharStyle", &F::ref_char_style, json::defaulted)
                            .field("paraStyle", &F::para_style, json::defaulted)
                            .field("separator", &F::separator, json::defaulted)
                            .field("spaceBefore", &F::space_before, json::defaulted)
                            .field("spaceBetween", &F::space_between, json::defaulted)
                            .field("firstBaseline", &F::first_baseline, json::defaulted)
                            .field("firstBaselineMin", &F::first_baseline_min, json::defaulted)
                            .field("spanColumns", &F::span_columns, json::defaulted)
                            .field("rule", &F::rule, json::defaulted);
  return r;
}

const json::Record<EndnoteOptions>& describe_json(json::Of<EndnoteOptions>) {
  using E = EndnoteOptions;
  // These names are also the keys endnote_options_with accepts, because it looks each change up in
  // the JSON written from here. A field that was left unwritten for some value would be refused as
  // unknown.
  static const auto r = json::Record<E>("EndnoteOptions")
                            .field("style", &E::style, json::defaulted)
                            .field("startAt", &E::start_at, json::defaulted)
                            .field("prefix", &E::prefix, json::defaulted)
                            .field("suffix", &E::suffix, json::defaulted)
                            .field("heading", &E::heading, json::defaulted)
                            .field("headingStyle", &E::heading_style, json::defaulted)
                            .field("paraStyle", &E::para_style, json::defaulted)
                            .field("separator", &E::separator, json::defaulted);
  return r;
}

const json::Record<XrefFormat>& describe_json(json::Of<XrefFormat>) {
  // Unlike the option records, neither field is marked as defaulted.
  static const auto r = json::Record<XrefFormat>("XrefFormat")
                            .field("name", &XrefFormat::name)
                            .field("definition", &XrefFormat::definition);
  return r;
}

const json::Record<IndexSpec>& describe_json(json::Of<IndexSpec>) {
  using S = IndexSpec;
  static const auto r = json::Record<S>("IndexSpec")
                            .field("story", &S::story, json::defaulted)
                            .field("title", &S::title, json::defaulted)
                            .field("sectionHeadings", &S::section_headings, json::defaulted)
                            .field("runIn", &S::run_in, json::defaulted)
                            .field("followingTopic", &S::following_topic, json::defaulted)
                            .field("betweenPages", &S::between_pages, json::defaulted)
                            .field("pageRange", &S::page_range, json::defaulted)
                            .field("betweenEntries", &S::between_entries, json::defaulted)
                            .field("beforeCrossRef", &S::before_cross_ref, json::defaulted);
  return r;
}

namespace {

// Merges recursively while both sides are objects; otherwise the new value replaces the old one
// whole, arrays and null included. Laying {"rule":{"weight":2}} over
// {"rule":{"on":true,"weight":1}} changes the weight and keeps "on".
void lay_over(json::Value& base, const json::Value& over) {
  const json::Object* o = over.as_object();
  if (!o || !base.is_object()) {
    base = over;
    return;
  }
  for (const json::Member& m : *o) {
    if (json::Value* current = base.find(m.key)) lay_over(*current, m.value);
    else base.set(m.key, m.value);
  }
}

// The key in double quotation marks, with a quotation mark, a backslash
// or a control character inside escaped, so that any key reads plainly.
std::string quoted_key(std::string_view key) {
  std::string out = "\"";
  for (char c : key) {
    // Plain char may be signed; without the cast a byte from 0x80 up could be negative, pass the
    // "below 0x20" test and be escaped, breaking UTF-8 text apart.
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) out += "\\u{" + fmt::format("{:x}", u) + "}";
        else out.push_back(c);
    }
  }
  out += "\"";
  return out;
}

bool has_members(const json::Value& params) {
  const json::Object* o = params.as_object();
  return o && !o->empty();
}

}  // namespace

Res<FootnoteOptions> footnote_options_with(const FootnoteOptions& current, const json::Value& params) {
  // Params that are not an object, or an empty one, change nothing and skip the trip through JSON.
  if (!has_members(params)) return current;
  json::Value v = json::to_value(current);
  lay_over(v, params);
  return json::decode<FootnoteOptions>(std::move(v));
}

Res<EndnoteOptionsEdit> endnote_options_with(const EndnoteOptions& current, const json::Value& params) {
  json::Value v = json::to_value(current);
  // The JSON form is made before this check because the result carries it even when nothing
  // changes.
  if (!has_members(params)) return EndnoteOptionsEdit{current, std::move(v)};
  // has_members has just shown that params is an object, so the pointer is not null here.
  for (const json::Member& m : *params.as_object()) {
    json::Value* slot = v.find(m.key);
    if (!slot) return error("unknown option " + quoted_key(m.key));
    *slot = m.value;
  }
  // Decodes a copy, since v itself is returned beside the struct with the given values in place.
  auto read = json::decode<EndnoteOptions>(json::Value(v));
  if (!read) return fail(std::move(read.error()));
  return EndnoteOptionsEdit{std::move(*read), std::move(v)};
}

}  // namespace qw::doc
