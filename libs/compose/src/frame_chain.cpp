// The frame chain of a story: for each frame of its thread, the content box,
// options, wrap obstacles, page data and baseline grid in the frame's own
// coordinates.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "composer_core.hpp"
#include "frame_setup.hpp"
#include "qw/base/box_overlap.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"

namespace qw::compose {

namespace {

using doc::SpreadRef;

// The bounding box of a box's four corners under `t`; with no inverse every
// number is NaN, so that no overlap test passes.
Box map_box(const std::optional<Transform>& t, const Box& b) {
  if (!t) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan, nan};
  }
  Point c[4] = {t->apply({b.x0, b.y0}), t->apply({b.x1, b.y0}), t->apply({b.x0, b.y1}), t->apply({b.x1, b.y1})};
  Box out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

const doc::Layer* find_layer(const doc::Document& d, LayerId id) {
  for (const doc::Layer& l : d.layers)
    if (l.id == id) return &l;
  return nullptr;
}

// Only the items with a wrap are looked at (from the index): a spread of
// thousands of frames is not gone through again for each of them.
std::vector<WrapObstacle> wrap_obstacles(const doc::Document& d, const doc::Spread& spread,
                                         std::span<const std::uint32_t> wrapping, const doc::Item& frame,
                                         const std::optional<Transform>& inverse, const Box& frame_path_box) {
  std::vector<WrapObstacle> out;
  for (std::uint32_t at : wrapping) {
    if (at >= spread.items.size()) continue;
    const doc::Item& it = *spread.items[at];
    if (it.id == frame.id || it.extras->wrap->mode == doc::WrapMode::kNone || it.hidden) continue;
    if (const doc::Layer* layer = find_layer(d, it.layer); layer && !layer->visible) continue;
    Box b = doc::item_bounds(it);
    const doc::Insets& off = it.extras->wrap->offsets;
    Box grown{b.x0 - off.left, b.y0 - off.top, b.x1 + off.right, b.y1 + off.bottom};
    Box mapped = map_box(inverse, grown);
    if (!overlaps(mapped, frame_path_box)) continue;
    out.push_back({mapped.x0, mapped.y0, mapped.x1, mapped.y1, it.extras->wrap->mode});
  }
  return out;
}

std::size_t page_of_frame(const doc::Spread& spread, double centre_x) {
  return doc::spread_page_at_x(spread, centre_x).value_or(0);
}

PageRects page_rects_of(const doc::Page& page, const std::optional<Transform>& inverse) {
  const double right = page.x + page.width;
  Box page_box{page.x, 0, right, page.height};
  Box margins;
  margins.y0 = page.margins.top;
  margins.y1 = page.height - page.margins.bottom;
  if (page.side == doc::PageSide::kLeft) {
    margins.x0 = page.x + page.margins.outside;
    margins.x1 = right - page.margins.inside;
  } else {
    margins.x0 = page.x + page.margins.inside;
    margins.x1 = right - page.margins.outside;
  }
  margins.x1 = std::max(margins.x1, margins.x0);
  margins.y1 = std::max(margins.y1, margins.y0);
  return PageRects{map_box(inverse, page_box), map_box(inverse, margins), page.side == doc::PageSide::kLeft};
}

std::optional<PageRects> page_rects(const doc::Spread& spread, double centre_x,
                                    const std::optional<Transform>& inverse) {
  std::optional<std::size_t> index = doc::spread_page_at_x(spread, centre_x);
  if (!index || *index >= spread.pages.size()) return std::nullopt;
  return page_rects_of(spread.pages[*index], inverse);
}

std::string section_marker_of(const doc::Document& d, std::uint64_t page_index) {
  const doc::Section* best = nullptr;
  for (const doc::Section& s : d.sections)
    if (s.start <= page_index && (!best || s.start >= best->start)) best = &s;
  return best ? best->marker : std::string();
}

double stroke_allowance(const doc::Stroke& stroke) {
  if (stroke.swatch == "[None]" || !std::isfinite(stroke.weight) || stroke.weight <= 0) return 0;
  switch (stroke.align) {
    case doc::StrokeAlign::kInside:
      return stroke.weight;
    case doc::StrokeAlign::kCenter:
      return stroke.weight / 2;
    case doc::StrokeAlign::kOutside:
      break;
  }
  return 0;
}

// 1.6 times the largest point size of the story's text.
double path_line_height(const doc::Document& d, const doc::Story* story) {
  if (!story || story->paras.empty()) return 12 * 1.6;
  const doc::Styles& styles = *d.styles;
  doc::CharProps base = doc::resolve_paragraph_attrs(styles, story->paras.front()).chars;
  double largest = base.size;
  for (const doc::CharRun& run : story->chars)
    largest = std::max(largest, doc::resolve_char_attrs(styles, base, run).size);
  return 1.6 * largest;
}

double path_length(const doc::PathData& path) {
  double total = 0;
  for (const geom::PathSegment& s : geom::build_path_segments(geom::convert_path_data_to_bez_path(path)))
    total += s.length;
  return total;
}

// Turns a rectangle into the space in which vertical lines are set as
// horizontal ones.
Box turn(const Box& b, Point cmin, Point cmax) {
  Transform t{0, -1, 1, 0, -cmin.y, cmax.x};  // u = y - cmin.y, v = cmax.x - x
  return map_box(t, b);
}

// The slot's content box and options from the frame: its path less the
// insets and the stroke, turned for vertical text; or, for type on a
// path, one line as long as the usable path.
void fit_slot_to_frame(const doc::Document& d, const doc::Story& story, const doc::Item& item, const Box& path_box,
                       FrameSlot& slot) {
  const doc::TextFrameOptions& opts = item.content.text()->options;
  if (!opts.path) {
    const double s = stroke_allowance(item.stroke);
    slot.options = opts;
    slot.content_min = {path_box.x0 + opts.inset.left + s, path_box.y0 + opts.inset.top + s};
    slot.content_max = {std::max(path_box.x1 - opts.inset.right - s, slot.content_min.x),
                        std::max(path_box.y1 - opts.inset.bottom - s, slot.content_min.y)};
    if (story.vertical) {
      const Point cmin = slot.content_min, cmax = slot.content_max;
      for (WrapObstacle& o : slot.obstacles) {
        Box t = turn({o.x0, o.y0, o.x1, o.y1}, cmin, cmax);
        o.x0 = t.x0;
        o.y0 = t.y0;
        o.x1 = t.x1;
        o.y1 = t.y1;
      }
      if (slot.page_rects) {
        slot.page_rects->page = turn(slot.page_rects->page, cmin, cmax);
        slot.page_rects->margins = turn(slot.page_rects->margins, cmin, cmax);
      }
      for (PageRects& page : slot.spread_pages) {
        page.page = turn(page.page, cmin, cmax);
        page.margins = turn(page.margins, cmin, cmax);
      }
      slot.content_min = {0, 0};
      slot.content_max = {cmax.y - cmin.y, cmax.x - cmin.x};
      slot.vertical = true;
      slot.baseline_grid.reset();
    }
  } else {
    const doc::PathType& along = *opts.path;
    const double total = path_length(item.path);
    const double usable = along.end ? std::min(total, std::max(*along.end, 0.0)) : total;
    slot.options = opts;
    slot.options.path.reset();
    slot.options.inset = doc::Insets{};
    slot.options.columns = 1;
    slot.options.first_baseline = doc::FirstBaseline::kAscent;
    slot.content_min = {0, 0};
    slot.content_max = {std::max(usable - along.start, 1.0), path_line_height(d, &story)};
    slot.obstacles.clear();
    slot.on_path = true;
  }
}

bool holds_text_frame(const doc::Item& item, int depth) {
  if (item.content.text()) return true;
  if (const auto* group = item.content.group(); group && depth < doc::kMaxItemDepth)
    for (const doc::ItemRef& child : group->items)
      if (holds_text_frame(*child, depth + 1)) return true;
  return false;
}

// In its text, its table cells or its notes.
bool anchors_text_frames(const doc::Story& story) {
  return doc::any_anchored_object(story, [](const doc::AnchoredObject& object) { return holds_text_frame(object.item, 0); });
}

FrameSlot anchored_frame_slot(const doc::Document& d, const doc::Story& story, const doc::Item& item) {
  FrameSlot slot;
  slot.frame_id = item.id.value;
  fit_slot_to_frame(d, story, item, geom::compute_path_data_bounds(item.path).value_or(Box{}), slot);
  return slot;
}

// Where a frame lies on its spread: the spread, the frame's transform to
// the spread's coordinates and back, and the bounds of its path.
struct FramePlace {
  SpreadRef spread;
  Transform full;
  std::optional<Transform> inverse;
  Box path_box;
};

std::optional<FramePlace> frame_place(const doc::Document& d, const doc::ItemIndex& index, std::uint64_t frame_id) {
  std::optional<doc::ItemLocation> loc = index.locate(ItemId(frame_id));
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(d, *loc);
  if (!item || !item->content.text()) return std::nullopt;
  const Transform full = doc::item_parent_transform(d, *loc) * item->xf;
  return FramePlace{loc->spread, full, full.invert(), geom::compute_path_data_bounds(item->path).value_or(Box{})};
}

bool wrapping_slot(const FrameSlot& slot) { return !slot.vertical && !slot.on_path && !slot.options.ignore_wrap; }

// Set while this thread composes a story for the wrap its anchored objects
// put on another story's frames: that composition takes no other story's
// wrap, so that two stories wrapping into each other do not compose each
// other without end.
thread_local int composing_for_wrap = 0;

}  // namespace

