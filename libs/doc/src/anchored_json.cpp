/*
 * Fixes the JSON form of an anchored object and of the three kinds of position it can take. Each
 * description is a static table that pairs key names with struct members. Key names and `kind`
 * values are spelled out as strings, so renaming a member in C++ leaves the JSON as it was, while
 * changing a string changes the format.
 */
#include "qw/doc/anchored_json.hpp"

namespace qw::doc {

const json::Tagged<AnchorPosition>& describe_json(json::Of<AnchorPosition>) {
  // Built on the first call, once even when threads race for it, and alive until the program ends,
  // so callers may keep the reference.
  static const auto t =
      json::Tagged<AnchorPosition>("AnchorPosition", "kind")
          .variant("inline", json::Record<InlinePosition>().field(
                                 "y_offset", &InlinePosition::y_offset, json::defaulted))
          .variant("aboveLine",
                   json::Record<AboveLinePosition>()
                       .field("align", &AboveLinePosition::align, json::defaulted)
                       .field("space_before", &AboveLinePosition::space_before, json::defaulted)
                       .field("space_after", &AboveLinePosition::space_after, json::defaulted))
          .variant("custom",
                   json::Record<CustomPosition>()
                       .field("x_relative", &CustomPosition::x_relative, json::defaulted)
                       .field("y_relative", &CustomPosition::y_relative, json::defaulted)
                       .field("x_offset", &CustomPosition::x_offset, json::defaulted)
                       .field("y_offset", &CustomPosition::y_offset, json::defaulted)
                       .field("object_point", &CustomPosition::object_point, json::defaulted)
                       .field("ref_point", &CustomPosition::ref_point, json::defaulted)
                       .field("keep_within_column", &CustomPosition::keep_within_column,
                              json::defaulted));
  return t;
}

const json::Record<AnchoredObject>& describe_json(json::Of<AnchoredObject>) {
  // `item` is the one key here not marked as defaulted; an anchored object has no default item to
  // fall back on.
  static const auto r = json::Record<AnchoredObject>("AnchoredObject")
                            .field("item", &AnchoredObject::item)
                            .field("position", &AnchoredObject::position, json::defaulted);
  return r;
}

}  // namespace qw::doc
