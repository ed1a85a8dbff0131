// "object.gradient": the gradient of the fill or the stroke of objects,
// applied as a gradient swatch (an unnamed one unless an equal swatch
// exists). Editing an unnamed gradient that nothing else uses changes that
// gradient, so a gradient edited stop by stop stays one swatch.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "colors.hpp"
#include "handlers.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/gradient.hpp"
#include "qw/commands/style/style_names.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

constexpr std::string_view kId = "object.gradient";

struct GradientRequest {
  std::vector<std::uint64_t> ids;
  bool stroke = false;
  std::optional<color::GradientKind> kind;
  std::optional<std::vector<color::GradientStop>> stops;
  bool reverse = false;
  std::optional<double> angle;
  std::optional<Point> from, to;
};

color::Gradient default_gradient() {
  color::Gradient g;
  g.stops = {{0, color::Color::rgb(1, 1, 1), 1, 0.5f}, {1, color::Color::rgb(0, 0, 0), 1, 0.5f}};
  return g;
}

const color::Gradient* gradient_of(const doc::Swatch& swatch) {
  const auto* g = std::get_if<color::SwatchGradient>(&swatch.value.value);
  return g ? &g->gradient : nullptr;
}

json::Value rounded(double v) {
  if (!std::isfinite(v)) return json::Value();
  return json::Value(std::round(v));
}

// {color, location, midpoint, opacity} of one stop, as the gradient
// commands report it.
json::Value gradient_stop_json(const color::GradientStop& stop) {
  const double location = std::round(static_cast<double>(stop.offset) * 1000.0) / 10.0;
  const color::Rgb rgb = color::convert_color_to_display_rgb(stop.color);
  auto hex = [](float c) {
    const double v = std::round(std::clamp(static_cast<double>(c), 0.0, 1.0) * 255.0);
    return static_cast<unsigned>(std::clamp(v, 0.0, 255.0));
  };
  return json::Value::object(
      {{"location", std::isfinite(location) ? json::Value(location) : json::Value()},
       {"color", fmt::format("#{:02x}{:02x}{:02x}", hex(rgb.r), hex(rgb.g), hex(rgb.b))},
       // In 32-bit floats, as the stop holds them: 0.285f × 100 is 28.5
       // there and rounds to 29, where in doubles it is 28.4999996.
       {"opacity", rounded(static_cast<double>(stop.opacity * 100.0f))},
       {"midpoint", rounded(static_cast<double>(stop.midpoint * 100.0f))}});
}

json::Value gradient_result(const std::string& name, const color::Gradient& gradient) {
  json::Array stops;
  for (const color::GradientStop& stop : gradient.stops) stops.push_back(gradient_stop_json(stop));
  return json::Value::object({{"swatch", name},
                              {"kind", gradient.kind == color::GradientKind::kRadial ? "radial" : "linear"},
                              {"stops", std::move(stops)}});
}

// The item's own space into spread space, inverted; nothing when the item
// is not on a spread or the transform does not invert.
std::optional<Transform> spread_to_item(const doc::Document& document, ItemId id) {
  auto location = doc::locate_item_by_id(document, id);
  if (!location) return std::nullopt;
  const doc::Item* item = doc::item_at(document, *location);
  if (!item) return std::nullopt;
  return item->xf.then(doc::item_parent_transform(document, *location)).invert();
}

Result<GradientRequest, CommandError> read_request(Engine& engine, const engine::DeclaredView& params) {
  GradientRequest request;
  if (auto kind = string_param(params, "kind"))
    request.kind = *kind == "radial" ? color::GradientKind::kRadial : color::GradientKind::kLinear;
  if (params.has("stops")) {
    std::vector<color::GradientStop> list;
    // Each stop's numbers come brought into their declared ranges.
    for (const json::Value& given : params.list("stops")) {
      const engine::DeclaredView stop(given);
      const json::Value* c = given.is_object() ? stop.value("color") : nullptr;
      std::optional<color::Color> colour = c ? read_color_param(*c) : std::nullopt;
      if (!colour) return fail(invalid(kId, "a stop needs a color"));
      list.push_back({static_cast<float>(stop.number("location").value_or(0) / 100.0), *colour,
                      static_cast<float>(stop.number("opacity").value_or(100) / 100.0),
                      static_cast<float>(stop.number("midpoint").value_or(50) / 100.0)});
    }
    if (list.size() < 2) return fail(invalid(kId, "a gradient needs at least two stops"));
    std::ranges::stable_sort(list, [](const auto& a, const auto& b) {
      return std::strong_order(a.offset, b.offset) < 0;
    });
    request.stops = std::move(list);
  }
  request.reverse = true_param(params, "reverse");
  // Degrees within a turn either way (1e40 was kept: no sine of it is a
  // direction).
  request.angle = engine::read_number_in_range(params, "angle", -360, 360, "\u00b0");
  request.stroke = string_param(params, "target") == "stroke";
  request.from = engine::read_point_param(params, "from");
  request.to = engine::read_point_param(params, "to");
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  request.ids = std::move(*ids);
  return request;
}

