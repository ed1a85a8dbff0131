#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

doc::Document document(std::uint64_t pages, bool facing) {
  doc::NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = facing;
  return doc::new_document(o);
}

TEST(SpreadLayout, StacksSpreadsOnTheSpine) {
  doc::Document empty = document(1, false);
  empty.spreads.clear();
  SpreadLayout none = compute_spread_layout(empty, false);
  EXPECT_TRUE(none.placements.empty());
  const double v = empty.settings.pasteboard.second;
  EXPECT_EQ(none.bounds, (Box{-500, -500 - v / 2, 500, 500 + v / 2}));
  EXPECT_FALSE(canvas_point_to_spread(none.placements, {0, 0}));
  EXPECT_EQ(canvas_to_spread_of(none.placements, SpreadRef::doc(3), {5, 6}), (Point{5, 6}));

  // A single page is centred on x = 0.
  SpreadLayout single = compute_spread_layout(document(1, false), false);
  ASSERT_EQ(single.placements.size(), 1u);
  EXPECT_EQ(single.placements[0].bounds, (Box{-306, 0, 306, 792}));

  // Facing pages: the first spread is one right page starting at the spine,
  // the second a left and a right page around it, 72 points lower.
  doc::Document facing = document(3, true);
  SpreadLayout two = compute_spread_layout(facing, false);
  ASSERT_EQ(two.placements.size(), 2u);
  EXPECT_EQ(two.placements[0].transform, (Transform{1, 0, 0, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(two.placements[1].bounds.y0, 792 + 72);
  EXPECT_DOUBLE_EQ(two.placements[1].bounds.x0 + two.placements[1].bounds.x1, 0);
  // 30 points below the first spread and 42 above the next: the first.
  auto at = canvas_point_to_spread(two.placements, {0, 792 + 30});
  ASSERT_TRUE(at);
  EXPECT_EQ(at->first, SpreadRef::doc(0));
  EXPECT_EQ(canvas_point_to_spread(two.placements, {0, 1e6})->first, SpreadRef::doc(1));
  EXPECT_EQ(canvas_point_to_spread(two.placements, {0, -1e6})->first, SpreadRef::doc(0));
  auto page2 = page_rect_in_layout(two.placements, facing, 2);
  ASSERT_TRUE(page2);
  EXPECT_DOUBLE_EQ(page2->x0, 0);
  EXPECT_FALSE(page_rect_in_layout(two.placements, facing, 3));
}

// The shared layout is the one made for that very record: asked again it is
// the same, a changed copy of the document (a new record) gets its own, the
// parents' layout is kept apart from the spreads', and a record made after
// the last was freed never gets the freed one's layout.
TEST(SpreadLayout, SharedLayoutIsMadeOnceForEachRecord) {
  auto first = std::make_shared<const doc::Document>(document(3, true));
  const std::shared_ptr<const SpreadLayout> made = shared_spread_layout(first, false);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->placements.size(), 2u);
  EXPECT_EQ(shared_spread_layout(first, false), made);
  EXPECT_EQ(made->bounds, compute_spread_layout(*first, false).bounds);

  const std::shared_ptr<const SpreadLayout> parents = shared_spread_layout(first, true);
  EXPECT_EQ(parents->placements.size(), first->parents.size());
  ASSERT_FALSE(parents->placements.empty());
  EXPECT_EQ(parents->placements[0].spread, SpreadRef::parent(0));
  EXPECT_EQ(shared_spread_layout(first, false), made);

  doc::Document wider = *first;
  doc::Spread spread = *wider.spreads[0];
  spread.pages[0].width = 900;
  wider.spreads[0] = doc::SpreadHandle(std::move(spread));
  auto edited = std::make_shared<const doc::Document>(std::move(wider));
  const std::shared_ptr<const SpreadLayout> after = shared_spread_layout(edited, false);
  EXPECT_NE(after, made);
  EXPECT_DOUBLE_EQ(after->placements[0].bounds.width(), 900);

  first.reset();
  edited.reset();
  for (std::uint64_t pages : {1, 5}) {
    auto next = std::make_shared<const doc::Document>(document(pages, false));
    EXPECT_EQ(shared_spread_layout(next, false)->placements.size(), pages);
  }
  EXPECT_FALSE(shared_spread_layout(nullptr, false));
}

// A new record holding the spreads of the one the layout was made for (a
// keystroke's document) shares its layout; one whose spreads, order of
// spreads or pasteboard differ gets its own, as the layout is made of them.
TEST(SpreadLayout, ARecordWithTheSameSpreadsSharesTheLayout) {
  auto first = std::make_shared<const doc::Document>(document(5, false));
  struct Case {
    const char* name;
    void (*change)(doc::Document&);
    bool shared;
  };
  const Case cases[] = {
      {"a copy of the record, as a text edit makes", [](doc::Document&) {}, true},
      {"a page made wider",
       [](doc::Document& d) {
         doc::Spread wider = *d.spreads[1];
         wider.pages[0].width = 900;
         d.spreads[1] = doc::SpreadHandle(std::move(wider));
       },
       false},
      {"the same spread copied", [](doc::Document& d) { d.spreads[2] = doc::SpreadHandle(doc::Spread(*d.spreads[2])); },
       false},
      {"two spreads swapped", [](doc::Document& d) { std::swap(d.spreads[0], d.spreads[4]); }, false},
      {"a spread gone", [](doc::Document& d) { d.spreads.pop_back(); }, false},
      {"a taller pasteboard", [](doc::Document& d) { d.settings.pasteboard.second += 10; }, false},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<const SpreadLayout> made = shared_spread_layout(first, false);
    doc::Document copy = *first;
    c.change(copy);
    auto next = std::make_shared<const doc::Document>(std::move(copy));
    const std::shared_ptr<const SpreadLayout> layout = shared_spread_layout(next, false);
    EXPECT_EQ(layout == made, c.shared) << c.name;
    const SpreadLayout fresh = compute_spread_layout(*next, false);
    ASSERT_EQ(layout->placements.size(), fresh.placements.size()) << c.name;
    for (std::size_t i = 0; i < fresh.placements.size(); ++i)
      EXPECT_EQ(layout->placements[i].bounds, fresh.placements[i].bounds) << c.name << " " << i;
    EXPECT_EQ(layout->bounds, fresh.bounds) << c.name;
  }
  // Once the record it was made for is gone, its spreads' addresses may be
  // another's: the layout is made again.
  auto alone = std::make_shared<const doc::Document>(document(2, false));
  const std::shared_ptr<const SpreadLayout> made = shared_spread_layout(alone, false);
  doc::Document copy = *alone;
  alone.reset();
  auto next = std::make_shared<const doc::Document>(std::move(copy));
  EXPECT_NE(shared_spread_layout(next, false), made);
}

TEST(SpreadLayout, QuarterTurnKeepsTheRunningTop) {
  doc::Document d = document(2, false);
  doc::Spread turned = *d.spreads[0];
  turned.pages[0].view_rotation = 1;
  d.spreads[0] = doc::SpreadHandle(std::move(turned));
  SpreadLayout l = compute_spread_layout(d, false);
  ASSERT_EQ(l.placements.size(), 2u);
  EXPECT_EQ(l.placements[0].rotation, 1);
  EXPECT_DOUBLE_EQ(l.placements[0].bounds.y0, 0);
  EXPECT_DOUBLE_EQ(l.placements[0].bounds.height(), 612);
  EXPECT_DOUBLE_EQ(l.placements[1].bounds.y0, 612 + 72);
  // Round trip through the turned placement.
  Point p = l.placements[0].transform.apply({100, 50});
  Point back = placement_canvas_to_spread(l.placements[0], p);
  EXPECT_NEAR(back.x, 100, 1e-9);
  EXPECT_NEAR(back.y, 50, 1e-9);
  // A vector turns with the spread but is not translated.
  Point v = canvas_vector_to_spread_of(l.placements, SpreadRef::doc(0), {0, 10});
  EXPECT_NEAR(v.x, 10, 1e-9);
  EXPECT_NEAR(v.y, 0, 1e-9);
}

TEST(ToolJson, NonFiniteNumbersAreNull) {
  EXPECT_EQ(compact(json_rect(Box{1, std::numeric_limits<double>::infinity(), 3, NAN})), "[1,null,3,null]");
  EXPECT_EQ(compact(json_spread_ref(SpreadRef::parent(2))), R"({"index":2,"kind":"parent"})");
  const std::uint64_t ids[] = {3, 1};
  EXPECT_EQ(compact(json_ids(ids)), "[3,1]");
}

// Four facing pages (spreads [0], [1 2], [3]) under parent A, whose left
// and right pages each hold a 40-point square 50 points in.
struct ParentItemFixture : Fixture {
  std::uint64_t on_left = 0, on_right = 0;
  ParentItemFixture() : Fixture(4, true) {
    const double right_x = doc().parents[0]->pages[1].x;
    for (auto [x, id] : {std::pair{50.0, &on_left}, std::pair{right_x + 50, &on_right}}) {
      run("frame.create", fmt::format(R"({{"spread":{{"kind":"parent","index":0}},"rect":[{},50,{},90]}})", x, x + 40));
      *id = doc().parents[0]->items.back()->id.value;
    }
  }
  // The canvas point 70 points into a document page, both ways.
  Point on_page(std::size_t index) {
    const auto [spread, in_spread] = *doc::page_position(doc(), index);
    const doc::Page& page = doc().spreads[spread]->pages[in_spread];
    return spread_transform(ctx().layout, SpreadRef::doc(spread)).apply({page.x + 70, 70});
  }
  void edit(const std::function<void(doc::Document&)>& change) {
    doc::Document d = engine::clone_document_snapshot(doc());
    change(d);
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
};

TEST(ParentItemAt, FindsTheItemOfTheParentPageThePageShows) {
  ParentItemFixture f;
  using Found = std::optional<std::pair<std::size_t, std::uint64_t>>;
  // Page 2 is the right page of its spread: the parent's second page.
  ASSERT_EQ(doc::page_at(f.doc(), 2)->side, doc::PageSide::kRight);
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(2)), (Found{{2, f.on_right}}));
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(1)), (Found{{1, f.on_left}}));
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(3)), (Found{{3, f.on_left}}));
  // Beside the squares there is nothing.
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(2) + Point{200, 0}), Found{});

  // Overridden on page 2 it is passed over there, and only there.
  f.edit([&](doc::Document& d) {
    const auto [spread, in_spread] = *doc::page_position(d, 2);
    d.spreads[spread].mut().pages[in_spread].overridden.push_back(ItemId(f.on_right));
  });
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(2)), Found{});
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(0)), (Found{{0, f.on_right}}));

  // A locked parent item is never found.
  f.edit([&](doc::Document& d) { d.parents[0].mut().items.front().mut().locked = true; });
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(1)), Found{});

  // A page without a parent, and an empty layout, give none.
  f.edit([&](doc::Document& d) {
    const auto [spread, in_spread] = *doc::page_position(d, 0);
    d.spreads[spread].mut().pages[in_spread].parent.reset();
  });
  EXPECT_EQ(parent_item_at(f.ctx(), f.on_page(0)), Found{});
  engine::ToolContext empty = f.ctx();
  empty.layout = {};
  EXPECT_EQ(parent_item_at(empty, f.on_page(2)), Found{});
}

