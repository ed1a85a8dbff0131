// What page items leave to their object styles: the chain of object styles
// that applies to an item, an attribute taken from the item or the first
// style that sets it, corner options, stroke attributes, and the text frame
// options read from preference elements in priority order.
#include <algorithm>
#include <cmath>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/doc/paint.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::idml {
namespace {

// Bounds the walk along BasedOn. The [None] style is added after the walk and does not count, so a
// chain can hold 17 styles.
constexpr std::size_t kMaxChain = 16;

// Makes the map key for a BasedOn value, which may be a full key or a bare style name. A full key
// is returned as it is. A bare name is escaped and prefixed, so Box: 50% becomes
// ObjectStyle/Box%3A 50%25.
std::string style_key_of_based_on(std::string_view value) {
  const std::string v = trim_ascii_space(value);
  if (v.starts_with("ObjectStyle/")) return v;
  std::string escaped;
  for (char c : v) {
    // Each character of the source is looked at once, so the percent sign written for a colon is
    // not escaped again.
    if (c == '%') escaped += "%25";
    else if (c == ':') escaped += "%3A";
    else escaped += c;
  }
  return "ObjectStyle/" + escaped;
}

std::optional<std::string_view> own_attr(const IdmlElement& e, std::string_view name) { return element_attr(e, name); }

}  // namespace

// Lists the styles from nearest to farthest: the applied style, those it is based on, then [None].
// Callers take the first style that sets a value, so this order is the rule of inheritance. The
// pointers refer to elements stored in the context and last only as long as those do.
std::vector<const IdmlElement*> object_style_chain(const IdmlImportContext& ctx, const IdmlElement& item) {
  std::vector<const IdmlElement*> chain;
  if (ctx.object_style_elements.empty()) return chain;
  if (auto applied = element_attr(item, "AppliedObjectStyle")) {
    std::string key(*applied);
    while (chain.size() < kMaxChain) {
      auto found = ctx.object_style_elements.find(key);
      // A reference to an unknown style ends the walk, but the styles found so far still apply.
      if (found == ctx.object_style_elements.end()) break;
      const IdmlElement* style = &found->second;
      // Stops styles that are based on each other: A on B and B on A gives A, B.
      if (std::find(chain.begin(), chain.end(), style) != chain.end()) break;
      chain.push_back(style);
      auto based = attr_or_property(*style, "BasedOn");
      if (!based) break;
      key = style_key_of_based_on(*based);
    }
  }
  // [None] is the last resort for an item with no applied style too. The check keeps it from being
  // listed twice when the walk has already reached it.
  if (auto none = ctx.object_style_elements.find("ObjectStyle/$ID/[None]"); none != ctx.object_style_elements.end())
    if (std::find(chain.begin(), chain.end(), &none->second) == chain.end()) chain.push_back(&none->second);
  return chain;
}

// The item goes first so that its own values win over those of its styles.
std::vector<const IdmlElement*> item_and_object_styles(const IdmlImportContext& ctx, const IdmlElement& item) {
  std::vector<const IdmlElement*> sources{&item};
  for (const IdmlElement* s : object_style_chain(ctx, item)) sources.push_back(s);
  return sources;
}

// Gathers the preference elements in the order of their owners, which keeps the priority of item
// over style. An owner without such an element adds nothing.
std::vector<const IdmlElement*> text_frame_preference_elements(const std::vector<const IdmlElement*>& elements) {
  std::vector<const IdmlElement*> out;
  for (const IdmlElement* s : elements)
    for (const IdmlElement* c : s->elements())
      if (element_local_name(*c) == "TextFramePreference") out.push_back(c);
  return out;
}

// Looks at attributes alone, not at property elements. The chain is built afresh for each
// attribute the item does not set itself.
std::optional<std::string> item_or_style_attr(const IdmlImportContext& ctx, const IdmlElement& item, std::string_view name) {
  if (auto v = own_attr(item, name)) return std::string(*v);
  for (const IdmlElement* style : object_style_chain(ctx, item))
    if (auto v = own_attr(*style, name)) return std::string(*v);
  return std::nullopt;
}

