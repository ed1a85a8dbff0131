// Units, escaping, geometry and placement, fills, lines and effects.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pptx_fixture.hpp"
#include "qw/color/swatch.hpp"

namespace qw::pptx {
namespace {

using testing::WriterFixture;

// Input that is not finite gives 0 and input out of range is clamped, so a bad number in the
// document can't reach the XML as an invalid attribute.
TEST(PptxUnits, Conversions) {
  EXPECT_EQ(to_emu(1.5), 19050);
  EXPECT_EQ(to_emu(-0.00002), 0);
  EXPECT_EQ(to_emu(NAN), 0);
  // Coordinates stop at the largest value the format's schema allows. Lengths, unlike coordinates,
  // have no negative values, so -3 becomes 0 below.
  EXPECT_EQ(to_emu(1e300), 27273042316900);
  EXPECT_EQ(to_emu_len(-3), 0);
  // Angles are in 60000ths of a degree, wrapped into one turn first: -90 becomes 270, and 270 ×
  // 60000 = 16200000. A full turn wraps to 0.
  const std::pair<double, std::int64_t> angles[] = {{360, 0}, {-0.0, 0}, {90, 5400000}, {-90, 16200000}, {INFINITY, 0}};
  for (const auto& [deg, v] : angles) EXPECT_EQ(angle_60k(deg), v) << deg;
  EXPECT_EQ(per_100k(0.5), 50000);
  EXPECT_EQ(per_100k(1e9), 100000000);
  // Form feed, vertical tab and U+FFFF are not legal in XML 1.0 even when escaped, so they are
  // dropped. A tab is legal and stays.
  EXPECT_EQ(escape_pptx_text("a\fb\vc\uFFFF\"'&<>\t"), "abc&quot;&apos;&amp;&lt;&gt;\t");
}

// Each case searches the placement and the geometry joined into one string, so an expectation may
// name a part of either. An unmodified rectangle keeps its preset under rotation; a real change of
// outline needs a custom path.
TEST(PptxGeometry, PresetsAndCustomShapes) {
  WriterFixture f;
  struct Case {
    std::string name;
    doc::Item item;
    Transform m;
    std::string expect;
  };
  doc::Item rect = f.t.item({0, 0, 100, 50});
  doc::Item rounded = rect;
  rounded.extras.mut().corners->corners[0] = {geom::CornerShape::kRounded, 5};
  // A rounded corner of radius 0 changes nothing in the outline, so the preset must survive it.
  doc::Item zero_corner = rect;
  zero_corner.extras.mut().corners->corners[0] = {geom::CornerShape::kRounded, 0};
  doc::Item open_oval = rect;
  open_oval.shape = doc::Shape::kOval;
  open_oval.path = geom::make_ellipse_path({0, 0}, {100, 50});
  open_oval.path.subpaths[0].closed = false;
  doc::Item triangle = rect;
  triangle.path.subpaths[0].anchors.pop_back();
  // The box has no width. The path's width is expected as 1 rather than 0, while its height is the
  // usual 50 × 12700 = 635000.
  doc::Item line = f.t.item({10, 0, 10, 50});
  line.path.subpaths[0].anchors = {geom::AnchorRepr::corner({10, 0}), geom::AnchorRepr::corner({10, 50})};
  line.path.subpaths[0].closed = false;
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  // The mirror (x to -x) is written as a vertical flip followed by a half turn, which gives the
  // same result. A skew can't be expressed as rotation and flips, so the frame is the bounding box
  // of the skewed points: 100 + 0.5 × 50 = 125 pt wide, or 1587500.
  const Case cases[] = {
      {"rotated rect", rect, Transform{c, s, -s, c, 0, 0}, R"(<a:xfrm rot="1800000">)"},
      {"rotated rect preset", rect, Transform{c, s, -s, c, 0, 0}, R"(<a:prstGeom prst="rect">)"},
      {"mirror", rect, Transform{-1, 0, 0, 1, 0, 0}, R"(<a:xfrm rot="10800000" flipV="1">)"},
      {"rounded corner", rounded, Transform{}, "<a:custGeom>"},
      {"zero corner", zero_corner, Transform{}, R"(<a:prstGeom prst="rect">)"},
      {"open oval", open_oval, Transform{}, R"(fill="none")"},
      {"triangle", triangle, Transform{}, "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo>"},
      {"skew", rect, Transform{1, 0, 0.5, 1, 0, 0}, R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1587500" cy="635000"/>)"},
      {"vertical line", line, Transform{}, R"(<a:path w="1" h="635000" fill="none">)"},
  };
  for (const Case& k : cases) {
    const auto [geometry, placement] = write_geometry(k.item, k.m);
    const std::string both = write_xfrm(placement) + geometry;
    EXPECT_NE(both.find(k.expect), std::string::npos) << k.name << ": " << both;
  }
  // A rotation of 360 degrees writes no rot attribute.
  EXPECT_EQ(write_xfrm({0, 0, 1, 1, 360}).find("rot="), std::string::npos);
}

// A closed outline's straight side back to its first point is the one
// a:close draws and is not written as well; a curved one is written, and
// an open outline ending on its first point keeps its last side.
TEST(PptxGeometry, TheCloseDrawsAStraightLastSide) {
  WriterFixture f;
  const doc::Item rect = f.t.item({0, 0, 100, 50});
  // Cuts out the path commands from the first move up to the end of the path. If either mark is
  // missing the whole geometry is returned, so the failed comparison shows what was written.
  auto body = [](const doc::Item& item) {
    const std::string g = write_geometry(item, Transform{}).first;
    const std::size_t from = g.find("<a:moveTo>"), to = g.find("</a:path>");
    return from == std::string::npos || to == std::string::npos ? g : g.substr(from, to - from);
  };
  const std::string a = R"(<a:moveTo><a:pt x="0" y="0"/></a:moveTo>)";
  const std::string b = R"(<a:pt x="1270000" y="0"/>)";
  const std::string c = R"(<a:pt x="1270000" y="635000"/>)";
  doc::Item triangle = rect;
  triangle.path.subpaths[0].anchors.pop_back();
  doc::Item curved = triangle;  // the side from the last point back is a curve
  // The incoming handle at (20, 40) becomes the curve's second control point, 254000 and 508000.
  // The last point has no handle of its own, so the first control point coincides with it.
  curved.path.subpaths[0].anchors[0].in = {20, 40};
  doc::Item open = triangle;
  open.path.subpaths[0].closed = false;
  open.path.subpaths[0].anchors.push_back(geom::AnchorRepr::corner({0, 0}));
  // The line back to the start is now an inner side and must be written; the side that closing
  // adds is the one without length.
  doc::Item repeated = triangle;  // a fourth point on the first: its side has no length
  repeated.path.subpaths[0].anchors.push_back(geom::AnchorRepr::corner({0, 0}));
  const std::pair<const doc::Item*, std::string> cases[] = {
      {&triangle, a + "<a:lnTo>" + b + "</a:lnTo><a:lnTo>" + c + "</a:lnTo><a:close/>"},
      {&curved, a + "<a:lnTo>" + b + "</a:lnTo><a:lnTo>" + c + "</a:lnTo><a:cubicBezTo>" + c +
                    R"(<a:pt x="254000" y="508000"/><a:pt x="0" y="0"/></a:cubicBezTo><a:close/>)"},
      {&open, a + "<a:lnTo>" + b + "</a:lnTo><a:lnTo>" + c + R"(</a:lnTo><a:lnTo><a:pt x="0" y="0"/></a:lnTo>)"},
      {&repeated, a + "<a:lnTo>" + b + "</a:lnTo><a:lnTo>" + c + R"(</a:lnTo><a:lnTo><a:pt x="0" y="0"/></a:lnTo><a:close/>)"},
  };
  // Whole strings are compared, since a search for a part would miss a surplus last side.
  for (const auto& [item, expected] : cases) EXPECT_EQ(body(*item), expected);
}

TEST(PptxFills, ColoursLinesAndEffects) {
  WriterFixture f;
  SlideWriter& w = f.writer();
  EXPECT_EQ(srgb_clr(1, 0, 0, 0.5), R"(<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>)");
  EXPECT_EQ(srgb_clr(1, 0, 0, -5), R"(<a:srgbClr val="FF0000"><a:alpha val="0"/></a:srgbClr>)");
  // An alpha this close to 1 counts as opaque and the element is left out, not written as 99950.
  EXPECT_EQ(srgb_clr(1, 0, 0, 0.9995), R"(<a:srgbClr val="FF0000"/>)");

  doc::Fill fill;
  fill.swatch = "[Paper]";
  EXPECT_NE(write_fill(w, fill, true, 1).find("<a:solidFill><a:srgbClr val=\"FFFFFF\"/>"), std::string::npos);
  // The same swatch gives no fill once the third argument is false.
  EXPECT_EQ(write_fill(w, fill, false, 1), "<a:noFill/>");

  color::Swatch grad;
  grad.name = "Grad";
  color::Gradient gradient;
  // The first stop's 0.7 is the midpoint towards the next one. DrawingML stops have no midpoints,
  // so an extra stop at 70000 stands in for it.
  gradient.stops = {{0, color::Color{}, 1, 0.7f}, {1, color::Color{}, 1, 0.5f}};
  grad.value.value = color::SwatchGradient{gradient};
  f.t.d.swatches.push_back(grad);
  // Calling `writer()` again replaces the fixture's writer in place. `w2` is therefore a new
  // writer, made after the swatch joined the document, and the warnings counted below are its own.
  SlideWriter& w2 = f.writer();
  fill.swatch = "Grad";
  fill.gradient_angle = 90;
  const std::string g = write_fill(w2, fill, true, 1);
  EXPECT_NE(g.find(R"(<a:gs pos="0">)"), std::string::npos) << g;
  EXPECT_NE(g.find(R"(<a:gs pos="70000">)"), std::string::npos) << g;
  // Document angles turn the opposite way from DrawingML's, so 90 becomes 270, or 16200000.
  EXPECT_NE(g.find(R"(<a:lin ang="16200000" scaled="0"/>)"), std::string::npos) << g;
  // A gradient vector takes precedence over the angle of 90 still set. From (0, 0) to (10, 10) it
  // points 45 degrees down the page, and 45 × 60000 = 2700000.
  fill.gradient_vector = doc::PointPair{{0, 0}, {10, 10}};
  EXPECT_NE(write_fill(w2, fill, true, 1).find(R"(ang="2700000")"), std::string::npos);
  ASSERT_EQ(w2.warnings.size(), 1u);

  doc::Stroke stroke;
  stroke.swatch = "[Black]";
  stroke.weight = 2;
  // Dash lengths are written relative to the line's weight: at 2 pt, a dash of 6 is 300000 and a
  // gap of 2 is 100000. A lone dash length also serves as the gap, and a pattern of zeros becomes
  // a solid line.
  stroke.type = doc::StrokeType::dashed({6, 2});
  // A miter limit below 1 is raised to 1, written as 100000.
  stroke.miter_limit = 0.5;
  stroke.start = stroke.end = doc::Arrowhead::kBar;
  const std::string line = write_line(w2, stroke, 1);
  EXPECT_NE(line.find(R"(<a:custDash><a:ds d="300000" sp="100000"/></a:custDash>)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"(<a:miter lim="100000"/>)"), std::string::npos);
  EXPECT_EQ(line.find("headEnd"), std::string::npos);
  // Both ends carry a bar, yet the warning appears once.
  EXPECT_EQ(std::ranges::count(w2.warnings, std::string("bar arrowheads have no PowerPoint equivalent and are left out")), 1);
  stroke.type = doc::StrokeType::dashed({6});
  EXPECT_NE(write_line(w2, stroke, 1).find(R"(<a:ds d="300000" sp="300000"/>)"), std::string::npos);
  stroke.type = doc::StrokeType::dashed({0, 0});
  EXPECT_NE(write_line(w2, stroke, 1).find(R"(<a:prstDash val="solid"/>)"), std::string::npos);
  // PowerPoint refuses line widths past the schema's limit.
  stroke.weight = 5000;
  // 5000 pt would be 63500000; the width is held at 1584 pt, which is 20116800.
  EXPECT_NE(write_line(w2, stroke, 1).find(R"(<a:ln w="20116800")"), std::string::npos);
  stroke.weight = 0;
  EXPECT_EQ(write_line(w2, stroke, 1), "<a:ln><a:noFill/></a:ln>");

  doc::Item item = f.t.item({0, 0, 10, 10});
  item.extras.mut().effects->drop_shadow.on = true;
  // The expected direction is 180 - 45 = 135 degrees, so the shadow falls down and to the left.
  item.extras.mut().effects->drop_shadow.angle = 45;
  EXPECT_NE(write_effects(w2, item, 1).find(R"(dir="8100000")"), std::string::npos);
  // The shadow is switched off first, so the empty result below shows that a glow with an unknown
  // swatch writes nothing, not even an empty effect list.
  item.extras.mut().effects->drop_shadow.on = false;
  item.extras.mut().effects->outer_glow.on = true;
  item.extras.mut().effects->outer_glow.color = "No Such Swatch";
  EXPECT_EQ(write_effects(w2, item, 1), "");
}

TEST(PptxSlides, ShapeTreeNamesIdsAndVisibility) {
  WriterFixture f;
  f.t.rect(0, {0, 0, 10, 10}, "[Black]");
  f.t.rect(0, {20, 0, 30, 10}, "[None]");  // nothing to draw, takes no id
  f.t.rect(0, {612 + 1, 0, 700, 10}, "[Black]");  // 1 pt past the page: still within the allowance
  f.t.rect(0, {612 + 3, 0, 700, 10}, "[Black]");  // 3 pt past: left out
  doc::Item& blended = f.t.rect(0, {40, 0, 50, 10}, "[Black]");
  blended.blend = doc::BlendMode::kMultiply;
  blended.extras.mut().alt_text = "a < b & c";
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  // Ids start at 2 and go to written shapes alone. The first, third and fifth rectangles take 2, 3
  // and 4, so an id of 5 would mean a skipped one was written.
  EXPECT_NE(slide->xml.find(R"(<p:cNvPr id="2" name="Rectangle 2"/>)"), std::string::npos);
  EXPECT_NE(slide->xml.find(R"(<p:cNvPr id="3" name="Rectangle 3"/>)"), std::string::npos);
  EXPECT_NE(slide->xml.find(R"(<p:cNvPr id="4" name="Rectangle 4" descr="a &lt; b &amp; c"/>)"), std::string::npos);
  EXPECT_EQ(slide->xml.find(R"(id="5")"), std::string::npos);
  // An unsupported blend mode does not drop the object, which is present above as id 4. Comparing
  // the whole list also shows that skipped rectangles raise no warning.
  EXPECT_EQ(w.warnings, std::vector<std::string>{"blend modes have no PowerPoint equivalent; those objects are drawn normally"});
  EXPECT_FALSE(write_slide(w, 1));
  // The argument is an index from 0, but the error carries the page number counted from 1.
  EXPECT_EQ(std::get<PptxError::NoSuchPage>(write_slide(w, 1).error().value).page, 2u);
}

}  // namespace
}  // namespace qw::pptx

namespace qw::pptx {
namespace {

// Objects that slides can't show still let the slide succeed and are reported through the writer's
// warnings.
TEST(PptxSlides, ObjectsSlidesCannotShowAreNamedOnce) {
  WriterFixture f;
  const auto pdf = f.t.asset("Map.pdf", "application/pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n'});
  // Two frames share one asset, so a warning raised per frame would name the file twice.
  for (double x : {0.0, 100.0}) {
    doc::Item it = f.t.item({x, 0, x + 50, 50});
    doc::Graphic g;
    g.asset = pdf;
    g.size = {50, 50};
    g.xf = Transform{1, 0, 0, 1, x, 0};
    it.content.value = g;
    f.t.add_item(0, std::move(it));
  }
  doc::Item beveled = f.t.item({0, 100, 50, 150});
  beveled.fill->swatch = "[Black]";
  beveled.extras.mut().effects->bevel.on = true;
  // Added as a copy, because `beveled` is still needed for the check on the next line.
  f.t.add_item(0, beveled);
  EXPECT_TRUE(needs_rasterising(f.t.d, beveled));
  SlideWriter& w = f.writer();
  ASSERT_TRUE(write_slide(w, 0));
  // The order matters too: the general notice comes before the one naming the file, although the
  // PDF frames were added before the beveled item.
  EXPECT_EQ(w.warnings,
            (std::vector<std::string>{
                "some effects (inner glow, bevel and emboss, satin, gradient and directional feather), type on a path "
                "and placed PDF/EPS graphics can't be exported as PowerPoint objects; rasterise them (Object Export "
                "Options) or they are approximated",
                "`Map.pdf` (PDF, EPS or an unknown format) can't be placed in PowerPoint; rasterise it (Object Export "
                "Options) to include it"}));
}

}  // namespace
}  // namespace qw::pptx