TEST(ParentItemAt, CmdShiftClickOverridesTheParentItem) {
  ParentItemFixture f;
  const engine::Mods cmd_shift{true, false, true, false, false};
  const Point at = f.on_page(2);
  struct Case {
    engine::Mods mods;
    std::string outcome;
  } cases[] = {
      {cmd_shift, fmt::format(R"(Run(layout.overrideParentItems {{"ids":[{}],"page":2}}))", f.on_right)},
      // Without both modifiers a click there only deselects (or, with
      // Shift, does nothing): a parent item is not selectable.
      {shift(), ""},
      {{false, false, true, false, false}, R"(Run(selection.set {"ids":[]}))"},
  };
  for (const Case& c : cases) {
    auto tool = make_tool("selection");
    EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(PointerPhase::Down, at.x, at.y, c.mods))), c.outcome)
        << c.mods.shift << c.mods.cmd;
  }

  // Through the engine the page gets its own copy, which is selected.
  ASSERT_EQ(f.run("tool.select", R"({"tool":"selection"})"), R"({"tool":"selection"})");
  ASSERT_TRUE(engine::handle_tool_pointer_event(f.engine, ev(PointerPhase::Down, at.x, at.y, cmd_shift), f.view));
  ASSERT_TRUE(engine::handle_tool_pointer_event(f.engine, ev(PointerPhase::Up, at.x, at.y, cmd_shift), f.view));
  EXPECT_EQ(doc::page_at(f.doc(), 2)->overridden, std::vector<ItemId>{ItemId(f.on_right)});
  ASSERT_EQ(f.slot().selection.items.size(), 1u);
  EXPECT_EQ((*doc::item_by_id(f.doc(), ItemId(f.slot().selection.items.front())))->extras->overrides,
            ItemId(f.on_right));
  // A second Cmd+Shift-click there finds nothing more to override.
  EXPECT_EQ(parent_item_at(f.ctx(), at), std::nullopt);
}

}  // namespace
}  // namespace qw::tools::testing
