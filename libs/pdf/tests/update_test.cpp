// Incremental updates: the byte forms of replaced objects, cross-reference
// sections and trailers, objects found through the cross-reference chain,
// stacked updates, page transitions, timings and catalog entries.
#include <gtest/gtest.h>

#include "pdf_build.hpp"
#include "pdf_fixture.hpp"
#include "qw/pdf/update.hpp"

namespace qw::pdf {
namespace {

using testing::HandPdf;
using testing::pages_pdf;
using testing::run_tool;
using testing::stream_object;
using testing::text_of;
using testing::write_temp;

// Judges by the sentence qpdf prints when it finds nothing wrong, so any other output counts as a
// failure.
bool qpdf_ok(const ByteVec& bytes, const std::string& name) {
  return run_tool("qpdf --check " + write_temp(bytes, name)).find("No syntax or stream encoding errors") !=
         std::string::npos;
}

// The last startxref belongs to the newest update, hence rfind. The 10 skips the nine letters and
// the line feed, and stoul stops at the first character that is not a digit. The text has to
// contain a startxref.
std::size_t startxref_of(const std::string& t) { return std::stoul(t.substr(t.rfind("startxref") + 10)); }

TEST(PdfUpdate, CatalogEntriesByteForm) {
  // One page takes objects 1 to 4: catalog, page tree, page and contents. The Producer dictionary
  // pushed next is therefore object 5, and Size is 6.
  HandPdf pdf = pages_pdf(1);
  pdf.objects.push_back("<</Producer(p)>>");
  pdf.trailer_extra = "/Info 5 0 R";
  const ByteVec in = pdf.bytes();
  const std::string old = text_of(in);
  const std::optional<ByteVec> out = apply_catalog_entries(in, "/PageMode/FullScreen");
  ASSERT_TRUE(out);
  const std::string t = text_of(*out);
  // An update is appended, so the new catalog starts at the old file's length and its
  // cross-reference section right after the object's own bytes.
  const std::size_t object = old.size();
  const std::size_t xref = object + std::string("1 0 obj\n<</Type/Catalog/Pages 2 0 R/PageMode/FullScreen>>\nendobj\n").size();
  // The section lists only object 1. Size stays 6 because no object number is new, Info is carried
  // over, and Prev leads back to the old section. An entry takes 20 bytes, line ending included.
  EXPECT_EQ(t.substr(old.size()),
            fmt::format("1 0 obj\n<</Type/Catalog/Pages 2 0 R/PageMode/FullScreen>>\nendobj\n"
                        "xref\n1 1\n{:010} 00000 n\r\ntrailer\n<</Size 6/Root 1 0 R/Info 5 0 R/Prev {}>>\n"
                        "startxref\n{}\n%%EOF\n",
                        object, startxref_of(old), xref));
  EXPECT_TRUE(qpdf_ok(*out, "catalog.pdf"));
  // Nothing to add: the same bytes, no update.
  EXPECT_EQ(apply_catalog_entries(in, ""), in);
}

TEST(PdfUpdate, ObjectsAreFoundThroughTheCrossReferenceChain) {
  // Object 2 and object 12: the lookup of 2 never lands on "12 0 obj".
  HandPdf pdf = pages_pdf(1);
  // The page's own objects end at 4, so the loop variable is also the object's number.
  for (int i = 5; i <= 12; ++i) pdf.add(fmt::format("<</Filler {}>>", i));
  const std::string text = pdf.text();  // the index views these bytes
  std::optional<XrefIndex> index = XrefIndex::read(text);
  ASSERT_TRUE(index);
  // The text is everything between "obj" and "endobj", with both line feeds. A number the table
  // does not list, such as 13, gives nothing.
  EXPECT_EQ(index->text(2), "\n<</Type/Pages/Kids[3 0 R]/Count 1>>\n");
  EXPECT_EQ(index->text(12), "\n<</Filler 12>>\n");
  EXPECT_FALSE(index->text(13));
  // Pages are given as object numbers, not as positions.
  EXPECT_EQ(index->pages(), std::vector<std::uint64_t>{3});

  // A stream whose bytes forge a later definition of the page: the
  // update edits the page the cross-reference table lists, and the forged
  // text never becomes page content.
  HandPdf forged = pages_pdf(1);
  // This stream is object 5 and lies after the real page, so a plain search for the last "3 0 obj"
  // would stop inside it.
  forged.add(stream_object("/Subtype/Video", "\n3 0 obj\n<</Type/Page/Contents 99 0 R/Forged true>>\nendobj\n"));
  const ByteVec in = forged.bytes();
  const std::optional<ByteVec> out = apply_page_entries(in, {std::string("/Dur 2.00")});
  ASSERT_TRUE(out);
  // Only the appended part is examined, since the original bytes, forged text included, stay at
  // the front of the result.
  const std::string tail = text_of(*out).substr(in.size());
  EXPECT_NE(tail.find("3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/TrimBox[0 0 100 100]/Resources<<>>"
                      "/Contents 4 0 R/Dur 2.00>>\nendobj\n"),
            std::string::npos);
  EXPECT_EQ(tail.find("Forged"), std::string::npos);
  EXPECT_TRUE(qpdf_ok(*out, "forged.pdf"));

  // An offset that doesn't hold the object's header finds nothing.
  std::string broken = pages_pdf(1).text();
  // The 9 is the length of "xref\n0 5\n", and the entries of objects 0, 1 and 2 take 20 bytes
  // each.
  const std::size_t entry = broken.find("xref\n0 5\n") + 9 + 20 * 3;  // object 3's entry
  // Ten digits replace ten digits, so all other offsets still hold. Offset 0 is the file's own
  // header, not "3 0 obj".
  broken.replace(entry, 10, "0000000000");
  index = XrefIndex::read(broken);
  // Reading the table succeeds all the same: the offset is tested when the object is looked up,
  // and the page update then refuses the whole file.
  ASSERT_TRUE(index);
  EXPECT_FALSE(index->text(3));
  EXPECT_FALSE(apply_page_entries(ByteVec(broken.begin(), broken.end()), {std::string("/Dur 1.00")}));
}

TEST(PdfUpdate, StackedUpdatesChainTheirSections) {
  HandPdf pdf = pages_pdf(3);
  pdf.trailer_extra = "/ID[<01><02>]";
  // Without a final line feed the first new object would run on from %%EOF, so the update has to
  // put one in.
  pdf.final_line_feed = false;
  const ByteVec in = pdf.bytes();
  // One optional entry for each page in order; nullopt leaves page 2 as it is.
  std::optional<ByteVec> one = apply_page_entries(in, {std::string("/Dur 3.00"), std::nullopt, std::string("/Dur 3.00")});
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)[in.size()], '\n') << "a line feed before the first new object";
  const std::string t1 = text_of(*one);
  EXPECT_EQ(startxref_of(t1) > in.size(), true);
  doc::PageTransition fade;
  fade.kind = doc::TransitionKind::kFade;
  fade.duration = 1;
  // Two transitions for three pages: a shorter list leaves the rest alone, which is why two are
  // counted below.
  std::optional<ByteVec> two = add_page_transitions(*one, {fade, fade});
  ASSERT_TRUE(two);
  const std::string t2 = text_of(*two);
  // Three pages take objects 3 to 8, hence Size 9. Prev names the first update's section and not
  // the original one, and the ID passes through both trailers.
  EXPECT_NE(t2.find(fmt::format("<</Size 9/Root 1 0 R/ID[<01><02>]/Prev {}>>", startxref_of(t1))), std::string::npos);
  // Page 1 carries both entries: the second update found its newest form.
  EXPECT_NE(t2.find("/Contents 4 0 R/Dur 3.00/Trans<</Type/Trans/S/Fade/D 1.00>>>>"), std::string::npos);
  EXPECT_TRUE(qpdf_ok(*two, "stacked.pdf"));
  const std::string json = run_tool("qpdf --json --json-key=qpdf " + write_temp(*two, "stacked.pdf"));
  std::size_t trans = 0;
  // The colon picks out /Trans as a key; the same name also stands as the value of /Type inside
  // each transition.
  for (std::size_t at = json.find("\"/Trans\":"); at != std::string::npos; at = json.find("\"/Trans\":", at + 1)) ++trans;
  EXPECT_EQ(trans, 2u);

