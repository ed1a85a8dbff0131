// Colour parameters, unnamed colours and "object.color".
#include "colors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "handlers.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/swatches.hpp"
#include "qw/commands/style/style_names.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/engine/text_attrs.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

// A component is kept in 32 bits and must stay finite there: 1e40 would not.
bool fits_single(std::span<const double> components) {
  return std::ranges::all_of(components, [](double c) { return json::finite_f32(c).has_value(); });
}

}  // namespace

namespace {

// The ranges of a colour's numbers in each notation a caller may write: the
// document form's components are fractions (1 is 100 %), an [r, g, b]
// array is 0..1 or 0..255, a {c, m, y, k} object percentages.
struct ComponentRange {
  double minimum, maximum;
  std::string_view notation;
};
constexpr ComponentRange kModelComponents{0, 1, "a fraction"};
constexpr ComponentRange kRgbComponents{0, 255, "0..1 or 0..255"};
constexpr ComponentRange kCmykComponents{0, 100, "a percentage"};

std::optional<std::string> component_out_of_range(std::string_view name, const json::Value& n,
                                                  const ComponentRange& range) {
  if (!n.is_number()) return std::nullopt;
  const double v = *n.get_f64();
  if (std::isfinite(v) && v >= range.minimum && v <= range.maximum) return std::nullopt;
  return fmt::format("`{}` must be from {} to {} ({}), not {}", name, range.minimum, range.maximum, range.notation,
                     json::to_compact(n).value_or("?"));
}

// The first number of a colour parameter outside its notation's range.
std::optional<std::string> color_param_out_of_range(const json::Value& value) {
  if (const json::Array* a = value.as_array()) {
    for (std::size_t i = 0; i < a->size() && i < 3; ++i)
      if (auto why = component_out_of_range(std::string_view("rgb").substr(i, 1), (*a)[i], kRgbComponents)) return why;
  } else if (const json::Object* o = value.as_object()) {
    const ComponentRange& range = o->contains("model") ? kModelComponents : kCmykComponents;
    for (const json::Member& m : *o)
      if (m.key != "model")
        if (auto why = component_out_of_range(m.key, m.value, range)) return why;
  }
  return std::nullopt;
}

}  // namespace

Result<color::Color, std::string> read_color_param_checked(const json::Value& value) {
  if (std::optional<std::string> why = color_param_out_of_range(value)) return fail(std::move(*why));
  // The document form has a reader of its own, whose reason is worth more
  // than "bad color" to whoever wrote {"model": "Gray"}.
  if (const json::Object* o = value.as_object(); o && o->contains("model")) {
    auto decoded = json::read_from_value<color::Color>(value);
    if (!decoded) return fail(decoded.error().message);
    return *decoded;
  }
  if (auto color = read_color_param(value)) return *color;
  return fail(std::string());
}

