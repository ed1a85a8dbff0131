// PDF/X-4: the output intent update, the CMYK blend space of groups, the
// conformance check on hand-made files, and the export of a document as
// PDF/X-4 checked by our own check and by qpdf and pdfinfo.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf_build.hpp"
#include "pdfx_fuzz_body.hpp"
#include "pdf_fixture.hpp"
#include "pdfx_rgb.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/pdf/update.hpp"

namespace qw::pdf {
namespace {

using testing::HandPdf;
using testing::pages_pdf;
using testing::run_tool;
using testing::stream_object;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

// Shared ending of the RGB findings. It is wrapped in `std::string` where it is used, because a
// string and a string_view can't be joined with `+`.
constexpr std::string_view kSuffix = ": under a CMYK output intent RGB needs an ICC profile";

// A PDF/X-4 file as our export makes it: CMYK output intent, the
// identification in the information dictionary and the XMP metadata, trim
// boxes; `content` on every page.
std::vector<std::uint8_t> x4_file(std::size_t pages, std::string_view content, std::string_view resources = "<<>>",
                                  int profile_components = 4) {
  // The pages come first, so object numbers follow from the page count: catalog 1, page tree 2,
  // then a page and its content for each page. In a one-page file the profile added next is
  // therefore object 5, the number some cases below write into their colour spaces.
  HandPdf pdf = pages_pdf(pages, content, resources);
  // With 3 components the output intent describes RGB, and plain RGB content is then no finding;
  // the default of 4 stands for CMYK.
  const std::uint64_t profile = pdf.add(stream_object(fmt::format("/N {}", profile_components), "icc"));
  const std::uint64_t intent =
      pdf.add(fmt::format("<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier(Custom)/DestOutputProfile {} 0 R>>",
                          profile));
  // The standard is named twice, here and in the information dictionary. The check has a separate
  // finding for each place, so a conforming file needs both.
  const std::uint64_t meta = pdf.add(stream_object(
      "/Type/Metadata/Subtype/XML",
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description rdf:about=\"\"><pdfxid:GTS_PDFXVersion>PDF/X-4"
      "</pdfxid:GTS_PDFXVersion></rdf:Description></rdf:RDF></x:xmpmeta>"));
  const std::uint64_t info = pdf.add("<</Title(t)/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>");
  // Replaces the catalog that `pages_pdf` made, now that the numbers of the intent and the
  // metadata are known.
  pdf.objects[0] = fmt::format("<</Type/Catalog/Pages 2 0 R/OutputIntents[{} 0 R]/Metadata {} 0 R>>", intent, meta);
  pdf.trailer_extra = fmt::format("/Info {} 0 R", info);
  return pdf.bytes();
}

TEST(Pdfx4Check, FindingsOfHandMadeFiles) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> file;
    std::vector<std::string> findings;
  };
  // These two files differ only in their version, and so do their findings: 1.7 gets the version
  // finding on top of the others, while 1.4 doesn't, as the limit is an upper one.
  HandPdf v17 = pages_pdf(1);
  v17.version = "1.7";
  HandPdf v14 = pages_pdf(1);
  v14.version = "1.4";
  // Pages with the same fault share one finding that lists their numbers.
  const std::string rgb_all = "RGB fills or strokes on pages 1, 2, 3" + std::string(kSuffix);
  // The list stops after ten pages: twelve pages with RGB give 1 to 10 and an ellipsis, with 11
  // and 12 left out.
  std::string twelve = "RGB fills or strokes on pages 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, \u2026" + std::string(kSuffix);
  // An image object drawn twice on one page: the image is object 6 of a
  // one-page file (catalog, pages, page, content, then the image).
  HandPdf image_pdf = pages_pdf(1, "q 10 0 0 10 0 0 cm /Im1 Do Q /Im1 Do", "<</XObject<</Im1 5 0 R>>>>");
  // The page has four objects before this one, so the image becomes number 5, the number its
  // finding must give.
  image_pdf.add(stream_object("/Type/XObject/Subtype/Image/Width 640/Height 480/BitsPerComponent 8/ColorSpace/DeviceRGB",
                              "xyz"));
  // The expected findings are complete and in order. RGB counts whether it is set by `rg`, by `RG`
  // or through a colour space; the indexed space is RGB because of its base, its table holding two
  // entries of three bytes for the indices 0 and 1.
  const std::vector<Case> cases = {
      {"conforming", x4_file(2, "0 0 0 1 k 0 0 10 10 re f"), {}},
      {"version 1.7", v17.bytes(),
       {"the PDF version must be 1.6 or lower", "no PDF/X output intent", "the output intent has no destination profile",
        "the document information doesn't name PDF/X-4", "the XMP metadata doesn't name PDF/X-4"}},
      {"version 1.4",
       v14.bytes(),
       {"no PDF/X output intent", "the output intent has no destination profile",
        "the document information doesn't name PDF/X-4", "the XMP metadata doesn't name PDF/X-4"}},
      {"rg on every page", x4_file(3, "1 0 0 rg 0 0 10 10 re f"), {rgb_all}},
      {"twelve pages", x4_file(12, "0 0 1 RG 0 0 m 10 10 l S"), {twelve}},
      {"DefaultRGB maps RGB", x4_file(3, "1 0 0 rg /DeviceRGB cs", "<</ColorSpace<</DefaultRGB[/ICCBased 5 0 R]>>>>"), {}},
      {"indexed RGB space", x4_file(1, "/C1 cs 1 sc", "<</ColorSpace<</C1[/Indexed/DeviceRGB 1<000000FFFFFF>]>>>>"),
       {"RGB fills or strokes on page 1" + std::string(kSuffix)}},
      {"three-component ICC space", x4_file(1, "/C1 cs 1 1 1 sc", "<</ColorSpace<</C1[/ICCBased 5 0 R]>>>>"), {}},
      {"RGB profile in the intent", x4_file(1, "1 0 0 rg", "<<>>", 3), {}},
      {"interpolation and no trim box",
       [] {
         // The last empty argument leaves out the trim box that the other files get by default.
         // The image is not in the page's resources, and its interpolation is reported all the
         // same.
         HandPdf p = pages_pdf(1, "", "<<>>", "", "");
         p.add(stream_object("/Type/XObject/Subtype/Image/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray"
                             "/Interpolate true",
                             "x"));
         return p.bytes();
       }(),
       {"no PDF/X output intent", "the output intent has no destination profile",
        "the document information doesn't name PDF/X-4", "the XMP metadata doesn't name PDF/X-4",
        "an image asks for interpolation", "every page needs a trim box"}},
  };
  for (const Case& c : cases) EXPECT_EQ(check_pdfx4(c.file), c.findings) << c.name;

