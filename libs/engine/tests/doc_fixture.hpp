/*
 * Builds test documents from the bottom up: rect_path feeds rect_item, text_frame_item swaps the
 * content of such an item, and group_item and doc_with_items take finished items and move them in.
 * Item and story ids come from the caller and are not checked for duplicates.
 */
#pragma once
// Small documents for the engine's tests: rectangles placed by their
// bounds, groups, text frames with stories.
#include <initializer_list>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"

namespace qw::engine::testing {

inline doc::PathData rect_path(double x0, double y0, double x1, double y1) {
  doc::SubPath sp;
  sp.closed = true;
  // The corners run around the outline; as the subpath is closed, the first one is not repeated.
  for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
    sp.anchors.push_back(doc::AnchorRepr::corner(p));
  doc::PathData path;
  path.subpaths.push_back(sp);
  return path;
}

inline doc::Item rect_item(std::uint64_t id, double x0, double y0, double x1, double y1, std::uint64_t layer = 0) {
  return doc::new_item(ItemId{id}, LayerId{layer}, doc::Shape::kRectangle, rect_path(x0, y0, x1, y1));
}

inline doc::Item group_item(std::uint64_t id, std::vector<doc::Item> children) {
  doc::Item g = doc::new_item(ItemId{id}, LayerId{0}, doc::Shape::kGroup, {});
  doc::Content::Group group;
  for (auto& c : children) group.items.push_back(doc::ItemRef(std::move(c)));
  g.content.value = std::move(group);
  return g;
}

// Stores only the story's id; the story itself has to be added separately. The frame spans 0 to
// 100 vertically.
inline doc::Item text_frame_item(std::uint64_t id, std::uint64_t story, double x0 = 0, double x1 = 100) {
  doc::Item it = rect_item(id, x0, 0, x1, 100);
  doc::TextFrame tf;
  tf.story = StoryId{story};
  it.content.value = tf;
  return it;
}

inline doc::Story story_with_frames(std::uint64_t id, std::vector<std::uint64_t> frames, std::string text = {}) {
  doc::Story s;
  s.id = id;
  s.text = std::move(text);
  // The first character run must cover the whole text, counted in bytes, so this comes after the
  // text is set.
  s.chars.front().len = s.text.size();
  s.frames = std::move(frames);
  return s;
}

// A document with one spread holding `items` on top of each other.
inline doc::Document doc_with_items(std::vector<doc::Item> items) {
  doc::Document d = doc::new_document({});
  auto& spread = d.spreads.front().mut();
  for (auto& it : items) spread.items.push_back(doc::ItemRef(std::move(it)));
  return d;
}

// Takes pairs of x and width: {{0, 612}, {612, 612}} gives page 100 at 0 and page 101 at 612.
inline doc::Spread spread_with_pages(std::initializer_list<std::pair<double, double>> pages) {
  doc::Spread s;
  std::uint64_t id = 100;
  for (auto [x, w] : pages) {
    doc::Page p;
    p.id = id++;
    p.x = x;
    p.width = w;
    p.height = 792;
    s.pages.push_back(p);
  }
  return s;
}

}  // namespace qw::engine::testing
