// Links and bookmarks: hyperlinks of items and text, buttons, the outline,
// targets among the exported pages only, and web links limited to http,
// https and mailto, as pdfinfo and qpdf read them.
#include <gtest/gtest.h>

#include <regex>

#include "exporter.hpp"
#include "pdf_fixture.hpp"
#include "qw/doc/story_markers.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

doc::Hyperlink item_link(std::uint64_t id, ItemId item, doc::HyperlinkDest dest, std::string name) {
  doc::Hyperlink h;
  h.id = id;
  h.name = std::move(name);
  h.source.value = doc::HyperlinkSource::Item{item};
  h.dest = std::move(dest);
  return h;
}

TEST(PdfLinks, AllowedSchemes) {
  for (const char* ok : {"http://a.example", "HTTPS://b.example/x?y", "mailto:someone@example.com"})
    EXPECT_TRUE(allowed_link_url(ok)) << ok;
  for (const char* bad : {"javascript:alert(1)", "JavaScript:void(0)", "file:///etc/passwd", "data:text/html,x",
                          "launch:calc", "www.example.com", "", "https"})
    EXPECT_FALSE(allowed_link_url(bad)) << bad;
}

TEST(PdfLinks, AnnotationsOutlineAndDroppedLinks) {
  TestDoc t(3);
  const ItemId web = t.rect(0, {36, 36, 136, 86}, "[None]").id;
  const ItemId script = t.rect(0, {36, 100, 136, 150}, "[None]").id;
  const ItemId mail = t.rect(0, {36, 200, 136, 250}, "[None]").id;
  const ItemId far = t.rect(0, {36, 300, 136, 350}, "[None]").id;
  t.d.hyperlinks.push_back(item_link(1, web, {doc::HyperlinkDest::Url{"https://example.com/a"}}, "Example"));
  t.d.hyperlinks.push_back(item_link(2, script, {doc::HyperlinkDest::Url{"javascript:alert(1)"}}, "Script"));
  t.d.hyperlinks.push_back(item_link(3, mail, {doc::HyperlinkDest::Email{"desk@example.com"}}, "Mail"));
  t.d.hyperlinks.push_back(item_link(4, far, {doc::HyperlinkDest::Page{2}}, "To page 3"));
  // Buttons: next page on the last exported page (page 3 exists but is not
  // exported), previous page on the first page, first page on page 2.
  doc::Item& next = t.rect(1, {36, 36, 86, 86}, "[None]");
  next.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToNextPage);
  doc::Item& previous = t.rect(0, {200, 36, 250, 86}, "[None]");
  previous.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToPreviousPage);
  doc::Item& home = t.rect(1, {200, 36, 250, 86}, "[None]");
  home.name = "Home";
  home.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToFirstPage);
  doc::Item& ftp = t.rect(1, {300, 36, 350, 86}, "[None]");
  ftp.extras.mut().button = doc::ButtonAction{doc::ButtonAction::GoToUrl{"file:///etc/passwd"}};
  // Bookmarks: one to page 3 (not exported) takes its child with it.
  t.d.bookmarks = {{"Start", 0, {{"Second", 1, {}}}}, {"End", 2, {{"Back", 0, {}}}}};

  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.pages = std::vector<std::uint64_t>{0, 1};
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings, (std::vector<std::string>{
                             "link `javascript:alert(1)` was left out: only http, https and mailto links are exported",
                             "link `file:///etc/passwd` was left out: only http, https and mailto links are exported"}));
  const std::string path = write_temp(r->bytes, "links.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string urls = run_tool("pdfinfo -url " + path);
  EXPECT_TRUE(std::regex_search(urls, std::regex("1 +Annotation +https://example.com/a"))) << urls;
  EXPECT_TRUE(std::regex_search(urls, std::regex("1 +Annotation +mailto:desk@example.com"))) << urls;
  EXPECT_EQ(urls.find("javascript"), std::string::npos);
  EXPECT_EQ(urls.find("file:"), std::string::npos);

  const std::string body = text_of(r->bytes);
  std::size_t links = 0;
  for (std::size_t at = body.find("/Subtype/Link"); at != std::string::npos; at = body.find("/Subtype/Link", at + 1)) ++links;
  EXPECT_EQ(links, 3u) << "web, mail and the home button; page 3, next and previous have no exported target";
  EXPECT_NE(body.find("/Contents(Home)/Dest["), std::string::npos);
  const std::string outline = run_tool("qpdf --json --json-key=outlines " + path);
  EXPECT_NE(outline.find("\"title\": \"Start\""), std::string::npos) << outline;
  EXPECT_NE(outline.find("\"title\": \"Second\""), std::string::npos);
  EXPECT_EQ(outline.find("\"title\": \"End\""), std::string::npos);
  EXPECT_EQ(outline.find("\"title\": \"Back\""), std::string::npos) << "dropped with its parent";
}

