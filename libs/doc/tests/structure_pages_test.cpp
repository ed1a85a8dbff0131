// New documents, repagination, page edits, sections and page geometry.
#include <gtest/gtest.h>

#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Makes documents from a preset, edits their pages and checks how the pages are grouped into
// spreads, where the items end up and which numbers the pages show. Most tests start from letter,
// whose pages are 612 wide, so in a facing pair the second page begins at x 612 and items are
// drawn in the coordinates of the spread. After an edit the spreads are reduced to lists of page
// numbers or page ids and compared as a whole. Page arguments are indexes from 0 through the whole
// document, while page numbers come from the sections.
Document letter(std::uint64_t pages, std::uint32_t start_number = 1, bool facing = true) {
  NewDocumentOptions o = *new_document_options_from_preset("Letter");
  o.pages = pages;
  o.start_number = start_number;
  o.facing_pages = facing;
  return new_document(o);
}

// The page numbers of each spread, in order.
std::vector<std::vector<std::uint32_t>> numbers_by_spread(const Document& doc) {
  std::vector<std::vector<std::uint32_t>> out;
  // Counts on across spreads, because section_page_number wants the page's index in the document
  // and not its place in the spread.
  std::size_t index = 0;
  for (const SpreadHandle& s : doc.spreads) {
    // The row is added before its pages, so back() is this spread's row and a spread without pages
    // would still show up as an empty one.
    out.emplace_back();
    for (std::size_t p = 0; p < s->pages.size(); ++p)
      out.back().push_back(section_page_number(doc, index++));
  }
  return out;
}

Item rect(std::uint64_t id, double x0, double y0, double x1, double y1) {
  return new_item(ItemId{id}, LayerId{1}, Shape::kRectangle,
                  geom::make_rect_path({x0, y0}, {x1, y1}));
}

TEST(StructureNewDocument, LetterHasTheExactIdOrder) {
  // Layers, pages and spreads draw their ids from one counter: layer 1, parent pages 2 and 3,
  // parent spread 4, first page 5. Anything made in a different order would shift the ids that
  // follow.
  Document doc = letter(1);
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(doc.layers[0].id, LayerId{1});
  EXPECT_EQ(doc.layers[0].name, "Layer 1");
  EXPECT_EQ(doc.layers[0].color, (Rgb8{43, 155, 255}));
  ASSERT_EQ(doc.parents.size(), 1u);
  const Spread& parent = *doc.parents[0];
  ASSERT_EQ(parent.pages.size(), 2u);
  EXPECT_EQ(parent.pages[0].id, 2u);
  EXPECT_EQ(parent.pages[1].id, 3u);
  EXPECT_EQ(parent.pages[0].side, PageSide::kLeft);
  EXPECT_EQ(parent.pages[1].x, 612);
  EXPECT_EQ(parent.id, 4u);
  EXPECT_EQ(parent.parent->prefix, "A");
  EXPECT_EQ(parent.parent->name, "Parent");
  ASSERT_EQ(doc.spreads.size(), 1u);
  const Spread& spread = *doc.spreads[0];
  ASSERT_EQ(spread.pages.size(), 1u);
  EXPECT_EQ(spread.pages[0].id, 5u);
  // A page names its parent by the id of the parent spread, not by an index into the list of
  // parents.
  EXPECT_EQ(spread.pages[0].parent, std::optional<std::uint64_t>{4});
  EXPECT_EQ(spread.pages[0].side, PageSide::kRight);
  // The page is a right page but stands alone in its spread, so it starts at 0 and not at 612.
  EXPECT_EQ(spread.pages[0].x, 0);
  EXPECT_EQ(spread.id, 7u);
  // The counter holds the last id given, here that of the spread.
  EXPECT_EQ(doc.next_id, 7u);
  EXPECT_EQ(doc.sections, (std::vector<Section>{Section{0, 1u, NumberStyle::kArabic, "", "", false}}));
  EXPECT_FALSE(doc.settings.glyph_fallback);
  EXPECT_EQ(doc.settings.blend_space, BlendSpace::kCmyk);
  ASSERT_FALSE(doc.swatches.empty());
  EXPECT_EQ(doc.swatches[0].name, "[None]");
  EXPECT_EQ(doc.styles->default_text_frame, "[Basic Text Frame]");
}

