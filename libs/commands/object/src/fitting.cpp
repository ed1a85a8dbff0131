// Frame fitting options and clipping paths traced from placed images.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/trace.hpp"
#include "qw/images/placed.hpp"

namespace qw::commands::object_detail {
namespace {

// Two commands on placed graphics: one sets how an image sits in its frame, the other traces the
// image and makes the outline the frame's path. Each handler resolves the target ids, turns
// parameters into plain values and passes them to an apply function. That function opens an edit,
// changes the items, checks that their numbers are finite and only then commits. Tracing reads the
// active document before any edit is open, so a refused trace changes nothing. The tables near the
// end declare the parameters, and the row list ties them to the handlers.
struct FittingOptions {
  std::optional<doc::Fitting> fitting;
  // Three states: unset leaves the stored automatic fitting to the `fitting` rule, false stores
  // none, true stores a mode that does something.
  std::optional<bool> auto_fit;
  std::optional<std::uint8_t> align;
  std::optional<doc::Insets> crop;
};

// The automatic fitting stored when it is switched on with `mode`: on needs
// a mode that does something, so none turns into fill proportionally.
doc::Fitting switched_on(doc::Fitting mode) {
  return mode == doc::Fitting::kNone ? doc::Fitting::kFillProportionally : mode;
}

CommandResult apply_object_fitting_options(Engine& engine, const std::vector<ItemId>& ids,
                                           const FittingOptions& options) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  // Ids that are not found or hold no graphic are passed over, so a mixed selection still works.
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    if (!found || !(*found)->content.graphic()) continue;
    doc::Item& item = *doc::item_by_id_mut(d, id);
    doc::Graphic& graphic = *item.content.graphic();
    const doc::Fitting current = graphic.auto_fit;
    if (options.align) graphic.fit_align = *options.align;
    if (options.crop) graphic.crop = *options.crop;
    // With no fitting named, the item's stored automatic mode is used, so a new crop or alignment
    // is fitted again under the mode already in force.
    const doc::Fitting mode = options.fitting.value_or(current);
    // autoFit decides the stored mode when given. A fitting alone replaces the stored mode only if
    // automatic fitting was already on; otherwise it is applied once below and nothing is stored.
    // For example, fitContentToFrame on an item storing none moves the content but leaves none
    // stored.
    if (options.auto_fit)
      graphic.auto_fit = *options.auto_fit ? switched_on(mode) : doc::Fitting::kNone;
    else if (options.fitting && current != doc::Fitting::kNone)
      graphic.auto_fit = *options.fitting;
    const Box frame = geom::compute_path_data_bounds(item.path).value_or(Box{});
    if (auto placed = doc::fit_content_in_frame(graphic, frame, mode)) graphic.xf = *placed;
  }
  // Checked after the whole loop and before the commit: one item with a non-finite number refuses
  // the change for all of them.
  if (auto finite = check_items_finite(d, ids); !finite) return fail(finite.error());
  return changed_json(commit_changed(engine, *edit, ids));
}

