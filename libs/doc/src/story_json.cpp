// The JSON descriptions of the story and the records of text: attribute sets
// and values, notes and their settings, anchored objects, tables, and the
// style sheets.
//
// Each header's descriptions are defined here with their family rather than
// in a file of their own: every file of the codec parses the same record
// headers, which cost more to compile than the descriptions themselves.

#include "qw/doc/story_json.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/anchored_json.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/styles_json.hpp"
#include "qw/doc/styles_sheet_json.hpp"
#include "qw/doc/table_json.hpp"
#include "qw/doc/table_styles.hpp"
#include "qw/doc/text_json.hpp"

#include "record_ranges_internal.hpp"
#include "table_shape.hpp"
#include "text_unicode.hpp"

namespace j = qw::json;

// ---- qw/doc/story_json.hpp ----

namespace qw::doc {

namespace {

// Used as the omit test of the "over" and "chars" keys below. A format that overrides nothing then
// has no such key in the file, and json::defaulted lets the read accept its absence.
bool sets_no_char_attr(const CharAttrs& a) { return char_attrs_is_empty(a); }
bool sets_no_para_attr(const ParaAttrs& a) { return para_attrs_is_empty(a); }

}  // namespace

// Here, as in the other descriptions of this file, the record is a function-local static: it is
// built on the first call, that first build is guarded by the language against concurrent callers,
// and the returned reference stays valid until the program ends.
const json::Record<CharFormat>& describe_json(json::Of<CharFormat>) {
  static const auto r = json::Record<CharFormat>("CharFormat")
                            .field("style", &CharFormat::style)
                            .field("over", &CharFormat::over, json::defaulted,
                                   json::omit_if(sets_no_char_attr));
  return r;
}

// Reads a flat object in which the run's length and the members of its format lie side by side, as
// in {"len": 5, "style": ..., "over": {...}}. The members are split in one pass: "len" goes into
// the run, the rest go into a second object that the CharFormat record reads. The result is built
// in a local run and moved to out at the end, so a failed read leaves out as it was.
Status CharRunDescription::read(json::Value& v, CharRun& out, const json::ReadContext& ctx) const {
  json::Object* o = v.as_object();
  if (!o) return fail(json::invalid_type(v, "struct CharRun", ctx));
  CharRun run;
  bool has_len = false;
  std::vector<json::Member> format_members;
  // The values are moved out of the parsed object, so v is used up by this loop, whether the read
  // succeeds or not, and must not be read again afterwards.
  for (json::Member& m : o->members_for_move()) {
    if (m.key == "len") {
      // Should the object hold "len" twice, the later value overwrites the earlier one.
      if (auto s = json::Usize::read(m.value, run.len, ctx); !s) return s;
      has_len = true;
    } else {
      // No key is judged here. One that neither the run nor the format knows reaches the
      // CharFormat record below, which handles it according to the reading context.
      format_members.push_back(json::Member{m.key, std::move(m.value)});
    }
  }
  // A separate flag is needed because a length of 0 is a value like another: {"len": 0} passes
  // this test, while an object without the key is refused.
  if (!has_len) return fail(json::missing_field("len"));
  json::Value format_value(json::Object::from_members(std::move(format_members)));
  // Remembers what the budget had used before the format was read, so that exactly the cost of
  // this format can be given back if the pool turns out to hold an equal one.
  const std::uint64_t before = ctx.budget ? ctx.budget->used() : 0;
  CharFormat format;
  if (auto s = json::Codec<CharFormat>::read(format_value, format, ctx.as_buffered()); !s)
    return s;
  // Starts as true because a reading without pools makes a new shared record for each run, which
  // must be charged below. Only the pool can set it to false, when it hands back a format that it
  // already held.
  bool made = true;
  if (ctx.pools) {
    // The format is moved into the pool, so the local one must not be used after this line. What
    // the run gets may be a record that other runs point to as well.
    run.format = ctx.pools->of<CharFormat>().share(std::move(format), &made);
  } else {
    run.format = Shared<CharFormat>(std::move(format));
  }
  // Settles the budget by whether a record was made. A new one costs its own size plus the
  // overhead of a shared record, on top of what reading its members used. A repeated one costs
  // nothing lasting, so what its reading used is returned. Many runs with few distinct formats
  // therefore stay cheap in the budget.
  if (made) {
    // charge reports failure when the budget does not allow the amount, and the read then ends
    // with the budget's own refusal as its error.
    if (ctx.budget && !ctx.budget->charge(sizeof(CharFormat) + json::detail::kSharedRecordOverhead))
      return fail(Error{ctx.budget->refusal()});
  } else if (ctx.budget && ctx.budget->used() > before) {
    // With 1000 used before the format and 1300 after it, 300 is refunded and the total is 1000
    // again. The test for a larger total keeps the subtraction of unsigned numbers from wrapping
    // around and skips a refund of nothing.
    ctx.budget->refund(ctx.budget->used() - before);
  }
  out = std::move(run);
  return {};
}

// Puts "len" first and then the format's members into the same object. write_fields is called
// rather than write because the braces are opened and closed here; a nested object would not match
// what read expects.
void CharRunDescription::write(json::Writer& w, const CharRun& run) const {
  w.begin_object();
  w.key("len");
  w.u64(run.len);
  describe_json(json::Of<CharFormat>{}).write_fields(w, *run.format);
  w.end_object();
}

// Starts from the format's own object and adds "len" to it afterwards, while write puts "len"
// first. Both forms read back alike, since read finds the members by key and not by position.
json::Value CharRunDescription::to_value(const CharRun& run) const {
  json::Value v = describe_json(json::Of<CharFormat>{}).to_value(*run.format);
  v.set("len", json::Value(run.len));
  return v;
}

// Reads the runs with a pool of formats in any case: the caller's when the context has one,
// otherwise one that lives for this list only. With the local pool, equal formats are shared
// inside the list but not with other lists.
Status CharRunList::read(json::Value& v, qw::SharedVector<CharRun>& out, const json::ReadContext& ctx) {
  if (ctx.pools) return json::Codec<qw::SharedVector<CharRun>>::read(v, out, ctx);
  // The runs of one list share their equal formats even when the reading
  // as a whole keeps no pools.
  RecordPools pools;
  // The context is copied so that the caller's stays without pools. The copy still points to the
  // same budget, so the runs are charged where the caller counts. The local pools end with this
  // call, and the runs go on holding their formats through Shared.
  json::ReadContext own = ctx;
  own.pools = &pools;
  return json::Codec<qw::SharedVector<CharRun>>::read(v, out, own);
}

// Sharing leaves no trace in the output: each run writes its format in full, and equal formats are
// joined again when the list is read.
void CharRunList::write(json::Writer& w, const qw::SharedVector<CharRun>& runs) {
  json::Codec<qw::SharedVector<CharRun>>::write(w, runs);
}

json::Value CharRunList::to_value(const qw::SharedVector<CharRun>& runs) {
  return json::Codec<qw::SharedVector<CharRun>>::to_value(runs);
}

// A run needs a class of its own instead of a json::Record because its format is spread into the
// run's object. The class is used through one constant instance.
const CharRunDescription& describe_json(json::Of<CharRun>) {
  static const CharRunDescription d;
  return d;
}

// Of the four keys, "para" and "chars" are left out when they override nothing. "table" is marked
// defaulted but has no omit rule of its own.
const json::Record<ParaFormat>& describe_json(json::Of<ParaFormat>) {
  static const auto r = json::Record<ParaFormat>("ParaFormat")
                            .field("style", &ParaFormat::style)
                            .field("para", &ParaFormat::para, json::defaulted,
                                   json::omit_if(sets_no_para_attr))
                            .field("chars", &ParaFormat::chars, json::defaulted,
                                   json::omit_if(sets_no_char_attr))
                            .field("table", &ParaFormat::table, json::defaulted);
  return r;
}

// The path, size and hash carry no default, while the later keys do. Those are also left out when
// they hold 0, false or nothing, so in the file a missing "mtime" and an mtime of 0 are the same
// thing.
const json::Record<TextFileLink>& describe_json(json::Of<TextFileLink>) {
  using L = TextFileLink;
  static const auto r =
      json::Record<L>("TextFileLink")
          .field("path", &L::path)
          .field("size", &L::size)
          .field("hash", &L::hash)
          .field("mtime", &L::mtime, json::defaulted, json::omit_if_equal(std::int64_t{0}))
          .field("styleMap", &L::style_map, json::defaulted, json::omit_if_empty)
          .field("styleConflicts", &L::style_conflicts, json::defaulted, json::omit_if_empty)
          .field("removeStyles", &L::remove_styles, json::defaulted, json::omit_if_false)
          .field("storyHash", &L::story_hash, json::defaulted, json::omit_if_empty);
  return r;
}

// A member of the story's extras: read in place, made the story's own only
// when the file gives it another value than the one shared.
template <auto Member>
auto extra() {
  using M = std::remove_cvref_t<decltype(std::declval<const StoryExtras&>().*Member)>;
  // The getter goes through extras.get() and the setter through extras.mut(). Keeping the two
  // apart matters: a getter built on mut() could give a story its own copy of the extras merely
  // because it was written to a file.
  return json::Via<Story, M>{[](const Story& s) -> const M& { return s.extras.get().*Member; },
                             [](Story& s) -> M& { return s.extras.mut().*Member; }};
}

// The members from "tables" on do not lie in Story itself but in its shared extras, and are
// reached through extra<>(). "chars" goes through CharRunList, which makes sure that the runs are
// read with a pool of formats. A key without json::defaulted, such as "text" or "paras", has no
// default given here.
const json::Record<Story>& describe_json(json::Of<Story>) {
  static const auto r =
      json::Record<Story>("Story")
          .field("id", &Story::id)
          .field("text", &Story::text)
          .field("paras", &Story::paras)
          .field("chars", &Story::chars, json::as<CharRunList>)
          .field("frames", &Story::frames)
          .field("direction", &Story::direction, json::defaulted)
          .field("vertical", &Story::vertical, json::defaulted, json::omit_if_false)
          .field("rev", &Story::rev, json::defaulted)
          .field("tables", extra<&StoryExtras::tables>(), json::defaulted, json::omit_if_empty)
          .field("notes", extra<&StoryExtras::notes>(), json::defaulted, json::omit_if_empty)
          .field("endnotes", extra<&StoryExtras::endnotes>(), json::defaulted, json::omit_if_empty)
          .field("anchors", extra<&StoryExtras::anchors>(), json::defaulted, json::omit_if_empty)
          .field("xrefs", extra<&StoryExtras::xrefs>(), json::defaulted, json::omit_if_empty)
          .field("indexRefs", extra<&StoryExtras::index_refs>(), json::defaulted, json::omit_if_empty)
          .field("objects", extra<&StoryExtras::objects>(), json::defaulted, json::omit_if_empty)
          .field("editorial", extra<&StoryExtras::editorial>(), json::defaulted, json::omit_if_empty)
          .field("link", extra<&StoryExtras::link>(), json::defaulted)
          .field("fileLink", extra<&StoryExtras::file_link>(), json::defaulted);
  return r;
}

const json::Record<Footnote>& describe_json(json::Of<Footnote>) {
  static const auto r = json::Record<Footnote>("Footnote")
                            .field("id", &Footnote::id)
                            .field("text", &Footnote::text);
  return r;
}

const json::Record<EditorialNote>& describe_json(json::Of<EditorialNote>) {
  static const auto r = json::Record<EditorialNote>("EditorialNote")
                            .field("id", &EditorialNote::id)
                            .field("author", &EditorialNote::author)
                            .field("text", &EditorialNote::text);
  return r;
}

const json::Record<TextAnchor>& describe_json(json::Of<TextAnchor>) {
  static const auto r = json::Record<TextAnchor>("TextAnchor")
                            .field("id", &TextAnchor::id)
                            .field("name", &TextAnchor::name);
  return r;
}

const json::Record<CrossRef>& describe_json(json::Of<CrossRef>) {
  static const auto r = json::Record<CrossRef>("CrossRef")
                            .field("target", &CrossRef::target)
                            .field("format", &CrossRef::format);
  return r;
}

// "type" names the kind and "value" its content. Only the three kinds listed have content: a
// number of paragraphs for one, a topic for the two cross-reference kinds. These two share the
// member topic, so the kind alone tells them apart; a kind without a content line has just its
// "type".
const json::Adjacent<IndexRange>& describe_json(json::Of<IndexRange>) {
  using K = IndexRange::Kind;
  static const auto a =
      json::Adjacent<IndexRange>::by_kind("IndexRange", "type", "value", &IndexRange::kind)
          .content(K::kNextParagraphs, &IndexRange::paragraphs)
          .content(K::kSee, &IndexRange::topic)
          .content(K::kSeeAlso, &IndexRange::topic);
  return a;
}

// The range is written through the kind-and-value description above. An empty "sort" leaves no key
// behind.
const json::Record<IndexRef>& describe_json(json::Of<IndexRef>) {
  static const auto r = json::Record<IndexRef>("IndexRef")
                            .field("topics", &IndexRef::topics)
                            .field("sort", &IndexRef::sort, json::defaulted, json::omit_if_empty)
                            .field("range", &IndexRef::range, json::defaulted);
  return r;
}

// Builds a compact JSON array of three parts: the text, the paragraphs and the character runs. The
// story's id, frames, tables, notes and other members are not in it, so a change to those alone
// leaves the fingerprint as it is. Changing the order of the parts, or how one of them is written,
// gives new fingerprints to stories that have not changed.
Res<std::string> story_content_text(const Story& story) {
  // The text only feeds the story's fingerprint, never a file: a number that
  // is not finite stands as null there, so such a story still has a
  // fingerprint of its own and a change to it still shows.
  json::NullForNonFinite nulls;
  // The guard above works by its lifetime, so it has to be declared before the writing starts and
  // has to stay in scope until finish() has returned.
  json::Writer w(json::Style::compact);
  w.begin_array();
  w.string(story.text);
  json::write(w, story.paras);
  json::write(w, story.chars);
  w.end_array();
  return std::move(w).finish();
}

// Hashes the content text with 64-bit FNV-1a and returns it in hexadecimal. If the text could not
// be written, the hash is taken over an empty view, so the caller gets a string and no error. The
// hash serves to notice changes; equal fingerprints make equal content very likely but do not
// prove it.
std::string story_fingerprint(const Story& story) {
  auto text = story_content_text(story);
  return json::fnv1a_64_hex(text ? std::string_view(*text) : std::string_view());
}

}  // namespace qw::doc

