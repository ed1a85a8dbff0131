// Liquid page rules, object settings and guides, and alternate layouts.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Writes each page's liquid rule as its enum number, in document order, so one string compares the
// whole document: "01000" means that only the second page has rule 1.
std::string rules(const doc::Document& d) {
  std::string out;
  for (std::size_t i = 0; i < doc::total_pages(d); ++i)
    out += std::to_string(static_cast<int>(doc::page_at(d, i)->liquid));
  return out;
}

// Page numbers in `pages` count from 1, and the returned count is of the numbers asked for, not of
// the pages changed: [0, 2, 99] answers 3 although only page 2 exists and takes the rule. An empty
// list touches no page, while a list left out means all of them.
TEST(LiquidPageRule, PagesAndRules) {
  struct Case {
    const char* params;
    const char* result;
    const char* rules;  // per page, as the rule's number
  };
  const Case cases[] = {
      {R"({"rule": "scale"})", R"({"pages":5})", "11111"},
      {R"({"rule": "scale", "pages": [0, 2, 99]})", R"({"pages":3})", "01000"},
      {R"({"rule": {"guideBased": null}, "pages": [5]})", R"({"pages":1})", "00003"},
      {R"({"rule": "scale", "pages": []})", R"({"pages":0})", "00000"},
      // Without a rule the pages go back to none.
      {R"({"pages": [1]})", R"({"pages":1})", "00000"},
      {R"({"rule": "stretch"})",
       "invalid parameters for `liquid.pageRule`: `rule`: off|scale|reCenter|guideBased|objectBased|controlledByParent",
       "00000"},
      {R"({"rule": null})",
       "invalid parameters for `liquid.pageRule`: `rule`: off|scale|reCenter|guideBased|objectBased|controlledByParent",
       "00000"},
  };
  for (const Case& c : cases) {
    // Each row gets a new document whose pages all start at rule 0, so a refused row must still
    // read "00000".
    Fixture f(5);
    EXPECT_EQ(f.run("liquid.pageRule", c.params), c.result) << c.params;
    EXPECT_EQ(rules(f.doc()), c.rules) << c.params;
  }
}

// The rule reads as off when left out, yet the description names it as the
// parameter the command is for; the defaulting is the row's, not a "?".
TEST(LiquidPageRule, DescriptionNamesTheRule) {
  const std::vector<engine::CommandDescriptor> rows = liquid_commands();
  // Stops the test here if there are no rows, since `rows[0]` below would then read past the end.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].id, "liquid.pageRule");
  EXPECT_EQ(rows[0].params,
            "{rule: off|scale|reCenter|guideBased|objectBased|controlledByParent (the parent page's rule), "
            "pages?: [1-based] (default: all)}");
}

TEST(LiquidObject, DefaultsThenTheGivenFlags) {
  Fixture f(1);
  const ItemId a = f.add_rect({10, 10, 20, 20});
  // `pinTop` is valid here and `resizeWidth` is not: a 0 does not pass for false. The check after
  // it shows that one bad flag keeps the good one from being stored too.
  EXPECT_EQ(f.run("liquid.object", fmt::format(R"({{"ids": [{}], "pinTop": true, "resizeWidth": 0}})", a.value)),
            "invalid parameters for `liquid.object`: `resizeWidth` must be true or false");
  EXPECT_FALSE((*doc::item_by_id(f.doc(), a))->extras->liquid);
  EXPECT_EQ(f.run("liquid.object", fmt::format(R"({{"ids": [{}], "pinTop": true}})", a.value)), R"({"objects":1})");
  // The same flags again change nothing.
  EXPECT_EQ(f.run("liquid.object", fmt::format(R"({{"ids": [{}], "pinTop": true}})", a.value)), R"({"objects":0})");
  const doc::ObjectLiquid stored = *(*doc::item_by_id(f.doc(), a))->extras->liquid;
  // Only `pinTop` was sent, so the other two true values come from the defaults that an object
  // without settings starts from.
  EXPECT_EQ(stored, (doc::ObjectLiquid{true, true, true, false, false, false}));
  // Without `ids` the command turns to the selection, and the fixture selects nothing.
  EXPECT_EQ(f.run("liquid.object", "{}"), "command `liquid.object` is not available right now: nothing selected");
}