std::optional<color::Color> read_color_param(const json::Value& value) {
  if (const std::string* text = value.as_string()) {
    const std::string_view trimmed = trim_ascii_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return color::parse_color_text(trimmed);
  }
  if (const json::Array* a = value.as_array()) {
    if (a->size() < 3 || !(*a)[0].is_number() || !(*a)[1].is_number() || !(*a)[2].is_number()) return std::nullopt;
    double c[3] = {*(*a)[0].get_f64(), *(*a)[1].get_f64(), *(*a)[2].get_f64()};
    if (c[0] > 1 || c[1] > 1 || c[2] > 1)
      for (double& v : c) v /= 255.0;
    if (!fits_single(c)) return std::nullopt;
    return color::Color::rgb(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  }
  if (const json::Object* o = value.as_object()) {
    if (o->contains("model")) {
      auto decoded = json::read_from_value<color::Color>(value);
      if (!decoded) return std::nullopt;
      return *decoded;
    }
    double v[4];
    const char* keys[] = {"c", "m", "y", "k"};
    for (int i = 0; i < 4; ++i) {
      const json::Value* n = o->find(keys[i]);
      if (!n || !n->is_number()) return std::nullopt;
      v[i] = *n->get_f64() / 100.0;
    }
    if (!fits_single(v)) return std::nullopt;
    return color::Color::cmyk(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                              static_cast<float>(v[3]));
  }
  return std::nullopt;
}

std::string color_value_name(const color::Color& color) {
  if (const auto* c = color.as_cmyk()) return color::cmyk_value_name(c->c, c->m, c->y, c->k);
  const color::Rgb rgb = color::convert_color_to_display_rgb(color);
  auto channel = [](float v) { return std::round(static_cast<double>(v) * 255.0); };
  return fmt::format("R={} G={} B={}", channel(rgb.r), channel(rgb.g), channel(rgb.b));
}

std::string find_or_add_color_swatch(doc::Document& document, const color::Color& color) {
  for (const doc::Swatch& swatch : document.swatches) {
    const auto* value = std::get_if<color::SwatchColor>(&swatch.value.value);
    // Exact equality: a NaN component never matches.
    if (value && value->color_type == color::ColorType::kProcess && value->color == color) return swatch.name;
  }
  std::string name = unique_swatch_name(document.swatches, color_value_name(color));
  document.swatches.push_back({name, {color::SwatchColor{color, color::ColorType::kProcess}}, false, false, true});
  return name;
}

void set_item_color_swatch(doc::Document& document, const std::vector<std::uint64_t>& ids, const std::string& swatch,
                           bool stroke) {
  for (std::uint64_t id : ids) {
    doc::Item* item = doc::item_by_id_mut(document, ItemId{id});
    if (!item) continue;
    if (stroke) {
      item->stroke->swatch = swatch;
      item->stroke->tint = 1.0f;
    } else {
      item->fill->swatch = swatch;
      item->fill->tint = 1.0f;
    }
  }
}

engine::CommandResult apply_object_color_2(Engine& engine, const ObjectColorRequest& request) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::string name = find_or_add_color_swatch(edit->document, request.color);
  set_item_color_swatch(edit->document, request.ids, name, request.stroke);
  if (!request.caret) {
    doc::CharAttrs attrs;
    if (request.stroke) {
      attrs.stroke = name;
      attrs.stroke_tint = 1.0f;
    } else {
      attrs.fill = name;
      attrs.fill_tint = 1.0f;
    }
    engine::apply_char_attrs_to_ranges(edit->document, request.ranges, attrs, {});
  }
  commit(engine, *edit);
  return json::Value::object({{"swatch", std::move(name)}});
}

engine::CommandResult apply_color_to_selection(Engine& engine, const color::Color& color, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "object.color";
  const bool stroke = string_param(params, "target") == "stroke";
  bool text_route = false;
  if (!params.value("ids") && !params.value("id")) {
    if (true_param(params, "text")) {
      text_route = true;
    } else {
      const engine::DocumentSlot* slot = engine::active_slot(engine);
      if (!slot) return fail(CommandError::no_active_document());
      text_route = slot->selection.text || slot->selection.cells;
    }
  }
  std::vector<std::uint64_t> ids;
  std::vector<TextRange> ranges;
  if (text_route) {
    ranges = engine::collect_selected_text_ranges(engine);
    if (ranges.empty()) return fail(invalid(kId, "select the text to colour"));
  } else {
    auto resolved = engine::resolve_target_ids(engine, params);
    if (!resolved) return fail(resolved.error());
    ids = std::move(*resolved);
  }
  const bool caret = ranges.size() == 1 && ranges.front().start >= ranges.front().end;
  auto applied = apply_object_color_2(engine, {color, std::move(ids), stroke, caret, std::move(ranges)});
  if (!applied) return applied;
  if (caret) {
    // At an insertion point the colour waits for the next text typed.
    const json::Value* swatch = applied->find("swatch");
    const std::string name(swatch ? swatch->get_string().value_or("") : "");
    json::Value attrs = stroke ? json::Value::object({{"stroke", name}, {"strokeTint", 1.0}})
                               : json::Value::object({{"fill", name}, {"fillTint", 1.0}});
    auto typed = engine::run_type_char(engine, engine::DeclaredView(attrs));
    if (!typed) return fail(typed.error());
  }
  return applied;
}

CommandResult cmd_object_color(Engine& engine, const engine::DeclaredView& view) {
  const json::Value* given = view.value("color");
  if (!given) return fail(invalid("object.color", "missing or bad color"));
  auto color = read_color_param_checked(*given);
  if (!color) return fail(invalid("object.color", with_reason("missing or bad color", color.error())));
  return apply_color_to_selection(engine, *color, view);
}

}  // namespace qw::commands
