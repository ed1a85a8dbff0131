#pragma once
// The document the composition benchmarks compose: stories of the sample
// text repeated, each through a Letter frame on each of its own pages.
#include <cstddef>
#include <string>

#include "qw/doc/new_document.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::bench {

// `stories` stories of about `story_chars` characters, each through a
// frame on each of `pages_per_story` pages of its own.
inline doc::Document make_story_document(std::size_t stories, std::size_t story_chars, std::size_t pages_per_story) {
  doc::NewDocumentOptions o;
  o.pages = stories * pages_per_story;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text;
  while (text.size() < story_chars) {
    if (!text.empty()) text += '\n';
    text += doc::kSampleBodyText;
  }
  std::uint64_t next = 100000;
  for (std::size_t s = 0; s < stories; ++s) {
    doc::Story story = doc::new_story_with_text(s + 1, text, {});
    for (std::size_t p = 0; p < pages_per_story; ++p) {
      doc::Item it = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                   geom::make_rect_path({36, 36}, {576, 756}));
      doc::TextFrame tf;
      tf.story = StoryId(s + 1);
      tf.options = doc::default_text_frame_options();
      it.content.value = tf;
      d.spreads.at(s * pages_per_story + p).mut().items.push_back(doc::ItemRef(std::move(it)));
      story.frames.push_back(next);
    }
    d.stories[StoryId(s + 1)] = doc::StoryRef(std::move(story));
  }
  return d;
}

}  // namespace qw::bench
