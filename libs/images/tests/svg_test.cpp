#include "qw/images/svg.hpp"

#include <gtest/gtest.h>

#include "../src/svg_fonts.hpp"
#include "fixtures.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"

namespace qw::images {
namespace {

using namespace testing;

std::string svg(const std::string& attrs, const std::string& body = "") {
  return "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' "
         "xmlns:xlink='http://www.w3.org/1999/xlink' " + attrs + ">" + body + "</svg>";
}

TEST(SvgImages, RasterSizes) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t side;
    PixelSize size;
  };
  const Case cases[] = {
      {"wide", svg("width='200' height='100'"), 3000, {3000, 1500}},
      {"narrow side stays a pixel", svg("width='1' height='4000'"), 3000, {1, 3000}},
      {"viewBox only", svg("viewBox='0 0 50 100'"), 300, {150, 300}},
      {"absolute units at 96 dpi", svg("width='1in' height='0.5in'"), 96, {96, 48}},
  };
  for (const auto& c : cases) {
    auto raster = rasterize_svg(bytes_of(c.text), c.side);
    ASSERT_TRUE(raster) << c.name;
    EXPECT_EQ((PixelSize{raster->width, raster->height}), c.size) << c.name;
    EXPECT_EQ(raster->pixels.size(), std::size_t(raster->width) * raster->height * 4) << c.name;
  }
}

TEST(SvgImages, NaturalSizeInPoints) {
  const ByteVec bytes = bytes_of(svg("width='100' height='40'"));
  EXPECT_EQ(natural_content_size(bytes), (NaturalSize{75, 30}));
  EXPECT_EQ(measure_placed_content(bytes), (PixelSize{75, 30}));
  EXPECT_EQ(measure_placed_page(bytes, 3), (NaturalSize{75, 30}));
}

TEST(SvgImages, BrokenSvgGivesNothing) {
  for (const std::string& text : {std::string("<svg"), std::string("<svg xmlns='http://www.w3.org/2000/svg'><g>"),
                                  std::string("<html><svg/></html>")}) {
    EXPECT_FALSE(rasterize_svg(bytes_of(text), 100)) << text;
    EXPECT_FALSE(natural_content_size(bytes_of(text))) << text;
  }
}

std::string nested_groups(int levels, const std::string& inner) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<g>";
    close += "</g>";
  }
  return svg("width='20' height='10'", open + inner + close);
}

// A tree of any depth is refused before it is walked (the walks over it
// would exhaust the stack and end the program), with the reason; the
// deepest tree allowed still measures and draws.
TEST(SvgImages, DeepNestingIsRefusedWithItsReason) {
  const std::string text = "<text y='8' font-size='6'>Hi</text><rect width='20' height='10' fill='red'/>";
  for (int levels : {kMaxSvgDepth + 1, 50'000}) {
    const ByteVec deep = bytes_of(nested_groups(levels, text));
    EXPECT_EQ(svg_refusal(deep), "elements nest deeper than 1024 levels") << levels;
    EXPECT_EQ(parse_placed_svg(deep).error().message, "elements nest deeper than 1024 levels") << levels;
    EXPECT_FALSE(natural_content_size(deep)) << levels;
    EXPECT_FALSE(rasterize_svg(deep, 20)) << levels;
  }
  // The root element and 1024 levels below it pass the check (librsvg
  // itself reads no deeper than 256 levels).
  EXPECT_EQ(svg_refusal(bytes_of(nested_groups(kMaxSvgDepth - 1, text))), std::nullopt);
  const ByteVec deep = bytes_of(nested_groups(200, text));
  EXPECT_EQ(natural_content_size(deep), (NaturalSize{15, 7.5}));
  auto raster = rasterize_svg(deep, 20);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->pixels[std::size_t{raster->width} * 4 * 9 + 4 * 19], 255);  // red at the far corner
}

