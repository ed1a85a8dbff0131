// Page items: frames, shapes, lines and groups with their transforms,
// geometry, paint, effects, text frame settings and wrap; placed graphics
// with their links.
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"
#include "qw/images/png_encode.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

using namespace std::string_view_literals;

// Three rows of three from the top left, so index 4 is the centre, the value write_frame_fitting
// treats as the default alignment.
constexpr std::string_view kAnchorPoints[] = {"TopLeftAnchor",     "TopCenterAnchor",  "TopRightAnchor",
                                              "LeftCenterAnchor",  "CenterAnchor",     "RightCenterAnchor",
                                              "BottomLeftAnchor",  "BottomCenterAnchor", "BottomRightAnchor"};

// Turns an enum's number into its IDML name. The table must follow the enum's order, and a number
// past the end gives the last name: 7 in a table of four reads entry 3.
template <std::size_t N>
std::string_view pick(std::size_t i, const std::string_view (&names)[N]) {
  return names[std::min(i, N - 1)];
}

std::string_view arrowhead_name(doc::Arrowhead a) {
  static constexpr std::string_view kNames[] = {
      "None",           "SimpleWideArrowHead", "SimpleArrowHead",      "TriangleArrowHead",
      "TriangleWideArrowHead", "BarbedArrowHead", "CurvedArrowHead", "CircleArrowHead",
      "CircleSolidArrowHead",  "SquareArrowHead", "SquareSolidArrowHead", "BarArrowHead"};
  return pick(static_cast<std::size_t>(a), kNames);
}

// An effect element switched on, with its colour and opacity.
XmlElement applied_effect(const ExportContext& ctx, XmlElement t, std::string_view name, std::string_view color,
                          float opacity) {
  XmlElement e = append_element(t, name);
  set_attr(e, "Applied", "true");
  set_attr(e, "EffectColor", swatch_ref(ctx, color));
  set_attr(e, "Opacity", pct(opacity));
  return e;
}

// The element is a handle passed by value, so the attributes land in the tree the caller is
// building.
void set_numbers(XmlElement e, std::initializer_list<std::pair<std::string_view, double>> values) {
  for (const auto& [name, value] : values) set_attr(e, name, num(value));
}

// The glows, inner shadow, satin, bevel and emboss and the gradient and
// directional feathers, as the import reads them back.
void write_soft_effects(const ExportContext& ctx, XmlElement t, const doc::Effects& fx) {
  // Each effect is written only when it is on; one that is off leaves no element. The caller has
  // already made sure that at least one of them is on.
  if (const doc::InnerShadow& s = fx.inner_shadow; s.on) {
    XmlElement e = applied_effect(ctx, t, "InnerShadowSetting", s.color, s.opacity);
    set_numbers(e, {{"Angle", s.angle}, {"Distance", s.distance}, {"Size", s.size}, {"ChokeAmount", s.choke}});
    set_attr(e, "UseGlobalLight", flag(s.global_light));
  }
  if (const doc::OuterGlow& g = fx.outer_glow; g.on)
    set_numbers(applied_effect(ctx, t, "OuterGlowSetting", g.color, g.opacity), {{"Size", g.size}, {"Spread", g.spread}});
  if (const doc::InnerGlow& g = fx.inner_glow; g.on) {
    XmlElement e = applied_effect(ctx, t, "InnerGlowSetting", g.color, g.opacity);
    set_numbers(e, {{"Size", g.size}, {"Choke", g.choke}});
    set_attr(e, "Source", g.center ? "CenterSourced" : "EdgeSourced");
  }
  if (const doc::Bevel& b = fx.bevel; b.on) {
    // A bevel has a highlight and a shadow, each with its own colour and opacity, so it can't go
    // through applied_effect, which writes a single pair. Style and direction are constants.
    XmlElement e = append_element(t, "BevelAndEmbossSetting");
    set_attr(e, "Applied", "true");
    set_attr(e, "Style", "InnerBevel");
    set_attr(e, "Direction", "Up");
    set_numbers(e, {{"Size", b.size}, {"Depth", b.depth}, {"Angle", b.angle}});
    set_attr(e, "UseGlobalLight", flag(b.global_light));
    set_attr(e, "HighlightColor", swatch_ref(ctx, b.highlight));
    set_attr(e, "HighlightOpacity", pct(b.highlight_opacity));
    set_attr(e, "ShadowColor", swatch_ref(ctx, b.shadow));
    set_attr(e, "ShadowOpacity", pct(b.shadow_opacity));
  }
  if (const doc::Satin& s = fx.satin; s.on) {
    XmlElement e = applied_effect(ctx, t, "SatinSetting", s.color, s.opacity);
    set_numbers(e, {{"Angle", s.angle}, {"Distance", s.distance}, {"Size", s.size}});
    set_attr(e, "InvertEffect", flag(s.invert));
  }
  if (const doc::DirectionalFeather& d = fx.directional_feather; d.on) {
    XmlElement e = append_element(t, "DirectionalFeatherSetting");
    set_attr(e, "Applied", "true");
    set_numbers(e, {{"TopWidth", d.widths.top}, {"LeftWidth", d.widths.left}, {"BottomWidth", d.widths.bottom},
                    {"RightWidth", d.widths.right}});
  }
  if (const doc::GradientFeather& g = fx.gradient_feather; g.on) {
    XmlElement e = append_element(t, "GradientFeatherSetting");
    set_attr(e, "Applied", "true");
    set_attr(e, "Type", g.radial ? "Radial" : "Linear");
    set_attr(e, "Angle", num(g.angle));
    // The vector adds the start and length, while the angle comes from the feather's own field
    // whether or not there is a vector. A vector from (0, 0) to (3, 4) gives a length of 5.
    if (g.vector) {
      const double dx = g.vector->end.x - g.vector->start.x, dy = g.vector->end.y - g.vector->start.y;
      set_attr(e, "GradientStart", format_xml_point(g.vector->start.x, g.vector->start.y));
      set_attr(e, "Length", num(std::sqrt(dx * dx + dy * dy)));
    }
    // The feather's two opacities become stops at the two ends of the range, locations 0 and 100.
    for (const auto& [location, opacity] : {std::pair{0.0, g.start}, std::pair{100.0, g.end}}) {
      XmlElement stop = append_element(e, "OpacityGradientStop");
      set_attr(stop, "Opacity", pct(opacity));
      set_attr(stop, "Location", num(location));
    }
  }
}