TEST(StructureNewDocument, OptionsAreClampedAndPresetsFoldAsciiCase) {
  NewDocumentOptions o;
  // Zero pages, columns or start number would leave a document with nothing to show or count from,
  // so each of them is raised to 1.
  o.pages = 0;
  o.columns = 0;
  o.start_number = 0;
  Document doc = new_document(o);
  EXPECT_EQ(total_pages(doc), 1u);
  EXPECT_EQ(doc.spreads[0]->pages[0].columns.count, 1u);
  EXPECT_EQ(doc.sections[0].start_number, std::optional<std::uint32_t>{1});

  EXPECT_TRUE(new_document_options_from_preset("letter"));
  EXPECT_TRUE(new_document_options_from_preset("LETTER"));
  // Only the case is folded. A trailing space is not trimmed and makes the name unknown.
  EXPECT_FALSE(new_document_options_from_preset("Letter "));
  auto web = new_document_options_from_preset("web 1920 \u00d7 1080");
  ASSERT_TRUE(web);
  EXPECT_FALSE(web->facing_pages);
  Document wdoc = new_document(*web);
  EXPECT_EQ(wdoc.settings.blend_space, BlendSpace::kRgb);
  // Without facing pages the parent needs a single page, where the Letter parent has a left and a
  // right one.
  EXPECT_EQ(wdoc.parents[0]->pages.size(), 1u);
  // A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595.276 points, which the tolerance of 0.005
  // lets pass for 595.28.
  EXPECT_NEAR(new_document_options_from_preset("A4")->page_width, 595.28, 0.005);
}

TEST(StructureNewDocument, PrimaryTextFramesShareOneStory) {
  NewDocumentOptions o;
  o.pages = 3;
  o.columns = 2;
  o.primary_text_frame = true;
  Document doc = new_document(o);
  ASSERT_EQ(doc.stories.size(), 1u);
  const Story& story = *doc.stories.begin()->second;
  // One frame for each page, all threaded through the same story, so text can run on from page to
  // page. The column count goes to the frames' options.
  EXPECT_EQ(story.frames.size(), 3u);
  EXPECT_EQ(doc.settings.primary_story, std::optional{doc.stories.begin()->first});
  for (std::uint64_t frame : story.frames) {
    auto item = item_by_id(doc, ItemId{frame});
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)->content.text()->story, doc.stories.begin()->first);
    EXPECT_EQ((*item)->content.text()->options->columns, 2u);
  }
}

TEST(StructureRepaginate, FacingPagesGroupByPageNumber) {
  using Spreads = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(numbers_by_spread(letter(5)), (Spreads{{1}, {2, 3}, {4, 5}}));
  // Odd numbers are right pages and even ones left. Starting at 2, the first page is a left page
  // and pairs at once, where starting at 1 leaves the first page alone. The grouping follows the
  // number shown, not the index.
  EXPECT_EQ(numbers_by_spread(letter(5, 2)), (Spreads{{2, 3}, {4, 5}, {6}}));
  EXPECT_EQ(numbers_by_spread(letter(3, 1, false)), (Spreads{{1}, {2}, {3}}));
  Document doc = letter(5);
  const Spread& pair = *doc.spreads[1];
  EXPECT_EQ(pair.pages[0].side, PageSide::kLeft);
  EXPECT_EQ(pair.pages[1].side, PageSide::kRight);
  EXPECT_EQ(pair.pages[1].x, 612);
}

TEST(StructureRepaginate, RightToLeftPairReadsRightPageFirst) {
  Document doc = letter(3);
  doc.settings.right_to_left_binding = true;
  // Setting the flag changes no spread by itself. The sides and positions are worked out again
  // here.
  repaginate_spreads(doc);
  const Spread& pair = *doc.spreads[1];
  ASSERT_EQ(pair.pages.size(), 2u);
  // The list of pages stays in reading order, so with this binding x falls from 612 to 0 along it.
  // Code that takes pages[0] for the leftmost page would be wrong here.
  EXPECT_EQ(pair.pages[0].side, PageSide::kRight);  // page 2
  EXPECT_EQ(pair.pages[0].x, 612);
  EXPECT_EQ(pair.pages[1].x, 0);
}