// With item true, a missing attribute is sought in the object styles; with false, only the element
// itself is read. Values found nowhere keep those of default_stroke, except for the two overprint
// flags.
doc::Stroke read_stroke_attributes(IdmlImportContext& ctx, const IdmlElement& e, bool item) {
  doc::Stroke s = doc::default_stroke();
  auto get = [&](std::string_view name) -> std::optional<std::string> {
    if (item) return item_or_style_attr(ctx, e, name);
    return own_attr(e, name).transform([](std::string_view v) { return std::string(v); });
  };
  if (auto v = get("StrokeColor")) s.swatch = resolve_swatch_ref(ctx, *v);
  // A weight or miter limit that is not finite counts as unreadable: the
  // document keeps only numbers it can draw and save.
  auto finite = [](const std::string& t) {
    auto v = parse_xml_f64(t);
    return v && std::isfinite(*v) ? v : std::nullopt;
  };
  // The search stops at the first source that has the attribute. If its text is not a finite
  // number, the default weight stays and styles further along are not tried.
  if (auto v = get("StrokeWeight").and_then(finite)) s.weight = *v;
  if (auto v = get("StrokeTint").and_then(parse_xml_f64)) s.tint = idml_tint(*v);
  if (auto v = get("StrokeType")) s.type = parse_stroke_type(*v);
  // An alignment that is present but unknown means centre, while a missing one keeps the default.
  // Cap and join follow the same pattern.
  if (auto v = get("StrokeAlignment"))
    s.align = *v == "InsideAlignment"    ? doc::StrokeAlign::kInside
              : *v == "OutsideAlignment" ? doc::StrokeAlign::kOutside
                                         : doc::StrokeAlign::kCenter;
  if (auto v = get("EndCap"))
    s.cap = *v == "RoundEndCap" ? doc::Cap::kRound : *v == "ProjectingEndCap" ? doc::Cap::kProjecting : doc::Cap::kButt;
  if (auto v = get("EndJoin"))
    s.join = *v == "RoundEndJoin" ? doc::Join::kRound : *v == "BevelEndJoin" ? doc::Join::kBevel : doc::Join::kMiter;
  if (auto v = get("MiterLimit").and_then(finite)) s.miter_limit = *v;
  if (auto v = get("LeftLineEnd")) s.start = parse_arrowhead(*v);
  if (auto v = get("RightLineEnd")) s.end = parse_arrowhead(*v);
  if (auto v = get("GapColor")) s.gap_swatch = resolve_swatch_ref(ctx, *v);
  if (auto v = get("GapTint").and_then(parse_xml_f64)) s.gap_tint = idml_tint(*v);
  // An absent value does not equal true, so both flags end up false without the attribute,
  // whatever the default stroke holds.
  s.overprint = get("OverprintStroke") == "true";
  s.gap_overprint = get("OverprintGap") == "true";
  return s;
}

