#pragma once
// document.json form of the interactive records: the form field, live
// caption, media options and button action of a page item, and the
// document's hyperlinks and bookmarks.
//
// Addresses (button and hyperlink URLs) are stored as given; the exports
// that put them into output files pass on only http, https and mailto
// addresses.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/interactive.hpp"

namespace qw::doc {

const json::Record<FormField>& describe_json(json::Of<FormField>);
const json::Record<LiveCaption>& describe_json(json::Of<LiveCaption>);
const json::Record<MediaOptions>& describe_json(json::Of<MediaOptions>);
const json::Tagged<ButtonAction>& describe_json(json::Of<ButtonAction>);
const json::Tagged<HyperlinkSource>& describe_json(json::Of<HyperlinkSource>);
const json::Adjacent<HyperlinkDest>& describe_json(json::Of<HyperlinkDest>);
const json::Record<Hyperlink>& describe_json(json::Of<Hyperlink>);
json::Value hyperlink_to_value(const Hyperlink& hyperlink);
const json::Record<Bookmark>& describe_json(json::Of<Bookmark>);

}  // namespace qw::doc
