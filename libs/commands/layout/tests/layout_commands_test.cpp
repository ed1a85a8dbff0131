// The page, page-size, section and layer rows through the engine's entry
// point, on small documents made here.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Each row runs on a new five-page document. A document of five can take 9994 more (5 + 9994 =
// 9999), so 9995 is the first count over the limit.
TEST(PagesInsert, CountsAfterAndParents) {
  struct Case {
    const char* params;
    // Holds the reply as JSON text or the error message. `run` hands both back as one string, so a
    // single comparison covers success and refusal.
    const char* result;
  };
  // With null parameters the count falls back to 1, giving 5 + 1 = 6 pages. An `after` of 100, far
  // past the last page, is accepted and both pages still go in.
  const Case cases[] = {
      {R"({"count": 3, "after": 0})", R"({"pages":3,"total":8})"},
      {R"({"count": 9994})", R"({"pages":9994,"total":9999})"},
      // A document holds at most 9999 pages, however many calls insert them.
      {R"({"count": 9995})",
       "invalid parameters for `layout.pages.insert`: the document has 5 pages and holds at most 9999: 9995 more is "
       "too many"},
      // None, or more than one call inserts, is refused by name: 0 inserted
      // one page and 2147483648 quietly 9999.
      {R"({"count": 0})", "invalid parameters for `layout.pages.insert`: `count` must be from 1 to 9999, not 0"},
      {R"({"count": 2147483648})",
       "invalid parameters for `layout.pages.insert`: `count` must be from 1 to 9999, not 2147483648"},
      {R"({"count": -2})", "invalid parameters for `layout.pages.insert`: `count` must be a non-negative integer"},
      {R"({"count": 2.5})", "invalid parameters for `layout.pages.insert`: `count` must be a non-negative integer"},
      {R"({"count": "4"})", "invalid parameters for `layout.pages.insert`: `count` must be a non-negative integer"},
      {R"({"after": 100, "count": 2})", R"({"pages":2,"total":7})"},
      {R"(null)", R"({"pages":1,"total":6})"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, because an insert that succeeds would change the page total the
    // next row counts from.
    Fixture f;
    EXPECT_EQ(f.run("layout.pages.insert", c.params), c.result) << c.params;
  }
}

TEST(PagesInsert, PlacesThePagesAndResolvesTheParent) {
  Fixture f;
  // Taken from the front of the list, since an insert that gives no `parent` must pick the first
  // one.
  const std::uint64_t parent = f.doc().parents.front()->id;
  // Read before the insert, which moves `next_id` on. `next_id` is the last id handed out, so the
  // two new pages take the next two ids in page order.
  const std::uint64_t first_id = f.doc().next_id + 1;
  // `after` is a zero-based page index here: 0 puts the new pages behind the first page, at
  // indices 1 and 2.
  ASSERT_EQ(f.run("layout.pages.insert", R"({"count": 2, "after": 0})"), R"({"pages":2,"total":7})");
  EXPECT_EQ(doc::page_at(f.doc(), 1)->id, first_id);
  EXPECT_EQ(doc::page_at(f.doc(), 2)->id, first_id + 1);
  EXPECT_EQ(doc::page_at(f.doc(), 1)->parent, parent);  // the first parent by default

  struct Case {
    const char* parent;
    bool has_parent;
  };
  // A prefix and a full name both find the parent. The text "[None]" and a JSON null both leave
  // the page without one, while a number such as 7 still gives a page with a parent.
  const Case cases[] = {{R"("A")", true}, {R"("A-Parent")", true}, {R"("[None]")", false},
                        {R"(null)", false}, {R"(7)", true}};
  // One page to begin with, so the inserted page is the one at index 1. The doubled braces in the
  // format string come out as the single braces of the JSON object.
  for (const Case& c : cases) {
    Fixture g(1);
    ASSERT_EQ(g.run("layout.pages.insert", fmt::format(R"({{"parent": {}}})", c.parent)), R"({"pages":1,"total":2})");
    EXPECT_EQ(doc::page_at(g.doc(), 1)->parent.has_value(), c.has_parent) << c.parent;
  }
  // A name that names no parent is refused, not read as [None].
  for (std::string_view name : {"a", "B"}) {
    // The existing parent has the prefix `A`, so `a` shows that case counts and `B` that an unused
    // prefix isn't taken for no parent.
    Fixture g(1);
    EXPECT_EQ(g.run("layout.pages.insert", fmt::format(R"({{"parent": "{}"}})", name)),
              fmt::format("invalid parameters for `layout.pages.insert`: `parent`: no parent page `{}` (a prefix such as "
                          "\"A\", a full name such as \"A-Parent\", or \"[None]\")",
                          name));
    EXPECT_EQ(doc::total_pages(g.doc()), 1u);
  }
}

// The limit of ten belongs to a spread, not to the document. It comes into play once shuffling is
// off and inserted pages have to stay in the spread they land in.
TEST(PagesInsert, ASpreadThatKeepsItsPagesRefusesAnEleventhPage) {
  Fixture f(1);
  ASSERT_EQ(f.run("layout.pages.insert", R"({"count": 8})"), R"({"pages":8,"total":9})");
  // Gather every page into one spread that keeps its pages together.
  f.edit([](doc::Document& d) {
    // Spreads are read through `->` and changed through `mut()`, so the target is opened for
    // writing once and the others are only read.
    doc::Spread& s = d.spreads[0].mut();
    // Starts at 1 because spread 0 is the destination. The pages have to be copied before the
    // resize below drops the spreads that hold them.
    for (std::size_t i = 1; i < d.spreads.size(); ++i)
      for (const doc::Page& p : d.spreads[i]->pages) s.pages.push_back(p);
    // With shuffling allowed, a command may spread the pages out again, and the spread would not
    // fill up to its limit.
    s.allow_shuffle = false;
    d.spreads.resize(1);
    // The gathered pages still carry the positions they had in their own spreads, so they are laid
    // out side by side anew.
    doc::layout_page_positions(s.pages);
  });
  ASSERT_EQ(f.doc().spreads[0]->pages.size(), 9u);
  // The generation serves as a mark of change: if it is the same after a refused command, no edit
  // was recorded.
  const auto generation = f.slot().generation;
  // 9 + 2 = 11 is over the limit. The call is refused as a whole, so not even the one page that
  // would fit goes in.
  EXPECT_EQ(f.run("layout.pages.insert", R"({"count": 2, "after": 3})"), "a spread holds at most 10 pages");
  EXPECT_EQ(f.slot().generation, generation);
  EXPECT_EQ(doc::total_pages(f.doc()), 9u);
  // 9 + 1 = 10 meets the limit exactly and is allowed.
  EXPECT_EQ(f.run("layout.pages.insert", R"({"count": 1, "after": 3})"), R"({"pages":1,"total":10})");
  EXPECT_EQ(f.doc().spreads[0]->pages.size(), 10u);
}

// Covers the refusals that keep at least one page in the document, then what a deletion does to
// the objects and the selection.
TEST(PagesDelete, RefusesEveryPageAndPrunesTheSelection) {
  struct Case {
    std::uint64_t pages;
    const char* params;
    const char* result;
    // Pages remaining after the call. For a refused row this equals `pages`, because one bad index
    // stops the whole list: [1, 9] doesn't delete page 1 either.
    std::size_t left;
  };
  // Indices are zero-based. A repeated index counts twice against the page total but deletes once:
  // [0, 0] is refused with 2 pages, and with 3 it goes through and leaves 2.
  const Case cases[] = {
      {5, R"({"pages": [1]})", "null", 4},
      {5, R"({"pages": [1, 9]})",
       "invalid parameters for `layout.pages.delete`: no page at index 9 (the document has 5 pages)", 5},
      {2, R"({"pages": [0, 0]})", "a document needs at least one page", 2},
      {3, R"({"pages": [0, 0]})", "null", 2},
      {3, R"({"pages": [2, 0, 1]})", "a document needs at least one page", 3},
      {1, R"({"pages": [0]})", "a document needs at least one page", 1},
      {3, R"({"pages": "1"})", "invalid parameters for `layout.pages.delete`: `pages` must be an array", 3},
  };
  for (const Case& c : cases) {
    Fixture f(c.pages);
    const auto generation = f.slot().generation;
    EXPECT_EQ(f.run("layout.pages.delete", c.params), c.result) << c.params;
    EXPECT_EQ(doc::total_pages(f.doc()), c.left) << c.params;
    // "null" is the reply of a deletion that went through; the other results are refusals, which
    // must leave the generation as it was.
    if (std::string_view(c.result) != "null") {
      EXPECT_EQ(f.slot().generation, generation);
    }
  }

  Fixture f(3);
  const ItemId on_first = f.add_rect({10, 10, 50, 50});
  // The last argument places this rectangle on the second page, the one deleted below; the
  // rectangle above stays on the first.
  const ItemId on_second = f.add_rect({10, 10, 50, 50}, 1, std::nullopt, 1);
  // Both objects are selected, the doomed one first. The deletion must take out just that id, or
  // the selection would name an object that no longer exists.
  f.slot().selection.items = {on_second.value, on_first.value};
  ASSERT_EQ(f.run("layout.pages.delete", R"({"pages": [1]})"), "null");
  EXPECT_FALSE(doc::item_by_id(f.doc(), on_second));
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{on_first.value});
}

