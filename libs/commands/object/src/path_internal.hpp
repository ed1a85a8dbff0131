#pragma once
// What the path-rebuilding bodies share: the item's spread and transform,
// turning sub-paths so that nested ones read as holes, and the rule that a
// basic shape whose anchors change becomes a path.
#include <optional>

#include "object_internal.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::commands::object_detail {

// The model's "no such item" as a command error.
inline CommandError no_item(ItemId id) {
  return engine::command_error_from_doc_error(doc::DocError::no_such_item(id));
}

// An item's spread, its index path there and its transform into the spread.
struct LocatedItem {
  doc::ItemLocation location;
  Transform full;
  bool top_level() const { return location.path.size() == 1; }
};
std::optional<LocatedItem> locate_item_with_transform(const doc::Document& doc, ItemId id);
// The item's path, anchors and handles, in spread coordinates; none for an
// unknown id.
std::optional<doc::PathData> item_path_in_spread(const doc::Document& doc, ItemId id);

// Outer sub-paths (inside an even number of others) turn clockwise on the
// page, holes the other way, so that the non-zero rule leaves holes empty.
void orient_compound_subpaths(doc::PathData& path);
// The signed area of a sub-path, taken as closed: positive when it turns
// clockwise on the page (y growing downwards).
double subpath_signed_area(const doc::SubPath& sub);

// Rectangles, ovals and polygons whose anchors were edited become paths;
// graphic lines and paths keep their shape.
void apply_path_shape_rule(doc::Item& item);

// The inverse of the item's transform into its spread, or the refusal of
// `command` when it can't be inverted.
Result<Transform, CommandError> locate_item_inverse_transform(const doc::Document& doc, ItemId id,
                                                              std::string_view command);

}  // namespace qw::commands::object_detail