// The word passed in completes the attribute names, so "Fill" gives GradientFillStart. A vector
// takes precedence over a stored angle, and with neither of them nothing is written.
void write_gradient(XmlElement e, std::string_view what, const std::optional<doc::PointPair>& vector,
                    const std::optional<double>& angle) {
  if (vector) {
    double dx = vector->end.x - vector->start.x;
    double dy = vector->end.y - vector->start.y;
    set_attr(e, fmt::format("Gradient{}Start", what), format_xml_point(vector->start.x, vector->start.y));
    set_attr(e, fmt::format("Gradient{}Length", what), num(std::sqrt(dx * dx + dy * dy)));
    // Page y grows downwards while the angle is counted anticlockwise, hence the negated dy. A
    // vector from (0, 0) to (10, -10) points up and to the right and gives 45 degrees.
    set_attr(e, fmt::format("Gradient{}Angle", what), num(std::atan2(-dy, dx) * 57.29577951308232));
  } else if (angle) {
    set_attr(e, fmt::format("Gradient{}Angle", what), num(*angle));
  }
}

// Names each of a path's four anchors by where it stands, so that a corner's settings follow it
// when the path starts elsewhere. Anchors (0, 10), (0, 0), (20, 0), (20, 10) have their centre at
// (10, 5) and give BottomLeft, TopLeft, TopRight, BottomRight. A path without exactly four anchors
// in its first subpath gets the fixed clockwise order from the top left.
std::array<std::string, 4> corner_names(const geom::PathData& path) {
  std::array<std::string, 4> names{"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
  if (path.subpaths.empty() || path.subpaths.front().anchors.size() != 4) return names;
  auto bounds = geom::compute_path_data_bounds(path);
  if (!bounds) return names;
  const double cx = (bounds->x0 + bounds->x1) / 2, cy = (bounds->y0 + bounds->y1) / 2;
  std::array<std::string, 4> found;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& p = path.subpaths.front().anchors[k].p;
    found[k] = std::string(p.y < cy ? "Top" : "Bottom") + (p.x < cx ? "Left" : "Right");
    // Two anchors in the same quarter would write the same attribute twice, so the fixed order is
    // used. The diamond (5, 0), (10, 5), (5, 10), (0, 5) does this: its second and third anchors
    // both come out as BottomRight.
    for (std::size_t j = 0; j < k; ++j)
      if (found[j] == found[k]) return names;
  }
  return found;
}

// Adds up the segment lengths of all the subpaths, curves included. write_text_path uses it as the
// far end of the text's run.
double path_length(const geom::PathData& path) {
  geom::CurvePath bez;
  for (const auto& sub : path.subpaths) geom::append_subpath_to_bez_path(sub, bez);
  double total = 0;
  for (const auto& s : geom::build_path_segments(bez)) total += s.length;
  return total;
}

