#pragma once
// The JSON form of the character and paragraph attribute sets and of the
// resolved property records. Both pairs use the document keys in
// declaration order.
//
// Override sets (CharAttrs, ParaAttrs): every attribute is optional; an
// unset one is left out and reads back unset from an absent key or null.
// The three-state attributes (leadingAki, trailingAki, the underline and
// strikethrough weights and offsets, paragraphKashidaWidth, startAt,
// kinsoku) write their explicitly empty state as null and read null back as
// that state, so an override to "none" survives a save and a load.
//
// Resolved records (CharProps, ParaProps): every key is written; an absent
// key reads as the root default; null is accepted only by the attributes
// that can hold none.
#include "qw/base/json_codec.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_json.hpp"

namespace qw::doc {

const json::Record<CharAttrs>& describe_json(json::Of<CharAttrs>);
const json::Record<ParaAttrs>& describe_json(json::Of<ParaAttrs>);
const json::Record<CharProps>& describe_json(json::Of<CharProps>);
const json::Record<ParaProps>& describe_json(json::Of<ParaProps>);

}  // namespace qw::doc
