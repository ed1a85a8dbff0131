#include "qw/doc/story_json.hpp"

#include "qw/doc/attr_ops.hpp"

namespace qw::doc {

namespace {

bool sets_no_char_attr(const CharAttrs& a) { return char_attrs_is_empty(a); }
bool sets_no_para_attr(const ParaAttrs& a) { return para_attrs_is_empty(a); }

const json::Record<CharRun>& char_run_writer() {
  static const auto r = json::Record<CharRun>("CharRun")
                            .field("len", &CharRun::len, json::as<json::Usize>)
                            .field("style", &CharRun::style)
                            .field("over", &CharRun::over, json::defaulted,
                                   json::omit_if(sets_no_char_attr));
  return r;
}

}  // namespace

const json::Record<CharFormat>& describe_json(json::Of<CharFormat>) {
  static const auto r = json::Record<CharFormat>("CharFormat")
                            .field("style", &CharFormat::style)
                            .field("over", &CharFormat::over, json::defaulted,
                                   json::omit_if(sets_no_char_attr));
  return r;
}

Status CharRunDescription::read(json::Value& v, CharRun& out, const json::ReadContext& ctx) const {
  json::Object* o = v.as_object();
  if (!o) return fail(json::invalid_type(v, "struct CharRun", ctx));
  CharRun run;
  bool has_len = false;
  std::vector<json::Member> format_members;
  for (json::Member& m : o->members_for_move()) {
    if (m.key == "len") {
      if (auto s = json::Usize::read(m.value, run.len, ctx); !s) return s;
      has_len = true;
    } else {
      format_members.push_back(json::Member{m.key, std::move(m.value)});
    }
  }
  if (!has_len) return fail(json::missing_field("len"));
  json::Value format_value(json::Object::from_members(std::move(format_members)));
  CharFormat format;
  if (auto s = json::Codec<CharFormat>::read(format_value, format, ctx.as_buffered()); !s)
    return s;
  run.style = std::move(format.style);
  run.over = std::move(format.over);
  out = std::move(run);
  return {};
}

void CharRunDescription::write(json::Writer& w, const CharRun& run) const {
  char_run_writer().write(w, run);
}

json::Value CharRunDescription::to_value(const CharRun& run) const {
  return char_run_writer().to_value(run);
}

const CharRunDescription& describe_json(json::Of<CharRun>) {
  static const CharRunDescription d;
  return d;
}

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

const json::Record<Story>& describe_json(json::Of<Story>) {
  static const auto r =
      json::Record<Story>("Story")
          .field("id", &Story::id)
          .field("text", &Story::text)
          .field("paras", &Story::paras)
          .field("chars", &Story::chars)
          .field("frames", &Story::frames)
          .field("direction", &Story::direction, json::defaulted)
          .field("vertical", &Story::vertical, json::defaulted, json::omit_if_false)
          .field("rev", &Story::rev, json::defaulted)
          .field("tables", &Story::tables, json::defaulted, json::omit_if_empty)
          .field("notes", &Story::notes, json::defaulted, json::omit_if_empty)
          .field("endnotes", &Story::endnotes, json::defaulted, json::omit_if_empty)
          .field("anchors", &Story::anchors, json::defaulted, json::omit_if_empty)
          .field("xrefs", &Story::xrefs, json::defaulted, json::omit_if_empty)
          .field("indexRefs", &Story::index_refs, json::defaulted, json::omit_if_empty)
          .field("objects", &Story::objects, json::defaulted, json::omit_if_empty)
          .field("editorial", &Story::editorial, json::defaulted, json::omit_if_empty)
          .field("link", &Story::link, json::defaulted)
          .field("fileLink", &Story::file_link, json::defaulted);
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

const json::Adjacent<IndexRange>& describe_json(json::Of<IndexRange>) {
  using K = IndexRange::Kind;
  static const auto a =
      json::Adjacent<IndexRange>::by_kind("IndexRange", "type", "value", &IndexRange::kind)
          .content(K::kNextParagraphs, &IndexRange::paragraphs)
          .content(K::kSee, &IndexRange::topic)
          .content(K::kSeeAlso, &IndexRange::topic);
  return a;
}

const json::Record<IndexRef>& describe_json(json::Of<IndexRef>) {
  static const auto r = json::Record<IndexRef>("IndexRef")
                            .field("topics", &IndexRef::topics)
                            .field("sort", &IndexRef::sort, json::defaulted, json::omit_if_empty)
                            .field("range", &IndexRef::range, json::defaulted);
  return r;
}

Res<std::string> story_content_text(const Story& story) {
  json::Writer w(json::Style::compact);
  w.begin_array();
  w.string(story.text);
  json::write(w, story.paras);
  json::write(w, story.chars);
  w.end_array();
  return std::move(w).finish();
}

std::string story_fingerprint(const Story& story) {
  auto text = story_content_text(story);
  return json::fnv1a_64_hex(text ? std::string_view(*text) : std::string_view());
}

}  // namespace qw::doc
