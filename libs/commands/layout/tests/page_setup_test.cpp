// Margins and columns, document pages following their parent page, and the
// document set-up with its page-size range and liquid refits.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

std::string margins_text(const doc::Page& p) {
  return fmt::format("{:g} {:g} {:g} {:g} / {} {:g}", p.margins.top, p.margins.bottom, p.margins.inside,
                     p.margins.outside, p.columns.count, p.columns.gutter);
}

TEST(MarginsAndColumns, ParamsPerPage) {
  struct Case {
    const char* params;
    const char* page0;
    const char* page1;
  };
  // New documents have 36 pt margins, one column and a 12 pt gutter.
  const Case cases[] = {
      {R"({"margins": 18})", "18 18 18 18 / 1 12", "18 18 18 18 / 1 12"},
      {R"({"margins": {"top": 1, "bottom": 2, "inside": 3, "outside": 4}, "pages": [1]})", "36 36 36 36 / 1 12",
       "1 2 3 4 / 1 12"},
      {R"({"columns": 0, "gutter": -5})", "36 36 36 36 / 1 0", "36 36 36 36 / 1 0"},
      {R"({"columns": 500, "gutter": 2})", "36 36 36 36 / 216 2", "36 36 36 36 / 216 2"},
      {R"({"pages": [0], "margins": 5})", "5 5 5 5 / 1 12", "36 36 36 36 / 1 12"},
  };
  for (const Case& c : cases) {
    Fixture f(3);
    ASSERT_EQ(f.run("layout.marginsAndColumns", c.params), "null") << c.params;
    EXPECT_EQ(margins_text(*doc::page_at(f.doc(), 0)), c.page0) << c.params;
    EXPECT_EQ(margins_text(*doc::page_at(f.doc(), 1)), c.page1) << c.params;
  }
  // Refused with nothing changed, the columns given beside them included:
  // margins that do not read are not left as they were without a word.
  const struct {
    const char* params;
    const char* error;
  } refused[] = {
      {R"({"columns": 2.5, "margins": 9})", "`columns` must be a non-negative integer"},
      {R"({"margins": {"top": 10, "bottom": 10}, "columns": 3})", "`margins`: missing field `inside`"},
      {R"({"margins": {"top": 1, "bottom": 2, "inside": 3, "outside": "4"}, "columns": 3})",
       "`margins`: invalid type: string \"4\", expected f64"},
      {R"({"margins": [18, 18, 18, 18], "columns": 3})", "`margins` must be a number or an object"},
      {R"({"pages": [0, 99], "margins": 5})", "no page at index 99 (there are 3 pages)"},
  };
  for (const auto& c : refused) {
    Fixture f(3);
    EXPECT_EQ(f.run("layout.marginsAndColumns", c.params),
              std::string("invalid parameters for `layout.marginsAndColumns`: ") + c.error)
        << c.params;
    EXPECT_EQ(margins_text(*doc::page_at(f.doc(), 0)), "36 36 36 36 / 1 12") << c.params;
  }
  Fixture f(3);
  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("layout.marginsAndColumns", R"({"parent": 3, "margins": 1})"),
            "invalid parameters for `layout.marginsAndColumns`: no parent spread 3");
  EXPECT_EQ(f.slot().generation, generation);
}

TEST(MarginsAndColumns, DocumentPagesFollowTheirParentPage) {
  // Facing pages: right, left, right, left; all on parent A, whose two
  // pages are a left and a right one.
  Fixture f(4, true);
  ASSERT_EQ(f.doc().parents.front()->pages.size(), 2u);
  ASSERT_EQ(doc::page_at(f.doc(), 2)->side, doc::PageSide::kRight);
  f.edit([](doc::Document& d) {
    // The second right page was changed by hand.
    auto pos = *doc::page_position(d, 2);
    d.spreads[pos.first].mut().pages[pos.second].margins.top = 50;
  });
  ASSERT_EQ(f.run("layout.marginsAndColumns", R"({"parent": 0, "pages": [1], "margins": 20})"), "null");
  EXPECT_EQ(margins_text(f.doc().parents.front()->pages[1]), "20 20 20 20 / 1 12");
  EXPECT_EQ(margins_text(f.doc().parents.front()->pages[0]), "36 36 36 36 / 1 12");
  const char* expected[] = {"20 20 20 20 / 1 12", "36 36 36 36 / 1 12", "50 36 36 36 / 1 12", "36 36 36 36 / 1 12"};
  for (std::size_t i = 0; i < 4; ++i) {
    const doc::Page& page = *doc::page_at(f.doc(), i);
    EXPECT_EQ(margins_text(page), expected[i]) << "page " << i << " side " << static_cast<int>(page.side);
  }
}

