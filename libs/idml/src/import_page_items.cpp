// Page items read into items: geometry, transform, flags, object style,
// fill, stroke, corners, transparency, wrap and content (a text frame, text
// on a path, a placed graphic or a group), and the threading of text
// frames into each story's frame order.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/sniff.hpp"

namespace qw::idml {
namespace {

std::optional<doc::Shape> shape_of(std::string_view name) {
  if (name == "Rectangle" || name == "TextFrame") return doc::Shape::kRectangle;
  if (name == "Oval") return doc::Shape::kOval;
  if (name == "Polygon") return doc::Shape::kPolygon;
  if (name == "GraphicLine") return doc::Shape::kGraphicLine;
  if (name == "Group") return doc::Shape::kGroup;
  return std::nullopt;
}

Transform read_item_transform(const IdmlElement& e) {
  auto n = element_attr(e, "ItemTransform").and_then([](std::string_view t) { return read_finite_number_list(t); });
  if (n && n->size() == 6) return {(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
  return Transform::identity();
}

std::optional<Point> read_point(const IdmlElement& e, std::string_view name) {
  auto n = element_attr(e, name).and_then([](std::string_view t) { return read_finite_number_list(t); });
  if (!n || n->size() < 2) return std::nullopt;
  return Point{(*n)[0], (*n)[1]};
}

geom::PathData read_path(const IdmlElement& e) {
  geom::PathData path;
  const IdmlElement* geometry = find_property_element(e, "PathGeometry");
  if (!geometry) return path;
  // Some writers drop the "Type" of the path's element names
  // (GeometryPath, PathPoint); what they hold is the same, so they are read
  // alike rather than leaving the item without a shape.
  auto named = [](const IdmlElement& x, std::string_view name) {
    const std::string_view n = element_local_name(x);
    return n == name || (n.size() + 4 == name.size() && name.starts_with(n) && name.ends_with("Type"));
  };
  for (const IdmlElement* g : geometry->elements()) {
    if (!named(*g, "GeometryPathType")) continue;
    geom::SubPath sub;
    sub.closed = raw_attr(*g, "PathOpen") != "true";
    const IdmlElement* points = find_child(*g, "PathPointArray");
    if (!points) continue;
    for (const IdmlElement* p : points->elements()) {
      if (!named(*p, "PathPointType")) continue;
      auto anchor = read_point(*p, "Anchor");
      if (!anchor) continue;
      sub.anchors.push_back(geom::build_anchor_from_handles(*anchor, read_point(*p, "LeftDirection").value_or(*anchor),
                                                            read_point(*p, "RightDirection").value_or(*anchor)));
    }
    if (!sub.anchors.empty()) path.subpaths.push_back(std::move(sub));
  }
  return path;
}

std::optional<doc::PointPair> gradient_vector(const IdmlElement& e, std::string_view start_name,
                                              std::string_view length_name, std::optional<double> angle) {
  auto start = attr_or_property(e, start_name).and_then([](const std::string& t) { return read_finite_number_list(t); });
  auto length = attr_or_property_finite(e, length_name);
  if (!start || start->size() != 2 || !length || !(*length > 0)) return std::nullopt;
  const double theta = angle.value_or(0) * 0.017453292519943295;
  const Point s{(*start)[0], (*start)[1]};
  return doc::PointPair{s, {s.x + *length * std::cos(theta), s.y - *length * std::sin(theta)}};
}

void read_paint(IdmlImportContext& ctx, const IdmlElement& e, doc::Item& item) {
  if (auto v = item_or_style_attr(ctx, e, "FillColor")) item.fill->swatch = resolve_swatch_ref(ctx, *v);
  // The tint is read as written: a value with blanks around it is no number.
  if (auto t = item_or_style_attr(ctx, e, "FillTint"); t && *t == trim_ascii_space(*t))
    if (auto v = parse_xml_f64(*t)) item.fill->tint = idml_tint(*v);
  item.fill->overprint = item_or_style_attr(ctx, e, "OverprintFill") == "true";
  auto fill_angle = attr_or_property_finite(e, "GradientFillAngle");
  if (fill_angle && *fill_angle != 0) item.fill->gradient_angle = *fill_angle;
  item.fill->gradient_vector = gradient_vector(e, "GradientFillStart", "GradientFillLength", fill_angle);
  item.stroke = read_stroke_attributes(ctx, e, true);
  if (!(item.stroke->weight > 0)) {
    item.stroke->swatch = "[None]";
    item.stroke->weight = 1;
  }
  auto stroke_angle = attr_or_property_finite(e, "GradientStrokeAngle");
  if (stroke_angle && *stroke_angle != 0) item.stroke->gradient_angle = *stroke_angle;
  item.stroke->gradient_vector = gradient_vector(e, "GradientStrokeStart", "GradientStrokeLength", stroke_angle);
  if (auto corners = read_corner_options(ctx, e, item.path)) item.extras.mut().corners = *corners;
}

// The transparency settings of an object and of its object styles, the
// object's own first: each effect is taken from the first that writes it,
// so a style's effect holds until the object sets that effect itself.
using TransparencySources = std::vector<const IdmlElement*>;

TransparencySources transparency_sources(const IdmlImportContext& ctx, const IdmlElement& e) {
  TransparencySources out;
  for (const IdmlElement* s : item_and_object_styles(ctx, e))
    if (const IdmlElement* t = find_child(*s, "TransparencySetting")) out.push_back(t);
  return out;
}

// The first of the settings' elements of that name.
const IdmlElement* effect_element(const TransparencySources& ts, std::string_view name) {
  for (const IdmlElement* t : ts)
    if (const IdmlElement* e = find_child(*t, name)) return e;
  return nullptr;
}

// An effect element that is switched on: "Applied" true.
const IdmlElement* applied_effect(const TransparencySources& ts, std::string_view name) {
  const IdmlElement* e = effect_element(ts, name);
  return e && raw_attr(*e, "Applied") == "true" ? e : nullptr;
}

float effect_opacity(const IdmlElement& e, std::string_view name, double fallback) {
  const double v = attr_or_property_f64(e, name).value_or(fallback) / 100;
  return static_cast<float>(std::isnan(v) ? fallback / 100 : std::clamp(v, 0.0, 1.0));
}

std::string effect_color(IdmlImportContext& ctx, const IdmlElement& e, std::string_view name, std::string_view fallback) {
  return element_attr(e, name).transform([&](std::string_view v) { return resolve_swatch_ref(ctx, v); })
      .value_or(std::string(fallback));
}

// The glows, the inner shadow, satin, bevel and emboss and the gradient and
// directional feathers of the object; the renderer draws each of them, and
// the PDF export draws items with such effects as pictures.
void read_soft_effects(IdmlImportContext& ctx, const TransparencySources& t, doc::Item& item) {
  // Worked on apart and set where it differs, so an item without such
  // effects keeps sharing the default ones.
  doc::Effects fx = *item.extras->effects;
  auto number = [](const IdmlElement& e, std::string_view name, double fallback) {
    const double v = attr_or_property_f64(e, name).value_or(fallback);
    return std::isfinite(v) ? v : fallback;
  };
  // Colour, opacity and size, read alike by the glows, shadows and satin.
  struct Common {
    std::string color;
    float opacity;
    double size;
  };
  auto common = [&](const IdmlElement& e, std::string_view color, double opacity) {
    return Common{effect_color(ctx, e, "EffectColor", color), effect_opacity(e, "Opacity", opacity),
                  number(e, "Size", 7)};
  };
  if (const IdmlElement* e = applied_effect(t, "OuterGlowSetting")) {
    auto [color, opacity, size] = common(*e, "[Black]", 75);
    fx.outer_glow = doc::OuterGlow{true, color, opacity, size, number(*e, "Spread", 0)};
  }
  if (const IdmlElement* e = applied_effect(t, "InnerGlowSetting")) {
    auto [color, opacity, size] = common(*e, "[Paper]", 75);
    fx.inner_glow = doc::InnerGlow{true, color, opacity, size, number(*e, "Choke", 0),
                                   raw_attr(*e, "Source") == "CenterSourced"};
  }
  if (const IdmlElement* e = applied_effect(t, "InnerShadowSetting")) {
    auto [color, opacity, size] = common(*e, "[Black]", 75);
    fx.inner_shadow = doc::InnerShadow{true, color, opacity, number(*e, "Angle", 120),
                                       raw_attr(*e, "UseGlobalLight") == "true", number(*e, "Distance", 7), size,
                                       number(*e, "ChokeAmount", 0)};
  }
  if (const IdmlElement* e = applied_effect(t, "SatinSetting")) {
    auto [color, opacity, size] = common(*e, "[Black]", 50);
    fx.satin = doc::Satin{true, color, opacity, number(*e, "Angle", 120), number(*e, "Distance", 7), size,
                          raw_attr(*e, "InvertEffect") == "true"};
  }
  if (const IdmlElement* e = applied_effect(t, "BevelAndEmbossSetting")) {
    doc::Bevel& b = fx.bevel;
    b.on = true;
    b.size = number(*e, "Size", 7);
    b.depth = number(*e, "Depth", 100);
    b.angle = number(*e, "Angle", 120);
    b.global_light = raw_attr(*e, "UseGlobalLight") != "false";
    b.highlight = effect_color(ctx, *e, "HighlightColor", "[Paper]");
    b.highlight_opacity = effect_opacity(*e, "HighlightOpacity", 75);
    b.shadow = effect_color(ctx, *e, "ShadowColor", "[Black]");
    b.shadow_opacity = effect_opacity(*e, "ShadowOpacity", 75);
    // A bevel pressed down is lit from the other side.
    if (raw_attr(*e, "Direction") == "Down") {
      std::swap(b.highlight, b.shadow);
      std::swap(b.highlight_opacity, b.shadow_opacity);
    }
    const std::string_view style = raw_attr(*e, "Style");
    if (!style.empty() && style != "InnerBevel")
      ctx.note_effect_fallback(fmt::format("bevel and emboss style {} is drawn as an inner bevel", style));
  }
  if (const IdmlElement* e = applied_effect(t, "GradientFeatherSetting")) {
    doc::GradientFeather& g = fx.gradient_feather;
    g.on = true;
    g.radial = raw_attr(*e, "Type") == "Radial";
    g.angle = number(*e, "Angle", 0);
    std::vector<std::pair<double, double>> stops;  // (location, opacity)
    for (const IdmlElement* c : e->elements())
      if (element_local_name(*c) == "OpacityGradientStop")
        stops.emplace_back(number(*c, "Location", 0), number(*c, "Opacity", 100));
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!stops.empty()) {
      g.start = static_cast<float>(std::clamp(stops.front().second / 100, 0.0, 1.0));
      g.end = static_cast<float>(std::clamp(stops.back().second / 100, 0.0, 1.0));
      if (stops.size() > 2) ctx.note_effect_fallback("gradient feathers keep their first and last opacity stops only");
    }
    g.vector = gradient_vector(*e, "GradientStart", "Length", g.angle);
  }
  if (const IdmlElement* e = applied_effect(t, "DirectionalFeatherSetting")) {
    fx.directional_feather.on = true;
    fx.directional_feather.widths = doc::Insets{number(*e, "TopWidth", 0), number(*e, "LeftWidth", 0),
                                                number(*e, "BottomWidth", 0), number(*e, "RightWidth", 0)};
  }
  if (!(fx == *item.extras->effects)) item.extras.mut().effects = std::move(fx);
}

// Effects set on the fill, stroke, content or text of an object apply to
// that part only, which the document model cannot hold: they are left out
// and counted for the import's warnings.
void note_part_effects(IdmlImportContext& ctx, const IdmlElement& e) {
  static constexpr std::pair<std::string_view, std::string_view> kParts[] = {
      {"FillTransparencySetting", "fill"}, {"StrokeTransparencySetting", "stroke"},
      {"ContentTransparencySetting", "content"}};
  static constexpr std::string_view kEffects[] = {
      "DropShadowSetting", "FeatherSetting", "InnerShadowSetting", "OuterGlowSetting", "InnerGlowSetting",
      "BevelAndEmbossSetting", "SatinSetting", "DirectionalFeatherSetting", "GradientFeatherSetting"};
  for (const auto& [element, part] : kParts) {
    const IdmlElement* t = find_child(e, element);
    if (!t) continue;
    for (const IdmlElement* c : t->elements()) {
      const std::string_view name = element_local_name(*c);
      if (std::find(std::begin(kEffects), std::end(kEffects), name) == std::end(kEffects)) continue;
      const std::string_view applied = name == "DropShadowSetting" || name == "FeatherSetting" ? raw_attr(*c, "Mode")
                                                                                               : raw_attr(*c, "Applied");
      if (applied.empty() || applied == "false" || applied == "None") continue;
      ctx.note_effect_fallback(fmt::format("effects on an object's {} are not drawn", part));
      break;
    }
  }
}

void read_transparency(IdmlImportContext& ctx, const IdmlElement& e, doc::Item& item) {
  note_part_effects(ctx, e);
  const TransparencySources t = transparency_sources(ctx, e);
  if (t.empty()) return;
  // Opacity and blending mode each come from the first setting that gives
  // them: a style's Multiply holds on an object that sets only its opacity.
  for (const IdmlElement* s : t)
    if (const IdmlElement* b = find_child(*s, "BlendingSetting"))
      if (auto o = attr_or_property_f64(*b, "Opacity")) {
        if (!std::isnan(*o)) item.opacity = static_cast<float>(std::clamp(*o / 100, 0.0, 1.0));
        break;
      }
  for (const IdmlElement* s : t)
    if (const IdmlElement* b = find_child(*s, "BlendingSetting"))
      if (auto mode = element_attr(*b, "BlendMode")) {
        item.blend = doc::enum_from_name<doc::BlendMode>(*mode).value_or(doc::BlendMode::kNormal);
        break;
      }
  if (const IdmlElement* d = effect_element(t, "DropShadowSetting"); d && raw_attr(*d, "Mode") == "Drop") {
    auto& s = item.extras.mut().effects->drop_shadow;
    s.on = true;
    s.color = element_attr(*d, "EffectColor").transform([&](std::string_view v) {
      return resolve_swatch_ref(ctx, v);
    }).value_or("[Black]");
    // Opacity is a fraction of full cover; values beyond the range are
    // clamped rather than kept as a shadow darker than black.
    const double opacity = attr_or_property_f64(*d, "Opacity").value_or(75) / 100;
    s.opacity = static_cast<float>(std::isnan(opacity) ? 0.75 : std::clamp(opacity, 0.0, 1.0));
    const double x = attr_or_property_finite(*d, "XOffset").value_or(4.95);
    const double y = attr_or_property_finite(*d, "YOffset").value_or(4.95);
    if (x == 0 && y == 0) {
      s.angle = 135;
    } else {
      s.angle = std::atan2(y, -x) * 57.29577951308232;
      if (s.angle < 0) s.angle += 360;
    }
    s.distance = std::hypot(x, y);
    s.size = attr_or_property_finite(*d, "Size").value_or(5);
    s.spread = attr_or_property_finite(*d, "Spread").value_or(0);
    s.global_light = false;
  }
  if (const IdmlElement* f = effect_element(t, "FeatherSetting"))
    if (auto mode = element_attr(*f, "Mode"); mode && *mode != "None")
      item.extras.mut().effects->feather = attr_or_property_finite(*f, "Width").value_or(9);
  read_soft_effects(ctx, t, item);
}

// The text wrap the object or, where it sets none, its object style gives:
// each of its settings from the first that writes it.
void read_wrap(const IdmlImportContext& ctx, const IdmlElement& e, doc::Item& item) {
  std::vector<const IdmlElement*> prefs;
  for (const IdmlElement* s : item_and_object_styles(ctx, e))
    if (const IdmlElement* w = find_child(*s, "TextWrapPreference")) prefs.push_back(w);
  if (prefs.empty()) return;
  auto get = [&](std::string_view name) -> std::optional<std::string_view> {
    for (const IdmlElement* w : prefs)
      if (auto v = element_attr(*w, name)) return v;
    return std::nullopt;
  };
  const std::string_view mode = get("TextWrapMode").value_or("None");
  // Set on the item only where it differs, so an item without a wrap keeps
  // sharing the default one.
  doc::TextWrap wrap = *item.extras->wrap;
  wrap.mode = mode == "BoundingBoxTextWrap"  ? doc::WrapMode::kBoundingBox
              : mode == "Contour"            ? doc::WrapMode::kContour
              : mode == "JumpObjectTextWrap" ? doc::WrapMode::kJumpObject
              : mode == "NextColumnTextWrap" ? doc::WrapMode::kJumpToNextColumn
                                             : doc::WrapMode::kNone;
  wrap.invert = get("Inverse") == "true";
  wrap.side = parse_text_wrap_side(get("TextWrapSide").value_or("BothSides"));
  for (const IdmlElement* w : prefs)
    if (const IdmlElement* o = find_property_element(*w, "TextWrapOffset")) {
      auto side = [&](std::string_view name) { return attr_or_property_finite(*o, name).value_or(0); };
      wrap.offsets = doc::Insets{side("Top"), side("Left"), side("Bottom"), side("Right")};
      break;
    }
  if (!(wrap == *item.extras->wrap)) item.extras.mut().wrap = std::move(wrap);
}

double path_length(const geom::PathData& path) {
  double total = 0;
  for (const auto& sub : path.subpaths) {
    geom::CurvePath bez;
    geom::append_subpath_to_bez_path(sub, bez);
    for (const auto& seg : geom::build_path_segments(bez)) total += seg.length;
  }
  return total;
}

void read_text_path(IdmlImportContext& ctx, const IdmlElement& e, doc::Item& item) {
  const IdmlElement* tp = find_child(e, "TextPath");
  if (!tp) return;
  const std::string story_key(element_attr(*tp, "ParentStory").value_or("n"));
  auto story = ctx.story_ids.find(story_key);
  if (story == ctx.story_ids.end()) return;
  doc::TextFrame frame;
  frame.story = StoryId{story->second};
  doc::PathType path;
  if (auto v = attr_or_property_finite(*tp, "StartBracket"); v && *v > 0) path.start = *v;
  if (auto v = attr_or_property_f64(*tp, "EndBracket"); v && std::isfinite(*v) && *v >= 0 && path_length(item.path) - 0.01 > *v)
    path.end = *v;
  path.flip = raw_attr(*tp, "FlipPathEffect") == "Flipped";
  const std::string_view align = raw_attr(*tp, "TextAlignment");
  path.align = align == "AscenderAlignment"    ? doc::PathAlign::kAscender
               : align == "DescenderAlignment" ? doc::PathAlign::kDescender
               : align == "CenterAlignment"    ? doc::PathAlign::kCenter
                                               : doc::PathAlign::kBaseline;
  frame.options->path = path;
  item.content.value = std::move(frame);
  ctx.threads.push_back({story_key, "n", "n", item.id.value});
}

void read_text_frame(IdmlImportContext& ctx, const IdmlElement& e, doc::Item& item) {
  const std::string story_key(element_attr(e, "ParentStory").value_or("n"));
  std::uint64_t story_id = 0;
  if (auto found = ctx.story_ids.find(story_key); found != ctx.story_ids.end()) {
    story_id = found->second;
  } else if (ctx.package_stories.contains(story_key)) {
    // A frame met inside a story, before its own story was read.
    story_id = ctx.take_id();
    insert_id_mapping(ctx.story_ids, story_key, story_id);
  } else {
    // Every frame shows a story of the document, an empty one when its own
    // is missing from the package.
    story_id = ctx.take_id();
    insert_story(ctx, story_id, doc::new_story(story_id));
    insert_id_mapping(ctx.story_ids, fmt::format("#orphan{}", story_id), story_id);
  }
  const std::vector<const IdmlElement*> prefs = text_frame_preference_elements(item_and_object_styles(ctx, e));
  doc::TextFrame frame;
  frame.story = StoryId{story_id};
  frame.options = read_text_frame_preferences(prefs);
  for (const IdmlElement* p : prefs)
    if (auto color = attr_or_property(*p, "ColumnRuleStrokeColor")) {
      frame.options->column_rule_color = resolve_swatch_ref(ctx, *color);
      break;
    }
  if (const IdmlElement* g = find_child(e, "BaselineFrameGridOption"); g && raw_attr(*g, "UseCustomBaselineFrameGrid") == "true")
    frame.options->baseline_grid = doc::FrameBaselineGrid{
        attr_or_property_finite(*g, "StartingOffsetForBaselineFrameGrid").value_or(0),
        attr_or_property_finite(*g, "BaselineFrameGridIncrement").value_or(12)};
  item.content.value = std::move(frame);
  ctx.threads.push_back({story_key, std::string(element_attr(e, "PreviousTextFrame").value_or("n")),
                         std::string(element_attr(e, "NextTextFrame").value_or("n")), item.id.value});
}

bool is_page_item_name(std::string_view n) {
  return n == "Oval" || n == "Group" || n == "Polygon" || n == "Rectangle" || n == "TextFrame" || n == "GraphicLine" ||
         n == "Image" || n == "PDF" || n == "EPS" || n == "WMF" || n == "SVG" || n == "PICT";
}

// The members of a group or a frame holding items. At the deepest level a
// document file can hold, a member that holds items itself gives them up
// to this one, each keeping its place on the page (those of deeper levels
// have already given up theirs), so every object comes over and the
// document saves.
std::vector<doc::ItemRef> read_group_items(IdmlImportContext& ctx, const IdmlElement& e) {
  std::vector<doc::ItemRef> out;
  ++ctx.group_depth;
  const bool deepest = ctx.group_depth >= doc::kMaxSavedGroupDepth;
  for (const IdmlElement* c : e.elements()) {
    if (!is_page_item_name(element_local_name(*c))) continue;
    std::optional<doc::Item> child = import_page_item(ctx, *c, Transform::identity());
    if (!child) continue;
    const doc::Content::Group* members = child->content.group();
    if (!deepest || !members) {
      out.emplace_back(std::move(*child));
      continue;
    }
    ctx.note_effect_fallback(
        fmt::format("groups nested deeper than {} levels, their objects kept in the group above", doc::kMaxSavedGroupDepth));
    for (const doc::ItemRef& member : members->items) {
      doc::Item lifted = *member;
      lifted.xf = child->xf * lifted.xf;
      out.emplace_back(std::move(lifted));
    }
  }
  --ctx.group_depth;
  return out;
}

bool is_parent_item(const std::vector<doc::ItemRef>& items, std::uint64_t id) {
  for (const auto& item : items) {
    if (item->id.value == id) return true;
    if (const auto* g = item->content.group(); g && is_parent_item(g->items, id)) return true;
  }
  return false;
}

}  // namespace

bool held_by_parent_spread(const IdmlImportContext& ctx, std::uint64_t id) {
  return std::any_of(ctx.parents.begin(), ctx.parents.end(),
                     [&](const doc::Spread& s) { return is_parent_item(s.items, id); });
}

namespace {

bool is_graphic_name(std::string_view n) {
  return n == "PDF" || n == "EPS" || n == "WMF" || n == "SVG" || n == "PICT" || n == "Image" || n == "ImportedPage";
}

// A graphic placed with no frame of its own (an Image straight on a spread
// or in a group) gets a rectangle frame the size of its bounds.
std::optional<doc::Item> import_frameless_graphic(IdmlImportContext& ctx, const IdmlElement& e, const Transform& parent) {
  auto graphic = import_placed_graphic(ctx, e, e);
  if (!graphic) return std::nullopt;
  const std::uint64_t id = ctx.take_id();
  if (auto self = element_attr(e, "Self")) insert_id_mapping(ctx.item_ids, std::string(*self), id);
  const Box box{0, 0, graphic->size.width, graphic->size.height};
  const Box placed = box.transformed(graphic->xf);
  geom::PathData path;
  geom::SubPath sub;
  sub.closed = true;
  for (Point p : {Point{placed.x0, placed.y0}, Point{placed.x0, placed.y1}, Point{placed.x1, placed.y1},
                  Point{placed.x1, placed.y0}})
    sub.anchors.push_back(geom::build_anchor_from_handles(p, p, p));
  path.subpaths.push_back(std::move(sub));
  LayerId layer = ctx.layers.empty() ? LayerId{0} : ctx.layers.front().id;
  if (auto ref = element_attr(e, "ItemLayer"))
    if (auto found = ctx.layer_ids.find(std::string(*ref)); found != ctx.layer_ids.end()) layer = found->second;
  doc::Item item = doc::new_item(ItemId{id}, layer, doc::Shape::kRectangle, std::move(path));
  item.xf = parent;
  item.hidden = raw_attr(e, "Visible") == "false";
  item.content.value = std::move(*graphic);
  return item;
}

}  // namespace

std::optional<doc::Item> import_page_item(IdmlImportContext& ctx, const IdmlElement& e, const Transform& parent) {
  const std::string_view name = element_local_name(e);
  const auto shape = shape_of(name);
  if (!shape) return is_graphic_name(name) ? import_frameless_graphic(ctx, e, parent) : std::nullopt;
  const std::uint64_t id = ctx.take_id();
  if (auto self = element_attr(e, "Self")) insert_id_mapping(ctx.item_ids, std::string(*self), id);
  LayerId layer = ctx.layers.empty() ? LayerId{0} : ctx.layers.front().id;
  if (auto ref = element_attr(e, "ItemLayer"))
    if (auto found = ctx.layer_ids.find(std::string(*ref)); found != ctx.layer_ids.end()) layer = found->second;
  doc::Item item = doc::new_item(ItemId{id}, layer, *shape, read_path(e));
  item.xf = read_item_transform(e).then(parent);
  const std::string_view item_name = raw_attr(e, "Name");
  item.name = item_name == "$ID/" ? std::string() : std::string(item_name);
  item.locked = raw_attr(e, "Locked") == "true";
  item.hidden = raw_attr(e, "Visible") == "false";
  item.nonprinting = raw_attr(e, "Nonprinting") == "true";
  if (auto o = element_attr(e, "OverriddenPageItem"))
    if (auto found = ctx.item_ids.find(std::string(*o)); found != ctx.item_ids.end() && held_by_parent_spread(ctx, found->second))
      item.extras.mut().overrides = ItemId{found->second};
  if (auto style = element_attr(e, "AppliedObjectStyle")) {
    if (auto name = lookup_ref_name(ctx.object_styles, *style)) {
      item.object_style = std::move(*name);
    } else {
      item.object_style =
          style_name_from_idml(kObjectStyleNames, decode_idml_ref_name(strip_leading_repeated(*style, "ObjectStyle/")));
    }
  }
  if (*shape != doc::Shape::kGroup) read_paint(ctx, e, item);
  read_transparency(ctx, e, item);
  read_wrap(ctx, e, item);

  if (name != "TextFrame") read_text_path(ctx, e, item);
  if (*shape == doc::Shape::kGroup) {
    item.content.value = doc::Content::Group{read_group_items(ctx, e)};
    item.fill = doc::Fill{};
    item.stroke = doc::default_stroke();
    return item;
  }
  if (name == "TextFrame") {
    read_text_frame(ctx, e, item);
    return item;
  }
  for (const IdmlElement* c : e.elements()) {
    const std::string_view n = element_local_name(*c);
    if (n == "PDF" || n == "EPS" || n == "WMF" || n == "SVG" || n == "PICT" || n == "Image" || n == "ImportedPage") {
      if (auto graphic = import_placed_graphic(ctx, e, *c)) item.content.value = std::move(*graphic);
      return item;
    }
  }
  auto children = read_group_items(ctx, e);
  if (!children.empty()) item.content.value = doc::Content::Group{std::move(children)};
  return item;
}

// ---- placed graphics ----

namespace {

std::string percent_decode_lossy(std::string_view text) {
  auto hex = [](char c) { return hex_digit_value(c); };
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return lossy_utf8(bytes);
}

std::string decode_link_uri(std::string_view text) {
  if (text.size() > 6 && text.starts_with("file://")) text.remove_prefix(7);
  else if (text.size() > 4 && text.starts_with("file:")) text.remove_prefix(5);
  if (text.size() > 3 && text[0] == '/' && text[2] == ':') text.remove_prefix(1);
  return percent_decode_lossy(text);
}

// Only bytes the image library can place are kept from linked files, so a
// package cannot copy arbitrary local files into the document.
bool is_placeable(const std::vector<std::uint8_t>& bytes) {
  const images::Bytes view(bytes.data(), bytes.size());
  return images::sniff_mime_type(view) != "application/octet-stream" || images::is_eps(view);
}

bool looks_like_url(std::string_view path) {
  const std::size_t scheme = path.find("://");
  return scheme != std::string_view::npos && scheme > 1;
}

// The text up to the end of the first start or empty-element tag, that tag
// closed as an empty element: the size is read from the root alone, so what
// the body holds (even a fault) does not change it. None when no tag ends.
std::optional<std::string> through_first_tag(std::string_view text) {
  std::size_t at = 0;
  while (true) {
    at = text.find('<', at);
    if (at == std::string_view::npos || at + 1 >= text.size()) return std::nullopt;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<?")) {
      at = text.find("?>", at + 2);
      if (at == std::string_view::npos) return std::nullopt;
      at += 2;
    } else if (rest.starts_with("<!--")) {
      at = text.find("-->", at + 4);
      if (at == std::string_view::npos) return std::nullopt;
      at += 3;
    } else if (rest.starts_with("<!")) {
      // A document type, with its internal subset in brackets.
      int depth = 0;
      std::size_t i = at + 2;
      for (; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        else if (text[i] == ']') --depth;
        else if (text[i] == '>' && depth <= 0) break;
      }
      if (i >= text.size()) return std::nullopt;
      at = i + 1;
    } else {
      break;
    }
  }
  const std::size_t end = find_markup_end(text, at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  if (text[end - 1] == '/') return std::string(text.substr(0, end + 1));
  return std::string(text.substr(0, end)) + "/>";
}

std::optional<std::pair<double, double>> svg_intrinsic_size(const std::vector<std::uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '<') return std::nullopt;
  const std::optional<std::string> head = through_first_tag(text.substr(start));
  if (!head) return std::nullopt;
  auto root = read_idml_xml(*head);
  if (!root || element_local_name(*root) != "svg") return std::nullopt;
  const auto svg_root_attribute = [&](std::string_view name) { return element_attr(*root, name); };
  for (std::string_view name : {"width", "height"})
    if (auto v = svg_root_attribute(name); v && !trim_ascii_space(*v).ends_with('%')) return std::nullopt;
  auto box = svg_root_attribute("viewBox");
  if (!box) return std::nullopt;
  const auto n = parse_view_box_numbers(*box);
  if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0) || !std::isfinite(n[2]) || !std::isfinite(n[3])) return std::nullopt;
  return std::pair{n[2], n[3]};
}