// ---- qw/doc/attrs_json.hpp ----

namespace qw::doc {

namespace {

// Declared without a body because it is only named inside decltype, where nothing is called. Given
// a pointer to a member, it yields the class that the member belongs to.
template <class C, class M>
C class_of(M C::*);

// A record generated from an attribute table (see char_attrs.hpp and
// para_attrs.hpp), so that keys, order and value kinds cannot drift apart:
// the override set takes the optional members, the resolved record the
// plain ones.
// numberCharStyle (a numbering label's character style) came after the
// other 80 paragraph attributes: the record holds it last, after
// borderOffsets, so that an array form of the 80 keeps its positions, though
// the table lists it beside the other numbering attributes.
constexpr std::string_view kAddedLastKey = "numberCharStyle";

// Builds a record by walking an attribute table. Each row brings a key and two member pointers,
// attr into the override set and prop into the resolved record. Which of them is taken depends on
// T: if attr belongs to T it is used, otherwise prop. One function thus serves both records of a
// table, and the options given apply to each of its fields.
template <class T, class ForEach, class... Opts>
json::Record<T> attribute_record(std::string name, ForEach for_each, Opts... opts) {
  json::Record<T> rec(std::move(name));
  // Walks the table twice, since fields keep the order in which they are added. The first pass
  // adds the rows other than kAddedLastKey, the second only that one: a table listing a,
  // numberCharStyle, b gives the order a, b, numberCharStyle. In a table without that key the
  // second pass adds nothing.
  for (const bool last : {false, true})
    for_each([&](const AttrInfo& row, auto attr, auto prop) {
      // Exactly one of the two passes lets a given row through, so no attribute is added twice and
      // none is lost.
      if ((row.doc_key == kAddedLastKey) != last) return;
      if constexpr (std::is_same_v<T, decltype(class_of(attr))>)
        rec.field(std::string(row.doc_key), attr, opts...);
      else
        rec.field(std::string(row.doc_key), prop, opts...);
    });
  return rec;
}

// The walkers are wrapped in lambdas so that they can be handed over as objects, whose type
// attribute_record can deduce for its ForEach parameter.
const auto kForEachChar = [](auto&& f) { for_each_char_attr(f); };
const auto kForEachPara = [](auto&& f) { for_each_para_attr(f); };

}  // namespace

// The walk picks the attr pointers here, because they belong to CharAttrs. Unlike CharProps below,
// the set is not given json::always.
const json::Record<CharAttrs>& describe_json(json::Of<CharAttrs>) {
  static const auto r = attribute_record<CharAttrs>("CharAttrs", kForEachChar, json::defaulted);
  return r;
}

// The array form of 81 that this program wrote before held numberCharStyle,
// now last, at position 61 (counted from 0), after numberExpression, where
// the table lists it.
constexpr std::size_t kEarlierParaArrayLength = 81, kEarlierNumberCharStyleAt = 61;

// Besides the present order, the record accepts the earlier array of 81. In that form positions 0
// to 60 mean what they mean now, position 61 is numberCharStyle, which now stands at 80, and
// positions 62 to 80 correspond to 61 to 79 today. Both constants describe arrays already written,
// so they must not follow later changes to the table.
const json::Record<ParaAttrs>& describe_json(json::Of<ParaAttrs>) {
  static const auto r = attribute_record<ParaAttrs>("ParaAttrs", kForEachPara, json::defaulted)
                            .earlier_array_layout(kEarlierParaArrayLength, kEarlierNumberCharStyleAt);
  return r;
}

// A resolved optional attribute (none or automatic) is written as null
// rather than left out: the record always carries every key.
const json::Record<CharProps>& describe_json(json::Of<CharProps>) {
  // attr does not belong to CharProps, so attribute_record falls through to the prop pointers. The
  // keys and their order are still those of CharAttrs, since both come from the same walk.
  static const auto r =
      attribute_record<CharProps>("CharProps", kForEachChar, json::defaulted, json::always);
  return r;
}

// The resolved record takes its rows from the same table as ParaAttrs, in the same order, and
// therefore needs the same mapping for the earlier array. The two calls have to be changed
// together.
const json::Record<ParaProps>& describe_json(json::Of<ParaProps>) {
  static const auto r =
      attribute_record<ParaProps>("ParaProps", kForEachPara, json::defaulted, json::always)
          .earlier_array_layout(kEarlierParaArrayLength, kEarlierNumberCharStyleAt);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/text_json.hpp ----

namespace qw::doc {

// Only manual kerning carries a "value"; for the other kinds the "kind" says everything, and the
// number in Kerning::value is not part of the JSON.
const json::Adjacent<Kerning>& describe_json(json::Of<Kerning>) {
  static const auto a = json::Adjacent<Kerning>::by_kind("Kerning", "kind", "value", &Kerning::kind)
                            .content(Kerning::Kind::kManual, &Kerning::value);
  return a;
}

// Built like Kerning: the number belongs to the kind that gives leading in points, and to no
// other.
const json::Adjacent<Leading>& describe_json(json::Of<Leading>) {
  static const auto a = json::Adjacent<Leading>::by_kind("Leading", "kind", "value", &Leading::kind)
                            .content(Leading::Kind::kPoints, &Leading::value);
  return a;
}

// The content key is "chars" here, not "value" as in Kerning and Leading. It goes with the kind of
// the same name only.
const json::Adjacent<NestedUntil>& describe_json(json::Of<NestedUntil>) {
  static const auto a =
      json::Adjacent<NestedUntil>::by_kind("NestedUntil", "kind", "chars", &NestedUntil::kind)
          .content(NestedUntil::Kind::kChars, &NestedUntil::chars);
  return a;
}

// Spanning and splitting both store their count in the member columns and under the key "columns".
// The count means nothing without the kind, so code that changes the kind has to look at the count
// as well.
const json::Adjacent<SpanColumns>& describe_json(json::Of<SpanColumns>) {
  static const auto a =
      json::Adjacent<SpanColumns>::by_kind("SpanColumns", "kind", "columns", &SpanColumns::kind)
          .content(SpanColumns::Kind::kSpan, &SpanColumns::columns)
          .content(SpanColumns::Kind::kSplit, &SpanColumns::columns);
  return a;
}

// Each field is marked defaulted, so an object that gives some of the members is enough and the
// rest take their defaults. No omit rule is set on any of them.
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

// "until" is itself an object, described by NestedUntil above, so a nested style holds a kind and,
// for one kind, its characters one level further down.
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

// The position is the one field without a default: a tab stop has to say where it stands. An empty
// leader or alignment text is left out of the file.
const json::Record<TabStop>& describe_json(json::Of<TabStop>) {
  static const auto r = json::Record<TabStop>("TabStop")
                            .field("position", &TabStop::position)
                            .field("align", &TabStop::align, json::defaulted)
                            .field("leader", &TabStop::leader, json::defaulted, json::omit_if_empty)
                            .field("alignOn", &TabStop::align_on, json::defaulted, json::omit_if_empty);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/notes_json.hpp ----

namespace qw::doc {

// These keys also appear in kFootnoteOptionFields below as paths such as "rule.weight". A key
// renamed here has to be renamed there too, or the range no longer names a member.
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

// The keys serve twice: as the stored form and as the parameter names that footnote_options_with
// accepts. That function looks up each given name in the JSON of the current options, so an omit
// rule on one of these fields would make the option count as unknown whenever it was left out.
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

// The numbers of the footnote options (and their rule), as Footnote
// Options offers them.
constexpr FieldRange kFootnoteOptionFields[] = {
    // The first note's number is any count the record holds.
    {"startAt", 0, 4294967295.0},
    {"spaceBefore", -15552, 15552},
    {"spaceBetween", -15552, 15552},
    {"firstBaselineMin", -15552, 15552},
    {"rule.weight", 0, 15552},
    {"rule.tint", 0, 1},
    {"rule.width", 0, 15552},
    {"rule.offset", -15552, 15552},
    {"rule.leftIndent", -15552, 15552},
};
// Joins the record's name, its table of ranges and a function that makes a sample. The sample is a
// default-built record as JSON, in which a path like "rule.tint" can be followed down to its
// number.
const RecordRanges kFootnoteOptionsRanges{"FootnoteOptions", kFootnoteOptionFields,
                                          [] { return json::to_value(FootnoteOptions{}); }};

// As with the footnote options, endnote_options_with recognises a parameter by finding its key in
// the written record, so the fields have to stay present in the output and carry no omit rule.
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

// The upper bound is the largest 32-bit unsigned number. A double holds it exactly, so the bound
// itself is not rounded.
constexpr FieldRange kEndnoteOptionFields[] = {{"startAt", 0, 4294967295.0}};
const RecordRanges kEndnoteOptionsRanges{"EndnoteOptions", kEndnoteOptionFields,
                                         [] { return json::to_value(EndnoteOptions{}); }};

const json::Record<XrefFormat>& describe_json(json::Of<XrefFormat>) {
  static const auto r = json::Record<XrefFormat>("XrefFormat")
                            .field("name", &XrefFormat::name)
                            .field("definition", &XrefFormat::definition);
  return r;
}

// Each member may be missing and then takes its default, the story among them.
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

// Lays over on top of base, changing base in place. Objects are merged key by key and everything
// else is replaced whole. From {"startAt": 1, "rule": {"weight": 1, "tint": 1}} and {"rule":
// {"weight": 2}} comes {"startAt": 1, "rule": {"weight": 2, "tint": 1}}.
void merge_json_deep(json::Value& base, const json::Value& over) {
  const json::Object* o = over.as_object();
  // Merging needs an object on both sides. In the other cases, such as an array, a number or a
  // null, the new value takes the place of the old one. A null is thus stored as a null and does
  // not remove the key.
  if (!o || !base.is_object()) {
    base = over;
    return;
  }
  for (const json::Member& m : *o) {
    // find gives a pointer into base, so the recursive call edits the nested value where it lies.
    // A key that base lacks is added without complaint; the strict read that follows the merge is
    // what refuses unknown nested members.
    if (json::Value* current = base.find(m.key)) merge_json_deep(*current, m.value);
    else base.set(m.key, m.value);
  }
}

// The key as given, with a control character inside written as an escape
// so that an error message naming it stays on one line.
std::string printable_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    // char may be signed, in which case the bytes of a multi-byte UTF-8 character would be
    // negative and pass the test for being below 0x20. The conversion keeps them above it.
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) out += "\\u{" + fmt::format("{:x}", u) + "}";
        else out.push_back(c);
    }
  }
  return out;
}

// False for an empty object and also for a value that is no object at all, such as null or an
// array. The option functions take both to mean that nothing is to change. A true result is also
// what allows them to dereference params.as_object() without a further test.
bool has_members(const json::Value& params) {
  const json::Object* o = params.as_object();
  return o && !o->empty();
}

}  // namespace