TEST(StructureRepaginate, ItemsStayOnTheirPages) {
  Document doc = letter(3);
  // Page 3 is the right page of the second spread, at x 612.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(100, 700, 10, 720, 20)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(101, -50, 10, -40, 20)));
  // Each page now gets its own spread, so the pair comes apart and its items have to be shared out
  // between the two pages.
  doc.settings.facing_pages = false;
  repaginate_spreads(doc);
  ASSERT_EQ(doc.spreads.size(), 3u);
  ASSERT_EQ(doc.spreads[2]->items.size(), 1u);
  EXPECT_EQ(doc.spreads[2]->items[0]->id, ItemId{100});
  // Page 3 moved from x 612 to x 0 in its new spread, and the item moved with it: 700 - 612 = 88.
  EXPECT_EQ(item_bounds(*doc.spreads[2]->items[0]).x0, 88);
  // Left of every page: the leftmost page takes it.
  ASSERT_EQ(doc.spreads[1]->items.size(), 1u);
  EXPECT_EQ(doc.spreads[1]->items[0]->id, ItemId{101});
}

// The page ids of each spread, in order.
std::vector<std::vector<std::uint64_t>> ids_by_spread(const Document& doc) {
  // Ids and not numbers, because a page keeps its id when an edit gives it another number.
  std::vector<std::vector<std::uint64_t>> out;
  for (const SpreadHandle& s : doc.spreads) {
    out.emplace_back();
    for (const Page& p : s->pages) out.back().push_back(p.id);
  }
  return out;
}

// A spread that keeps its pages together splits the loose pages into two
// runs: none pairs across it, so no page (and no item) changes sides.
TEST(StructureRepaginate, PairingStartsAfreshBehindAKeptSpread) {
  using Ids = std::vector<std::vector<std::uint64_t>>;
  Document doc = letter(5);
  const Ids before = ids_by_spread(doc);  // [1], [2, 3], [4, 5]
  const std::uint64_t p1 = before[0][0], p2 = before[1][0], p3 = before[1][1], p4 = before[2][0],
                      p5 = before[2][1];
  // Page 5 joins the spread of pages 2 and 3, which then keeps its pages.
  ASSERT_TRUE(move_page_to_spread(doc, 4, 1));
  // Spread 2 holds page 4 alone by now. The item marks that page, so a later regrouping that moved
  // the page or its contents would show.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(2), rect(900, 100, 100, 300, 200)));
  EXPECT_EQ(ids_by_spread(doc), (Ids{{p1}, {p2, p3, p5}, {p4}}));

  // Nothing has changed since the move, so pairing again must give the same spreads.
  repaginate_spreads(doc);
  EXPECT_EQ(ids_by_spread(doc), (Ids{{p1}, {p2, p3, p5}, {p4}}));

  // A page added at the end pairs with nothing in front of the kept spread.
  auto added = insert_pages(doc, 4, 1, std::nullopt);
  ASSERT_TRUE(added);
  EXPECT_EQ(ids_by_spread(doc), (Ids{{p1}, {p2, p3, p5}, {p4}, {added->front()}}));
  // The item stays on the page it was drawn on.
  ASSERT_EQ(doc.spreads[2]->items.size(), 1u);
  EXPECT_EQ(doc.spreads[2]->items[0]->id, ItemId{900});

  // A move that changes nothing leaves every page where it was.
  const Ids settled = ids_by_spread(doc);
  ASSERT_TRUE(move_page(doc, 0, 0));
  EXPECT_EQ(ids_by_spread(doc), settled);
}

// A spread's last page, moved to another spread, takes the spread's
// pasteboard items with it, where they were removed with the spread.
TEST(StructurePages, ALastPageMovedTakesItsSpreadsPasteboardItems) {
  Document doc = letter(3);  // [1], [2, 3]
  // This item lies wholly to the left of the page, while 901 lies on it. Both belong to the spread
  // that is about to lose its last page.
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(900, -200, 100, -100, 200)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(901, 100, 100, 200, 200)));
  ASSERT_TRUE(move_page_to_spread(doc, 0, 1));
  // The emptied spread is gone, so the target that was spread 1 is now spread 0.
  ASSERT_EQ(doc.spreads.size(), 1u);
  std::vector<std::uint64_t> ids;
  for (const ItemRef& item : doc.spreads[0]->items) ids.push_back(item->id.value);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{900, 901}));
}