std::string_view element_name(const doc::Item& item) {
  using S = doc::Shape;
  // Indexed by the shape's number, so the order must follow doc::Shape. Different shapes can share
  // an element name.
  static constexpr std::string_view kByShape[] = {"Rectangle", "Oval", "Polygon", "GraphicLine", "Polygon", "Rectangle"};
  const auto shape = static_cast<std::size_t>(item.shape);
  // The content decides before the shape does: text without a path is a TextFrame whatever its
  // outline, while text on a path takes the name of the shape that carries it. A group with a
  // shape of its own is named after that shape and not "Group", which is why the writers below
  // test the name and not the content.
  switch (item.content.kind()) {
    case doc::ContentKind::kText:
      if (!item.content.text()->options->path) return "TextFrame";
      return item.shape == S::kGroup ? "Polygon" : kByShape[shape];
    case doc::ContentKind::kGroup: return item.shape == S::kGroup ? "Group" : kByShape[shape];
    // Shape numbers beyond the table fall back to its last entry, Rectangle.
    default: return kByShape[std::min<std::size_t>(shape, 5)];
  }
}

}  // namespace

// The order a, b, c, d, e, f puts the translation last. Page items and placed graphics share this
// form.
std::string format_item_transform(const Transform& xf) {
  return fmt::format("{} {} {} {} {} {}", num(xf.a), num(xf.b), num(xf.c), num(xf.d), num(xf.e), num(xf.f));
}

void write_stroke_attributes(const ExportContext& ctx, XmlElement e, const doc::Stroke& s) {
  set_attr(e, "StrokeColor", swatch_ref(ctx, s.swatch));
  // A stroke without a colour gets weight 0 even if the item stores one. The negated comparison
  // also turns a negative weight or a NaN into 0.
  set_attr(e, "StrokeWeight", num(s.swatch == "[None]" || !(s.weight > 0) ? 0.0 : s.weight));
  set_attr(e, "StrokeTint", pct(s.tint));
  set_attr(e, "StrokeType", stroke_type_reference(s.type));
  // The three small tables here follow the order of their enums, and the index is held to 2 so
  // that an out-of-range value picks the last name and doesn't read past the array.
  set_attr(e, "StrokeAlignment",
           std::array{"CenterAlignment"sv, "InsideAlignment"sv, "OutsideAlignment"sv}[std::min<std::size_t>(
               static_cast<std::size_t>(s.align), 2)]);
  set_attr(e, "EndCap",
           std::array{"ButtEndCap"sv, "RoundEndCap"sv, "ProjectingEndCap"sv}[std::min<std::size_t>(
               static_cast<std::size_t>(s.cap), 2)]);
  set_attr(e, "EndJoin",
           std::array{"MiterEndJoin"sv, "RoundEndJoin"sv, "BevelEndJoin"sv}[std::min<std::size_t>(
               static_cast<std::size_t>(s.join), 2)]);
  set_attr(e, "MiterLimit", num(s.miter_limit));
  // The start of the path is the left end in IDML and its end is the right one.
  set_attr(e, "LeftLineEnd", arrowhead_name(s.start));
  set_attr(e, "RightLineEnd", arrowhead_name(s.end));
  set_attr(e, "GapColor", swatch_ref(ctx, s.gap_swatch));
  set_attr(e, "GapTint", pct(s.gap_tint));
  set_attr(e, "OverprintStroke", flag(s.overprint));
  set_attr(e, "OverprintGap", flag(s.gap_overprint));
}