// A bad page, preset or anchor must be found before the document is touched, so the generation is
// compared as well as the message.
TEST(PageSize, ParameterErrorsComeBeforeAnyChange) {
  struct Case {
    const char* params;
    const char* result;
  };
  const Case cases[] = {
      {R"({"pages": []})", "invalid parameters for `layout.pageSize`: give `pages` (1-based)"},
      {R"({"pages": [0]})", "invalid parameters for `layout.pageSize`: give `pages` (1-based)"},
      {R"({"pages": [3]})", "invalid parameters for `layout.pageSize`: give `pages` (1-based)"},
      {R"({"width": 100})", "invalid parameters for `layout.pageSize`: give `pages` (1-based)"},
      {R"({"pages": [1], "preset": "B4"})", "invalid parameters for `layout.pageSize`: no preset `B4`"},
      {R"({"pages": [1], "anchor": 9})", "invalid parameters for `layout.pageSize`: `anchor`: 0\u20138"},
      {R"({"pages": [1], "anchor": -1})", "invalid parameters for `layout.pageSize`: `anchor`: 0\u20138"},
      {R"({"pages": [1], "anchor": 2.5})", "invalid parameters for `layout.pageSize`: `anchor`: 0\u20138"},
      {R"({"pages": [1], "anchor": "4"})", "invalid parameters for `layout.pageSize`: `anchor`: 0\u20138"},
  };
  for (const Case& c : cases) {
    Fixture f(2);
    const auto generation = f.slot().generation;
    EXPECT_EQ(f.run("layout.pageSize", c.params), c.result) << c.params;
    EXPECT_EQ(f.slot().generation, generation) << c.params;
  }
}

