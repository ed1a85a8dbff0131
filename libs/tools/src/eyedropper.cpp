// The eyedropper: with nothing selected a click selects; with a selection a
// click on a placed raster image samples its colour into the selection,
// and a click on anything else copies that object's attributes to it.
#include <algorithm>
#include <array>

#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr int kMaxGroupDepth = 64;

enum class DropperHit : std::uint8_t { None, Item, RasterImage };

bool is_raster_mime(std::string_view mime) {
  static constexpr std::array<std::string_view, 7> kRaster{"image/vnd.adobe.photoshop", "image/jpeg", "image/webp",
                                                           "image/tiff", "image/png", "image/gif", "image/bmp"};
  return std::ranges::find(kRaster, mime) != kRaster.end();
}

DropperHit eyedropper_hit(const doc::Document& d, const doc::Item& item, const Transform& outer, int depth, Point p) {
  if (depth > kMaxGroupDepth || item.hidden) return DropperHit::None;
  if (const auto* group = item.content.group()) {
    const Transform inner = item.xf.then(outer);
    const auto& children = group->items;
    // A group with object states shows only its active state's child.
    if (!item.extras->states.empty()) {
      if (item.extras->active_state >= children.size()) return DropperHit::None;
      return eyedropper_hit(d, *children[item.extras->active_state], inner, depth + 1, p);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (DropperHit h = eyedropper_hit(d, **it, inner, depth + 1, p); h != DropperHit::None) return h;
    return DropperHit::None;
  }
  const auto kind = item.content.kind();
  // An unfilled frame is transparent to the eyedropper.
  if ((kind == doc::ContentKind::kUnassigned || kind == doc::ContentKind::kText) && item.fill->swatch == "[None]")
    return DropperHit::None;
  auto inverse = outer.invert();
  if (!inverse || !doc::item_contains_point(item, inverse->apply(p), 0)) return DropperHit::None;
  const auto* graphic = item.content.graphic();
  if (!graphic) return DropperHit::Item;
  auto asset = d.assets.find(graphic->asset);
  if (asset == d.assets.end()) return DropperHit::Item;
  return is_raster_mime(asset->second->mime) ? DropperHit::RasterImage : DropperHit::Item;
}

bool nothing_selected(const engine::SelectionState& s) { return !s.cells && !s.text && s.items.empty(); }

class EyedropperTool final : public Tool {
 public:
  std::string_view id() const override { return "eyedropper"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    if (ev.phase != PointerPhase::Down || !ctx.document) return {};
    const Point p{ev.x, ev.y};
    const doc::Document& d = *ctx.document;
    if (nothing_selected(ctx.edit_state)) {
      auto hit = hit_test_at(ctx, p);
      if (!hit) return {};
      return {run_action("selection.set", json::Value::object({{"ids", json::Value::array({json::Value(hit->second)})}}))};
    }
    if (auto at = canvas_point_to_spread(ctx.layout, p); at && image_under(d, at->first, at->second)) {
      json::Value params = json::Value::object({{"at", json_point(at->second)}, {"spread", json_spread_ref(at->first)}});
      if (ctx.stroke_front) params.set("target", "stroke");
      return {run_action("color.sample", std::move(params))};
    }
    auto hit = hit_test_at(ctx, p);
    if (!hit) return {};
    return {run_action("object.matchAttributes", json::Value::object({{"from", hit->second}}))};
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Eyedropper; }

 private:
  // Whether the frontmost item that answers at the point is a raster image.
  static bool image_under(const doc::Document& d, const SpreadRef& ref, Point p) {
    const doc::Spread* spread = doc::spread_by_ref(d, ref);
    if (!spread) return false;
    auto rank = [&](const doc::ItemRef& item) {
      auto it = std::ranges::find_if(d.layers, [&](const doc::Layer& l) { return l.id == item->layer; });
      return static_cast<std::size_t>(it - d.layers.begin());  // unlisted: behind all
    };
    // Front to back: the first layer in front, the later item first within one.
    std::vector<const doc::ItemRef*> order;
    for (auto it = spread->items.rbegin(); it != spread->items.rend(); ++it) order.push_back(&*it);
    std::ranges::stable_sort(order, {}, [&](const doc::ItemRef* item) { return rank(*item); });
    for (const doc::ItemRef* item : order) {
      std::size_t r = rank(*item);
      if (r < d.layers.size() && !d.layers[r].visible) continue;
      DropperHit h = eyedropper_hit(d, **item, Transform::identity(), 0, p);
      if (h != DropperHit::None) return h == DropperHit::RasterImage;
    }
    return false;
  }
};

}  // namespace

std::shared_ptr<Tool> make_eyedropper_tool() { return std::make_shared<EyedropperTool>(); }

}  // namespace qw::tools