// The error of a record read from the current options with the members
// laid over them, led by the name of the first member that fails on its
// own: "`startAt`: invalid type: floating point 1e+40, expected u32", where
// the bare error named no parameter.
namespace {

// Commands' options are read strictly: a member a record does not have,
// nested ones too ({"rule": {"wieght": 1}}), is refused by name, where it
// was passed over. They come as parameter values, so a null among them is
// described as the engine's readers describe it: "unit value".
json::ReadContext strict_reading() {
  // The first read of the options and the retries in naming_the_member share these settings. They
  // have to, because a retry under looser rules could accept the very member that made the first
  // read fail.
  json::ReadContext strict;
  strict.unknown_fields_are_errors = true;
  strict.null_as_unit_value = true;
  return strict;
}

// Finds the member to blame by trying the given ones singly. With {"prefix": "a", "startAt": 1e40}
// the prefix reads well on its own and startAt does not, so the message is led by `startAt`. The
// text after the name is that of the original error, not of the retry. If each member reads well
// alone, the error comes back unchanged. params must be an object, which the callers have tested.
template <class Options>
Error naming_the_member(const Options& current, const json::Value& params, Error error) {
  for (const json::Member& m : *params.as_object()) {
    // Each try starts from a fresh copy of the current options, so a member tried earlier cannot
    // influence the verdict on a later one.
    json::Value one = json::to_value(current);
    merge_json_deep(one, json::Value::object({{m.key, m.value}}));
    // Only success or failure matters here. The read value is dropped, and the loop stops at the
    // first member that fails.
    if (!json::read_from_value<Options>(std::move(one), strict_reading())) {
      error.message = fmt::format("`{}`: {}", printable_key(m.key), error.message);
      break;
    }
  }
  return error;
}

}  // namespace