CommandResult cmd_object_fitting_options(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "object.fittingOptions";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  FittingOptions options;
  if (auto name = own_string(view, "fitting")) {
    const auto& names = doc::EnumTraits<doc::Fitting>::names;
    const auto fitting = std::find(std::begin(names), std::end(names), *name);
    // The position in the name table becomes the enum value, so the table's order must match the
    // enum's.
    if (fitting != std::end(names)) options.fitting = static_cast<doc::Fitting>(fitting - std::begin(names));
  }
  if (const json::Value* crop = view.value("crop")) {
    const json::Array* sides = crop->as_array();
    // A crop amount is a length: one far past any page is refused by name.
    constexpr double reach = engine::kMaxPageSide;
    if (crop->is_number()) {
      if (!engine::check_number_in_range("crop", *crop, -reach, reach, " pt")) return json::Value();
      const double n = *crop->get_f64();
      // A single number goes to all four sides: 12 gives insets of 12, 12, 12, 12. Negative values
      // are accepted down to -reach.
      options.crop = doc::Insets{n, n, n, n};
    } else if (sides && sides->size() == 4) {
      // Each side is checked under its own zero-based name, so a bad bottom value is reported as
      // crop[2].
      for (std::size_t i = 0; i < 4; ++i)
        if (!engine::check_number_in_range(fmt::format("crop[{}]", i), (*sides)[i], -reach, reach, " pt"))
          return json::Value();
      auto side = [&](std::size_t i) { return (*sides)[i].is_number() ? *(*sides)[i].get_f64() : 0.0; };
      options.crop = doc::Insets{side(0), side(1), side(2), side(3)};
    } else {
      return fail(engine::invalid_params_error_owned(
          kId, fmt::format("bad `crop`: {} (n or [t, l, b, r])", json::to_compact(*crop).value_or("?"))));
    }
  }
  options.auto_fit = view.flag("autoFit");
  // Capped before the cast to eight bits: 300 becomes 8, whereas casting first would wrap it to
  // 44.
  if (auto align = engine::uint_member(view, "align")) options.align = static_cast<std::uint8_t>(std::min<std::uint64_t>(*align, 8));
  return apply_object_fitting_options(engine, *ids, options);
}

// ---- clipping paths ----

enum class TraceMode : std::uint8_t { kAlpha, kEdges };

// The longer side of the mask an image is traced on.
constexpr double kMaskCells = 400;

// Inside cells of the (premultiplied) raster, sampled every `step` pixels.
std::vector<unsigned char> build_trace_mask(const images::Pixmap& raster, std::size_t across, std::size_t down,
                                            double step, TraceMode mode, double threshold) {
  // One byte per cell, row after row, starting as outside.
  std::vector<unsigned char> mask(across * down, 0);
  for (std::size_t j = 0; j < down; ++j)
    for (std::size_t i = 0; i < across; ++i) {
      // Nearest sample, rounded down: at a step of 2.5, cell 3 reads pixel 7. The cap keeps the
      // index on the raster, but needs a width and height of at least 1, since 0 - 1 would wrap;
      // the caller skips empty rasters.
      const std::size_t x = std::min<std::size_t>(static_cast<std::size_t>(std::floor(double(i) * step)), raster.width - 1);
      const std::size_t y = std::min<std::size_t>(static_cast<std::size_t>(std::floor(double(j) * step)), raster.height - 1);
      const std::uint8_t* px = &raster.pixels[(y * raster.width + x) * 4];
      bool inside = false;
      if (mode == TraceMode::kAlpha) {
        // Strictly above: at threshold 25, alpha 25 is outside and 26 is inside.
        inside = px[3] > threshold;
      } else {
        // The pixel's lightness over white paper.
        const double v = 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] + (255.0 - px[3]);
        // At threshold 25 a pixel counts when its value is below 230. A fully transparent pixel
        // comes to 255 and stays outside at every threshold from 0 up.
        inside = v < 255.0 - threshold;
      }
      mask[j * across + i] = inside ? 1 : 0;
    }
  return mask;
}

// A finished outline kept with its item's id rather than a pointer, because the item is looked up
// again in the edit's own document.
struct TracedFrame {
  ItemId id;
  doc::PathData path;
};

