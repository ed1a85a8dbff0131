#pragma once
// The JSON form of the small text attribute values: the kind-value pairs
// (kerning, leading, the end condition of a nested style, the column span)
// and the paragraph sub-records (rules, kinsoku sets, nested, line and GREP
// styles, tab stops). One description per record serves document.json,
// command parameters and command results alike (see qw/base/json_codec.hpp).
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// Tag "kind"; content "value" (Kerning, Leading), "chars" (NestedUntil) or
// "columns" (SpanColumns).
const json::Adjacent<Kerning>& describe_json(json::Of<Kerning>);
const json::Adjacent<Leading>& describe_json(json::Of<Leading>);
const json::Adjacent<NestedUntil>& describe_json(json::Of<NestedUntil>);
const json::Adjacent<SpanColumns>& describe_json(json::Of<SpanColumns>);

// Every key has a default; all keys are always written.
const json::Record<Rule>& describe_json(json::Of<Rule>);
const json::Record<Kinsoku>& describe_json(json::Of<Kinsoku>);
const json::Record<NestedStyle>& describe_json(json::Of<NestedStyle>);
const json::Record<NestedLineStyle>& describe_json(json::Of<NestedLineStyle>);
const json::Record<GrepStyle>& describe_json(json::Of<GrepStyle>);
// `position` is required; an empty `leader` or `alignOn` is left out.
const json::Record<TabStop>& describe_json(json::Of<TabStop>);

}  // namespace qw::doc