json::Value footnote_options_to_value(const FootnoteOptions& options) { return json::to_value(options); }
json::Value endnote_options_to_value(const EndnoteOptions& options) { return json::to_value(options); }

// Returns the current options with params laid over them and changes nothing in place. It works
// through JSON: write the current options, refuse unknown names, merge, then read the result
// strictly. Types and nested names are therefore checked by the record description and need no
// code here.
Res<FootnoteOptions> footnote_options_with(const FootnoteOptions& current, const json::Value& params) {
  if (!has_members(params)) return current;
  json::Value v = footnote_options_to_value(current);
  // This test has to come before the merge, which would add an unknown key to v and so make it
  // look known. It covers the top level only; a wrong name inside "rule" is caught by the strict
  // read.
  for (const json::Member& m : *params.as_object())
    if (!v.find(m.key)) return error("unknown option " + printable_key(m.key));
  // The merge goes into nested objects, so {"rule": {"weight": 2}} changes the weight and keeps
  // the rule's other current values.
  merge_json_deep(v, params);
  auto read = json::read_from_value<FootnoteOptions>(std::move(v), strict_reading());
  // The failed value is of no more use, so its error is moved out and given the name of the member
  // at fault.
  if (!read) return fail(naming_the_member(current, params, std::move(read.error())));
  return read;
}

