#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <qrencode.h>

#include "qw/geom/qr.hpp"

namespace qw::geom {
namespace {

TEST(QrCode, LayoutInASquare) {
  auto path = build_qr_code_paths("https://example.com", Box{0, 0, 100, 100});
  ASSERT_TRUE(path);
  auto symbol = encode_qr_symbol("https://example.com");
  ASSERT_TRUE(symbol);
  ASSERT_TRUE(symbol->size == 21 || symbol->size == 25) << symbol->size;
  double m = 100.0 / (symbol->size + 4);
  // The top-left finder pattern: row 0 is a run of seven dark modules.
  const auto& first = path->subpaths.at(0);
  EXPECT_TRUE(first.closed);
  ASSERT_EQ(first.anchors.size(), 4u);
  EXPECT_NEAR(first.anchors[0].p.x, 2 * m, 1e-9);
  EXPECT_NEAR(first.anchors[0].p.y, 2 * m, 1e-9);
  EXPECT_NEAR(first.anchors[1].p.x, 9 * m, 1e-9);
  EXPECT_NEAR(first.anchors[2].p.y, 3 * m, 1e-9);
  // Runs are maximal: no two rectangles of one row touch.
  for (std::size_t i = 1; i < path->subpaths.size(); ++i) {
    const auto& a = path->subpaths[i - 1].anchors;
    const auto& b = path->subpaths[i].anchors;
    if (a[0].p.y == b[0].p.y) {
      EXPECT_LT(a[1].p.x, b[0].p.x - m / 2) << i;
    }
  }
}

TEST(QrCode, CentredInAWideRectangle) {
  auto path = build_qr_code_paths("hello", Box{10, 0, 210, 100});
  ASSERT_TRUE(path);
  auto symbol = encode_qr_symbol("hello");
  double m = 100.0 / (symbol->size + 4);
  // The quiet zone starts at x0 + 50; the first dark module two modules in.
  EXPECT_NEAR(path->subpaths[0].anchors[0].p.x, 60 + 2 * m, 1e-9);
}

// The modules of the generator's own symbol at a fixed version and level.
std::vector<bool> reference_modules(const char* text, int version, QRecLevel level) {
  QRcode* code = QRcode_encodeString(text, version, level, QR_MODE_8, 1);
  std::vector<bool> dark;
  if (!code) return dark;
  for (int i = 0; i < code->width * code->width; ++i) dark.push_back(code->data[i] & 1);
  QRcode_free(code);
  return dark;
}

TEST(QrCode, ErrorCorrectionRaisedOnlyWithinTheVersion) {
  struct Case {
    const char* text;
    int version;
    QRecLevel level;
  } cases[] = {
      {"A", 1, QR_ECLEVEL_H},                // fits version 1 even at H
      {"abcdefghij", 1, QR_ECLEVEL_Q},       // 10 bytes: version 1 at Q, not at H
      {"abcdefghijklm", 1, QR_ECLEVEL_M},    // 13 bytes: version 1 only at M
  };
  for (const Case& c : cases) {
    auto symbol = encode_qr_symbol(c.text);
    ASSERT_TRUE(symbol) << c.text;
    EXPECT_EQ(symbol->version, c.version) << c.text;
    EXPECT_EQ(symbol->dark, reference_modules(c.text, c.version, c.level)) << c.text;
  }
}

TEST(QrCode, TooLongGivesNone) {
  std::string text(8000, 'x');
  EXPECT_FALSE(build_qr_code_paths(text, Box{0, 0, 100, 100}));
  EXPECT_FALSE(encode_qr_symbol(text));
}

TEST(QrCode, EmptyTextFitsTheSmallestSymbol) {
  // No data at all: version 1, and level H, as the data fits there too.
  auto symbol = encode_qr_symbol("");
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->version, 1);
  EXPECT_EQ(symbol->size, 21);
  QRinput* input = QRinput_new2(1, QR_ECLEVEL_H);
  ASSERT_NE(input, nullptr);
  QRcode* code = QRcode_encodeInput(input);
  QRinput_free(input);
  ASSERT_NE(code, nullptr);
  std::vector<bool> reference;
  for (int i = 0; i < code->width * code->width; ++i) reference.push_back(code->data[i] & 1);
  QRcode_free(code);
  EXPECT_EQ(symbol->dark, reference);
  auto path = build_qr_code_paths("", Box{0, 0, 100, 100});
  ASSERT_TRUE(path);
  // The top-left finder pattern's first row, in a 21-module symbol.
  EXPECT_NEAR(path->subpaths.at(0).anchors[1].p.x, 9 * 100.0 / 25, 1e-9);
}

// Rasterises the path into a PGM image and reads it back with zbarimg.
TEST(QrCode, ADecoderReadsTheSymbolBack) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  for (const std::string& text : {std::string("https://example.com/quire?x=1&y=\xc3\xa9t\xc3\xa9"), std::string()}) {
    SCOPED_TRACE(text);
    const int size = 300;
    auto path = build_qr_code_paths(text, Box{0, 0, double(size), double(size)});
    ASSERT_TRUE(path);
    std::string pixels(std::size_t(size) * size, char(255));
    for (const auto& sub : path->subpaths) {
      int x0 = int(std::lround(sub.anchors[0].p.x)), y0 = int(std::lround(sub.anchors[0].p.y));
      int x1 = int(std::lround(sub.anchors[2].p.x)), y1 = int(std::lround(sub.anchors[2].p.y));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels[std::size_t(y) * size + x] = 0;
    }
    std::string file = testing::TempDir() + "qw_geom_qr.pgm";
    {
      std::ofstream out(file, std::ios::binary);
      out << "P5\n" << size << " " << size << "\n255\n" << pixels;
    }
    std::string command = "zbarimg --raw -q -Sbinary '" + file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string decoded;
    char buf[256];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) decoded.append(buf, n);
    // The decoder's status tells a symbol read as empty from none found.
    const int status = pclose(pipe);
    std::remove(file.c_str());
    EXPECT_EQ(status, 0);
    while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
    EXPECT_EQ(decoded, text);
  }
}

}  // namespace
}  // namespace qw::geom
