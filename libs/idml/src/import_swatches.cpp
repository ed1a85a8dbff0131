// Colours, tints, inks, gradients and colour groups of an IDML package
// made into the document's swatches; references to swatches resolved by
// the self references recorded here.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_set>

#include <fmt/format.h>

#include "import_context.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/swatches.hpp"
#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

// A fraction in single precision; one that overflows takes the fallback.
float to_fraction(double percent, float fallback) {
  // A percentage becomes a fraction, so 50 gives 0.5. A finite double such as 1e300 turns infinite
  // in single precision and yields the fallback.
  const auto f = static_cast<float>(percent / 100);
  return std::isfinite(f) ? f : fallback;
}

// Checks the components of whichever colour form is held. The last branch serves the gray form,
// which has k alone.
bool finite_color(const color::Color& c) {
  return std::visit(
      [](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, color::ColorRgb>)
          return std::isfinite(v.r) && std::isfinite(v.g) && std::isfinite(v.b);
        else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, color::ColorCmyk>)
          return std::isfinite(v.c) && std::isfinite(v.m) && std::isfinite(v.y) && std::isfinite(v.k);
        else
          return std::isfinite(v.k);
      },
      c.value);
}

std::optional<color::Color> read_color_value_unchecked(const IdmlElement& e);

// A colour whose components overflow single precision is no colour.
std::optional<color::Color> read_color_value(const IdmlElement& e) {
  // Conversion and range check are kept apart so that all the returns of the unchecked reader pass
  // through the same test.
  auto c = read_color_value_unchecked(e);
  if (c && !finite_color(*c)) return std::nullopt;
  return c;
}

std::optional<color::Color> read_color_value_unchecked(const IdmlElement& e) {
  // A missing or unreadable ColorValue becomes an empty list, which the size checks below then
  // turn into no colour.
  auto numbers = element_attr(e, "ColorValue").and_then([](std::string_view t) { return read_finite_number_list(t); });
  std::vector<double> n = numbers.value_or(std::vector<double>{});
  std::string_view space = raw_attr(e, "Space");
  // RGB components are scaled from 0 to 255 down to 0 to 1: "255 0 51" gives 1, 0 and 0.2. Numbers
  // after the third are ignored.
  if (space == "RGB") {
    if (n.size() < 3) return std::nullopt;
    return color::Color::rgb(static_cast<float>(n[0] / 255), static_cast<float>(n[1] / 255),
                             static_cast<float>(n[2] / 255));
  }
  // Lab is converted through XYZ and stored as RGB, so the Lab form is not kept. For "50 0 0", fy
  // is 66/116, about 0.569, and fx and fz equal it; the cube is about 0.184, which gives x 0.178,
  // y 0.184 and z 0.152.
  if (space == "LAB") {
    if (n.size() < 3) return std::nullopt;
    const float l = static_cast<float>(n[0]), a = static_cast<float>(n[1]), b = static_cast<float>(n[2]);
    const float fy = (l + 16.0f) / 116.0f, fx = fy + a / 500.0f, fz = fy - b / 200.0f;
    auto f_inv = [](float f) {
      const float f3 = f * f * f;
      // The cube does not hold for dark values, so a straight line takes over below the threshold.
      return f3 > 0.008856452f ? f3 : (116.0f * f - 16.0f) / 903.2963f;
    };
    const float x = 0.96422f * f_inv(fx);
    // Y is derived from l directly. The limit near 8 is the same crossover as in f_inv: at l = 8,
    // fy is 24/116, whose cube is about 0.00886.
    const float y = l > 8.0000014f ? fy * fy * fy : l / 903.2963f;
    const float z = 0.82521f * f_inv(fz);
    const color::Rgb rgb = color::xyz_to_display_rgb(color::Xyz{x, y, z});
    return color::Color::rgb(rgb.r, rgb.g, rgb.b);
  }
  // Any space other than RGB and LAB is read as four CMYK percentages, and fewer than four numbers
  // give no colour.
  if (n.size() < 4) return std::nullopt;
  return color::Color::cmyk(static_cast<float>(n[0] / 100), static_cast<float>(n[1] / 100),
                            static_cast<float>(n[2] / 100), static_cast<float>(n[3] / 100));
}

// A hidden element counts as unnamed even if it has a name. The placeholder is matched exactly, so
// "$ID/" followed by more text is still a name.
bool unnamed(const IdmlElement& e) {
  auto name = element_attr(e, "Name");
  return raw_attr(e, "Visible") == "false" || !name || name->empty() || *name == "$ID/";
}

