// Placed content is decoded on the renderer's worker threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/svg.hpp"

namespace qw::images {
namespace {

using namespace testing;

// Eight threads run three decoders ten times each over the same const inputs, and each result is
// compared with one made beforehand on a single thread.
TEST(Concurrency, ThreadsDecodeTheSameAsOne) {
  const ByteVec svg = bytes_of(
      "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='30'><rect width='30' height='30' fill='red'/>"
      "<text x='2' y='25' font-size='20'>Ag</text></svg>");
  const ByteVec pdf = bytes_of(
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 60 30] /Contents 4 0 R >> endobj\n"
      "4 0 obj << /Length 21 >> stream\n0 0 1 rg 0 0 30 30 re f\nendstream endobj\n"
      "trailer << /Root 1 0 R >>\n%%EOF\n");
  const ByteVec eps = bytes_of("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n0.5 setgray 0 0 10 10 rectfill\n");
  const auto svg_once = rasterize_svg(svg, 300);
  const auto pdf_once = render_pdf_page(pdf, 0, 300);
  const auto eps_once = decode_image_to_rgba(eps);
  // The references must hold values: if one were empty, a decoder that failed every time would
  // compare equal to it and the test would pass.
  ASSERT_TRUE(svg_once && pdf_once && eps_once);
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element and no lock is needed. The
  // counts are read after the joins.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // An empty result differs from the reference too, so a failed decode counts as a mismatch.
        failures[t] += rasterize_svg(svg, 300) != svg_once;
        failures[t] += render_pdf_page(pdf, 0, 300) != pdf_once;
        failures[t] += decode_image_to_rgba(eps) != eps_once;
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace qw::images
