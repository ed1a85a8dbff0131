#pragma once
// The JSON form of a story and of the records it holds: paragraph formats,
// character runs, the text-file link, notes, text anchors,
// cross-references and index markers (the tables and anchored objects
// have their own headers). Also the content text of a story and its
// fingerprint, which a text-file link stores to tell whether the story was
// edited in the layout.
#include <string>

#include "qw/base/json_codec.hpp"
#include "qw/doc/anchored_json.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/table_json.hpp"

namespace qw::json {

// A story's text is one JSON string, as a string member is.
template <>
struct Codec<doc::PieceText> {
  static Status read(Value& v, doc::PieceText& out, const ReadContext& ctx) {
    std::string s;
    if (auto r = Codec<std::string>::read(v, s, ctx); !r) return r;
    out = std::move(s);
    return detail::ok();
  }
  static void write(Writer& w, const doc::PieceText& x) { w.string(x.flat()); }
  static Value to_value(const doc::PieceText& x) { return Value(x.flat()); }
};

}  // namespace qw::json

namespace qw::doc {

// `style` required; `over` left out when it sets nothing.
const json::Record<CharFormat>& describe_json(json::Of<CharFormat>);

// A character run carries its format's members beside its length, in one
// object; it has no array form. `len` is read first; the other members are
// read as a CharFormat from a buffered copy once the object is done, so a
// missing `len` is reported before anything about the format.
class CharRunDescription {
 public:
  Status read(json::Value& v, CharRun& out, const json::ReadContext& ctx) const;
  void write(json::Writer& w, const CharRun& run) const;
  json::Value to_value(const CharRun& run) const;
};
const CharRunDescription& describe_json(json::Of<CharRun>);
// A story's runs: equal formats read as one record.
struct CharRunList {
  static Status read(json::Value& v, qw::SharedVector<CharRun>& out, const json::ReadContext& ctx);
  static void write(json::Writer& w, const qw::SharedVector<CharRun>& runs);
  static json::Value to_value(const qw::SharedVector<CharRun>& runs);
};

// `style` required; `para` and `chars` left out when they set nothing,
// `table` when unset.
const json::Record<ParaFormat>& describe_json(json::Of<ParaFormat>);
// `path`, `size` and `hash` required; the rest left out at their defaults.
const json::Record<TextFileLink>& describe_json(json::Of<TextFileLink>);
// `id`, `text`, `paras`, `chars` and `frames` required; `vertical` left
// out when false, the table map and the element lists when empty, `link`
// and `fileLink` when unset.
const json::Record<Story>& describe_json(json::Of<Story>);

const json::Record<Footnote>& describe_json(json::Of<Footnote>);
const json::Record<EditorialNote>& describe_json(json::Of<EditorialNote>);
const json::Record<TextAnchor>& describe_json(json::Of<TextAnchor>);
const json::Record<CrossRef>& describe_json(json::Of<CrossRef>);
// Tag "type", content "value".
const json::Adjacent<IndexRange>& describe_json(json::Of<IndexRange>);
// `topics` required; `sort` left out when empty.
const json::Record<IndexRef>& describe_json(json::Of<IndexRef>);

// The compact JSON text [text, [paras...], [chars...]], each paragraph
// format and run with the keys and omissions of document.json; it fails
// only on a number that is not finite.
Res<std::string> story_content_text(const Story& story);
// 16 lower-case hex digits of the 64-bit FNV-1a of the content text; the
// hash of no bytes, "cbf29ce484222325", when the text cannot be made.
std::string story_fingerprint(const Story& story);

}  // namespace qw::doc
