#pragma once
// document.json form of the page structure: spreads (the document's own
// and the parent spreads), their pages with margins, columns and ruler
// guides, the parent information of a parent spread, page transitions and
// the numbering sections.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/spread.hpp"

namespace qw::doc {

// `id`, `pages` and `items` required; `parent` left out when unset.
const json::Record<Spread>& describe_json(json::Of<Spread>);
// `prefix` and `name` required; `basedOn` left out when unset.
const json::Record<ParentInfo>& describe_json(json::Of<ParentInfo>);
// `id` to `columns` required; `parent`, `overridden`, `guides`, `liquid`,
// `showParentOverlay`, `transition` and `viewRotation` left out at their
// defaults.
const json::Record<Page>& describe_json(json::Of<Page>);
const json::Record<Margins>& describe_json(json::Of<Margins>);
// `positions` left out when unset; a set empty list is written as [].
const json::Record<Columns>& describe_json(json::Of<Columns>);
const json::Record<Guide>& describe_json(json::Of<Guide>);
const json::Record<PageTransition>& describe_json(json::Of<PageTransition>);
// `start` required; `startNumber` left out when unset, `prefix` and
// `marker` when empty.
const json::Record<Section>& describe_json(json::Of<Section>);
// {"kind": "doc" | "parent", "index": n}, as commands name a spread.
const json::Adjacent<SpreadRef>& describe_json(json::Of<SpreadRef>);

}  // namespace qw::doc