// Whether anything but the edited side of the target items names the
// swatch: another item's fill or stroke (groups included), the other side
// of a target, an object style or a colour group.
bool used_elsewhere(const doc::Document& document, std::string_view name, std::span<const std::uint64_t> targets,
                    bool stroke) {
  const auto is_target = [&](ItemId id) { return std::ranges::find(targets, id.value) != targets.end(); };
  const auto item_uses = [&](const auto& self, const doc::Item& item, std::size_t depth) -> bool {
    const bool target = is_target(item.id);
    if (item.fill->swatch == name && !(target && !stroke)) return true;
    if (item.stroke->swatch == name && !(target && stroke)) return true;
    if (const doc::Content::Group* group = item.content.group()) {
      // Deeper than any document holds: count it as used, so nothing is
      // edited under an item this walk did not see.
      if (depth > 64) return true;
      for (const doc::ItemRef& child : group->items)
        if (self(self, *child, depth + 1)) return true;
    }
    return false;
  };
  for (const auto* spreads : {&document.spreads, &document.parents})
    for (const doc::SpreadHandle& spread : *spreads)
      for (const doc::ItemRef& item : spread->items)
        if (item_uses(item_uses, *item, 0)) return true;
  for (const doc::ObjectStyle& style : document.styles->object)
    if ((style.fill && style.fill->swatch == name) || (style.stroke && style.stroke->swatch == name)) return true;
  for (const color::ColorGroup& group : document.color_groups)
    if (std::ranges::find(group.swatches, name) != group.swatches.end()) return true;
  return false;
}

// Each target's fill or stroke given the gradient asked for, in a copy of
// the document: its own unnamed gradient edited in place, an equal
// gradient swatch reused, or a new one added.
CommandResult apply_object_gradient(Engine& engine, const GradientRequest& request) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  json::Value result;
  for (std::uint64_t id : request.ids) {
    auto item = doc::item_by_id(document, ItemId{id});
    if (!item) continue;
    const std::string present = request.stroke ? (*item)->stroke->swatch : (*item)->fill->swatch;
    const color::Gradient* current = nullptr;
    if (const doc::Swatch* swatch = doc::swatch_by_name(document, present)) current = gradient_of(*swatch);
    color::Gradient gradient = current ? *current : default_gradient();
    if (request.kind) gradient.kind = *request.kind;
    if (request.stops) gradient.stops = *request.stops;
    if (request.reverse) color::reverse_gradient(gradient.stops);

    std::string name;
    doc::Swatch* own = nullptr;
    if (current && *current != gradient)
      if (auto swatch = std::ranges::find_if(document.swatches, [&](const doc::Swatch& s) { return s.name == present; });
          swatch != document.swatches.end() && swatch->hidden && !swatch->named && !swatch->locked &&
          !used_elsewhere(document, present, request.ids, request.stroke))
        own = &*swatch;
    if (current && *current == gradient) {
      name = present;
    } else if (own) {
      std::get<color::SwatchGradient>(own->value.value).gradient = gradient;
      name = present;
    } else {
      auto equal = std::ranges::find_if(document.swatches, [&](const doc::Swatch& s) {
        const color::Gradient* g = gradient_of(s);
        return g && *g == gradient;
      });
      if (equal != document.swatches.end()) {
        name = equal->name;
      } else {
        name = unique_swatch_name(document.swatches, "Gradient");
        document.swatches.push_back({name, {color::SwatchGradient{gradient}}, false, false, true});
      }
    }
    const std::optional<Transform> inverse = spread_to_item(document, ItemId{id});
    doc::Item* target = doc::item_by_id_mut(document, ItemId{id});
    auto apply = [&](auto& paint) {
      paint->swatch = name;
      paint->tint = 1.0f;
      if (request.angle) {
        paint->gradient_angle = request.angle;
        paint->gradient_vector.reset();
      }
      if (request.from && request.to && inverse) {
        const Point a = inverse->apply(*request.from), b = inverse->apply(*request.to);
        if (std::hypot(b.x - a.x, b.y - a.y) > 1e-6) paint->gradient_vector = doc::PointPair{a, b};
      }
    };
    if (request.stroke)
      apply(target->stroke);
    else
      apply(target->fill);
    if (result.is_null()) result = gradient_result(name, gradient);
  }
  commit(engine, *edit);
  return result;
}

}  // namespace

CommandResult cmd_object_gradient(Engine& engine, const engine::DeclaredView& params) {
  auto request = read_request(engine, params);
  if (!request) return fail(request.error());
  return apply_object_gradient(engine, *request);
}

}  // namespace qw::commands
