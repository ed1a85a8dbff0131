// The text being edited on the canvas: frame outlines, the caret, the
// selection in its tint, quads in cells, notes and along paths, the
// selected cells, and what an input method is composing.
#include "qw/desktop/canvas/text_selection.hpp"

#include <fmt/format.h>

#include <cmath>

#include "canvas_test_support.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "recording_painter.hpp"

namespace qw::desktop::testing {
namespace {

constexpr ScreenRect kCanvas{0, 0, 1000, 800};
const ViewTransform kView = make_view_transform(CanvasView{{0, 0}, 1, 0, true}, kCanvas);

struct Pixel {
  std::uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

std::size_t count_pixels(const images::Pixmap& pm, Pixel want) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < pm.pixels.size(); i += 4)
    if (Pixel{pm.pixels[i], pm.pixels[i + 1], pm.pixels[i + 2], pm.pixels[i + 3]} == want) ++n;
  return n;
}

// Opaque pixels whose every channel lies within [lo, hi].
std::size_t count_grey(const images::Pixmap& pm, int lo, int hi) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < pm.pixels.size(); i += 4) {
    bool in = pm.pixels[i + 3] == 255;
    for (int k = 0; k < 3; ++k) in = in && pm.pixels[i + k] >= lo && pm.pixels[i + k] <= hi;
    n += in;
  }
  return n;
}

// A document with text frames made through the engine.
struct Editing : EditedDocument {
  RecordingPainter p;

  std::uint64_t frame(Box rect, std::string_view text) { return text_frame(rect, text); }
  void run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(state.engine, id, parse(params));
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  }
  TextSelectionInput input(double time = 0.1) {
    return {slot().selection.text, slot().selection.cells, 0, slot().uid, slot().document.get(), slot().generation,
            time};
  }
  void select(std::size_t anchor, std::size_t focus) {
    slot().selection.text->anchor = anchor;
    slot().selection.text->focus = focus;
  }
  TextSelectionPaint paint(const TextSelectionInput& in, std::optional<std::uint64_t> kept = std::nullopt,
                           const ViewTransform& view = kView) {
    p.drawn.clear();
    return paint_text_selection(p, view, d(), layout(), engine::composition_cache_of(state.engine), in, kept);
  }
  Rgba outline() {
    Rgba c = scale_rgba(layer_color(d(), slot().document->layers.front().id), 0.6);
    c.a = 153;
    return c;
  }
};

TEST(TextSelection, ACaretOutlinesTheFramesAndBlinksWithoutHighlight) {
  Editing e;
  e.frame({100, 100, 300, 200}, "Hi");
  TextSelectionPaint shown = e.paint(e.input(0.1));
  ASSERT_TRUE(shown.caret);
  EXPECT_FALSE(shown.inverse);
  EXPECT_EQ(e.p.count("line", kCaretColor), 1u);
  EXPECT_EQ(e.p.count("polyline", e.outline()), 1u);
  EXPECT_EQ(e.p.count("polygon", kSelectionQuad), 0u);
  // The caret stands inside its frame, after "Hi", and its frame's box is given.
  Point corner = e.layout()[0].transform.apply({100, 100});
  EXPECT_GT(shown.caret->top.x, corner.x);
  EXPECT_LT(shown.caret->top.y, shown.caret->bottom.y);
  ASSERT_TRUE(shown.caret_frame);
  EXPECT_NEAR(shown.caret_frame->x0, corner.x, 1e-3);
  EXPECT_NEAR(shown.caret_frame->x1 - shown.caret_frame->x0, 200, 1e-3);
  // In the blink's hidden half only the outline is drawn; the place stays.
  TextSelectionPaint hidden = e.paint(e.input(0.7));
  EXPECT_EQ(hidden.caret, shown.caret);
  EXPECT_EQ(e.p.count("line", kCaretColor), 0u);
}