  // The image of the file above, under an output intent.
  HandPdf with_intent = image_pdf;
  const std::uint64_t profile = with_intent.add(stream_object("/N 4", "icc"));
  const std::uint64_t intent = with_intent.add(fmt::format("<</S/GTS_PDFX/DestOutputProfile {} 0 R>>", profile));
  // Without this catalog entry the intent would be an object nothing refers to, and the RGB rule
  // speaks only of content under a CMYK output intent.
  with_intent.objects[0] = fmt::format("<</Type/Catalog/Pages 2 0 R/OutputIntents[{} 0 R]>>", intent);
  const std::vector<std::string> found = check_pdfx4(with_intent.bytes());
  ASSERT_FALSE(found.empty());
  // Only the last finding is compared, because this file names PDF/X-4 in neither the information
  // dictionary nor the metadata and gets findings for that as well.
  EXPECT_EQ(found.back(), "an RGB image (object 5, 640 \u00d7 480 px) on page 1" + std::string(kSuffix));
}

TEST(Pdfx4Check, RgbOnOnePageOfFourAndNestedForms) {
  // Black in CMYK on every page gives pages 1 to 3 nothing to report, so a page number other than
  // 4 in the finding would be wrong.
  HandPdf pdf = pages_pdf(4, "0 0 0 1 k");
  // Page 4 (object 9) draws a form that draws itself: the walk ends.
  const std::uint64_t form = pdf.add("");
  // The form's number had to be known before its text could be written, hence the empty object
  // added first. The form draws itself before it sets the RGB colour, so the walk has to come back
  // from the inner `Do` and go on reading to find `rg`.
  pdf.objects[form - 1] = stream_object(
      fmt::format("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Resources<</XObject<</F {} 0 R>>>>", form), "/F Do 1 0 0 rg");
  // Object n is stored at index n - 1. Page 4 is object 3 + 2 * 3 = 9, at index 8, and its content
  // is object 10, at index 9.
  pdf.objects[8] = fmt::format("<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/TrimBox[0 0 100 100]"
                               "/Resources<</XObject<</F {} 0 R>>>>/Contents 10 0 R>>",
                               form);
  pdf.objects[9] = stream_object("", "/F Do");
  const std::uint64_t profile = pdf.add(stream_object("/N 4", "icc"));
  const std::uint64_t intent = pdf.add(fmt::format("<</S/GTS_PDFX/DestOutputProfile {} 0 R>>", profile));
  pdf.objects[0] = fmt::format("<</Type/Catalog/Pages 2 0 R/OutputIntents[{} 0 R]>>", intent);
  const std::vector<std::string> found = check_pdfx4(pdf.bytes());
  ASSERT_FALSE(found.empty());
  // The colour is set inside the form, but the finding names the page that draws it.
  EXPECT_EQ(found.back(), "RGB fills or strokes on page 4" + std::string(kSuffix));
}

