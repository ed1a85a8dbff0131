#include "qw/doc/document_json.hpp"

#include "qw/doc/data_merge_json.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/styles_sheet_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/doc/text_variables.hpp"

namespace qw::doc {

namespace j = qw::json;

namespace {

// A map keyed by typed ids ("stories"): decimal keys in quotes, written in
// ascending id order.
template <class Id, class T>
struct IdMap {
  using Map = std::map<Id, T>;
  static Status read(j::Value& v, Map& out, const j::ReadContext& ctx) {
    std::map<std::uint64_t, T> raw;
    if (auto s = j::Codec<std::map<std::uint64_t, T>>::read(v, raw, ctx); !s) return s;
    Map m;
    for (auto& [id, item] : raw) m.emplace_hint(m.end(), Id{id}, std::move(item));
    out = std::move(m);
    return j::detail::ok();
  }
  static void write(j::Writer& w, const Map& x) {
    w.begin_object();
    for (const auto& [id, item] : x) {
      w.key(std::to_string(id.value));
      j::Codec<T>::write(w, item);
    }
    w.end_object();
  }
  static j::Value to_value(const Map& x) {
    j::Object o;
    for (const auto& [id, item] : x) o.set(std::to_string(id.value), j::Codec<T>::to_value(item));
    return j::Value(std::move(o));
  }
};

}  // namespace

const j::Record<Document>& describe_json(j::Of<Document>) {
  using D = Document;
  static const auto r =
      j::Record<D>("Document")
          .field("title", &D::title)
          .field("settings", &D::settings)
          .field("spreads", &D::spreads)
          .field("parents", &D::parents)
          .field("layers", &D::layers)
          .field("stories", &D::stories, j::as<IdMap<StoryId, StoryRef>>)
          .field("styles", &D::styles)
          .field("swatches", &D::swatches)
          .field("colorGroups", &D::color_groups, j::defaulted, j::omit_if_empty)
          .field("xml", &D::xml, j::defaulted, j::omit_if_default)
          .field("articles", &D::articles, j::defaulted, j::omit_if_empty)
          .field("strokeStyles", &D::stroke_styles, j::defaulted, j::omit_if_empty)
          .field("inks", &D::inks, j::defaulted, j::omit_if_default)
          .field("endnoteOptions", &D::endnote_options, j::default_to(default_endnote_options()))
          .field("endnoteStory", &D::endnote_story, j::defaulted)
          .field("conditions", &D::conditions, j::defaulted, j::omit_if_empty)
          .field("sections", &D::sections)
          .field("assets", &D::assets, j::defaulted)
          .field("hyperlinks", &D::hyperlinks, j::defaulted, j::omit_if_empty)
          .field("dataMerge", &D::data_merge, j::defaulted, j::omit_if(data_merge_is_default))
          .field("bookmarks", &D::bookmarks, j::defaulted, j::omit_if_empty)
          .field("userWords", &D::user_words, j::defaulted, j::omit_if_empty)
          .field("hyphenationExceptions", &D::hyphenation_exceptions, j::defaulted,
                 j::omit_if_empty)
          .field("toc", &D::toc, j::defaulted)
          .field("textVariables", &D::text_variables, j::default_to(default_text_variables()))
          .field("footnoteOptions", &D::footnote_options, j::default_to(default_footnote_options()))
          .field("xrefFormats", &D::xref_formats, j::default_to(default_xref_formats()))
          .field("index", &D::index, j::defaulted)
          .field("created", &D::created, j::defaulted)
          .field("modified", &D::modified, j::defaulted)
          .field("nextId", &D::next_id);
  return r;
}

Res<std::string> document_to_json_pretty(const Document& doc) {
  j::Writer w(j::Style::pretty);
  j::write(w, doc);
  return std::move(w).finish();
}

Res<Document> deserialize_document(j::Value value) { return j::decode<Document>(std::move(value)); }

}  // namespace qw::doc
