// The overlays that explain frames and text: parent items, tagged frames,
// hidden characters, the flattener preview, the spelling zigzag and the
// thread lines, and the overset plus of the selection's ports.
#include "qw/desktop/canvas/text_overlays.hpp"

#include <fmt/format.h>

#include "canvas_test_support.hpp"
#include "qw/desktop/canvas/overlays.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "recording_painter.hpp"

namespace qw::desktop::testing {
namespace {

// Wide enough that nothing the tests put near the origin is culled by it. The parent items test
// passes a far rectangle of its own where culling is the point.
constexpr ScreenRect kCanvas{-5000, -5000, 5000, 5000};
// Zoom 1, no rotation and no offset, so a canvas point and its screen point have the same
// coordinates. Several tests compare recorded screen points with canvas points on the strength of
// this.
const ViewTransform kView = make_view_transform(CanvasView{{0, 0}, 1, 0, true}, {0, 0, 1000, 800});

// The segments of a rectangle's outline on the screen.
std::size_t outline_segments() {
  std::size_t n = 0;
  // A polyline of k points has k − 1 segments, and the painters are expected to draw one line for
  // each. Taking the count from item_outline_polylines spares the tests a fixed number of sides.
  for (const auto& line : item_outline_polylines(rect_item(1, {0, 0, 10, 10}), kView, Transform{})) n += line.size() - 1;
  return n;
}

// The texts keep the order in which they were drawn, so comparing the result checks the sequence
// as well as the contents.
std::vector<std::string> texts(const RecordingPainter& p) {
  std::vector<std::string> out;
  for (const Drawn& d : p.drawn)
    if (d.op == "text") out.push_back(d.text);
  return out;
}

struct Doc : EditedDocument {
  RecordingPainter p;
  // Writes straight into the document the slot holds, with no command run. The cast is defined
  // only while that object was not itself created const.
  doc::Document& edit() { return const_cast<doc::Document&>(*slot().document); }
};

TEST(ParentItems, ShownDashedOnThePagesThatShowThem) {
  doc::Document d = document(2);
  ASSERT_FALSE(d.parents.empty());
  doc::spread_mut(d, doc::SpreadRef::parent(0))->items.push_back(rect_item(50, {10, 10, 60, 60}));
  // No layer has the id 77, so this item takes the fallback colour and can be counted apart from
  // item 50.
  doc::spread_mut(d, doc::SpreadRef::parent(0))->items.push_back(rect_item(51, {10, 100, 60, 160}, LayerId{77}));
  // The layout is reused after the edits further down, since overriding an item or hiding parent
  // items moves no page.
  std::vector<engine::SpreadPlacement> layout = tools::compute_spread_layout(d, false).placements;
  Rgba layer = layer_color(d, LayerId{1});
  // The layer's colour at 80 %, rounded to the nearest: a channel of 99 gives 79.2, so 79. The
  // alpha is 0.8 × 255 = 204.
  Rgba dashed{static_cast<std::uint8_t>(std::lround(layer.r * 0.8)), static_cast<std::uint8_t>(std::lround(layer.g * 0.8)),
              static_cast<std::uint8_t>(std::lround(layer.b * 0.8)), 204};
  RecordingPainter p;
  paint_parent_item_edges(p, kView, d, layout, kCanvas);
  // Two pages, each showing both items, each outline dashed.
  const std::size_t sides = outline_segments();
  EXPECT_EQ(p.count("dashed", dashed), 2u * sides);
  EXPECT_EQ(p.count("dashed", {138, 173, 184, 204}), 2u * sides);  // the layer not found
  // On the first page the item sits where it sits on the parent page.
  Point corner = layout[0].transform.apply({10, 10});
  bool found = false;
  for (const Drawn& drawn : p.drawn) found = found || (std::abs(drawn.points[0].x - corner.x) < 1e-3 &&
                                                       std::abs(drawn.points[0].y - corner.y) < 1e-3);
  EXPECT_TRUE(found);
  // A page that overrides an item, or hides its parent's items, leaves it out.
  doc::spread_mut(d, doc::SpreadRef::doc(0))->pages[0].overridden.push_back(ItemId(50));
  doc::spread_mut(d, doc::SpreadRef::doc(1))->pages[0].show_parent_items = false;
  p.drawn.clear();
  paint_parent_item_edges(p, kView, d, layout, kCanvas);
  // Item 50 is overridden on the first page and hidden with the others on the second, so no
  // outline of it is left. Item 51 is still shown on the first page, which leaves one set of sides
  // in the fallback colour.
  EXPECT_EQ(p.count("dashed", dashed), 0u);
  EXPECT_EQ(p.count("dashed", {138, 173, 184, 204}), sides);
  // Off the canvas nothing is visited.
  p.drawn.clear();
  paint_parent_item_edges(p, kView, d, layout, {90000, 90000, 91000, 91000});
  EXPECT_TRUE(p.drawn.empty());
}

TEST(TaggedFrames, OutlinedInTheirTagsColourGroupsEntered) {
  // "Story" is listed twice with different colours, so a lookup that took the last match would
  // fail the first case.
  std::vector<doc::XmlTag> tags{{"Story", {10, 20, 30}}, {"Story", {99, 99, 99}}, {"Image", {200, 0, 0}}};
  doc::Item tagged = rect_item(1, {0, 0, 10, 10});
  tagged.extras.mut().xml_tag = "Story";
  doc::Item unknown = rect_item(2, {0, 0, 10, 10});
  unknown.extras.mut().xml_tag = "Nope";
  doc::Item group = doc::new_item(ItemId(3), LayerId{1}, doc::Shape::kGroup, {});
  doc::Item member = rect_item(4, {0, 0, 10, 10});
  member.extras.mut().xml_tag = "Image";
  // Neither the group nor its second member has a tag. The check on the total number of draws
  // shows that they get no outline while the tagged member does.
  group.content.value = doc::Content::Group{{member, rect_item(5, {0, 0, 5, 5})}};
  struct Case {
    const char* what;
    doc::Item item;
    Rgba color;
    std::size_t lines;
  };
  const std::size_t sides = outline_segments();
  const Case cases[] = {
      {"the first tag of the name", tagged, {10, 20, 30, 255}, sides},
      {"a tag not in the list", unknown, {10, 20, 30, 255}, 0},
      {"an untagged group's tagged member", group, {200, 0, 0, 255}, sides},
  };
  for (const Case& c : cases) {
    RecordingPainter p;
    // With ppp at 2, a line of 2.5 pixels is recorded as 2.5 / 2 = 1.25. At 1 the division would
    // not show.
    p.ppp = 2;
    outline_tagged_items(p, kView, c.item, tags, Transform{});
    EXPECT_EQ(p.count("line", c.color), c.lines) << c.what;
    EXPECT_EQ(p.drawn.size(), c.lines) << c.what;
    for (const Drawn& d : p.drawn) EXPECT_FLOAT_EQ(d.width, 1.25f) << c.what;  // 2.5 pixels
  }
}

TEST(HiddenCharacters, MarkersAndTheirSize) {
  const std::pair<char32_t, std::string_view> markers[] = {
      {U'\t', "\u00bb"}, {U' ', "\u00b7"}, {U'\u00a0', "\u00b0"}, {U'\u2028', "\u00ac"}, {U'a', ""}};
  // The cast makes a failure print the code point as a number; C++20 deletes the stream operator
  // for char32_t on narrow streams.
  for (auto [c, marker] : markers) EXPECT_EQ(hidden_character_marker(c), marker) << static_cast<std::uint32_t>(c);
  // Sizes are held between 6 and 40: 12 gives 9 at zoom 1, is raised to 6 at zoom 0.1 and cut to
  // 40 at zoom 100. A size that is not a number gives the lower bound, an infinite one the upper.
  const std::tuple<double, double, float> sizes[] = {
      {12, 1, 9}, {12, 0.1, 6}, {12, 100, 40}, {NAN, 1, 6}, {INFINITY, 1, 40}};
  for (auto [size, zoom, want] : sizes) EXPECT_EQ(hidden_marker_size(size, zoom), want) << size << " at " << zoom;
}

TEST(HiddenCharacters, EachMarkerOfTheTextAndTheStoryEnd) {
  Doc doc;
  // The doubled backslashes pass the escapes on undecoded. They become a tab, a no-break space and
  // a paragraph end by the time the story is composed, so nine characters give four markers, and
  // the story's end adds the fifth.
  doc.text_frame({100, 100, 400, 300}, "a b\\tc\\u00a0d\\ne");
  paint_hidden_characters(doc.p, kView, doc.d(), doc.layout(), doc.cache(), kCanvas);
  // The paragraph's end, then the story's end instead of a pilcrow.
  EXPECT_EQ(texts(doc.p), (std::vector<std::string>{"\u00b7", "\u00bb", "\u00b0", "\u00b6", "#"}));
  Rgba layer = layer_color(doc.d(), doc.d().layers.front().id);
  EXPECT_EQ(doc.p.count("text", layer), 5u);
  for (const Drawn& d : doc.p.drawn) EXPECT_GE(d.width, 6.0f);
}

TEST(FlattenerPreview, ItemsWithTransparencyOrEffectsOnly) {
  doc::Item plain = rect_item(1, {0, 0, 10, 10});
  doc::Item faded = rect_item(2, {0, 0, 10, 10});
  faded.opacity = 0.5f;
  doc::Item multiplied = rect_item(3, {0, 0, 10, 10});
  multiplied.blend = doc::BlendMode::kMultiply;
  doc::Item shadowed = rect_item(4, {0, 0, 10, 10});
  shadowed.extras.mut().effects->drop_shadow.on = true;
  doc::Item group = doc::new_item(ItemId(5), LayerId{1}, doc::Shape::kGroup, {});
  group.content.value = doc::Content::Group{{plain, shadowed}};
  doc::Item plain_group = doc::new_item(ItemId(6), LayerId{1}, doc::Shape::kGroup, {});
  plain_group.content.value = doc::Content::Group{{plain}};
  // Neither group has an effect of its own. The one holding the shadowed item still counts, so the
  // check has to look into members.
  const std::pair<const doc::Item*, bool> cases[] = {{&plain, false},   {&faded, true}, {&multiplied, true},
                                                     {&shadowed, true}, {&group, true}, {&plain_group, false}};
  for (auto [item, want] : cases) EXPECT_EQ(item_has_visual_effects(*item), want) << item->id.value;
  EXPECT_EQ(flattener_reach(plain), 0);
  // A shadow falls outside the item's own box, so the reach must be positive here.
  EXPECT_GT(flattener_reach(shadowed), 0);

  doc::Document d = document(1);
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(plain);
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(faded);
  // A copy, so shadowed itself stays visible. Its shadow would earn a highlight if hidden items
  // were not skipped, which leaves the faded item as the one polygon expected.
  doc::Item hidden = shadowed;
  hidden.hidden = true;
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(hidden);
  RecordingPainter p;
  paint_flattener_preview(p, kView, d, tools::compute_spread_layout(d, false).placements, kCanvas);
  EXPECT_EQ(p.count("polygon", kFlattenerHighlight), 1u);
  EXPECT_EQ(p.drawn.size(), 1u);
}

TEST(Spelling, ZigzagPoints) {
  struct Case {
    ScreenPoint a, b;
    std::size_t points;
  };
  // Points lie 2 apart: a width of 10 makes 5 steps and so 6 points. A width of 1 or 0 still gives
  // two points, the fewest that make a line.
  const Case cases[] = {{{0, 0}, {1, 0}, 2}, {{0, 0}, {0, 0}, 2}, {{0, 0}, {10, 0}, 6}, {{5, 5}, {15, 5}, 6}};
  for (const Case& c : cases) {
    std::vector<ScreenPoint> z = squiggle_points(c.a, c.b);
    ASSERT_EQ(z.size(), c.points) << c.b.x;
    // Even points lie on the line and odd ones 2 below it, as y grows downwards on the screen.
    for (std::size_t i = 0; i < z.size(); ++i) EXPECT_FLOAT_EQ(z[i].y, c.a.y + (i % 2 ? 2.0f : 0.0f)) << i;
    EXPECT_FLOAT_EQ(z.back().x, c.b.x);
  }
  // An infinite width would ask for endless points, so the result is empty.
  EXPECT_TRUE(squiggle_points({0, 0}, {INFINITY, 0}).empty());
}

TEST(Spelling, MisspelledWordsAreUnderlinedAndCheckedOncePerStoryVersion) {
  Doc doc;
  doc.text_frame({100, 100, 400, 300}, "the teh cat");
  SpellingMemo memo;
  paint_spelling(doc.p, kView, doc.d(), doc.layout(), doc.cache(), kCanvas, memo);
  ASSERT_EQ(doc.p.count("polyline", kSpellingColor), 1u);
  EXPECT_EQ(memo.checks, 1u);
  // Under "teh" only: a zigzag as wide as the word.
  const Drawn& z = doc.p.drawn.front();
  // z refers into the recorder's list, which the next paint adds to, so its checks come before
  // that paint.
  EXPECT_GT(z.points.size(), 3u);
  EXPECT_LT(z.points.back().x - z.points.front().x, 40);
  paint_spelling(doc.p, kView, doc.d(), doc.layout(), doc.cache(), kCanvas, memo);
  EXPECT_EQ(memo.checks, 1u);
  // An edit checks again; a word of the document's own is no longer marked.
  doc.edit().user_words.push_back("teh");
  doc.p.drawn.clear();
  paint_spelling(doc.p, kView, doc.d(), doc.layout(), doc.cache(), kCanvas, memo);
  // The word was added without a command, so the memo must notice the changed word list itself;
  // otherwise "teh" would stay marked.
  EXPECT_EQ(memo.checks, 2u);
  EXPECT_TRUE(doc.p.drawn.empty());
}

TEST(TextThreads, LinesBetweenTheSelectedFramesOfAThread) {
  Doc doc;
  std::uint64_t a = doc.text_frame({100, 100, 200, 150}, "one");
  std::uint64_t b = doc.text_frame({300, 100, 400, 150}, "");
  std::uint64_t alone = doc.text_frame({100, 400, 200, 450}, "alone");
  // Doubled braces are literal ones in a fmt string, so the parameters read like {"from": 1, "to":
  // 2}.
  ASSERT_TRUE(engine::execute_command(doc.state.engine, "text.thread", parse(fmt::format(R"({{"from": {}, "to": {}}})", a, b))));
  engine::SelectionState selection;
  selection.items = {alone};
  paint_text_threads(doc.p, kView, doc.d(), doc.layout(), selection);
  EXPECT_TRUE(doc.p.drawn.empty());  // a thread of one frame
  // Selected in reverse, yet the line must still run from a to b, the order of the thread.
  selection.items = {b, a};  // both of one story: drawn once
  paint_text_threads(doc.p, kView, doc.d(), doc.layout(), selection);
  ASSERT_EQ(doc.p.drawn.size(), 1u);
  Transform spread = doc.layout()[0].transform;
  // The line leaves a on its right edge, 10 above the bottom (150 − 10 = 140), and enters b on its
  // left edge, 10 below the top (100 + 10 = 110).
  Point out = spread.apply({200, 140}), in = spread.apply({300, 110});
  EXPECT_NEAR(doc.p.drawn[0].points[0].x, out.x, 1e-3);
  EXPECT_NEAR(doc.p.drawn[0].points[0].y, out.y, 1e-3);
  EXPECT_NEAR(doc.p.drawn[0].points[1].x, in.x, 1e-3);
  EXPECT_NEAR(doc.p.drawn[0].points[1].y, in.y, 1e-3);
}

// The ports are drawn where a press loads the thread: the in port 14.5
// screen points down the left edge, the out port 12 up the right edge, at
// every zoom.
TEST(ThreadPorts, DrawnWhereThePressTakesThem) {
  Doc doc;
  std::uint64_t frame = doc.text_frame({100, 100, 200, 300}, "one");
  engine::SelectionState selection;
  selection.items = {frame};
  for (double zoom : {1.0, 0.93, 2.0}) {
    const ViewTransform view = make_view_transform(CanvasView{{0, 0}, zoom, 0, true}, {0, 0, 1000, 800});
    doc.p.drawn.clear();
    paint_selection_overlays(doc.p, view, doc.d(), doc.layout(), selection, "selection", doc.cache());
    std::vector<ScreenPoint> squares;  // the centres of the white 8.5-point squares
    for (const Drawn& d : doc.p.drawn)
      if (d.op == "fill_rect" && d.color == Rgba{255, 255, 255, 255} &&
          std::fabs(d.points[1].x - d.points[0].x - 8.5f) < 1e-3f)
        squares.push_back({(d.points[0].x + d.points[1].x) / 2, (d.points[0].y + d.points[1].y) / 2});
    // The in port must be drawn before the out port, as the checks below tell them apart by
    // position in this list.
    ASSERT_EQ(squares.size(), 2u) << zoom;
    Transform spread = doc.layout()[0].transform;
    // Dividing by the zoom keeps the distance fixed on the screen: at zoom 2 the in port lies 14.5
    // / 2 = 7.25 canvas points below the top, at 107.25, and the out port 12 / 2 = 6 above the
    // bottom, at 294.
    ScreenPoint in = canvas_to_screen_point(view, spread.apply({100, 100 + 14.5 / zoom}));
    ScreenPoint out = canvas_to_screen_point(view, spread.apply({200, 300 - 12 / zoom}));
    EXPECT_NEAR(squares[0].x, in.x, 1e-3) << zoom;
    EXPECT_NEAR(squares[0].y, in.y, 1e-3) << zoom;
    EXPECT_NEAR(squares[1].x, out.x, 1e-3) << zoom;
    EXPECT_NEAR(squares[1].y, out.y, 1e-3) << zoom;
  }
}

TEST(OversetPlus, TheLastFrameOfAnOversetStoryShowsIt) {
  Doc doc;
  std::uint64_t fits = doc.text_frame({100, 100, 300, 200}, "short");
  // Three hundred letters cannot fit a box of 40 by 20, so the story is overset in its one frame,
  // which is also its last.
  std::uint64_t full = doc.text_frame({100, 300, 140, 320}, std::string(300, 'x'));
  engine::SelectionState selection;
  selection.items = {fits};
  paint_selection_overlays(doc.p, kView, doc.d(), doc.layout(), selection, "selection", doc.cache());
  EXPECT_EQ(doc.p.count("line", kOversetPlus), 0u);
  selection.items = {full};
  doc.p.drawn.clear();
  paint_selection_overlays(doc.p, kView, doc.d(), doc.layout(), selection, "selection", doc.cache());
  // Two strokes make the plus. The selection draws other things too, so the width is checked on
  // draws of this colour alone.
  EXPECT_EQ(doc.p.count("line", kOversetPlus), 2u);
  for (const Drawn& d : doc.p.drawn)
    if (d.color == kOversetPlus) {
      EXPECT_FLOAT_EQ(d.width, 1.5f);
    }
}

}  // namespace
}  // namespace qw::desktop::testing