TEST(Pdfx4Check, ParsedFilesGetNoFalseFindingsFromBytes) {
  // Keys spelled with spaces and metadata compressed, as other producers
  // write them, and stream bytes that merely spell the keys.
  HandPdf pdf = pages_pdf(1, "(/Interpolate true /Encrypt /Subtype/Type3) Tj", "<<>>", "",
                          "/TrimBox [0 0 100 100]");
  const std::uint64_t profile = pdf.add(stream_object("/N 4", "icc"));
  const std::uint64_t intent = pdf.add(fmt::format("<< /Type /OutputIntent /S /GTS_PDFX /DestOutputProfile {} 0 R >>", profile));
  const std::string xmp = "<x:xmpmeta><pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion></x:xmpmeta>";
  // The writer serves only to deflate the metadata; no file is written with it. Compressed, the
  // text that names PDF/X-4 can't be found by searching the raw bytes.
  PdfWriter w;
  const std::string z = w.compress_data(xmp);
  const std::uint64_t meta = pdf.add(stream_object("/Type/Metadata/Subtype/XML/Filter/FlateDecode", z));
  const std::uint64_t info = pdf.add("<< /GTS_PDFXVersion (PDF/X-4) >>");
  pdf.objects[0] = fmt::format("<< /Type /Catalog /Pages 2 0 R /OutputIntents [ {} 0 R ] /Metadata {} 0 R >>", intent, meta);
  pdf.trailer_extra = fmt::format("/Info {} 0 R", info);
  // An empty list shows that the keys were read from parsed objects: a byte search would trip over
  // the string in the page's content, which spells interpolation, encryption and a Type 3 font.
  EXPECT_EQ(check_pdfx4(pdf.bytes()), std::vector<std::string>{});
}