std::optional<std::uint32_t> pdf_page(const IdmlElement& g) {
  const IdmlElement* a = find_child(g, "PDFAttribute");
  if (!a) a = find_property_element(g, "PDFAttribute");
  if (!a) return std::nullopt;
  std::string_view t = raw_attr(*a, "PageNumber");
  std::string trimmed = trim_ascii_space(t);
  t = trimmed;
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.size() > 11) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v < 1 || v > 4294967296ull) return std::nullopt;
  return static_cast<std::uint32_t>(v - 1);
}

// The size of the graphic's bounds, and their top-left corner.
struct GraphicBounds {
  double left = 0, top = 0;
  doc::Size size;
};

GraphicBounds read_graphic_bounds(const IdmlElement& g) {
  double left = 0, top = 0, right = 0, bottom = 0;
  if (const IdmlElement* b = find_property_element(g, "GraphicBounds")) {
    left = attr_or_property_finite(*b, "Left").value_or(0);
    top = attr_or_property_finite(*b, "Top").value_or(0);
    right = attr_or_property_finite(*b, "Right").value_or(0);
    bottom = attr_or_property_finite(*b, "Bottom").value_or(0);
  }
  return {left, top, doc::Size{std::abs(right - left), std::abs(bottom - top)}};
}

// The linked file's bytes, read when the package does not hold them; a
// file that is missing, or not one the image library places, is warned of
// once and imported as a missing link. Gives whether the bytes came from
// the link (and so may be shared by its later placements).
bool read_linked_bytes(IdmlImportContext& ctx, const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::optional<std::vector<std::uint8_t>> read;
  if (!looks_like_url(path) && ctx.links) read = ctx.links(path);
  if (read && !is_placeable(*read)) {
    ctx.warnings.push_back(fmt::format("{}: not a placeable graphic; imported as a missing link", path));
    ctx.missing_links.insert(path);
    read.reset();
  }
  if (read) {
    bytes = std::move(*read);
    return true;
  }
  if (ctx.missing_links.insert(path).second)
    ctx.warnings.push_back(fmt::format("linked file `{}` not found; its frame shows a placeholder", path));
  return false;
}