// Pictures whose references chain or fan out, made as the tests need them.
// A chain of patterns, each filling its square with the next (through the
// attribute or the style attribute).
std::string pattern_chain(int length, bool in_style = false) {
  std::string defs;
  for (int i = 0; i < length; ++i) {
    const std::string fill = i + 1 < length ? "url(#p" + std::to_string(i + 1) + ")" : "red";
    defs += "<pattern id='p" + std::to_string(i) + "' width='10' height='10' patternUnits='userSpaceOnUse'><rect "
            "width='5' height='5' " + (in_style ? "style='fill: " + fill + "'" : "fill='" + fill + "'") + "/></pattern>";
  }
  return svg("width='20' height='10'", "<defs>" + defs + "</defs><rect width='20' height='10' fill='url(#p0)'/>");
}

// <use>s each using the next.
std::string use_chain(int length) {
  std::string defs = "<rect id='u" + std::to_string(length) + "' width='20' height='10' fill='red'/>";
  for (int i = length - 1; i > 0; --i)
    defs += "<use id='u" + std::to_string(i) + "' xlink:href='#u" + std::to_string(i + 1) + "'/>";
  return svg("width='20' height='10'", "<defs>" + defs + "</defs><use xlink:href='#u1'/>");
}

// `levels` groups, each using the one below `fan` times: fan^levels squares.
std::string use_fan(int levels, int fan) {
  std::string defs = "<rect id='g0' width='20' height='10' fill='red'/>";
  for (int i = 1; i <= levels; ++i) {
    defs += "<g id='g" + std::to_string(i) + "'>";
    for (int j = 0; j < fan; ++j) defs += "<use href='#g" + std::to_string(i - 1) + "'/>";
    defs += "</g>";
  }
  return svg("width='20' height='10'", "<defs>" + defs + "</defs><use href='#g" + std::to_string(levels) + "'/>");
}

