#pragma once
// A test document of single-sided Letter pages with text frames and
// stories added by hand, for tests that compose real stories.
#include <string_view>
#include <vector>

#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::compose {

struct StoryPages {
  doc::Document d;
  std::uint64_t next = 5000;

  explicit StoryPages(std::uint64_t pages = 1) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = false;
    d = doc::new_document(o);
  }

  // A frame on the page of `spread`, in spread coordinates; its id.
  std::uint64_t frame(std::size_t spread, Box b, std::uint32_t columns = 1) {
    doc::Item it = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    doc::TextFrame tf;
    tf.options = doc::default_text_frame_options();
    tf.options->columns = columns;
    it.content.value = tf;
    d.spreads.at(spread).mut().items.push_back(doc::ItemRef(std::move(it)));
    return next;
  }

  void add(doc::Story s) { d.stories[StoryId(s.id)] = doc::StoryRef(std::move(s)); }

  void story(std::uint64_t id, std::string_view text, std::vector<std::uint64_t> frames,
             doc::ParaFormat format = {}) {
    doc::Story s = doc::new_story_with_text(id, text, std::move(format));
    s.frames = std::move(frames);
    add(std::move(s));
  }
};

}  // namespace qw::compose