// The column rule's colour arrives as a finished reference because this function has no export
// context to resolve a swatch with.
XmlElement write_text_frame_preference(XmlElement parent, const doc::TextFrameOptions& o,
                                       std::string_view column_rule_ref) {
  XmlElement e = append_element(parent, "TextFramePreference");
  // Zero columns are written as one.
  set_attr(e, "TextColumnCount", dec(o.columns == 0 ? 1 : o.columns));
  set_attr(e, "TextColumnGutter", num(o.gutter));
  // Two flags carry the column kind. Both are false for a kind that is neither fixed nor flexible.
  set_attr(e, "UseFixedColumnWidth", flag(o.columns_kind == doc::ColumnsKind::kFixedWidth));
  set_attr(e, "UseFlexibleColumnWidth", flag(o.columns_kind == doc::ColumnsKind::kFlexibleWidth));
  set_attr(e, "VerticalBalanceColumns", flag(o.balance_columns));
  static constexpr std::string_view kBaselines[] = {"AscentOffset", "CapHeight",   "LeadingOffset",
                                                    "XHeight",      "FixedHeight", "EmboxHeight"};
  set_attr(e, "FirstBaselineOffset", pick(static_cast<std::size_t>(o.first_baseline), kBaselines));
  set_attr(e, "MinimumFirstBaselineOffset", num(o.first_baseline_min));
  static constexpr std::string_view kVj[] = {"TopAlign", "CenterAlign", "BottomAlign", "JustifyAlign"};
  set_attr(e, "VerticalJustification", pick(static_cast<std::size_t>(o.vertical_justification), kVj));
  set_attr(e, "VerticalThreshold", num(o.vj_paragraph_spacing_limit));
  set_attr(e, "IgnoreWrap", flag(o.ignore_wrap));
  static constexpr std::string_view kAutoSize[] = {"Off", "HeightOnly", "WidthOnly", "HeightAndWidth",
                                                   "HeightAndWidthProportionally"};
  set_attr(e, "AutoSizingType", pick(static_cast<std::size_t>(o.auto_size), kAutoSize));
  static constexpr std::string_view kRefPoints[] = {"TopLeftPoint",    "TopCenterPoint",   "TopRightPoint",
                                                    "LeftCenterPoint", "CenterPoint",      "RightCenterPoint",
                                                    "BottomLeftPoint", "BottomCenterPoint", "BottomRightPoint"};
  set_attr(e, "AutoSizingReferencePoint", pick(o.auto_size_ref, kRefPoints));
  if (o.column_width > 0) set_attr(e, "TextColumnFixedWidth", num(o.column_width));
  // The rule's attributes are left out when all its settings are at their defaults. A rule that is
  // switched off but has, say, a changed weight is still written, so that the weight is kept.
  const bool default_rule = !o.column_rule && o.column_rule_weight == 1 && o.column_rule_color == "[Black]" &&
                            o.column_rule_tint == 1 && o.column_rule_offset == 0 && o.column_rule_top_inset == 0 &&
                            o.column_rule_bottom_inset == 0;
  if (!default_rule) {
    set_attr(e, "ColumnRuleOverride", flag(o.column_rule));
    set_attr(e, "ColumnRuleStrokeWidth", num(o.column_rule_weight));
    set_attr(e, "ColumnRuleStrokeColor", column_rule_ref);
    set_attr(e, "ColumnRuleStrokeTint", pct(o.column_rule_tint));
    set_attr(e, "ColumnRuleOffset", num(o.column_rule_offset));
    set_attr(e, "ColumnRuleTopInset", num(o.column_rule_top_inset));
    set_attr(e, "ColumnRuleBottomInset", num(o.column_rule_bottom_inset));
    // The model has no separate field read here for the link between the two insets; equal values
    // are written as linked.
    set_attr(e, "ColumnRuleInsetChainOverride", flag(o.column_rule_top_inset == o.column_rule_bottom_inset));
  }
  XmlElement inset = append_element(append_element(e, "Properties"), "InsetSpacing");
  set_attr(inset, "type", "list");
  // The list has no names for its entries, so their order carries the meaning: top, left, bottom,
  // right.
  for (double v : {o.inset.top, o.inset.left, o.inset.bottom, o.inset.right})
    append_typed(inset, "ListItem", "unit", num(v));
  return e;
}