TEST(TextSelection, APlainSelectionTintsItsBoxesOverTheText) {
  Editing e;
  e.frame({100, 100, 300, 200}, "Hello world");
  e.select(0, 5);
  TextSelectionPaint shown = e.paint(e.input());
  EXPECT_FALSE(shown.caret);
  // The frame holding the range is given as the caret's was: the task bar
  // under it stays while text is selected.
  ASSERT_TRUE(shown.caret_frame);
  EXPECT_NEAR(shown.caret_frame->x1 - shown.caret_frame->x0, 200, 1e-3);
  ASSERT_TRUE(shown.inverse);
  const InverseVideo& v = *shown.inverse;
  ASSERT_FALSE(v.pixels.pixels.empty());
  EXPECT_EQ(v.pixels.width, static_cast<std::uint32_t>(std::lround(v.rect.x1 - v.rect.x0)));
  EXPECT_EQ(v.pixels.height, static_cast<std::uint32_t>(std::lround(v.rect.y1 - v.rect.y0)));
  // The boxes in the selection's tint and nothing opaque: the page's own
  // glyphs show through whatever their colour and their background (white
  // text on a dark cover was hidden under black boxes with its letters
  // drawn again in black). Box edges are the tint at their coverage.
  EXPECT_GT(count_pixels(v.pixels, {kSelectionQuad.r, kSelectionQuad.g, kSelectionQuad.b, kSelectionQuad.a}), 100u);
  std::size_t other = 0;
  for (std::size_t i = 0; i + 3 < v.pixels.pixels.size(); i += 4) {
    const bool tint = v.pixels.pixels[i] == kSelectionQuad.r && v.pixels.pixels[i + 1] == kSelectionQuad.g &&
                      v.pixels.pixels[i + 2] == kSelectionQuad.b;
    if (!tint || v.pixels.pixels[i + 3] > kSelectionQuad.a) ++other;
  }
  EXPECT_EQ(other, 0u);
  // The picture sits inside the frame on the screen, on whole pixels.
  Point corner = e.layout()[0].transform.apply({100, 100});
  EXPECT_GE(v.rect.x0, corner.x - 1);
  EXPECT_EQ(v.rect.x0, std::floor(v.rect.x0));

  // The same selection again with its picture kept: not drawn again.
  TextSelectionPaint again = e.paint(e.input(), v.key);
  ASSERT_TRUE(again.inverse);
  EXPECT_EQ(again.inverse->key, v.key);
  EXPECT_TRUE(again.inverse->pixels.pixels.empty());
  // Another range, another edit or another zoom makes a new picture.
  e.select(0, 4);
  EXPECT_NE(e.paint(e.input()).inverse->key, v.key);
  e.select(0, 5);
  ViewTransform zoomed = make_view_transform(CanvasView{{0, 0}, 2, 0, true}, kCanvas);
  EXPECT_NE(e.paint(e.input(), v.key, zoomed).inverse->key, v.key);
  TextSelectionInput later = e.input();
  later.generation += 1;
  EXPECT_NE(e.paint(later).inverse->key, v.key);
}

