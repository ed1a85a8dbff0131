#pragma once
// The object group of the command table (frames, lines and paths,
// transforms, step and repeat, stacking, grouping, alignment, locking and
// visibility, text frame options, the Gap tool) and the selection group
// (walks through the stacking order and through groups, shape
// conversion), with the shared object routines that other handlers use.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The rows of the object group whose handlers exist, in table order.
std::vector<engine::CommandDescriptor> object_commands();
// The rows of the selection group, in table order.
std::vector<engine::CommandDescriptor> select_commands();

// ---- paths and shapes ----

// The polygon (star inset 0) or star of `sides` points, stretched so that
// its bounds are exactly `rect`; every anchor a corner, the path closed.
doc::PathData make_polygon_frame_path(const Box& rect, std::uint32_t sides, double star_inset);
// An anchor {p, in?, out?}: handles default to the point; smooth when a
// handle lies more than 1e-9 from it. Nothing when `p` is not [x, y].
std::optional<doc::AnchorRepr> read_anchor_param(const json::Value& value);
// Turns the item into another basic shape in its own coordinates (the
// names of "object.convertShape"); the refusal text when it can't.
Result<void, std::string> convert_item_shape(doc::Item& item, std::string_view shape, std::uint32_t sides,
                                             double star_inset);
// The path is locked when the item, a group above it or the layer of one
// of them is locked: "the path is locked" for `command`, or the model's
// not-found error.
Result<void, engine::CommandError> ensure_path_unlocked(const doc::Document& doc, ItemId id,
                                                        std::string_view command);

// ---- transforms ----

// Applies `m` to every anchor and handle of the item's path and to the
// gradient lines of its fill and stroke; the transform stays.
void transform_item_path(doc::Item& item, const Transform& m);
// Applies `t` (in the item's container coordinates) to the item: paths
// and placed graphics take it into their geometry, text frames and groups
// into their transform; strokes follow `scale_strokes` with `factor`.
// Refuses an item whose transform can't be inverted.
Result<void, engine::CommandError> transform_item(doc::Item& item, const Transform& t, bool scale_strokes,
                                                  double factor);
// Multiplies the stroke weights of the item and of everything in it.
void scale_stroke_weights(doc::Item& item, double factor);
// Bakes `n` into the path so that the item looks as if `n` were its
// transform; a flex container whose size changes stops sizing itself.
Result<void, engine::CommandError> set_item_geometry(doc::Item& item, const Transform& n);
// The union of the bounds of the ids that name items (the zero box for none).
Box union_bounds_of_ids(const doc::Document& doc, const std::vector<ItemId>& ids);
// The item's transform, composed with the groups above it when asked.
std::optional<Transform> item_transform_in_spread(const doc::Document& doc, ItemId id, bool with_groups);
// {rotation, scaleX, scaleY, shear} of a linear map, as the transform panel
// shows them (percent and degrees, 4 decimals).
json::Value transform_values_json(double a, double b, double c, double d);

// ---- arranging ----

// The box "object.align" aligns to: the targets' union, the page under
// them, its margins, the spread or the key object.
std::optional<Box> align_reference_box(const doc::Document& doc, const std::vector<ItemId>& ids,
                                       std::string_view to, std::optional<ItemId> key);
// Fill "[None]", stroke "[Black]" (a weight of 0 or less becomes 1).
void set_default_fill_stroke(doc::Item& item);

// ---- item tree walks ----

void collect_ids_with_label(const doc::Item& item, std::string_view label, std::vector<ItemId>& out);
void collect_item_tree_ids(const doc::Item& item, std::set<ItemId>& out);
// Clears `ok` when the item or anything in it is a text frame.
void check_no_text_frames(const doc::Item& item, bool& ok);

// ---- the Gap tool ----

enum class GapAxis : std::uint8_t { kHorizontal, kVertical };

struct Gap {
  std::vector<ItemId> before;
  double lower = 0;
  double upper = 0;
  GapAxis axis = GapAxis::kHorizontal;
  std::vector<ItemId> after;
  bool operator==(const Gap&) const = default;
};

struct GapCandidate {
  ItemId id;
  Box box;
};

// The gap along `axis` at `point` between the candidates (or a candidate
// and the page edge); nothing when no candidate touches it.
std::optional<Gap> find_gap_along_axis(Point point, const Box& page, const std::vector<GapCandidate>& candidates,
                                       GapAxis axis);

}  // namespace qw::commands