TEST(MarginsAndColumns, AdjustLayoutMapsObjectsOntoTheNewMarginBox) {
  Fixture f(1);
  const ItemId id = f.add_rect({36, 36, 136, 136});
  // The single page's inside margin is on the left: the margin box goes
  // from 36..576 to 46..576 (540 pt wide to 530 pt).
  ASSERT_EQ(f.run("layout.marginsAndColumns", R"({"margins": {"top": 36, "bottom": 36, "inside": 46, "outside": 36},
                                                  "adjustLayout": true})"),
            "null");
  const Box b = f.bounds(id);
  EXPECT_DOUBLE_EQ(b.x0, 46);
  EXPECT_NEAR(b.x1 - b.x0, 100 * 530.0 / 540.0, 1e-9);
  EXPECT_EQ(b.y0, 36);

  Fixture g(1);
  const ItemId kept = g.add_rect({36, 36, 136, 136});
  ASSERT_EQ(g.run("layout.marginsAndColumns", R"({"margins": 60})"), "null");
  EXPECT_EQ(box_text(g.bounds(kept)), "36 36 136 136");
}

TEST(DocumentSetup, AnEmptyRequestIsAQuery) {
  Fixture f(2);
  const auto generation = f.slot().generation;
  const doc::Document* before = &f.doc();
  const char* setup =
      R"({"binding":"leftToRight","bleed":[0.0,0.0,0.0,0.0],"facingPages":false,"height":792.0,"intent":"print",)"
      R"("pages":2,"slug":[0.0,0.0,0.0,0.0],"startPage":1,"width":612.0})";
  EXPECT_EQ(f.run("layout.documentSetup", "{}"), setup);
  EXPECT_EQ(f.run("layout.documentSetup", "null"), setup);
  EXPECT_EQ(f.slot().generation, generation);
  EXPECT_EQ(&f.doc(), before);
}

// A value given again changes nothing: the spreads keep their ids and no
// second step goes on the undo list.
TEST(DocumentSetup, AValueGivenAgainChangesNothing) {
  for (const char* params : {R"({"bleed": 9})", R"({"pages": 3, "facingPages": true})", R"({"width": 500})",
                             R"({"startPage": 5, "slug": 4})"}) {
    Fixture f(2);
    ASSERT_TRUE(f.run("layout.documentSetup", params).starts_with("{")) << params;
    std::vector<std::uint64_t> ids;
    for (const auto& spread : f.doc().spreads) ids.push_back(spread->id);
    const std::size_t steps = f.slot().undo_list.size();
    const doc::Document* before = &f.doc();
    ASSERT_TRUE(f.run("layout.documentSetup", params).starts_with("{")) << params;
    std::vector<std::uint64_t> again;
    for (const auto& spread : f.doc().spreads) again.push_back(spread->id);
    EXPECT_EQ(again, ids) << params;
    EXPECT_EQ(f.slot().undo_list.size(), steps) << params;
    EXPECT_EQ(&f.doc(), before) << params;
  }
}

