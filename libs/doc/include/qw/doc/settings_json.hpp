#pragma once
// document.json form of the document settings and of the small
// document-level records beside them: grids, superscript metrics, numbered
// lists, the ink manager, conditions, XML settings and tags, and articles.
// Every key of DocSettings and of its member records has a default, so {}
// and [] read as the defaults of the format (glyph fallback on).
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/settings.hpp"

namespace qw::doc {

// An RGB byte triple, [r, g, b]: "an array of length 3" of u8.
class Rgb8Form {
 public:
  Status read(json::Value& v, Rgb8& out, const json::ReadContext& ctx) const;
  void write(json::Writer& w, const Rgb8& x) const;
  json::Value to_value(const Rgb8& x) const;
};
const Rgb8Form& describe_json(json::Of<Rgb8>);

// [top, bottom, inside, outside]: "an array of length 4" of f64.
const NumberArrayForm<PageInsets, 4>& describe_json(json::Of<PageInsets>);

const json::Record<BaselineGrid>& describe_json(json::Of<BaselineGrid>);
const json::Record<DocumentGrid>& describe_json(json::Of<DocumentGrid>);
const json::Record<AdvancedType>& describe_json(json::Of<AdvancedType>);
const json::Record<NumberedList>& describe_json(json::Of<NumberedList>);
// `rightToLeftBinding` written only when true, `lists` when not empty,
// `primaryStory` when set; the other 24 keys always.
const json::Record<DocSettings>& describe_json(json::Of<DocSettings>);

const json::Record<InkManager>& describe_json(json::Of<InkManager>);
// `name`, `color` and `visible` required.
const json::Record<Condition>& describe_json(json::Of<Condition>);
const json::Record<XmlTag>& describe_json(json::Of<XmlTag>);
// `dtd` written only when not empty.
const json::Record<XmlSettings>& describe_json(json::Of<XmlSettings>);
// `name` and `items` required; `export` defaults to true.
const json::Record<Article>& describe_json(json::Of<Article>);

// The records as JSON objects with all their keys, as the commands that
// list them answer.
json::Value condition_to_value(const Condition& condition);
json::Value xml_tag_to_value(const XmlTag& tag);
json::Value article_to_value(const Article& article);

// The settings as a command result (keys in byte order) and read from a
// command parameter, object or array form.
json::Value doc_settings_to_value(const DocSettings& settings);
Res<DocSettings> doc_settings_from_value(json::Value value);

}  // namespace qw::doc
