// Ruler guides: one at a time, whole spreads, and grids with their limits.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Writes the guides in stored order, "x" for vertical and "y" for horizontal, as in "y268 x300",
// and gives an empty string for a page without guides. The order is part of what the tests
// compare: rows come before columns.
std::string positions(const doc::Page& page) {
  std::string out;
  for (const doc::Guide& g : page.guides)
    out += fmt::format("{}{}{:g}", out.empty() ? "" : " ", g.orientation == doc::Orientation::kVertical ? "x" : "y",
                       g.position);
  return out;
}

// Three rows between the margins share 792 - 72 = 720 pt. With the default gutter of 12 a row is
// (720 - 24) / 3 = 232 high, so guides fall at 36 + 232 = 268, 280, 512 and 524. Two columns share
// 540 pt: (540 - 12) / 2 = 264 gives x300 and x312. A gutter of 0 needs one guide for each
// boundary instead of two: 36 + 240 = 276, then 516.
TEST(CreateGuides, GridsOverMarginsOrPages) {
  struct Case {
    const char* params;
    const char* result;
    const char* guides;  // of the first page
  };
  // 612 × 792 pages with 36 pt margins.
  const Case cases[] = {
      {R"({"rows": 3, "columns": 2})", R"({"guides":6})", "y268 y280 y512 y524 x300 x312"},
      {R"({"rows": 3, "rowGutter": 0})", R"({"guides":2})", "y276 y516"},
      {R"({"rows": 2, "columns": 2, "rowGutter": 0, "columnGutter": 0})", R"({"guides":2})", "y396 x306"},
      {R"({"rows": 2, "rowGutter": 0, "fitTo": "page"})", R"({"guides":1})", "y396"},
      {R"({"rows": 1, "columns": 1})", R"({"guides":0})", ""},
      {"{}", R"({"guides":0})", ""},
      {R"({"rows": 1001})", "invalid parameters for `layout.createGuides`: `rows` must not exceed 1000", ""},
      {R"({"rows": -1})", "invalid parameters for `layout.createGuides`: `rows` must be an integer", ""},
      {R"({"columns": 2.5})", "invalid parameters for `layout.createGuides`: `columns` must be an integer", ""},
      {R"({"rowGutter": -1})", "invalid parameters for `layout.createGuides`: `rowGutter` must be between 0 and 1000000",
       ""},
      {R"({"columnGutter": "5"})", "invalid parameters for `layout.createGuides`: `columnGutter` must be a finite number",
       ""},
      {R"({"page": 1})", "invalid parameters for `layout.createGuides`: no such page", ""},
      {R"({"spread": 7})", "invalid parameters for `layout.createGuides`: no such spread", ""},
  };
  // A new document for each case keeps guides from adding up. It has two spreads of one page, and
  // `page` counts within a spread, which is why page 1 is refused.
  for (const Case& c : cases) {
    Fixture f(2);
    EXPECT_EQ(f.run("layout.createGuides", c.params), c.result) << c.params;
    // For the refused cases the empty text also shows that no guide was left on the page.
    EXPECT_EQ(positions(*doc::page_at(f.doc(), 0)), c.guides) << c.params;
  }
}

TEST(CreateGuides, AtMostTenThousandPerCommand) {
  // 1998 + 1998 guides a page: two pages fit, three do not.
  const char* params = R"({"rows": 1000, "columns": 1000})";
  // 1000 rows have 999 inner boundaries with two guides each, 1998, and the columns as many: 3996
  // a page. Two pages make 7992, three make 11988, which is over the limit.
  Fixture two(2);
  // The command fills the pages of one spread, so the second page is copied into the first spread.
  // The page that stays behind on spread 1 is not counted in the 7992.
  two.edit([](doc::Document& d) { d.spreads[0].mut().pages.push_back(d.spreads[1]->pages[0]); });
  EXPECT_EQ(two.run("layout.createGuides", params), R"({"guides":7992})");
  Fixture three(3);
  three.edit([](doc::Document& d) {
    for (std::size_t i = 1; i < 3; ++i) d.spreads[0].mut().pages.push_back(d.spreads[i]->pages[0]);
  });
  // Read before the command, because the slot's generation moves on with an edit. The equal value
  // afterwards shows that the refusal counted as none.
  const auto generation = three.slot().generation;
  EXPECT_EQ(three.run("layout.createGuides", params),
            "invalid parameters for `layout.createGuides`: a single command may create at most 10000 guides");
  EXPECT_EQ(three.slot().generation, generation);
  // Margins wider than the page (a document made elsewhere: no command
  // stores them) collapse the span; guides still come.
  Fixture wide(1);
  // The span would be 612 - 800 = -188 pt wide. Taken as 0, it puts the one column boundary at the
  // left margin, 400; the negative width halved would have given 400 - 94 = 306.
  wide.edit([](doc::Document& d) { d.spreads[0].mut().pages[0].margins = doc::Margins{400, 400, 400, 400}; });
  EXPECT_EQ(wide.run("layout.createGuides", R"({"columns": 2, "columnGutter": 0, "removeExisting": true})"),
            R"({"guides":1})");
  EXPECT_EQ(positions(*doc::page_at(wide.doc(), 0)), "x400");
}