TEST(DocumentSetup, SettingsPagesAndSections) {
  struct Case {
    const char* params;
    const char* expect;  // a fragment of the result
  };
  const Case cases[] = {
      {R"({"pages": 3})", R"("pages":3)"},
      {R"({"pages": 7})", R"("pages":7)"},
      {R"({"pages": 0})", R"("pages":1)"},
      {R"({"pages": 12000})", R"("pages":9999)"},
      {R"({"bleed": -5})", R"("bleed":[0.0,0.0,0.0,0.0])"},
      {R"({"bleed": [1, -2, 3, 4]})", R"("bleed":[1.0,0.0,3.0,4.0])"},
      {R"({"slug": 9})", R"("slug":[9.0,9.0,9.0,9.0])"},
      {R"({"binding": "rightToLeft"})", R"("binding":"rightToLeft")"},
      {R"({"intent": "web"})", R"("intent":"web")"},
      {R"({"startPage": 0})", R"("startPage":1)"},
      {R"({"startPage": 5})", R"("startPage":5)"},
      {R"({"width": 500})", R"("height":792.0)"},
      {R"({"facingPages": true})", R"("facingPages":true)"},
  };
  for (const Case& c : cases) {
    Fixture f(5);
    const auto generation = f.slot().generation;
    const std::string result = f.run("layout.documentSetup", c.params);
    EXPECT_NE(result.find(c.expect), std::string::npos) << c.params << " → " << result;
    EXPECT_EQ(f.slot().generation, generation + 1) << c.params;
  }

  // A value that does not read refuses the whole request by name, the
  // valid keys beside it included: no answer as if the set-up had changed.
  const struct {
    const char* params;
    const char* error;
  } refused[] = {
      {R"({"intent": "tv", "pages": 3})", "`intent`: unknown variant `tv`"},
      {R"({"binding": "RightToLeft", "pages": 3})",
       R"(`binding` must be "leftToRight" or "rightToLeft", not "RightToLeft")"},
      {R"({"bleed": [3, 3, 3], "pages": 3})",
       "`bleed` must be a number or an array of four numbers [top, bottom, inside, outside]"},
      {R"({"slug": [3, 3, "x", 3], "pages": 3})",
       "`slug` must be a number or an array of four numbers [top, bottom, inside, outside]"},
      {R"({"bleed": "3mm", "pages": 3})",
       "`bleed` must be a number or an array of four numbers [top, bottom, inside, outside]"},
      // Below 0 a count or a page number means nothing.
      {R"({"pages": -1})", "`pages` must be a non-negative integer"},
      {R"({"startPage": -1, "pages": 3})", "`startPage` must be a non-negative integer"},
  };
  for (const auto& c : refused) {
    Fixture f(5);
    const auto generation = f.slot().generation;
    const std::string result = f.run("layout.documentSetup", c.params);
    EXPECT_TRUE(result.starts_with(std::string("invalid parameters for `layout.documentSetup`: ") + c.error))
        << c.params << " → " << result;
    EXPECT_EQ(f.slot().generation, generation) << c.params;
    EXPECT_EQ(doc::total_pages(f.doc()), 5u) << c.params;
  }
  {
    // Null counts as left out.
    Fixture f(5);
    EXPECT_NE(f.run("layout.documentSetup", R"({"intent": null, "bleed": null, "binding": null, "pages": 3})")
                  .find(R"("pages":3)"),
              std::string::npos);
  }

  // Appended pages take the last page's parent; a new first section
  // numbers arabic from the start page.
  Fixture f(5);
  const std::uint64_t parent = f.doc().parents.front()->id;
  f.edit([](doc::Document& d) { d.sections.clear(); });
  ASSERT_NE(f.run("layout.documentSetup", R"({"pages": 7, "startPage": 3})").find(R"("startPage":3)"),
            std::string::npos);
  EXPECT_EQ(doc::page_at(f.doc(), 6)->parent, parent);
  ASSERT_EQ(f.doc().sections.size(), 1u);
  EXPECT_EQ(f.doc().sections[0].style, doc::NumberStyle::kArabic);
  EXPECT_EQ(doc::format_page_number(f.doc(), 0), "3");
}

TEST(DocumentSetup, EveryPageTakesTheNewSize) {
  Fixture f(2);
  ASSERT_EQ(f.run("layout.pageSize", R"({"pages": [2], "preset": "A4"})"), R"({"pages":1})");
  ASSERT_NE(f.run("layout.documentSetup", R"({"width": 400})").find(R"("width":400.0)"), std::string::npos);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(doc::page_at(f.doc(), i)->width, 400) << i;
    EXPECT_EQ(doc::page_at(f.doc(), i)->height, 792) << i;
  }
  for (const doc::SpreadHandle& parent : f.doc().parents)
    for (const doc::Page& page : parent->pages) EXPECT_EQ(page.width, 400);
}

