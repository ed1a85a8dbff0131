#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "pdf_fixture.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/pdf/sink.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;

// Keeps what it is given; refuses every write past `room` bytes.
struct RecordingSink final : PdfSink {
  std::string text;
  std::size_t room = std::string::npos;
  bool full = false;
  bool write(std::string_view bytes) override {
    if (full || text.size() + bytes.size() > room) return !(full = true);
    text.append(bytes);
    return true;
  }
  std::optional<ByteVec> read_back() override { return ByteVec(text.begin(), text.end()); }
  bool replace(std::string_view bytes) override {
    text = bytes;
    return true;
  }
  std::string failure() const override { return full ? "the disk is full" : ""; }
};

// Forty pages, each drawn and linked to the next, page 1 also to the last
// (a page not begun when it ends) and to a web address; an outline. The
// page count of the file when the last page has ended, and the file.
struct Written {
  std::size_t pages_in_sink_at_page_20 = 0;
  std::size_t pages_in_sink_before_finish = 0;
  Res<ByteVec> file;
};
std::size_t page_dictionaries_in(PdfSink* sink) {
  auto* recording = dynamic_cast<RecordingSink*>(sink);
  if (!recording) return 0;
  std::size_t n = 0;
  for (std::size_t at = recording->text.find("/Type/Page/"); at != std::string::npos;
       at = recording->text.find("/Type/Page/", at + 1))
    ++n;
  return n;
}
Written write_linked_pages(PdfSink* sink, std::size_t threads) {
  constexpr std::size_t kPages = 40;
  Written out;
  PdfWriter writer(PdfVersion{1, 7}, true, sink);
  writer.set_threads(threads);
  writer.set_metadata({.title = "Linked", .created = 1700000000});
  for (std::size_t i = 0; i < kPages; ++i) {
    std::unique_ptr<Surface> page = writer.begin_page(PageSetup{});
    for (int k = 0; k < 200; ++k) {
      const double x = 10 + static_cast<double>((k * 37 + i * 11) % 500);
      geom::CurvePath bar;
      bar.move_to({x, 10.0 + k * 3});
      bar.line_to({x + 20, 10.0 + k * 3});
      bar.line_to({x + 20, 12.0 + k * 3});
      bar.close_path();
      page->fill_path(bar,
                      Paint::of(SolidPaint{.color = DeviceColor::rgb(static_cast<std::uint8_t>(k), 0, 0)}), 1,
                      FillRule::kNonZero);
    }
    writer.end_page(std::move(page));
    if (i + 1 < kPages) writer.add_link({.rect = {10, 10, 50, 20}, .page = static_cast<std::uint32_t>(i + 1)});
    if (i == 0) {
      writer.add_link({.rect = {10, 30, 50, 40}, .page = kPages - 1});
      writer.add_link({.rect = {10, 50, 50, 60}, .uri = "https://example.org/"});
    }
    if (i == 19) out.pages_in_sink_at_page_20 = page_dictionaries_in(sink);
  }
  writer.set_outline({{"Last", kPages - 1, {}}});
  out.pages_in_sink_before_finish = page_dictionaries_in(sink);
  out.file = writer.finish();
  return out;
}

