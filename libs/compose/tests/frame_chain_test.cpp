/*
 * Checks how a story's thread of frames becomes slots for composition, and how the placement
 * cursor moves through slots and columns. The FrameChain tests put items into a small document,
 * list their ids in a story and inspect what build_frame_chain derives: page, content box, wrap
 * obstacles and direction. A chain is a snapshot, so tests that change the document build it
 * again. The Columns tests mostly fill slots, cursors and snapshots by hand.
 */
#include <gtest/gtest.h>

#include "columns.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::compose {
namespace {

// Three facing pages of 600 × 800: page 1 alone, pages 2 and 3 side by side.
struct Fixture {
  doc::Document d;
  // Source of item ids, counted up before use, so the first is 1001. The range stays clear of ids
  // written out in tests, such as the missing frame 555.
  std::uint64_t next = 1000;

  Fixture() {
    doc::NewDocumentOptions o;
    o.pages = 3;
    o.page_width = 600;
    o.page_height = 800;
    d = doc::new_document(o);
  }

  // Stores the item and returns a reference to the stored one, so changes made through it reach
  // the document. With parent set, the index counts parent spreads instead; at() throws when it is
  // out of range.
  doc::Item& add(std::size_t spread, doc::Item item, bool parent = false) {
    auto& list = parent ? d.parents : d.spreads;
    auto& items = list.at(spread).mut().items;
    items.push_back(doc::ItemRef(std::move(item)));
    return items.back().mut();
  }

  // Only makes the item. For a usable thread it must also be passed to add, and its id listed
  // through story().
  doc::Item frame(Box b, std::uint64_t story) {
    doc::Item it = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    doc::TextFrame tf;
    tf.story = StoryId(story);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    return it;
  }

  doc::Item shape(Box b, doc::WrapMode mode) {
    doc::Item it = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    it.extras.mut().wrap->mode = mode;
    return it;
  }

  // Replaces any story with this id. The single character run has to cover the whole text, hence
  // the length set by hand. The reference returned is to the stored story, because the local one
  // has been moved from.
  doc::Story& story(std::uint64_t id, std::vector<std::uint64_t> frames) {
    doc::Story s;
    s.id = id;
    s.text = "Some text";
    s.chars.front().len = s.text.size();
    s.frames = std::move(frames);
    d.stories[StoryId(id)] = doc::StoryRef(std::move(s));
    return d.stories[StoryId(id)].mut();
  }
};

// An unknown id is no error: the chain is empty, and the composed story still carries the id asked
// for, with everything else at zero.
TEST(FrameChain, MissingStory) {
  Fixture f;
  EXPECT_TRUE(build_frame_chain(f.d, StoryId(77)).empty());
  ComposedStory c = compose_story(f.d, StoryId(77), {});
  EXPECT_EQ(c.story, 77u);
  EXPECT_EQ(c.rev, 0u);
  EXPECT_EQ(c.text_length, 0u);
  EXPECT_TRUE(c.frames.empty());
  EXPECT_FALSE(c.overset);
}

TEST(FrameChain, SkipsMissingAndNonTextFrames) {
  Fixture f;
  doc::Item& text = f.add(0, f.frame({100, 100, 300, 400}, 9));
  doc::Item& graphic = f.add(0, f.shape({0, 0, 50, 50}, doc::WrapMode::kNone));
  graphic.content.value = doc::Graphic{};
  // The thread names an id no item has, then a graphic, then the text frame. Only the last becomes
  // a slot, and it is slot 0 because skipped entries leave no gap.
  f.story(9, {555, graphic.id.value, text.id.value});
  auto chain = build_frame_chain(f.d, StoryId(9));
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].frame_id, text.id.value);
  EXPECT_EQ(chain[0].content_min, (Point{100, 100}));
  EXPECT_EQ(chain[0].content_max, (Point{300, 400}));
  EXPECT_TRUE(chain[0].on_document_spread);
  // The index counts from 0 while the page number is the text shown on the page, so the first page
  // is 0 and "1".
  EXPECT_EQ(chain[0].page_index, 0u);
  EXPECT_EQ(chain[0].page_number, "1");
  ComposedStory c = compose_story(f.d, StoryId(9), {});
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0].frame_id, text.id.value);
  EXPECT_EQ(c.text_length, 9u);
}