TEST(GuideLiquid, MarksAndClearsAGuide) {
  Fixture f(1);
  // One default guide goes on the first document page and one on the first parent page, so index 0
  // is the only valid index on either.
  f.edit([](doc::Document& d) {
    d.spreads[0].mut().pages[0].guides.push_back({});
    d.parents[0].mut().pages[0].guides.push_back({});
  });
  struct Case {
    const char* params;
    const char* result;
    bool liquid;
  };
  // The rows share one document and depend on their order: each starts from the state the row
  // before left. The refused "no" must leave the false of row two, and the fourth row sets the
  // guide again so that the refusals after it have a true to preserve. Leaving out `on` means
  // true.
  const Case cases[] = {
      {R"({"index": 0})", "null", true},
      {R"({"index": 0, "on": false})", "null", false},
      {R"({"index": 0, "on": "no"})", "invalid parameters for `guide.liquid`: `on` must be true or false", false},
      {R"({"index": 0})", "null", true},
      {R"({"page": 0})", "invalid parameters for `guide.liquid`: `index` required", true},
      {R"({"index": 1})", "invalid parameters for `guide.liquid`: no such guide", true},
      {R"({"spread": 4, "index": 0})", "invalid parameters for `guide.liquid`: no such spread", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.run("guide.liquid", c.params), c.result) << c.params;
    EXPECT_EQ(f.doc().spreads[0]->pages[0].guides[0].liquid, c.liquid) << c.params;
  }
  // A parent spread is addressed by an object with a kind, where a plain number means a document
  // spread.
  EXPECT_EQ(f.run("guide.liquid", R"({"spread": {"kind": "parent", "index": 0}, "index": 0})"), "null");
  EXPECT_TRUE(f.doc().parents[0]->pages[0].guides[0].liquid);
}

TEST(CreateAlternate, CopiesEveryPageAtTheNewSize) {
  Fixture f(2);
  // The first page gets a rule and a guide before the copy is made, so the checks below can tell
  // that both are carried over.
  f.edit([](doc::Document& d) {
    d.spreads[0].mut().pages[0].liquid = doc::LiquidRule::kScale;
    d.spreads[0].mut().pages[0].guides.push_back({doc::Orientation::kHorizontal, 70, false, false, {}, true});
  });
  const ItemId frame = f.add_rect({100, 100, 200, 200});
  // Make the rectangle a text frame with a story of its own.
  StoryId story;
  // Story and frame must name each other: the story lists the frame's id and the frame's content
  // holds the story's id. The run length of 5 covers the five characters of the text. Revision 7
  // is set so that the link checked at the end can't match by a default of 0.
  f.edit([&](doc::Document& d) {
    story = StoryId(++d.next_id);
    doc::Story s;
    s.id = story.value;
    s.text = "Hello";
    s.chars[0].len = 5;
    s.frames = {frame.value};
    s.rev = 7;
    d.stories.emplace(story, doc::StoryRef(std::move(s)));
    doc::item_by_id_mut(d, frame)->content.value = doc::TextFrame{story};
  });
  // 1224 by 1584 is exactly twice the 612 by 792 page, so the scale rule doubles coordinates.
  // `firstPage` counts from 1, so 3 is the page at index 2.
  ASSERT_EQ(f.run("layout.createAlternate", R"({"name": "Tablet", "width": 1224, "height": 1584})"),
            R"({"firstPage":3,"pages":2})");
  ASSERT_EQ(doc::total_pages(f.doc()), 4u);
  const doc::Page& copy = *doc::page_at(f.doc(), 2);
  EXPECT_EQ(copy.width, 1224);
  EXPECT_EQ(copy.height, 1584);
  EXPECT_EQ(copy.liquid, doc::LiquidRule::kScale);
  ASSERT_EQ(copy.guides.size(), 1u);
  // The section marked with the name starts at the first copy.
  auto section = std::ranges::find_if(f.doc().sections, [](const doc::Section& s) { return s.start == 2; });
  ASSERT_NE(section, f.doc().sections.end());
  EXPECT_EQ(section->marker, "Tablet");
  EXPECT_EQ(section->start_number, 1u);
  // The copied frame, scaled with its page, reads a story linked to the
  // original at the original's revision.
  auto pos = *doc::page_position(f.doc(), 2);
  const doc::Spread& spread = *f.doc().spreads[pos.first];
  ASSERT_EQ(spread.items.size(), 1u);
  const doc::Item& copied = *spread.items[0];
  const Box b = doc::item_bounds(copied);
  // The original's 100 to 200 becomes 200 to 400. Item bounds are in spread coordinates, so the
  // page's own x is added across, and nothing is added down.
  EXPECT_EQ(box_text(b), fmt::format("{:g} 200 {:g} 400", copy.x + 200, copy.x + 400));
  const doc::Story* linked = doc::story_by_id(f.doc(), copied.content.text()->story);
  ASSERT_TRUE(linked);
  EXPECT_NE(copied.content.text()->story, story);
  EXPECT_EQ(linked->text, "Hello");
  // The link is a pair: the original story's id, then its revision when copied.
  EXPECT_EQ(linked->extras->link, (std::pair<std::uint64_t, std::uint64_t>{story.value, 7}));
}

