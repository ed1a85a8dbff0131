// PDF/A-2b: the export names the standard in its XMP metadata, carries an
// sRGB output intent and passes the writer's own validation; the validation
// finds what hand-made files break.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_build.hpp"
#include "pdf_fixture.hpp"
#include "pdfa.hpp"

namespace qw::pdf {
namespace {

using testing::HandPdf;
using testing::pages_pdf;
using testing::run_tool;
using testing::stream_object;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

// The export is judged first by the project's own findings and then by outside tools: qpdf,
// pdfinfo, xmllint and pdffonts must be installed, since their printed text is what gets searched.
TEST(PdfA2b, ExportPassesItsValidation) {
  TestDoc t(2);
  t.text_frame(0, {36, 36, 400, 200}, "Archived text.");
  // Opacity 0.5 brings transparency into the file, which PDF/A-2 allows.
  t.rect(1, {36, 36, 136, 136}, "[Black]").opacity = 0.5f;
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.standard = PdfStandard::kA2b;
  // The title holds `<`, `>`, `&` and quotation marks, which must be escaped in the XMP metadata
  // or the XML checks further down fail.
  o.title = "Archive <1> & \"2\"";
  o.author = "Ann";
  o.page_info = true;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings.front(), "PDF/A: CMYK colours were converted to RGB (no CMYK output intent profile is available yet)");
  EXPECT_EQ(pdfa2b_findings(text_of(r->bytes)), std::vector<std::string>{});
  const std::string path = write_temp(r->bytes, "a2b.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string meta = run_tool("pdfinfo -meta " + path);
  EXPECT_NE(meta.find("<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
  EXPECT_NE(meta.find("Archive &lt;1&gt; &amp; &quot;2&quot;"), std::string::npos);
  // The quoted 'EOF' stops the shell from expanding anything in the metadata. The exit status is
  // echoed because only text comes back, and `rc=0` means well-formed XML.
  EXPECT_NE(run_tool("xmllint --noout - <<'EOF'\n" + meta + "\nEOF\necho rc=$?").find("rc=0"), std::string::npos);
  EXPECT_TRUE(std::regex_search(run_tool("pdfinfo " + path), std::regex("PDF version: +1.7")));
  EXPECT_NE(text_of(r->bytes).find("/S/GTS_PDFA1"), std::string::npos);
  // pdffonts prints yes or no per font in its emb, sub and uni columns, so a no in these columns
  // fails the test.
  EXPECT_EQ(run_tool("pdffonts " + path).find(" no  "), std::string::npos) << "every font embedded";
}

TEST(PdfA2b, ValidationFindings) {
  const std::string xmp = "<x:xmpmeta><pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></x:xmpmeta>";
  // Each flag leaves out one required part, so a finding can be traced to a single cause. Without
  // the XMP or the intent, the metadata and profile objects are still written; only the text or
  // the catalog's reference changes.
  auto file = [&](bool with_xmp, bool with_intent, std::string_view extra_object, bool id) {
    HandPdf pdf = pages_pdf(1);
    const std::uint64_t meta = pdf.add(stream_object("/Type/Metadata/Subtype/XML", with_xmp ? xmp : "<x/>"));
    const std::uint64_t profile = pdf.add(stream_object("/N 3", "icc"));
    if (!extra_object.empty()) pdf.add(std::string(extra_object));
    // The catalog is replaced last because it needs the numbers that `add` returned.
    pdf.objects[0] = fmt::format("<</Type/Catalog/Pages 2 0 R/Metadata {} 0 R{}>>", meta,
                                 with_intent ? fmt::format("/OutputIntents[<</S/GTS_PDFA1/DestOutputProfile {} 0 R>>]", profile)
                                             : std::string());
    if (id) pdf.trailer_extra = "/ID[<01><01>]";
    return pdf.text();
  };
  EXPECT_EQ(pdfa2b_findings(file(true, true, "", true)), std::vector<std::string>{});
  // Vectors are compared whole, so the order of the findings counts too.
  EXPECT_EQ(pdfa2b_findings(file(false, false, "", false)),
            (std::vector<std::string>{"the trailer has no file identifier", "the XMP metadata doesn't name PDF/A-2b",
                                      "no PDF/A output intent"}));
  // No page refers to the extra object, yet it must be found.
  EXPECT_EQ(pdfa2b_findings(file(true, true, "<</Type/Font/Subtype/TrueType/BaseFont/Arial>>", true)),
            std::vector<std::string>{"the font `Arial` isn't embedded"});
  // The intent's profile has three components, so a group blending in DeviceCMYK doesn't match it.
  EXPECT_EQ(pdfa2b_findings(file(true, true, "<</Type/XObject/Group<</S/Transparency/CS/DeviceCMYK>>>>", true)),
            std::vector<std::string>{
                "a transparency group blends in a device colour space the output intent doesn't describe"});
  EXPECT_EQ(pdfa2b_findings(file(true, true, stream_object("/Subtype/Image/Interpolate true", "x"), true)),
            std::vector<std::string>{"an image asks for interpolation"});
  EXPECT_EQ(pdfa2b_findings("not a pdf").size(), 1u);
}

}  // namespace
}  // namespace qw::pdf