// librsvg recurses once a reference, so a long chain of references would
// exhaust its stack and end the program, and references that fan out draw
// the same elements millions of times: both are refused with the reason
// before librsvg reads them, and every reader (measuring, drawing,
// rasterising) sees the refusal. Loops, which librsvg draws as nothing,
// and chains and fan-outs within the bounds still draw.
TEST(SvgImages, ReferenceChainsAndFanOutsAreRefusedWithTheirReason) {
  const std::string chain = "references chain deeper than 128 levels";
  const std::string fan = "references repeat its elements more than 100000 times";
  std::string sheet_rules, sheet_patterns;
  for (int i = 0; i < 200; ++i) {
    sheet_rules += ".c" + std::to_string(i) + " { fill: url(#s" + std::to_string(i + 1) + ") }\n";
    sheet_patterns += "<pattern id='s" + std::to_string(i) + "' width='10' height='10'><rect class='c" +
                      std::to_string(i) + "' width='5' height='5'/></pattern>";
  }
  std::string gradients = "<linearGradient id='l0'><stop offset='0' stop-color='red'/></linearGradient>";
  for (int i = 1; i < 200; ++i)
    gradients += "<linearGradient id='l" + std::to_string(i) + "' href='#l" + std::to_string(i - 1) + "'/>";
  // Many elements painted with a few gradients by the style sheet, as
  // drawing programs write them: nothing is repeated.
  std::string painted = "<style>.a { fill: url(#ga) } .b { stroke: url(#gb) }</style><linearGradient id='ga'><stop "
                        "offset='0' stop-color='red'/></linearGradient><radialGradient id='gb' href='#ga'/>";
  for (int i = 0; i < 20'000; ++i) painted += "<rect class='a b' width='20' height='10'/>";
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"800 patterns in a chain", pattern_chain(800), chain},
      {"a chain through style attributes", pattern_chain(300, true), chain},
      {"30,000 <use>s in a chain", use_chain(30'000), chain},
      {"a chain through a style sheet", svg("width='20' height='10'", "<style>" + sheet_rules + "</style><defs>" +
                                                                          sheet_patterns + "</defs><rect class='c0' "
                                                                          "width='20' height='10' fill='url(#s0)'/>"),
       chain},
      {"gradients' templates in a chain",
       svg("width='20' height='10'", gradients + "<rect width='20' height='10' fill='url(#l199)'/>"), chain},
      {"<use>s fanning out 10 x 10 x 10 x 10 x 10", use_fan(5, 10), fan},
      {"markup in an entity",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY u '<use href=\"#r\"/>'>]><svg "
       "xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect id='r' width='20' height='10'/>&u;</svg>",
       "the drawing declares entities (<!ENTITY>), which are not read"},
      // Internal entities nested in one another: librsvg's XML reader leaked
      // what it expanded; like the other XML readers here, none is read.
      {"nested entities",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'><!ENTITY c '&b;&b;'>]><svg "
       "xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10' fill='red'/>"
       "<desc>&c;</desc></svg>",
       "the drawing declares entities (<!ENTITY>), which are not read"},
      {"an entity in a text the tree reader refuses",
       "<!DOCTYPE svg [<!ENTITY a 'aaaa'>]><svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect "
       "width='20' height='10' fill='red'/>&a;<unclosed></svg>",
       "the drawing declares entities (<!ENTITY>), which are not read"},
      {"the longest chain allowed", pattern_chain(127), std::nullopt},
      {"a chain of 127 <use>s", use_chain(127), std::nullopt},
      {"a fan-out of 10,000", use_fan(4, 10), std::nullopt},
      {"20,000 elements sharing gradients", svg("width='20' height='10'", painted), std::nullopt},
      {"a loop of <use>s",
       svg("width='20' height='10'", "<defs><g id='a'><use href='#b'/></g><g id='b'><use href='#a'/><rect width='20' "
                                     "height='10' fill='red'/></g></defs><use href='#a'/>"),
       std::nullopt},
      {"a loop of patterns",
       svg("width='20' height='10'", "<defs><pattern id='a' width='9' height='9'><rect width='9' height='9' "
                                     "fill='url(#b)'/></pattern><pattern id='b' width='9' height='9'><rect width='9' "
                                     "height='9' fill='url(#a)'/></pattern></defs><rect width='20' height='10' "
                                     "fill='red' stroke='url(#a)'/>"),
       std::nullopt},
      {"a <use> of its own group",
       svg("width='20' height='10'", "<g id='me'><rect width='20' height='10' fill='red'/><use href='#me'/></g>"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    const ByteVec bytes = bytes_of(c.text);
    EXPECT_EQ(svg_refusal(bytes), c.refusal) << c.name;
    if (c.refusal) {
      auto opened = parse_placed_svg(bytes);
      ASSERT_FALSE(opened) << c.name;
      EXPECT_EQ(opened.error().message, *c.refusal) << c.name;
      EXPECT_FALSE(natural_content_size(bytes)) << c.name;
      EXPECT_FALSE(rasterize_svg(bytes, 20)) << c.name;
    } else {
      auto raster = rasterize_svg(bytes, 20);
      ASSERT_TRUE(raster) << c.name;
      EXPECT_EQ(raster->pixels[std::size_t{raster->width} * 4 + 4], 255) << c.name;  // red near the corner
    }
  }
}

// `blurs` feGaussianBlur primitives in one filter, each taking the one
// before it, applied to `uses` rectangles.
std::string blur_chain(int blurs, int uses = 1) {
  std::string filter = "<filter id='f'>";
  for (int i = 0; i < blurs; ++i)
    filter += "<feGaussianBlur stdDeviation='1' in='" + (i == 0 ? std::string("SourceGraphic") : "b" + std::to_string(i - 1)) +
              "' result='b" + std::to_string(i) + "'/>";
  filter += "</filter>";
  std::string drawn;
  for (int i = 0; i < uses; ++i) drawn += "<rect width='20' height='20' fill='red' filter='url(#f)'/>";
  return svg("width='20' height='20'", "<defs>" + filter + "</defs>" + drawn);
}

// Each primitive a filter applies keeps an image of the filter's region: a
// chain of 100 blurs took 37 s and 3.6 GB to draw. Filters applying more
// primitives than the bound, counted each time an element is drawn through
// them, are refused with the other reference limits; below it a drawing is
// held to a memory budget where it is drawn, and left empty past it.
TEST(SvgImages, FilterChainsAreBoundedAndTheirDrawingBudgeted) {
  const std::string refused = "filters in the drawing apply more than 32 primitives";
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"10 blurs in a chain", blur_chain(10), std::nullopt},
      {"32 blurs in a chain", blur_chain(32), std::nullopt},
      {"33 blurs in a chain", blur_chain(33), refused},
      {"100 blurs in a chain", blur_chain(100), refused},
      {"1,000 blurs in a chain", blur_chain(1000), refused},
      {"8 blurs drawn 5 times", blur_chain(8, 5), refused},
  };
  for (const Case& c : cases) {
    const ByteVec bytes = bytes_of(c.text);
    EXPECT_EQ(svg_refusal(bytes), c.refusal) << c.name;
    if (c.refusal) {
      EXPECT_EQ(placed_content_refusal(bytes), c.refusal) << c.name;
    }
  }
  // The budget: the drawing's image and one of its size for the source and
  // each primitive of its largest filter.
  const ByteVec ten = bytes_of(blur_chain(10));
  EXPECT_EQ(svg_drawing_refusal(ten, 3000, 3000), std::nullopt);
  EXPECT_EQ(svg_drawing_refusal(ten, 6000, 6000), "drawing it takes 1648 MB, more than the 1024 MB a placed drawing may use");
  EXPECT_TRUE(rasterize_svg(ten, 64));
  const ByteVec thirty = bytes_of(blur_chain(30));
  EXPECT_EQ(svg_drawing_refusal(thirty, 3000, 3000), "drawing it takes 1099 MB, more than the 1024 MB a placed drawing may use");
  // Refused where it is placed (drawn as its 3000-pixel preview), and left
  // empty where it is drawn at that size.
  EXPECT_EQ(placed_content_refusal(thirty), svg_drawing_refusal(thirty, 3000, 3000));
  EXPECT_FALSE(rasterize_svg(thirty, 3000));
}