TEST(CreateAlternate, AStoryThreadedOverPagesStaysThreaded) {
  // One story runs through a frame on page 1 and a frame on page 2; the
  // alternate layout's two frames thread through one new story rather than
  // each starting the story again.
  Fixture f(2);
  const ItemId first = f.add_rect({100, 100, 200, 200});
  // Pages are not facing here, so page 2 sits alone on the spread at index 1.
  const ItemId second = f.add_rect({100, 100, 200, 200}, 1, std::nullopt, 1);
  StoryId story;
  f.edit([&](doc::Document& d) {
    story = StoryId(++d.next_id);
    doc::Story s;
    s.id = story.value;
    s.text = "Threaded";
    s.chars[0].len = 8;
    s.frames = {first.value, second.value};
    d.stories.emplace(story, doc::StoryRef(std::move(s)));
    doc::item_by_id_mut(d, first)->content.value = doc::TextFrame{story};
    doc::item_by_id_mut(d, second)->content.value = doc::TextFrame{story};
  });
  const std::size_t stories_before = f.doc().stories.size();
  ASSERT_EQ(f.run("layout.createAlternate", R"({"width": 500, "height": 700})"), R"({"firstPage":3,"pages":2})");
  EXPECT_EQ(f.doc().stories.size(), stories_before + 1);
  // Ids are gathered in page order, so comparing them with the new story's frame list checks the
  // threading order as well as the membership.
  std::vector<std::uint64_t> copies;
  for (std::size_t page : {2u, 3u}) {
    auto pos = *doc::page_position(f.doc(), page);
    ASSERT_EQ(f.doc().spreads[pos.first]->items.size(), 1u) << page;
    copies.push_back(f.doc().spreads[pos.first]->items[0]->id.value);
  }
  const doc::Item& copy = **doc::item_by_id(f.doc(), ItemId(copies[0]));
  const doc::Story& threaded = *doc::story_by_id(f.doc(), copy.content.text()->story);
  EXPECT_EQ(threaded.frames, copies);
  // This story's revision was never set, so the link records 0.
  EXPECT_EQ(threaded.extras->link, (std::pair<std::uint64_t, std::uint64_t>{story.value, 0}));
}

TEST(CreateAlternate, ParametersAndSizes) {
  struct Case {
    const char* params;
    const char* result;
    double width;
  };
  // The two ends of the width range differ: 0.25 is raised to 1 and then fails because margins of
  // 36 + 36 = 72 exceed it, while 1e9 is refused outright instead of being lowered to 15552. The
  // margin error names page 2 because the copy of a one-page document would be its second page.
  const Case cases[] = {
      {R"({"height": 100})", "invalid parameters for `layout.createAlternate`: `width` required", 0},
      // A width of another type is refused as a width left out.
      {R"({"width": "9", "height": 100})", "invalid parameters for `layout.createAlternate`: `width` required", 0},
      {R"({"width": 100, "height": true})", "invalid parameters for `layout.createAlternate`: `height` required", 0},
      {R"({"width": 100})", "invalid parameters for `layout.createAlternate`: `height` required", 0},
      {R"({"width": 100, "height": 100, "rule": "wobble"})",
       "invalid parameters for `layout.createAlternate`: `rule`: "
       "off|scale|reCenter|guideBased|objectBased|controlledByParent",
       0},
      // A width brought to 1 pt leaves the margins past the page: refused by
      // the rule between them.
      {R"({"width": 0.25, "height": 100})",
       "invalid parameters for `layout.createAlternate`: page 2: margins.inside + margins.outside <= width does not "
       "hold (width 1, height 100, margins 36 36 36 36, 1 columns, gutter 12)",
       0},
      {R"({"width": 1e9, "height": 100})",
       "invalid parameters for `layout.createAlternate`: `width` must be from 1 to 15552 pt, not 1000000000.0", 0},
  };
  for (const Case& c : cases) {
    Fixture f(1);
    EXPECT_EQ(f.run("layout.createAlternate", c.params), c.result) << c.params;
    if (c.width > 0) {
      EXPECT_EQ(doc::page_at(f.doc(), 1)->width, c.width) << c.params;
      EXPECT_EQ(doc::page_at(f.doc(), 0)->width, 612) << c.params;
    }
  }
  Fixture f(1);
  // A `rule` given here sets the rule of the copies, whose original has none; without `name` the
  // section marker falls back to "Alternate".
  ASSERT_EQ(f.run("layout.createAlternate", R"({"width": 300, "height": 300, "rule": "reCenter"})"),
            R"({"firstPage":2,"pages":1})");
  EXPECT_EQ(doc::page_at(f.doc(), 1)->liquid, doc::LiquidRule::kReCenter);
  EXPECT_EQ(f.doc().sections.back().marker, "Alternate");
}

}  // namespace
}  // namespace qw::commands