// A swatch that has not joined ctx.swatches yet. Its Self is kept beside it because sorting by
// colour group and recording the final name both need it.
struct LocalSwatch {
  std::string self;
  color::Swatch swatch;
};

// "{name} {n}" with the smallest n from 2 that no name in `taken` has.
std::string unique_name(const std::string& name, const std::unordered_set<std::string>& taken) {
  // With "Red" and "Red 2" taken, "Red" becomes "Red 3". The result is not added to the set, so a
  // caller naming several swatches must insert it before the next call.
  if (!taken.contains(name)) return name;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{} {}", name, n);
    if (!taken.contains(candidate)) return candidate;
  }
}

// A snapshot: swatches added to the list afterwards are not in the set.
std::unordered_set<std::string> swatch_names(const std::vector<color::Swatch>& swatches) {
  std::unordered_set<std::string> out;
  for (const auto& s : swatches) out.insert(s.name);
  return out;
}

long round_half_away(double v) { return std::lround(v); }

// Builds a name from the values, with halves rounded away from zero: RGB 1, 0.5, 0 gives 127.5 for
// green and so "R=255 G=128 B=0".
std::string color_value_name(const color::Color& c) {
  if (const auto* rgb = std::get_if<color::ColorRgb>(&c.value))
    return fmt::format("R={} G={} B={}", round_half_away(rgb->r * 255.0), round_half_away(rgb->g * 255.0),
                       round_half_away(rgb->b * 255.0));
  if (const auto* cmyk = std::get_if<color::ColorCmyk>(&c.value))
    return color::cmyk_value_name(cmyk->c, cmyk->m, cmyk->y, cmyk->k);
  return fmt::format("K={}", round_half_away(std::get<color::ColorGray>(c.value).k * 100.0));
}

}  // namespace

// This lookup can change the context: the first reference to an unnamed gradient or colour may add
// a swatch to ctx.swatches. Code that holds references or iterators into that list must not keep
// them across a call.
std::string resolve_swatch_ref(IdmlImportContext& ctx, std::string_view text) {
  const std::string key(text);
  // Recorded names come first, so a repeated reference returns the same swatch instead of creating
  // another.
  if (auto name = lookup_ref_name(ctx.swatch_names, key)) return std::move(*name);
  if (text.empty() || text == "n") return "[None]";
  // The gradient leaves the pending map and becomes a real swatch. With "Gradient" already in
  // ctx.swatches, the next one is called "Gradient 2"; the name mapping then answers later
  // references to the same Self.
  if (auto pending = ctx.pending_gradients.find(key); pending != ctx.pending_gradients.end()) {
    color::Swatch swatch = std::move(pending->second);
    ctx.pending_gradients.erase(pending);
    swatch.name = unique_name(swatch.name, swatch_names(ctx.swatches));
    insert_name_mapping(ctx.swatch_names, key, swatch.name);
    std::string name = swatch.name;
    ctx.swatches.push_back(std::move(swatch));
    return name;
  }
  if (auto colour = ctx.unnamed_colors.find(key); colour != ctx.unnamed_colors.end()) {
    std::string name = color_value_name(colour->second);
    // A swatch that already has the value-derived name is reused, so two unnamed colours whose
    // values round to the same name share one swatch. The entry stays in unnamed_colors, where
    // stop_color also looks.
    const bool exists = std::any_of(ctx.swatches.begin(), ctx.swatches.end(),
                                    [&](const color::Swatch& s) { return s.name == name; });
    if (!exists) {
      color::Swatch s;
      s.name = name;
      s.value.value = color::SwatchColor{colour->second, color::ColorType::kProcess};
      ctx.swatches.push_back(std::move(s));
    }
    insert_name_mapping(ctx.swatch_names, key, name);
    return name;
  }
  // An unknown reference is not an error; it reads as no swatch.
  return "[None]";
}