// Sizes are in points: A4 is 210 × 297 mm, and 210 / 25.4 × 72 gives 595.2755….
TEST(PageSize, PresetsAndClampedSizes) {
  struct Case {
    const char* params;
    double width, height;
  };
  const Case cases[] = {
      {R"({"pages": [2], "preset": "a4"})", 595.2755905511812, 841.8897637795277},
      {R"({"pages": [2], "preset": "A4", "width": 10})", 595.2755905511812, 841.8897637795277},
      {R"({"pages": [2], "preset": "web 1920 \u00d7 1080"})", 1920, 1080},
      {R"({"pages": [2], "width": 0.5, "anchor": null})", 1, 792},
      {R"({"pages": [2], "width": -40, "height": 1e9})", 1, 15552},
      {R"({"pages": [2, 2], "height": 300})", 612, 300},
  };
  for (const Case& c : cases) {
    Fixture f(3);
    // Pages without margins, so that the smallest sizes keep them in.
    ASSERT_EQ(f.run("layout.marginsAndColumns", R"({"margins": 0, "gutter": 0})"), "null");
    // The refusals above quote the parameter in backticks, so the key in double quotes tells a
    // successful reply from an error without fixing the page count.
    EXPECT_NE(f.run("layout.pageSize", c.params).find("\"pages\""), std::string::npos) << c.params;
    // The rows say page 2, counted from 1, which is index 1 here.
    const doc::Page* page = doc::page_at(f.doc(), 1);
    EXPECT_EQ(page->width, c.width) << c.params;
    EXPECT_EQ(page->height, c.height) << c.params;
    // The first page isn't listed in the rows, so it has to keep its width.
    EXPECT_EQ(doc::page_at(f.doc(), 0)->width, 612) << c.params;
  }
}

// The anchor is the point of the page that stays put relative to its objects while the page grows
// around it.
TEST(PageSize, AnchorsMoveThePageObjects) {
  struct Case {
    int anchor;
    // The box as x and y of one corner, then x and y of the opposite one.
    const char* box;
  };
  // The page grows by 100 × 50.
  const Case cases[] = {{0, "100 100 200 200"}, {8, "200 150 300 250"}, {4, "150 125 250 225"}};
  for (const Case& c : cases) {
    Fixture f(1);
    const ItemId id = f.add_rect({100, 100, 200, 200});
    // 612 + 100 = 712 and 792 + 50 = 842 give the growth the expected boxes are worked out from.
    ASSERT_EQ(f.run("layout.pageSize", fmt::format(R"({{"pages": [1], "width": 712, "height": 842, "anchor": {}}})",
                                                   c.anchor)),
              R"({"pages":1})");
    EXPECT_EQ(box_text(f.bounds(id)), c.box) << c.anchor;
  }
}

// Widening a page must not tear its spread apart: a left page keeps its inner edge, and pages
// further right move along.
TEST(PageSize, ALeftPageGrowsOutwardsAndLaterPagesShift) {
  Fixture f(3, true);  // page 1 alone, pages 2 and 3 a left/right spread
  ASSERT_EQ(f.doc().spreads.size(), 2u);
  const doc::Spread& spread = *f.doc().spreads[1];
  ASSERT_EQ(spread.pages[0].side, doc::PageSide::kLeft);
  ASSERT_EQ(f.run("layout.pageSize", R"({"pages": [2], "width": 712})"), R"({"pages":1})");
  // Looked up again, so that the result doesn't depend on the reference taken before the command.
  const doc::Spread& after = *f.doc().spreads[1];
  // The left page grows away from the spine: -100 + 712 = 612, so its right edge still meets the
  // right page, which stays at 612.
  EXPECT_EQ(after.pages[0].x, -100);
  EXPECT_EQ(after.pages[1].x, 612);

  // In a single spread of three pages, widening the middle one moves the
  // third page and what lies over it (and beyond it).
  Fixture g(1);
  g.edit([](doc::Document& d) {
    doc::Spread& s = d.spreads[0].mut();
    s.pages.push_back(s.pages[0]);
    s.pages.push_back(s.pages[0]);
    // The copies carry the id of the page they were made from. Each needs its own, drawn by
    // raising `next_id` first, as that id is already in use.
    s.pages[1].id = ++d.next_id;
    s.pages[2].id = ++d.next_id;
    // Puts the three pages at 0, 612 and 1224, in place of the position the copies share.
    doc::layout_page_positions(s.pages);
    s.allow_shuffle = false;
  });
  // The third page spans 1224 to 1836, so this object lies on it and the next one, at 2000, lies
  // on the pasteboard past it.
  const ItemId third = g.add_rect({1300, 10, 1400, 60});
  const ItemId beyond = g.add_rect({2000, 10, 2100, 60});
  const ItemId first = g.add_rect({10, 10, 60, 60});
  // The middle page grows by 662 - 612 = 50. The third page therefore starts at 612 + 662 = 1274,
  // and the objects from there on move by 50, while the one on the first page stays.
  ASSERT_EQ(g.run("layout.pageSize", R"({"pages": [2], "width": 662})"), R"({"pages":1})");
  EXPECT_EQ(g.doc().spreads[0]->pages[2].x, 1274);
  EXPECT_EQ(box_text(g.bounds(third)), "1350 10 1450 60");
  EXPECT_EQ(box_text(g.bounds(beyond)), "2050 10 2150 60");
  EXPECT_EQ(box_text(g.bounds(first)), "10 10 60 60");
}

