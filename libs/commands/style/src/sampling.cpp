// "color.sample": the eyedropper. The colour of the placed raster image
// under a point of a spread is applied as "object.color" would apply it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "colors.hpp"
#include "handlers.hpp"
#include "qw/color/convert.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/images/decode.hpp"
#include "qw/doc/lookup.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

// A spread item is at depth 0, so a child nested 64 groups deep is still tested and one at depth
// 65 is passed over. That bounds the recursion of sample_item_color.
constexpr int kMaxGroupDepth = 64;
constexpr std::string_view kRasterTypes[] = {"image/png",  "image/gif",  "image/bmp", "image/jpeg",
                                             "image/webp", "image/tiff", "image/vnd.adobe.photoshop"};

struct Sample {
  ItemId item;
  color::Color color;
};

// An empty result means no hit here, not an error: the caller goes on to what lies beneath. The
// point is taken from spread space to item space, tested against the outline, then taken to image
// space; the costly decode comes last.
std::optional<Sample> sample_graphic(const doc::Document& document, const doc::Item& item, const doc::Graphic& graphic,
                                     const Transform& full, Point at) {
  geom::CurvePath outline;
  for (const auto& sub : item.path.subpaths) geom::append_subpath_to_bez_path(sub, outline);
  if (geom::path_segments(outline).empty()) return std::nullopt;
  const std::optional<Transform> to_item = full.invert();
  if (!to_item) return std::nullopt;
  const Point local = to_item->apply(at);
  // The test is by nonzero winding: an inner subpath that cancels the outer one is a hole, and a
  // point in it falls through to the items below.
  if (geom::path_winding_number(outline, local) == 0) return std::nullopt;
  const std::optional<Transform> to_image = graphic.xf.invert();
  if (!to_image) return std::nullopt;
  const Point uv = to_image->apply(local);
  const double width = graphic.size.width, height = graphic.size.height;
  // The condition is negated as a whole so that a NaN in a coordinate or a size fails it too. The
  // far edges are outside: in an image placed 200 wide, x = 200 misses.
  if (!(width > 0 && height > 0 && uv.x >= 0 && uv.x < width && uv.y >= 0 && uv.y < height)) return std::nullopt;
  // Only the image under the point is decoded, by the bounded decoders.
  auto asset = document.assets.find(graphic.asset);
  if (asset == document.assets.end()) return std::nullopt;
  if (std::ranges::find(kRasterTypes, asset->second->mime) == std::end(kRasterTypes)) return std::nullopt;
  const auto& bytes = *asset->second->data;
  std::optional<images::DecodedImage> image = images::decode_image_to_rgba(bytes);
  if (!image || image->width == 0 || image->height == 0) return std::nullopt;
  // Placed size and pixel count are independent: x = 50 in a width of 200 is the fraction 0.25,
  // which in 1000 pixels gives index 250. The final minimum holds a product rounded up to `count`
  // at the last pixel. `count` must not be 0, as checked above, or count - 1 would wrap.
  auto pixel_index = [](double fraction, std::uint32_t count) {
    const double scaled = std::clamp(std::floor(fraction * count), 0.0, 4294967295.0);
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(scaled), count - 1);
  };
  const std::uint64_t px = pixel_index(uv.x / width, image->width), py = pixel_index(uv.y / height, image->height);
  // Four bytes a pixel, row by row: in a width of 100, px 3 and py 2 give (200 + 3) * 4 = 812. The
  // indices are 64 bits wide so that the product does not wrap at 32.
  const std::uint64_t offset = (py * image->width + px) * 4;
  // A fully transparent pixel counts as a miss. One with partial alpha is a hit, and its alpha is
  // dropped.
  if (offset + 4 > image->pixels.size() || image->pixels[offset + 3] == 0) return std::nullopt;
  const auto* p = &image->pixels[offset];
  return Sample{item.id, color::Color::rgb(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f)};
}

std::optional<Sample> sample_item_color(const doc::Document& document, const doc::Item& item, const Transform& parent,
                                        int depth, Point at) {
  if (depth > kMaxGroupDepth || item.hidden) return std::nullopt;
  const Transform full = item.xf.then(parent);
  if (const auto* group = item.content.group()) {
    // Later children lie on top, so the walk is backwards and the first hit wins. The group's own
    // outline is not tested.
    for (auto child = group->items.rbegin(); child != group->items.rend(); ++child)
      if (auto hit = sample_item_color(document, **child, full, depth + 1, at)) return hit;
    return std::nullopt;
  }
  if (const auto* graphic = item.content.graphic()) return sample_graphic(document, item, *graphic, full, at);
  return std::nullopt;
}

}  // namespace

CommandResult cmd_color_sample(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "color.sample";
  const std::optional<Point> at = engine::read_point_param(params, "at");
  if (!at) return fail(invalid(kId, "missing at"));
  auto spread_ref = engine::read_spread_param(params, kId);
  if (!spread_ref) return fail(spread_ref.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& document = *(*slot)->document;
  const doc::Spread* spread = doc::spread_by_ref(document, *spread_ref);
  if (!spread) return fail(invalid(kId, "no placed image under the point"));

  // Front to back: the first layer of the list is the frontmost, and within
  // a layer the later item lies on top.
  const std::size_t layers = document.layers.size();
  // A higher rank is nearer the front: of three layers the first gets 2 and the last 0. An item
  // whose layer is not found also gets 0 and sorts with the rearmost layer.
  auto rank = [&](const doc::Item& item) -> std::size_t {
    auto it = std::ranges::find_if(document.layers, [&](const doc::Layer& l) { return l.id == item.layer; });
    return it == document.layers.end() ? 0 : layers - 1 - static_cast<std::size_t>(it - document.layers.begin());
  };
  std::vector<const doc::Item*> order;
  for (const doc::ItemRef& item : spread->items) order.push_back(&*item);
  std::ranges::stable_sort(order, [&](const doc::Item* a, const doc::Item* b) { return rank(*a) < rank(*b); });
  std::optional<Sample> sample;
  for (auto it = order.rbegin(); it != order.rend() && !sample; ++it) {
    const doc::Item& item = **it;
    auto layer = std::ranges::find_if(document.layers, [&](const doc::Layer& l) { return l.id == item.layer; });
    if (layer != document.layers.end() && !layer->visible) continue;
    sample = sample_item_color(document, item, Transform::identity(), 0, *at);
  }
  if (!sample) return fail(invalid(kId, "no placed image under the point"));

  const std::string hex = color::format_color_hex(sample->color);
  // The call is copied with the sampled colour added, so its other members, such as `target` and
  // `ids`, reach the shared colour code unchanged.
  json::Value forwarded = engine::clone_params_with_field(params.call(), "color", hex);
  std::optional<color::Color> colour = read_color_param(json::Value(hex));
  auto result = apply_color_to_selection(engine, *colour, engine::DeclaredView(forwarded));
  if (!result) return fail(result.error());
  result->set("color", hex);
  result->set("from", sample->item.value);
  return result;
}

}  // namespace qw::commands