TEST(TextSelection, ASelectionOverThreadedFramesMakesOnePictureAndOffCanvasNone) {
  Editing e;
  std::string text(400, 'a');
  for (std::size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
  std::uint64_t first = e.frame({100, 100, 200, 130}, text);
  std::uint64_t second = e.frame({100, 300, 200, 400}, "");
  e.run("text.thread", fmt::format(R"({{"from": {}, "to": {}}})", first, second));
  e.slot().selection.text = engine::TextCaret{doc::item_by_id(e.d(), ItemId(first)).value()->content.text()->story, 0, 0,
                                              ItemId(first), std::nullopt};
  e.select(0, 200);
  TextSelectionPaint shown = e.paint(e.input());
  EXPECT_EQ(e.p.count("polyline", e.outline()), 2u);
  ASSERT_TRUE(shown.inverse);
  // One picture reaching from the first frame into the second.
  Transform spread = e.layout()[0].transform;
  EXPECT_LT(shown.inverse->rect.y0, spread.apply({0, 130}).y);
  EXPECT_GT(shown.inverse->rect.y1, spread.apply({0, 300}).y);
  // Clipped to the painter's clip rectangle, and none wholly outside it.
  e.p.clip_rect = {-1e6f, -1e6f, 1e6f, static_cast<float>(spread.apply({0, 120}).y)};
  shown = e.paint(e.input());
  ASSERT_TRUE(shown.inverse);
  EXPECT_LE(shown.inverse->rect.y1, e.p.clip_rect.y1 + 1);
  e.p.clip_rect = {2000, 2000, 3000, 3000};
  EXPECT_FALSE(e.paint(e.input()).inverse);
}

// Words typed into the first of eight threaded frames add a line and push
// the text of every later frame on. Painted with only the first frame in
// view, the story is read through that frame alone (the cache holds the
// rest unread) and the caret stands where the whole composition puts it; a
// caret in a frame past the view is placed from the whole story.
TEST(TextSelection, AfterTypingOnlyTheFramesInViewAreRead) {
  Editing e;
  std::string text;
  for (int i = 0; i < 260; ++i) text += i % 30 == 29 ? "quire\\n" : "quire ";
  std::vector<std::uint64_t> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(e.frame({100, 100 + 80.0 * i, 500, 170 + 80.0 * i}, i == 0 ? text : ""));
  for (std::size_t i = 0; i + 1 < frames.size(); ++i)
    e.run("text.thread", fmt::format(R"({{"from": {}, "to": {}}})", frames[i], frames[i + 1]));
  const StoryId story = doc::item_by_id(e.d(), ItemId(frames[0])).value()->content.text()->story;
  compose::CompositionCache& cache = *engine::composition_cache_of(e.state.engine);
  e.slot().selection.text = engine::TextCaret{story, 10, 10, ItemId(frames[0]), std::nullopt};
  ASSERT_TRUE(e.paint(e.input()).caret);
  const compose::ComposedStoryRef before = compose::peek_composed_story(cache, e.d(), story).value();
  ASSERT_FALSE(before->partial);
  ASSERT_EQ(before->frames.size(), 8u);
  ASSERT_FALSE(before->overset);

  e.run("text.insert", R"({"text": " quire quire quire quire quire quire quire quire quire quire quire quire"})");
  const Transform spread = e.layout()[0].transform;
  const Point top = spread.apply({100, 100}), bottom = spread.apply({500, 170});
  const ScreenRect first_frame{static_cast<float>(top.x), static_cast<float>(top.y), static_cast<float>(bottom.x),
                               static_cast<float>(bottom.y)};
  e.p.clip_rect = first_frame;
  const TextSelectionPaint in_view = e.paint(e.input());
  ASSERT_TRUE(in_view.caret);
  const compose::ComposedStoryRef read = compose::peek_composed_story(cache, e.d(), story).value();
  EXPECT_TRUE(read->partial);
  EXPECT_LT(read->frames.size(), 8u);

  // Everything in view: the whole story, and the same caret.
  e.p.clip_rect = {-1e6f, -1e6f, 1e6f, 1e6f};
  const TextSelectionPaint whole = e.paint(e.input());
  ASSERT_TRUE(whole.caret);
  EXPECT_FALSE(compose::peek_composed_story(cache, e.d(), story).value()->partial);
  EXPECT_EQ(in_view.caret->top.x, whole.caret->top.x);
  EXPECT_EQ(in_view.caret->top.y, whole.caret->top.y);
  EXPECT_EQ(in_view.caret->bottom.y, whole.caret->bottom.y);
  const compose::ComposedStoryRef after = compose::peek_composed_story(cache, e.d(), story).value();
  ASSERT_EQ(after->frames.size(), 8u);

  // Typed again, the caret put in the seventh frame, the first frame in view.
  const std::size_t late = after->frames[6].text_start + 3;
  e.run("text.insert", R"({"text": " quire quire quire quire quire quire quire quire quire quire quire quire"})");
  e.select(late + 72, late + 72);
  e.p.clip_rect = first_frame;
  const TextSelectionPaint past_view = e.paint(e.input());
  e.p.clip_rect = {-1e6f, -1e6f, 1e6f, 1e6f};
  const TextSelectionPaint whole_again = e.paint(e.input());
  ASSERT_TRUE(past_view.caret);
  ASSERT_TRUE(whole_again.caret);
  EXPECT_EQ(past_view.caret->top.x, whole_again.caret->top.x);
  EXPECT_EQ(past_view.caret->top.y, whole_again.caret->top.y);
  // Nothing of the story in view: nothing drawn, nothing read.
  e.p.clip_rect = {5000, 5000, 6000, 6000};
  EXPECT_FALSE(e.paint(e.input()).caret);
  EXPECT_TRUE(e.p.drawn.empty());
}

TEST(TextSelection, ComposedTextShowsInLightYellowOnlyWhenItEndsAtTheCaret) {
  Editing e;
  e.frame({100, 100, 300, 200}, "Hello");
  TextSelectionInput in = e.input();
  // A composition of 3 with the caret at 2: the plain caret, no highlight.
  e.select(2, 2);
  in = e.input();
  in.composition = 3;
  TextSelectionPaint shown = e.paint(in);
  EXPECT_TRUE(shown.caret);
  EXPECT_FALSE(shown.inverse);
  // With the caret after it: light yellow boxes, the glyphs in their own black.
  e.select(5, 5);
  in = e.input();
  in.composition = 3;
  shown = e.paint(in);
  ASSERT_TRUE(shown.inverse);
  EXPECT_GT(count_pixels(shown.inverse->pixels, {255, 247, 153, 255}), 100u);
  EXPECT_GT(count_grey(shown.inverse->pixels, 0, 80), 10u);
  EXPECT_EQ(count_grey(shown.inverse->pixels, 180, 255), 0u);
  // Composition and plain selection never share a picture.
  e.select(2, 5);
  EXPECT_NE(e.paint(e.input()).inverse->key, shown.inverse->key);
}

TEST(TextSelection, SelectedCellsAreFilledOnceEachAndNothingElse) {
  Editing e;
  e.frame({100, 100, 500, 400}, "T");
  e.run("table.insert", R"({"rows": 3, "cols": 3})");
  const doc::Story& story = *doc::story_by_id(e.d(), e.slot().selection.text->story);
  ASSERT_EQ(story.extras->tables.size(), 1u);
  std::uint64_t table = story.extras->tables.begin()->first;
  // Merge the first two cells of the first row, then select 3 × 2 cells.
  e.slot().selection.text->cell = engine::CellRef{table, 0, 0};
  e.run("table.merge", R"({"rows": [0, 0], "cols": [0, 1]})");
  engine::CellSelection cells{StoryId(story.id), table, 0, 0, 2, 1};
  e.slot().selection.cells = cells;
  TextSelectionPaint shown = e.paint(e.input());
  // The merged cell once, and (1, 0), (1, 1), (2, 0), (2, 1).
  EXPECT_EQ(e.p.count("polygon", kSelectedCells), 5u);
  EXPECT_FALSE(shown.caret);
  EXPECT_FALSE(shown.inverse);
  EXPECT_EQ(e.p.count("polyline", e.outline()), 0u);
  EXPECT_EQ(e.p.count("line", kCaretColor), 0u);
  // A table the story no longer holds draws nothing.
  e.slot().selection.cells->table = table + 1000;
  e.paint(e.input());
  EXPECT_TRUE(e.p.drawn.empty());
}

TEST(TextSelection, TextInACellGetsQuadsAndItsCaret) {
  Editing e;
  e.frame({100, 100, 500, 400}, "T");
  e.run("table.insert", R"({"rows": 2, "cols": 2})");
  const doc::Story& story = *doc::story_by_id(e.d(), e.slot().selection.text->story);
  std::uint64_t table = story.extras->tables.begin()->first;
  e.slot().selection.text->cell = engine::CellRef{table, 1, 1};
  e.select(0, 0);
  e.run("text.insert", R"({"text": "cell"})");
  ASSERT_TRUE(e.slot().selection.text->cell);
  TextSelectionPaint caret = e.paint(e.input());
  ASSERT_TRUE(caret.caret);
  EXPECT_EQ(e.p.count("line", kCaretColor), 1u);
  EXPECT_EQ(e.p.count("polygon", kSelectionQuad), 0u);
  e.select(0, 4);
  TextSelectionPaint selected = e.paint(e.input());
  EXPECT_FALSE(selected.caret);
  EXPECT_FALSE(selected.inverse);
  EXPECT_EQ(e.p.count("polygon", kSelectionQuad), 1u);
  // Composing in a cell: the cells-and-notes yellow.
  e.select(4, 4);
  TextSelectionInput in = e.input();
  in.composition = 2;
  e.paint(in);
  EXPECT_EQ(e.p.count("polygon", kCompositionInnerQuad), 1u);
  // The quad lies where the cell's caret was, in the second column.
  for (const Drawn& d : e.p.drawn)
    if (d.op == "polygon") {
      EXPECT_NEAR(d.points[1].x, caret.caret->top.x, 0.5);
    }
}

// A straight path along +x from (0, 0) to (100, 0).
compose::TypeOnPathGeometry straight(bool flip) {
  geom::CurvePath path;
  path.move_to({0, 0});
  path.line_to({100, 0});
  compose::TypeOnPathGeometry g;
  g.segments = geom::build_path_segments(path);
  g.total_length = 100;
  g.flip = flip;
  g.start = 10;
  g.path_offset = 20;
  return g;
}

TEST(PathTextPoints, BendOntoThePathThroughFrameAndView) {
  const ViewTransform plain = make_view_transform(CanvasView{{0, 0}, 1, 0, true}, {0, 0, 1000, 800});
  struct Case {
    const char* what;
    bool flip;
    Point point;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {"on the line lies on the path", false, {30, 20}, {40, 0}},
      {"5 below the line lands 5 below the path", false, {30, 25}, {40, 5}},
      {"flipped, it lands above, from the end", true, {30, 25}, {60, -5}},
      {"past the length piles up at the end", false, {500, 20}, {100, 0}},
      {"before the start piles up at the start", false, {-50, 20}, {0, 0}},
  };
  for (const Case& c : cases) {
    ScreenPoint s = path_text_point_to_screen(plain, Transform{}, straight(c.flip), c.point);
    EXPECT_NEAR(s.x, c.expected.x, 1e-4) << c.what;
    EXPECT_NEAR(s.y, c.expected.y, 1e-4) << c.what;
  }
  // No segments: the composed point goes straight through.
  compose::TypeOnPathGeometry empty;
  empty.start = 10;
  empty.path_offset = 20;
  ScreenPoint s = path_text_point_to_screen(plain, Transform::translate(5, 6), empty, {30, 25});
  EXPECT_EQ(s, (ScreenPoint{35, 31}));
  // Frame and view: rotation 2 mirrors the unturned point through the centre.
  const ViewTransform turned = make_view_transform(CanvasView{{0, 0}, 2, 2, true}, {0, 0, 1000, 800});
  ScreenPoint unturned = path_text_point_to_screen(make_view_transform(CanvasView{{0, 0}, 2, 0, true}, {0, 0, 1000, 800}),
                                                   Transform::translate(100, 50), straight(false), {30, 25});
  EXPECT_EQ(unturned, (ScreenPoint{280, 110}));
  s = path_text_point_to_screen(turned, Transform::translate(100, 50), straight(false), {30, 25});
  EXPECT_NEAR(s.x, 1000 - unturned.x, 1e-3);
  EXPECT_NEAR(s.y, 800 - unturned.y, 1e-3);
}

TEST(PathTextPoints, QuadsAreCutIntoPiecesOfTwoPoints) {
  const std::pair<double, std::size_t> cases[] = {{10000, 2000}, {4000, 2000}, {3999, 2000}, {1, 1},
                                                  {0, 1},        {3, 2},       {NAN, 1}};
  for (auto [width, pieces] : cases) EXPECT_EQ(path_piece_count(width), pieces) << width;
}

TEST(PathTextPoints, SelectedTextOnAPathIsDrawnAsPiecesAlongIt) {
  Editing e;
  ASSERT_TRUE(engine::execute_command(e.state.engine, "frame.create", parse(R"({"rect": [100, 100, 400, 300]})")));
  std::uint64_t id = e.slot().selection.items.front();
  e.run("type.onPath", fmt::format(R"({{"id": {}, "text": "Along the path"}})", id));
  ASSERT_TRUE(e.slot().selection.text);
  e.select(0, 5);
  TextSelectionPaint shown = e.paint(e.input());
  EXPECT_FALSE(shown.inverse);
  std::size_t pieces = e.p.count("polygon", kSelectionQuad);
  EXPECT_GT(pieces, 3u);
  // Each piece is at most two points wide along the text.
  for (const Drawn& d : e.p.drawn)
    if (d.op == "polygon") {
      EXPECT_LT(std::hypot(d.points[1].x - d.points[0].x, d.points[1].y - d.points[0].y), 2.5);
    }
  // Composing on the path: the 70 % yellow.
  e.select(5, 5);
  TextSelectionInput in = e.input();
  in.composition = 5;
  e.paint(in);
  EXPECT_EQ(e.p.count("polygon", kCompositionPathQuad), pieces);
  // Its caret stands on the path.
  e.select(3, 3);
  EXPECT_TRUE(e.paint(e.input()).caret);
}

TEST(CanvasToScreen, TheAffineMatchesThePointMapping) {
  for (std::uint8_t r = 0; r < 4; ++r) {
    ViewTransform t = make_view_transform(CanvasView{{-30, 40}, 1.5, r, true}, {10, 20, 810, 620});
    Transform m = canvas_to_screen_transform(t);
    for (Point q : {Point{0, 0}, Point{123, -45}, Point{700, 300}}) {
      ScreenPoint a = canvas_to_screen_point(t, q);
      Point b = m.apply(q);
      EXPECT_NEAR(a.x, b.x, 1e-3) << int(r);
      EXPECT_NEAR(a.y, b.y, 1e-3) << int(r);
    }
  }
}

}  // namespace
}  // namespace qw::desktop::testing
