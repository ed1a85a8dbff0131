#pragma once
// Setting one attribute by name from a JSON value, and the JSON form of the
// resolved attribute records. Keys may be snake_case or lowerCamel in any
// letter case ("font_family", "fontFamily", "FONTFAMILY"); JSON null clears
// the attribute.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::doc {

// On success exactly one attribute has changed; on failure nothing has, and
// the error is "<key>: <reading error>" or an "unknown attribute" message
// with a suggestion.
qw::Status set_char_attr_by_key(CharAttrs& attrs, std::string_view key, const json::Value& value);
qw::Status set_para_attr_by_key(ParaAttrs& attrs, std::string_view key, const json::Value& value);
// As set_para_attr_by_key, except that a rule given as a JSON object is
// completed from the current rule of `base` rather than the root rule.
qw::Status set_para_attr_with_base(ParaAttrs& attrs, std::string_view key,
                                   const json::Value& value, const ParaProps& base);

// The resolved records as JSON objects keyed by the document keys.
json::Value char_props_to_json(const CharProps& props);
json::Value para_props_to_json(const ParaProps& props);
// Read back from such an object (keys matched exactly, others skipped) or
// from an array of the values in declaration order; every attribute not
// given takes its root default. Null is accepted only for none and
// automatic.
Res<CharProps> char_props_from_json(const json::Value& value);
Res<ParaProps> para_props_from_json(const json::Value& value);

// An override set as JSON: exactly the attributes that are set, in the
// document's value forms; an attribute set to none or automatic is null.
json::Value char_attrs_to_json(const CharAttrs& attrs);

// A paragraph alignment by its document name. A name must match exactly,
// with case; a JSON value is either the name or an object whose one key is
// the name with null. The errors list every accepted name in order.
std::string_view align_to_json_string(Align align);
Res<Align> deserialize_align_from_json(const json::Value& value);

}  // namespace qw::doc
