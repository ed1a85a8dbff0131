#pragma once
// document.json form of the data-merge set-up: the data sources with their
// fields and cached rows, the placeholders and their anchors, and the merge
// options.
#include "qw/base/json_codec.hpp"
#include "qw/doc/data_merge.hpp"
#include "qw/doc/enum_json.hpp"

namespace qw::doc {

// No member required; `sources` and `placeholders` left out when empty,
// `options` when equal to the default merge options.
const json::Record<DataMerge>& describe_json(json::Of<DataMerge>);
// No member required; every member but an unset `limit` always written.
const json::Record<MergeOptions>& describe_json(json::Of<MergeOptions>);
// `id`, `name`, `fields` and `rows` required; `path`, `relativePath`,
// `sheet` and `fingerprint` left out when unset, `warnings` when empty.
const json::Record<DataSource>& describe_json(json::Of<DataSource>);
const json::Record<Fingerprint>& describe_json(json::Of<Fingerprint>);
const json::Record<DataField>& describe_json(json::Of<DataField>);
const json::Record<Placeholder>& describe_json(json::Of<Placeholder>);
// Tag "kind": {"kind": "text", "story", "start", "end"} or {"kind": "item", "id"}.
const json::Tagged<PlaceholderAnchor>& describe_json(json::Of<PlaceholderAnchor>);

// True when the set-up has no sources, no placeholders and the default
// options: the document then leaves its "dataMerge" member out.
bool data_merge_is_default(const DataMerge& merge);

}  // namespace qw::doc