TEST(StructurePages, DeletingRefusesToEmptyTheDocument) {
  Document doc = letter(2);
  EXPECT_EQ(delete_pages(doc, {0, 1}).error().text(), "a document needs at least one page");
  // The limit compares the number of indexes given with the number of pages. A repeated index, or
  // one past the end as in the next line, counts as well, so two entries are refused in a document
  // of two pages.
  EXPECT_EQ(delete_pages(doc, {1, 1}).error().text(), "a document needs at least one page");
  EXPECT_EQ(delete_pages(doc, {1, 7}).error().text(), "a document needs at least one page");
  Document three = letter(3);
  // Two entries are fewer than three pages, so the call goes through. Index 7 has no page and is
  // passed over, which leaves two pages.
  EXPECT_TRUE(delete_pages(three, {1, 7}));
  EXPECT_EQ(total_pages(three), 2u);
}

TEST(StructurePages, DeletingAPageRemovesItsItemsAndMovesTheRest) {
  Document doc = letter(3);
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(100, 10, 10, 20, 20)));
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(1), rect(101, 700, 10, 720, 20)));
  // Index 1 is the left page of the pair and holds item 100. Item 101 is on the right page at x
  // 612 and must survive.
  ASSERT_TRUE(delete_pages(doc, {1}));
  EXPECT_FALSE(locate_item_by_id(doc, ItemId{100}));
  auto loc = locate_item_by_id(doc, ItemId{101});
  ASSERT_TRUE(loc);
  // The page that was 3 is now 2, a left page alone in its spread.
  EXPECT_EQ(loc->spread.index, 1u);
  // The remaining page now starts at 0, so the item goes from 700 to 700 - 612 = 88.
  EXPECT_EQ(item_bounds(**item_by_id(doc, ItemId{101})).x0, 88);
}

