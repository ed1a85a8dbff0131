#pragma once
// The JSON form of an object anchored in a story's text: the page item and
// its position relative to the marker. The position is tagged by "kind"
// ("inline", "aboveLine", "custom"); the members of its variants keep their
// snake_case names.
#include "qw/base/json_codec.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/item_json.hpp"

namespace qw::doc {

const json::Tagged<AnchorPosition>& describe_json(json::Of<AnchorPosition>);
json::Value anchor_position_to_value(const AnchorPosition& position);
// `item` required; a missing `position` is inline with no offset.
const json::Record<AnchoredObject>& describe_json(json::Of<AnchoredObject>);

}  // namespace qw::doc