// librsvg aborts the process on text sized beyond its layout engine's
// limit; such a document is refused before it is drawn, whichever way the
// size reaches the text. Ordinary sizes still draw.
TEST(SvgImages, TextTooLargeToLayOutIsNotDrawn) {
  struct Case {
    const char* name;
    std::string text;
    bool drawable;
  };
  const std::string hi = ">Hi</text>";
  const Case cases[] = {
      {"ordinary attribute", svg("width='80' height='20'", "<text y='15' font-size='12'" + hi), true},
      {"large but possible", svg("width='80' height='20'", "<text y='15' font-size='200000'" + hi), true},
      {"keyword", svg("width='80' height='20'", "<text y='15' font-size='xx-large'" + hi), true},
      {"attribute", svg("width='80' height='20'", "<text y='15' font-size='111111111111111112'" + hi), false},
      {"points", svg("width='80' height='20'", "<text y='15' font-size='1000000pt'" + hi), false},
      {"not finite", svg("width='80' height='20'", "<text y='15' font-size='1e400'" + hi), false},
      {"style attribute", svg("width='80' height='20'", "<text y='15' style='fill:red; FONT-SIZE : 3000000px'" + hi),
       false},
      {"font shorthand", svg("width='80' height='20'", "<text y='15' style='font: bold 2500000px/1 serif'" + hi),
       false},
      {"shorthand of an ordinary size", svg("width='80' height='20'", "<text y='15' style='font: italic 30pt serif'" + hi),
       true},
      {"style sheet", svg("width='80' height='20'", "<style>text { font-size: 4e6px }</style><text y='15'" + hi), false},
      {"style sheet in CDATA",
       svg("width='80' height='20'", "<style><![CDATA[.big { font-size: 4e6px }]]></style><text class='big' y='15'" + hi),
       false},
      {"relative sizes multiply",
       svg("width='80' height='20'", "<g font-size='1000'><g font-size='50em'><text y='15' font-size='5000%'" + hi +
                                         "</g></g>"),
       false},
      {"relative sizes within bounds",
       svg("width='80' height='20'", "<g font-size='1000'><text y='15' font-size='2000%'" + hi + "</g>"), true},
      {"reused under a large size",
       svg("width='80' height='20'", "<defs><text id='t' y='15' font-size='100em'" + hi +
                                         "</defs><g font-size='30000'><use xlink:href='#t'/></g>"),
       false},
      {"defined but small where it is", svg("width='80' height='20'", "<defs><text id='t' y='15' font-size='100em'" + hi + "</defs>"),
       true},
      {"entity", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY s 'font-size:5e6px'>]>"
                 "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='20'><text y='15' style='&s;'" + hi + "</svg>",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!svg_refusal(bytes_of(c.text)), c.drawable) << c.name;
    EXPECT_EQ(rasterize_svg(bytes_of(c.text), 64).has_value(), c.drawable) << c.name;
  }
}

