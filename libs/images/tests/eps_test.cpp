/*
 * Tests the EPS reader from signature to pixels: recognising a file, finding its bounding box,
 * reading number words, then drawing a small rectangle subset of PostScript or falling back to a
 * grey placeholder. Inputs are mostly built in memory by eps and dos_eps, and previews are decoded
 * back to RGBA so that colours are checked as pixels. Image size helps tell the outcomes apart: a
 * small box is drawn at 8 pixels a point, while a placeholder has 2. The tests that run
 * ImageMagick or Ghostscript skip themselves where the tool is not installed.
 */
#include "qw/images/eps.hpp"

#include <gtest/gtest.h>

#include "eps_steps.hpp"
#include "fixtures.hpp"
#include "qw/images/decode.hpp"

namespace qw::images {
namespace {

using namespace testing;

// box_lines must bring its own line ends, or %%EndComments would run on from the last box line.
// Whatever is in body stands after the header comments, which is how a case places a box late in
// the file.
std::string eps(const std::string& box_lines, const std::string& body) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n" + box_lines + "%%EndComments\n" + body + "\n%%EOF\n";
}

TEST(EpsReader, Recognition) {
  EXPECT_TRUE(is_eps(bytes_of("%!PS-Adobe-3.0 EPSF-3.0\n")));
  // The four signature bytes of a DOS EPS file are enough by themselves, with no PostScript behind
  // them.
  EXPECT_TRUE(is_eps(bytes_of("\xc5\xd0\xd3\xc6")));
  EXPECT_FALSE(is_eps(bytes_of("%!PS-Adobe-3.0\n%%Pages: 1\n")));
  EXPECT_FALSE(is_eps(bytes_of("%!PS-Adob")));
  // "EPSF" must come within the first 64 bytes.
  EXPECT_FALSE(is_eps(bytes_of("%!PS-Adobe-3.0" + std::string(60, ' ') + "EPSF-3.0\n")));
}

TEST(EpsReader, BoundingBox) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<EpsBox> box;
  };
  // A box needs exactly four numbers once other words are dropped: "x 0 y 0 10 10" leaves 0 0 10
  // 10, while five numbers give no box rather than the first four. In the last case 70000 filler
  // bytes push the only usable box past 65536.
  const Case cases[] = {
      {"plain", eps("%%BoundingBox: 0 0 612 792\n", ""), EpsBox{0, 0, 612, 792}},
      {"hires wins wherever it stands",
       eps("%%BoundingBox: 0 0 11 21\n", "%%HiResBoundingBox: 0 0 10.5 20.25\n"), EpsBox{0, 0, 10.5, 20.25}},
      {"atend passed over", eps("%%BoundingBox: (atend)\n", "%%Trailer\n%%BoundingBox: 5 6 7 8\n"),
       EpsBox{5, 6, 7, 8}},
      {"zero width is no box", eps("%%BoundingBox: 10 10 10 50\n", ""), std::nullopt},
      {"crlf lines", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 1 2 3 4\r\n", EpsBox{1, 2, 3, 4}},
      {"lone cr does not end a line", "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 1 2 3 4\r", std::nullopt},
      {"words that are not numbers skipped", eps("%%BoundingBox: x 0 y 0 10 10\n", ""), EpsBox{0, 0, 10, 10}},
      {"five numbers", eps("%%BoundingBox: 0 0 10 10 10\n", ""), std::nullopt},
      {"beyond 64 KiB", eps("%%BoundingBox: (atend)\n", std::string(70000, 'x') + "\n%%BoundingBox: 0 0 1 1\n"),
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(eps_bounding_box(bytes_of(c.text)), c.box) << c.name;
}

TEST(EpsReader, NumberWords) {
  // A word counts whole or not at all: 0x10 is dropped, not read as 0, while a leading plus, a
  // bare leading or trailing point and an exponent are accepted.
  EXPECT_EQ(detail::parse_number_list("1 -2.5 +3 .5 1e2 abc 0x10 4."), (std::vector<double>{1, -2.5, 3, 0.5, 100, 4}));
}

struct Png {
  std::uint32_t width = 0, height = 0;
  ByteVec rgba;
};

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a result. A
// failed decode yields a Png of width 0, so a caller must check the size before indexing rgba.
Png decode_preview(const EpsPreview& p) {
  auto image = decode_image_to_rgba(p.bytes);
  EXPECT_TRUE(image);
  if (!image) return {};
  return {image->width, image->height, image->pixels};
}

TEST(EpsReader, RectanglesAreDrawn) {
  const auto preview =
      render_eps_preview(bytes_of(eps("%%BoundingBox: 0 0 100 100\n", "0 0 1 setrgbcolor 0 0 50 50 rectfill")));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 100);
  EXPECT_EQ(preview->height, 100);
  const Png png = decode_preview(*preview);
  ASSERT_EQ(png.width, 800u);
  ASSERT_EQ(png.height, 800u);
  // y counts rows down from the top, whereas PostScript measures up from the bottom. The 50-point
  // square at the origin therefore covers columns 0 to 399 and rows 400 to 799.
  auto px = [&](int x, int y) {
    const std::uint8_t* p = png.rgba.data() + (std::size_t(y) * 800 + x) * 4;
    return ByteVec(p, p + 4);
  };
  // The first two points are opposite corners of the filled square; the next two lie one pixel
  // outside it, to the right and above, and must still be fully transparent.
  EXPECT_EQ(px(0, 400), (ByteVec{0, 0, 255, 255}));
  EXPECT_EQ(px(399, 799), (ByteVec{0, 0, 255, 255}));
  EXPECT_EQ(px(400, 400), (ByteVec{0, 0, 0, 0}));
  EXPECT_EQ(px(0, 399), (ByteVec{0, 0, 0, 0}));
}

TEST(EpsReader, ColoursAndDefinitions) {
  struct Case {
    const char* name;
    std::string body;
    ByteVec pixel;  // the centre pixel
  };
  // Half intensity is 127.5 and rounds up to 128. In the CMYK case full magenta leaves no green,
  // and half black brings red and blue to 128.
  const Case cases[] = {
      {"setgray", "0.5 setgray 0 0 10 10 rectfill", {128, 128, 128, 255}},
      {"setcmykcolor", "0 1 0 0.5 setcmykcolor 0 0 10 10 rectfill", {128, 0, 128, 255}},
      {"defined rectfill", "/rf { rectfill } def 1 0 0 setrgbcolor 0 0 10 10 rf", {255, 0, 0, 255}},
      {"bound definition", "/rf { rectfill } bind def gsave 0 1 0 setrgbcolor 0 0 10 10 rf grestore showpage",
       {0, 255, 0, 255}},
      {"later rectangles paint over", "0 setgray 0 0 10 10 rectfill 1 setgray 0 0 10 10 rectfill", {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    auto preview = render_eps_preview(bytes_of(eps("%%BoundingBox: 0 0 10 10\n", c.body)));
    ASSERT_TRUE(preview) << c.name;
    const Png png = decode_preview(*preview);
    ASSERT_EQ(png.width, 80u) << c.name;
    // Ten points make 80 pixels, so row 40, column 40 is the centre.
    const std::uint8_t* p = png.rgba.data() + (40 * 80 + 40) * 4;
    EXPECT_EQ(ByteVec(p, p + 4), c.pixel) << c.name;
  }
}

// Looks at the red channel of three pixels: 150 at the top-left corner and halfway down the right
// edge, 228 in the second row. The size comparison comes first because it keeps those indexes
// inside the buffer.
bool is_placeholder(const EpsPreview& preview, std::uint32_t width, std::uint32_t height) {
  const Png png = decode_preview(preview);
  if (png.width != width || png.height != height) return false;
  auto grey = [&](std::uint32_t x, std::uint32_t y) { return png.rgba[(std::size_t(y) * width + x) * 4]; };
  return grey(0, 0) == 150 && grey(width / 2, 1) == 228 && grey(width - 1, height / 2) == 150;
}

TEST(EpsReader, PlaceholderWhenThePostScriptIsOutsideTheSubset) {
  const std::string box = "%%BoundingBox: 0 0 100 50\n";
  std::string rects;
  // Each rectangle is valid alone, so it is their number that brings the placeholder.
  for (int i = 0; i < 200001; ++i) rects += "0 0 1 1 rectfill\n";
  struct Case {
    const char* name;
    std::string text;
  };
  // One thing outside the subset discards the whole drawing, even when it follows a good
  // rectangle, as lineto does, or sits in a comment, as the invalid UTF-8 does. The name rf fails
  // here because nothing defines it. With lone carriage returns, the rectfill stays on the
  // %%EndComments line.
  const Case cases[] = {
      {"moveto", eps(box, "0 0 moveto 0 0 1 setrgbcolor 0 0 50 50 rectfill")},
      {"lineto", eps(box, "0 0 1 setrgbcolor 0 0 50 50 rectfill 1 1 lineto")},
      {"procedure of two tokens", eps(box, "/b { 0 0 1 setrgbcolor } def 0 0 50 50 rectfill")},
      {"nothing filled", eps(box, "gsave grestore")},
      {"too few operands", eps(box, "0 0 50 rectfill")},
      {"short operator", eps(box, "0 0 50 50 rf")},
      {"lone carriage returns", "%!PS-Adobe-3.0 EPSF-3.0\n" + box + "%%EndComments\r0 0 50 50 rectfill\r"},
      {"too many rectangles", eps(box, rects)},
      {"invalid utf-8", eps(box, "0 0 50 50 rectfill % \xff\xfe")},
  };
  for (const auto& c : cases) {
    auto preview = render_eps_preview(bytes_of(c.text));
    ASSERT_TRUE(preview) << c.name;
    // The 100 by 50 point box gives 200 by 100 pixels; drawn, it would be 800 by 400.
    EXPECT_TRUE(is_placeholder(*preview, 200, 100)) << c.name;
  }
}

TEST(EpsReader, LetterSizes) {
  auto drawn = render_eps_preview(bytes_of(eps("%%BoundingBox: 0 0 612 792\n", "0 0 10 10 rectfill")));
  ASSERT_TRUE(drawn);
  // At 8 pixels a point the page would be 4896 pixels wide; 3091 shows that a large box is drawn
  // at a lower scale, about 5.05. The placeholder below keeps its 2 pixels a point.
  EXPECT_EQ(decode_preview(*drawn).width, 3091u);
  auto placeholder = render_eps_preview(bytes_of(eps("%%BoundingBox: 0 0 612 792\n", "0 0 moveto")));
  ASSERT_TRUE(placeholder);
  EXPECT_TRUE(is_placeholder(*placeholder, 1224, 1584));
}

TEST(EpsReader, NoBoxNoPreview) {
  EXPECT_FALSE(render_eps_preview(bytes_of(eps("", "0 0 10 10 rectfill"))));
  // This text has a usable box but no EPS signature, so the box alone must not be enough.
  EXPECT_FALSE(render_eps_preview(bytes_of("not eps %%BoundingBox: 0 0 1 1")));
  EXPECT_FALSE(natural_content_size(bytes_of(eps("%%BoundingBox: 10 10 10 50\n", ""))));
  // The natural size is the extent of the box, not its far corner: 110 - 10 by 60 - 10.
  EXPECT_EQ(natural_content_size(bytes_of(eps("%%BoundingBox: 10 10 110 60\n", ""))), (NaturalSize{100, 50}));
}

// A DOS EPS file: the 30-byte header, the PostScript, then the preview.
ByteVec dos_eps(const std::string& postscript, const ByteVec& tiff) {
  ByteVec b = {0xc5, 0xd0, 0xd3, 0xc6};
  // Writes the low byte first whatever the host's byte order.
  auto le = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Six 32-bit fields follow the signature as offset and length pairs: PostScript, an empty pair,
  // then TIFF. With the two closing bytes that makes 4 + 24 + 2 = 30, the offset given for the
  // PostScript, so adding a field means changing both 30s.
  le(30);
  le(static_cast<std::uint32_t>(postscript.size()));
  le(0);
  le(0);
  le(tiff.empty() ? 0 : static_cast<std::uint32_t>(30 + postscript.size()));
  le(static_cast<std::uint32_t>(tiff.size()));
  b.push_back(0xff);
  b.push_back(0xff);
  b.insert(b.end(), postscript.begin(), postscript.end());
  b.insert(b.end(), tiff.begin(), tiff.end());
  return b;
}

TEST(EpsReader, DosHeaderWithTiffPreview) {
  if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  Scratch s;
  const std::string tif = s.path("p.tif");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 6x4 xc:orange '" + tif + "'"));
  const ByteVec tiff = read_file(tif);
  const ByteVec file = dos_eps(eps("%%BoundingBox: 0 0 30 20\n", "0 0 1 1 rectfill"), tiff);
  ASSERT_TRUE(is_eps(file));
  auto preview = render_eps_preview(file);
  ASSERT_TRUE(preview);
  // The embedded TIFF is passed through byte for byte. The preview's size is the box in points, 30
  // by 20, while decoding the file gives the TIFF's own 6 pixels across.
  EXPECT_EQ(preview->bytes, tiff);
  EXPECT_EQ(preview->width, 30);
  EXPECT_EQ(preview->height, 20);
  auto image = decode_image_to_rgba(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 6u);
  // A preview section that is not an image: the PostScript is drawn instead.
  const ByteVec broken = dos_eps(eps("%%BoundingBox: 0 0 30 20\n", "0 0 1 1 rectfill"), bytes_of("II*\0junk"));
  auto drawn = render_eps_preview(broken);
  ASSERT_TRUE(drawn);
  // 240 is 30 points at 8 pixels each; a placeholder would be 60 wide.
  EXPECT_EQ(decode_preview(*drawn).width, 240u);
}

TEST(EpsReader, RectanglesAgreeWithGhostscript) {
  if (!have_tool("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript is not installed";
  Scratch s;
  // The box starts away from the origin, so its corner has to be subtracted, and the last
  // rectangle has negative width and height, extending left and down from 100 60.
  const std::string text = eps("%%BoundingBox: 10 20 110 70\n",
                               "/rf { rectfill } bind def\n"
                               "1 0 0 setrgbcolor 10 20 50 25 rf\n"
                               "0.2 0.4 0.6 0.1 setcmykcolor 60 45 50 25 rf\n"
                               "0.25 setgray 30 30 20 30 rectfill\n"
                               "0 0 1 setrgbcolor 100 60 -15 -5 rectfill showpage");
  write_file(s.path("in.eps"), bytes_of(text));
  // 8 pixels a point is 576 dots an inch.
  ASSERT_TRUE(run("/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r576 -sDEVICE=png16m -sOutputFile='" +
                  s.path("ref.png") + "' '" + s.path("in.eps") + "'"));
  auto reference = decode_image_to_rgba(read_file(s.path("ref.png")));
  ASSERT_TRUE(reference);
  auto image = decode_image_to_rgba(bytes_of(text));
  ASSERT_TRUE(image);
  // Equal sizes are required before the loop below, which uses one index for both pixel buffers.
  ASSERT_EQ(image->width, reference->width);
  ASSERT_EQ(image->height, reference->height);
  ByteVec ours, theirs;
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    const unsigned a = image->pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      // The reference is opaque on white paper while our unpainted pixels are transparent, so ours
      // are laid over white first: alpha 0 gives 255, alpha 255 keeps the colour.
      ours.push_back(static_cast<std::uint8_t>((image->pixels[i + c] * a + 255 * (255 - a)) / 255));
      theirs.push_back(reference->pixels[i + c]);
    }
  }
  // Ghostscript converts CMYK through its own colour management.
  EXPECT_LT(share_differing(ours, theirs, 24), 0.001);
}

TEST(EpsReader, GhostscriptEpsDecodes) {
  if (!have_tool("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript is not installed";
  // A real EPS written by Ghostscript: outside the rectangle subset, so it
  // shows the placeholder at its bounding box size.
  Scratch s;
  const std::string ps = s.path("in.ps"), out = s.path("out.eps");
  write_file(ps, bytes_of("%!PS\n<< /PageSize [72 36] >> setpagedevice\n0 0 1 setrgbcolor\n"
                          "newpath 0 0 moveto 72 0 lineto 72 36 lineto closepath fill showpage\n"));
  ASSERT_TRUE(run("/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write -sOutputFile='" + out + "' '" + ps +
                  "'"));
  const ByteVec bytes = read_file(out);
  ASSERT_TRUE(is_eps(bytes));
  auto size = natural_content_size(bytes);
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->width, 72, 1);
  EXPECT_NEAR(size->height, 36, 1);
  auto image = decode_image_to_rgba(bytes);
  ASSERT_TRUE(image);
  // The placeholder's 2 pixels a point turn 72 points into 144, and the one-point tolerance above
  // into two pixels.
  EXPECT_NEAR(image->width, 144, 2);
}

}  // namespace
}  // namespace qw::images
