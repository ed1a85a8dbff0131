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
#include <array>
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
// null: the placed graphics of graphic frames fitted by the mode, or the
// frames fitted to their graphics ("fitFrameToContent").
CommandResult apply_object_fit(Engine& engine, const std::vector<ItemId>& ids, std::string_view mode);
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

// ---- paint and effects ----

// {"changed"}: a swatch sets the swatch and the tint (1 when none is
// given); a tint alone keeps each object's swatch.
CommandResult apply_object_fill(Engine& engine, const std::vector<ItemId>& ids, std::optional<std::string> swatch,
                                std::optional<float> tint);
// {"changed": objects changed}: locked objects and objects on locked
// layers are left alone.
CommandResult apply_object_swap_fill_stroke(Engine& engine, const std::vector<ItemId>& ids);
CommandResult apply_object_default_fill_stroke(Engine& engine, const std::vector<ItemId>& ids);
// {"changed"}: the stroke parameters applied to each visible stroke, or to
// the default black stroke; a tint-only request leaves objects without a
// stroke alone.
CommandResult apply_object_stroke(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params,
                                  bool tint_only);
CommandResult apply_object_opacity(Engine& engine, const std::vector<ItemId>& ids, float opacity,
                                   std::optional<doc::BlendMode> blend);

// One body per effect, each {"changed"}: `on` sets the effect (else it is
// toggled); the effect's other parameters are stored as given, unclamped.
CommandResult apply_object_drop_shadow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
CommandResult apply_object_inner_shadow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
CommandResult apply_object_outer_glow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
CommandResult apply_object_inner_glow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
CommandResult apply_object_bevel(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
CommandResult apply_object_satin(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
// Widths below 0 count as 0; switched on with no width, all four are 9.
CommandResult apply_object_directional_feather(Engine& engine, const std::vector<ItemId>& ids,
                                               const engine::DeclaredView& params);
CommandResult apply_object_feather(Engine& engine, const std::vector<ItemId>& ids, double width);
// {"angle"}: the document's light angle, already normalised.
CommandResult apply_object_global_light(Engine& engine, double angle);
CommandResult apply_object_transparency_group(Engine& engine, const std::vector<ItemId>& ids,
                                              std::optional<bool> isolate, std::optional<bool> knockout);
CommandResult apply_object_corner_options(Engine& engine, const std::vector<ItemId>& ids, double size,
                                          doc::CornerShape shape);
// The offsets by side (top, left, bottom, right): a side none keeps each
// target's own.
CommandResult apply_object_text_wrap(Engine& engine, const std::vector<ItemId>& ids, doc::WrapMode mode,
                                     std::optional<std::array<std::optional<double>, 4>> offsets,
                                     std::optional<bool> invert);

// ---- names, labels and output attributes ----

// {"changed"} each.
CommandResult apply_object_rename(Engine& engine, const std::vector<ItemId>& ids, const std::string& name);
CommandResult apply_object_label(Engine& engine, const std::vector<ItemId>& ids, const std::string& label);
CommandResult apply_object_alt_text(Engine& engine, const std::vector<ItemId>& ids, const std::string& text);
struct OutputAttributes {
  std::optional<bool> overprint_fill, overprint_stroke, overprint_gap, nonprinting;
};
CommandResult apply_object_attributes(Engine& engine, const std::vector<ItemId>& ids, const OutputAttributes& values);
// {"objects"}: artifact, rasterize, align, pageBreakBefore and altText.
CommandResult apply_object_export_options(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params);
// {"primary", "story"}.
CommandResult apply_object_primary_text_frame(Engine& engine, bool on, StoryId story);
// null: the objects spread evenly between the first and the last along
// the axis, by their centres or with equal spacing (given or computed).
CommandResult apply_object_distribute(Engine& engine, const std::vector<ItemId>& ids, bool horizontal, bool by_spacing,
                                      std::optional<double> spacing);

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
                                              const engine::DeclaredView& params, const ColumnRuleValues& rule);

}  // namespace qw::commands
