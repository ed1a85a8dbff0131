// What a PDF's readers find in its text where the glyphs stand apart from
// their characters: figures a feature substitutes, drop caps, tracked
// words. Read by pdftotext (by position, with ActualText) and mutool (in
// content order, from the fonts' Unicode maps).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "pdf_fixture.hpp"

namespace qw::pdf {
namespace {

using testing::extracted_lines;
using testing::mutool_lines;
using TestDoc = doc::testing::TestDoc;
using testing::write_temp;

std::string export_to(const doc::Document& d, const std::string& name) {
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(d, *cache, PdfOptions{});
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  return r ? write_temp(r->bytes, name) : std::string();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

// List numbers are text the composer makes: a figure a feature substituted
// (Inter's slashed zero, which its map gives a private-use code point)
// reads as the digit it stands for.
TEST(PdfReading, SubstitutedFiguresOfListNumbersKeepTheirDigits) {
  TestDoc t;
  std::string text;
  for (int n = 1; n <= 11; ++n) text += fmt::format("{}Item{}", n > 1 ? "\n" : "", n);
  doc::Story& story = t.text_frame(0, {72, 72, 400, 700}, text);
  story.paras.resize(11);
  for (std::size_t p = 0; p < 11; ++p) {
    doc::ParaFormat& f = story.paras.edit(p);
    f.chars.font_family = "Inter";
    f.chars.otf_features = {"zero"};
    f.para.list_type = doc::ListType::kNumbers;
  }
  ++story.rev;
  const std::string path = export_to(t.d, "slashed-zero.pdf");
  const std::string poppler = joined(extracted_lines(path)), mupdf = joined(mutool_lines(path));
  for (const std::string_view number : {"10.", "11."}) {
    EXPECT_NE(poppler.find(number), std::string::npos) << "pdftotext: " << poppler;
    EXPECT_NE(mupdf.find(number), std::string::npos) << "mutool: " << mupdf;
  }
}

}  // namespace
}  // namespace qw::pdf
