// Damaged placed files: random byte changes and cuts of valid fixtures must
// give a well-formed picture or nothing, never a crash or a bad size.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/psd.hpp"
#include "qw/images/tiff.hpp"

namespace qw::images {
namespace {

using namespace testing;

// Gives the same bytes to every raster reader, whatever format they hold. Returning nothing
// passes; a returned picture must hold exactly width × height × 4 bytes, and calls cast to void
// are made only to show that they return. A failed ASSERT leaves just this function, so the
// caller's loop goes on with the next round.
void check_all(const ByteVec& bytes, const std::string& what) {
  if (auto image = decode_image_to_rgba(bytes)) {
    ASSERT_EQ(image->pixels.size(), std::size_t(image->width) * image->height * 4) << what;
  }
  (void)image_pixel_size(bytes);
  (void)natural_content_size(bytes);
  (void)measure_placed_content(bytes);
  if (auto cmyk = read_cmyk_tiff(bytes)) {
    ASSERT_EQ(cmyk->cmyk.size(), std::size_t(cmyk->width) * cmyk->height * 4);
  }
  if (auto palette = decode_palette_tiff(bytes)) {
    ASSERT_EQ(palette->pixels.size(), std::size_t(palette->width) * palette->height * 4);
  }
  // Damage spares the first four bytes, so the PDF fixture still enters here, while the EPS one,
  // which starts with "%!", does not.
  if (bytes.size() >= 4 && bytes[0] == '%' && bytes[1] == 'P') {
    (void)count_pdf_pages(bytes);
    (void)read_pdf_page_box(bytes, 0, "trim");
    if (auto page = render_pdf_page(bytes, 0, 64)) {
      ASSERT_EQ(page->pixels.size(), std::size_t(page->width) * page->height * 4) << what;
    }
  }
}

TEST(DamagedFiles, MutationsNeverCrash) {
  // This skips the hand-written EPS, SVG and PDF fixtures too, not just the converted ones.
  if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  Scratch s;
  std::vector<std::pair<std::string, ByteVec>> fixtures;
  // The command goes through a shell: unquoted, the # would start a comment and the rectangle
  // would split into several arguments.
  const std::string source = "-size 19x13 gradient:red-blue -fill '#20c040' -draw 'rectangle 3,3 9,8'";
  for (const char* name : {"a.png", "a.gif", "a.bmp", "a.tif", "a.jpg", "a.webp", "a.psd"}) {
    ASSERT_TRUE(run(std::string(kConvert) + " " + source + " -depth 8 '" + s.path(name) + "'")) << name;
    fixtures.emplace_back(name, read_file(s.path(name)));
  }
  ASSERT_TRUE(run(std::string(kConvert) + " " + source + " -colors 8 -compress rle '" + s.path("rle.bmp") + "'"));
  fixtures.emplace_back("rle.bmp", read_file(s.path("rle.bmp")));
  ASSERT_TRUE(run(std::string(kConvert) + " " + source + " -colors 8 -type palette '" + s.path("p.tif") + "'"));
  fixtures.emplace_back("p.tif", read_file(s.path("p.tif")));
  // CMYK with alpha gives read_cmyk_tiff an input of its own kind, which the RGB fixtures do not.
  ASSERT_TRUE(run(std::string(kConvert) + " " + source + " -colorspace cmyk -alpha set '" + s.path("c.tif") + "'"));
  fixtures.emplace_back("c.tif", read_file(s.path("c.tif")));
  fixtures.emplace_back("a.eps", bytes_of("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n"
                                          "/rf { rectfill } def 0.5 setgray 0 0 10 10 rf 1 0 0 0 setcmykcolor "
                                          "5 5 10 5 rectfill\n"));
  fixtures.emplace_back("a.svg", bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                          "<rect width='10' height='10' fill='red'/></svg>"));
  fixtures.emplace_back("a.pdf", bytes_of("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                          "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                          "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] "
                                          "/Contents 4 0 R >> endobj\n4 0 obj << /Length 20 >> stream\n"
                                          "1 0 0 rg 0 0 5 5 re f\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"));

  const unsigned seed = 20261217;
  // One generator serves all fixtures in turn, so adding or reordering them changes the damage
  // done to those that follow.
  std::mt19937 rng(seed);
  for (const auto& [name, original] : fixtures) {
    ASSERT_FALSE(original.empty()) << name;
    check_all(original, name);
    for (int round = 0; round < 150; ++round) {
      ByteVec bytes = original;
      const int changes = 1 + static_cast<int>(rng() % 8);
      for (int k = 0; k < changes; ++k) {
        // Keep the signature so that the file reaches its decoder.
        const std::size_t at = 4 + rng() % (bytes.size() - 4);
        // For a 100-byte file the position runs from 4 to 99. A fixture must be longer than four
        // bytes, or the modulo would divide by zero. Positions may repeat, and the new value may
        // equal the old.
        bytes[at] = static_cast<std::uint8_t>(rng());
      }
      // Rounds 0, 5, 10 and so on also cut the file, after its bytes are changed: 100 bytes become
      // 4 to 99, so the file always gets shorter.
      if (round % 5 == 0) bytes.resize(4 + rng() % (bytes.size() - 4));
      check_all(bytes, name + " round " + std::to_string(round) + " seed " + std::to_string(seed));
    }
  }
}

}  // namespace
}  // namespace qw::images