// Like footnote_options_with, but it returns two things: the options as read and the JSON they
// were read from. In that JSON the changed members stand as the caller gave them and the others as
// the current options were written.
Res<EndnoteOptionsEdit> endnote_options_with(const EndnoteOptions& current, const json::Value& params) {
  json::Value v = endnote_options_to_value(current);
  // Without changes the pair is the current options and their own JSON, and no read takes place.
  if (!has_members(params)) return EndnoteOptionsEdit{current, std::move(v)};
  for (const json::Member& m : *params.as_object()) {
    json::Value* slot = v.find(m.key);
    // A slot exists only for a key that the written options have, so this both finds the place and
    // refuses unknown names. The value is then replaced whole and not merged, unlike in the
    // footnote options. v is a local copy, so returning halfway through the loop leaves the
    // caller's options untouched.
    if (!slot) return error("unknown option " + printable_key(m.key));
    *slot = m.value;
  }
  // The read gets a copy because it takes its value apart, while v itself is still needed for the
  // result.
  auto read = json::read_from_value<EndnoteOptions>(json::Value(v), strict_reading());
  if (!read) return fail(naming_the_member(current, params, std::move(read.error())));
  return EndnoteOptionsEdit{std::move(*read), std::move(v)};
}

}  // namespace qw::doc

// ---- qw/doc/anchored_json.hpp ----

