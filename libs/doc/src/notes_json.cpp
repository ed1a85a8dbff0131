#include "qw/doc/notes_json.hpp"

namespace qw::doc {

const json::Record<NoteRule>& describe_json(json::Of<NoteRule>) {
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

}  // namespace qw::doc
