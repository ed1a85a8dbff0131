// Frame edges, the selection's overlays and the tools' feedback shapes.
#include "qw/desktop/canvas/overlays.hpp"

#include "canvas_test_support.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "recording_painter.hpp"

namespace qw::desktop::testing {
namespace {

// These tests paint frame edges, selection overlays, tool feedback and pointer badges into a
// RecordingPainter and check the number, colour and position of the recorded shapes. They share a
// view with zoom 1 and no offset or turn, so canvas coordinates equal screen coordinates and
// expected positions can be written directly. The Selection fixture takes items through add(); its
// paint() then computes the layout, replaces the recording and keeps the returned box. Layer
// colours are asked of the code under test, except the one expected for an unknown layer.
constexpr ScreenRect kCanvas{0, 0, 1000, 800};
const ViewTransform kView = make_view_transform(CanvasView{{0, 0}, 1, 0, true}, kCanvas);
constexpr Rgba kUnknownLayerEdge{130, 162, 173, 191};

// Works on its own copy of the item and returns it, so the caller's item is unchanged. The item
// must already have a stroke, as it is dereferenced without a check.
doc::Item stroked(doc::Item item, std::string swatch, double weight) {
  item.stroke->swatch = std::move(swatch);
  item.stroke->weight = weight;
  return item;
}

TEST(FrameEdges, ShownWithoutAVisibleStrokeAndAlwaysOnFrames) {
  doc::Document d = document(1);
  Rgba layer_edge = frame_edge_color(d, LayerId{1});
  doc::Item text = stroked(rect_item(3, {0, 0, 50, 50}), "Black", 2);
  // The frame keeps its visible Black stroke of weight 2. A plain shape with such a stroke shows
  // no edge, so the edge expected below comes from its being a text frame.
  text.content.value = doc::TextFrame{};
  doc::Item basic = rect_item(4, {0, 0, 50, 50});
  basic.object_style = "[Basic Graphics Frame]";
  doc::Item hidden_layer = rect_item(5, {0, 0, 50, 50}, LayerId{2});
  // Layer 2 exists but is not visible, which suppresses the edge. Layer 9, used in the last case,
  // is not in the document at all, and there the edge is still drawn, in a colour of its own.
  d.layers.push_back(doc::Layer{LayerId{2}, "Off", {}, false});
  struct Case {
    const char* what;
    doc::Item item;
    // Edges are the outlines, recorded as polylines; lines are the two extra strokes that an empty
    // basic graphics frame gets.
    std::size_t edges, lines;
    Rgba color;
  };
  const Case cases[] = {
      {"a stroked shape", stroked(rect_item(1, {0, 0, 50, 50}), "Black", 1), 0, 0, layer_edge},
      {"a shape with weight 0", stroked(rect_item(1, {0, 0, 50, 50}), "Black", 0), 1, 0, layer_edge},
      {"a shape without stroke", rect_item(1, {0, 0, 50, 50}), 1, 0, layer_edge},
      {"a stroked text frame", text, 1, 0, layer_edge},
      {"an empty basic graphics frame", basic, 1, 2, layer_edge},
      {"on a hidden layer", hidden_layer, 0, 0, layer_edge},
      {"on an unknown layer", rect_item(6, {0, 0, 50, 50}, LayerId{9}), 1, 0, kUnknownLayerEdge},
  };
  for (const Case& c : cases) {
    RecordingPainter p;
    paint_frame_edges(p, kView, d, c.item, Transform{});
    EXPECT_EQ(p.count("polyline", c.color), c.edges) << c.what;
    EXPECT_EQ(p.count("line", c.color), c.lines) << c.what;
  }
  // One physical pixel: half a point on a screen of 2 pixels a point.
  RecordingPainter p;
  // The edge's width is one pixel divided by the pixels per point, so 1 / 2 = 0.5 here.
  p.ppp = 2;
  paint_frame_edges(p, kView, d, rect_item(1, {0, 0, 50, 50}), Transform{});
  ASSERT_EQ(p.drawn.size(), 1u);
  EXPECT_FLOAT_EQ(p.drawn[0].width, 0.5f);
  // A hidden group draws none of its members; a shown one draws each.
  doc::Item group = doc::new_item(ItemId(10), LayerId{1}, doc::Shape::kGroup, {});
  group.content.value = doc::Content::Group{{rect_item(11, {0, 0, 5, 5}), rect_item(12, {10, 10, 20, 20})}};
  p.drawn.clear();
  paint_frame_edges(p, kView, d, group, Transform{});
  // One polyline for each of the two members; the group itself adds no outline.
  EXPECT_EQ(p.drawn.size(), 2u);
  group.hidden = true;
  p.drawn.clear();
  paint_frame_edges(p, kView, d, group, Transform{});
  EXPECT_TRUE(p.drawn.empty());
}

TEST(FrameEdges, ItemsAreFoundInTheDocumentSpreadsBeforeTheParents) {
  doc::Document d = document(1);
  d.parents.push_back(doc::SpreadHandle(*d.spreads[0]));
  // Read after the push, so it names the spread just added whether or not the document already had
  // parents.
  std::size_t parent = d.parents.size() - 1;
  doc::spread_mut(d, doc::SpreadRef::parent(parent))->items.push_back(rect_item(30, {0, 0, 5, 5}));
  // Item 31 is put on the parent first and on the document spread after it, so finding the
  // document's one cannot be a matter of which was added first.
  doc::spread_mut(d, doc::SpreadRef::parent(parent))->items.push_back(rect_item(31, {0, 0, 5, 5}));
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(rect_item(31, {0, 0, 5, 5}));
  // The two placements differ only in their shift, 1000 or 2000 down, so the transform that comes
  // back tells on which spread the item was found.
  std::vector<engine::SpreadPlacement> placements{
      {doc::SpreadRef::doc(0), Transform::translate(0, 1000), {}},
      {doc::SpreadRef::parent(parent), Transform::translate(0, 2000), {}}};
  EXPECT_EQ(item_canvas_transform(d, placements, 30), Transform::translate(0, 2000));
  EXPECT_EQ(item_canvas_transform(d, placements, 31), Transform::translate(0, 1000));
  // An unknown item gives no transform, while a known item whose spread has no placement gives the
  // identity; callers can tell the two apart.
  EXPECT_FALSE(item_canvas_transform(d, placements, 99));
  // Without a placement for its spread: the identity.
  EXPECT_EQ(item_canvas_transform(d, {}, 30), Transform{});
}

struct Selection {
  doc::Document d = document(1);
  std::vector<engine::SpreadPlacement> layout;
  RecordingPainter p;
  std::optional<ScreenRect> box;