std::vector<AnchoredWrap> anchored_wraps(const doc::Document& d, const doc::ItemIndex& index, const doc::Story& story,
                                         const ComposedStory& composed) {
  std::vector<AnchoredWrap> out;
  for (const ComposedFrame& frame : composed.frames) {
    if (frame.anchors.empty() || frame.vertical) continue;
    std::optional<FramePlace> place;
    for (const AnchorPlacement& p : frame.anchors) {
      if (p.object >= story.extras->objects.size() || !wraps_text(*story.extras->objects[p.object])) continue;
      if (!place) place = frame_place(d, index, frame.frame_id);
      if (!place) break;
      const doc::Item& item = story.extras->objects[p.object]->item;
      const doc::Insets& off = item.extras->wrap->offsets;
      const Box grown{p.x - off.left, p.y - off.top, p.x + p.width + off.right, p.y + p.height + off.bottom};
      out.push_back({place->spread, map_box(place->full, grown), item.extras->wrap->mode, frame.frame_id});
    }
  }
  return out;
}

void add_anchored_wraps(const doc::Document& d, const doc::ItemIndex& index, std::span<const AnchoredWrap> wraps,
                        std::span<FrameSlot> slots) {
  if (wraps.empty()) return;
  for (FrameSlot& slot : slots) {
    if (!wrapping_slot(slot)) continue;
    std::optional<FramePlace> place = frame_place(d, index, slot.frame_id);
    if (!place) continue;
    for (const AnchoredWrap& w : wraps) {
      // The frame that holds the object has its wrap from the composer.
      if (w.frame == slot.frame_id || !(w.spread == place->spread)) continue;
      const Box mapped = map_box(place->inverse, w.box);
      if (!overlaps(mapped, place->path_box)) continue;
      slot.obstacles.push_back({mapped.x0, mapped.y0, mapped.x1, mapped.y1, w.mode});
    }
  }
}