namespace {

// The item's own attributes: its name and links, where it stands, its
// layer and states, its object style, transform, fill and stroke.
void write_item_attributes(ExportContext& ctx, XmlElement e, const doc::Item& item, const Transform& xf,
                           std::string_view name) {
  const bool is_group = name == "Group";
  const auto* text = item.content.text();
  set_attr(e, "Self", u_ref(item.id.value));
  if (item.extras->overrides) set_attr(e, "OverriddenPageItem", u_ref(item.extras->overrides->value));
  if (name == "TextFrame") {
    // The text pointer can be used without a check, as element_name returns "TextFrame" for text
    // content alone.
    set_attr(e, "ParentStory", u_ref(text->story.value));
    // A frame that is not in the chain map keeps empty links and gets "n", meaning none, on both
    // sides, the same as the open ends of a thread.
    FrameLinks links;
    if (auto it = ctx.frame_chain.find(item.id.value); it != ctx.frame_chain.end()) links = it->second;
    set_attr(e, "PreviousTextFrame", links.previous ? u_ref(*links.previous) : std::string("n"));
    set_attr(e, "NextTextFrame", links.next ? u_ref(*links.next) : std::string("n"));
  }
  if (!is_group) {
    // Text on a path counts as text here too. Content that is neither text nor graphic stays
    // unassigned, including a group that is named after its shape.
    std::string_view type = "Unassigned";
    if (text)
      type = "TextType";
    else if (item.content.graphic())
      type = "GraphicType";
    set_attr(e, "ContentType", type);
  }
  set_attr(e, "Name", item.name.empty() ? std::string("$ID/") : *item.name);
  set_attr(e, "ItemLayer", u_ref(item.layer.value));
  set_attr(e, "Visible", flag(!item.hidden));
  set_attr(e, "Locked", flag(item.locked));
  set_attr(e, "Nonprinting", flag(item.nonprinting));
  // An item without an object style refers to "[None]", so that the reference is not built from an
  // empty name.
  set_attr(e, "AppliedObjectStyle",
           format_idml_ref("ObjectStyle", kObjectStyleNames, item.object_style.empty() ? "[None]" : item.object_style));
  set_attr(e, "ItemTransform", format_item_transform(xf));
  set_attr(e, "FillColor", swatch_ref(ctx, item.fill->swatch));
  set_attr(e, "FillTint", pct(item.fill->tint));
  set_attr(e, "OverprintFill", flag(item.fill->overprint));
  write_gradient(e, "Fill", item.fill->gradient_vector, item.fill->gradient_angle);
  write_gradient(e, "Stroke", item.stroke->gradient_vector, item.stroke->gradient_angle);
  write_stroke_attributes(ctx, e, item.stroke);
}

// Each corner's shape and radius, where any corner has one.
void write_corner_options(XmlElement e, const doc::Item& item) {
  const auto& corners = item.extras->corners->corners;
  bool any_corner = false;
  // A corner counts when it has both a shape and a positive size. Once one corner does, all four
  // are written, the plain ones as they are stored.
  for (const auto& c : corners) any_corner = any_corner || (c.shape != geom::CornerShape::kNone && c.size > 0);
  if (!any_corner) return;
  static constexpr std::string_view kShapes[] = {"None",        "RoundedCorner", "InverseRoundedCorner",
                                                 "InsetCorner", "BevelCorner",   "FancyCorner"};
  // Corner k belongs to anchor k of the path, and the names come from the anchors' positions, so
  // the two lists are walked with one index.
  auto names = corner_names(item.path);
  for (std::size_t k = 0; k < 4; ++k) {
    set_attr(e, names[k] + "CornerOption", pick(static_cast<std::size_t>(corners[k].shape), kShapes));
    set_attr(e, names[k] + "CornerRadius", num(corners[k].size));
  }
}

// The item's path, each subpath's anchors with their handles.
void write_path_geometry(XmlElement e, const geom::PathData& path) {
  // A path without a single anchor adds no Properties element. If some subpath has anchors, the
  // empty ones among the others still get an element with an empty point array.
  bool has_anchor = false;
  for (const auto& sub : path.subpaths) has_anchor = has_anchor || !sub.anchors.empty();
  if (!has_anchor) return;
  XmlElement geometry = append_element(append_element(e, "Properties"), "PathGeometry");
  for (const auto& sub : path.subpaths) {
    XmlElement g = append_element(geometry, "GeometryPathType");
    set_attr(g, "PathOpen", flag(!sub.closed));
    XmlElement points = append_element(g, "PathPointArray");
    for (const auto& a : sub.anchors) {
      XmlElement p = append_element(points, "PathPointType");
      set_attr(p, "Anchor", format_xml_point(a.p.x, a.p.y));
      // The handle that arrives at the anchor is the left direction and the one that leaves it is
      // the right; swapping them would bend the curves the wrong way.
      set_attr(p, "LeftDirection", format_xml_point(a.in.x, a.in.y));
      set_attr(p, "RightDirection", format_xml_point(a.out.x, a.out.y));
    }
  }
}

// The text on the item's path and how it follows the path.
void write_text_path(XmlElement e, const doc::Item& item, const doc::TextFrame& text) {
  // The caller has to check that the text has a path, since the optional is read here without a
  // test.
  const auto& path = *text.options->path;
  XmlElement tp = append_element(e, "TextPath");
  // The text path's id is the item's own with a suffix, so it differs from the item's without
  // taking a new id from the context.
  set_attr(tp, "Self", u_ref(item.id.value) + "tp");
  set_attr(tp, "ParentStory", u_ref(text.story.value));
  // Text on a path is written unthreaded, with no frame before or after it.
  set_attr(tp, "PreviousTextFrame", "n");
  set_attr(tp, "NextTextFrame", "n");
  set_attr(tp, "PathEffect", "RainbowPathEffect");
  set_attr(tp, "PathAlignment", "CenterPathAlignment");
  static constexpr std::string_view kAlign[] = {"BaselineAlignment", "AscenderAlignment", "DescenderAlignment",
                                                "CenterAlignment"};
  set_attr(tp, "TextAlignment", pick(static_cast<std::size_t>(path.align), kAlign));
  set_attr(tp, "FlipPathEffect", path.flip ? "Flipped" : "NotFlipped");
  set_attr(tp, "StartBracket", num(path.start));
  // An end beyond the path is pulled back to its length, and a missing end means the whole path.
  // On a path 200 long, an end of 250 or none gives 200, and an end of 120 stays 120.
  const double length = path_length(item.path);
  set_attr(tp, "EndBracket", num(path.end ? std::min(*path.end, length) : length));
}

// Opacity, blending, the drop shadow, the feather and the other effects,
// where the item has any.
void write_transparency(const ExportContext& ctx, XmlElement e, const doc::Item& item) {
  const auto& shadow = item.extras->effects->drop_shadow;
  const double feather = item.extras->effects->feather;
  const doc::Effects& fx = item.extras->effects;
  const bool soft = fx.inner_shadow.on || fx.outer_glow.on || fx.inner_glow.on || fx.bevel.on || fx.satin.on ||
                    fx.gradient_feather.on || fx.directional_feather.on;
  // With full opacity, normal blending and no effect there is no element at all. Any one of them
  // being set brings in the blending settings as well, so a shadow alone also writes the opacity.
  if (!(item.opacity < 1 || item.blend != doc::BlendMode::kNormal || shadow.on || feather > 0 || soft)) return;
  XmlElement t = append_element(e, "TransparencySetting");
  XmlElement blending = append_element(t, "BlendingSetting");
  set_attr(blending, "BlendMode", doc::enum_name(item.blend));
  set_attr(blending, "Opacity", pct(item.opacity));
  if (shadow.on) {
    // With the global light on, the document's angle replaces the shadow's own. The factor turns
    // degrees into radians.
    const double angle = (shadow.global_light ? ctx.document.settings.global_light : shadow.angle) *
                         0.017453292519943295;
    XmlElement s = append_element(t, "DropShadowSetting");
    set_attr(s, "Mode", "Drop");
    // The angle says where the light comes from and the shadow falls on the other side, with y
    // growing downwards. At 120 degrees and distance 10 the offsets are x 5 and y about 8.66:
    // right and down, from a light at the upper left.
    set_attr(s, "XOffset", num(-shadow.distance * std::cos(angle)));
    set_attr(s, "YOffset", num(shadow.distance * std::sin(angle)));
    set_attr(s, "Size", num(shadow.size));
    set_attr(s, "Spread", num(shadow.spread));
    set_attr(s, "Opacity", pct(shadow.opacity));
    set_attr(s, "EffectColor", swatch_ref(ctx, shadow.color));
  }
  if (feather > 0) {
    XmlElement f = append_element(t, "FeatherSetting");
    set_attr(f, "Mode", "Standard");
    set_attr(f, "Width", num(feather));
  }
  if (soft) write_soft_effects(ctx, t, fx);
}

// The text frame's options and its own baseline grid.
void write_text_frame_options(const ExportContext& ctx, XmlElement e, const doc::TextFrame& text) {
  // The rule colour is resolved to a swatch reference here, where the context is at hand.
  write_text_frame_preference(e, text.options, swatch_ref(ctx, text.options->column_rule_color));
  // The grid element appears just for frames with a grid of their own.
  if (const auto& grid = text.options->baseline_grid) {
    XmlElement g = append_element(e, "BaselineFrameGridOption");
    set_attr(g, "UseCustomBaselineFrameGrid", "true");
    set_attr(g, "StartingOffsetForBaselineFrameGrid", num(grid->start));
    set_attr(g, "BaselineFrameGridIncrement", num(grid->increment));
  }
}

void write_text_wrap(XmlElement e, const doc::TextWrap& wrap_options) {
  // The element is written even when the mode is "None", so the side and offsets of a wrap that is
  // switched off are kept.
  XmlElement wrap = append_element(e, "TextWrapPreference");
  set_attr(wrap, "Inverse", flag(wrap_options.invert));
  set_attr(wrap, "ApplyToMasterPageOnly", "false");
  static constexpr std::string_view kSides[] = {"BothSides",         "RightSide",         "LeftSide",
                                                "SideTowardsSpine",  "SideAwayFromSpine", "LargestArea"};
  set_attr(wrap, "TextWrapSide", pick(static_cast<std::size_t>(wrap_options.side), kSides));
  static constexpr std::string_view kModes[] = {"None", "BoundingBoxTextWrap", "Contour", "JumpObjectTextWrap",
                                                "NextColumnTextWrap"};
  set_attr(wrap, "TextWrapMode", pick(static_cast<std::size_t>(wrap_options.mode), kModes));
  XmlElement offset = append_element(append_element(wrap, "Properties"), "TextWrapOffset");
  set_attr(offset, "Top", num(wrap_options.offsets.top));
  set_attr(offset, "Left", num(wrap_options.offsets.left));
  set_attr(offset, "Bottom", num(wrap_options.offsets.bottom));
  set_attr(offset, "Right", num(wrap_options.offsets.right));
}

// How the graphic sits in its frame, where that is not the default.
void write_frame_fitting(XmlElement e, const doc::Graphic& graphic) {
  const auto& crop = graphic.crop;
  // The default is no crop, no automatic fitting and alignment 4, the centre entry of
  // kAnchorPoints. A difference in any one of these writes the whole set.
  const bool default_fit = crop.top == 0 && crop.left == 0 && crop.bottom == 0 && crop.right == 0 &&
                           graphic.auto_fit == doc::Fitting::kNone && graphic.fit_align == 4;
  if (default_fit) return;
  XmlElement f = append_element(e, "FrameFittingOption");
  set_attr(f, "AutoFit", flag(graphic.auto_fit != doc::Fitting::kNone));
  set_attr(f, "TopCrop", num(crop.top));
  set_attr(f, "LeftCrop", num(crop.left));
  set_attr(f, "BottomCrop", num(crop.bottom));
  set_attr(f, "RightCrop", num(crop.right));
  static constexpr std::string_view kFitting[] = {"None", "FillProportionally", "Proportionally",
                                                  "ContentToFrame", "CenterContent"};
  set_attr(f, "FittingOnEmptyFrame", pick(static_cast<std::size_t>(graphic.auto_fit), kFitting));
  set_attr(f, "FittingAlignment", pick(graphic.fit_align, kAnchorPoints));
}

}  // namespace