  void add(doc::Item item) { doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(std::move(item)); }
  // The layout is computed on each call because add() may have changed the document since the last
  // one. The default tool is the selection tool, which shows the box handles; the anchor tools
  // show anchors instead.
  void paint(std::vector<std::uint64_t> ids, std::string_view tool = "selection") {
    layout = tools::compute_spread_layout(d, false).placements;
    engine::SelectionState s;
    s.items = std::move(ids);
    p.drawn.clear();
    box = paint_selection_overlays(p, kView, d, layout, s, tool);
  }
  // Counts white filled squares. With the anchor tools these are the anchors, not the handles of
  // the box.
  std::size_t handles() const { return p.count("fill_rect", {255, 255, 255, 255}); }
  std::size_t corner_controls() const { return p.count("fill_rect", {255, 229, 0, 255}); }
};

TEST(SelectionOverlays, HandlesCornerControlAndBoxByWhatIsSelected) {
  Selection s;
  s.add(rect_item(1, {10, 10, 110, 60}));
  doc::Item oval = rect_item(2, {200, 10, 300, 60});
  oval.shape = doc::Shape::kOval;
  s.add(oval);
  Rgba layer = layer_color(s.d, LayerId{1});

  s.paint({1});
  EXPECT_EQ(s.handles(), 8u);
  EXPECT_EQ(s.corner_controls(), 1u);
  EXPECT_EQ(s.p.count("fill_rect", layer), 1u);      // the centre
  // Eight handles and one corner control make 9 outlined squares, so a selection box would have
  // shown up as a tenth.
  EXPECT_EQ(s.p.count("stroke_rect", layer), 9u);    // the handles and the corner control, no box
  ASSERT_TRUE(s.box);
  // The shared view changes nothing, so the spread's own transform gives the expected screen
  // position of the item's top left.
  Point corner = s.layout[0].transform.apply({10, 10});
  EXPECT_NEAR(s.box->x0, corner.x, 1e-3);
  EXPECT_NEAR(s.box->x1 - s.box->x0, 100, 1e-3);

  s.paint({2});
  EXPECT_EQ(s.corner_controls(), 0u);
  s.paint({1, 2});
  EXPECT_EQ(s.corner_controls(), 0u);
  // Again 9, but made up differently: one box and eight handles. The count of corner controls just
  // above tells this from the case of a single rectangle.
  EXPECT_EQ(s.p.count("stroke_rect", layer), 9u);  // the box and the eight handles
  // An id that is on no spread leaves nothing to draw and no box to return.
  s.paint({99});
  EXPECT_FALSE(s.box);
  EXPECT_TRUE(s.p.drawn.empty());
}

// A group, which has no path of its own, is outlined by the box of what it
// holds and shows the handles round it, without the corner control.
TEST(SelectionOverlays, AGroupShowsTheBoxOfWhatItHoldsWithItsHandles) {
  Selection s;
  doc::Item group = doc::new_item(ItemId(3), LayerId{1}, doc::Shape::kGroup, {});
  // The members span x from 10 to 120 and y from 10 to 90 together, hence the box of 110 by 80
  // expected below. Neither member alone has that size.
  group.content.value = doc::Content::Group{{rect_item(11, {10, 10, 60, 40}), rect_item(12, {80, 50, 120, 90})}};
  s.add(group);
  s.paint({3});
  EXPECT_EQ(s.handles(), 8u);
  EXPECT_EQ(s.corner_controls(), 0u);
  ASSERT_TRUE(s.box);
  const Point corner = s.layout[0].transform.apply({10, 10});
  EXPECT_NEAR(s.box->x0, corner.x, 1e-3);
  EXPECT_NEAR(s.box->y0, corner.y, 1e-3);
  EXPECT_NEAR(s.box->x1 - s.box->x0, 110, 1e-3);
  EXPECT_NEAR(s.box->y1 - s.box->y0, 80, 1e-3);
}

TEST(SelectionOverlays, AnchorToolsShowAnchorsAndTheirHandlesInsteadOfTheBox) {
  Selection s;
  doc::Item curve = rect_item(1, {10, 10, 110, 60});
  // A handle is stored as an absolute position, so the offset is added to the anchor's own point.
  // Just this one is moved 20 points away; the single dot expected below shows that the untouched
  // handles are not drawn.
  curve.path.subpaths[0].anchors[0].out = curve.path.subpaths[0].anchors[0].p + Point{20, 0};
  s.add(curve);
  for (std::string_view tool : {"directSelection", "pen", "addAnchor", "deleteAnchor", "convertDirection"}) {
    s.paint({1}, tool);
    EXPECT_EQ(s.corner_controls(), 0u) << tool;
    EXPECT_EQ(s.handles(), 4u) << tool;  // the four anchors, no box handles
    EXPECT_EQ(s.p.count("dot", layer_color(s.d, LayerId{1})), 1u) << tool;  // only the handle that has a length
  }
}

TEST(ToolOverlay, EachKindOfShape) {
  using engine::OverlayShape;
  // The second field of a Line chooses a dashed stroke, which is why the first two are recorded
  // under different operations.
  std::vector<OverlayShape> shapes{
      {OverlayShape::Line{{10, 20, 30}, false, {0, 0}, {10, 0}}},
      {OverlayShape::Line{{10, 20, 30}, true, {0, 0}, {10, 0}}},
      {OverlayShape::Marquee{{0, 0}, {50, 40}}},
      {OverlayShape::HandleBox{{0, 0}, {50, 40}}},
      {OverlayShape::GuideLine{{0, 0}, {0, 100}}},
      {OverlayShape::Path{std::nullopt, {}}},
      {OverlayShape::Label{{5, 5}, "W: 12 pt"}},
  };
  RecordingPainter p;
  paint_tool_overlay(p, kView, shapes, "", CanvasColors{});
  EXPECT_EQ(p.count("line", {10, 20, 30, 255}), 1u);
  EXPECT_EQ(p.count("dashed", {10, 20, 30, 255}), 1u);
  EXPECT_EQ(p.count("fill_rect", {9, 16, 30, 30}), 1u);
  // The four dashed sides of the marquee. The dashed Line above has another colour and does not
  // enter this count.
  EXPECT_EQ(p.count("dashed", {200, 200, 200, 255}), 4u);
  EXPECT_EQ(p.count("fill_rect", {255, 255, 255, 255}), 8u);
  EXPECT_EQ(p.count("line", CanvasColors{}.overlay_guides), 1u);
  std::vector<std::string> texts;
  for (const Drawn& d : p.drawn)
    if (d.op == "text") texts.push_back(d.text);
  // Of these shapes the label alone writes text, and with an empty language it comes out
  // unchanged.
  EXPECT_EQ(texts, (std::vector<std::string>{"W: 12 pt"}));
  // The label's box sits 14 points right of and below its point.
  for (const Drawn& d : p.drawn)
    if (d.op == "fill_rect" && d.color == CanvasColors{}.badge_background) {
      // The label's point is (5, 5), and 5 + 14 = 19 on both axes.
      EXPECT_EQ(d.points[0], (ScreenPoint{19, 19}));
    }
}

// Captions and help labels are read in the interface language, labels and
// measures as the tool wrote them; a help label wraps at 260 points, the
// others keep one line. The caption's box ends at its point.
TEST(ToolOverlay, CaptionsAndHelpLabelsInTheInterfaceLanguage) {
  using engine::OverlayShape;
  const std::string help = "Click to pin the object relative to the page edge.";  // 50 bytes, 275 points here
  // The order matters: the texts, wrap widths and box sizes checked below are matched to these
  // shapes by index.
  const std::vector<OverlayShape> shapes{
      {OverlayShape::Caption{{200, 100}, "Scale"}},
      {OverlayShape::Tooltip{{10, 10}, "Scale"}},
      {OverlayShape::Tooltip{{10, 200}, help}},
      {OverlayShape::Label{{10, 400}, "Scale"}},
      {OverlayShape::MeasureLine{{0, 600}, {20, 600}, "Scale"}},
  };
  struct Case {
    const char* language;
    std::vector<std::string> texts;  // in the order drawn
  };
  // The help sentence is expected unchanged in German as well, so a text without a translation
  // falls back to the original. "Scale" is translated in the caption and the help label but not in
  // the label or the measure.
  const Case cases[] = {
      {"", {"Scale", "Scale", help, "Scale", "Scale"}},
      {"de", {"Skalieren", "Skalieren", help, "Scale", "Scale"}},
  };
  const Rgba label_box = CanvasColors{}.badge_background;
  for (const Case& c : cases) {
    RecordingPainter p;
    paint_tool_overlay(p, kView, shapes, c.language, CanvasColors{});
    std::vector<std::string> texts;
    std::vector<float> wraps;
    std::vector<ScreenPoint> box_sizes;
    for (const Drawn& d : p.drawn) {
      // Text and wrap width are pushed together so that both lists keep the same index for a
      // shape.
      if (d.op == "text") texts.push_back(d.text), wraps.push_back(d.wrap);
      if (d.op == "fill_rect" && d.color == label_box) box_sizes.push_back({d.points[1].x - d.points[0].x, d.points[1].y - d.points[0].y});
    }
    EXPECT_EQ(texts, c.texts) << c.language;
    EXPECT_EQ(wraps, (std::vector<float>{0, 260, 260, 0, 0})) << c.language;
    ASSERT_EQ(box_sizes.size(), 5u) << c.language;
    // The caption's text measures 5 points a byte here. "Scale" gives 25 + 8 = 33 points of box
    // and "Skalieren" 45 + 8 = 53, so the box has to be sized from the translated text.
    const float caption_width = 5.0f * static_cast<float>(c.texts[0].size());
    EXPECT_EQ(box_sizes[0], (ScreenPoint{caption_width + 8, 14})) << c.language;
    // The text is 275 points wide and wraps at 260, so it takes two lines of 11. With the padding
    // the box is 260 + 10 = 270 wide and 22 + 6 = 28 high.
    EXPECT_EQ(box_sizes[2], (ScreenPoint{270, 2 * 11 + 6})) << "the long help label on two lines, " << c.language;
    EXPECT_EQ(box_sizes[3], (ScreenPoint{5.5f * 5 + 10, 17})) << c.language;
  }
  // The caption's box ends at its point, above and left of it.
  RecordingPainter p;
  paint_tool_overlay(p, kView, std::span(shapes).first(1), "", CanvasColors{});
  ASSERT_FALSE(p.drawn.empty());
  // The box is drawn before its text, so it is the first shape; its second point is the lower
  // right corner.
  EXPECT_EQ(p.drawn[0].points[1], (ScreenPoint{200, 100}));
}

// The pointer carrying text to thread has its badge 12 points right of and
// below it; every other cursor draws none.
TEST(PointerBadge, OnlyTheThreadingCursorsHaveOne) {
  using engine::CursorKind;
  const CanvasColors colors;
  struct Case {
    CursorKind kind;
    // Lines are plain strokes in the badge, links are outlined rectangles; together they tell the
    // three threading cursors apart.
    std::size_t lines, links;
  };
  const Case cases[] = {{CursorKind::ThreadLoaded, 3, 0}, {CursorKind::ThreadLink, 0, 2}, {CursorKind::ThreadUnlink, 1, 2}};
  for (const Case& c : cases) {
    const std::string_view name = engine::cursor_kind_name(c.kind);
    RecordingPainter p;
    paint_pointer_badge(p, {100, 50}, c.kind, colors);
    ASSERT_FALSE(p.drawn.empty()) << name;
    EXPECT_EQ(p.drawn[0].op, "fill_rect") << name;
    EXPECT_EQ(p.drawn[0].color, colors.badge_background) << name;
    // The pointer is at (100, 50), so the badge starts at (112, 62) and measures 20 by 16.
    EXPECT_EQ(p.drawn[0].points, (std::vector<ScreenPoint>{{112, 62}, {132, 78}})) << name;
    EXPECT_EQ(p.count("line", colors.badge_lines), c.lines) << name;
    EXPECT_EQ(p.count("stroke_rect", colors.badge_lines), c.links) << name;
    // Both ends of each stroke have to stay within the badge, so no part of the sign is drawn over
    // the canvas beside it.
    for (const Drawn& d : p.drawn)
      for (const ScreenPoint& q : d.points) EXPECT_TRUE(q.x >= 112 && q.x <= 132 && q.y >= 62 && q.y <= 78) << name;
  }
  for (CursorKind kind : {CursorKind::Arrow, CursorKind::Text, CursorKind::PlaceLoaded, CursorKind::Grab}) {
    RecordingPainter p;
    paint_pointer_badge(p, {100, 50}, kind, colors);
    EXPECT_TRUE(p.drawn.empty()) << engine::cursor_kind_name(kind);
  }
}

}  // namespace
}  // namespace qw::desktop::testing