// Each liquid rule answers the same doubling of the page in its own way, so the expected box shows
// which rule was applied.
TEST(PageSize, LiquidRules) {
  struct Case {
    doc::LiquidRule rule;
    // Settings of the object itself. Without them the object-based rule gives the same box as
    // scaling.
    std::optional<doc::ObjectLiquid> liquid;
    bool vertical_guide;
    const char* box;
  };
  // This object keeps both side distances: 100 on the left and 612 - 200 = 412 on the right, so it
  // stretches to 1224 - 412 = 812. Its height stays 100 and its centre moves from 150 to 300,
  // giving 250 to 350.
  doc::ObjectLiquid pinned{true, false, false, false, true, true};
  // Only the right distance of 412 is kept and the width stays 100, which gives 812 - 100 = 712
  // for the left edge.
  doc::ObjectLiquid pin_right{false, false, false, false, false, true};
  // The page doubles from 612 × 792 to 1224 × 1584; the object is 100 × 100
  // at 100, 100.
  const Case cases[] = {
      {doc::LiquidRule::kOff, std::nullopt, false, "100 100 200 200"},
      {doc::LiquidRule::kScale, std::nullopt, false, "200 200 400 400"},
      {doc::LiquidRule::kReCenter, std::nullopt, false, "406 496 506 596"},
      {doc::LiquidRule::kGuideBased, std::nullopt, false, "250 250 350 350"},
      {doc::LiquidRule::kGuideBased, std::nullopt, true, "200 250 400 350"},
      {doc::LiquidRule::kObjectBased, std::nullopt, false, "200 200 400 400"},
      {doc::LiquidRule::kObjectBased, pinned, false, "100 250 812 350"},
      {doc::LiquidRule::kObjectBased, pin_right, false, "712 250 812 350"},
  };
  // Re-centring moves the object by half the growth, 306 across and 396 down. The guide-based rule
  // without a guide keeps the size and doubles the centre, from 150 to 300.
  for (const Case& c : cases) {
    Fixture f(1);
    f.edit([&](doc::Document& d) {
      doc::Page& page = d.spreads[0].mut().pages[0];
      page.liquid = c.rule;
      // The guide at 150 crosses the object, which spans 100 to 200. A vertical guide lets the
      // width stretch, to 200 through 400, while the height stays 100.
      if (c.vertical_guide) page.guides.push_back(doc::Guide{doc::Orientation::kVertical, 150, false, false, {}, true});
    });
    const ItemId id = f.add_rect({100, 100, 200, 200}, 1, c.liquid);
    ASSERT_EQ(f.run("layout.pageSize", R"({"pages": [1], "width": 1224, "height": 1584})"), R"({"pages":1})");
    EXPECT_EQ(box_text(f.bounds(id)), c.box) << static_cast<int>(c.rule);
  }
}

// The calls build on one another in one document, so their order matters: each expected list of
// names depends on the sections left by the calls before it.
TEST(Section, StartsChangesAndRemovesSections) {
  Fixture f(6);
  EXPECT_EQ(f.run("layout.section", R"({"page": 5, "startNumber": 1, "style": "lowerRoman"})"),
            R"({"names":["1","2","3","4","i","ii"]})");
  // Only the keys given are changed; the start number and the roman style from the call before
  // remain.
  EXPECT_EQ(f.run("layout.section", R"({"page": 5, "prefix": "A-", "includePrefix": true})"),
            R"({"names":["1","2","3","4","A-i","A-ii"]})");
  // A null start number takes the section's own start away, so numbering runs on from the page
  // before: page 5 becomes v.
  EXPECT_EQ(f.run("layout.section", R"({"page": 5, "startNumber": null})"),
            R"({"names":["1","2","3","4","A-v","A-vi"]})");
  // A negative start number is held to 1, as 0 is.
  EXPECT_EQ(f.run("layout.section", R"({"page": 3, "startNumber": -2})"),
            R"({"names":["1","2","1","2","A-iii","A-iv"]})");
  // The section at page 5 has no start of its own, so it follows the restart at page 3: 1, 2, then
  // iii and iv.
  EXPECT_EQ(f.run("layout.section", R"({"page": 3, "startNumber": 0})"),
            R"({"names":["1","2","1","2","A-iii","A-iv"]})");
  ASSERT_EQ(f.doc().sections.size(), 3u);
  // Sections store the zero-based index of their first page, so the section made with page 3
  // starts at 2.
  EXPECT_EQ(f.doc().sections[1].start, 2u);
  // The document's first section can't be taken away: the call answers with the unchanged names,
  // not with the null of a removal.
  EXPECT_EQ(f.run("layout.section", R"({"page": 1, "remove": true})"),
            R"({"names":["1","2","1","2","A-iii","A-iv"]})");
  EXPECT_EQ(f.run("layout.section", R"({"page": 5, "remove": true})"), "null");
  EXPECT_EQ(f.doc().sections.size(), 2u);
  // No section starts at page 6, so there is nothing to remove. That counts as success and leaves
  // the sections alone.
  EXPECT_EQ(f.run("layout.section", R"({"page": 6, "remove": true})"), "null");
  EXPECT_EQ(f.doc().sections.size(), 2u);

  // Taken after the successful calls, so that it covers the refused ones alone.
  const auto generation = f.slot().generation;
  struct Case {
    const char* params;
    const char* error;
  };
  // Page numbers run from 1 to 6 here. A null `style` is an error, whereas a null `startNumber` is
  // a valid request.
  const Case errors[] = {
      {R"({})", "invalid parameters for `layout.section`: missing page"},
      {R"({"page": 0})", "invalid parameters for `layout.section`: no page 0"},
      {R"({"page": 7})", "invalid parameters for `layout.section`: no page 7"},
      {R"({"page": 2, "style": "roman"})", "invalid parameters for `layout.section`: "},
      {R"({"page": 2, "style": null})", "invalid parameters for `layout.section`: "},
  };
  for (const Case& c : errors) {
    const std::string got = f.run("layout.section", c.params);
    // Compared by its beginning, because the rows for `style` give only the part of the message
    // that names the command.
    EXPECT_TRUE(got.starts_with(c.error)) << c.params << " → " << got;
  }
  EXPECT_EQ(f.slot().generation, generation);
  EXPECT_EQ(f.doc().sections.size(), 2u);
}

