/*
 * Checks how a PDF's optional-content layers are read and how chosen ones are hidden by appending
 * an update section after the original bytes. The PDFs are composed in memory with fixed object
 * numbers, so expected layers and update bytes can be written out literally. Later tests go
 * through layer_switched_pdf, which keeps switched copies in a cache shared between threads, and
 * placed_bytes_for_drawing, which takes the names to hide from a list held per thread or from its
 * argument. One test draws the results with external tools and is skipped where they are missing.
 */
#include "qw/images/pdf_layers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "fixtures.hpp"
#include "pdf_fixture.hpp"
#include "qw/images/decode.hpp"

namespace qw::images {
namespace {

using namespace testing;

// A one-page PDF, 150 × 50 points: a red square in the group /oc1, a green
// one outside any group, a blue one in /oc2. Objects 1 to 4 are the
// catalog, page tree, page and content; `groups` become objects 5, 6, …;
// `properties` is the catalog's /OCProperties value.
std::string layered_pdf(const std::vector<std::string>& groups, const std::string& properties,
                        const std::string& pages = "2 0 R") {
  // The names /oc1 and /oc2 lead through the page's /Properties to objects 5 and 6, so the first
  // entry of `groups` controls red and the second controls blue.
  const std::string content =
      "/OC /oc1 BDC 1 0 0 rg 0 0 50 50 re f EMC 0 1 0 rg 50 0 50 50 re f /OC /oc2 BDC 0 0 1 rg 100 0 50 50 re f EMC";
  // Position decides the object number: pdf_file numbers these four 1 to 4, and the references
  // between them are written by hand. An object inserted here would shift the groups and break
  // both those references and the numbers the tests expect.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages " + pages + (properties.empty() ? "" : " /OCProperties " + properties) + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 50] /Resources << /Properties << /oc1 5 0 R /oc2 6 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  for (const auto& g : groups) objects.push_back(g);
  const std::string pdf = pdf_file(objects);
  return pdf;
}

// The name goes into a PDF literal string unescaped, so it must not hold a backslash or an
// unbalanced parenthesis.
std::string group(const std::string& name) { return "<< /Type /OCG /Name (" + name + ") >>"; }

// Red on, blue off by default.
std::string red_blue_pdf() {
  return layered_pdf({group("Red"), group("Blue")}, "<< /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>");
}

TEST(PdfLayers, ReadingLayers) {
  struct Case {
    const char* name;
    std::vector<std::string> groups;
    std::string properties;
    std::vector<PdfLayer> expected;
  };
  // An expected layer is its name, object number and default visibility, in /OCGs order. With the
  // base state on, /OFF decides, even for a group also in /ON; with it off, /ON decides, so 6 3 R
  // shows object 6 although /OFF lists it too. In the last case byte FF becomes U+FFFD, and the
  // literal is split before B because a hex escape would take in that letter as a digit.
  const Case cases[] = {
      {"no optional content", {group("Red")}, "", {}},
      {"empty group list", {group("Red")}, "<< /OCGs [] >>", {}},
      {"group list not an array", {group("Red")}, "<< /OCGs 5 0 R >>", {}},
      {"no default configuration: all shown",
       {group("Red"), group("Blue")},
       "<< /OCGs [5 0 R 6 0 R] >>",
       {{"Red", 5, true}, {"Blue", 6, true}}},
      {"off list",
       {group("Red"), group("Blue")},
       "<< /OCGs [5 0 R 6 0 R] /D << /ON [6 0 R] /OFF [6 0 R] >> >>",
       {{"Red", 5, true}, {"Blue", 6, false}}},
      {"base state off: only the on list shows, generations ignored",
       {group("Red"), group("Blue")},
       "<< /OCGs [5 0 R 6 0 R] /D << /BaseState /OFF /ON [6 3 R 9 0 R (x)] /OFF [6 0 R] >> >>",
       {{"Red", 5, false}, {"Blue", 6, true}}},
      {"base state not a name counts as on",
       {group("Red"), group("Blue")},
       "<< /OCGs [5 0 R 6 0 R] /D << /BaseState (OFF) >> >>",
       {{"Red", 5, true}, {"Blue", 6, true}}},
      {"direct and dangling entries skipped",
       {group("Red"), group("Blue")},
       "<< /OCGs [<< /Name (Direct) >> 5 0 R 40 0 R 6 0 R] >>",
       {{"Red", 5, true}, {"Blue", 6, true}}},
      {"name absent, name invalid UTF-8",
       {"<< /Type /OCG >>", "<< /Type /OCG /Name <41FF42> >>"},
       "<< /OCGs [5 0 R 6 0 R] >>",
       {{"", 5, true}, {"A\xEF\xBF\xBD" "B", 6, true}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_pdf_layers(bytes_of(layered_pdf(c.groups, c.properties))), c.expected) << c.name;
  }
  EXPECT_EQ(read_pdf_layers(bytes_of(red_blue_pdf())), (std::vector<PdfLayer>{{"Red", 5, true}, {"Blue", 6, false}}));
  EXPECT_TRUE(read_pdf_layers(bytes_of("not a pdf")).empty());
  EXPECT_TRUE(read_pdf_layers({}).empty());
}

TEST(PdfLayers, UpdateBytes) {
  const std::string pdf = red_blue_pdf();
  // The digits between the last startxref line and %%EOF are the offset of the file's own table;
  // 10 is the length of "startxref\n". The update has to name this offset in /Prev so that readers
  // still find the old objects.
  const std::string prev = pdf.substr(pdf.rfind("startxref\n") + 10, pdf.rfind("\n%%EOF") - pdf.rfind("startxref\n") - 10);
  auto out = apply_pdf_hidden_layers(bytes_of(pdf), {"Red"});
  ASSERT_TRUE(out);
  const std::string text(out->begin(), out->end());
  // The original must survive as an exact prefix, since the old table's offsets count from the
  // start of the file. The later substr also relies on this length.
  ASSERT_EQ(text.substr(0, pdf.size()), pdf);
  char entry[32];
  // The new object starts right where the original ends, so its offset is pdf.size(). An entry
  // must be 20 bytes: 10 digits, a space, 5 digits, a space, the n and a two-byte line end.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", pdf.size());
  // The hidden names replace the file's own /OFF list instead of adding to it: object 6 was off
  // and is now absent, so hiding Red also shows Blue.
  const std::string update =
      "9999000 0 obj\n<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[5 0 R 6 0 R]/D<</BaseState/ON/OFF[5 0 R]>>>>>>"
      "\nendobj\n";
  // The new catalog takes over as /Root, and /Size is its number plus one. The final offset is
  // that of the xref keyword, directly after the new object.
  const std::string expected = update + "xref\n9999000 1\n" + entry + "trailer\n<</Size 9999001/Root 9999000 0 R/Prev " +
                               prev + ">>\nstartxref\n" + std::to_string(pdf.size() + update.size()) + "\n%%EOF\n";
  EXPECT_EQ(text.substr(pdf.size()), expected);
  EXPECT_EQ(std::string(entry).size(), 20u);

  // A file without a final line feed gets one, counted in the offset.
  std::string cut = pdf.substr(0, pdf.size() - 1);
  auto out2 = apply_pdf_hidden_layers(bytes_of(cut), {"Red"});
  ASSERT_TRUE(out2);
  const std::string text2(out2->begin(), out2->end());
  EXPECT_EQ(text2.substr(0, pdf.size()), pdf);
  EXPECT_NE(text2.find(entry), std::string::npos);

  // Names matching no layer still make an update, with nothing off; two
  // groups of one name are both hidden.
  auto none_off = apply_pdf_hidden_layers(bytes_of(pdf), {"Elsewhere"});
  ASSERT_TRUE(none_off);
  EXPECT_NE(std::string(none_off->begin(), none_off->end()).find("/D<</BaseState/ON/OFF[]>>"), std::string::npos);
  auto twins = apply_pdf_hidden_layers(
      bytes_of(layered_pdf({group("Same"), group("Same")}, "<< /OCGs [5 0 R 6 0 R] >>")), {"Same"});
  ASSERT_TRUE(twins);
  EXPECT_NE(std::string(twins->begin(), twins->end()).find("/OFF[5 0 R 6 0 R]"), std::string::npos);
}

TEST(PdfLayers, NoUpdate) {
  const std::string pdf = red_blue_pdf();
  const std::string xref = pdf.substr(pdf.rfind("startxref\n"));
  // Swaps everything from the last startxref line on for another ending; the objects, table and
  // trailer before it keep their offsets.
  auto with_tail = [&](const std::string& tail) { return pdf.substr(0, pdf.size() - xref.size()) + tail; };
  const std::string offset = xref.substr(10, xref.find('\n', 10) - 10);
  struct Case {
    const char* name;
    std::string pdf;
    bool updated;
  };
  // The fixture has six objects, hence /Size 7; the larger value makes room for an object 9999000,
  // the number the update wants. It sits behind the table, so the longer text moves no offset. In
  // the case with 123, the last 64 bytes are 60 blanks and line ends followed by "123\n", so the
  // real startxref line lies outside them.
  const Case cases[] = {
      {"empty input", "", false},
      {"not a PDF", "hello", false},
      {"no layers", layered_pdf({group("Red")}, ""), false},
      {"page tree given directly", layered_pdf({group("Red")}, "<< /OCGs [5 0 R] >>", "<< /Type /Pages /Kids [] >>"),
       false},
      {"object numbers that may reach the new catalog's",
       [&] {
         std::string big = pdf;
         big.replace(big.find("/Size 7"), 7, "/Size 9999001");
         return big;
       }(),
       false},
      {"startxref with a plus sign", with_tail("startxref\n+" + offset + "\n%%EOF\n"), true},
      {"startxref with a minus sign", with_tail("startxref\n-" + offset + "\n%%EOF\n"), false},
      {"startxref followed by a name", with_tail("startxref\n/Name\n%%EOF\n"), false},
      {"startxref before the last 64 bytes, a number there",
       pdf + "%" + std::string(70, ' ') + "\n" + std::string(50, ' ') + "123\n", true},
      {"startxref before the last 64 bytes, a comment there", pdf + "%" + std::string(70, 'x') + "\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_pdf_hidden_layers(bytes_of(c.pdf), {"Red"}).has_value(), c.updated) << c.name;
  }
  // Index 8 is the case with 123 near the end, so the order of the table matters here. The number
  // found there goes into /Prev, not the offset of the real table.
  auto far = apply_pdf_hidden_layers(bytes_of(cases[8].pdf), {"Red"});
  ASSERT_TRUE(far);
  EXPECT_NE(std::string(far->begin(), far->end()).find("/Prev 123>>"), std::string::npos);
}

TEST(PdfLayers, SwitchedFileChecksAndDraws) {
  if (!have_tool("/usr/bin/qpdf") || !have_tool("/usr/bin/pdftoppm")) GTEST_SKIP() << "qpdf or pdftoppm missing";
  Scratch s;
  // Red, green, blue squares: 1 when drawn.
  auto drawn = [&](const ByteVec& pdf, const std::string& name) -> std::array<bool, 3> {
    write_file(s.path(name + ".pdf"), pdf);
    // These checks are EXPECT, not ASSERT, because a lambda that returns a value cannot use the
    // fatal form.
    EXPECT_TRUE(run("/usr/bin/qpdf --check '" + s.path(name + ".pdf") + "'")) << name;
    EXPECT_TRUE(run("/usr/bin/pdftoppm -r 72 -singlefile -png '" + s.path(name + ".pdf") + "' '" + s.path(name) + "'"))
        << name;
    auto image = decode_image_to_rgba(read_file(s.path(name + ".png")));
    // At 72 dots an inch one point is one pixel, so the 150 × 50 point page must give exactly this
    // size for the sample positions below to hit the squares.
    if (!image || image->width != 150 || image->height != 50) {
      ADD_FAILURE() << name << ": no picture";
      return {};
    }
    auto px = [&](int x, int c) { return image->pixels[(std::size_t(25) * 150 + x) * 4 + c]; };
    // Columns 25, 75 and 125 of row 25 are the centres of the squares. Bare paper is white, 255 in
    // every channel, so a square counts as drawn when the two channels foreign to its colour are
    // 0.
    return {px(25, 1) == 0 && px(25, 2) == 0, px(75, 0) == 0 && px(75, 2) == 0, px(125, 0) == 0 && px(125, 1) == 0};
  };
  const ByteVec pdf = bytes_of(red_blue_pdf());
  EXPECT_EQ(drawn(pdf, "placed"), (std::array<bool, 3>{true, true, false}));
  auto red_hidden = apply_pdf_hidden_layers(pdf, {"Red"});
  ASSERT_TRUE(red_hidden);
  EXPECT_EQ(drawn(*red_hidden, "red-hidden"), (std::array<bool, 3>{false, true, true}));
  // An empty list still writes an update, one with nothing off, so Blue appears although the file
  // hides it by default.
  auto all_shown = apply_pdf_hidden_layers(pdf, {});
  ASSERT_TRUE(all_shown);
  EXPECT_EQ(drawn(*all_shown, "all-shown"), (std::array<bool, 3>{true, true, true}));

  // The same file with cross-reference streams takes the update too.
  write_file(s.path("in.pdf"), pdf);
  ASSERT_TRUE(run("/usr/bin/qpdf --object-streams=generate '" + s.path("in.pdf") + "' '" + s.path("os.pdf") + "'"));
  // Layers are matched by name, so it does not matter whether qpdf gave the groups other object
  // numbers.
  auto streams = apply_pdf_hidden_layers(read_file(s.path("os.pdf")), {"Red", "Blue"});
  ASSERT_TRUE(streams);
  EXPECT_EQ(drawn(*streams, "streams"), (std::array<bool, 3>{false, true, false}));

  // An encrypted file cannot be switched by an update: no copy, so the
  // graphic falls back to the file as placed.
  ASSERT_TRUE(run("/usr/bin/qpdf --encrypt '' owner 256 -- '" + s.path("in.pdf") + "' '" + s.path("enc.pdf") + "'"));
  EXPECT_FALSE(apply_pdf_hidden_layers(read_file(s.path("enc.pdf")), {"Red"}));
}

TEST(PdfLayers, CacheKeysOnBufferIdentityAndNames) {
  const SharedBytes source(bytes_of(red_blue_pdf()));
  const SharedBytes twin(bytes_of(red_blue_pdf()));
  SharedBytes ab = layer_switched_pdf(source, {"Red", "Blue"});
  EXPECT_FALSE(ab.same_as(source));
  // The same buffer with the same names in the same order returns the cached copy. Reordered
  // names, or a second buffer with equal bytes, count as a different key.
  EXPECT_TRUE(layer_switched_pdf(source, {"Red", "Blue"}).same_as(ab));
  EXPECT_FALSE(layer_switched_pdf(source, {"Blue", "Red"}).same_as(ab));
  EXPECT_FALSE(layer_switched_pdf(twin, {"Red", "Blue"}).same_as(ab));
  // A file that cannot be switched is drawn from its own bytes.
  const SharedBytes broken(bytes_of("%PDF-1.4 broken"));
  EXPECT_TRUE(layer_switched_pdf(broken, {"Red"}).same_as(broken));

  // Fill to more than 64 entries; the next miss empties the cache first.
  for (int i = 0; layer_switched_pdf_cache_size() <= 64; ++i) layer_switched_pdf(broken, {std::to_string(i)});
  // The loop runs on the cache size, not a fixed count, because earlier calls have left entries
  // behind. Each new name adds one entry even though the broken file cannot be switched, so it
  // stops at 65.
  ASSERT_EQ(layer_switched_pdf_cache_size(), 65u);
  layer_switched_pdf(broken, {"one more"});
  EXPECT_EQ(layer_switched_pdf_cache_size(), 1u);
}

TEST(PdfLayers, ConcurrentRequestsShareOneCopy) {
  const SharedBytes source(bytes_of(red_blue_pdf()));
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them.
  std::vector<SharedBytes> results(8);
  std::vector<std::thread> workers;
  for (auto& result : results) workers.emplace_back([&] { result = layer_switched_pdf(source, {"Blue"}); });
  for (auto& w : workers) w.join();
  // Rules out the fallback: had switching failed, all eight results would be the source itself and
  // would match each other too.
  EXPECT_FALSE(results[0].same_as(source));
  for (const auto& result : results) EXPECT_TRUE(result.same_as(results[0]));
}

TEST(PdfLayers, DrawingBytesFollowTheThreadsHiddenList) {
  const SharedBytes pdf(bytes_of(red_blue_pdf()));
  const SharedBytes png(bytes_of("\x89PNG not a pdf"));
  EXPECT_TRUE(placed_bytes_for_drawing(pdf).same_as(pdf));
  SharedBytes switched;
  {
    HiddenPdfLayersScope scope({"Red"});
    EXPECT_EQ(current_hidden_pdf_layers(), std::vector<std::string>{"Red"});
    switched = placed_bytes_for_drawing(pdf);
    EXPECT_FALSE(switched.same_as(pdf));
    EXPECT_TRUE(placed_bytes_for_drawing(png).same_as(png));
    // Another thread has its own, empty, list.
    bool other_empty = false;
    // The join makes it valid to read other_empty afterwards and keeps the captured locals alive
    // while the thread runs.
    std::thread([&] { other_empty = current_hidden_pdf_layers().empty() && placed_bytes_for_drawing(pdf).same_as(pdf); })
        .join();
    EXPECT_TRUE(other_empty);
  }
  EXPECT_TRUE(current_hidden_pdf_layers().empty());
  EXPECT_TRUE(placed_bytes_for_drawing(pdf).same_as(pdf));
  // The list given directly: the same cached copy.
  const std::vector<std::string> red = {"Red"};
  // Passing the names needs no scope and uses the same cache key, so the copy made inside the
  // scope comes back.
  EXPECT_TRUE(placed_bytes_for_drawing(pdf, red).same_as(switched));
  // Here an empty list means the file as placed, unlike apply_pdf_hidden_layers, where it writes
  // an update that shows every layer.
  EXPECT_TRUE(placed_bytes_for_drawing(pdf, {}).same_as(pdf));
  EXPECT_EQ(read_pdf_layers(*switched), (std::vector<PdfLayer>{{"Red", 5, false}, {"Blue", 6, true}}));
}

}  // namespace
}  // namespace qw::images