// Only reads the document. Items without a graphic, a known asset or a usable preview are skipped,
// but an image that yields no outline fails the whole command, even if others were traced.
Result<std::vector<TracedFrame>, CommandError> trace_clipping_paths(const doc::Document& d,
                                                                   const std::vector<ItemId>& ids, TraceMode mode,
                                                                   double threshold, double tolerance) {
  constexpr std::string_view kId = "object.clippingPath";
  std::vector<TracedFrame> traced;
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    const doc::Graphic* graphic = found ? (*found)->content.graphic() : nullptr;
    if (!graphic) continue;
    auto asset = d.assets.find(graphic->asset);
    if (asset == d.assets.end()) continue;
    const std::vector<std::uint8_t>& bytes = *asset->second->data;
    auto raster = images::render_placed_preview(bytes, doc::asset_page_index(*asset->second));
    // The mask builder indexes four bytes per pixel without checks, so a short buffer must stop
    // here. The cast comes first so the product is computed as size_t.
    if (!raster || raster->width == 0 || raster->height == 0 ||
        raster->pixels.size() < std::size_t(raster->width) * raster->height * 4)
      continue;
    const double w = raster->width, h = raster->height;
    // Raster pixels per cell, never below 1, so small images are not enlarged: 1000 pixels give
    // 2.5, 300 give 1.
    const double step = std::max(std::max(w, h) / kMaskCells, 1.0);
    // Rounded to whole cells: the longer side comes to 400 (never 401 from
    // a quotient a hair above it), the shorter to its nearest share.
    auto cells = [&](double side) {
      // The lower bound keeps one cell for thin images: 4000 by 3 has a step of 10, and 0.3 would
      // round to 0.
      return static_cast<std::size_t>(std::clamp(std::round(side / step), 1.0, kMaskCells));
    };
    const std::size_t across = cells(w);
    const std::size_t down = cells(h);
    const std::vector<unsigned char> mask = build_trace_mask(*raster, across, down, step, mode, threshold);
    // Tolerance arrives in raster pixels and is divided into cells: 2 px at a step of 2.5 is 0.8.
    const std::vector<geom::Polygon> outlines =
        geom::trace_mask_outlines(mask, static_cast<int>(across), static_cast<int>(down), tolerance / step, 4);
    if (outlines.empty())
      return fail(engine::invalid_params_error(kId, "nothing to trace (the image is empty at this threshold)"));
    // Dividing by the rounded cell counts makes the mask span the graphic's full size: a width of
    // 200 over 400 cells is 0.5 per cell. The graphic's transform is then passed along with these
    // scales.
    const double sx = graphic->size.width / double(across), sy = graphic->size.height / double(down);
    TracedFrame frame{id, {}};
    frame.path.subpaths = engine::contours_to_subpaths(outlines, sx, sy, graphic->xf);
    traced.push_back(std::move(frame));
  }
  // Reached when every target was skipped.
  if (traced.empty()) return fail(engine::invalid_params_error(kId, "select a frame with a placed graphic"));
  return traced;
}

// Takes the frames by value so each path can be moved into its item.
CommandResult apply_object_clipping_path(Engine& engine, std::vector<TracedFrame> frames) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::vector<ItemId> changed;
  for (TracedFrame& frame : frames) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, frame.id);
    if (!item) continue;
    item->path = std::move(frame.path);
    item->shape = doc::Shape::kPath;
    // Corner options set for the old shape are cleared along with it.
    item->extras.mut().corners = doc::CornerOptions{};
    // A stored mode would be picked up by the next fitting options call, which could move the
    // image off the outline just traced.
    if (doc::Graphic* graphic = item->content.graphic()) graphic->auto_fit = doc::Fitting::kNone;
    changed.push_back(frame.id);
  }
  if (auto finite = check_items_finite(edit->doc, changed); !finite) return fail(finite.error());
  return changed_json(commit_changed(engine, *edit, changed));
}

CommandResult cmd_object_clipping_path(Engine& engine, const engine::DeclaredView& view) {
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  TraceMode mode = TraceMode::kAlpha;
  // Anything but edges, including no type, traces by alpha.
  if (own_string(view, "type") == "edges") mode = TraceMode::kEdges;
  double threshold = engine::number_member(view, "threshold").value_or(25);
  // NaN is replaced first because it compares false with both bounds and clamping would not remove
  // it. Infinity simply becomes 255.
  threshold = std::isnan(threshold) ? 25 : std::clamp(threshold, 0.0, 255.0);
  double tolerance = engine::number_member(view, "tolerance").value_or(2);
  // There is no upper limit here, so infinity also falls back to 2.
  tolerance = std::isfinite(tolerance) ? std::max(tolerance, 0.1) : 2;
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto traced = trace_clipping_paths(*slot->document, *ids, mode, threshold, tolerance);
  if (!traced) return fail(traced.error());
  return apply_object_clipping_path(engine, std::move(*traced));
}