TEST(Pdfx4Check, UnreadableFilesGetTheByteTests) {
  // There are no objects or cross-reference table here, only the words a byte search looks for.
  // Since they are all present, the one finding left is that the colour spaces couldn't be
  // checked.
  const std::string text = "%PDF-1.6\n/Type /Page /S/GTS_PDFX /DestOutputProfile /GTS_PDFXVersion(PDF/X-4) "
                           "pdfxid:GTS_PDFXVersion>PDF/X-4< garbage";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(check_pdfx4(bytes), std::vector<std::string>{"the file couldn't be read to check its colour spaces"});
  // Two page dictionaries are spelled out but only one trim box, so not every page can have one.
  const std::string pages = "%PDF-1.6\n/Type/Page/ /Type/Page>> /TrimBox /Subtype/Type3 /Encrypt";
  const std::vector<std::string> found = check_pdfx4(std::vector<std::uint8_t>(pages.begin(), pages.end()));
  EXPECT_NE(std::find(found.begin(), found.end(), "every page needs a trim box"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "Type 3 fonts aren't allowed"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "the file is encrypted"), found.end());
  // Empty input has no header to take a version from, and the version finding comes first.
  EXPECT_EQ(check_pdfx4({}).front(), "the PDF version must be 1.6 or lower");
}

TEST(Pdfx4Check, RgbColourSpaces) {
  auto parse = [](const char* text) { return QPDFObjectHandle::parse(text); };
  using objects::is_rgb_colour_space;
  EXPECT_TRUE(is_rgb_colour_space(parse("/DeviceRGB")));
  // `/RGB` and `/I` are the short names that inline images may use for `/DeviceRGB` and
  // `/Indexed`.
  EXPECT_TRUE(is_rgb_colour_space(parse("/RGB")));
  EXPECT_TRUE(is_rgb_colour_space(parse("[/Indexed /DeviceRGB 255 <00>]")));
  EXPECT_TRUE(is_rgb_colour_space(parse("[/I /RGB 1 <00>]")));
  // An indexed space is judged by its base, not by being indexed.
  EXPECT_FALSE(is_rgb_colour_space(parse("[/Indexed /DeviceCMYK 255 <00>]")));
  EXPECT_FALSE(is_rgb_colour_space(parse("/DeviceCMYK")));
  // CalRGB is a calibrated space and not a device one, so it isn't counted.
  EXPECT_FALSE(is_rgb_colour_space(parse("[/CalRGB << >>]")));
  // The alternate space of a separation is RGB here, but the colour itself is a named ink, so the
  // answer is no.
  EXPECT_FALSE(is_rgb_colour_space(parse("[/Separation /All /DeviceRGB 0]")));
}

// A file as the update expects it: /Size 12, /Root 1, /Info 2.
HandPdf twelve_objects() {
  HandPdf pdf = pages_pdf(1);
  pdf.objects[0] = "<</Type/Catalog/Pages 2 0 R>>";
  // Everything but the catalog goes, so that the objects added next are numbered from 2 as listed
  // below.
  pdf.objects.erase(pdf.objects.begin() + 1, pdf.objects.end());
  // 1 catalog, 2 info, 3 pages, 4 page, 5 content, 6-11 fillers.
  pdf.objects[0] = "<</Type/Catalog/Pages 3 0 R>>";
  // This becomes object 2, but it serves as the information dictionary only if a test puts `/Info
  // 2 0 R` in the trailer.
  pdf.add("<</Title(x)/Producer(p)>>");
  pdf.add("<</Type/Pages/Kids[4 0 R]/Count 1>>");
  pdf.add("<</Type/Page/Parent 3 0 R/MediaBox[0 0 10 10]/TrimBox[0 0 10 10]/Contents 5 0 R>>");
  pdf.add(stream_object("", "0 0 0 1 k"));
  // The fillers bring the highest number to 11. With object 0 counted, /Size is 12, and 12 is the
  // first number free for an update.
  for (int i = 6; i <= 11; ++i) pdf.add("null");
  return pdf;
}

