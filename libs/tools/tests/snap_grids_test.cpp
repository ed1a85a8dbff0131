// Snapping to what the document lays out: the document grid, the baseline
// grid, ruler guides, page margins and columns, in the order the families
// are asked and with the closer of two at a tie.
#include <cmath>
#include <functional>
#include <limits>

#include "qw/doc/pages.hpp"
#include "tool_base.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using Switches = engine::SnapSwitches;

Switches grid_only() { return {false, true, false, false, false, false, false, false}; }
Switches guides_only() { return {true, false, true, false, false, false, false, false}; }
Switches grid_and_guides() { return {true, true, true, false, false, false, false, false}; }

// Three facing pages 610 × 800 points (page 1 alone, pages 2 and 3 on the
// second spread), margins top 40, bottom 60, inside 30, outside 50, two
// columns with a gutter of 20. Document grid every 100 points in 4
// subdivisions (a line each 25 points); baseline grid from 36 every 12.
struct GridFixture : Fixture {
  GridFixture() {
    doc::NewDocumentOptions options;
    options.pages = 3;
    options.facing_pages = true;
    options.page_width = 610;
    options.page_height = 800;
    options.margins = doc::Margins{40, 60, 30, 50};
    options.columns = 2;
    options.gutter = 20;
    doc::Document d = doc::new_document(options);
    d.settings.grid.horizontal = d.settings.grid.vertical = 100;
    d.settings.grid.subdivisions = 4;
    d.settings.baseline_grid.start = 36;
    d.settings.baseline_grid.increment = 12;
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  void edit(const std::function<void(doc::Document&)>& change) {
    doc::Document d = engine::clone_document_snapshot(doc());
    change(d);
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  // Adds a ruler guide to page `page` of spread `spread`.
  void guide(std::size_t spread, std::size_t page, doc::Guide g) {
    edit([&](doc::Document& d) {
      doc::Spread s = *d.spreads[spread];
      s.pages[page].guides.push_back(g);
      d.spreads[spread] = doc::SpreadHandle(std::move(s));
    });
  }
  SnapResult snap(std::size_t spread, Box box, Switches switches, double zoom = 1,
                  std::array<bool, 6> edges = {true, true, true, true, true, true}) {
    view.snap = switches;
    view.zoom = zoom;
    SnapRequest req;
    req.spread = SpreadRef::doc(spread);
    req.box = box;
    req.label_at = {box.x0, box.y0};
    req.edges = edges;
    req.mode = SnapMode::SnapMove;
    return snap_rect(ctx(), req);
  }
};

doc::Guide vertical(double x) { return doc::Guide{doc::Orientation::kVertical, x}; }
doc::Guide horizontal(double y) { return doc::Guide{doc::Orientation::kHorizontal, y}; }

// The document grid on the first spread (its page at x 0, a line each 25
// points): each line of the box goes to the nearest grid line within the
// snap distance (4 screen pixels, in points at the zoom), the line met
// first (min, centre, max) at a tie.
TEST(SnapGrids, DocumentGridTakesTheNearestLineWithinTheDistance) {
  struct Case {
    const char* what;
    Box box;
    double zoom;
    double dx, dy;
  };
  const Case cases[] = {
      // x: 52 is 2 from 50, the centre 66 and the right 80 farther; y: 73
      // is 2 from 75.
      {"left and top snap", {52, 73, 80, 90}, 1, -2, 2},
      {"the centres snap", {60, 110, 89, 141}, 1, 0.5, -0.5},
      {"nothing within 4 points", {60, 110, 70, 118}, 1, 0, 0},
      // At zoom 2 four pixels are 2 points: 52.5 is 2.5 from 50.
      {"zoom 2 attracts within 2 points", {52.5, 76.5, 60, 80}, 2, 0, -1.5},
      // At zoom 0.5 they are 8 points.
      {"zoom 0.5 attracts within 8 points", {57, 68, 60, 68}, 0.5, -7, 7},
      // The left is 2 below 50, the right 2 above 75: the left is met first.
      {"a tie goes to the line met first", {48, 300, 77, 305}, 1, 2, 0},
  };
  for (const Case& c : cases) {
    GridFixture f;
    const SnapResult r = f.snap(0, c.box, grid_only(), c.zoom);
    EXPECT_DOUBLE_EQ(r.dx, c.dx) << c.what;
    EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.what;
  }
}

// The grid's x lines start at the left edge of the page under the box's
// horizontal centre: on the second spread page 3 starts 610 points after
// page 2, off the 25 point step, so the two pages' lines differ.
TEST(SnapGrids, DocumentGridStartsAtThePageUnderTheBoxCentre) {
  GridFixture f;
  const double page3 = f.doc().spreads[1]->pages[1].x, page2 = f.doc().spreads[1]->pages[0].x;
  ASSERT_EQ(page3 - page2, 610);
  struct Case {
    const char* what;
    double x0, x1, dx;
  };
  const Case cases[] = {
      // page3 + 51 to page3 + 50.
      {"on page 3", page3 + 51, page3 + 70, -1},
      // The left on page 2 (12 before page 3, off every line of page 3's
      // grid), the centre on page 3: the right goes to page3 + 100.
      {"reaching into page 2", page3 - 12, page3 + 101, -1},
      // page2 + 501 to page2 + 500, 9 away from page 3's nearest line.
      {"on page 2", page2 + 501, page2 + 518, -1},
  };
  for (const Case& c : cases) {
    const SnapResult r = f.snap(1, {c.x0, 300, c.x1, 300}, grid_only());
    EXPECT_DOUBLE_EQ(r.dx, c.dx) << c.what;
  }
}

// The families do not compete: with the grid on, a guide one point closer
// than the grid line within reach is never asked.
TEST(SnapGrids, TheGridIsAskedBeforeTheGuides) {
  GridFixture f;
  f.guide(0, 0, vertical(53));
  EXPECT_DOUBLE_EQ(f.snap(0, {52, 300, 58, 305}, grid_and_guides()).dx, -2);
  EXPECT_DOUBLE_EQ(f.snap(0, {52, 300, 58, 305}, guides_only()).dx, 1);
  // Ruler guides need the guides shown; the grid does not.
  Switches hidden = guides_only();
  hidden.show_guides = false;
  EXPECT_DOUBLE_EQ(f.snap(0, {52, 300, 58, 305}, hidden).dx, 0);
  hidden.snap_to_document_grid = true;
  EXPECT_DOUBLE_EQ(f.snap(0, {52, 300, 58, 305}, hidden).dx, -2);
}

// The baseline grid's lines lie from its start every increment within the
// page: none above its top, none on or past its bottom. The box's top goes
// to the nearest of them.
TEST(SnapGrids, BaselineGridLinesWithinThePage) {
  struct Case {
    const char* what;
    double start, increment, top, dy;
  };
  const Case cases[] = {
      {"the nearest line", 36, 12, 62, -2},  // 60 = 36 + 2 × 12
      {"the first line is the start", 36, 12, 33, 3},
      {"no line before the start", 36, 12, 20, 0},  // none at 24
      // A start above the page: the first line is 6, not −6.
      {"no line above the top", -6, 12, -3, 0},
      {"the first line within the page", -6, 12, 3, 3},
      // From 32 a line would fall on the bottom (800): the last is 788.
      {"no line on the bottom", 32, 12, 799, 0},
      {"the last line above the bottom", 36, 12, 796, -4},  // 792
      {"no increment, no grid", 36, 0, 62, 0},
  };
  for (const Case& c : cases) {
    GridFixture f;
    f.edit([&](doc::Document& d) {
      d.settings.baseline_grid.start = c.start;
      d.settings.baseline_grid.increment = c.increment;
    });
    // The guides hidden: the baseline grid alone.
    Switches baseline = guides_only();
    baseline.show_guides = false;
    const SnapResult r = f.snap(0, {100, c.top, 120, c.top + 25}, baseline, 1, {true, true, true, true, false, false});
    EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.what;
    EXPECT_DOUBLE_EQ(r.dx, 0) << c.what;
  }
}

// The baseline grid against ruler guides, margins and columns: the closer
// wins, the guides at equal distances. The box's top is at 205, 1 below
// the baseline at 204.
TEST(SnapGrids, BaselineAgainstTheGuidesTheCloserWins) {
  struct Case {
    const char* what;
    double guide_y, dy;
  };
  const Case cases[] = {
      {"equal distances: the guide", 206, 1},
      {"the baseline strictly closer", 206.5, -1},
      {"the guide strictly closer", 205.5, 0.5},
  };
  for (const Case& c : cases) {
    GridFixture f;
    f.guide(0, 0, horizontal(c.guide_y));
    const SnapResult r = f.snap(0, {100, 205, 120, 230}, guides_only(), 1, {false, false, false, true, false, false});
    EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.what;
  }
}

// Margins on both axes (a left page has its outside margin at the left,
// a single or right page its inside margin) and each column's two edges.
TEST(SnapGrids, MarginsAndColumns) {
  GridFixture f;
  const double left = f.doc().spreads[1]->pages[0].x, right = f.doc().spreads[1]->pages[1].x;
  ASSERT_EQ(f.doc().spreads[1]->pages[0].side, doc::PageSide::kLeft);
  const std::vector<Box> columns = doc::page_columns(f.doc().spreads[1]->pages[1]).columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_DOUBLE_EQ(columns[0].x0, right + 30);
  EXPECT_DOUBLE_EQ(columns[1].x0, columns[0].x1 + 20);
  struct Case {
    const char* what;
    std::size_t spread;
    Box box;
    double dx, dy;
  };
  const Case cases[] = {
      // The top is 2 from the margin at 40 and the bottom 2 from the
      // baseline at 48: equal, the margin wins.
      {"page 1: inside margin at the left, top margin", 0, {32, 42, 50, 50}, -2, -2},
      {"page 1: outside margin at the right", 0, {500, 300, 562, 300}, -2, 0},
      // 741 is 1 from the margin at 740 and 3 from the baseline at 744.
      {"the bottom margin", 0, {150, 741, 151, 760}, 0, -1},
      {"a left page: outside margin at the left", 1, {left + 52, 300, left + 60, 300}, -2, 0},
      {"a left page: inside margin at the spine", 1, {left + 570, 300, left + 582, 300}, -2, 0},
      {"a right page: inside margin at the left", 1, {right + 33, 300, right + 40, 300}, -3, 0},
      {"a column's right edge", 1, {columns[0].x1 - 10, 300, columns[0].x1 + 2, 300}, -2, 0},
      {"the next column's left edge", 1, {columns[1].x0 + 3, 300, columns[1].x0 + 9, 300}, -3, 0},
  };
  for (const Case& c : cases) {
    const SnapResult r = f.snap(c.spread, c.box, guides_only(), 1, {true, false, true, true, false, true});
    EXPECT_DOUBLE_EQ(r.dx, c.dx) << c.what;
    EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.what;
  }
}

// Adds a vertical guide at `x` of the document page to the parent page
// that page 1 (a right page) is based on.
void parent_guide(GridFixture& f, double x) {
  f.edit([&](doc::Document& d) {
    doc::Spread parent = *d.parents.front();
    parent.pages.back().guides.push_back(vertical(parent.pages.back().x + x - d.spreads[0]->pages[0].x));
    d.parents.front() = doc::SpreadHandle(std::move(parent));
  });
}

// Ruler guides: the page's own, then its parent page's; a guide serves
// only where it runs (its page, or the spread with `spread`) and only
// while its layer is shown with its guides; at a tie the first met.
TEST(SnapGrids, RulerGuides) {
  struct Case {
    const char* what;
    std::function<void(GridFixture&)> setup;
    std::size_t spread;
    Box box;
    double dx, dy;
  };
  auto on_layer = [](GridFixture& f, std::optional<LayerId> layer) {
    doc::Guide g = vertical(200);
    g.layer = layer ? *layer : f.doc().layers.front().id;
    f.guide(0, 0, g);
  };
  const double page3 = GridFixture().doc().spreads[1]->pages[1].x;
  const Case cases[] = {
      {"a vertical guide", [](GridFixture& f) { f.guide(0, 0, vertical(200)); }, 0, {202, 300, 210, 330}, -2, 0},
      {"a horizontal guide serves y only", [](GridFixture& f) { f.guide(0, 0, horizontal(202)); }, 0,
       {200, 204, 202, 330}, 0, -2},
      {"equal distances: the page's first guide",
       [](GridFixture& f) {
         f.guide(0, 0, vertical(198));
         f.guide(0, 0, vertical(202));
       },
       0, {200, 300, 200, 330}, -2, 0},
      {"equal distances: the page's own before its parent's",
       [](GridFixture& f) {
         parent_guide(f, 198);
         f.guide(0, 0, vertical(202));
       },
       0, {200, 300, 200, 330}, 2, 0},
      {"a parent page's guide", [](GridFixture& f) { parent_guide(f, 198); }, 0, {200, 300, 200, 330}, -2, 0},
      {"a hidden layer's guide",
       [&](GridFixture& f) {
         on_layer(f, std::nullopt);
         f.edit([](doc::Document& d) { d.layers.front().visible = false; });
       },
       0, {202, 300, 210, 330}, 0, 0},
      {"a layer whose guides are hidden",
       [&](GridFixture& f) {
         on_layer(f, std::nullopt);
         f.edit([](doc::Document& d) { d.layers.front().show_guides = false; });
       },
       0, {202, 300, 210, 330}, 0, 0},
      {"a layer id that names no layer", [&](GridFixture& f) { on_layer(f, LayerId(987654)); }, 0,
       {202, 300, 210, 330}, -2, 0},
      {"a box below the page, past the guide's end", [](GridFixture& f) { f.guide(0, 0, vertical(200)); }, 0,
       {202, 820, 210, 830}, 0, 0},
      {"a guide of page 2 stops at its page",
       [](GridFixture& f) { f.guide(1, 0, horizontal(206)); }, 1, {page3 + 100, 207, page3 + 110, 330}, 0, 0},
      {"a spread guide of page 2 reaches page 3",
       [](GridFixture& f) {
         doc::Guide g = horizontal(206);
         g.spread = true;
         f.guide(1, 0, g);
       },
       1, {page3 + 100, 207, page3 + 110, 330}, 0, -1},
      {"a guide at infinity is passed over",
       [](GridFixture& f) { f.guide(0, 0, vertical(std::numeric_limits<double>::infinity())); }, 0,
       {202, 300, 210, 330}, 0, 0},
  };
  for (const Case& c : cases) {
    GridFixture f;
    // No baseline grid: the guides, margins and columns alone.
    f.edit([](doc::Document& d) { d.settings.baseline_grid.increment = 0; });
    c.setup(f);
    const SnapResult r = f.snap(c.spread, c.box, guides_only(), 1, {true, false, false, true, false, false});
    EXPECT_DOUBLE_EQ(r.dx, c.dx) << c.what;
    EXPECT_DOUBLE_EQ(r.dy, c.dy) << c.what;
  }
}

// A point snaps as a box of no size with every line on; nothing snaps with
// the three family switches off, a distance of 0 or a box that is not
// finite.
TEST(SnapGrids, PointsAndWhatTurnsSnappingOff) {
  GridFixture f;
  f.view.snap = grid_only();
  const auto [point, shapes] = snap_point(f.ctx(), SpreadRef::doc(0), {48, 77});
  EXPECT_DOUBLE_EQ(point.x, 50);
  EXPECT_DOUBLE_EQ(point.y, 75);
  const Box box{52, 73, 80, 90};
  EXPECT_DOUBLE_EQ(f.snap(0, box, Switches{false, false, true, false, true, true, true, true}).dx, 0);
  f.view.snap_distance = 0;
  EXPECT_DOUBLE_EQ(f.snap(0, box, grid_only()).dx, 0);
  f.view.snap_distance = -4;
  EXPECT_DOUBLE_EQ(f.snap(0, box, grid_only()).dx, 0);
  f.view.snap_distance = 4;
  EXPECT_DOUBLE_EQ(f.snap(0, {std::nan(""), 73, 80, 90}, grid_only()).dy, 0);
  EXPECT_DOUBLE_EQ(f.snap(0, box, grid_only()).dy, 2);
}

}  // namespace
}  // namespace qw::tools::testing
