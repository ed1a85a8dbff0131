#pragma once
// The groups that rebuild and edit paths: compound paths, outlines and the
// pathfinder with the scissors; the anchor point commands with joining,
// erasing and smoothing; type on a path. Each body works on a copy of the
// active document ("no active document" without one) and installs it only
// when it succeeds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/commands/object/bodies.hpp"
#include "qw/geom/boolean.hpp"

namespace qw::commands {

// object.makeCompoundPath, object.releaseCompoundPath, type.createOutlines,
// object.pathfinder, object.gradientFeather, path.split.
std::vector<engine::CommandDescriptor> paths_commands();
// path.addAnchor, path.deleteAnchor, path.convertAnchor, path.erase,
// path.smooth, path.join, path.convertPoints.
std::vector<engine::CommandDescriptor> anchor_commands();
// type.onPath, type.pathOptions.
std::vector<engine::CommandDescriptor> type_path_commands();

// ---- compound paths, pathfinder, scissors, outlines ----

// {"id"}: the keeper (the backmost for subtract, else the frontmost) takes
// the combined outline; the other operands go.
CommandResult apply_object_pathfinder(Engine& engine, const std::vector<ItemId>& ids, geom::PathfinderOp op);
// {"ids"}: the item, and for an open sub-path the new second piece.
CommandResult apply_path_split(Engine& engine, ItemId id, Point at);
// {"id"} of the backmost member, which takes every member's sub-paths.
CommandResult apply_object_make_compound_path(Engine& engine, const std::vector<ItemId>& ids);
// {"ids"}: each item, followed by one new item per further sub-path.
CommandResult apply_object_release_compound_path(Engine& engine, const std::vector<ItemId>& ids);
// null: the gradient feather of each item set from the parameters (the
// tool's drag given in spread coordinates).
CommandResult apply_object_gradient_feather(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
// {"ids"}: text frames replaced by the outlines of their glyphs.
CommandResult apply_type_create_outlines(Engine& engine, const std::vector<ItemId>& ids);

// ---- anchors ----

CommandResult apply_path_add_anchor(Engine& engine, ItemId id, Point at, double tolerance);
CommandResult apply_path_delete_anchor(Engine& engine, ItemId id, std::size_t subpath, std::size_t anchor);
CommandResult apply_path_convert_anchor(Engine& engine, ItemId id, std::size_t subpath, std::size_t anchor,
                                        std::optional<Point> to, std::optional<bool> corner);
// (item id, sub-path, anchor) triples; kind plain|corner|smooth|symmetrical.
struct AnchorPoint {
  ItemId id;
  std::size_t subpath = 0;
  std::size_t anchor = 0;
};
CommandResult apply_path_convert_points(Engine& engine, const std::vector<AnchorPoint>& points, std::string_view kind);
CommandResult apply_path_join(Engine& engine, const std::vector<ItemId>& ids);
// Erases (or, with `smooth`, re-fits) the stretch the drag ran along.
CommandResult apply_path_erase(Engine& engine, ItemId id, std::string_view command, const std::vector<Point>& points,
                               double tolerance, bool smooth);

// The handles of an anchor laid along the chord between its neighbours, a
// third of the way to each; unchanged when the neighbours coincide.
doc::AnchorRepr auto_smooth_anchor_handles(const std::vector<doc::AnchorRepr>& anchors, std::size_t index,
                                           bool closed);

// ---- type on a path ----

CommandResult apply_type_on_path(Engine& engine, ItemId id, double start, bool flip, doc::PathAlign align,
                                 const std::string& text);
CommandResult apply_type_path_options(Engine& engine, ItemId id, bool remove, std::optional<doc::PathAlign> align,
                                      const engine::DeclaredView& params);

}  // namespace qw::commands