TEST(PdfxOutputIntent, UpdateObjectsAndTrailer) {
  HandPdf pdf = twelve_objects();
  pdf.trailer_extra = "/Info 2 0 R/ID[<AA><BB>]";
  const std::vector<std::uint8_t> in = pdf.bytes();
  const std::string old = text_of(in);
  // Adding 10 skips the nine letters of `startxref` and the line feed; `stoul` then stops at the
  // end of the digits. The new trailer must give this offset as /Prev.
  const std::size_t prev = std::stoul(old.substr(old.rfind("startxref") + 10));
  // The title passed here must not show up, because the information dictionary already has one.
  const std::optional<ByteVec> out = add_pdfx_output_intent(in, "ignored");
  ASSERT_TRUE(out);
  const std::string t = text_of(*out);
  // An update only appends. If the old bytes moved, the offsets in the old cross-reference table
  // would no longer hold.
  ASSERT_EQ(t.substr(0, old.size()), old);
  const std::string tail = t.substr(old.size());
  // New objects take the free numbers: the profile is 12 and the intent that refers to it is 13.
  EXPECT_NE(tail.find("12 0 obj\n<</N 4/Length "), std::string::npos);
  EXPECT_NE(tail.find("13 0 obj\n<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier(Custom)"
                      "/OutputCondition(Omvex Rodove Generic CMYK \\(SWOP-like\\))"),
            std::string::npos);
  // The catalog is written again under its own number with its old entries kept, so that the later
  // copy replaces the first for a reader.
  EXPECT_NE(tail.find("1 0 obj\n<</Type/Catalog/Pages 3 0 R/OutputIntents[13 0 R]>>\nendobj\n"), std::string::npos);
  EXPECT_NE(tail.find("2 0 obj\n<</Title(x)/Producer(p)/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>\nendobj\n"),
            std::string::npos);
  // One subsection per object, in ascending order, each offset pointing at
  // the object's header.
  const std::size_t xref = t.rfind("\nxref\n") + 1;
  // Five characters for `xref` and its line feed, which puts `at` on the first subsection header.
  std::size_t at = xref + 5;
  // Objects 1 and 2 are rewritten, 12 and 13 are new; the others stay reachable through /Prev.
  for (std::uint64_t n : {1, 2, 12, 13}) {
    // An assertion and not an expectation, since the offset parsed next would be read from the
    // wrong place if the header differed.
    ASSERT_EQ(t.substr(at, fmt::format("{} 1\n", n).size()), fmt::format("{} 1\n", n));
    at += fmt::format("{} 1\n", n).size();
    const std::size_t offset = std::stoul(t.substr(at, 10));
    // An entry is exactly 20 bytes, ten digits for the offset and these ten, which is why the line
    // ends in both CR and LF and why `at` moves on by 20.
    EXPECT_EQ(t.substr(at + 10, 10), " 00000 n\r\n");
    EXPECT_EQ(t.substr(offset, fmt::format("{} 0 obj", n).size()), fmt::format("{} 0 obj", n));
    at += 20;
  }
  // The highest object is now 13, so /Size becomes 14. The comparison runs to the end of the file,
  // so nothing may follow the end marker.
  EXPECT_EQ(t.substr(at), fmt::format("trailer\n<</Size 14/Root 1 0 R/Info 2 0 R/ID[<AA><BB>]/Prev {}>>\nstartxref\n{}\n%%EOF\n",
                                      prev, xref));
  EXPECT_NE(run_tool("qpdf --check " + write_temp(*out, "x4_update.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST(PdfxOutputIntent, NewInformationDictionaryAndRefusals) {
  HandPdf pdf = twelve_objects();
  // Without a final line feed the update must add one itself, or its first object would continue
  // the end-of-file line.
  pdf.final_line_feed = false;
  const std::vector<std::uint8_t> in = pdf.bytes();
  const std::optional<ByteVec> out = add_pdfx_output_intent(in, "A (b)");
  ASSERT_TRUE(out);
  const std::string t = text_of(*out);
  EXPECT_EQ(t[in.size()], '\n');
  // The trailer has no /Info, so a third new object is made after the profile and the intent:
  // number 14, which raises /Size to 15. Here the title passed in is used, with its parentheses
  // escaped.
  EXPECT_NE(t.find("14 0 obj\n<</Title(A \\(b\\))/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>"), std::string::npos);
  EXPECT_NE(t.find("<</Size 15/Root 1 0 R/Info 14 0 R/Prev"), std::string::npos);

  // Compressed metadata is not edited: the whole update gives nothing.
  HandPdf filtered = twelve_objects();
  // Index 5 is object 6, the first filler, turned into a metadata stream for the catalog below to
  // refer to.
  filtered.objects[5] = stream_object("/Type/Metadata/Filter/FlateDecode", "zz");
  filtered.objects[0] = "<</Type/Catalog/Pages 3 0 R/Metadata 6 0 R>>";
  EXPECT_FALSE(add_pdfx_output_intent(filtered.bytes(), "t"));
  // A file without a trailer keyword.
  const std::string bad = "%PDF-1.6\n1 0 obj\n<<>>\nendobj\nstartxref\n9\n%%EOF\n";
  EXPECT_FALSE(add_pdfx_output_intent(ByteVec(bad.begin(), bad.end()), "t"));
}

TEST(PdfxBlendGroups, RewrittenInPlaceOutsideStreams) {
  // The same group is written twice: once as the page's content, where it is mere stream data, and
  // once in the page dictionary, where it counts.
  HandPdf pdf = pages_pdf(1, "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>", "<<>>", "",
                          "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>");
  pdf.add(stream_object("/Type/XObject/Subtype/Form/BBox[0 0 1 1]/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>",
                        ""));
  ByteVec bytes = pdf.bytes();
  const std::size_t size = bytes.size();
  // Two groups, the page's and the form's; the look-alike in the content stream isn't one.
  EXPECT_EQ(blend_groups_in_cmyk(bytes), 2u);
  EXPECT_EQ(bytes.size(), size);
  const std::string t = text_of(bytes);
  // Dropping `/Type/Group` frees 11 bytes and `DeviceCMYK` needs one more than `DeviceRGB`, so ten
  // spaces fill the gap. Every later byte stays where it was and the cross-reference table stays
  // valid.
  EXPECT_NE(t.find("/Group<</S/Transparency/CS/DeviceCMYK>>          /Resources"), std::string::npos);
  EXPECT_NE(t.find("stream\n/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>\nendstream"), std::string::npos);
  // Other entries of the group, here `/I true`, have to survive the rewrite.
  EXPECT_NE(t.find("/Group<</S/Transparency/I true/CS/DeviceCMYK>>          /Length"), std::string::npos);
  EXPECT_NE(run_tool("qpdf --check " + write_temp(bytes, "blend_cmyk.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
  ByteVec tiny{'%', 'P', 'D', 'F'};
  EXPECT_FALSE(blend_groups_in_cmyk(tiny));
}

TEST(PdfxExport, SamplePassesOurCheckQpdfAndPdfinfo) {
  TestDoc t(2);
  t.rect(0, {20, 20, 200, 120}, "Black");
  t.text_frame(0, {20, 150, 300, 300}, "PDF/X-4 text for print.");
  t.rect(1, {30, 30, 90, 90}, "Black").opacity = 0.5;
  doc::SwatchValue red;
  // An RGB process colour is what makes this export a real trial: used plainly under a CMYK intent
  // it would be a finding.
  red.value = doc::SwatchColor{doc::Color::rgb(1, 0, 0), doc::ColorType::kProcess};
  t.swatch("Screen Red", red);
  t.rect(1, {100, 100, 160, 160}, "Screen Red");
  PdfOptions o;
  o.standard = PdfStandard::kX4;
  o.crop_marks = true;
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  // `rfind` from position 0 matches only at the start, so this says that no warning begins with
  // PDF/X-4.
  for (const std::string& w : r->warnings) EXPECT_EQ(w.rfind("PDF/X-4", 0), std::string::npos) << w;
  EXPECT_EQ(check_pdfx4(r->bytes), std::vector<std::string>{});
  EXPECT_EQ(text_of(r->bytes).substr(0, 8), "%PDF-1.6");
  const std::string path = write_temp(r->bytes, "x4_export.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  // The JSON shows the objects as qpdf parsed them, so the searches don't depend on how the file
  // spells or compresses them.
  const std::string json = run_tool("qpdf --json --json-key=qpdf " + path);
  EXPECT_NE(json.find("\"/S\": \"/GTS_PDFX\""), std::string::npos);
  // The default RGB space is what lets RGB content stand beside the CMYK intent, as in the
  // hand-made case above.
  EXPECT_NE(json.find("\"/DefaultRGB\""), std::string::npos);
  const std::string meta = run_tool("pdfinfo -meta " + path);
  EXPECT_NE(meta.find("<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>"), std::string::npos);
  EXPECT_NE(run_tool("xmllint --noout - <<'EOF'\n" + meta + "\nEOF\necho rc=$?").find("rc=0"), std::string::npos);
}

}  // namespace
}  // namespace qw::pdf

namespace qw::pdf {
namespace {

std::vector<std::uint8_t> read_data(const char* name) {
  std::ifstream f(std::string(QW_TEST_DATA_DIR "/") + name, std::ios::binary);
  // A file that can't be opened gives an empty vector and no error, so callers assert that the
  // result isn't empty. The stream buffer iterators read raw bytes and skip no white space.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(Pdfx4Check, EveryKindOfRgbUseIsFoundOncePerPage) {
  const std::vector<std::uint8_t> seed = read_data("pdfx_seed.pdf");
  ASSERT_FALSE(seed.empty());
  auto on_page_1 = [](std::string m) { return m + " on page 1: under a CMYK output intent RGB needs an ICC profile"; };
  // The full list is compared, so the seed must conform in every other respect, and each kind of
  // use may appear only once.
  EXPECT_EQ(check_pdfx4(seed), (std::vector<std::string>{
                                   on_page_1("a transparency group blending in RGB"),
                                   on_page_1("RGB fills or strokes"),
                                   on_page_1("an RGB image (object 8, 2 \u00d7 1 px)"),
                                   on_page_1("RGB gradients"),
                                   on_page_1("an RGB inline image"),
                               }));
}

// The fuzz target's body over the seeds and their prefixes: the check and
// the readers of written files survive whatever they are given.
TEST(Pdfx4Check, FuzzBodySmokeRun) {
  for (const char* name : {"pdfx_seed.pdf", "placed.pdf"}) {
    const std::vector<std::uint8_t> seed = read_data(name);
    ASSERT_FALSE(seed.empty()) << name;
    // Cuts at every 53rd byte, beginning with an empty input, end the file at many places inside
    // its objects. The body aborts the process on a broken promise, so a failure here shows as a
    // crash and not as a failed expectation.
    for (std::size_t cut = 0; cut < seed.size(); cut += 53) test::fuzz_pdfx_one(seed.data(), cut);
    // The loop stops short of the full length, so the whole file gets a run of its own.
    test::fuzz_pdfx_one(seed.data(), seed.size());
  }
  // A chain of cross-reference sections that points back at itself.
  const std::string loop = "%PDF-1.6\nxref\n0 1\n0000000000 65535 f \ntrailer\n<</Size 1/Root 1 0 R/Prev 9>>\nstartxref\n9\n%%EOF\n";
  // The header line is 9 bytes long, so offset 9 is the section itself and its /Prev 9 leads
  // straight back to it. A reader that followed it without keeping count would never return.
  test::fuzz_pdfx_one(reinterpret_cast<const std::uint8_t*>(loop.data()), loop.size());
}

}  // namespace
}  // namespace qw::pdf