// Follows one document through creating, changing and deleting layers, so layer counts and names
// carry over from step to step.
TEST(Layers, NewSetDeleteAndActivate) {
  Fixture f(1);
  EXPECT_EQ(f.run("layer.new", "{}"), fmt::format(R"({{"id":{}}})", f.doc().next_id + 1));
  // A layer is found by its name: none may be empty or hold a NUL.
  EXPECT_EQ(f.run("layer.new", R"({"name": ""})"), "invalid parameters for `layer.new`: `name` must not be empty");
  EXPECT_EQ(f.run("layer.new", R"({"name": "a\u0000b"})"),
            "invalid parameters for `layer.new`: `name` must not hold a NUL character");
  EXPECT_EQ(f.run("layer.new", R"({"name": "Notes"})"), fmt::format(R"({{"id":{}}})", f.doc().next_id + 1));
  ASSERT_EQ(f.run("layer.new", "{}"), fmt::format(R"({{"id":{}}})", f.doc().next_id + 1));
  const auto& layers = f.doc().layers;
  // The layer the document began with and the three that were created. The two refused names added
  // none.
  ASSERT_EQ(layers.size(), 4u);
  // New layers go in at the front. An unnamed one is numbered by its place in the count, with
  // "Notes" included, which makes this one 4 and not 3.
  EXPECT_EQ(layers[0].name, "Layer 4");
  EXPECT_EQ(layers[0].color, (doc::Rgb8{0, 0, 255}));  // entry 3, "Blue"
  EXPECT_EQ(layers[1].name, "Notes");
  // The layer created last becomes the active one.
  EXPECT_EQ(f.slot().active_layer, layers[0].id.value);
  const std::uint64_t top = layers[0].id.value;

  // A flag of another type, a colour component past 255 and a colour of
  // another form are refused by name, with nothing changed.
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "name": "Art", "visible": "no", "locked": true}})", top)),
            "invalid parameters for `layer.set`: `visible` must be true or false");
  // The refused call also held a valid name. That it wasn't applied shows that the parameters are
  // checked before the first one is written.
  EXPECT_EQ(f.doc().layers[0].name, "Layer 4");
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "name": ""}})", top)),
            "invalid parameters for `layer.set`: `name` must not be empty");
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "color": [0, 300, 0], "name": "Art"}})", top)),
            "invalid parameters for `layer.set`: `color[1]` must be from 0 to 255, not 300");
  EXPECT_EQ(f.doc().layers[0].name, "Layer 4");
  const struct {
    const char* color;
    const char* error;
  } colors[] = {
      {"[1, 2]", "invalid length 2, expected an array of length 3"},
      {"[1, 2, 3, 4]", "invalid length 4, expected fewer elements in array"},
      {"\"red\"", "invalid type: string \"red\", expected an array of length 3"},
      {"{\"r\": 1}", "invalid type: map, expected an array of length 3"},
      {"[1.0, 2, 3]", "invalid type: floating point `1.0`, expected u8"},
      {"[1, 2, 3.5]", "invalid type: floating point `3.5`, expected u8"},
  };
  // Each bad colour comes with a valid name and lock flag, so a partly applied call would show up
  // in the checks below.
  for (const auto& c : colors) {
    EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "color": {}, "name": "Art", "locked": true}})", top, c.color)),
              fmt::format("invalid parameters for `layer.set`: `color`: {}", c.error));
    EXPECT_EQ(f.doc().layers[0].color, (doc::Rgb8{0, 0, 255})) << c.color;
    EXPECT_EQ(f.doc().layers[0].name, "Layer 4");
    EXPECT_FALSE(f.doc().layers[0].locked);
  }
  // Given alone, the colour changes without the other settings having to be repeated.
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "color": [1, 2, 3]}})", top)), "null");
  EXPECT_EQ(f.doc().layers[0].color, (doc::Rgb8{1, 2, 3}));
  EXPECT_EQ(f.run("layer.set", R"({"id": 999})"), "invalid parameters for `layer.set`: no such layer");

  // Deleting the active layer takes its objects along and leaves an
  // existing layer active; the selection is emptied.
  const ItemId on_top = f.add_rect({10, 10, 20, 20}, top);
  const ItemId on_first = f.add_rect({30, 10, 40, 20}, 1);
  // The selected object is on a layer that survives, so the empty selection below means it was
  // cleared outright. Deleting pages, by contrast, drops only the ids that are gone.
  f.slot().selection.items = {on_first.value};
  EXPECT_EQ(f.run("layer.delete", fmt::format(R"({{"id": {}}})", top)), "null");
  EXPECT_FALSE(doc::item_by_id(f.doc(), on_top));
  EXPECT_TRUE(doc::item_by_id(f.doc(), on_first));
  EXPECT_TRUE(f.slot().selection.items.empty());
  EXPECT_EQ(f.doc().layers.size(), 3u);
  // The front layer of those left takes over, so the active id doesn't point at the deleted layer.
  EXPECT_EQ(f.slot().active_layer, f.doc().layers.front().id.value);

  EXPECT_EQ(f.run("layer.activate", R"({"id": 1})"), "null");
  EXPECT_EQ(f.slot().active_layer, 1u);
  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("layer.activate", R"({"id": 999})"), "invalid parameters for `layer.activate`: no such layer");
  EXPECT_EQ(f.slot().active_layer, 1u);
  EXPECT_EQ(f.slot().generation, generation);
  // An unknown id is refused by name and deletes nothing.
  EXPECT_EQ(f.run("layer.delete", R"({"id": 999})"), "invalid parameters for `layer.delete`: no such layer");
  EXPECT_EQ(f.doc().layers.size(), 3u);

  // With a single layer the layer count is checked before the id, so the unknown 999 gets the same
  // message as the real layer 1.
  Fixture one(1);
  EXPECT_EQ(one.run("layer.delete", R"({"id": 999})"),
            "invalid parameters for `layer.delete`: a document needs at least one layer");
  EXPECT_EQ(one.run("layer.delete", R"({"id": 1})"),
            "invalid parameters for `layer.delete`: a document needs at least one layer");
}