// The media type the bytes show, else the one the link's format or the
// element names.
std::string graphic_mime(const ImageSniff& sniff, const IdmlElement* link, const IdmlElement& g) {
  if (sniff.mime) return *sniff.mime;
  const std::string_view format = link ? raw_attr(*link, "LinkResourceFormat") : std::string_view();
  return format.find("JPEG") != std::string_view::npos  ? "image/jpeg"
         : format.find("TIFF") != std::string_view::npos ? "image/tiff"
         : format.find("PDF") != std::string_view::npos  ? "application/pdf"
         : element_local_name(g) == "PDF"                ? "application/pdf"
         : format.find("GIF") != std::string_view::npos  ? "image/gif"
                                                         : "image/png";
}

// The pixel size the bytes show, else the one the element's resolution
// gives the graphic's size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> graphic_pixels(const ImageSniff& sniff, const IdmlElement& g,
                                                                     const doc::Size& size) {
  if (sniff.pixel_size) return sniff.pixel_size;
  if (auto ppi = element_attr(g, "ActualPpi").and_then([](std::string_view t) { return read_finite_number_list(t); });
      ppi && ppi->size() == 2 && size.width > 0) {
    auto px = [](double v) { return clamp_u32(std::round(v), 0, 4294967295.0); };
    return std::pair{px(size.width * (*ppi)[0] / 72), px(size.height * (*ppi)[1] / 72)};
  }
  return std::nullopt;
}