TEST(StructurePages, InsertingTakesTheTemplateAndMovesItems) {
  Document doc = letter(1);
  // Margins that differ from the preset's, so that it shows whether the new pages were copied from
  // this one.
  doc.spreads[0].mut().pages[0].margins = {10, 10, 10, 10};
  // Without an index to insert after, the new pages go in front of the first. The last argument is
  // the parent, and leaving it out gives pages without one, even though the page they are modelled
  // on has one.
  auto ids = insert_pages(doc, std::nullopt, 2, std::nullopt);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->size(), 2u);
  EXPECT_EQ(total_pages(doc), 3u);
  EXPECT_EQ(page_at(doc, 0)->id, (*ids)[0]);
  EXPECT_EQ(page_at(doc, 0)->margins, (Margins{10, 10, 10, 10}));
  EXPECT_FALSE(page_at(doc, 0)->parent);
  // Asking for no pages succeeds with an empty list.
  auto none = insert_pages(doc, 0, 0, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(StructurePages, InsertingIntoAKeptSpreadShiftsItsItems) {
  Document doc = letter(3, 1, false);
  doc.settings.facing_pages = false;
  ASSERT_TRUE(move_page_to_spread(doc, 1, 0));  // spread 0 now keeps pages 0 and 1
  ASSERT_TRUE(add_item_to_spread(doc, SpreadRef::doc(0), rect(100, 700, 10, 720, 20)));
  ASSERT_TRUE(insert_pages(doc, 0, 1, std::nullopt));
  ASSERT_EQ(doc.spreads[0]->pages.size(), 3u);
  // The item is on the spread's second page. The new page goes in before that one and is 612 wide,
  // so the item shifts right by as much as its page does.
  EXPECT_EQ(item_bounds(**item_by_id(doc, ItemId{100})).x0, 700 + 612);
}

TEST(StructurePages, ASpreadHoldsAtMostTenPages) {
  Document doc = letter(12, 1, false);
  // The size of spread 0 is also the index of the first page behind it, so each round pulls in the
  // next page. Nine rounds bring it from 1 page to 10.
  for (int i = 0; i < 9; ++i)
    ASSERT_TRUE(move_page_to_spread(doc, doc.spreads[0]->pages.size(), 0)) << i;
  EXPECT_EQ(doc.spreads[0]->pages.size(), 10u);
  // A spread that was put together by hand is marked so that repaginating does not take it apart.
  EXPECT_FALSE(doc.spreads[0]->allow_shuffle);
  EXPECT_EQ(move_page_to_spread(doc, 10, 0).error().text(), "a spread holds at most 10 pages");
  // Three spreads are left, the full one and two single pages, so 3 is the first index past the
  // end.
  EXPECT_EQ(move_page_to_spread(doc, 10, 3).error().text(), "no spread 3");
  EXPECT_EQ(move_page_to_spread(doc, 99, 0).error().text(), "no such page 99");
}

TEST(StructurePages, MovingAndApplyingParents) {
  Document doc = letter(4);
  std::uint64_t third = page_at(doc, 2)->id;
  ASSERT_TRUE(move_page(doc, 2, 0));
  EXPECT_EQ(page_at(doc, 0)->id, third);
  EXPECT_EQ(move_page(doc, 0, 9).error().text(), "no such page 9");
  // Parents are looked up by the id of their spread, and 99 is no such id.
  EXPECT_EQ(apply_parent_to_pages(doc, {0}, 99).error().text(), "no parent 99");
  ASSERT_TRUE(apply_parent_to_pages(doc, {0, 1}, std::nullopt));
  EXPECT_FALSE(page_at(doc, 1)->parent);
  EXPECT_EQ(apply_parent_to_pages(doc, {2, 8}, doc.parents[0]->id).error().text(), "no such page 8");
  EXPECT_EQ(page_at(doc, 2)->parent, std::optional{doc.parents[0]->id});
  // A right page shows the parent's right page.
  EXPECT_EQ(parent_page_of_page(doc, 2), (std::optional<std::pair<std::size_t, std::size_t>>{{0, 1}}));
}

// A spread that keeps its pages together moves as a whole, and moving to or
// from a page inside it ends in a result.
TEST(StructurePages, MovingAroundAKeptSpread) {
  Document doc = letter(5, 1, false);
  ASSERT_TRUE(move_page_to_spread(doc, 2, 1));  // spread 1 keeps pages 1 and 2
  // The ids are noted before the moves, since the indexes of the pages change with them.
  std::uint64_t kept_first = page_at(doc, 1)->id, kept_second = page_at(doc, 2)->id;
  // Index 2 is the second page of the kept spread. The spread moves as one block, so no page may
  // be lost or doubled on the way.
  ASSERT_TRUE(move_page(doc, 2, 4));
  EXPECT_EQ(total_pages(doc), 5u);
  ASSERT_TRUE(move_page(doc, 4, 0));
  EXPECT_EQ(total_pages(doc), 5u);
  std::vector<std::uint64_t> order;
  for (std::size_t i = 0; i < 5; ++i) order.push_back(page_at(doc, i)->id);
  auto first = std::find(order.begin(), order.end(), kept_first);
  ASSERT_NE(first, order.end());
  // The kept pair could have been split with its first page at the very end. This guards the read
  // of the next entry below.
  ASSERT_NE(first + 1, order.end());
  EXPECT_EQ(*(first + 1), kept_second);
}

TEST(StructurePages, NextParentPrefix) {
  Document doc = letter(1);
  EXPECT_EQ(next_parent_prefix(doc), "B");
  add_parent_spread(doc, "C", "Other", 1, 12, {});
  // The first free letter is given, not the one after the last: with A and C taken it is still B.
  EXPECT_EQ(next_parent_prefix(doc), "B");
  Document none = letter(1);
  none.parents.clear();
  EXPECT_EQ(next_parent_prefix(none), "A");
}

// Sections start at page indexes; page edits must carry them with their
// pages, or numbering and prefixes land on other pages.
TEST(StructureSections, SectionsMoveWithTheirPages) {
  Document doc = letter(6, 1, false);
  // The section starts at page index 4 and counts from 1 in lower roman numerals with the prefix
  // A-, so its first page reads A-i for as long as the start follows its page.
  doc.sections.push_back(Section{4, 1u, NumberStyle::kLowerRoman, "A-", "", true});
  std::uint64_t start_page = page_at(doc, 4)->id;

  ASSERT_TRUE(insert_pages(doc, 1, 2, std::nullopt));
  // Two pages went in after index 1, ahead of the section, so its start goes from 4 to 6. Deleting
  // two pages in front of it below takes it back to 4.
  EXPECT_EQ(doc.sections[1].start, 6u);
  EXPECT_EQ(page_at(doc, 6)->id, start_page);
  EXPECT_EQ(format_page_number(doc, 6), "A-i");

  ASSERT_TRUE(delete_pages(doc, {0, 1}));
  EXPECT_EQ(doc.sections[1].start, 4u);
  EXPECT_EQ(format_page_number(doc, 4), "A-i");

  ASSERT_TRUE(move_page(doc, 4, 0));
  EXPECT_EQ(page_at(doc, 0)->id, start_page);
  EXPECT_EQ(doc.sections[0].start, 0u);  // the first section stays at the first page
  // Both sections now start at 0. The later one in the list wins, so the first page still reads
  // A-i.
  EXPECT_EQ(doc.sections[1].start, 0u);
  EXPECT_EQ(format_page_number(doc, 0), "A-i");

  // A section whose start page is deleted goes; the first one stays.
  Document other = letter(4, 1, false);
  other.sections.push_back(Section{2, 5u, NumberStyle::kArabic, "", "", false});
  // The page behind moves up to index 2, but the section is not handed on to it.
  ASSERT_TRUE(delete_pages(other, {2}));
  ASSERT_EQ(other.sections.size(), 1u);
  EXPECT_EQ(other.sections[0].start, 0u);
}

TEST(StructureSections, PageNumbers) {
  Document doc = letter(8, 1, false);
  // A section without a start number carries on from the one before: index 4 is still page 5.
  doc.sections.push_back(Section{4, std::nullopt, NumberStyle::kArabic, "", "", false});
  EXPECT_EQ(section_page_number(doc, 4), 5u);
  EXPECT_EQ(section_page_number(doc, 6), 7u);
  doc.sections[1] = Section{4, 1u, NumberStyle::kLowerRoman, "A-", "", true};
  // Index 5 is the second page of the section that starts at 4 with number 1, so it is number 2,
  // ii in roman.
  EXPECT_EQ(format_page_number(doc, 5), "A-ii");
  doc.sections.push_back(Section{3, 10u, NumberStyle::kArabic, "", "", false});
  // These sections are added behind one that starts later and share a start, so the lookup may not
  // count on a sorted list. Of the two that start at 3, the last one decides.
  doc.sections.push_back(Section{3, 20u, NumberStyle::kArabic, "", "", false});
  EXPECT_EQ(section_page_number(doc, 3), 20u);
  // With no section at all, pages count from 1 in arabic numerals, so index 2 is page 3.
  doc.sections.clear();
  EXPECT_EQ(format_page_number(doc, 2), "3");
}

TEST(StructureGeometry, PageColumns) {
  Page page;
  page.width = 612;
  page.height = 792;
  page.margins = {36, 36, 36, 36};
  page.columns = {3, 12, std::nullopt};
  ColumnBoxes c = page_columns(page);
  // Margins leave 612 - 72 = 540, two gaps of 12 leave 516, and a third of that is 172. Each
  // column starts one width and one gap after the last: 36 + 184 = 220, then 404.
  EXPECT_EQ(c.width, 172);
  ASSERT_EQ(c.columns.size(), 3u);
  EXPECT_EQ(c.columns[1].x0, 220);
  EXPECT_EQ(c.columns[2].x0, 404);
  // The column count is held between 1 and 216, whatever the page asks for.
  page.columns.count = 300;
  EXPECT_EQ(page_columns(page).columns.size(), 216u);
  page.columns.count = 0;
  EXPECT_EQ(page_columns(page).columns.size(), 1u);
  page.margins = {36, 36, 400, 400};
  page.columns.count = 2;
  // The two margins of 400 are more than the page's width of 612 together, and the width stops at
  // 0 instead of turning negative.
  EXPECT_EQ(page_columns(page).width, 0);

  std::vector<ItemRef> items{ItemRef(rect(1, 0, 0, 10, 10)), ItemRef(rect(2, 90, 0, 110, 10))};
  // The centre of an item decides, not its overlap. Item 1 has its centre at 5 and is inside. Item
  // 2 overlaps the band from 90 to 100, but its centre is at 100, and the end of the band is not
  // part of it.
  auto [in, out] = partition_items_by_band(items, 0, 100);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(out[0]->id, ItemId{2});  // centre exactly on the band's end
}

}  // namespace
}  // namespace qw::doc