// `from` is looked for before `to`, so a call with neither names `from`. Both are zero-based, and
// a refusal leaves the generation alone.
TEST(PagesMove, MissingIndicesAndRange) {
  struct Case {
    const char* params;
    const char* result;
  };
  const Case cases[] = {
      {R"({})", "invalid parameters for `layout.pages.move`: missing from"},
      {R"({"to": 1})", "invalid parameters for `layout.pages.move`: missing from"},
      {R"({"from": 1})", "invalid parameters for `layout.pages.move`: missing to"},
      {R"({"from": 1, "to": 7})", "no such page 7"},
      {R"({"from": 2, "to": 2})", "null"},
  };
  for (const Case& c : cases) {
    Fixture f(5);
    const auto generation = f.slot().generation;
    EXPECT_EQ(f.run("layout.pages.move", c.params), c.result) << c.params;
    // A move that succeeds counts as one change, even from 2 to 2 where the page order stays the
    // same.
    EXPECT_EQ(f.slot().generation, generation + (std::string_view(c.result) == "null" ? 1 : 0)) << c.params;
  }
  Fixture f(5);
  // The page is followed by its id, because its index is what the move changes.
  const std::uint64_t last = doc::page_at(f.doc(), 4)->id;
  ASSERT_EQ(f.run("layout.pages.move", R"({"from": 4, "to": 0})"), "null");
  EXPECT_EQ(doc::page_at(f.doc(), 0)->id, last);
}

// New parents are added at the end of the list, and the later lookups by position rely on that.
TEST(Parents, NewParentsAndApplyingThem) {
  Fixture f(3, true);
  const std::uint64_t a = f.doc().parents.front()->id;
  const std::string c = f.run("layout.parents.new", R"({"prefix": "C", "name": "Chapter"})");
  EXPECT_EQ(c, fmt::format(R"({{"id":{},"prefix":"C"}})", f.doc().parents.back()->id));
  // A and C taken: the next free letter is B; facing pages give two pages.
  const std::string b = f.run("layout.parents.new", "{}");
  EXPECT_EQ(b, fmt::format(R"({{"id":{},"prefix":"B"}})", f.doc().parents.back()->id));
  EXPECT_EQ(f.doc().parents.back()->parent->name, "Parent");
  EXPECT_EQ(f.doc().parents.back()->pages.size(), 2u);
  // The order is now A, C, B, so index 1 is the parent made with the prefix C.
  const std::uint64_t chapter = f.doc().parents[1]->id;

  // Page indices are zero-based: the first and third pages change, and the second must keep the
  // parent it had.
  EXPECT_EQ(f.run("layout.pages.applyParent", R"({"pages": [0, 2], "parent": "C-Chapter"})"), "null");
  EXPECT_EQ(doc::page_at(f.doc(), 0)->parent, chapter);
  EXPECT_EQ(doc::page_at(f.doc(), 1)->parent, a);
  EXPECT_EQ(doc::page_at(f.doc(), 2)->parent, chapter);
  // Leaving `parent` out is an error, while an explicit null below takes the parent away. The two
  // must not be treated alike.
  EXPECT_EQ(f.run("layout.pages.applyParent", R"({"pages": [2]})"),
            "invalid parameters for `layout.pages.applyParent`: missing `parent`");
  EXPECT_EQ(doc::page_at(f.doc(), 2)->parent, chapter);
  EXPECT_EQ(f.run("layout.pages.applyParent", R"({"pages": [2], "parent": null})"), "null");
  EXPECT_EQ(doc::page_at(f.doc(), 2)->parent, std::nullopt);
  EXPECT_EQ(f.run("layout.pages.applyParent", R"({"pages": [3], "parent": "A"})"), "no such page 3");
}