namespace {

// The corner names of the path's anchors: by quadrant when the first
// sub-path is a four-anchor shape whose anchors fill four quadrants.
std::array<std::string_view, 4> corner_names_for_path(const geom::PathData& path) {
  // These names in anchor order are also the fallback when the shape cannot be matched to
  // quadrants.
  std::array<std::string_view, 4> names{"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
  if (path.subpaths.empty() || path.subpaths.front().anchors.size() != 4) return names;
  // The box covers the whole path, so further sub-paths can shift the centre against which the
  // first one's anchors are judged.
  auto box = geom::compute_path_data_bounds(path);
  if (!box) return names;
  const double cx = (box->x0 + box->x1) / 2, cy = (box->y0 + box->y1) / 2;
  std::array<std::string_view, 4> by_quadrant;
  bool seen[4] = {false, false, false, false};
  const auto& anchors = path.subpaths.front().anchors;
  for (std::size_t i = 0; i < 4; ++i) {
    // Smaller y is nearer the top. The comparisons are strict, so an anchor on a centre line
    // counts as right or bottom.
    const bool left = cx > anchors[i].p.x, top = cy > anchors[i].p.y;
    // The index runs clockwise from the top left. In a box 100 wide and 50 high, the anchor at
    // 100, 0 is top and not left, giving 1, TopRight.
    const int q = top ? (left ? 0 : 1) : (left ? 3 : 2);
    // Two anchors in one quadrant mean the shape has no clear corners. A diamond does this: its
    // right and bottom points both count as bottom right, so the fixed order is used.
    if (seen[q]) return names;
    seen[q] = true;
    static constexpr std::string_view kNames[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    by_quadrant[i] = kNames[q];
  }
  return by_quadrant;
}

std::optional<std::string_view> corner_attr_from_sources(const std::vector<const IdmlElement*>& sources,
                                                         std::string_view corner, std::string_view suffix) {
  const std::string specific = std::string(corner) + "Corner" + std::string(suffix);
  const std::string general = "Corner" + std::string(suffix);
  // Both names are tried on one source before the next is looked at. A general CornerOption on the
  // item therefore beats a TopLeftCornerOption on its style.
  for (const IdmlElement* e : sources) {
    if (auto v = element_attr(*e, specific)) return v;
    if (auto v = element_attr(*e, general)) return v;
  }
  return std::nullopt;
}

}  // namespace

// Entry i of the result belongs to anchor i, because the names were matched to the anchors first.
// Returns nothing when no corner has both a shape and a positive size, so callers need not handle
// options without effect.
std::optional<geom::CornerOptions> read_corner_options(const IdmlImportContext& ctx, const IdmlElement& item,
                                                       const geom::PathData& path) {
  const auto names = corner_names_for_path(path);
  const std::vector<const IdmlElement*> sources = item_and_object_styles(ctx, item);
  geom::CornerOptions out;
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i) {
    auto option = corner_attr_from_sources(sources, names[i], "Option");
    out.corners[i].shape = option ? parse_corner_option(*option) : geom::CornerShape::kNone;
    auto radius = corner_attr_from_sources(sources, names[i], "Radius").and_then(parse_xml_f64);
    // A radius that is missing, unreadable or not finite becomes 12. The first source with the
    // attribute decides, even if its text cannot be used.
    out.corners[i].size = radius && std::isfinite(*radius) ? *radius : 12;
    if (out.corners[i].shape != geom::CornerShape::kNone && out.corners[i].size > 0) any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

// ---- text frame options ----

namespace {

const IdmlElement* first_with(const std::vector<const IdmlElement*>& elements, std::string_view name) {
  for (const IdmlElement* e : elements)
    if (attr_or_property(*e, name)) return e;
  return nullptr;
}

// The first element that has the value decides. If it is not finite the result is empty, and the
// caller's fallback applies instead of a later element's number.
std::optional<double> first_pref_number(const std::vector<const IdmlElement*>& elements, std::string_view name) {
  const IdmlElement* e = first_with(elements, name);
  if (!e) return std::nullopt;
  return attr_or_property_finite(*e, name);
}

std::optional<std::string> first_pref_text(const std::vector<const IdmlElement*>& elements, std::string_view name) {
  const IdmlElement* e = first_with(elements, name);
  if (!e) return std::nullopt;
  return attr_or_property(*e, name).transform(trim_ascii_space);
}

// Absent values and text other than true both give false.
bool first_pref_bool(const std::vector<const IdmlElement*>& elements, std::string_view name) {
  return first_pref_text(elements, name) == "true";
}

// Reads the insets from a property element holding a list or a single number, or else from the
// attribute. A malformed value gives zero on all four sides, not a partly filled result.
doc::Insets read_inset_spacing(const IdmlElement& e) {
  const doc::Insets zero{};
  if (const IdmlElement* p = find_property_element(e, "InsetSpacing")) {
    const auto children = p->elements();
    // Children named ListItem are enough to mark a list, even without the type attribute.
    const bool list = element_attr(*p, "type") == "list" ||
                      std::any_of(children.begin(), children.end(),
                                  [](const IdmlElement* c) { return element_local_name(*c) == "ListItem"; });
    if (list) {
      if (children.size() != 4) return zero;
      double v[4];
      for (std::size_t i = 0; i < 4; ++i) {
        // An item with children of its own is not a plain number and spoils the whole list.
        if (element_local_name(*children[i]) != "ListItem" || !children[i]->elements().empty()) return zero;
        auto n = element_number(*children[i]);
        if (!n || !std::isfinite(*n)) return zero;
        v[i] = *n;
      }
      return doc::Insets{v[0], v[1], v[2], v[3]};
    }
    if (!children.empty()) return zero;
    auto n = element_number(*p);
    if (!n || !std::isfinite(*n)) return zero;
    return doc::Insets{*n, *n, *n, *n};
  }
  // Reached only when there is no property element. A broken property has already returned zero
  // and does not fall back to the attribute.
  auto n = element_attr(e, "InsetSpacing").and_then(parse_xml_f64);
  if (!n || !std::isfinite(*n)) return zero;
  return doc::Insets{*n, *n, *n, *n};
}

}  // namespace

// Expects the elements in priority order, as text_frame_preference_elements returns them. Each
// option is looked up separately, so the column count may come from the item and the gutter from
// one of its styles.
doc::TextFrameOptions read_text_frame_preferences(const std::vector<const IdmlElement*>& elements) {
  doc::TextFrameOptions o;
  if (auto n = first_pref_number(elements, "TextColumnCount")) o.columns = clamp_u32(*n, 1, 216);
  o.gutter = first_pref_number(elements, "TextColumnGutter").value_or(12);
  // Fixed width wins when both flags are true.
  if (first_pref_bool(elements, "UseFixedColumnWidth")) o.columns_kind = doc::ColumnsKind::kFixedWidth;
  else if (first_pref_bool(elements, "UseFlexibleColumnWidth")) o.columns_kind = doc::ColumnsKind::kFlexibleWidth;
  // The width has a meaning only for the two width-based kinds, so with a fixed number of columns
  // it is not read.
  if (o.columns_kind != doc::ColumnsKind::kFixedNumber)
    o.column_width = first_pref_number(elements, "TextColumnFixedWidth").value_or(0);
  o.balance_columns = first_pref_bool(elements, "VerticalBalanceColumns");
  if (const IdmlElement* e = first_with(elements, "InsetSpacing")) o.inset = read_inset_spacing(*e);
  const std::string vj = first_pref_text(elements, "VerticalJustification").value_or("");
  o.vertical_justification = vj == "CenterAlign"    ? doc::VerticalJustification::kCenter
                             : vj == "BottomAlign"  ? doc::VerticalJustification::kBottom
                             : vj == "JustifyAlign" ? doc::VerticalJustification::kJustify
                                                    : doc::VerticalJustification::kTop;
  o.vj_paragraph_spacing_limit = first_pref_number(elements, "VerticalThreshold").value_or(0);
  o.first_baseline = parse_first_baseline_offset(first_pref_text(elements, "FirstBaselineOffset").value_or(""));
  o.first_baseline_min = first_pref_number(elements, "MinimumFirstBaselineOffset").value_or(0);
  o.ignore_wrap = first_pref_bool(elements, "IgnoreWrap");
  o.auto_size = parse_auto_sizing_type(first_pref_text(elements, "AutoSizingType").value_or(""));
  if (auto ref = first_pref_text(elements, "AutoSizingReferencePoint")) {
    static constexpr std::string_view kPoints[] = {"TopLeftPoint",    "TopCenterPoint",    "TopRightPoint",
                                                   "LeftCenterPoint", "CenterPoint",       "RightCenterPoint",
                                                   "BottomLeftPoint", "BottomCenterPoint", "BottomRightPoint"};
    // The index runs row by row from the top left, so BottomRightPoint is 8. A name that is not in
    // the table keeps 1, the top centre.
    o.auto_size_ref = 1;
    for (std::size_t i = 0; i < 9; ++i)
      if (*ref == kPoints[i]) o.auto_size_ref = static_cast<std::uint8_t>(i);
  }
  o.column_rule = first_pref_bool(elements, "ColumnRuleOverride");
  // The fallback is applied before the clamp: a missing width gives 1, and 2000 is lowered to
  // 1000. The offset and insets below may be negative and are held within 1440 either way.
  o.column_rule_weight = std::clamp(first_pref_number(elements, "ColumnRuleStrokeWidth").value_or(1), 0.0, 1000.0);
  o.column_rule_tint = idml_tint(first_pref_number(elements, "ColumnRuleStrokeTint").value_or(100));
  o.column_rule_offset = std::clamp(first_pref_number(elements, "ColumnRuleOffset").value_or(0), -1440.0, 1440.0);
  o.column_rule_top_inset = std::clamp(first_pref_number(elements, "ColumnRuleTopInset").value_or(0), -1440.0, 1440.0);
  o.column_rule_bottom_inset =
      std::clamp(first_pref_number(elements, "ColumnRuleBottomInset").value_or(0), -1440.0, 1440.0);
  o.column_rule_color = "[Black]";
  return o;
}

}  // namespace qw::idml