namespace {

// An unnamed colour (or the registration colour) under its Self: swatch
// references resolve to it without a swatch of its own. A later colour of
// the same Self replaces an earlier one.
void register_unnamed_color(IdmlImportContext& ctx, std::string self, const color::Color& colour) {
  ctx.unnamed_colors.insert_or_assign(std::move(self), colour);
}

// An unnamed gradient under its Self, becoming a swatch only when something
// refers to it; a later one of the same Self replaces an earlier one.
void register_pending_gradient(IdmlImportContext& ctx, std::string self, color::Swatch gradient) {
  ctx.pending_gradients.insert_or_assign(std::move(self), std::move(gradient));
}

// The colours: the paper's, the unnamed ones (kept for the gradients and
// items that name them) and the swatches.
void import_colors(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements, std::vector<LocalSwatch>& local) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Color") continue;
    auto self = element_attr(e, "Self");
    if (!self) continue;
    auto colour = read_color_value(e);
    if (!colour) continue;
    // These two make no swatch from the package's values; stop_color has fixed values for them.
    if (*self == "Color/Registration" || *self == "Color/Black") continue;
    if (*self == "Color/Paper") {
      color::Color paper = *colour;
      // CMYK paper with no ink at all is stored as RGB white; other paper colours are kept as
      // read.
      if (const auto* c = std::get_if<color::ColorCmyk>(&paper.value); c && c->c == 0 && c->m == 0 && c->y == 0 && c->k == 0)
        paper = color::Color::rgb(1, 1, 1);
      // Paper changes the value of a swatch already in ctx.swatches and adds none, so without a
      // paper swatch there the colour has no effect.
      for (auto& s : ctx.swatches)
        if (s.name == color::kSwatchPaper) s.value.value = color::SwatchPaper{paper};
      continue;
    }
    // Colours of these kinds get no swatch yet; resolve_swatch_ref makes one if an item or a tint
    // refers to them.
    if (unnamed(e) || raw_attr(e, "Model") == "Registration") {
      register_unnamed_color(ctx, std::string(*self), *colour);
      continue;
    }
    LocalSwatch ls;
    ls.self = std::string(*self);
    ls.swatch.name = std::string(raw_attr(e, "Name"));
    const auto type = raw_attr(e, "Model") == "Spot" ? color::ColorType::kSpot : color::ColorType::kProcess;
    ls.swatch.value.value = color::SwatchColor{*colour, type};
    // A name starting with "C=" or "R=" has the form of a name made from colour values, so the
    // swatch is not marked as named.
    ls.swatch.named = !(ls.swatch.name.size() >= 2 &&
                        (ls.swatch.name.starts_with("C=") || ls.swatch.name.starts_with("R=")));
    // Recorded at once because import_tints resolves base colours through this map, before
    // import_swatches settles the final names.
    insert_name_mapping(ctx.swatch_names, ls.self, ls.swatch.name);
    local.push_back(std::move(ls));
  }
}

void import_tints(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements, std::vector<LocalSwatch>& local) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Tint") continue;
    auto self = element_attr(e, "Self");
    if (!self) continue;
    auto base_ref = element_attr(e, "BaseColor");
    // Needs the colours recorded first. An unnamed base colour becomes a swatch at this point, and
    // a tint without BaseColor is based on "[Black]".
    std::string base = base_ref ? resolve_swatch_ref(ctx, *base_ref) : std::string("[Black]");
    const double tint = attr_or_property_finite(e, "TintValue").value_or(100);
    auto name = element_attr(e, "Name");
    LocalSwatch ls;
    ls.self = std::string(*self);
    // A tint without a usable name is called after its base and value, for example "[Black] 50%".
    ls.swatch.name = name && !name->empty() && *name != "$ID/" ? std::string(*name)
                                                                : fmt::format("{} {}%", base, format_xml_number(tint));
    // TintValue 50 is stored as 0.5; without the attribute the tint is 100 and so 1.
    ls.swatch.value.value = color::SwatchTint{base, to_fraction(tint, 1.0f)};
    ls.swatch.named = true;
    insert_name_mapping(ctx.swatch_names, ls.self, ls.swatch.name);
    local.push_back(std::move(ls));
  }
}

void import_stroke_styles(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    const std::string_view kind = element_local_name(e);
    if (kind != "DashedStrokeStyle" && kind != "DottedStrokeStyle" && kind != "StripedStrokeStyle") continue;
    auto self = element_attr(e, "Self");
    auto name = element_attr(e, "Name");
    if (!self || !name) continue;
    doc::StrokeStyleDef def;
    def.name = std::string(*name);
    if (kind == "DashedStrokeStyle") {
      // An unreadable dash list gives a dashed style with an empty pattern rather than dropping
      // the style, so its name still exists.
      def.kind = doc::StrokeType::dashed(read_finite_number_list(raw_attr(e, "DashArray")).value_or(std::vector<double>{}));
    } else if (kind == "DottedStrokeStyle") {
      def.kind = doc::StrokeType::of(doc::StrokeKind::kDotted);
    } else {
      const auto n = read_finite_number_list(raw_attr(e, "StripeArray")).value_or(std::vector<double>{});
      std::vector<doc::StrokeBand> bands;
      // The numbers are pairs of start and end in percent, stored as start and width: 0, 25, 75,
      // 100 gives bands at 0 and 0.75, both 0.25 wide. An odd number at the end is ignored.
      for (std::size_t i = 0; i + 1 < n.size(); i += 2) bands.push_back({n[i] / 100, (n[i + 1] - n[i]) / 100});
      def.kind = doc::StrokeType::stripes(std::move(bands));
    }
    ctx.stroke_styles.push_back(std::move(def));
  }
}

