#pragma once
// The bodies of the object commands. A row's run function reads and checks
// its parameters, then calls one of these with the parsed values. Every
// body works on a copy of the active document ("no active document"
// without one), runs the after-edit refreshes and installs the copy with
// the selection it computed, raising the generation, also when nothing
// changed; a body that fails leaves the document, the selection and the
// generation as they were. Ids that name no item are skipped unless a
// body says otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/json.hpp"
#include "qw/commands/object/object_commands.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::engine {
struct Engine;
}

namespace qw::commands {

using engine::CommandResult;
using engine::Engine;

// ---- creation ----

struct FrameCreateSpec {
  doc::SpreadRef spread;
  std::string shape = "rectangle";  // "oval"/"ellipse", "polygon", else a rectangle
  Box rect;                          // already raised to at least 0.5 × 0.5
  std::uint32_t sides = 6;
  double star_inset = 0;  // fraction 0..1
  std::string content = "graphic";  // "text", "graphic", else unassigned
  LayerId layer;
  std::string text;
  bool vertical = false;
  bool caret = false;
};
// {"id"} or, for a text frame, {"id", "story"}.
CommandResult apply_frame_create(Engine& engine, const FrameCreateSpec& spec);
// {"id"}: a graphic line from a to b with the default black stroke.
CommandResult apply_line_create(Engine& engine, LayerId layer, Point a, Point b, doc::SpreadRef spread);
// {"id"}: one sub-path of the anchors (in spread coordinates).
CommandResult apply_path_create(Engine& engine, std::vector<doc::AnchorRepr> anchors, bool closed, LayerId layer,
                                doc::SpreadRef spread);
// null: frames become text, graphic or unassigned frames.
CommandResult apply_object_content(Engine& engine, const std::vector<ItemId>& ids, std::string_view type);

// ---- anchors ----

CommandResult apply_path_append_anchor(Engine& engine, ItemId id, const doc::AnchorRepr& anchor,
                                       std::optional<std::size_t> subpath);
CommandResult apply_path_set_anchor(Engine& engine, ItemId id, std::optional<std::size_t> subpath,
                                    const json::Value& anchor, std::optional<Point> p, std::optional<Point> in,
                                    std::optional<Point> out);
// {"reversed": n}.
CommandResult apply_path_reverse(Engine& engine, const std::vector<ItemId>& ids, std::optional<std::size_t> subpath);
CommandResult apply_path_close(Engine& engine, ItemId id, std::optional<std::size_t> subpath);
CommandResult apply_path_move_anchors(Engine& engine, ItemId id, Point delta,
                                      const std::vector<std::pair<std::size_t, std::size_t>>& anchors,
                                      std::optional<std::string> handle);

// ---- transforms ----

// {"ids", "moved"}.
CommandResult apply_transform_move(Engine& engine, const std::vector<ItemId>& ids, bool copy,
                                   std::optional<doc::SpreadRef> to_spread, double dx, double dy);
// null: scales about the centre of the targets' bounds.
CommandResult apply_transform_scale(Engine& engine, const std::vector<ItemId>& ids, double sx, double sy,
                                    bool scale_strokes);
// null: the linear map about the centre of the targets' bounds is applied
// after each target's transform (rotate, shear, flip).
CommandResult transform_items_about_center(Engine& engine, const std::vector<ItemId>& ids, const Transform& linear);
// null: rotation, shear and scale removed, each object keeping its centre.
CommandResult apply_transform_clear(Engine& engine, const std::vector<ItemId>& ids);
// {"resized"}.
CommandResult apply_transform_resize(Engine& engine, const std::vector<ItemId>& ids, bool distribute,
                                     const Box& from, bool content, const Transform& t, bool scale_strokes);
// {"created", "ids"}: copies of the outermost targets at each offset.
CommandResult apply_edit_step_and_repeat(Engine& engine, const std::vector<ItemId>& ids,
                                         const std::vector<Point>& offsets);
// {"changed"}: the source's fill, stroke, corners, opacity, blend and effects.
CommandResult apply_object_match_attributes(Engine& engine, const std::vector<ItemId>& ids,
                                            const doc::Item& source);

// ---- stacking and grouping ----

CommandResult apply_object_arrange(Engine& engine, const std::vector<ItemId>& ids, std::string_view to);
// {"id"} of the new group.
CommandResult apply_object_group(Engine& engine, const std::vector<ItemId>& ids);
CommandResult apply_object_ungroup(Engine& engine, const std::vector<ItemId>& ids);
CommandResult apply_object_align(Engine& engine, const std::vector<ItemId>& ids, std::string_view edge,
                                 std::string_view to, std::optional<ItemId> key);
// {"axis", "changed"}.
CommandResult apply_gap_move(Engine& engine, const Gap& gap, double distance);

// ---- flags and layers ----

CommandResult apply_object_lock(Engine& engine, const std::vector<ItemId>& ids, bool empty_selection);
CommandResult apply_object_hide(Engine& engine, const std::vector<ItemId>& ids, bool empty_selection);
CommandResult apply_object_unlock_all(Engine& engine);
CommandResult apply_object_show_all(Engine& engine);
CommandResult apply_object_set_flags(Engine& engine, const std::vector<ItemId>& ids, std::optional<bool> hidden,
                                     std::optional<bool> locked, bool empty_selection);
// The layer must exist ("no such layer").
CommandResult apply_object_set_layer(Engine& engine, const std::vector<ItemId>& ids, LayerId layer);

// ---- shapes and text frames ----

CommandResult apply_object_convert_shape(Engine& engine, const std::vector<ItemId>& ids, std::string_view to,
                                         std::uint32_t sides, double star_inset);

// The column-rule values "object.textFrameOptions" checks before the body.
struct ColumnRuleValues {
  std::optional<double> weight;
  std::optional<std::string> color;
  std::optional<double> tint;
  std::optional<double> offset;
  std::optional<double> top_inset;
  std::optional<double> bottom_inset;
};
CommandResult apply_object_text_frame_options(Engine& engine, const std::vector<ItemId>& ids,
                                              const json::Value& params, const ColumnRuleValues& rule);

}  // namespace qw::commands