constexpr std::string_view kFittingMenu[] = {"Object", "Fitting"};
constexpr std::string_view kClippingMenu[] = {"Object", "Clipping Path"};

// A fitting, a crop of the wrong shape or a trace type the handler does
// not know is refused in its words; the reference point is brought to at
// most 8, a threshold into 0..255 and a tolerance to at least 0.1 px.
constexpr std::string_view kFittings[] = {"none", "fillProportionally", "fitProportionally", "fitContentToFrame",
                                          "centerContent"};
// The limit of 8 is also applied in the handler; change both together.
constexpr engine::ParamDecl kFittingMembers[] = {
    {.name = "autoFit", .type = T::kBool},
    {.name = "fitting", .type = T::kString, .values = kFittings, .own_words = "unknown fitting `{}`"},
    {.name = "align", .type = T::kInteger, .minimum = 0, .maximum = 8, .clamp = engine::Clamp::kAbove,
     .hint = "0..8; reference point, 4 = centre", .fault_words = "`align` must be a non-negative integer"},
    {.name = "crop", .type = T::kAny, .minimum = -kSide, .maximum = kSide, .unit = "pt", .own_check = true,
     .hint = "a number or top, left, bottom, right; negative adds space"},
};
constexpr auto kFittingParams = joined<kFittingMembers, kTargetIdMembers>();
// Rows keep this list's address, so it lives at namespace scope and outlasts them.
const engine::ParamList kFittingOptions{kFittingParams};

// The handler tests only for edges, so a new name here needs its own branch there.
constexpr std::string_view kTraceTypes[] = {"alpha", "edges"};
// The fallbacks 25 and 2 repeat the handler's defaults, and the limits repeat its clamps.
constexpr engine::ParamDecl kClippingMembers[] = {
    {.name = "type", .type = T::kString, .fallback = "\"alpha\"", .values = kTraceTypes, .own_words = "unknown type `{}` (alpha, edges)"},
    {.name = "threshold", .type = T::kNumber, .minimum = 0, .maximum = 255, .fallback = "25",
     .clamp = engine::Clamp::kBoth,
     .hint = "0–255; alpha: opaque above; edges: darker than 255 − threshold counts; default 25"},
    {.name = "tolerance", .type = T::kNumber, .minimum = 0.1, .unit = "px", .fallback = "2",
     .clamp = engine::Clamp::kBelow, .hint = "px; default 2"},
};
constexpr auto kClippingParams = joined<kClippingMembers, kTargetIdMembers>();
const engine::ParamList kClippingPath{kClippingParams};

}  // namespace

// The usage strings restate names, ranges and defaults from the parameter tables, so a change to a
// parameter has to reach both.
std::vector<engine::CommandDescriptor> fitting_rows() {
  using engine::require_selection;
  return {
      {std::nullopt, "object.fittingOptions", "Frame Fitting Options\u2026", kFittingMenu,
       "{autoFit?: bool, fitting?: none|fillProportionally|fitProportionally|fitContentToFrame|centerContent, "
       "align?: 0..8 (reference point, 4 = centre), crop?: n | [t, l, b, r] (negative adds space), ids?}",
       require_selection, cmd_object_fitting_options, true, true, {}, &kFittingOptions},
      {std::nullopt, "object.clippingPath", "Clipping Path\u2026", kClippingMenu,
       "{type?: alpha|edges (default alpha), threshold?: 0\u2013255 (alpha: opaque above; edges: darker than 255 "
       "\u2212 threshold counts; default 25), tolerance?: px (2), ids?} \u2014 traces the placed graphic and makes "
       "the outline the frame (Convert Clipping Path to Frame)",
       require_selection, cmd_object_clipping_path, true, true, {}, &kClippingPath},
  };
}

}  // namespace qw::commands::object_detail