// The inks printed as process colours and the inks' aliases.
void import_inks(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Ink") continue;
    auto name = element_attr(e, "Name");
    // The four process inks and names starting with "$ID/" are left out, so neither conversion nor
    // an alias is recorded for them.
    if (!name || name->starts_with("$ID/") || *name == "Process Cyan" || *name == "Process Magenta" ||
        *name == "Process Yellow" || *name == "Process Black")
      continue;
    if (raw_attr(e, "ConvertToProcess") == "true") ctx.inks.to_process.emplace_back(*name);
    std::string_view alias = raw_attr(e, "AliasInkName");
    // An ink that is its own alias is not recorded. An ink may appear in both lists, as the two
    // settings are read independently.
    if (!alias.empty() && alias != *name && !alias.starts_with("$ID/"))
      ctx.inks.aliases.emplace_back(std::string(*name), std::string(alias));
  }
}

// The colour a gradient stop names: an unnamed colour, one of the fixed
// swatches, or a colour or tint of the package's; black where none is.
color::Color stop_color(const IdmlImportContext& ctx, const std::vector<LocalSwatch>& local, std::string_view ref) {
  color::Color color = color::Color::rgb(0, 0, 0);
  // The context is const here: unlike resolve_swatch_ref, a gradient stop takes the colour value
  // and creates no swatch for an unnamed colour.
  if (auto u = ctx.unnamed_colors.find(std::string(ref)); u != ctx.unnamed_colors.end()) {
    color = u->second;
  } else if (ref == "Color/Registration") {
    color = color::Color::cmyk(1, 1, 1, 1);
  } else if (ref == "Color/Black") {
    color = color::Color::cmyk(0, 0, 0, 1);
  } else if (ref == "Color/Paper") {
    color = color::Color::rgb(1, 1, 1);
  } else {
    for (const auto& ls : local) {
      if (ls.self != ref) continue;
      if (const auto* c = std::get_if<color::SwatchColor>(&ls.swatch.value.value)) {
        color = c->color;
      } else if (const auto* t = std::get_if<color::SwatchTint>(&ls.swatch.value.value)) {
        // A tint names its base by swatch name, and that base may be a fixed swatch or one still
        // waiting in local, so both lists are joined for the lookup.
        std::vector<color::Swatch> all = ctx.swatches;
        for (const auto& l : local) all.push_back(l.swatch);
        color = color::resolve_swatch_color(all, t->base, t->tint).value_or(color::Color::rgb(0, 0, 0));
      }
      // The first swatch with this Self decides. If it is neither a colour nor a tint, the colour
      // stays black.
      break;
    }
  }
  return color;
}

// The gradients: unnamed ones wait for the items that name them.
void import_gradients(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements, std::vector<LocalSwatch>& local) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Gradient") continue;
    auto self = element_attr(e, "Self");
    if (!self) continue;
    color::Gradient g;
    for (const IdmlElement* stop_e : e.elements()) {
      if (element_local_name(*stop_e) != "GradientStop") continue;
      color::GradientStop stop;
      stop.color = stop_color(ctx, local, raw_attr(*stop_e, "StopColor"));
      // Location is a percentage, so 25 becomes offset 0.25; an absent one puts the stop at 0.
      stop.offset = to_fraction(attr_or_property_finite(*stop_e, "Location").value_or(0), 0.0f);
      // A midpoint lies between two stops, and g.stops stores it on the earlier one. For stops at
      // 0 and 100, a Midpoint of 30 on the second sets 0.3 on the first; a Midpoint on the first
      // stop has no earlier stop and is ignored.
      if (auto mid = attr_or_property_finite(*stop_e, "Midpoint"); mid && !g.stops.empty())
        g.stops.back().midpoint = to_fraction(*mid, 0.5f);
      g.stops.push_back(stop);
    }
    // Every type other than "Radial" is read as linear.
    g.kind = raw_attr(e, "Type") == "Radial" ? color::GradientKind::kRadial : color::GradientKind::kLinear;
    color::Swatch swatch;
    swatch.value.value = color::SwatchGradient{std::move(g)};
    if (unnamed(e)) {
      // A provisional name; resolve_swatch_ref makes it unique once something refers to the
      // gradient.
      swatch.name = "Gradient";
      register_pending_gradient(ctx, std::string(*self), std::move(swatch));
      continue;
    }
    swatch.name = std::string(raw_attr(e, "Name"));
    swatch.named = true;
    insert_name_mapping(ctx.swatch_names, std::string(*self), swatch.name);
    local.push_back({std::string(*self), std::move(swatch)});
  }
}