  // Entries beyond the file's pages are ignored; none at all is no update.
  std::optional<ByteVec> extra = apply_page_entries(in, {std::nullopt, std::nullopt, std::nullopt, std::string("/Dur 1.00")});
  ASSERT_TRUE(extra);
  EXPECT_EQ(text_of(*extra).find("/Dur"), std::string::npos);
  EXPECT_EQ(add_page_transitions(in, {std::nullopt, std::nullopt}), in);
  // Blend space for page 2 of 3: one replaced page, one entry.
  std::optional<ByteVec> blend = add_blend_space(in, {false, true, false}, true);
  ASSERT_TRUE(blend);
  const std::string bt = text_of(*blend).substr(in.size());
  // Page 2 is object 5, because each page takes two numbers from 3 on. The section "5 1" shows
  // that nothing else was rewritten.
  EXPECT_NE(bt.find("5 0 obj\n<</Type/Page"), std::string::npos);
  EXPECT_NE(bt.find("/Group<</Type/Group/S/Transparency/CS/DeviceCMYK>>>>\nendobj\nxref\n5 1\n"), std::string::npos);
}

TEST(PdfUpdate, Refusals) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"too short", "%PDF"},
      {"cross-reference stream", "%PDF-1.6\n1 0 obj\n<</Type/XRef/Size 2/Root 1 0 R>>\nstream\n\nendstream\nendobj\n"
                                 "startxref\n9\n%%EOF\n"},
      {"no root", "%PDF-1.6\nxref\n0 1\n0000000000 65535 f \ntrailer\n<</Size 1>>\nstartxref\n9\n%%EOF\n"},
  };
  // In the second and third files offset 9 is right, just past "%PDF-1.6\n", so they are refused
  // for what they hold there: a cross-reference stream, or a trailer without a Root.
  for (const auto& [name, text] : files) {
    const ByteVec bytes(text.begin(), text.end());
    EXPECT_FALSE(apply_catalog_entries(bytes, "/PageMode/UseOutlines")) << name;
    EXPECT_FALSE(apply_page_entries(bytes, {std::string("/Dur 1.00")})) << name;
  }
  // A page body without /Type/Page.
  HandPdf odd = pages_pdf(1);
  // Index 2 is object 3, the page, since object numbers start at 1. The page tree still lists it,
  // so the refusal comes from its body.
  odd.objects[2] = "<</Kind/Leaf/Parent 2 0 R>>";
  EXPECT_FALSE(apply_page_entries(odd.bytes(), {std::string("/Dur 1.00")}));
}