TEST(DocumentSetup, ObjectsStayOnTheirPagesWhenPagesWiden) {
  // Facing pages: spreads [0], [1, 2]. Page 2 is the right page of the
  // second spread; when every page widens it moves right, and its object
  // (on a page whose rule is off) goes with it instead of landing on page 1.
  Fixture f(3, true);
  const double right_x = f.doc().spreads[1]->pages[1].x;
  const ItemId on_right = f.add_rect({right_x + 100, 100, right_x + 200, 200}, 1, std::nullopt, 1);
  const ItemId on_left = f.add_rect({100, 100, 200, 200}, 1, std::nullopt, 1);
  ASSERT_NE(f.run("layout.documentSetup", R"({"width": 700})").find(R"("width":700.0)"), std::string::npos);
  const double new_right_x = f.doc().spreads[1]->pages[1].x;
  EXPECT_EQ(new_right_x, 700);
  EXPECT_EQ(f.bounds(on_right).x0, new_right_x + 100);
  EXPECT_EQ(box_text(f.bounds(on_left)), "100 100 200 200");

  // With the layout adjusted, objects follow the margin box instead: on a
  // single page 36..576 becomes 36..676.
  Fixture g(1);
  const ItemId id = g.add_rect({36, 36, 136, 136});
  ASSERT_NE(g.run("layout.documentSetup", R"({"width": 712, "adjustLayout": true})").find(R"("width":712.0)"),
            std::string::npos);
  const Box b = g.bounds(id);
  EXPECT_EQ(b.x0, 36);
  EXPECT_NEAR(b.x1, 36 + 100 * 640.0 / 540.0, 1e-9);
}

TEST(DocumentSetup, PageSizesStayInRange) {
  for (const char* params : {R"({"width": 0})", R"({"height": -10})", R"({"width": 15553})", R"({"height": 1e300})",
                             R"({"width": 300, "height": 0})"}) {
    Fixture f(2);
    const auto generation = f.slot().generation;
    EXPECT_EQ(f.run("layout.documentSetup", params),
              "invalid parameters for `layout.documentSetup`: page size out of range (0 < size \u2264 216 in)")
        << params;
    EXPECT_EQ(f.slot().generation, generation) << params;
    EXPECT_EQ(doc::page_at(f.doc(), 0)->width, 612) << params;
  }
  Fixture f(1);
  // A height brought to 1 pt would leave the margins past the page: refused
  // by the rule between them.
  EXPECT_NE(f.run("layout.documentSetup", R"({"width": 15552, "height": 0.5})")
                .find("page 1: margins.top + margins.bottom <= height does not hold"),
            std::string::npos);
  ASSERT_EQ(f.run("layout.marginsAndColumns", R"({"margins": 0})"), "null");
  // The parent page too.
  EXPECT_NE(f.run("layout.documentSetup", R"({"width": 15552, "height": 0.5})").find("parent page 1: margins.top"),
            std::string::npos);
  ASSERT_EQ(f.run("layout.marginsAndColumns", R"({"margins": 0, "parent": 0})"), "null");
  EXPECT_NE(f.run("layout.documentSetup", R"({"width": 15552, "height": 0.5})").find(R"("width":15552.0)"),
            std::string::npos);
}

TEST(DocumentSetup, LiquidPagesRefitTheirObjectsAfterRepagination) {
  // Facing pages: spreads [1] and [2, 3]. Turning facing pages off in the
  // same call moves page 3 into a spread of its own; its scale rule must
  // still apply to its objects, and page 2 (rule off) keeps its object.
  Fixture f(3, true);
  f.edit([](doc::Document& d) {
    d.spreads[1].mut().pages[1].liquid = doc::LiquidRule::kScale;
  });
  const double page3_x = f.doc().spreads[1]->pages[1].x;
  const ItemId on3 = f.add_rect({page3_x + 100, 100, page3_x + 200, 200}, 1, std::nullopt, 1);
  const ItemId on2 = f.add_rect({100, 100, 200, 200}, 1, std::nullopt, 1);
  ASSERT_NE(f.run("layout.documentSetup", R"({"facingPages": false, "width": 1224, "height": 1584})")
                .find(R"("pages":3)"),
            std::string::npos);
  ASSERT_EQ(f.doc().spreads.size(), 3u);
  EXPECT_EQ(box_text(f.bounds(on3)), "200 200 400 400");
  EXPECT_EQ(box_text(f.bounds(on2)), "100 100 200 200");
}

}  // namespace
}  // namespace qw::commands