namespace qw::doc {

// The tag "kind" chooses one of three position types, and each variant has its own record. The
// field keys are in snake_case here, unlike the camelCase of the other descriptions; they are part
// of the stored form and have to stay that way. "spine_relative" appears only when it is true.
const json::Tagged<AnchorPosition>& describe_json(json::Of<AnchorPosition>) {
  static const auto t =
      json::Tagged<AnchorPosition>("AnchorPosition", "kind")
          .variant("inline", json::Record<InlinePosition>().field(
                                 "y_offset", &InlinePosition::y_offset, json::defaulted))
          .variant("aboveLine",
                   json::Record<AboveLinePosition>()
                       .field("align", &AboveLinePosition::align, json::defaulted)
                       .field("space_before", &AboveLinePosition::space_before, json::defaulted)
                       .field("space_after", &AboveLinePosition::space_after, json::defaulted))
          .variant("custom",
                   json::Record<CustomPosition>()
                       .field("x_relative", &CustomPosition::x_relative, json::defaulted)
                       .field("y_relative", &CustomPosition::y_relative, json::defaulted)
                       .field("x_offset", &CustomPosition::x_offset, json::defaulted)
                       .field("y_offset", &CustomPosition::y_offset, json::defaulted)
                       .field("object_point", &CustomPosition::object_point, json::defaulted)
                       .field("ref_point", &CustomPosition::ref_point, json::defaulted)
                       .field("keep_within_column", &CustomPosition::keep_within_column,
                              json::defaulted)
                       .field("spine_relative", &CustomPosition::spine_relative, json::defaulted,
                              json::omit_if_false));
  return t;
}

json::Value anchor_position_to_value(const AnchorPosition& position) { return json::to_value(position); }

// An anchored object has to name its item, while a missing position takes the default one.
const json::Record<AnchoredObject>& describe_json(json::Of<AnchoredObject>) {
  static const auto r = json::Record<AnchoredObject>("AnchoredObject")
                            .field("item", &AnchoredObject::item)
                            .field("position", &AnchoredObject::position, json::defaulted);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/table_json.hpp ----

namespace qw::doc {

namespace {

// Tells whether "strokeDefined" can be left out of a cell. One true flag is enough for the flags
// of all the edges to be written.
bool no_edge_flag(const PerEdge<bool>& flags) {
  return std::none_of(flags.begin(), flags.end(), [](bool b) { return b; });
}
// Zero stands for no priority. Any other number, a negative one too, causes the whole set to be
// written, zeros included.
bool no_edge_priority(const PerEdge<std::int32_t>& stamps) {
  return std::all_of(stamps.begin(), stamps.end(), [](std::int32_t s) { return s == 0; });
}
// Asks only whether a side has a stroke of its own, not what that stroke looks like: a side
// holding a default-built stroke counts as set and keeps "borders" in the file.
bool no_side_border(const PerEdge<std::optional<CellStroke>>& borders) {
  return std::none_of(borders.begin(), borders.end(), [](const auto& b) { return b.has_value(); });
}

// The plain record of a table, without the check of its shape. TableForm wraps it, and
// describe_json for Table returns that wrapper, so the wrapper's methods call this record
// directly; going through the general JSON functions would lead back to the wrapper.
const json::Record<Table>& table_record() {
  static const auto r = json::Record<Table>("Table")
                            .field("id", &Table::id)
                            .field("rows", &Table::rows)
                            .field("columns", &Table::columns)
                            .field("cells", &Table::cells)
                            .field("options", &Table::options, json::defaulted)
                            .field("style", &Table::style, json::defaulted, json::omit_if_empty);
  return r;
}

}  // namespace

// Reads the members with the plain record and then checks that the cells fit the grid. The table
// is built locally and moved to out after both steps, so a refused table never reaches the caller.
Status TableForm::read(json::Value& v, Table& out, const json::ReadContext& ctx) const {
  Table t;
  // The shape can be judged only after rows, columns and cells have all been read, which is why
  // the check is not part of a field.
  if (auto s = table_record().read(v, t, ctx); !s) return s;
  // A cell list that does not fill the grid is refused here, named as the
  // document check names it, before anything indexes the cells; a table
  // without rows or columns and cells reads, for the document check.
  if (!(t.cells.empty() && (t.rows.empty() || t.columns.empty())))
    if (std::optional<std::string> fault = table_shape_fault(t)) return error(std::move(*fault));
  // Reached with a table whose cells fit its grid, or with one that has no cells and lacks rows or
  // columns. Two rows, three columns and no cells do not qualify for the exception and go through
  // the check, as do cells in a table without columns.
  out = std::move(t);
  return json::detail::ok();
}

// Writing applies no check of the shape, so a table is written as it stands in memory.
void TableForm::write(json::Writer& w, const Table& t) const { table_record().write(w, t); }

json::Value TableForm::to_value(const Table& t) const { return table_record().to_value(t); }

const TableForm& describe_json(json::Of<Table>) {
  static const TableForm form;
  return form;
}

// An empty object is a valid row here, with default height, mode and kind. A column, by contrast,
// has no default marked for its width.
const json::Record<Row>& describe_json(json::Of<Row>) {
  static const auto r = json::Record<Row>("Row")
                            .field("height", &Row::height, json::defaulted)
                            .field("mode", &Row::mode, json::defaulted)
                            .field("kind", &Row::kind, json::defaulted);
  return r;
}

const json::Record<Column>& describe_json(json::Of<Column>) {
  static const auto r = json::Record<Column>("Column").field("width", &Column::width);
  return r;
}

// A row's height and a column's width within the largest page, as Table
// Options and the Table panel take them.
constexpr FieldRange kRowFields[] = {{"height", 0, 15552}};
// The name ties the ranges to the record, and the sample is a default-built row. The path "height"
// has to match the key in the row's description above.
const RecordRanges kRowRanges{"Row", kRowFields, [] { return json::to_value(Row{}); }};
constexpr FieldRange kColumnFields[] = {{"width", 0, 15552}};
const RecordRanges kColumnRanges{"Column", kColumnFields, [] { return json::to_value(Column{}); }};

// A cell's insets within the largest page, never below zero, as Table
// Options and the Table panel take them.
const json::Record<CellNumbers>& describe_json(json::Of<CellNumbers>) {
  // A small record with the insets alone. It provides the sample for the ranges of a cell without
  // a whole Cell being built.
  static const auto r = json::Record<CellNumbers>("CellNumbers").field("insets", &CellNumbers::insets);
  return r;
}
constexpr FieldRange kCellFields[] = {{"insets", 0, 15552}};
// The ranges carry the name "Cell" although the sample comes from CellNumbers. This works as long
// as both descriptions spell the key "insets" alike.
const RecordRanges kCellRanges{"Cell", kCellFields, [] { return json::to_value(CellNumbers{}); }};

// The text is the one member without a default. The stroke flags and priorities, the style name
// and their omit rules keep a plain cell short in the file, while the remaining fields have no
// omit rule.
const json::Record<Cell>& describe_json(json::Of<Cell>) {
  static const auto r =
      json::Record<Cell>("Cell")
          .field("rowSpan", &Cell::row_span, json::defaulted)
          .field("colSpan", &Cell::col_span, json::defaulted)
          .field("text", &Cell::text)
          .field("fill", &Cell::fill, json::defaulted)
          .field("fillTint", &Cell::fill_tint, json::defaulted)
          .field("insets", &Cell::insets, json::defaulted)
          .field("vj", &Cell::vj, json::defaulted)
          .field("rotation", &Cell::rotation, json::defaulted)
          .field("strokes", &Cell::strokes, json::defaulted)
          .field("borderOverrides", &Cell::border_overrides, json::defaulted)
          .field("strokeDefined", &Cell::stroke_defined, json::defaulted, json::omit_if(no_edge_flag))
          .field("strokePriorities", &Cell::stroke_priorities, json::defaulted,
                 json::omit_if(no_edge_priority))
          .field("style", &Cell::style, json::defaulted, json::omit_if_empty)
          .field("graphic", &Cell::graphic, json::defaulted);
  return r;
}

// "borders" holds strokes for single sides and is left out when no side has one; "border" has no
// such rule. The keys here are the first steps of the paths in kTableOptionFields below.
const json::Record<TableOptions>& describe_json(json::Of<TableOptions>) {
  using O = TableOptions;
  static const auto r =
      json::Record<O>("TableOptions")
          .field("direction", &O::direction, json::defaulted)
          .field("border", &O::border, json::defaulted)
          .field("borders", &O::borders, json::defaulted, json::omit_if(no_side_border))
          .field("spaceBefore", &O::space_before, json::defaulted)
          .field("spaceAfter", &O::space_after, json::defaulted)
          .field("repeatHeader", &O::repeat_header, json::defaulted)
          .field("repeatFooter", &O::repeat_footer, json::defaulted)
          .field("altRows", &O::alt_rows, json::defaulted)
          .field("altCols", &O::alt_cols, json::defaulted)
          .field("rowStrokes", &O::row_strokes, json::defaulted)
          .field("columnStrokes", &O::column_strokes, json::defaulted);
  return r;
}

json::Value table_options_to_value(const TableOptions& options) { return json::to_value(options); }

// The same description serves a table's border, its single sides and the strokes of its
// alternating patterns, so a change to a key here shows in all of those places, and in the paths
// of kTableOptionFields.
const json::Record<CellStroke>& describe_json(json::Of<CellStroke>) {
  static const auto r = json::Record<CellStroke>("CellStroke")
                            .field("weight", &CellStroke::weight, json::defaulted)
                            .field("color", &CellStroke::color, json::defaulted)
                            .field("tint", &CellStroke::tint, json::defaulted)
                            .field("kind", &CellStroke::kind, json::defaulted);
  return r;
}

// Two sets of members, first and next, describe the two halves of the pattern, each with a count,
// a colour and a tint. The numbers among them have their ranges in kTableOptionFields, once for
// rows and once for columns.
const json::Record<AltFills>& describe_json(json::Of<AltFills>) {
  using A = AltFills;
  static const auto r = json::Record<A>("AltFills")
                            .field("first", &A::first, json::defaulted)
                            .field("firstColor", &A::first_color, json::defaulted)
                            .field("firstTint", &A::first_tint, json::defaulted)
                            .field("next", &A::next, json::defaulted)
                            .field("nextColor", &A::next_color, json::defaulted)
                            .field("nextTint", &A::next_tint, json::defaulted)
                            .field("skipFirst", &A::skip_first, json::defaulted)
                            .field("skipLast", &A::skip_last, json::defaulted);
  return r;
}

// Follows AltFills, but each half has a whole stroke object where a fill has a colour and a tint.
// The paths to its numbers are therefore one step longer, as in "rowStrokes.firstStroke.weight".
const json::Record<AltStrokes>& describe_json(json::Of<AltStrokes>) {
  using A = AltStrokes;
  static const auto r = json::Record<A>("AltStrokes")
                            .field("first", &A::first, json::defaulted)
                            .field("next", &A::next, json::defaulted)
                            .field("firstStroke", &A::first_stroke, json::defaulted)
                            .field("nextStroke", &A::next_stroke, json::defaulted)
                            .field("skipFirst", &A::skip_first, json::defaulted)
                            .field("skipLast", &A::skip_last, json::defaulted);
  return r;
}

// The numbers of a table's options: strokes as the Stroke panel offers
// them, the counts of an alternating pattern as Table Options does.
constexpr double kAlternating = kMaxAlternatingCount;
// A dot in a path steps into a nested object, and [] stands for the elements of an array, so
// "borders[].tint" covers the tint of each side. Only numbers are listed; colours, kinds and
// switches have no range. A new numeric option needs a row here as well as a field in its
// description.
constexpr FieldRange kTableOptionFields[] = {
    {"border.weight", 0, 15552},
    {"border.tint", 0, 1},
    {"borders[].weight", 0, 15552},
    {"borders[].tint", 0, 1},
    {"spaceBefore", -15552, 15552},
    {"spaceAfter", -15552, 15552},
    {"altRows.first", 0, kAlternating},
    {"altRows.firstTint", 0, 1},
    {"altRows.next", 0, kAlternating},
    {"altRows.nextTint", 0, 1},
    {"altRows.skipFirst", 0, kAlternating},
    {"altRows.skipLast", 0, kAlternating},
    {"altCols.first", 0, kAlternating},
    {"altCols.firstTint", 0, 1},
    {"altCols.next", 0, kAlternating},
    {"altCols.nextTint", 0, 1},
    {"altCols.skipFirst", 0, kAlternating},
    {"altCols.skipLast", 0, kAlternating},
    {"rowStrokes.first", 0, kAlternating},
    {"rowStrokes.next", 0, kAlternating},
    {"rowStrokes.firstStroke.weight", 0, 15552},
    {"rowStrokes.firstStroke.tint", 0, 1},
    {"rowStrokes.nextStroke.weight", 0, 15552},
    {"rowStrokes.nextStroke.tint", 0, 1},
    {"rowStrokes.skipFirst", 0, kAlternating},
    {"rowStrokes.skipLast", 0, kAlternating},
    {"columnStrokes.first", 0, kAlternating},
    {"columnStrokes.next", 0, kAlternating},
    {"columnStrokes.firstStroke.weight", 0, 15552},
    {"columnStrokes.firstStroke.tint", 0, 1},
    {"columnStrokes.nextStroke.weight", 0, 15552},
    {"columnStrokes.nextStroke.tint", 0, 1},
    {"columnStrokes.skipFirst", 0, kAlternating},
    {"columnStrokes.skipLast", 0, kAlternating},
};
// A default-built TableOptions would not do as a sample, since its optional parts have to be
// present for the paths to lead to a number. They are filled in by hand before the record is
// written.
const RecordRanges kTableOptionsRanges{"TableOptions", kTableOptionFields, [] {
                                         TableOptions o;
                                         // All four sides get a stroke. With none set, the omit
                                         // rule of "borders" would drop the key, and
                                         // "borders[].weight" would find nothing in the sample.
                                         o.borders = {CellStroke{}, CellStroke{}, CellStroke{}, CellStroke{}};
                                         // Rows and columns get the same default pattern, as do
                                         // their strokes in the next statement. The values do not
                                         // matter here, only that the members exist.
                                         o.alt_rows = o.alt_cols = AltFills{};
                                         o.row_strokes = o.column_strokes = AltStrokes{};
                                         return json::to_value(o);
                                       }};

}  // namespace qw::doc

// ---- qw/doc/styles_json.hpp ----

namespace qw::doc {

// Both attribute sets are defaulted but have no omit rule, unlike "para" and "chars" of
// ParaFormat, which disappear when they are empty. The name is the one field without a default.
const json::Record<ParagraphStyle>& describe_json(json::Of<ParagraphStyle>) {
  using S = ParagraphStyle;
  static const auto r = json::Record<S>("ParagraphStyle")
                            .field("name", &S::name)
                            .field("basedOn", &S::based_on, json::defaulted)
                            .field("nextStyle", &S::next_style, json::defaulted)
                            .field("para", &S::para, json::defaulted)
                            .field("chars", &S::chars, json::defaulted)
                            .field("shortcut", &S::shortcut, json::defaulted, json::omit_if_empty);
  return r;
}

// Has the keys of a paragraph style except "nextStyle" and "para", since a character style carries
// character attributes only.
const json::Record<CharacterStyle>& describe_json(json::Of<CharacterStyle>) {
  using S = CharacterStyle;
  static const auto r = json::Record<S>("CharacterStyle")
                            .field("name", &S::name)
                            .field("basedOn", &S::based_on, json::defaulted)
                            .field("chars", &S::chars, json::defaulted)
                            .field("shortcut", &S::shortcut, json::defaulted, json::omit_if_empty);
  return r;
}

// Reading accepts a font with no name and no entries, because both are defaulted. Whether a font
// is usable is decided separately, by check_composite_font below.
const json::Record<CompositeFont>& describe_json(json::Of<CompositeFont>) {
  static const auto r = json::Record<CompositeFont>("CompositeFont")
                            .field("name", &CompositeFont::name, json::defaulted)
                            .field("entries", &CompositeFont::entries, json::defaulted);
  return r;
}

// The three scales and the baseline shift are read here without limits; valid_entry below holds
// the limits that check_composite_font applies.
const json::Record<CompositeFontEntry>& describe_json(json::Of<CompositeFontEntry>) {
  using E = CompositeFontEntry;
  static const auto r = json::Record<E>("CompositeFontEntry")
                            .field("name", &E::name, json::defaulted)
                            .field("characters", &E::characters, json::defaulted)
                            .field("family", &E::family, json::defaulted)
                            .field("style", &E::style, json::defaulted)
                            .field("relativeSize", &E::relative_size, json::defaulted)
                            .field("horizontalScale", &E::horizontal_scale, json::defaulted)
                            .field("verticalScale", &E::vertical_scale, json::defaulted)
                            .field("baselineShift", &E::baseline_shift, json::defaulted)
                            .field("scaleOption", &E::scale_option, json::defaulted);
  return r;
}

// The overrides are a list of MojikumiAki records, described next; the table itself adds only its
// name and the one it is based on.
const json::Record<MojikumiTable>& describe_json(json::Of<MojikumiTable>) {
  static const auto r = json::Record<MojikumiTable>("MojikumiTable")
                            .field("name", &MojikumiTable::name, json::defaulted)
                            .field("basedOn", &MojikumiTable::based_on, json::defaulted)
                            .field("overrides", &MojikumiTable::overrides, json::defaulted);
  return r;
}

const json::Record<MojikumiAki>& describe_json(json::Of<MojikumiAki>) {
  using A = MojikumiAki;
  static const auto r = json::Record<A>("MojikumiAki")
                            .field("targetClass", &A::target_class, json::defaulted)
                            .field("sideClass", &A::side_class, json::defaulted)
                            .field("after", &A::after, json::defaulted)
                            .field("minimum", &A::minimum, json::defaulted)
                            .field("desired", &A::desired, json::defaulted)
                            .field("maximum", &A::maximum, json::defaulted)
                            .field("priority", &A::priority, json::defaulted)
                            .field("doesNotFloat", &A::does_not_float, json::defaulted);
  return r;
}

namespace {

// Text made up of white space alone counts as blank, so a name of three spaces is refused just
// like an empty one.
bool is_blank(std::string_view text) { return unicode::trim_white(text).empty(); }

// Zero is refused and 100 is accepted: the range is open at the bottom and closed at the top.
// Infinity and NaN fail the first test.
bool valid_scale(double v) { return std::isfinite(v) && v > 0 && v <= 100; }

// Checks a single entry by itself: a font family that is not blank, three scales in range and a
// finite baseline shift from -100 to 100, both ends included. Its characters are not looked at,
// because an entry without them is the base entry that check_composite_font asks for.
bool valid_entry(const CompositeFontEntry& e) {
  return !is_blank(e.family) && valid_scale(e.relative_size) && valid_scale(e.horizontal_scale) &&
         valid_scale(e.vertical_scale) && std::isfinite(e.baseline_shift) &&
         e.baseline_shift >= -100 && e.baseline_shift <= 100;
}

}  // namespace

// Accepts a font with a name, between one and kMaxCompositeFontEntries entries, at least one entry
// without characters as its base, and each entry valid. More than one base entry is not refused.
// All the conditions share one error message, so a caller cannot tell from it which of them
// failed.
Status check_composite_font(const CompositeFont& font) {
  const auto& entries = font.entries;
  // The conditions are joined by &&, so they stop at the first that fails, and the entries are
  // gone through only when the name and the count are in order. The test for an empty list is not
  // left to all_of, which is true for no entries.
  bool ok = !is_blank(font.name) && !entries.empty() && entries.size() <= kMaxCompositeFontEntries &&
            std::any_of(entries.begin(), entries.end(),
                        [](const CompositeFontEntry& e) { return e.characters.empty(); }) &&
            std::all_of(entries.begin(), entries.end(), valid_entry);
  if (!ok) return error("invalid name, base entry, font, scale or baseline shift");
  return {};
}

}  // namespace qw::doc

// ---- qw/doc/styles_sheet_json.hpp ----

namespace qw::doc {

// Gathers the style lists and the defaults of the document. The three lists at the top leave no
// key when they are empty, and "cell" and "table" may be missing when read. The remaining keys,
// from the paragraph styles to the default graphic frame, have no default given here.
const j::Record<Styles>& describe_json(j::Of<Styles>) {
  using S = Styles;
  static const auto r =
      j::Record<S>("Styles")
          .field("compositeFonts", &S::composite_fonts, j::defaulted, j::omit_if_empty)
          .field("mojikumiTables", &S::mojikumi_tables, j::defaulted, j::omit_if_empty)
          .field("exportTags", &S::export_tags, j::defaulted, j::omit_if_empty)
          .field("paragraph", &S::paragraph)
          .field("character", &S::character)
          .field("object", &S::object)
          .field("cell", &S::cell, j::defaulted)
          .field("table", &S::table, j::defaulted)
          .field("defaultParagraph", &S::default_paragraph)
          .field("defaultCharacter", &S::default_character)
          .field("defaultTextFrame", &S::default_text_frame)
          .field("defaultGraphicFrame", &S::default_graphic_frame);
  return r;
}

// The key "class" is a reserved word in C++, which is why the member has another name than its
// key.
const j::Record<ExportTag>& describe_json(j::Of<ExportTag>) {
  static const auto r = j::Record<ExportTag>("ExportTag")
                            .field("tag", &ExportTag::tag, j::defaulted)
                            .field("class", &ExportTag::class_name, j::defaulted);
  return r;
}

// The fields are all defaulted, the name included, which differs from paragraph and character
// styles, where a name has to be given.
const j::Record<ObjectStyle>& describe_json(j::Of<ObjectStyle>) {
  using S = ObjectStyle;
  static const auto r = j::Record<S>("ObjectStyle")
                            .field("name", &S::name, j::defaulted)
                            .field("basedOn", &S::based_on, j::defaulted)
                            .field("fill", &S::fill, j::defaulted)
                            .field("stroke", &S::stroke, j::defaulted)
                            .field("paragraphStyle", &S::paragraph_style, j::defaulted)
                            .field("textFrame", &S::text_frame, j::defaulted);
  return r;
}

// "insetOverrides" and "strokes" are dropped when they set nothing. "stroke" is a separate key
// beside "strokes" and has no omit rule, so the two must not be taken for one another.
const j::Record<CellStyle>& describe_json(j::Of<CellStyle>) {
  using S = CellStyle;
  static const auto r =
      j::Record<S>("CellStyle")
          .field("name", &S::name, j::defaulted)
          .field("basedOn", &S::based_on, j::defaulted)
          .field("fill", &S::fill, j::defaulted)
          .field("fillTint", &S::fill_tint, j::defaulted)
          .field("insets", &S::insets, j::defaulted)
          .field("insetOverrides", &S::inset_overrides, j::defaulted, j::omit_if_default)
          .field("vj", &S::vj, j::defaulted)
          .field("stroke", &S::stroke, j::defaulted)
          .field("strokes", &S::strokes, j::defaulted, j::omit_if(cell_stroke_sides_are_empty))
          .field("paragraphStyle", &S::paragraph_style, j::defaulted);
  return r;
}

// The five regions, from "header" to "rightColumn", each go with a switch that says whether the
// region is the same as the body, except the body itself. The side borders and the alternating
// fills and strokes are left out when their own tests find nothing set; "altRows" stands beside
// "rowFills" as a key of its own and has no such test.
const j::Record<TableStyle>& describe_json(j::Of<TableStyle>) {
  using S = TableStyle;
  static const auto r =
      j::Record<S>("TableStyle")
          .field("name", &S::name, j::defaulted)
          .field("basedOn", &S::based_on, j::defaulted)
          .field("headerSameAsBody", &S::header_same_as_body, j::defaulted)
          .field("footerSameAsBody", &S::footer_same_as_body, j::defaulted)
          .field("leftColumnSameAsBody", &S::left_column_same_as_body, j::defaulted)
          .field("rightColumnSameAsBody", &S::right_column_same_as_body, j::defaulted)
          .field("header", &S::header, j::defaulted)
          .field("body", &S::body, j::defaulted)
          .field("footer", &S::footer, j::defaulted)
          .field("leftColumn", &S::left_column, j::defaulted)
          .field("rightColumn", &S::right_column, j::defaulted)
          .field("border", &S::border, j::defaulted)
          .field("borders", &S::borders, j::defaulted, j::omit_if(cell_stroke_sides_are_empty))
          .field("altRows", &S::alt_rows, j::defaulted)
          .field("rowFills", &S::row_fills, j::defaulted, j::omit_if(alt_fills_attrs_is_empty))
          .field("columnFills", &S::column_fills, j::defaulted, j::omit_if(alt_fills_attrs_is_empty))
          .field("rowStrokes", &S::row_strokes, j::defaulted, j::omit_if(alt_strokes_attrs_is_empty))
          .field("columnStrokes", &S::column_strokes, j::defaulted, j::omit_if(alt_strokes_attrs_is_empty))
          .field("spaceBefore", &S::space_before, j::defaulted)
          .field("spaceAfter", &S::space_after, j::defaulted);
  return r;
}

// Uses the same four keys as CellStroke, so a stroke in a style and a stroke in a table look alike
// in the file. The types differ, and a new key has to be added to both if it is to exist in both.
const j::Record<CellStrokeAttrs>& describe_json(j::Of<CellStrokeAttrs>) {
  using A = CellStrokeAttrs;
  static const auto r = j::Record<A>("CellStrokeAttrs")
                            .field("weight", &A::weight, j::defaulted)
                            .field("color", &A::color, j::defaulted)
                            .field("tint", &A::tint, j::defaulted)
                            .field("kind", &A::kind, j::defaulted);
  return r;
}

// The keys match those of AltFills one by one. Whether such a set is written at all is decided by
// its owner: TableStyle leaves it out when alt_fills_attrs_is_empty says so.
const j::Record<AltFillsAttrs>& describe_json(j::Of<AltFillsAttrs>) {
  using A = AltFillsAttrs;
  static const auto r = j::Record<A>("AltFillsAttrs")
                            .field("first", &A::first, j::defaulted)
                            .field("firstColor", &A::first_color, j::defaulted)
                            .field("firstTint", &A::first_tint, j::defaulted)
                            .field("next", &A::next, j::defaulted)
                            .field("nextColor", &A::next_color, j::defaulted)
                            .field("nextTint", &A::next_tint, j::defaulted)
                            .field("skipFirst", &A::skip_first, j::defaulted)
                            .field("skipLast", &A::skip_last, j::defaulted);
  return r;
}

// Has the keys of AltStrokes, but here the two nested strokes are left out when they equal their
// default, while AltStrokes sets no omit rule on them.
const j::Record<AltStrokesAttrs>& describe_json(j::Of<AltStrokesAttrs>) {
  using A = AltStrokesAttrs;
  static const auto r =
      j::Record<A>("AltStrokesAttrs")
          .field("first", &A::first, j::defaulted)
          .field("next", &A::next, j::defaulted)
          .field("firstStroke", &A::first_stroke, j::defaulted, j::omit_if_default)
          .field("nextStroke", &A::next_stroke, j::defaulted, j::omit_if_default)
          .field("skipFirst", &A::skip_first, j::defaulted)
          .field("skipLast", &A::skip_last, j::defaulted);
  return r;
}

}  // namespace qw::doc
