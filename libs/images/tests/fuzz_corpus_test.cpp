// The raster and SVG fuzz targets' bodies over their smoke corpora.
#include <gtest/gtest.h>

#include "qw/base/testing/fuzz_smoke.hpp"
#include "raster_fuzz_body.hpp"
#include "svg_fuzz_body.hpp"

namespace qw::images::test {
namespace {

// Runs each format's fuzz body over the corpus folder of the same name: "png" picks both
// fuzz_png_one and ../fuzz/corpus/png. A new row's name must therefore match its folder, and the
// trace puts that name on failures.
TEST(FuzzCorpus, PlacedFilesNeverCrash) {
  const struct {
    const char* name;
    qw::testing::FuzzBody body;
  } targets[] = {{"png", fuzz_png_one},   {"jpeg", fuzz_jpeg_one}, {"tiff", fuzz_tiff_one},
                 {"gif", fuzz_gif_one},   {"webp", fuzz_webp_one}, {"bmp", fuzz_bmp_one},
                 {"psd", fuzz_psd_one},   {"eps", fuzz_eps_one},   {"svg", fuzz_svg_one}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    qw::testing::run_fuzz_corpus(std::string("../fuzz/corpus/") + t.name, t.body);
  }
}

// Any bytes reach the decoder of the target's format.
TEST(FuzzCorpus, InputsGetTheFormatsSignature) {
  const std::uint8_t text[] = {'h', 'i'};
  EXPECT_EQ(sniff_mime_type(with_signature(RasterKind::png, text, 2)), "image/png");
  EXPECT_EQ(sniff_mime_type(with_signature(RasterKind::webp, text, 2)), "image/webp");
  // With length 0 no input byte is used, so the signature alone must satisfy the sniffer.
  EXPECT_EQ(sniff_mime_type(with_signature(RasterKind::psd, text, 0)), "image/vnd.adobe.photoshop");
  // These bytes already open a big-endian TIFF, so all five must come back unchanged, with nothing
  // put before them.
  const std::uint8_t big_endian[] = {'M', 'M', 0, 0x2a, 9};
  EXPECT_EQ(with_signature(RasterKind::tiff, big_endian, 5), std::vector<std::uint8_t>(big_endian, big_endian + 5));
}

}  // namespace
}  // namespace qw::images::test