// Here `page` counts from 1 but `spread` from 0, so both ways of counting appear in one call.
TEST(Spreads, ToSpreadAndShuffle) {
  struct Case {
    const char* params;
    const char* result;
  };
  // The message for page 9 names its zero-based index, 8. In the last row page 2 joins the first
  // spread and its own, now empty, goes away: 3 spreads become 2.
  const Case cases[] = {
      {R"({"spread": 0})", "invalid parameters for `layout.pages.toSpread`: missing page"},
      {R"({"page": 0, "spread": 0})", "no such page 0"},
      {R"({"page": 2})", "invalid parameters for `layout.pages.toSpread`: missing spread"},
      {R"({"page": 9, "spread": 0})", "no such page 8"},
      {R"({"page": 2, "spread": 7})", "no spread 7"},
      {R"({"page": 2, "spread": 0})", R"({"spreads":2})"},
  };
  for (const Case& c : cases) {
    Fixture f(3);
    EXPECT_EQ(f.run("layout.pages.toSpread", c.params), c.result) << c.params;
  }

  // Ten pages gathered into the first spread; an eleventh is refused.
  Fixture f(11);
  // Moves pages 2 to 10 in order. Each joins the end of the first spread, so the numbers of the
  // pages still to move don't shift.
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(f.run("layout.pages.toSpread", fmt::format(R"({{"page": {}, "spread": 0}})", i + 2)).front(), '{');
  EXPECT_EQ(f.doc().spreads[0]->pages.size(), 10u);
  // Moving a page to a spread by hand also turns shuffling off for it, or the gathered pages would
  // not stay together.
  EXPECT_FALSE(f.doc().spreads[0]->allow_shuffle);
  EXPECT_EQ(f.run("layout.pages.toSpread", R"({"page": 11, "spread": 0})"), "a spread holds at most 10 pages");
  // Index 4 lies inside the full spread, so the single page inserted by default would be its
  // eleventh.
  EXPECT_EQ(f.run("layout.pages.insert", R"({"after": 4})"), "a spread holds at most 10 pages");

  EXPECT_EQ(f.run("layout.spreadShuffle", R"({"spread": 5})"),
            "invalid parameters for `layout.spreadShuffle`: no such spread");
  // Without `allow` the command turns shuffling on.
  EXPECT_EQ(f.run("layout.spreadShuffle", R"({"spread": 0})"), "null");
  EXPECT_TRUE(f.doc().spreads[0]->allow_shuffle);
  EXPECT_EQ(f.doc().spreads.size(), 11u);  // shuffled apart again (pages do not face)
  EXPECT_EQ(f.run("layout.spreadShuffle", R"({"spread": 1, "allow": false})"), "null");
  EXPECT_FALSE(f.doc().spreads[1]->allow_shuffle);
}

