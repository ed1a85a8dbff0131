#pragma once
// A small document built in code for the writers' tests: pages, frames with
// stories, pictures and swatches, with ids counted up from 5000 so that they
// never meet the new document's own.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc::testing {

struct TestDoc {
  Document d;
  std::uint64_t next = 5000;

  explicit TestDoc(std::uint64_t pages = 1, bool facing = false, std::string title = {}) {
    NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = facing;
    if (!title.empty()) o.title = std::move(title);
    d = new_document(o);
  }

  LayerId layer() const { return d.layers.front().id; }

  Item& add_item(std::size_t spread, Item item) {
    auto& items = d.spreads.at(spread).mut().items;
    items.push_back(ItemRef(std::move(item)));
    return items.back().mut();
  }

  // A new item with the box as its path, not yet on a spread.
  Item item(Box b, Shape shape = Shape::kRectangle) {
    return new_item(ItemId(++next), layer(), shape, geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
  }

  Item& rect(std::size_t spread, Box b, std::string fill) {
    Item it = item(b);
    it.fill->swatch = std::move(fill);
    return add_item(spread, std::move(it));
  }

  // A text frame holding a new story; the story, for further editing.
  Story& text_frame(std::size_t spread, Box b, std::string_view text) {
    Item it = item(b);
    const std::uint64_t frame = it.id.value;
    const std::uint64_t story = ++next;
    TextFrame tf;
    tf.story = StoryId(story);
    tf.options = default_text_frame_options();
    it.content.value = tf;
    add_item(spread, std::move(it));
    Story s = new_story_with_text(story, text, {});
    s.frames = {frame};
    d.stories[StoryId(story)] = StoryRef(std::move(s));
    return d.stories[StoryId(story)].mut();
  }

  AssetId asset(std::string name, std::string mime, std::vector<std::uint8_t> bytes) {
    Asset a;
    a.id = ++next;
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.data = AssetBytes(std::move(bytes));
    d.assets[a.id] = AssetRef(a);
    return a.id;
  }

  // A graphic frame over the box showing the asset, whose natural size is
  // w × h, placed by `xf`.
  Item graphic_item(Box b, AssetId asset, Transform xf, double w, double h) {
    Item it = item(b);
    Graphic g;
    g.asset = asset;
    g.size = {w, h};
    g.xf = xf;
    it.content.value = g;
    return it;
  }
  // The same, the asset scaled to fill the box.
  Item graphic_item(Box b, AssetId asset, double w, double h) {
    return graphic_item(b, asset, Transform{b.width() / w, 0, 0, b.height() / h, b.x0, b.y0}, w, h);
  }
  // The same, the asset's natural size being the box's.
  Item graphic_item(Box b, AssetId asset) { return graphic_item(b, asset, b.width(), b.height()); }

  Item& graphic(std::size_t spread, Box b, AssetId asset, Transform xf, double w, double h) {
    return add_item(spread, graphic_item(b, asset, xf, w, h));
  }
  Item& graphic(std::size_t spread, Box b, AssetId asset) { return add_item(spread, graphic_item(b, asset)); }
  // A graphic frame showing a new asset with `bytes`, scaled to fill the box.
  Item& graphic(std::size_t spread, Box b, std::string name, std::string mime, std::vector<std::uint8_t> bytes,
                double w, double h) {
    const AssetId a = asset(std::move(name), std::move(mime), std::move(bytes));
    return add_item(spread, graphic_item(b, a, w, h));
  }

  void swatch(std::string name, SwatchValue value) {
    Swatch s;
    s.name = std::move(name);
    s.value = std::move(value);
    d.swatches.push_back(std::move(s));
  }
};

}  // namespace qw::doc::testing
