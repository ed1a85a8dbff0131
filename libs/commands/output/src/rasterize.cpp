#include "qw/commands/output/rasterize.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <ranges>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "qw/doc/anchored.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "qw/base/cores.hpp"
#include "qw/base/jobs.hpp"
#include "qw/pdf/image_streams.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::commands {
namespace {

constexpr std::uint64_t kMaxObjectPixels = 60000000;
constexpr std::uint64_t kMaxFlattenPixels = 80000000;

std::uint64_t take_id(doc::Document& d) { return ++d.next_id; }

// Raises the id counter of an export copy past every id its items (in
// groups and in the stories' text too), stories and assets hold, so that
// the ids its pictures take are free: a document whose counter is behind
// them (a hand-edited document.json) gave a picture the id of an item or
// an asset it already had, and the picture was lost or showed in another
// graphic's place.
void take_ids_past_used(doc::Document& d) {
  std::uint64_t largest = d.next_id;
  std::vector<const doc::Item*> items;
  auto spread_items = [&](const std::vector<doc::SpreadHandle>& spreads) {
    for (const doc::SpreadHandle& spread : spreads)
      for (const doc::ItemRef& item : spread->items) items.push_back(&*item);
  };
  spread_items(d.spreads);
  spread_items(d.parents);
  for (const auto& [id, story] : d.stories) {
    largest = std::max(largest, id.value);
    doc::any_anchored_object(*story, [&](const doc::AnchoredObject& anchored) {
      items.push_back(&anchored.item);
      return false;
    });
  }
  while (!items.empty()) {
    const doc::Item* item = items.back();
    items.pop_back();
    largest = std::max(largest, item->id.value);
    if (const doc::Content::Group* group = item->content.group())
      for (const doc::ItemRef& member : group->items) items.push_back(&*member);
  }
  if (!d.assets.empty()) largest = std::max(largest, d.assets.rbegin()->first);
  d.next_id = largest;
}

// Adds an asset of `bytes` (none: the picture is handed to the writer
// apart) and returns the rectangle frame showing it over `region` (not yet
// placed in a spread). An effects picture is named after the item it
// replaces ("effects-42.png"), a flattened one after its own asset id
// ("flattened-7").
doc::Item picture_frame(doc::Document& d, const Box& region, std::vector<std::uint8_t> bytes,
                        std::pair<std::uint32_t, std::uint32_t> size, LayerId layer,
                        std::optional<std::uint64_t> effects_of, double k) {
  doc::Asset asset;
  asset.id = take_id(d);
  asset.name = effects_of ? fmt::format("effects-{}.png", *effects_of) : fmt::format("flattened-{}", asset.id);
  asset.mime = "image/png";
  asset.data = doc::AssetBytes(std::move(bytes));
  asset.pixels = size;
  d.assets[asset.id] = doc::AssetRef(asset);
  doc::Item item = doc::new_item(ItemId(take_id(d)), layer, doc::Shape::kRectangle,
                                 geom::make_rect_path({region.x0, region.y0}, {region.x1, region.y1}));
  item.stroke->weight = 0;
  doc::Graphic g;
  g.asset = asset.id;
  g.size = {static_cast<double>(size.first), static_cast<double>(size.second)};
  if (k > 0) {
    g.xf = Transform{1 / k, 0, 0, 1 / k, region.x0, region.y0};
  } else {
    g.xf = Transform{region.width() / size.first, 0, 0, region.height() / size.second, region.x0, region.y0};
  }
  g.fit_align = 4;
  item.content.value = g;
  return item;
}

// The picture as a PNG asset and its frame. An empty picture or one that
// could not be encoded is refused before the document changes.
Result<doc::Item, std::string> picture_item(doc::Document& d, const Box& region,
                                            std::optional<std::vector<std::uint8_t>> png,
                                            std::pair<std::uint32_t, std::uint32_t> size, LayerId layer,
                                            std::optional<std::uint64_t> effects_of, double k) {
  if (size.first == 0 || size.second == 0) return fail(std::string("the rendered area is empty"));
  if (!png || png->empty()) return fail(std::string("the rendered area could not be encoded as PNG"));
  return picture_frame(d, region, std::move(*png), size, layer, effects_of, k);
}

images::Pixmap draw_region(render::PageRenderer& renderer, const doc::Document& d, compose::CompositionCache& cache,
                           doc::SpreadRef spread, const Box& region, std::uint32_t w, std::uint32_t h, double k,
                           bool shadows_only = false) {
  const render::StoryComposer composer = render::cached_story_composer(cache);
  const render::RenderTarget target{spread, Transform{}};
  render::RenderOptions options;
  options.output = true;
  options.shadows_only = shadows_only;
  return render::rasterize_page(renderer, d, composer, std::span(&target, 1), w, h,
                                Transform{k, 0, 0, k, -k * region.x0, -k * region.y0}, options);
}

doc::SpreadRef spread_of(const RasterCandidate& c) {
  return c.parent ? doc::SpreadRef::parent(c.spread) : doc::SpreadRef::doc(c.spread);
}

// The candidate's spread, none when there is no such spread.
const doc::Spread* candidate_spread(const doc::Document& d, const RasterCandidate& c) {
  const std::vector<doc::SpreadHandle>& spreads = c.parent ? d.parents : d.spreads;
  return c.spread < spreads.size() ? &*spreads[c.spread] : nullptr;
}
doc::Spread& candidate_spread_mut(doc::Document& d, const RasterCandidate& c) {
  return (c.parent ? d.parents : d.spreads)[c.spread].mut();
}

// The candidate's item without its shadows, which a picture under it shows.
void drop_shadows(doc::Document& d, const RasterCandidate& c) {
  for (doc::ItemRef& ref : candidate_spread_mut(d, c).items)
    if (ref->id == c.item) {
      doc::Item& item = ref.mut();
      item.extras.mut().effects->drop_shadow.on = false;
      item.extras.mut().effects->outer_glow.on = false;
      return;
    }
}

// Whether the item or an item in it shows text: a parent's text can hold
// the page number of each page that shows it, so it is not one picture.
bool shows_text(const doc::Item& item) {
  if (item.content.text()) return true;
  if (const auto* group = item.content.group())
    return std::ranges::any_of(group->items, [](const doc::ItemRef& r) { return shows_text(*r); });
  return false;
}

// Replaces the item with that id in the candidate's spread's item list.
void replace_item(doc::Document& d, const RasterCandidate& c, doc::Item replacement) {
  const ItemId id = c.item;
  auto& items = candidate_spread_mut(d, c).items;
  for (doc::ItemRef& ref : items)
    if (ref->id == id) {
      ref = doc::ItemRef(std::move(replacement));
      return;
    }
}

}  // namespace