TEST(FrameChain, PagesOfAFacingSpreadAndParentSpreads) {
  Fixture f;
  ASSERT_EQ(f.d.spreads.size(), 2u);
  const doc::Spread& second = *f.d.spreads[1];
  ASSERT_EQ(second.pages.size(), 2u);
  const doc::Page& right_page = second.pages[1];
  // Item coordinates belong to the spread, so the page's own x is added to place the frame on the
  // right-hand page.
  doc::Item& on_right = f.add(1, f.frame({right_page.x + 50, 50, right_page.x + 200, 300}, 5));
  doc::Item& on_parent = f.add(0, f.frame({10, 10, 100, 100}, 5), true);
  f.story(5, {on_right.id.value, on_parent.id.value});
  auto chain = build_frame_chain(f.d, StoryId(5));
  ASSERT_EQ(chain.size(), 2u);
  // Page 1 stands alone on the first spread, so the second page of the second spread has index 2
  // in the document.
  EXPECT_EQ(chain[0].page_index, 2u);
  EXPECT_EQ(chain[0].left_page, right_page.side == doc::PageSide::kLeft);
  EXPECT_FALSE(chain[1].on_document_spread);
  // A page on a parent spread has no number of its own and shows the parent's prefix.
  EXPECT_EQ(chain[1].page_number, f.d.parents[0]->parent->prefix);
  EXPECT_FALSE(chain[1].section_marker);
  ASSERT_TRUE(chain[0].page_rects);
  EXPECT_EQ(chain[0].page_rects->page, (Box{right_page.x, 0, right_page.x + 600, 800}));
}

TEST(FrameChain, StrokeAllowanceAndInsets) {
  struct Row {
    doc::StrokeAlign align;
    const char* swatch;
    double inset;
  };
  // The inset is the part of a 4-point stroke that falls inside the frame: all of it, half, or
  // none. The "[None]" swatch paints nothing, so it takes no room even when aligned inside. For
  // the first row the box runs from 104 to 296 across.
  const Row rows[] = {{doc::StrokeAlign::kInside, "[Black]", 4},
                      {doc::StrokeAlign::kCenter, "[Black]", 2},
                      {doc::StrokeAlign::kOutside, "[Black]", 0},
                      {doc::StrokeAlign::kInside, "[None]", 0}};
  for (const Row& r : rows) {
    Fixture f;
    // The stroke is set before add, which takes the item by value.
    doc::Item it = f.frame({100, 100, 300, 400}, 3);
    it.stroke->swatch = r.swatch;
    it.stroke->weight = 4;
    it.stroke->align = r.align;
    f.add(0, it);
    f.story(3, {it.id.value});
    auto chain = build_frame_chain(f.d, StoryId(3));
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].content_min, (Point{100 + r.inset, 100 + r.inset})) << r.swatch;
    EXPECT_EQ(chain[0].content_max, (Point{300 - r.inset, 400 - r.inset})) << r.swatch;
  }
  Fixture f;
  doc::Item it = f.frame({100, 100, 300, 400}, 3);
  // The left edge moves to 100 + 500 = 600 while the right would fall to 300 - 500 = -200. The far
  // corner is held at the near one, giving an empty box.
  it.content.text()->options->inset = {500, 500, 500, 500};
  f.add(0, it);
  f.story(3, {it.id.value});
  auto chain = build_frame_chain(f.d, StoryId(3));
  EXPECT_EQ(chain[0].content_min, (Point{600, 600}));
  EXPECT_EQ(chain[0].content_max, chain[0].content_min) << "never a negative size";
}