std::vector<StoryId> stories_wrapping_into(const doc::Document& d, const doc::Story& story,
                                           const doc::ItemIndex& index) {
  // Only the stories with a frame on one of this story's spreads can wrap
  // into it: they are taken from the index, where going through every
  // story of the document for each one composed made composing all the
  // stories of a long merged document (one story a record) quadratic.
  // The story's spreads, sorted: a story through every page of a book has
  // as many as it has frames.
  // A document of a few stories is looked through whole first: none of the
  // others wrapping text, none wraps into this one, and the spreads of a
  // story through every page of a book need not be found.
  constexpr std::size_t kFewStories = 16;
  if (d.stories.size() <= kFewStories &&
      std::none_of(d.stories.begin(), d.stories.end(), [&](const auto& entry) {
        return entry.first.value != story.id && has_wrapping_anchored_objects(*entry.second);
      }))
    return {};
  auto before = [](const SpreadRef& a, const SpreadRef& b) {
    return std::pair(a.kind, a.index) < std::pair(b.kind, b.index);
  };
  std::vector<SpreadRef> spreads;
  for (std::uint64_t frame : story.frames)
    if (const auto loc = index.find(ItemId(frame))) spreads.push_back(loc->spread);
  std::ranges::sort(spreads, before);
  spreads.erase(std::unique(spreads.begin(), spreads.end()), spreads.end());
  // Spreads of many stories are answered from a held snapshot's lists,
  // made once for all of its stories; a few are looked through directly.
  std::size_t on_spreads = 0;
  for (const SpreadRef& spread : spreads) on_spreads += index.stories_on(spread).size();
  const std::shared_ptr<const doc::HeldSnapshot> held = on_spreads > kFewStories ? doc::held_snapshot(d) : nullptr;
  // The story itself is on each of its spreads: left out as they are
  // gathered, so a story alone through a book sorts no list.
  std::vector<std::uint64_t> candidates;
  for (const SpreadRef& spread : spreads)
    for (std::uint64_t id : held ? held->stories_wrapping_on(spread) : index.stories_on(spread))
      if (id != story.id) candidates.push_back(id);
  if (spreads.size() > 1) {
    std::ranges::sort(candidates);
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  std::vector<StoryId> out;
  // Those of a held snapshot are the answer.
  if (held) {
    for (std::uint64_t id : candidates) out.push_back(StoryId(id));
    return out;
  }
  for (std::uint64_t id : candidates) {
    const doc::Story* other = doc::story_by_id(d, StoryId(id));
    if (!other || !has_wrapping_anchored_objects(*other)) continue;
    const bool shares = std::any_of(other->frames.begin(), other->frames.end(), [&](std::uint64_t frame) {
      const auto loc = index.find(ItemId(frame));
      return loc && std::binary_search(spreads.begin(), spreads.end(), loc->spread, before);
    });
    if (shares) out.push_back(StoryId(id));
  }
  return out;
}

bool composing_for_others_wrap() { return composing_for_wrap > 0; }

ForeignWrapGuard::ForeignWrapGuard() { ++composing_for_wrap; }
ForeignWrapGuard::~ForeignWrapGuard() { --composing_for_wrap; }

void add_wrap_of_stories(const doc::Document& d, const doc::ItemIndex& index, std::span<const ComposedStory* const> others,
                         std::span<FrameSlot> slots) {
  for (const ComposedStory* composed : others) {
    const doc::Story* story = composed ? doc::story_by_id(d, StoryId(composed->story)) : nullptr;
    if (!story) continue;
    add_anchored_wraps(d, index, anchored_wraps(d, index, *story, *composed), slots);
  }
}

std::vector<FrameSlot> build_frame_chain(const doc::Document& d, StoryId story_id) {
  if (!doc::story_by_id(d, story_id)) return {};
  return build_frame_chain(d, story_id, *doc::item_index(d));
}

std::vector<FrameSlot> build_frame_chain(const doc::Document& d, StoryId story_id, const doc::ItemIndex& index) {
  std::vector<FrameSlot> chain;
  const doc::Story* story = doc::story_by_id(d, story_id);
  if (!story) return chain;
  chain.reserve(story->frames.size());  // kept with the composition

  for (std::uint64_t frame_id : story->frames) {
    std::optional<doc::ItemLocation> loc = index.locate(ItemId(frame_id));
    if (!loc) {
      // A frame of an anchored group (a caption beside its picture) stands
      // where its anchor places it: no page, no wrap around it. A story
      // that anchors text frames itself is not set in one, so that no
      // story is drawn inside its own text.
      if (const doc::Item* held = doc::find_anchored_item(d, ItemId(frame_id));
          held && held->content.text() && !anchors_text_frames(*story))
        chain.push_back(anchored_frame_slot(d, *story, *held));
      continue;
    }
    const doc::Item* item = doc::item_at(d, *loc);
    if (!item || !item->content.text()) continue;
    const doc::TextFrameOptions& opts = item->content.text()->options;
    const auto& spreads = doc::spread_list(d, loc->spread.kind);
    if (loc->spread.index >= spreads.size()) continue;
    const doc::Spread& spread = *spreads[loc->spread.index];
    const bool on_document = loc->spread.kind == SpreadRef::Kind::kDoc;

    const Transform full = doc::item_parent_transform(d, *loc) * item->xf;
    const std::optional<Transform> inverse = full.invert();
    const Box path_box = geom::compute_path_data_bounds(item->path).value_or(Box{});
    const double centre_x = map_box(full, path_box).center().x;

    FrameSlot slot;
    slot.frame_id = frame_id;
    if (!opts.ignore_wrap && !spread.items.empty())
      slot.obstacles = wrap_obstacles(d, spread, index.wrapping_on(loc->spread), *item, inverse, path_box);

    if (on_document) {
      const std::size_t in_spread = page_of_frame(spread, centre_x);
      slot.on_document_spread = true;
      slot.page_index = index.pages_before(loc->spread.index) + in_spread;
      slot.page_number = doc::format_page_number(d, slot.page_index);
      slot.left_page = in_spread < spread.pages.size() && spread.pages[in_spread].side == doc::PageSide::kLeft;
      slot.section_marker = section_marker_of(d, slot.page_index);
    } else {
      slot.page_number = spread.parent ? spread.parent->prefix : std::string("A");
    }
    slot.page_rects = page_rects(spread, centre_x, inverse);
    if (spread.pages.size() > 1)
      for (const doc::Page& page : spread.pages) slot.spread_pages.push_back(page_rects_of(page, inverse));

    double grid_start = d.settings.baseline_grid.start, grid_increment = d.settings.baseline_grid.increment;
    if (opts.baseline_grid) {
      grid_start = opts.baseline_grid->start;
      grid_increment = opts.baseline_grid->increment;
    }
    if (grid_increment > 0) slot.baseline_grid = BaselineGrid{grid_start - full.apply({0, 0}).y, grid_increment};

    fit_slot_to_frame(d, *story, *item, path_box, slot);
    chain.push_back(std::move(slot));
  }
  return chain;
}

namespace {

Box spread_box(const FramePlace& place) { return map_box(place.full, place.path_box); }

// The page number text of the page under the frame's centre, as the
// frame's own composition numbers it; none off the document's pages.
std::optional<std::string> frame_page_number(const doc::Document& d, const doc::ItemIndex& index, std::uint64_t id) {
  const std::optional<FramePlace> place = frame_place(d, index, id);
  if (!place || place->spread.kind != SpreadRef::Kind::kDoc || place->spread.index >= d.spreads.size())
    return std::nullopt;
  const std::size_t in_spread = page_of_frame(*d.spreads[place->spread.index], spread_box(*place).center().x);
  return doc::format_page_number(d, index.pages_before(place->spread.index) + in_spread);
}

}  // namespace

JumpPages jump_page_numbers(const doc::Document& d, const doc::Story& story, std::uint64_t frame_id) {
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
  JumpPages out;
  auto neighbours = [&](const std::vector<std::uint64_t>& thread, std::size_t at) {
    if (at + 1 < thread.size()) out.next = frame_page_number(d, *index, thread[at + 1]);
    if (at > 0) out.previous = frame_page_number(d, *index, thread[at - 1]);
  };
  if (story.frames.size() > 1) {
    if (auto at = std::find(story.frames.begin(), story.frames.end(), frame_id); at != story.frames.end())
      neighbours(story.frames, static_cast<std::size_t>(at - story.frames.begin()));
    return out;
  }
  const std::optional<FramePlace> own = frame_place(d, *index, frame_id);
  if (!own) return out;
  for (std::uint64_t id : index->stories_on(own->spread)) {
    const doc::Story* other = doc::story_by_id(d, StoryId(id));
    if (!other || other->id == story.id || other->frames.size() < 2) continue;
    for (std::size_t i = 0; i < other->frames.size(); ++i) {
      const std::optional<FramePlace> place = frame_place(d, *index, other->frames[i]);
      if (place && place->spread == own->spread && overlaps(spread_box(*place), spread_box(*own))) {
        neighbours(other->frames, i);
        return out;
      }
    }
  }
  return out;
}

ComposedStory compose_story(const doc::Document& d, StoryId story_id, const ComposeOptions& options) {
  const doc::Story* story = doc::story_by_id(d, story_id);
  if (!story) {
    ComposedStory empty;
    empty.story = story_id.value;
    return empty;
  }
  return compose_story(d, story_id, options, *doc::item_index(d));
}

ComposedStory compose_story(const doc::Document& d, StoryId story_id, const ComposeOptions& options,
                            const doc::ItemIndex& index) {
  const doc::Story* story = doc::story_by_id(d, story_id);
  if (!story) return compose_story(d, story_id, options);
  std::vector<FrameSlot> slots = build_frame_chain(d, story_id, index);
  if (!composing_for_others_wrap()) {
    const std::vector<StoryId> others = stories_wrapping_into(d, *story, index);
    if (!others.empty()) {
      std::vector<ComposedStory> composed;
      {
        ForeignWrapGuard guard;
        for (StoryId other : others) composed.push_back(compose_story(d, other, ComposeOptions{}, index));
      }
      std::vector<const ComposedStory*> refs;
      for (const ComposedStory& c : composed) refs.push_back(&c);
      add_wrap_of_stories(d, index, refs, slots);
    }
  }
  return compose_into_slots(d, *story, slots, options, fonts::font_database());
}

FrameSlot hosted_slot(const FrameSlot& host, double width, double height) {
  FrameSlot slot;
  slot.options = doc::default_text_frame_options();
  slot.on_document_spread = host.on_document_spread;
  slot.page_index = host.page_index;
  slot.page_number = host.page_number;
  slot.section_marker = host.section_marker;
  slot.left_page = host.left_page;
  slot.frame_id = host.frame_id;
  slot.content_min = {0, 0};
  slot.content_max = {width, height};
  return slot;
}

}  // namespace qw::compose