TEST(SvgImages, AgreesWithRsvgConvert) {
  if (!have_tool("/usr/bin/rsvg-convert")) GTEST_SKIP() << "librsvg2-bin is not installed";
  Scratch s;
  const std::string text = svg("width='120' height='60' viewBox='0 0 240 120'",
                               "<rect x='10' y='10' width='100' height='80' fill='#3366cc' fill-opacity='0.6'/>"
                               "<circle cx='170' cy='60' r='40' fill='none' stroke='#cc3300' stroke-width='8'/>"
                               "<linearGradient id='g'><stop offset='0' stop-color='#fff'/>"
                               "<stop offset='1' stop-color='#0a0'/></linearGradient>"
                               "<rect x='20' y='95' width='200' height='20' fill='url(#g)'/>");
  write_file(s.path("in.svg"), bytes_of(text));
  ASSERT_TRUE(run("/usr/bin/rsvg-convert -w 480 -h 240 -o '" + s.path("ref.png") + "' '" + s.path("in.svg") + "'"));
  auto reference = decode_image_to_rgba(read_file(s.path("ref.png")));
  ASSERT_TRUE(reference);
  auto raster = rasterize_svg(bytes_of(text), 480);
  ASSERT_TRUE(raster);
  ASSERT_EQ(raster->width, reference->width);
  ASSERT_EQ(raster->height, reference->height);
  // The reference is straight alpha; premultiply it to compare.
  ByteVec premultiplied = reference->pixels;
  for (std::size_t i = 0; i < premultiplied.size(); i += 4)
    for (int c = 0; c < 3; ++c) premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * premultiplied[i + 3] + 127) / 255);
  EXPECT_LE(max_channel_difference(raster->pixels, premultiplied), 2);
}

TEST(SvgImages, ExternalFilesAreNotLoaded) {
  if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  Scratch s;
  const std::string red = s.path("red.png");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 10x10 xc:red '" + red + "'"));
  for (const std::string& href : {red, "file://" + red}) {
    auto raster = rasterize_svg(
        bytes_of(svg("width='10' height='10'", "<image xlink:href='" + href + "' width='10' height='10'/>")), 10);
    ASSERT_TRUE(raster) << href;
    EXPECT_EQ(raster->pixels[(5 * 10 + 5) * 4 + 3], 0) << href;
  }
}