double export_object_margin(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  double e = 0;
  if (fx.drop_shadow.on) e = std::max(0.0, std::abs(fx.drop_shadow.size) * 1.6 + std::abs(fx.drop_shadow.distance) + 1);
  if (fx.outer_glow.on) {
    const double g = std::abs(fx.outer_glow.size) * 1.6 + 1;
    if (!(std::isnan(g) || e > g)) e = g;
  }
  const double t = item.stroke->start != doc::Arrowhead::kNone || item.stroke->end != doc::Arrowhead::kNone
                       ? std::max(item.stroke->weight, 0.5) * 5.5
                       : item.stroke->weight;
  return e + t + 2;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> export_picture_size(const Box& box, double k) {
  auto side = [&](double v) {
    const double c = std::ceil(v * k);
    if (!(c >= 1)) return std::uint64_t{1};
    return static_cast<std::uint64_t>(std::min(c, 4294967295.0));
  };
  const std::uint64_t w = side(box.width()), h = side(box.height());
  if (w * h > kMaxObjectPixels) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

Result<doc::Item, std::string> make_flattened_item(doc::Document& document, const Box& area,
                                                  const images::Pixmap& raster, LayerId layer) {
  if (raster.width == 0 || raster.height == 0 || raster.pixels.empty())
    return fail(std::string("the rendered area is empty"));
  return picture_item(document, area, images::encode_pixmap_png(raster), {raster.width, raster.height}, layer,
                      std::nullopt, 0);
}

namespace {

// A candidate found on its spread and the area its picture covers.
struct ObjectPicture {
  const RasterCandidate* candidate = nullptr;
  const doc::Item* item = nullptr;
  Box box;
  std::pair<std::uint32_t, std::uint32_t> size;
  double k = 1;  // pixels per point
  double margin = 0;  // how far the area reaches past the item's bounds
};

// The candidates that can be drawn (found, and not over the size limit),
// in order.
std::vector<ObjectPicture> object_pictures(const doc::Document& document,
                                           const std::vector<RasterCandidate>& candidates, double k) {
  std::vector<ObjectPicture> out;
  for (const RasterCandidate& c : candidates) {
    const doc::Spread* found_spread = candidate_spread(document, c);
    if (!found_spread) continue;
    const doc::Spread& spread = *found_spread;
    const auto found = std::find_if(spread.items.begin(), spread.items.end(),
                                    [&](const doc::ItemRef& r) { return r->id == c.item; });
    if (found == spread.items.end()) continue;
    const doc::Item& item = **found;
    const double m = export_object_margin(item);
    const Box b = doc::item_bounds(item);
    const Box box{b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
    const double scale = c.shadows_only ? shadow_picture_scale(item, k) : k;
    const auto size = export_picture_size(box, scale);
    if (!size) continue;
    out.push_back({&c, &item, box, *size, scale, m});
  }
  return out;
}

// For each picture, the first one that is drawn the same (itself when
// none): its item equal but for the id, over the same area at the same
// scale, on a spread whose pages cover the same area. A book's repeated
// frame with its shadow is then drawn once, not once a page. An item that
// shows text stays apart: its text can show the number of its page.
std::vector<std::size_t> drawn_alike(const doc::Document& document, const std::vector<ObjectPicture>& pictures) {
  std::vector<std::size_t> first(pictures.size());
  // The pictures drawn so far over each area, with the bounds of their
  // spread's pages.
  std::unordered_map<std::uint64_t, std::vector<std::pair<std::size_t, Box>>> by_area;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const ObjectPicture& p = pictures[i];
    first[i] = i;
    if (shows_text(*p.item)) continue;
    std::uint64_t key = std::hash<double>{}(p.box.x0);
    for (const double v : {p.box.y0, p.box.x1, p.box.y1, p.k})
      key = key * 1000003 ^ std::hash<double>{}(v);
    std::vector<std::pair<std::size_t, Box>>& alike = by_area[key];
    const Box pages = doc::spread_pages_bounds(*candidate_spread(document, *p.candidate));
    doc::Item same = *p.item;  // compared under each earlier item's id
    for (const auto& [j, their_pages] : alike) {
      const ObjectPicture& q = pictures[j];
      if (q.box != p.box || q.size != p.size || q.k != p.k || q.candidate->parent != p.candidate->parent ||
          q.candidate->shadows_only != p.candidate->shadows_only || their_pages != pages)
        continue;
      same.id = q.item->id;
      if (same == *q.item) {
        first[i] = j;
        break;
      }
    }
    if (first[i] == i) alike.emplace_back(i, pages);
  }
  return first;
}

// Each picture drawn with its item alone on the spread, side by side on
// threads (one renderer each, drawing on its own thread), and handed to
// `take` on the thread that drew it; of pictures drawn alike (`first`) only
// the first is drawn.
void draw_object_pictures(const doc::Document& document, compose::CompositionCache& cache,
                          const std::vector<ObjectPicture>& pictures, const std::vector<std::size_t>& first,
                          const std::function<void(std::size_t, const images::Pixmap&)>& take) {
  const std::size_t threads = usable_cores();
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < pictures.size(); ++i)
    if (first[i] == i) drawn.push_back(i);
  run_on_threads(
      drawn.size(),
      [&](std::size_t n) {
        const std::size_t i = drawn[n];
        const ObjectPicture& p = pictures[i];
        // The picture's own copy holds only the item on that spread.
        doc::Document alone = document;
        doc::Spread& spread = candidate_spread_mut(alone, *p.candidate);
        std::erase_if(spread.items, [&](const doc::ItemRef& r) { return r->id != p.candidate->item; });
        for (doc::Page& page : spread.pages) page.show_parent_items = false;
        const std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer(0);
        take(i, draw_region(*renderer, alone, cache, spread_of(*p.candidate), p.box, p.size.first, p.size.second, p.k,
                            p.candidate->shadows_only));
      },
      threads);
}

// Drawn pictures kept to find the same pixels drawn again for another item
// (items that differ but draw alike: frames of different pictures cast the
// same shadow), so that they are encoded once. Only as many pixels are
// kept as the budget allows; a picture past it is encoded as it is.
class SamePixels {
 public:
  // The earlier picture with the same pixels, or none, and then this one
  // is kept for the pictures after it while the budget lasts.
  std::optional<std::size_t> earlier(std::size_t index, const images::Pixmap& pixels) {
    const std::span<const std::uint8_t> bytes(pixels.pixels.data(), pixels.pixels.size());
    const std::uint64_t key = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ^ pixels.width;
    const std::lock_guard lock(mutex_);
    for (auto [a, b] = kept_.equal_range(key); a != b; ++a)
      if (a->second.pixels == pixels) return a->second.index;
    if (bytes.size() <= kBudgetBytes - used_) {
      used_ += bytes.size();
      kept_.emplace(key, Kept{index, pixels});
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kBudgetBytes = 64u << 20;
  struct Kept {
    std::size_t index;
    images::Pixmap pixels;
  };
  std::mutex mutex_;
  std::unordered_multimap<std::uint64_t, Kept> kept_;
  std::size_t used_ = 0;
};

// The item that shows a picture in place of the one it was drawn from,
// over the item's bounds grown by `margin` on each side. It keeps the
// item's text wrap with the margin taken off its offsets, so text wraps
// around the same area as around the item.
doc::Item replacement_of(doc::Item picture, const doc::Item& item, double margin) {
  picture.extras.mut().alt_text = item.extras->alt_text;
  picture.extras.mut().export_options = item.extras->export_options;
  picture.extras.mut().wrap = item.extras->wrap;
  if (picture.extras->wrap->mode != doc::WrapMode::kNone) {
    doc::Insets& off = picture.extras.mut().wrap->offsets;
    off = doc::Insets{off.top - margin, off.left - margin, off.bottom - margin, off.right - margin};
  }
  return picture;
}

}  // namespace

std::pair<std::optional<doc::Document>, std::size_t> rasterize_export_objects(
    const doc::Document& document, compose::CompositionCache& cache, const std::vector<RasterCandidate>& candidates,
    double k) {
  if (candidates.empty()) return {std::nullopt, 0};
  const std::vector<ObjectPicture> pictures = object_pictures(document, candidates, k);
  // Encoded where drawn; an empty picture leaves no PNG.
  std::vector<std::optional<std::vector<std::uint8_t>>> pngs(pictures.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes(pictures.size());
  const std::vector<std::size_t> first = drawn_alike(document, pictures);
  draw_object_pictures(document, cache, pictures, first, [&](std::size_t i, const images::Pixmap& pixels) {
    sizes[i] = {pixels.width, pixels.height};
    if (pixels.width != 0 && pixels.height != 0 && !pixels.pixels.empty()) pngs[i] = images::encode_pixmap_png(pixels);
  });
  for (std::size_t i = 0; i < pictures.size(); ++i)
    if (first[i] != i) {
      sizes[i] = sizes[first[i]];
      pngs[i] = pngs[first[i]];
    }
  // Copies are snapshots: records are shared until a copy changes them.
  doc::Document out = document;
  take_ids_past_used(out);
  std::size_t replaced = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const ObjectPicture& p = pictures[i];
    auto made = picture_item(out, p.box, std::move(pngs[i]), sizes[i], p.item->layer, p.item->id.value, p.k);
    if (!made) continue;  // the object stays as it is
    replace_item(out, *p.candidate, replacement_of(std::move(*made), *p.item, p.margin));
    ++replaced;
  }
  return {std::move(out), replaced};
}

ExportObjectPictures draw_export_object_pictures(const doc::Document& document, compose::CompositionCache& cache,
                                                 const std::vector<RasterCandidate>& candidates, double k) {
  ExportObjectPictures result;
  if (candidates.empty()) return result;
  const std::vector<ObjectPicture> pictures = object_pictures(document, candidates, k);
  std::vector<std::optional<pdf::EncodedImage>> encoded(pictures.size());
  std::vector<std::size_t> first = drawn_alike(document, pictures);
  result.drawn = static_cast<std::size_t>(std::ranges::count_if(
      std::views::iota(std::size_t{0}, pictures.size()), [&](std::size_t i) { return first[i] == i; }));
  SamePixels same;
  draw_object_pictures(document, cache, pictures, first, [&](std::size_t i, const images::Pixmap& pixels) {
    if (pixels.width == 0 || pixels.height == 0 || pixels.pixels.empty()) return;
    if (std::optional<std::size_t> earlier = same.earlier(i, pixels)) {
      first[i] = *earlier;  // encoded once, by the thread that drew it first
      return;
    }
    encoded[i] = pdf::encode_picture(pixels);
  });
  // Every picture is encoded now, so each later one can take its copy
  // (equal pictures make one image of the file).
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (first[i] != i) {
      encoded[i] = encoded[first[i]];
      continue;
    }
    if (encoded[i]) ++result.encoded;
  }
  doc::Document out = document;
  take_ids_past_used(out);
  auto shown = std::make_shared<pdf::ExportPictures>();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const ObjectPicture& p = pictures[i];
    if (!encoded[i] || encoded[i]->data.empty()) continue;  // the object stays as it is
    doc::Item picture = picture_frame(out, p.box, {}, {encoded[i]->width, encoded[i]->height}, p.item->layer,
                                      p.item->id.value, p.k);
    shown->images.emplace(picture.content.graphic()->asset, std::move(*encoded[i]));
    if (p.candidate->shadows_only) {
      drop_shadows(out, *p.candidate);
      shown->under.emplace(p.candidate->item, std::move(picture));
      ++result.under;
    } else {
      replace_item(out, *p.candidate, replacement_of(std::move(picture), *p.item, p.margin));
      ++result.replaced;
    }
  }
  result.document = std::move(out);
  result.pictures = std::move(shown);
  return result;
}

bool casts_shadows_only(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  if (!(fx.drop_shadow.on || fx.outer_glow.on)) return false;
  doc::Effects rest = fx;
  rest.drop_shadow.on = false;
  rest.outer_glow.on = false;
  rest.gradient_feather.on = false;  // drawn by the PDF itself
  doc::Item without = item;
  without.extras.mut().effects = rest;
  return !has_soft_effect(without) && !item.extras->effects->gradient_feather.on && item.opacity >= 0.999f &&
         item.blend == doc::BlendMode::kNormal && !item.content.group() && !item.content.text();
}

double shadow_picture_scale(const doc::Item& item, double k) {
  const doc::Effects& fx = item.extras->effects;
  // The deviation of each blur as the renderer takes it, in points.
  auto sigma = [](double size, double spread) {
    const double s = std::isnan(spread) ? 0.0 : std::clamp(spread / 100.0, 0.0, 1.0);
    return std::max(std::max(size, 0.0) * (1 - s) / 2, 0.0);
  };
  double sharpest = std::numeric_limits<double>::infinity();
  if (fx.drop_shadow.on) sharpest = std::min(sharpest, sigma(fx.drop_shadow.size, fx.drop_shadow.spread));
  if (fx.outer_glow.on) sharpest = std::min(sharpest, sigma(fx.outer_glow.size, fx.outer_glow.spread));
  if (!(sharpest > 0)) return k;
  return std::clamp(5.0 / sharpest, 1.0, k);
}

bool frame_of_threaded_story(const doc::Document& d, const doc::Item& item) {
  const doc::TextFrame* tf = item.content.text();
  if (tf == nullptr) return false;
  auto it = d.stories.find(tf->story);
  return it != d.stories.end() && it->second->frames.size() >= 2;
}

bool has_soft_effect(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  return fx.drop_shadow.on || fx.inner_shadow.on || fx.outer_glow.on || fx.inner_glow.on || fx.bevel.on ||
         fx.satin.on || fx.feather > 0 || fx.directional_feather.on || (item.knockout && item.is_group());
}

namespace {

// What the flattener made of the spreads with transparency, and the
// warnings of what it skipped.
struct Flattening {
  std::size_t regions = 0;
  std::vector<std::string> warnings;
};

// A spread whose pages show parent items with transparency, flattened
// whole: each page becomes one picture at `s` pixels a point.
void flatten_spread_pages(const doc::Document& source, doc::Document& copy, render::PageRenderer& renderer,
                          const render::StoryComposer& composer, std::size_t si, std::uint64_t first_page, double s,
                          Flattening& out) {
  const doc::Spread& spread = *source.spreads[si];
  doc::Spread& target = copy.spreads[si].mut();
  target.items.clear();
  render::RenderOptions ro;
  ro.output = true;
  ro.paper = true;
  for (std::size_t pi = 0; pi < spread.pages.size(); ++pi) {
    const doc::Page& page = spread.pages[pi];
    auto pixels = render::render_page_to_pixmap(renderer, source, composer, first_page + pi, false, s, ro);
    target.pages[pi].show_parent_items = false;
    if (!pixels) continue;
    const Box region{page.x, 0, page.x + page.width, page.height};
    const LayerId layer = copy.layers.empty() ? LayerId{} : copy.layers.front().id;
    auto made = make_flattened_item(copy, region, *pixels, layer);
    if (!made) {
      out.warnings.push_back(fmt::format("transparency flattening skipped a page: {}", made.error()));
      continue;
    }
    copy.spreads[si].mut().items.push_back(doc::ItemRef(std::move(*made)));
    ++out.regions;
  }
}

// Each visible object of a spread that uses transparency replaced by a
// picture of it over what lies below it, at `s` pixels a point.
void flatten_spread_objects(const doc::Document& source, doc::Document& copy, render::PageRenderer& renderer,
                            compose::CompositionCache& cache, std::size_t si, double s, Flattening& out) {
  const doc::Spread& spread = *source.spreads[si];
  for (std::size_t ii = 0; ii < spread.items.size(); ++ii) {
    const doc::Item& item = *spread.items[ii];
    if (item.hidden || !doc::item_uses_transparency(item)) continue;
    const double m = export_object_margin(item) - 1;
    const Box b = doc::item_bounds(item);
    const Box region{b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
    auto side = [&](double v) {
      const double c = std::ceil(v * s);
      return c >= 1 ? static_cast<std::uint64_t>(std::min(c, 4294967295.0)) : std::uint64_t{1};
    };
    const std::uint64_t w = side(region.width()), h = side(region.height());
    if (w * h > kMaxFlattenPixels) continue;
    doc::Document below = source;
    doc::Spread& cut = below.spreads[si].mut();
    cut.items.resize(ii + 1);
    const images::Pixmap pixels = draw_region(renderer, below, cache, doc::SpreadRef::doc(si), region,
                                              static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), s);
    auto made = make_flattened_item(copy, region, pixels, item.layer);
    if (!made) {
      // The object is exported as it is rather than as an empty picture.
      out.warnings.push_back(fmt::format("transparency flattening skipped an object: {}", made.error()));
      continue;
    }
    replace_item(copy, {si, item.id, false}, std::move(*made));
    ++out.regions;
  }
}

// The document with its transparency flattened at `ppi`.
doc::Document flatten_transparency(const doc::Document& source, compose::CompositionCache& cache, double ppi,
                                   Flattening& out) {
  const double s = ppi / 72.0;
  doc::Document copy = source;
  take_ids_past_used(copy);
  auto renderer = render::create_page_renderer();
  const render::StoryComposer composer = render::cached_story_composer(cache);
  std::uint64_t first_page = 0;
  for (std::size_t si = 0; si < source.spreads.size(); ++si) {
    const doc::Spread& spread = *source.spreads[si];
    bool parent_case = false;
    for (const doc::Page& page : spread.pages) {
      if (!page.show_parent_items || !page.parent) continue;
      for (const doc::SpreadHandle& p : source.parents)
        if (p->id == *page.parent)
          for (const doc::ItemRef& it : p->items) parent_case |= doc::item_uses_transparency(*it);
    }
    if (parent_case)
      flatten_spread_pages(source, copy, *renderer, composer, si, first_page, s, out);
    else
      flatten_spread_objects(source, copy, *renderer, cache, si, s, out);
    first_page += spread.pages.size();
  }
  return copy;
}

// Placed PDF files with hidden layers, as pictures with those layers off
// (in `out.document`, made from `source` where it is not yet). How many.
std::size_t picture_hidden_pdf_layers(const doc::Document& source, PreparedExport& out) {
  const doc::Document* base = out.document ? &*out.document : &source;
  std::vector<std::pair<std::size_t, ItemId>> hidden_layer_items;
  for (std::size_t si = 0; si < base->spreads.size(); ++si)
    for (const doc::ItemRef& it : base->spreads[si]->items) {
      const doc::Graphic* g = it->content.graphic();
      if (!g || it->extras->pdf_hidden_layers.empty()) continue;
      auto a = base->assets.find(g->asset);
      if (a == base->assets.end()) continue;
      const auto& bytes = *a->second->data;
      if (bytes.size() >= 4 && std::memcmp(bytes.data(), "%PDF", 4) == 0) hidden_layer_items.emplace_back(si, it->id);
    }
  if (hidden_layer_items.empty()) return 0;
  std::size_t layered = 0;
  if (!out.document) out.document = source;
  doc::Document& d = *out.document;
  take_ids_past_used(d);
  for (const auto& [si, id] : hidden_layer_items) {
    for (doc::ItemRef& ref : d.spreads[si].mut().items) {
      if (ref->id != id) continue;
      const doc::Graphic& g = *ref->content.graphic();
      const doc::Asset& asset = *d.assets.at(g.asset);
      const double longer = std::max(g.size.width, g.size.height);
      const double px = std::max(64.0, std::min(8000.0, longer * 300 / 72));
      auto png = images::render_pdf_page_png(images::Bytes(asset.data->data(), asset.data->size()),
                                             doc::asset_page_index(asset), static_cast<std::uint32_t>(px),
                                             ref->extras->pdf_hidden_layers);
      if (!png) break;
      doc::Asset picture;
      picture.id = take_id(d);
      picture.name = asset.name + ".png";
      picture.mime = "image/png";
      picture.data = doc::AssetBytes(std::move(*png));
      d.assets[picture.id] = doc::AssetRef(picture);
      doc::Item& item = ref.mut();
      item.content.graphic()->asset = picture.id;
      item.extras.mut().pdf_hidden_layers.clear();
      ++layered;
      break;
    }
  }
  return layered;
}

// The top-level items of a spread that a PDF shows as pictures of their
// soft effects: shown and printing, with a soft effect, not a frame of a
// story that runs through several frames, and on a parent spread not one
// that shows text.
std::vector<RasterCandidate> pdf_effect_items(const doc::Document& d, const doc::Spread& spread, std::size_t index,
                                              bool parent) {
  std::vector<RasterCandidate> found;
  for (const doc::ItemRef& it : spread.items)
    if (!it->hidden && !it->nonprinting && has_soft_effect(*it) && !frame_of_threaded_story(d, *it) &&
        !(parent && shows_text(*it)))
      found.push_back({index, it->id, parent, casts_shadows_only(*it)});
  return found;
}

// Soft effects: each candidate drawn alone at 300 ppi, only those the
// exported spreads show; a parent's item once, however many pages show it.
// A nonprinting item is left out with its effects. The objects replaced
// and the shadows drawn under their objects.
std::pair<std::size_t, std::size_t> picture_soft_effects(const doc::Document& source, compose::CompositionCache& cache,
                                                         const std::optional<std::vector<std::uint64_t>>& spreads,
                                                         PreparedExport& out) {
  const doc::Document* base = out.document ? &*out.document : &source;
  std::size_t effects = 0, shadows = 0;
  std::vector<bool> exported(base->spreads.size(), !spreads.has_value());
  if (spreads)
    for (std::uint64_t si : *spreads)
      if (si < exported.size()) exported[si] = true;
  std::vector<bool> parent_shown(base->parents.size(), false);
  std::vector<RasterCandidate> candidates;
  auto add_candidates = [&](const doc::Spread& spread, std::size_t index, bool parent) {
    for (RasterCandidate& c : pdf_effect_items(*base, spread, index, parent)) candidates.push_back(std::move(c));
  };
  for (std::size_t si = 0; si < base->spreads.size(); ++si) {
    if (!exported[si]) continue;
    const doc::Spread& spread = *base->spreads[si];
    add_candidates(spread, si, false);
    for (const doc::Page& page : spread.pages) {
      if (!page.show_parent_items || !page.parent) continue;
      for (std::size_t pi = 0; pi < base->parents.size(); ++pi)
        if (base->parents[pi]->id == *page.parent) parent_shown[pi] = true;
    }
  }
  for (std::size_t pi = 0; pi < base->parents.size(); ++pi)
    if (parent_shown[pi]) add_candidates(*base->parents[pi], pi, true);
  if (!candidates.empty()) {
    ExportObjectPictures drawn = draw_export_object_pictures(*base, cache, candidates, kPptxRasterScale);
    if (drawn.document) out.document = std::move(*drawn.document);
    out.pictures = std::move(drawn.pictures);
    effects = drawn.replaced;
    shadows = drawn.under;
  }
  return {effects, shadows};
}

}  // namespace

PreparedExport prepare_pdf_export(const doc::Document& source, compose::CompositionCache& cache,
                                  std::optional<double> flatten,
                                  const std::optional<std::vector<std::uint64_t>>& spreads) {
  PreparedExport out;
  std::size_t flattened = 0;
  if (flatten) {
    Flattening flattening;
    out.document = flatten_transparency(source, cache, *flatten, flattening);
    flattened = flattening.regions;
    out.warnings = std::move(flattening.warnings);
  }
  const std::size_t layered = picture_hidden_pdf_layers(source, out);
  const auto [effects, shadows] = picture_soft_effects(source, cache, spreads, out);
  if (effects > 0)
    out.warnings.push_back(fmt::format(
        "{} object(s) with soft effects (shadows, glows, feathers, bevels) or knockout groups exported as images", effects));
  if (shadows > 0)
    out.warnings.push_back(fmt::format("{} drop shadow(s) and outer glow(s) exported as images under their objects",
                                       shadows));
  if (layered > 0) out.warnings.push_back(fmt::format("{} placed PDF(s) with hidden layers exported as images", layered));
  if (flatten && flattened > 0) out.warnings.push_back(fmt::format("transparency flattened: {} region(s) rasterised", flattened));
  return out;
}

}  // namespace qw::commands