// Writes one item and, for a group, its members inside it. The transform is passed in apart from
// the item, so a caller can place it differently from its stored one; members are written with
// their own. The new element is returned so that the caller can add to it.
XmlElement write_page_item(ExportContext& ctx, XmlElement parent, const doc::Item& item, const Transform& xf) {
  const std::string_view name = element_name(item);
  const auto* text = item.content.text();
  XmlElement e = append_element(parent, name);
  write_item_attributes(ctx, e, item, xf, name);
  write_corner_options(e, item);
  // A true group has no outline to write; a group named after its shape has one and gets it.
  if (name != "Group") write_path_geometry(e, item.path);
  if (text && text->options->path) write_text_path(e, item, *text);
  write_transparency(ctx, e, item);
  if (text) write_text_frame_options(ctx, e, *text);
  write_text_wrap(e, item.extras->wrap);
  // The depth is counted in the context, which the nested calls share, and goes back down after
  // the members. At kMaxItemDepth the group's element is still written, but without its members,
  // which ends the recursion.
  if (const auto* group = item.content.group(); group && ctx.item_depth < doc::kMaxItemDepth) {
    ++ctx.item_depth;
    for (const auto& member : group->items) write_page_item(ctx, e, *member, member->xf);
    --ctx.item_depth;
  }
  if (const auto* graphic = item.content.graphic()) {
    write_frame_fitting(e, *graphic);
    // A graphic whose asset is not in the document keeps its frame and fitting, but gets no
    // picture element.
    auto asset = ctx.document.assets.find(graphic->asset);
    if (asset != ctx.document.assets.end()) write_placed_graphic(ctx, e, *asset->second, *graphic);
  }
  return e;
}

