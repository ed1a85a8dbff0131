/*
 * Describes how the document's settings and the small records around them are stored as JSON. Each
 * describe_json overload is picked by its j::Of tag and returns one description, which ties stored
 * keys to struct members and serves reading as well as writing. Colours and page insets are stored
 * as plain arrays, the rest as records with named keys. DocSettings brings the smaller records
 * together, and the two functions at the end convert it as a whole.
 */
#include "qw/doc/settings_json.hpp"

#include <array>

namespace qw::doc {

namespace j = qw::json;

// Reads a colour as an array of three 8-bit numbers in the order r, g, b, so [255, 0, 16] becomes
// Rgb8{255, 0, 16}.
Status Rgb8Form::read(j::Value& v, Rgb8& out, const j::ReadContext& ctx) const {
  std::array<std::uint8_t, 3> c{};
  // The numbers land in a local array first, so on failure the codec's status is passed on and
  // `out` keeps the value it had.
  if (auto s = j::Codec<std::array<std::uint8_t, 3>>::read(v, c, ctx); !s) return s;
  out = Rgb8{c[0], c[1], c[2]};
  return j::detail::ok();
}
// The order r, g, b must match the one read() expects. A swap here alone would still give a
// readable array, but with the wrong colour.
void Rgb8Form::write(j::Writer& w, const Rgb8& x) const {
  j::Codec<std::array<std::uint8_t, 3>>::write(w, {x.r, x.g, x.b});
}
// Builds the same array as write(), as a value in memory and not through a writer; the two have to
// change together.
j::Value Rgb8Form::to_value(const Rgb8& x) const {
  return j::Codec<std::array<std::uint8_t, 3>>::to_value({x.r, x.g, x.b});
}
// The form holds no data of its own, so one static instance serves every caller. It is built on
// the first call and lives to the end of the program, which keeps the returned reference valid.
const Rgb8Form& describe_json(j::Of<Rgb8>) {
  static const Rgb8Form f;
  return f;
}

// The insets are stored without keys, so position alone gives a number its meaning: [1, 2, 3, 4]
// is top 1, bottom 2, inside 3, outside 4. The two lambdas must keep the same order, or a value
// would change sides on each round trip.
const NumberArrayForm<PageInsets, 4>& describe_json(j::Of<PageInsets>) {
  static const NumberArrayForm<PageInsets, 4> f(
      "an array of length 4",
      [](const PageInsets& i) { return std::array<double, 4>{i.top, i.bottom, i.inside, i.outside}; },
      [](const std::array<double, 4>& n) { return PageInsets{n[0], n[1], n[2], n[3]}; });
  return f;
}

const j::Record<BaselineGrid>& describe_json(j::Of<BaselineGrid>) {
  using R = BaselineGrid;
  // The string is the key in stored data and the member pointer is the C++ side. A member can be
  // renamed freely, but a changed key no longer matches documents already stored.
  static const auto r = j::Record<R>("BaselineGrid")
                            .field("start", &R::start, j::defaulted)
                            .field("increment", &R::increment, j::defaulted)
                            .field("relativeTo", &R::relative_to, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("viewThreshold", &R::view_threshold, j::defaulted);
  return r;
}

const j::Record<DocumentGrid>& describe_json(j::Of<DocumentGrid>) {
  using R = DocumentGrid;
  static const auto r = j::Record<R>("DocumentGrid")
                            .field("horizontal", &R::horizontal, j::defaulted)
                            .field("vertical", &R::vertical, j::defaulted)
                            .field("subdivisions", &R::subdivisions, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("inBack", &R::in_back, j::defaulted);
  return r;
}

const j::Record<AdvancedType>& describe_json(j::Of<AdvancedType>) {
  using R = AdvancedType;
  static const auto r = j::Record<R>("AdvancedType")
                            .field("superscriptSize", &R::superscript_size, j::defaulted)
                            .field("superscriptPosition", &R::superscript_position, j::defaulted)
                            .field("subscriptSize", &R::subscript_size, j::defaulted)
                            .field("subscriptPosition", &R::subscript_position, j::defaulted);
  return r;
}

const j::Record<NumberedList>& describe_json(j::Of<NumberedList>) {
  using R = NumberedList;
  static const auto r =
      j::Record<R>("NumberedList")
          .field("name", &R::name, j::defaulted)
          .field("continueAcrossStories", &R::continue_across_stories, j::defaulted);
  return r;
}

// Nested members such as baselineGrid, grid and advancedType are stored by the codecs of their own
// types, so their keys are changed there. Where an omit flag appears, j::defaulted stands beside
// it: a value the writer may leave out has to be one the reader can do without. A new setting
// needs j::defaulted too if documents stored before it are to load.
const j::Record<DocSettings>& describe_json(j::Of<DocSettings>) {
  using R = DocSettings;
  static const auto r =
      j::Record<R>("DocSettings")
          .field("intent", &R::intent, j::defaulted)
          .field("pageWidth", &R::page_width, j::defaulted)
          .field("pageHeight", &R::page_height, j::defaulted)
          .field("facingPages", &R::facing_pages, j::defaulted)
          .field("rightToLeftBinding", &R::right_to_left_binding, j::defaulted, j::omit_if_false)
          .field("primaryTextFrame", &R::primary_text_frame, j::defaulted)
          .field("bleed", &R::bleed, j::defaulted)
          .field("slug", &R::slug, j::defaulted)
          .field("horizontalUnits", &R::horizontal_units, j::defaulted)
          .field("verticalUnits", &R::vertical_units, j::defaulted)
          .field("baselineGrid", &R::baseline_grid, j::defaulted)
          .field("grid", &R::grid, j::defaulted)
          .field("pasteboard", &R::pasteboard, j::defaulted)
          .field("marginColor", &R::margin_color, j::defaulted)
          .field("columnColor", &R::column_color, j::defaulted)
          .field("bleedColor", &R::bleed_color, j::defaulted)
          .field("slugColor", &R::slug_color, j::defaulted)
          .field("keyboardIncrement", &R::keyboard_increment, j::defaulted)
          .field("lists", &R::lists, j::defaulted, j::omit_if_empty)
          .field("primaryStory", &R::primary_story, j::defaulted)
          .field("chapterNumber", &R::chapter_number, j::defaulted)
          .field("globalLight", &R::global_light, j::defaulted)
          .field("advancedType", &R::advanced_type, j::defaulted)
          .field("blendSpace", &R::blend_space, j::defaulted)
          .field("overprintBlack", &R::overprint_black, j::defaulted)
          .field("trackChanges", &R::track_changes, j::defaulted)
          .field("glyphFallback", &R::glyph_fallback, j::defaulted);
  return r;
}

const j::Record<InkManager>& describe_json(j::Of<InkManager>) {
  using R = InkManager;
  static const auto r = j::Record<R>("InkManager")
                            .field("allToProcess", &R::all_to_process, j::defaulted)
                            .field("toProcess", &R::to_process, j::defaulted)
                            .field("aliases", &R::aliases, j::defaulted);
  return r;
}

// None of the three fields is marked j::defaulted, unlike those of the settings records above, so
// a stored condition is expected to carry them all.
const j::Record<Condition>& describe_json(j::Of<Condition>) {
  using R = Condition;
  static const auto r = j::Record<R>("Condition")
                            .field("name", &R::name)
                            .field("color", &R::color)
                            .field("visible", &R::visible);
  return r;
}

const j::Record<XmlTag>& describe_json(j::Of<XmlTag>) {
  static const auto r =
      j::Record<XmlTag>("XmlTag").field("name", &XmlTag::name).field("color", &XmlTag::color);
  return r;
}

const j::Record<XmlSettings>& describe_json(j::Of<XmlSettings>) {
  using R = XmlSettings;
  // Only the DTD has an omit flag; root, tags and the style map are described without one, even
  // when they are empty.
  static const auto r = j::Record<R>("XmlSettings")
                            .field("root", &R::root, j::defaulted)
                            .field("tags", &R::tags, j::defaulted)
                            .field("styleMap", &R::style_map, j::defaulted)
                            .field("dtd", &R::dtd, j::defaulted, j::omit_if_empty);
  return r;
}

// The member is called export_ because `export` is a C++ keyword; the stored key has no
// underscore.
const j::Record<Article>& describe_json(j::Of<Article>) {
  using R = Article;
  static const auto r = j::Record<R>("Article")
                            .field("name", &R::name)
                            .field("items", &R::items)
                            .field("export", &R::export_, j::defaulted);
  return r;
}

j::Value doc_settings_to_value(const DocSettings& settings) { return j::to_value(settings); }

// The counterpart of doc_settings_to_value, going through the same DocSettings description, so a
// field added there is covered in both directions.
Res<DocSettings> doc_settings_from_value(j::Value value) {
  return j::decode<DocSettings>(std::move(value));
}

}  // namespace qw::doc