TEST(PdfUpdate, TransitionEntriesAndFormats) {
  using K = doc::TransitionKind;
  // Durations are held between 0 and 60: 75 gives 60.00 and -3 gives 0.00. The horizontal flag
  // changes both /Dm and /M for a split but only /M for a box. Comb is written as Glitter, and the
  // two zooms as Fly, told apart by /M.
  const std::vector<std::tuple<K, bool, double, std::string>> cases = {
      {K::kFade, false, 1, "/Trans<</Type/Trans/S/Fade/D 1.00>>"},
      {K::kSplit, true, 2.5, "/Trans<</Type/Trans/S/Split/Dm/H/M/I/D 2.50>>"},
      {K::kSplit, false, 1, "/Trans<</Type/Trans/S/Split/Dm/V/M/O/D 1.00>>"},
      {K::kBlinds, false, 75, "/Trans<</Type/Trans/S/Blinds/Dm/V/D 60.00>>"},
      {K::kBox, false, -3, "/Trans<</Type/Trans/S/Box/M/O/D 0.00>>"},
      {K::kBox, true, 1, "/Trans<</Type/Trans/S/Box/M/I/D 1.00>>"},
      {K::kComb, false, 1, "/Trans<</Type/Trans/S/Glitter/Di 0/D 1.00>>"},
      {K::kCover, false, 1, "/Trans<</Type/Trans/S/Cover/Di 0/D 1.00>>"},
      {K::kDissolve, false, 1, "/Trans<</Type/Trans/S/Dissolve/D 1.00>>"},
      {K::kPush, false, 1, "/Trans<</Type/Trans/S/Push/Di 0/D 1.00>>"},
      {K::kUncover, false, 1, "/Trans<</Type/Trans/S/Uncover/Di 0/D 1.00>>"},
      {K::kWipe, false, 1, "/Trans<</Type/Trans/S/Wipe/Di 0/D 1.00>>"},
      {K::kZoomIn, false, 1, "/Trans<</Type/Trans/S/Fly/M/I/SS 0.01/D 1.00>>"},
      {K::kZoomOut, false, 1, "/Trans<</Type/Trans/S/Fly/M/O/SS 0.01/D 1.00>>"},
  };
  for (const auto& [kind, horizontal, duration, text] : cases) {
    doc::PageTransition t;
    t.kind = kind;
    t.horizontal = horizontal;
    t.duration = duration;
    EXPECT_EQ(transition_entry(t), text);
  }
  EXPECT_EQ(two_decimals(0.5), "0.50");
  // A slash would start a new PDF name, so it is written as #2F.
  EXPECT_EQ(mime_name("video/mp4"), "video#2Fmp4");
  // Repeated spaces before the number are skipped, and only the first number of the reference is
  // read.
  EXPECT_EQ(trailer_number("<</Root  1 0 R>>", "/Root"), 1u);
  EXPECT_FALSE(trailer_number("/Size x", "/Size"));
  // Too large for 64 bits: the answer is no number, not a wrapped one.
  EXPECT_FALSE(trailer_number("/Size 99999999999999999999999", "/Size"));
}

}  // namespace
}  // namespace qw::pdf