// The steps share one document, and the names in `order()` record the stacking after each one.
TEST(Layers, MoveMergeDeleteUnusedAndOthers) {
  Fixture f(1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f.run("layer.new", "{}").front(), '{');
  // Joins the layer names from front to back with commas, so that a whole order can be compared at
  // once.
  auto order = [&] {
    std::string out;
    for (const doc::Layer& l : f.doc().layers) out += (out.empty() ? "" : ",") + l.name;
    return out;
  };
  // Looks the id up by name, as ids depend on the order of creation. An unknown name gives 0.
  auto id_of = [&](std::string_view name) {
    for (const doc::Layer& l : f.doc().layers)
      if (l.name == name) return l.id.value;
    return std::uint64_t{0};
  };
  ASSERT_EQ(order(), "Layer 4,Layer 3,Layer 2,Layer 1");
  // A target past the end is held to the last place.
  EXPECT_EQ(f.run("layer.move", fmt::format(R"({{"id": {}, "to": 99}})", id_of("Layer 4"))), "null");
  EXPECT_EQ(order(), "Layer 3,Layer 2,Layer 1,Layer 4");
  // Without `to` the layer goes to the front.
  EXPECT_EQ(f.run("layer.move", fmt::format(R"({{"id": {}}})", id_of("Layer 1"))), "null");
  EXPECT_EQ(order(), "Layer 1,Layer 3,Layer 2,Layer 4");
  EXPECT_EQ(f.run("layer.move", R"({"id": 999})"), "invalid parameters for `layer.move`: no such layer");
  // A layer can't take another layer's name; its own is no change.
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "name": "Layer 3"}})", id_of("Layer 2"))),
            "invalid parameters for `layer.set`: can't rename to `Layer 3`");
  EXPECT_EQ(f.run("layer.set", fmt::format(R"({{"id": {}, "name": "Layer 2"}})", id_of("Layer 2"))), "null");
  EXPECT_EQ(order(), "Layer 1,Layer 3,Layer 2,Layer 4");

  // Fetched before the merge below, since Layer 3 can't be found by name once it is gone.
  const std::uint64_t l2 = id_of("Layer 2"), l3 = id_of("Layer 3"), l4 = id_of("Layer 4");
  EXPECT_EQ(f.run("layer.others", fmt::format(R"({{"id": {}, "hide": true, "lock": true}})", l2)), "null");
  // The named layer is the exception: it stays visible and unlocked while the rest are hidden and
  // locked.
  for (const doc::Layer& l : f.doc().layers) {
    EXPECT_EQ(l.visible, l.id.value == l2) << l.name;
    EXPECT_EQ(l.locked, l.id.value != l2) << l.name;
  }
  EXPECT_EQ(f.run("layer.others", fmt::format(R"({{"id": {}, "show": true, "unlock": true}})", l2)), "null");
  for (const doc::Layer& l : f.doc().layers) EXPECT_TRUE(l.visible && !l.locked) << l.name;

  // Placed on the layer to be merged away, to show that the object moves and isn't deleted. The
  // next object keeps Layer 4 in use.
  const ItemId on3 = f.add_rect({10, 10, 20, 20}, l3);
  f.add_rect({30, 10, 40, 20}, l4);
  // Makes the layer that is about to disappear the active one, so that the merge has to hand that
  // role on.
  EXPECT_EQ(f.run("layer.activate", fmt::format(R"({{"id": {}}})", l3)), "null");
  EXPECT_EQ(f.run("layer.merge", R"({})"), "invalid parameters for `layer.merge`: no layers");
  // With `into` alone there are no other layers to merge, which is a success with 0; with neither
  // key the call is refused.
  EXPECT_EQ(f.run("layer.merge", fmt::format(R"({{"into": {}}})", l2)), R"({"merged":0})");
  EXPECT_EQ(f.run("layer.merge", R"({"ids": []})"), "invalid parameters for `layer.merge`: no layers");
  EXPECT_EQ(f.run("layer.merge", fmt::format(R"({{"ids": [{}, 999]}})", l2)),
            "invalid parameters for `layer.merge`: no such layer");
  // Only the layer into which the others go: nothing merged, no step to undo.
  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("layer.merge", fmt::format(R"({{"ids": [{}, {}], "into": {}}})", l2, l2, l2)), R"({"merged":0})");
  EXPECT_EQ(f.slot().generation, generation);
  // A layer listed twice goes once and is counted once.
  EXPECT_EQ(f.run("layer.merge", fmt::format(R"({{"ids": [{}, {}, {}], "into": {}}})", l2, l3, l3, l2)),
            R"({"merged":1})");
  EXPECT_EQ(order(), "Layer 1,Layer 2,Layer 4");
  EXPECT_EQ((*doc::item_by_id(f.doc(), on3))->layer.value, l2);
  EXPECT_EQ(f.slot().active_layer, l2);  // the merged-away active layer becomes `into`

  // Layer 1 is the one layer without objects. Layer 2 counts as used because it took over the
  // object of Layer 3.
  EXPECT_EQ(f.run("layer.deleteUnused", "{}"), R"({"deleted":1})");
  EXPECT_EQ(order(), "Layer 2,Layer 4");
  EXPECT_EQ(f.slot().active_layer, l2);

  // No object on any listed layer: the first layer stays, never none.
  Fixture g(1);
  ASSERT_EQ(g.run("layer.new", "{}").front(), '{');
  // Layer 999 isn't in the list, so both real layers count as unused. Even so only one may go.
  g.add_rect({10, 10, 20, 20}, 999);
  EXPECT_EQ(g.run("layer.deleteUnused", "{}"), R"({"deleted":1})");
  ASSERT_EQ(g.doc().layers.size(), 1u);
  EXPECT_EQ(g.slot().active_layer, g.doc().layers.front().id.value);
}

// Running the rows with empty parameters also shows the order of checks: a missing document is
// reported ahead of a missing parameter.
TEST(LayoutRows, NeedAnOpenDocument) {
  engine::Engine engine = make_engine();
  // Every row of the module's groups (the engine core's own rows aside).
  std::vector<std::string_view> ids;
  for (engine::GroupBuilder group : {layout_commands, liquid_commands, parent_override_commands, guide_commands})
    for (const engine::CommandDescriptor& row : group()) ids.push_back(row.id);
  // Fixes the number of rows at 38, so a row added to or dropped from a group makes the test fail
  // until the count is changed too.
  EXPECT_EQ(ids.size(), 25u + 4u + 3u + 6u);
  for (std::string_view id : ids) {
    auto r = engine::execute_command(engine, id, json::Value::empty_object());
    // Has to stop the test when it fails, because the next line reads the error, which a
    // successful result doesn't have.
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().kind, engine::CommandError::Kind::NotAvailable) << id;
  }
}

}  // namespace
}  // namespace qw::commands