// The asset's name: the link's last path segment, "image" without one.
std::string linked_asset_name(const std::optional<std::string>& path) {
  const std::string link_path = path.value_or("");
  std::string_view p = link_path;
  if (p.size() > 1 && (p.ends_with('/') || p.ends_with('\\'))) p.remove_suffix(1);
  const std::size_t sep = p.find_last_of("/\\");
  std::string name(sep == std::string_view::npos ? p : p.substr(sep + 1));
  if (name.empty()) name = "image";
  return name;
}

// The crop, alignment and fitting the frame's fitting options give.
void read_frame_fitting(const IdmlElement& frame, doc::Graphic& graphic) {
  const IdmlElement* fit = find_child(frame, "FrameFittingOption");
  if (!fit) return;
  auto n = [&](std::string_view name) { return attr_or_property_finite(*fit, name).value_or(0); };
  graphic.crop = doc::Insets{n("TopCrop"), n("LeftCrop"), n("BottomCrop"), n("RightCrop")};
  graphic.fit_align = parse_reference_point(raw_attr(*fit, "FittingAlignment"));
  if (raw_attr(*fit, "AutoFit") == "true") {
    const std::string_view on_empty = raw_attr(*fit, "FittingOnEmptyFrame");
    graphic.auto_fit = on_empty == "Proportionally"   ? doc::Fitting::kFitProportionally
                       : on_empty == "ContentToFrame" ? doc::Fitting::kFitContentToFrame
                       : on_empty == "CenterContent"  ? doc::Fitting::kCenterContent
                                                      : doc::Fitting::kFillProportionally;
  }
}