TEST(PdfLinks, TextLinkOverTwoLinesAndSpreadPositions) {
  TestDoc t(2, true);
  const std::uint64_t story = t.text_frame(0, {36, 36, 300, 300}, "first line\nsecond line");
  doc::Hyperlink h;
  h.id = 9;
  h.name = "Both";
  h.source.value = doc::HyperlinkSource::Text{StoryId(story), 6, 17};
  h.dest.value = doc::HyperlinkDest::Url{"http://example.org"};
  t.d.hyperlinks.push_back(h);
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, PdfOptions{});
  ASSERT_TRUE(r);
  const std::string body = text_of(r->bytes);
  std::size_t n = 0;
  for (std::size_t at = body.find("/URI(http://example.org)"); at != std::string::npos;
       at = body.find("/URI(http://example.org)", at + 1))
    ++n;
  EXPECT_EQ(n, 2u);

  // Facing pages exported one by one: the right-hand page's position is
  // the planned page whose trim box holds its centre.
  auto plan = plan_pages(t.d, PdfOptions{});
  ASSERT_TRUE(plan);
  EXPECT_EQ(exported_position(t.d, *plan, 0), 0u);
  EXPECT_EQ(exported_position(t.d, *plan, 1), 1u);
  EXPECT_FALSE(exported_position(t.d, *plan, 5));
}

TEST(PdfLinks, CrossReferencesGoToTheirAnchorsPage) {
  TestDoc t(3);
  const std::uint64_t from = t.text_frame(0, {36, 36, 400, 200}, "See the chart for details.");
  const std::uint64_t to = t.text_frame(1, {36, 36, 400, 200}, "The chart.");
  const std::uint64_t anchor = doc::insert_text_anchor(t.d.stories[StoryId(to)].mut(), 4, "chart");
  doc::insert_xref_marker(t.d.stories[StoryId(from)].mut(), 4, doc::CrossRef{anchor, "Page Number"});
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, PdfOptions{});
  ASSERT_TRUE(r) << r.error().display();
  const std::string body = text_of(r->bytes);
  const std::size_t link = body.find("/Contents(Cross-reference: Page Number)/Dest[");
  ASSERT_NE(link, std::string::npos);
  // The destination is the second page's object.
  const std::regex second_page("/Kids\\[\\d+ 0 R (\\d+) 0 R");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, second_page));
  EXPECT_EQ(body.substr(link + 45, m[1].str().size() + 4), m[1].str() + " 0 R");
  // Without its anchor's page among the exported pages, no link.
  PdfOptions only_first;
  only_first.pages = std::vector<std::uint64_t>{0};
  r = export_pdf_guarded(t.d, *cache, only_first);
  ASSERT_TRUE(r);
  EXPECT_EQ(text_of(r->bytes).find("Cross-reference"), std::string::npos);
}

// Each link annotation of the file as "page→target" (pages from 1; a web
// link's target is its URI), page by page, read back with qpdf --json.
std::string annotation_targets(const std::string& path) {
  return run_tool("qpdf --json=2 " + path + R"( | python3 -c '
import json, sys
d = json.load(sys.stdin)
objs = {k[4:]: v.get("value") for o in d["qpdf"][1:] for k, v in o.items()}
pages = [p["object"] for p in d["pages"]]
for i, p in enumerate(pages):
    for a in objs[p].get("/Annots", []):
        dest, act = objs[a].get("/Dest"), objs[a].get("/A") or {}
        print("%d>%s" % (i + 1, pages.index(dest[0]) + 1 if dest else act.get("/URI", "?")), end=" ")
')");
}

// Buttons drawn on a parent page ("Next page", "Previous page") work on
// every page that shows them, each from the page it stands on; a page that
// leaves out its parent's items has none.
TEST(PdfLinks, ParentPageButtonsWorkOnEveryPageShowingThem) {
  TestDoc t(4);
  ASSERT_FALSE(t.d.parents.empty());
  auto button = [&](Box b, doc::ButtonActionKind kind, std::string name) {
    doc::Item it = t.item(b);
    it.name = std::move(name);
    it.extras.mut().button = doc::ButtonAction::of(kind);
    t.d.parents[0].mut().items.push_back(doc::ItemRef(std::move(it)));
  };
  button({400, 700, 560, 740}, doc::ButtonActionKind::kGoToNextPage, "Next page");
  button({40, 700, 200, 740}, doc::ButtonActionKind::kGoToPreviousPage, "Previous page");
  t.d.spreads[3].mut().pages[0].show_parent_items = false;
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, PdfOptions{});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings, std::vector<std::string>{});
  EXPECT_EQ(annotation_targets(write_temp(r->bytes, "parent-buttons.pdf")), "1>2 2>3 2>1 3>4 3>2 ");
}

// An object of several states shows one in the PDF, and the export says
// so, naming it and the state shown.
TEST(PdfLinks, ObjectStatesBeyondTheOneShownAreNamed) {
  TestDoc t(1);
  doc::Item group = t.item({36, 36, 136, 136});
  doc::Content::Group members;
  for (int k = 0; k < 2; ++k) members.items.push_back(doc::ItemRef(t.item({36, 36, 136, 136})));
  group.content.value = std::move(members);
  group.name = "Gallery";
  group.extras.mut().states = std::vector<std::string>{"Closed", "Open"};
  group.extras.mut().active_state = 1;
  t.add_item(0, std::move(group));
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, PdfOptions{});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings, (std::vector<std::string>{
                             "object states of `Gallery`: only the state shown, `Open`, is in the PDF (2 states)"}));
}

}  // namespace
}  // namespace qw::pdf