// The picture of a line of text in the given family ("" names none).
ByteVec text_in(const std::string& family, const std::string& root_attrs = "") {
  const std::string attr = family.empty() ? "" : "font-family=\"" + family + "\" ";
  auto raster = rasterize_svg(
      bytes_of(svg("width='400' height='60' " + root_attrs,
                   "<text x='5' y='45' font-size='40' " + attr + ">Hamburgefonstiv 123</text>")),
      400);
  EXPECT_TRUE(raster) << family;
  return raster ? raster->pixels : ByteVec{};
}

TEST(SvgFontSet, GenericAndDefaultFamilies) {
  // Family names with a word that begins with a digit must be quoted in CSS.
  const ByteVec serif = text_in("'Source Serif 4'"), sans = text_in("'Source Sans 3'"),
                mono = text_in("JetBrains Mono");
  ASSERT_NE(serif, sans);
  ASSERT_NE(sans, mono);
  struct Case {
    const char* name;
    ByteVec picture;
    const ByteVec& expected;
  };
  const Case cases[] = {
      {"serif", text_in("serif"), serif},
      {"sans-serif", text_in("sans-serif"), sans},
      {"monospace", text_in("monospace"), mono},
      {"no family", text_in(""), sans},
      {"missing family, then serif", text_in("No Such Family Anywhere, serif"), serif},
      {"family set on the root element", text_in("", "font-family='serif'"), serif},
      {"family set in the root's style", text_in("", "style='font-family: monospace'"), mono},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.picture == c.expected) << c.name;
}

// The PostScript name of a compiled-in face.
std::string builtin_postscript_name(std::string_view family, float weight, bool italic) {
  for (const auto& face : *fonts::font_database().loaded_faces())
    if (face && face->origin.kind == fonts::FontOriginKind::compiled_in && face->family == family &&
        face->weight == weight && face->italic == italic && fonts::postscript_name(*face))
      return *fonts::postscript_name(*face);
  return {};
}

TEST(SvgFontSet, FacesNamedByPostscriptName) {
  const std::string bold = builtin_postscript_name("Source Serif 4", 700, false);
  const std::string regular = builtin_postscript_name("JetBrains Mono", 400, false);
  ASSERT_FALSE(bold.empty());
  ASSERT_FALSE(regular.empty());
  EXPECT_EQ(detail::find_face_by_postscript_name(fonts::font_database(), bold),
            (std::pair<std::string, std::string>{"Source Serif 4", "Bold"}));
  std::string lower = regular;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(detail::find_face_by_postscript_name(fonts::font_database(), lower));
  EXPECT_EQ(detail::find_face_by_postscript_name(fonts::font_database(), lower)->first, "JetBrains Mono");
  EXPECT_FALSE(detail::find_face_by_postscript_name(fonts::font_database(), "NoSuchFace-Regular"));

  const ByteVec serif_bold = text_in("'Source Serif 4'", "font-weight='bold'");
  ASSERT_NE(serif_bold, text_in("'Source Serif 4'"));
  EXPECT_TRUE(text_in(bold) == serif_bold);
  EXPECT_TRUE(text_in(lower) == text_in("JetBrains Mono"));
  // A family name still wins over a PostScript name.
  EXPECT_TRUE(text_in("'Source Sans 3'") == text_in("", ""));
}

TEST(SvgFontSet, PostscriptRulesAreEscapedXml) {
  const std::string rules =
      detail::postscript_name_rules({{"A&B<x>-Bold", "Fam \"Q\"", "Bold", 700, false}, {"C-Italic", "C", "Italic", 400, true}});
  EXPECT_NE(rules.find("<string>A&amp;B&lt;x&gt;-Bold</string>"), std::string::npos);
  EXPECT_NE(rules.find("<string>Fam &quot;Q&quot;</string>"), std::string::npos);
  EXPECT_NE(rules.find("<int>100</int>"), std::string::npos);  // italic slant
}

}  // namespace
}  // namespace qw::images