// Encodes as Base64 in lines of 19 groups, which is 76 characters for 57 input bytes. Line breaks
// stand between lines and none follows the last.
std::string encode_base64_lines(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Room for the whole groups, the line breaks and one padded group. For 58 bytes that is 76 + 1 +
  // 4 = 81, the exact length of the result.
  out.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 + 4);
  std::size_t group = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3, ++group) {
    if (group > 0 && group % 19 == 0) out += '\n';
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    // The last group may have one or two bytes. Missing bytes count as zero bits and their
    // characters become "=", so the single byte "M" gives "TQ==".
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::string link_resource_uri(const doc::Asset& asset) {
  // Without a link the asset's name stands in for a path, as it is and without escaping.
  if (!asset.link) return "file:" + asset.name;
  const std::string& link = *asset.link;
  // A link with a colon counts as a URI and is returned unchanged, unless it begins with a slash
  // or has the colon second, as a drive letter does. So "C:\pics\a b.png" is taken as a path and
  // becomes "file:C:/pics/a%20b.png".
  if (link.find(':') != std::string::npos && !link.starts_with('/') && !(link.size() >= 2 && link[1] == ':'))
    return link;
  std::string out = "file:";
  for (char c : link) {
    switch (c) {
      case '\\': out += '/'; break;
      case ' ': out += "%20"; break;
      // A bare "#" would begin a fragment and a bare "%" an escape, so both are escaped:
      // "100%#1.png" becomes "100%25%231.png".
      case '#': out += "%23"; break;
      case '%': out += "%25"; break;
      default: out += c;
    }
  }
  return out;
}

XmlElement write_placed_graphic(ExportContext& ctx, XmlElement parent, const doc::Asset& asset,
                                const doc::Graphic& graphic) {
  const bool pdf = asset.mime == "application/pdf";
  XmlElement e = append_element(parent, pdf ? "PDF" : "Image");
  // The graphic takes its id here and its link takes another further down, so each placed graphic
  // uses two ids in this order.
  set_attr(e, "Self", u_ref(ctx.new_id()));
  const double w = graphic.size.width, h = graphic.size.height;
  // The picture's own resolution (its pixels over its size at 100 %) and
  // the one it has on the page, scaled by its transform.
  std::optional<Point> ppi;
  // Sizes are in points, 72 to the inch: 600 pixels across 144 points are 300 ppi. Without pixel
  // counts or with an empty size both resolutions are left out.
  if (asset.pixels && w > 0 && h > 0) {
    ppi = Point{asset.pixels->first * 72.0 / w, asset.pixels->second * 72.0 / h};
    set_attr(e, "ActualPpi", format_xml_point(ppi->x, ppi->y));
    // The lengths of the matrix's two axis vectors give the scale even when the graphic is
    // rotated. At half size a 300 ppi picture has an effective 600.
    const double sx = std::hypot(graphic.xf.a, graphic.xf.b), sy = std::hypot(graphic.xf.c, graphic.xf.d);
    // A scale of zero, or one so small that the division overflows, leaves out the effective
    // resolution alone.
    if (sx > 0 && sy > 0 && std::isfinite(ppi->x / sx) && std::isfinite(ppi->y / sy))
      set_attr(e, "EffectivePpi", format_xml_point(ppi->x / sx, ppi->y / sy));
  }
  set_attr(e, "ItemTransform", format_item_transform(graphic.xf));
  const auto& data = *asset.data;
  // An asset without a link has no file to refer to, so its data goes into the package whatever
  // the setting says. A linked one is embedded only on request, and empty data never is.
  const bool embedded = !data.empty() && (ctx.embed_images || !asset.link);
  XmlElement props = append_element(e, "Properties");
  // An embedded PNG states the resolution written here, which readers that
  // size a picture by its own resolution go by; one that states none they
  // take at the screen's.
  std::optional<std::vector<std::uint8_t>> stated;
  if (embedded && ppi && asset.mime == "image/png") stated = images::set_png_resolution(data, ppi->x, ppi->y);
  // When no restated PNG was produced, the asset's own bytes are written unchanged.
  if (embedded) append_cdata(append_element(props, "Contents"), encode_base64_lines(stated ? *stated : data));
  XmlElement bounds = append_element(props, "GraphicBounds");
  set_attr(bounds, "Left", "0");
  set_attr(bounds, "Top", "0");
  set_attr(bounds, "Right", num(w));
  set_attr(bounds, "Bottom", num(h));

  // PNG is the name for any type not matched below, so a new image type needs a branch of its own
  // here.
  std::string_view format = "Portable Network Graphics (PNG)";
  if (pdf)
    format = "Adobe Portable Document Format (PDF)";
  else if (asset.mime == "image/jpeg")
    format = "JPEG";
  else if (asset.mime == "image/tiff")
    format = "TIFF";
  else if (asset.mime == "image/gif")
    format = "GIF";
  XmlElement link = append_element(e, "Link");
  set_attr(link, "Self", u_ref(ctx.new_id()));
  set_attr(link, "AssetURL", "$ID/");
  set_attr(link, "AssetID", "$ID/");
  set_attr(link, "LinkResourceURI", link_resource_uri(asset));
  set_attr(link, "LinkResourceFormat", fmt::format("$ID/{}", format));
  // The state has to agree with whether Contents was written above, so both go by the same flag.
  set_attr(link, "StoredState", embedded ? "Embedded" : "Normal");
  set_attr(link, "LinkClassID", "35906");
  set_attr(link, "LinkClientID", "257");
  set_attr(link, "LinkResourceModified", "false");
  set_attr(link, "LinkObjectModified", "false");
  set_attr(link, "ShowInUI", "true");
  set_attr(link, "CanEmbed", "true");
  set_attr(link, "CanUnembed", "true");
  set_attr(link, "CanPackage", "true");
  set_attr(link, "ImportPolicy", "NoAutoImport");
  set_attr(link, "ExportPolicy", "NoAutoExport");
  // The asset counts its pages from 0 and IDML from 1, so a stored 2 is written as 3. The first
  // page gets no element.
  if (pdf && asset.page && *asset.page != 0) {
    XmlElement attr = append_element(e, "PDFAttribute");
    // Adding one to the largest value would wrap round to 0, so it is kept as it is.
    const std::uint32_t page = *asset.page == UINT32_MAX ? UINT32_MAX : *asset.page + 1;
    set_attr(attr, "PageNumber", dec(page));
  }
  return e;
}

}  // namespace qw::idml
