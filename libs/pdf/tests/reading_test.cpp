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

// A drop cap and letter spacing move glyphs, not the words a reader finds:
// pdftotext (which takes ActualText) reads the drop cap's letters with the
// word they begin and a tracked word whole.
TEST(PdfReading, DropCapsAndTrackedWordsReadAsWords) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t drop_lines = 0, drop_chars = 0;
    double tracking = 0, size = 12;
    std::vector<std::string> expected;  // lines the readers read, in order
    // mutool takes no ActualText and reads a gap of about a sixth of an em
    // between letters as a space: letters tracked wider read apart there.
    bool mutool = true;
  };
  const std::string body = "This paragraph begins with a drop cap and runs on long enough to fill the lines beside it "
                           "and a few more after them.";
  const std::vector<Case> cases{
      {"a drop cap of one letter, three lines deep", "Drop cap. " + body, 3, 1, 0, 12, {"Drop cap. This"}},
      {"a drop cap of two letters, two lines deep", "Drop cap. " + body, 2, 2, 0, 12, {"Drop cap. This"}},
      {"a heading tracked by a tenth of an em", "Feature heading", 0, 0, 100, 24, {"Feature heading"}},
      {"a heading tracked by two fifths of an em", "Feature heading", 0, 0, 400, 24, {"Feature", "heading"}, false},
  };
  for (const Case& c : cases) {
    TestDoc t;
    doc::Story& story = t.text_frame(0, {36, 72, 576, 400}, c.text);
    doc::ParaFormat& f = story.paras.edit(0);
    f.chars.size = c.size;
    f.chars.tracking = c.tracking;
    f.para.drop_cap_lines = c.drop_lines;
    f.para.drop_cap_chars = c.drop_chars;
    ++story.rev;
    const std::string path = export_to(t.d, "words.pdf");
    // pdftotext by position with the spans' text, mutool in content order
    // from the glyphs' own.
    for (const auto& [reader, lines] :
         {std::pair{"pdftotext", extracted_lines(path)}, std::pair{"mutool", mutool_lines(path)}}) {
      if (std::string_view(reader) == "mutool" && !c.mutool) continue;
      std::size_t at = 0;
      for (const std::string& want : c.expected) {
        while (at < lines.size() && !lines[at].starts_with(want)) ++at;
        EXPECT_LT(at, lines.size()) << reader << ", " << c.name << ": no line begins \"" << want << "\" in "
                                    << joined(lines);
      }
    }
  }
}

}  // namespace
}  // namespace qw::pdf