// An SVG's own size, else that of the graphic's bounds.
doc::Size graphic_size(const std::vector<std::uint8_t>& bytes, const doc::Size& bounds_size) {
  auto svg = svg_intrinsic_size(bytes);
  return svg ? doc::Size{svg->first, svg->second} : bounds_size;
}

}  // namespace

std::optional<doc::Graphic> import_placed_graphic(IdmlImportContext& ctx, const IdmlElement& frame, const IdmlElement& g) {
  const GraphicBounds bounds = read_graphic_bounds(g);
  const IdmlElement* link = find_child(g, "Link");
  std::optional<std::string> path;
  if (link)
    if (auto uri = element_attr(*link, "LinkResourceURI")) path = decode_link_uri(*uri);
  std::vector<std::uint8_t> bytes;
  if (const IdmlElement* contents = find_property_element(g, "Contents")) bytes = decode_base64(element_text(*contents));
  const std::uint32_t page = pdf_page(g).value_or(0);

  doc::Graphic graphic;
  // A file linked more than once (the same page of it) is one asset.
  std::optional<doc::AssetId> asset_id;
  if (bytes.empty() && path) {
    if (auto cached = ctx.asset_cache.find({*path, page}); cached != ctx.asset_cache.end()) asset_id = cached->second;
  }
  if (asset_id) {
    graphic.size = graphic_size(*ctx.assets.at(*asset_id)->data, bounds.size);
  } else {
    const bool from_link = bytes.empty() && path && read_linked_bytes(ctx, *path, bytes);
    graphic.size = graphic_size(bytes, bounds.size);
    const ImageSniff sniff = sniff_image(bytes);
    doc::Asset asset;
    asset.name = linked_asset_name(path);
    if (path && path->find_first_of("/\\") != std::string::npos) asset.link = *path;
    asset.id = ctx.take_id();
    asset.mime = graphic_mime(sniff, link, g);
    asset.pixels = graphic_pixels(sniff, g, graphic.size);
    if (page != 0) asset.page = page;
    asset.data = doc::AssetBytes(std::move(bytes));
    asset_id = doc::intern_asset(ctx.assets, std::move(asset));
    if (from_link) ctx.asset_cache[{*path, page}] = *asset_id;
  }
  graphic.asset = *asset_id;
  graphic.xf = Transform::translate(bounds.left, bounds.top).then(read_item_transform(g));
  read_frame_fitting(frame, graphic);
  return graphic;
}

}  // namespace qw::idml