// The file goes to its sink as it is made: by page 20's end the sink holds
// the dictionaries of pages 2 to 19, page 20's waiting for links that may
// follow it and page 1's for the last page (which has no number yet), and
// by the last page's end all but the last (pages deflated as they end; a
// deflating thread may keep them a while); the finished file is the one
// made in memory, whatever the deflating threads.
// The held page keeps its link to the last page, and the file reads.
TEST(PdfSink, TheFileGoesOutAsItIsMadeAndIsTheOneMadeInMemory) {
  RecordingSink sink;
  const Written streamed = write_linked_pages(&sink, 1);
  ASSERT_TRUE(streamed.file) << streamed.file.error().message;
  EXPECT_TRUE(streamed.file->empty()) << "the sink has the file";
  EXPECT_EQ(streamed.pages_in_sink_at_page_20, 18u);
  EXPECT_EQ(streamed.pages_in_sink_before_finish, 39u);

  const Written in_memory = write_linked_pages(nullptr, 3);
  ASSERT_TRUE(in_memory.file);
  EXPECT_EQ(testing::text_of(*in_memory.file), sink.text);

  const std::string& t = sink.text;
  const std::size_t kids = t.find("/Kids[");
  ASSERT_NE(kids, std::string::npos);
  std::istringstream list(t.substr(kids + 6, t.find(']', kids) - kids - 6));
  std::vector<std::string> refs{std::istream_iterator<std::string>(list), {}};
  ASSERT_EQ(refs.size(), 3u * 40u);
  const std::string last = refs[refs.size() - 3] + " 0 R";
  std::size_t to_last = 0;
  for (std::size_t at = t.find("/Dest[" + last); at != std::string::npos; at = t.find("/Dest[" + last, at + 1)) ++to_last;
  EXPECT_EQ(to_last, 3u) << "page 39's link, page 1's and the outline's";
  EXPECT_NE(t.find("/URI(https://example.org/)"), std::string::npos);

  const std::string path = testing::write_temp(*in_memory.file, "linked.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_NE(run_tool("pdfinfo " + path).find("Pages:           40"), std::string::npos);
}

// A tagged export goes to its file as it is made once its structure tree is
// sure to come: the page dictionaries, each naming its parent-tree key,
// stand before the tree written at the end (the last page's but one, as the
// next page begins), and the file is the one made in memory. Pages with
// nothing to tag name no tree, and the file has none.
TEST(PdfSink, ATaggedExportGoesOutAsItIsMadeAndIsTheOneMadeInMemory) {
  TestDoc t(6);
  for (std::size_t s = 0; s < 6; ++s) t.text_frame(s, {36, 36, 500, 200}, fmt::format("Page {} text.", s + 1));
  PdfOptions o;
  o.tagged = true;
  o.fixed_creation_time = 1700000000;
  const auto exported = [&](const doc::Document& d, PdfSink* sink) {
    o.sink = sink;
    auto cache = compose::make_composition_cache();
    auto r = export_pdf_guarded(d, *cache, o);
    o.sink = nullptr;
    return r;
  };
  RecordingSink sink;
  const auto streamed = exported(t.d, &sink);
  ASSERT_TRUE(streamed) << streamed.error().display();
  EXPECT_TRUE(streamed->bytes.empty()) << "the sink has the file";
  const auto in_memory = exported(t.d, nullptr);
  ASSERT_TRUE(in_memory);
  EXPECT_EQ(testing::text_of(in_memory->bytes), sink.text);

  const std::string& f = sink.text;
  const std::size_t tree = f.find("/Type/StructTreeRoot");
  ASSERT_NE(tree, std::string::npos);
  std::size_t before_tree = 0, naming = 0;
  for (std::size_t at = f.find("/Type/Page/"); at != std::string::npos; at = f.find("/Type/Page/", at + 1)) {
    if (at < tree) ++before_tree;
    const std::size_t end = f.find("endobj", at);
    if (f.substr(at, end - at).find("/StructParents ") != std::string::npos) ++naming;
  }
  EXPECT_EQ(before_tree, 5u);
  EXPECT_EQ(naming, 6u);
  const std::string path = testing::write_temp(in_memory->bytes, "tagged-streamed.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_NE(run_tool("pdfinfo -struct-text " + path).find("Page 6 text."), std::string::npos);

  RecordingSink untagged;
  const auto empty = exported(TestDoc(3).d, &untagged);
  ASSERT_TRUE(empty) << empty.error().display();
  EXPECT_EQ(untagged.text.find("/StructParents"), std::string::npos);
  EXPECT_EQ(untagged.text.find("/StructTreeRoot"), std::string::npos);
}

// A sink that stops taking bytes midway fails the file with its reason.
TEST(PdfSink, AWriteRefusedMidwayFailsTheFileWithTheSinksReason) {
  RecordingSink sink;
  sink.room = 4000;
  const Written streamed = write_linked_pages(&sink, 1);
  ASSERT_FALSE(streamed.file);
  EXPECT_EQ(streamed.file.error().message, "the disk is full");
}

// Groups set to blend in CMYK as they are written make the file that the
// rewriting of a finished one gives, byte for byte (its ID too), so the
// export never reads its file back for them.
TEST(PdfSink, GroupsWrittenForCmykAreTheFinishedFilesRewriting) {
  const auto write = [](bool cmyk) {
    PdfWriter writer(PdfVersion{1, 7}, false);
    writer.set_cmyk_blending(cmyk);
    writer.set_metadata({.title = "Groups", .created = 1700000000});
    for (int i = 0; i < 3; ++i) {
      std::unique_ptr<Surface> page = writer.begin_page(PageSetup{});
      page->push_group(0.5f, "Multiply");
      geom::CurvePath box;
      box.move_to({10, 10});
      box.line_to({100, 10});
      box.line_to({100, 80});
      box.close_path();
      page->fill_path(box, Paint::of(SolidPaint{.color = DeviceColor::cmyk(0, 255, 0, 0)}), 1, FillRule::kNonZero);
      page->pop();
      writer.end_page(std::move(page));
    }
    return writer.finish();
  };
  Res<ByteVec> rewritten = write(false);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(blend_groups_in_cmyk(*rewritten), 3u);
  Res<ByteVec> direct = write(true);
  ASSERT_TRUE(direct);
  EXPECT_EQ(testing::text_of(*direct), testing::text_of(*rewritten));
}

}  // namespace
}  // namespace qw::pdf
