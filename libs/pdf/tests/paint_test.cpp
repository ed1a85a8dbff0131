// Swatches as PDF paints (process, tints, spot inks, registration, paper,
// gradients), dash arrays, the page plan's boxes, and what the written
// content streams hold for them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>

#include "exporter.hpp"
#include "pdf_fixture.hpp"

namespace qw::pdf {
namespace {

using testing::TestDoc;

doc::SwatchValue color(doc::Color c, doc::ColorType type = doc::ColorType::kProcess) {
  doc::SwatchValue v;
  v.value = doc::SwatchColor{c, type};
  return v;
}
// The base is held by name, so it may be a tint itself or name no swatch at all.
doc::SwatchValue tint(std::string base, float t) {
  doc::SwatchValue v;
  v.value = doc::SwatchTint{std::move(base), t};
  return v;
}

// A document whose swatches each take a different way through `swatch_paint`: process colours in
// CMYK and RGB, a spot ink, tints of tints, a tint with no base, an ink aliased to another and a
// spot ink sent to process.
struct PaintFixture {
  TestDoc t;
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  PdfOptions options;
  PdfWriter writer;

  PaintFixture() {
    t.swatch("Orange", color(doc::Color::cmyk(0, 0.5f, 1, 0)));
    t.swatch("Sky", color(doc::Color::rgb(0.2f, 0.6f, 1)));
    t.swatch("Gold", color(doc::Color::cmyk(0, 0.2f, 0.9f, 0.1f), doc::ColorType::kSpot));
    t.swatch("Gold 50", tint("Gold", 0.5f));
    t.swatch("Gold 50 of 50", tint("Gold 50", 0.5f));
    t.swatch("Orange 40", tint("Orange", 0.4f));
    t.swatch("Missing base", tint("Nowhere", 0.5f));
    // Yellow differs from Gold's colour on purpose: a paint that ignored the alias would show cmyk
    // 0 0 255 0.
    t.swatch("Alias", color(doc::Color::cmyk(0, 0, 1, 0), doc::ColorType::kSpot));
    t.d.inks.aliases.push_back({"Alias", "Gold"});
    t.swatch("Converted", color(doc::Color::cmyk(1, 0, 0, 0), doc::ColorType::kSpot));
    t.d.inks.to_process.push_back("Converted");
  }
  // Builds a new exporter for each call, so its warnings and conversion flag do not carry over.
  // The standard is set again each time as well; otherwise a PDF/X-4 call would change the results
  // of the calls after it.
  std::optional<SolidPaint> paint(std::string_view name, float tint_value = 1, bool convert = false,
                                  PdfStandard standard = PdfStandard::kNone) {
    options.standard = standard;
    PdfExporter ex{t.d, *cache, options, writer};
    ex.convert_cmyk = convert;
    return swatch_paint(ex, name, tint_value);
  }
};

// Puts a paint on one line for comparison, components and tints as 0 to 255. For spot and
// registration paints the colour after the slash is the fallback, which is kept apart from the
// ink's tint.
std::string show(const std::optional<SolidPaint>& p) {
  if (!p) return "none";
  const DeviceColor& c = p->color;
  std::string col = c.space == DeviceColor::Space::kRgb    ? fmt::format("rgb {} {} {}", c.c[0], c.c[1], c.c[2])
                    : c.space == DeviceColor::Space::kCmyk ? fmt::format("cmyk {} {} {} {}", c.c[0], c.c[1], c.c[2], c.c[3])
                                                           : fmt::format("gray {}", c.c[0]);
  switch (p->kind) {
    case SolidPaint::Kind::kProcess: return col;
    case SolidPaint::Kind::kRegistration: return fmt::format("All {} / {}", p->tint, col);
    case SolidPaint::Kind::kSpot: return fmt::format("spot {} {} / {}", p->ink, p->tint, col);
  }
  return {};
}

TEST(Paints, TintsSpotsAndProcessColours) {
  PaintFixture f;
  struct Case {
    const char* name;
    float tint;
    bool convert;
    const char* expected;
  };
  // Tints multiply down the chain: Gold 50 of 50 is 0.5 × 0.5 × 255 = 63.75, so 64. A spot ink's
  // tint leaves its fallback at full strength, while a process tint scales the colour itself:
  // Orange at 0.4 gives 0.4 × 0.5 × 255 = 51 and 0.4 × 255 = 102. An RGB tint moves towards white
  // instead, so Sky's red goes from 0.2 at full strength to 0.6 at half, which is 153.
  const Case cases[] = {
      {"[Black]", 1, false, "cmyk 0 0 0 255"},
      {"Orange", 1, false, "cmyk 0 128 255 0"},
      {"Orange", 0.5f, false, "cmyk 0 64 128 0"},
      {"Orange 40", 1, false, "cmyk 0 51 102 0"},
      {"Sky", 0.5f, false, "rgb 153 204 255"},
      // 0.9f is just below 0.9: 229.49… rounds to 229.
      {"Gold", 1, false, "spot Gold 255 / cmyk 0 51 229 26"},
      {"Gold 50", 1, false, "spot Gold 128 / cmyk 0 51 229 26"},
      {"Gold 50 of 50", 1, false, "spot Gold 64 / cmyk 0 51 229 26"},
      {"Gold 50", 0.5f, false, "spot Gold 64 / cmyk 0 51 229 26"},
      {"Gold", 1, true, "spot Gold 255 / rgb 230 197 40"},
      {"Alias", 1, false, "spot Gold 255 / cmyk 0 51 229 26"},
      {"Converted", 0.5f, false, "cmyk 128 0 0 0"},
      {"[Registration]", 0.5f, false, "All 128 / cmyk 255 255 255 255"},
      {"[Paper]", 1, false, "cmyk 0 0 0 0"},
      {"[None]", 1, false, "none"},
      {"No such swatch", 1, false, "none"},
      {"Missing base", 1, false, "none"},
  };
  for (const Case& c : cases) {
    const std::string got = show(f.paint(c.name, c.tint, c.convert));
    if (std::string_view(c.name) == "Gold" && c.convert) {
      // The RGB fallback depends on the colour engine; only its kind is fixed.
      EXPECT_TRUE(got.starts_with("spot Gold 255 / rgb ")) << got;
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.name << " at " << c.tint;
  }
  // Paper on a web document is its own colour, except under PDF/X-4.
  f.t.d.settings.intent = doc::Intent::kWeb;
  EXPECT_NE(show(f.paint("[Paper]")), "cmyk 0 0 0 0");
  // The X-4 standard is passed for this call alone, on the same web document, so the difference
  // comes from the standard and not the intent.
  EXPECT_EQ(show(f.paint("[Paper]", 1, false, PdfStandard::kX4)), "cmyk 0 0 0 0");
}

TEST(Paints, ToPdfColorRoundsHalvesAwayAndClamps) {
  // 0.5 × 255 = 127.5 goes up to 128; 1.5 and -1 are held to the ends of the range.
  EXPECT_EQ(to_pdf_color(doc::Color::rgb(0.5f, 1.5f, -1), false), DeviceColor::rgb(128, 255, 0));
  // A document's grey counts ink and the device's counts light: (1 - 0.25) × 255 = 191.25, so 191.
  EXPECT_EQ(to_pdf_color(doc::Color::gray(0.25f), false), DeviceColor::gray(191));
  EXPECT_EQ(to_pdf_color(doc::Color::cmyk(0.1f, 0.2f, 0.3f, 0.4f), false), DeviceColor::cmyk(26, 51, 77, 102));
  // Only the colour space is checked, since the converted values depend on the colour engine.
  EXPECT_EQ(to_pdf_color(doc::Color::cmyk(0, 0, 0, 0), true).space, DeviceColor::Space::kRgb);
}

// Four decimals rounded as printf rounds them (a half that the binary
// value holds exactly goes to the even digit), trailing zeros and a bare
// point dropped, nothing below half the last decimal, no exponent.
TEST(ContentNumbers, FourDecimalsRoundedTrimmedAndClamped) {
  // Finite values are held to ±1000000000, but NaN and infinity become 0 rather than the limit. A
  // small negative value loses its sign with its digits: -0.00004 is "0", never "-0". The ties
  // show the even digit: 0.03125 is 312.5 ten-thousandths and goes down to 312, 0.09375 is 937.5
  // and goes up to 938.
  const std::pair<double, std::string_view> cases[] = {
      {0, "0"},           {12, "12"},          {12.5, "12.5"},        {-1.23456, "-1.2346"},
      {0.03125, "0.0312"}, {0.09375, "0.0938"}, {-0.03125, "-0.0312"}, {2.00004, "2"},
      {-2.00004, "-2"},   {0.00004, "0"},      {-0.00004, "0"},       {0.00006, "0.0001"},
      {-0.00006, "-0.0001"}, {1e12, "1000000000"}, {-1e12, "-1000000000"}, {1e-300, "0"},
      {std::nan(""), "0"}, {-HUGE_VAL, "0"},   {123456.78901, "123456.789"}, {0.1, "0.1"},
  };
  for (const auto& [value, written] : cases) EXPECT_EQ(pdf_number(value), written) << value;
}

TEST(Paints, GradientsMixedSpacesWarnOnce) {
  PaintFixture f;
  doc::SwatchValue g;
  doc::Gradient grad;
  // One RGB and one CMYK stop force a conversion, because a PDF shading has a single colour space
  // for all its stops.
  grad.stops = {{0, doc::Color::rgb(1, 0, 0), 1, 0.5f}, {1, doc::Color::cmyk(0, 0, 1, 0), 1, 0.5f}};
  g.value = doc::SwatchGradient{grad};
  f.t.swatch("Mixed", g);
  // Both fills below go through this one exporter, since the warnings gather in it; a new one for
  // each fill could not show that the second stays silent.
  PdfExporter ex{f.t.d, *f.cache, f.options, f.writer};
  doc::Fill fill;
  fill.swatch = "Mixed";
  fill.gradient_angle = 90;
  auto p = fill_paint(ex, fill, {0, 0, 100, 50}, Transform{});
  ASSERT_TRUE(p);
  ASSERT_EQ(p->kind, Paint::Kind::kLinear);
  // 90° runs upwards on the page.
  EXPECT_NEAR(p->linear.start.y, 50, 1e-9);
  EXPECT_NEAR(p->linear.end.y, 0, 1e-9);
  for (const GradientStopPaint& s : p->linear.stops) EXPECT_EQ(s.color.space, DeviceColor::Space::kRgb);
  (void)fill_paint(ex, fill, {0, 0, 10, 10}, Transform{});
  // The second fill had another box, yet the swatch is not reported again.
  ASSERT_EQ(ex.warnings.size(), 1u);
  EXPECT_EQ(ex.warnings[0],
            "gradient 'Mixed': mixed color spaces converted to RGB (colour appearance and separations may change)");
}

// A PDF shading carries no opacity of its own, so the stops' opacities, 1 down to 0.25, are drawn
// as a second, grey shading that serves as a luminosity mask. The test looks for both in the file,
// then renders one pixel to see that the mask takes effect.
TEST(Paints, GradientStopOpacityBecomesASoftMask) {
  TestDoc t(1);
  doc::SwatchValue g;
  doc::Gradient grad;
  grad.kind = doc::GradientKind::kRadial;
  grad.stops = {{0, doc::Color::rgb(1, 0, 0), 1, 0.5f}, {1, doc::Color::rgb(0, 0, 1), 0.25f, 0.5f}};
  g.value = doc::SwatchGradient{grad};
  t.swatch("Fading", g);
  t.rect(0, {100, 100, 300, 200}, "Fading");
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, {});
  ASSERT_TRUE(r);
  const std::string body(r->bytes.begin(), r->bytes.end());
  EXPECT_NE(body.find("/SMask<</Type/Mask/S/Luminosity/G "), std::string::npos);
  EXPECT_NE(body.find("/ShadingType 3/ColorSpace/DeviceGray"), std::string::npos) << "the mask of the opacities";
  const std::string path = testing::write_temp(r->bytes, "fading.pdf");
  EXPECT_NE(testing::run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  // Near the rim the blue end shows at about 30 % of its strength over
  // white: green stays high, blue near full.
  const std::string px = testing::run_tool("pdftoppm -r 72 -png -x 105 -y 150 -W 1 -H 1 " + path + " | convert png:- txt:-");
  int red = 0, green = 0, blue = 0;
  ASSERT_EQ(std::sscanf(px.c_str() + px.find("srgb(") , "srgb(%d,%d,%d", &red, &green, &blue), 3) << px;
  // Blue at 30 % over white leaves green at 0.7 × 255, about 178; an ignored mask would leave it
  // near 0. The bounds leave room for the renderer's own shading steps.
  EXPECT_GT(green, 150) << px;
  EXPECT_LT(green, 215) << px;
  EXPECT_GT(blue, 235) << px;
}

TEST(Strokes, DashArrays) {
  struct Case {
    std::vector<double> pattern;
    std::vector<float> expected;
  };
  // An odd pattern is written twice over, so that dashes and gaps keep their places: {4, 2, 1}
  // becomes six entries. A negative length counts as 0, and a pattern of zeros alone gives an
  // empty array, a solid line, because PDF does not allow a dash array that is all zeros.
  const Case cases[] = {
      {{6}, {6, 6}},
      {{4, 2, 1}, {4, 2, 1, 4, 2, 1}},
      {{0, 0}, {}},
      {{3, -1}, {3, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(dash_array(c.pattern), c.expected);
}

// Finds each filter name, takes the bytes between its "stream" and "endstream" lines and inflates
// them. A stream that zlib refuses, or one that inflates to more than the 4 MiB buffer, is left
// out without notice, so a text missing from the result may also mean a skipped stream.
std::string inflate_all(const std::vector<std::uint8_t>& pdf) {
  // Every Flate stream of the file, inflated and joined.
  const std::string s(pdf.begin(), pdf.end());
  std::string out;
  for (std::size_t at = 0; (at = s.find("/FlateDecode", at)) != std::string::npos;) {
    const std::size_t start = s.find("stream\n", at) + 7;
    const std::size_t end = s.find("\nendstream", start);
    // Going on from the end of the data keeps compressed bytes from being searched for the filter
    // name.
    at = end;
    std::string buf(1 << 22, '\0');
    // zlib reads the buffer's size from `len` and writes the inflated size back to it.
    uLongf len = buf.size();
    if (uncompress(reinterpret_cast<Bytef*>(buf.data()), &len, reinterpret_cast<const Bytef*>(s.data() + start),
                   end - start) == Z_OK)
      out += buf.substr(0, len) + "\n";
  }
  return out;
}

TEST(Strokes, WrittenStrokesCarryTheirWidthsCapsAndDashes) {
  TestDoc t(1);
  // Adds one stroked item: a rectangle, or for `open` a line between the box's top left and bottom
  // right corners.
  auto stroked = [&](Box b, doc::StrokeType type, double weight, doc::StrokeAlign align, bool open) -> doc::Item& {
    // The inner lambda names its return type because a deduced one would drop the reference and
    // yield a copy, which `it` could not bind to.
    doc::Item& it = open ? [&]() -> doc::Item& {
      doc::Item line = doc::new_item(ItemId(++t.next), t.layer(), doc::Shape::kGraphicLine, {});
      doc::SubPath sp;
      sp.anchors = {doc::AnchorRepr::corner({b.x0, b.y0}), doc::AnchorRepr::corner({b.x1, b.y1})};
      line.path.subpaths.push_back(sp);
      return t.add_item(0, std::move(line));
    }()
                         : t.rect(0, b, "[None]");
    it.stroke = doc::default_black_stroke();
    it.stroke->type = std::move(type);
    it.stroke->weight = weight;
    it.stroke->align = align;
    // PDF wants a miter limit of at least 1, so 0.5 must be written as the "1 M" in each expected
    // string.
    it.stroke->miter_limit = 0.5;
    return it;
  };
  stroked({10, 10, 100, 100}, doc::StrokeType::dashed({4, 2, 1}), 1, doc::StrokeAlign::kCenter, false);
  stroked({10, 200, 100, 200}, doc::StrokeType::of(doc::StrokeKind::kDotted), 2, doc::StrokeAlign::kCenter, true);
  // An inside stroke of weight 4 is drawn 8 wide along the edge and clipped to the shape, which
  // leaves the inner 4.
  stroked({200, 10, 300, 100}, doc::StrokeType::of(doc::StrokeKind::kSolid), 4, doc::StrokeAlign::kInside, false);
  stroked({200, 300, 300, 300}, doc::StrokeType::of(doc::StrokeKind::kSolid), 3, doc::StrokeAlign::kInside, true);
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, {});
  ASSERT_TRUE(r);
  // Page contents are compressed under the default options, so the operators can be read only
  // after inflating.
  const std::string content = inflate_all(r->bytes);
  EXPECT_NE(content.find("1 w 0 J 0 j 1 M [4 2 1 4 2 1] 0 d"), std::string::npos) << content;
  EXPECT_NE(content.find("2 w 1 J 0 j 1 M [0 4] 0 d"), std::string::npos) << "dotted: round caps, [0, 2w]";
  EXPECT_NE(content.find("8 w 0 J 0 j 1 M [] 0 d"), std::string::npos) << "inside: doubled and clipped";
  EXPECT_NE(content.find("3 w 0 J 0 j 1 M [] 0 d"), std::string::npos) << "open paths take no alignment";
}

TEST(PagePlan, SelectionsSpreadsAndBleeds) {
  TestDoc t(5, true);  // facing pages: 1 | 2 3 | 4 5
  ASSERT_EQ(t.d.spreads.size(), 3u);
  auto plan = [&](std::vector<std::uint64_t> pages, bool spreads) {
    PdfOptions o;
    o.pages = std::move(pages);
    o.spreads = spreads;
    return plan_pages(t.d, o);
  };
  // Pages are chosen by index from 0 and keep the order asked for: {2, 0} gives labels 3 and 1. A
  // page named twice is planned twice.
  auto a = plan({2, 0}, false);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 2u);
  EXPECT_EQ((*a)[0].label, "3");
  EXPECT_EQ((*a)[1].label, "1");
  auto twice = plan({1, 1}, false);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->size(), 2u);
  // With spreads on, pages 1 and 2 share spread 1 and merge into one planned page, whichever of
  // them is named first.
  auto spread = plan({1, 2}, true);
  ASSERT_TRUE(spread);
  ASSERT_EQ(spread->size(), 1u);
  EXPECT_EQ((*spread)[0].label, "2\u20133");
  EXPECT_EQ((*spread)[0].spread, 1u);
  EXPECT_EQ(plan({2, 1}, true)->size(), 1u);
  // With no pages chosen, each of the three spreads is planned.
  EXPECT_EQ(planned_spread_indices(t.d, [] {
              PdfOptions o;
              o.spreads = true;
              return o;
            }()),
            (std::vector<std::uint64_t>{0, 1, 2}));

  // A left page with bleed top 9, bottom 9, inside 0, outside 9.
  t.d.settings.bleed = {9, 9, 0, 9};
  PdfOptions o;
  o.pages = std::vector<std::uint64_t>{1};
  o.bleed = true;
  auto left = plan_pages(t.d, o);
  ASSERT_TRUE(left);
  const doc::Page& page = t.d.spreads[1]->pages[0];
  ASSERT_EQ(page.side, doc::PageSide::kLeft);
  // The outside of a left page is its left edge, so x0 moves out by 9 while the right edge, at the
  // spine, stays at the page's width.
  EXPECT_EQ((*left)[0].bleed, (Box{page.x - 9, -9, page.x + page.width, page.height + 9}));
  // Crop marks: the media box grows by the offset plus 24.
  o.bleed = false;
  o.crop_marks = true;
  // The default offset of 6 plus 24 gives 30 on each side. The document's bleed of 9 adds nothing
  // here, as `bleed` is off.
  EXPECT_EQ((*plan_pages(t.d, o))[0].media, (Box{page.x - 30, -30, page.x + page.width + 30, page.height + 30}));
  o.mark_offset = 20;
  EXPECT_EQ((*plan_pages(t.d, o))[0].media, (Box{page.x - 44, -44, page.x + page.width + 44, page.height + 44}));
  // A negative bleed counts as none.
  t.d.settings.bleed = {-5, 9, 0, 9};
  // Starting from new options drops the crop marks and the offset of 20 set above.
  o = PdfOptions{};
  o.pages = std::vector<std::uint64_t>{1};
  o.bleed = true;
  // Taken as it stands, a top bleed of -5 would put this edge at 5, inside the page.
  EXPECT_EQ((*plan_pages(t.d, o))[0].bleed.y0, 0);

  TestDoc none(1);
  none.d.spreads.clear();
  // A document without spreads is refused with an error; an empty plan is not handed back.
  auto empty = plan_pages(none.d, {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, PdfExportError::Kind::kNothingSelected);
}

TEST(PagePlan, PageRangeTexts) {
  auto r = parse_page_range("1-2-3", 6);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad page range `1-2-3`");
  // Twenty nines exceed what 64 bits hold; the text is refused like any other bad range, not
  // wrapped to some smaller page number.
  EXPECT_EQ(parse_page_range("99999999999999999999", 6).error().display(), "bad page range `99999999999999999999`");
  // Blanks around the word are ignored, and the result is indices from 0.
  EXPECT_EQ(*parse_page_range(" all ", 2), (std::vector<std::uint64_t>{0, 1}));
}

// The box a note's or a cell's gradient text is laid out over: every line
// with glyphs, widened by the larger of its ascent and 1, the first line
// of a paragraph with a drop cap down to the drop cap's foot.
TEST(TextBounds, LinesWithGlyphsAndADropCapsFoot) {
  // Makes a line with a single glyph, ascent 10 and descent 3. Its x0 of 5 differs from the
  // glyph's x, which shows that the bounds follow the glyphs and not the line's own start.
  auto line = [](double baseline, double x, double advance) {
    compose::ComposedLine l;
    l.baseline = baseline;
    l.ascent = 10;
    l.descent = 3;
    l.x0 = 5;
    l.start = 0;
    l.end = 4;
    compose::PlacedGlyph g;
    g.x = x;
    g.advance = advance;
    g.text_length = 1;
    l.glyphs = compose::LineGlyphs({g});
    return l;
  };
  compose::ComposedFrame frame;
  EXPECT_FALSE(text_frame_bounds(frame));
  frame.lines.push_back(compose::ComposedLine{});  // no glyphs: left out
  frame.lines.push_back(line(30, 10, 20));
  std::optional<Box> box = text_frame_bounds(frame);
  ASSERT_TRUE(box);
  // The glyph spans x 10 to 30 and y 20 to 33 (30 - 10 and 30 + 3); widened by the ascent of 10 on
  // all sides, that is 0 to 40 and 10 to 43.
  EXPECT_EQ(*box, (Box{0, 10, 40, 43}));
  // The drop cap stands in the first line and reaches three lines down.
  compose::ComposedLine first = line(30, 10, 20);
  first.drop_cap = compose::DropCapArea{Box{10, 20, 30, 80}, 1, 80};
  frame.lines = compose::FrameLines({first});
  box = text_frame_bounds(frame);
  ASSERT_TRUE(box);
  // The foot at 80 replaces the line's own 33 before widening, hence 90; the other sides do not
  // move.
  EXPECT_EQ(*box, (Box{0, 10, 40, 90}));
  // The paragraph's later lines carry the area too, but only the line that
  // sets the drop cap reaches down with it.
  compose::ComposedLine later = line(60, 40, 20);
  later.start = 4;
  later.drop_cap = first.drop_cap;
  // The line stands alone in the frame, so the box can come from no other: y is 60 - 10 - 10 = 40
  // to 60 + 3 + 10 = 73, without the drop cap's 80.
  frame.lines = compose::FrameLines({later});
  box = text_frame_bounds(frame);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (Box{30, 40, 70, 73}));
}

}  // namespace
}  // namespace qw::pdf