// Of the shapes added here only two may become obstacles. The others drop out for having no wrap,
// being hidden, lying on a hidden layer, or sharing just an edge with the frame.
TEST(FrameChain, WrapObstacles) {
  using M = doc::WrapMode;
  Fixture f;
  doc::Item frame = f.frame({100, 100, 300, 400}, 3);
  f.add(0, frame);
  doc::Item box = f.shape({150, 150, 200, 200}, M::kBoundingBox);
  // Offsets widen the box on every side, from 150 to 145 and from 200 to 205.
  box.extras.mut().wrap->offsets = {5, 5, 5, 5};
  f.add(0, box);
  f.add(0, f.shape({150, 250, 200, 300}, M::kNone));
  doc::Item hidden = f.shape({150, 250, 200, 300}, M::kContour);
  hidden.hidden = true;
  f.add(0, hidden);
  f.d.layers.push_back(doc::Layer{LayerId(2), "Hidden", {}, false});
  doc::Item off_layer = f.shape({150, 250, 200, 300}, M::kContour);
  off_layer.layer = LayerId(2);
  f.add(0, off_layer);
  f.add(0, f.shape({300, 100, 350, 150}, M::kBoundingBox));  // only touches the frame
  doc::Item rotated = f.shape({-10, -10, 10, 10}, M::kJumpObject);
  // Turned about the origin first and moved afterwards; the other order would swing the shape away
  // from (200, 350). A 20-point square turned by 45 degrees reaches 10 * sqrt(2), about 14.14,
  // from its centre, so its bounds start near x = 185.86 and end near y = 364.14.
  rotated.xf = Transform::rotate(3.14159265358979323846 / 4).then(Transform::translate(200, 350));
  f.add(0, rotated);
  f.story(3, {frame.id.value});

  auto chain = build_frame_chain(f.d, StoryId(3));
  ASSERT_EQ(chain.size(), 1u);
  const auto& obs = chain[0].obstacles;
  ASSERT_EQ(obs.size(), 2u);
  EXPECT_EQ(obs[0], (WrapObstacle{145, 145, 205, 205, M::kBoundingBox}));
  EXPECT_EQ(obs[1].mode, M::kJumpObject);
  EXPECT_NEAR(obs[1].x0, 200 - 10 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(obs[1].y1, 350 + 10 * std::sqrt(2.0), 1e-9);

  // Item 0 of the spread is the text frame, the first one added. Once it ignores wrap, the same
  // shapes give no obstacles.
  f.d.spreads[0].mut().items[0].mut().content.text()->options->ignore_wrap = true;
  EXPECT_TRUE(build_frame_chain(f.d, StoryId(3))[0].obstacles.empty());
}

TEST(FrameChain, VerticalStory) {
  Fixture f;
  doc::Item frame = f.frame({100, 100, 300, 400}, 3);
  f.add(0, frame);
  f.add(0, f.shape({280, 100, 300, 120}, doc::WrapMode::kBoundingBox));  // top right
  // Set on the stored story, through the reference that story() returns.
  f.story(3, {frame.id.value}).vertical = true;
  auto chain = build_frame_chain(f.d, StoryId(3));
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_TRUE(chain[0].vertical);
  EXPECT_EQ(chain[0].content_min, (Point{0, 0}));
  // A vertical slot has its own axes: x runs down the page from the frame's top, and y runs
  // leftwards from its right edge. The frame of 200 by 300 therefore becomes 300 by 200.
  EXPECT_EQ(chain[0].content_max, (Point{300, 200}));
  EXPECT_FALSE(chain[0].baseline_grid);
  ASSERT_EQ(chain[0].obstacles.size(), 1u);
  // The shape in the top right corner lands at the slot's origin: page y 100 to 120 becomes x 0 to
  // 20, and page x 300 back to 280 becomes y 0 to 20.
  EXPECT_EQ(chain[0].obstacles[0], (WrapObstacle{0, 0, 20, 20, doc::WrapMode::kBoundingBox}));
}

TEST(FrameChain, TypeOnAPath) {
  Fixture f;
  doc::Item frame = doc::new_item(ItemId(++f.next), f.d.layers.front().id, doc::Shape::kGraphicLine,
                                  geom::make_line_path(0, 0, 100, 0));
  doc::TextFrame tf;
  tf.story = StoryId(3);
  tf.options->path = doc::PathType{};
  tf.options->path->start = 10;
  frame.content.value = tf;
  f.add(0, frame);
  doc::Story& s = f.story(3, {frame.id.value});
  auto chain = build_frame_chain(f.d, StoryId(3));
  ASSERT_EQ(chain.size(), 1u);
  // The line is 100 points long and the text starts 10 along it, which leaves 90.
  EXPECT_NEAR(chain[0].content_max.x, 90, 1e-9);
  EXPECT_FALSE(chain[0].options.path);
  // The height of the slot follows the type size, at 1.6 times the size resolved for the
  // paragraph.
  const double base = doc::resolve_paragraph_attrs(*f.d.styles, s.paras.front()).chars.size;
  EXPECT_NEAR(chain[0].content_max.y, 1.6 * base, 1e-9);

  // A size set on the first character run wins over the paragraph's: 30 * 1.6 = 48.
  s.chars.front().format.mut().over.size = 30;
  EXPECT_NEAR(build_frame_chain(f.d, StoryId(3))[0].content_max.y, 48, 1e-9);
  s.paras.clear();
  // Without paragraphs the size falls back to 12, although the character run still asks for 30.
  EXPECT_EQ(build_frame_chain(f.d, StoryId(3))[0].content_max.y, 12 * 1.6);

  // An end at 5 lies before the start at 10; the width is held at 1 rather than going negative.
  f.d.spreads[0].mut().items.back().mut().content.text()->options->path->end = 5;
  EXPECT_EQ(build_frame_chain(f.d, StoryId(3))[0].content_max.x, 1) << "end before start";
}

TEST(Columns, SlotColumns) {
  FrameSlot slot;
  slot.content_min = {10, 20};
  slot.content_max = {260, 220};
  // Column counts are forced into range: 0 gives one column and 500 gives 216.
  slot.options.columns = 0;
  ASSERT_EQ(slot_columns(slot).size(), 1u);
  slot.options.columns = 500;
  EXPECT_EQ(slot_columns(slot).size(), 216u);
  slot.options.columns = 3;
  slot.options.gutter = 12;
  slot.options.columns_kind = doc::ColumnsKind::kFixedWidth;
  slot.options.column_width = 100;
  auto cols = slot_columns(slot);
  ASSERT_EQ(cols.size(), 3u);
  // Fixed-width columns are not squeezed to fit. The third starts 2 * (100 + 12) = 224 from the
  // left edge and runs to 334, past the box's edge at 260.
  EXPECT_EQ(cols[2], (Box{10 + 224, 20, 10 + 324, 220})) << "ends outside the box";
  slot.options.columns_kind = doc::ColumnsKind::kFixedNumber;
  cols = slot_columns(slot);
  // With a fixed number, the width left after two gutters is shared: (250 - 24) / 3, about 75.33
  // each.
  EXPECT_NEAR(cols[0].x1 - cols[0].x0, (250 - 24) / 3.0, 1e-9);
}

TEST(Columns, AdvanceForBreak) {
  Fixture f;
  auto slot_on = [](std::uint64_t page, bool doc_spread = true) {
    FrameSlot s;
    s.on_document_spread = doc_spread;
    s.page_index = page;
    return s;
  };
  // Frames on pages 0, 0, 0, 1, 2, then a parent-spread frame.
  std::vector<FrameSlot> slots = {slot_on(0), slot_on(0), slot_on(0), slot_on(1), slot_on(2), slot_on(0, false)};
  // Two columns in every frame, so a column break moves on to the next frame only from the second
  // column.
  std::vector<std::size_t> cols(slots.size(), 2);

  PlacementCursor c;
  // A height already reached in the column; the break must clear it so that the next column starts
  // afresh.
  c.state.y = 100;
  EXPECT_EQ(advance_for_break(c, BreakKind::kColumn, cols, slots, f.d), 0u);
  EXPECT_EQ(c.column, 1u);
  EXPECT_FALSE(c.state.y);
  EXPECT_EQ(advance_for_break(c, BreakKind::kColumn, cols, slots, f.d), 1u) << "last column: next frame";
  EXPECT_EQ(c.column, 0u);
  // Spanning text occupies all columns at once, so a column break leaves the frame even though the
  // cursor is at column 0.
  c.spans_columns = true;
  EXPECT_EQ(advance_for_break(c, BreakKind::kColumn, cols, slots, f.d), 2u);
  c = PlacementCursor{};
  EXPECT_EQ(advance_for_break(c, BreakKind::kPage, cols, slots, f.d), 3u) << "skips the frames of the same page";
  c = PlacementCursor{};
  // Page numbers 1, 2, 3: an odd-page break from page 1 goes to page 3.
  EXPECT_EQ(advance_for_break(c, BreakKind::kOddPage, cols, slots, f.d), 4u);
  c = PlacementCursor{};
  EXPECT_EQ(advance_for_break(c, BreakKind::kEvenPage, cols, slots, f.d), 3u);
  // Frame 4 is on page 3 and no even page follows it on the document's spreads.
  c.frame = 4;
  EXPECT_EQ(advance_for_break(c, BreakKind::kEvenPage, cols, slots, f.d), 5u) << "a parent spread stops the search";
  // Already past the six slots: a frame break just counts on by one without looking up a slot.
  c.frame = 6;
  EXPECT_EQ(advance_for_break(c, BreakKind::kFrame, cols, slots, f.d), 7u);
}

TEST(Columns, RollbackFrames) {
  std::vector<ComposedFrame> frames(3);
  for (auto& f : frames) {
    f.lines.resize(4);
    f.rects.resize(2);
    // One anchor on the first line and one on the last, so cutting a frame to two lines must drop
    // exactly one of them.
    f.anchors = {AnchorPlacement{.line = 0}, AnchorPlacement{.line = 3}};
  }
  ParagraphSnapshot snap;
  // Taken as if a paragraph had begun in frame 1 with two lines and one rectangle already placed.
  // Everything after that point has to go.
  snap.frame = 1;
  snap.lines = 2;
  snap.rects = 1;
  snap.counter = 7;
  snap.cursor.frame = 1;
  snap.cursor.column = 1;
  std::optional<std::uint64_t> overset = 40;
  PlacementCursor cursor;
  cursor.frame = 2;
  std::uint32_t counter = 9;
  rollback_frames(snap, frames, overset, cursor, counter);
  EXPECT_EQ(frames[0].lines.size(), 4u) << "earlier frames are kept";
  EXPECT_EQ(frames[1].lines.size(), 2u);
  EXPECT_EQ(frames[1].rects.size(), 1u);
  ASSERT_EQ(frames[1].anchors.size(), 1u);
  EXPECT_EQ(frames[1].anchors[0].line, 0u);
  EXPECT_TRUE(frames[2].lines.empty() && frames[2].rects.empty() && frames[2].anchors.empty());
  EXPECT_EQ(cursor, snap.cursor);
  EXPECT_EQ(counter, 7u);
  // The overset mark was set after the snapshot, so undoing the paragraph clears it as well.
  EXPECT_FALSE(overset);

  // Back to the first paragraph: every frame is emptied.
  rollback_frames(ParagraphSnapshot{}, frames, overset, cursor, counter);
  for (const auto& f : frames) EXPECT_TRUE(f.lines.empty() && f.anchors.empty());
}

}  // namespace
}  // namespace qw::compose
