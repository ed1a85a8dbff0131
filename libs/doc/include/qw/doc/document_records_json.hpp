#pragma once
// document.json form of the document-level records that are neither
// settings nor colours: layers, assets, the table of contents with its
// entries, and the text variables (whose kind, tag "type", stands in the
// variable's own object).
#include <cstdint>
#include <optional>

#include "qw/base/json_codec.hpp"
#include "qw/doc/assets.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/settings_json.hpp"

namespace qw::doc {

// `id`, `name` and `color` required.
const json::Record<Layer>& describe_json(json::Of<Layer>);
// `id`, `name` and `mime` required; `link` and `pixels` left out when
// unset, `page` when it is the first page (0). The bytes are not part of
// the record's JSON.
const json::Record<Asset>& describe_json(json::Of<Asset>);
// `style` required; `entryStyle` and `separator` left out when unset.
const json::Record<TocEntry>& describe_json(json::Of<TocEntry>);
// `story`, `title` and `entries` required; `titleStyle` left out when unset.
const json::Record<Toc>& describe_json(json::Of<Toc>);
const json::Tagged<VarKind>& describe_json(json::Of<VarKind>);
// Object form only; `before` and `after` left out when empty.
const json::Record<TextVariable>& describe_json(json::Of<TextVariable>);

}  // namespace qw::doc