// The steps build on one spread, and guide indexes count separately on each page, so the order of
// the calls decides which guide an index means.
TEST(Guides, AddMoveDeleteListAndLocks) {
  Fixture f(1);
  f.edit([](doc::Document& d) {
    doc::Spread& s = d.spreads[0].mut();
    doc::Page second = s.pages[0];
    // The copy carries the first page's id and position. It needs an id of its own, and the layout
    // call below moves it beside the first page, so that a position of 700 falls on page 1.
    second.id = ++d.next_id;
    s.pages.push_back(second);
    doc::layout_page_positions(s.pages);
  });
  // A vertical guide goes to the page under its position; a horizontal one
  // without `at` to the page under x 0.
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "vertical", "position": 700})"), R"({"index":0,"page":1})");
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "horizontal", "position": 100})"), R"({"index":0,"page":0})");
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "horizontal", "position": 120, "spreadGuide": true, "liquid": true})"),
            R"({"index":1,"page":0})");
  // The guide was asked to be both a spread guide and liquid; a spread guide does not keep the
  // liquid flag.
  EXPECT_FALSE(f.doc().spreads[0]->pages[0].guides[1].liquid);
  // A new guide goes on the active layer. The lock checks further down rely on this when they hide
  // the guides of the front layer.
  EXPECT_EQ(f.doc().spreads[0]->pages[0].guides[0].layer, LayerId(f.slot().active_layer));
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "diagonal", "position": 1})"),
            "invalid parameters for `guide.add`: orientation: horizontal|vertical");
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "vertical"})"), "invalid parameters for `guide.add`: missing position");
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "vertical", "position": 1, "page": 5})"),
            "invalid parameters for `guide.add`: no such page");
  // `at` only picks the page of a horizontal guide: any finite number will do.
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "horizontal", "position": 1, "at": 1e300})"),
            R"({"index":1,"page":1})");
  EXPECT_EQ(f.run("guide.add", R"({"orientation": "horizontal", "position": 1, "at": "700"})"),
            "invalid parameters for `guide.add`: `at` must be a finite number");
  EXPECT_EQ(f.run("guide.delete", R"({"page": 1, "index": 1})"), "null");

  // The list runs page by page, then by index. The vertical guide still reads 700, not 700 less
  // the first page's width: positions are measured across the spread.
  EXPECT_EQ(f.run("guide.list", "{}"),
            R"([{"index":0,"orientation":"horizontal","page":0,"position":100.0,"spread":false},)"
            R"({"index":1,"orientation":"horizontal","page":0,"position":120.0,"spread":true},)"
            R"({"index":0,"orientation":"vertical","page":1,"position":700.0,"spread":false}])");
  EXPECT_EQ(f.run("guide.move", R"({"page": 0, "index": 0, "position": 150})"), "null");
  EXPECT_EQ(f.doc().spreads[0]->pages[0].guides[0].position, 150);
  EXPECT_EQ(f.run("guide.move", R"({"index": 0, "position": 1})"), "invalid parameters for `guide.move`: missing page");
  EXPECT_EQ(f.run("guide.move", R"({"page": 0, "index": 5, "position": 1})"),
            "invalid parameters for `guide.move`: no such guide");

  // A locked guide, or one on a layer that hides guides, stays put.
  f.edit([](doc::Document& d) {
    // Guide 0 is refused for its layer alone, guide 1 is locked as well.
    d.spreads[0].mut().pages[0].guides[1].locked = true;
    d.layers.front().show_guides = false;
  });
  for (const char* id : {"guide.move", "guide.delete"}) {
    for (const char* guide : {R"("index": 0)", R"("index": 1)"})
      EXPECT_EQ(f.run(id, fmt::format(R"({{"page": 0, {}{}}})", guide, id == std::string_view("guide.move") ? R"(, "position": 5)" : "")),
                fmt::format("invalid parameters for `{}`: the guide or its layer is locked or hidden", id))
          << id << guide;
  }
  // Showing the layer's guides again frees guide 0, while guide 1 keeps its own lock.
  f.edit([](doc::Document& d) { d.layers.front().show_guides = true; });
  EXPECT_EQ(f.run("guide.delete", R"({"page": 0, "index": 0})"), "null");
  EXPECT_EQ(positions(f.doc().spreads[0]->pages[0]), "y120");
  // The two are the locked y120 on page 0 and x700 on page 1: the lock that stops `guide.delete`
  // does not hold back this command. With nothing left, a second call answers 0 and is no error.
  EXPECT_EQ(f.run("guide.deleteAll", "{}"), R"({"deleted":2})");
  EXPECT_EQ(f.run("guide.deleteAll", "{}"), R"({"deleted":0})");
  EXPECT_EQ(f.run("guide.list", R"({"spread": {"kind": "parent", "index": 0}})"), "[]");
}

}  // namespace
}  // namespace qw::commands