// Every SwatchItemRef of every ColorGroupSwatch of every ColorGroup (the
// root group's included), in document order.
std::vector<std::string> collect_color_group_swatch_refs(const std::vector<IdmlElement>& elements) {
  // Holds raw Self references rather than names, because sorting compares them with
  // LocalSwatch::self.
  std::vector<std::string> order;
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "ColorGroup") continue;
    for (const IdmlElement* m : collect_named_children(e, "ColorGroupSwatch"))
      if (auto ref = element_attr(*m, "SwatchItemRef")) order.emplace_back(*ref);
  }
  return order;
}

// The names the map gives for the SwatchItemRef of each child of that local
// name, in document order; references it does not know are left out.
std::vector<std::string> collect_name_list(const std::vector<const IdmlElement*>& children, std::string_view name,
                                           const std::unordered_map<std::string, std::string>& names) {
  std::vector<std::string> out;
  for (const IdmlElement* child : children)
    if (element_local_name(*child) == name)
      if (auto ref = element_attr(*child, "SwatchItemRef"))
        if (auto found = lookup_ref_name(names, *ref)) out.push_back(std::move(*found));
  return out;
}

// The names of the swatches a colour group holds, in its order.
std::vector<std::string> read_color_group_swatch_names(const IdmlElement& group, const IdmlImportContext& ctx) {
  return collect_name_list(group.elements(), "ColorGroupSwatch", ctx.swatch_names);
}

// The swatches in the order of the colour groups, when the package gives one.
void sort_by_color_groups(const std::vector<IdmlElement>& elements, std::vector<LocalSwatch>& local) {
  const std::vector<std::string> order = collect_color_group_swatch_refs(elements);
  if (!order.empty()) {
    std::unordered_map<std::string, std::size_t> rank;
    // If several groups list a swatch, its first mention sets the rank, since try_emplace keeps
    // the earlier entry.
    for (std::size_t i = 0; i < order.size(); ++i) rank.try_emplace(order[i], i);
    auto rank_of = [&](const LocalSwatch& s) {
      auto f = rank.find(s.self);
      // Swatches that no group mentions rank after all the others.
      return f == rank.end() ? order.size() : f->second;
    };
    // The sort must be stable to keep unmentioned swatches in import order. With group order c, a
    // and swatches a, b, c, the ranks are 1, 2, 0 and the result is c, a, b.
    std::stable_sort(local.begin(), local.end(),
                     [&](const LocalSwatch& a, const LocalSwatch& b) { return rank_of(a) < rank_of(b); });
  }
}

// The colour groups other than the root one, with the swatches they name.
void import_color_groups(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    // The root group is not imported as a group, though its references still count for the swatch
    // order.
    if (element_local_name(e) != "ColorGroup" || raw_attr(e, "IsRootColorGroup") == "true") continue;
    color::ColorGroup group;
    auto name = element_attr(e, "Name");
    group.name = name ? std::string(*name) : std::string("Color Group");
    // Stores names, not references, so this must run after the final swatch names are recorded.
    group.swatches = read_color_group_swatch_names(e, ctx);
    ctx.color_groups.push_back(std::move(group));
  }
}

}  // namespace

void import_swatches(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  std::vector<LocalSwatch> local;
  // The order of these calls matters: tints look up colours by reference, and gradient stops look
  // in local for both colours and tints.
  import_colors(ctx, elements, local);
  import_tints(ctx, elements, local);
  import_stroke_styles(ctx, elements);
  import_inks(ctx, elements);
  import_gradients(ctx, elements, local);
  sort_by_color_groups(elements, local);
  // Taken after the imports above, so it includes the swatches that resolving tint bases may have
  // added.
  auto taken = swatch_names(ctx.swatches);
  for (auto& ls : local) {
    // Names are made unique in sorted order, so of two swatches called "Red" the one placed first
    // keeps the name and the other becomes "Red 2". The final name is recorded under the Self, and
    // inserting it into taken guards the next round.
    ls.swatch.name = unique_name(ls.swatch.name, taken);
    insert_name_mapping(ctx.swatch_names, ls.self, ls.swatch.name);
    taken.insert(ls.swatch.name);
    ctx.swatches.push_back(std::move(ls.swatch));
  }
  import_color_groups(ctx, elements);
}

}  // namespace qw::idml
