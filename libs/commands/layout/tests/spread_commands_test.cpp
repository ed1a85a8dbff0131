// Duplicating and turning spreads, the Page tool's rows, parent editing,
// selecting a layer's objects, and the active layer kept valid.
#include "layout_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Every case starts from a new three-page document and compares only the answer of its last call;
// the calls before it set the angle that call starts from.
TEST(RotateSpreadView, QuarterTurns) {
  struct Case {
    std::vector<const char*> calls;
    const char* last;
  };
  // Without `angle` a call adds a quarter turn, so four `{}` calls go 90, 180, 270, 0. A given
  // angle is absolute: 180 and then 0 answers 0, where adding would leave 180. Answers are brought
  // into 0 to 270, so -90 gives 270 and 450 gives 90. A literal `null` for all parameters counts
  // as none given, but `"angle": null` is refused, and so is 90.0, because the number must be
  // written as an integer.
  const Case cases[] = {
      {{"{}"}, R"({"rotation":90})"},
      {{"null"}, R"({"rotation":90})"},
      {{R"({"angle": -90})"}, R"({"rotation":270})"},
      {{R"({"angle": 450})"}, R"({"rotation":90})"},
      {{"{}", "{}", "{}", "{}"}, R"({"rotation":0})"},
      {{R"({"angle": 180})", R"({"angle": 0})"}, R"({"rotation":0})"},
      {{R"({"angle": 90.0})"}, "invalid parameters for `layout.rotateSpreadView`: angle must be an integer multiple of 90 degrees"},
      {{R"({"angle": 45})"}, "invalid parameters for `layout.rotateSpreadView`: angle must be an integer multiple of 90 degrees"},
      {{R"({"angle": null})"}, "invalid parameters for `layout.rotateSpreadView`: angle must be an integer multiple of 90 degrees"},
      {{R"({"spread": 9})"}, "invalid parameters for `layout.rotateSpreadView`: no such spread"},
  };
  for (const Case& c : cases) {
    Fixture f(3);
    std::string last;
    for (const char* call : c.calls) last = f.run("layout.rotateSpreadView", call);
    EXPECT_EQ(last, c.last) << c.calls.front();
  }
}

TEST(DuplicateSpread, CopiesPagesItemsAndGuides) {
  // Facing pages: spreads [0], [1, 2], [3].
  Fixture f(4, true);
  // Vertical guides and item boxes are placed in the spread's coordinates, so all offsets below
  // start from the right page's own x.
  const double right_x = f.doc().spreads[1]->pages[1].x;
  f.edit([&](doc::Document& d) {
    doc::Spread& s = d.spreads[1].mut();
    s.pages[1].guides.push_back({doc::Orientation::kVertical, right_x + 30, false, false, {}, false});
    s.pages[1].guides.push_back({doc::Orientation::kHorizontal, 70, false, false, {}, false});
    s.pages[1].margins.top = 50;
    s.pages[1].liquid = doc::LiquidRule::kScale;
  });
  // The last argument is the spread's index, so the item lies on the spread that is about to be
  // copied.
  const ItemId item = f.add_rect({right_x + 10, 10, right_x + 60, 60}, 1, std::nullopt, 1);
  // Read after the item was added, so an id above this value can only have been given out by the
  // duplication.
  const std::uint64_t before_ids = f.doc().next_id;
  // Pages 1 and 2 are copied to directly behind their source, at 3 and 4; the old page 3 moves to
  // 5.
  ASSERT_EQ(f.run("layout.pages.duplicateSpread", R"({"spread": 1})"), R"({"page":3})");
  ASSERT_EQ(doc::total_pages(f.doc()), 6u);
  // Index 4 is the copy of the right page, the one that got the guides, the margin and the liquid
  // rule.
  const doc::Page& copy = *doc::page_at(f.doc(), 4);
  EXPECT_EQ(copy.margins.top, 50);
  EXPECT_EQ(copy.liquid, doc::LiquidRule::kScale);
  ASSERT_EQ(copy.guides.size(), 2u);
  // The vertical guide keeps its distance of 30 from its page's left edge, whatever x the copy
  // has. The horizontal one keeps 70 unchanged, as a page's x has no bearing on it.
  EXPECT_EQ(copy.guides[0].position, copy.x + 30);
  EXPECT_EQ(copy.guides[1].position, 70);
  // The item's copy has a fresh id and lies on the copied spread.
  auto pos = *doc::page_position(f.doc(), 4);
  const doc::Spread& spread = *f.doc().spreads[pos.first];
  ASSERT_EQ(spread.items.size(), 1u);
  EXPECT_GT(spread.items[0]->id.value, before_ids);
  EXPECT_NE(spread.items[0]->id, item);

  struct Case {
    const char* params;
    const char* result;
  };
  // The document has pages 0 to 3 on spreads 0 to 2. `to` may equal the page count: 4 puts the
  // copies last, just as `atEnd` does, and 5 is the first index refused. Spread 3 is the first one
  // that doesn't exist.
  const Case cases[] = {
      {R"({"spread": 1, "atEnd": true})", R"({"page":4})"},
      {R"({"spread": 1, "to": 0})", R"({"page":0})"},
      {R"({"spread": 1, "to": 4})", R"({"page":4})"},
      {R"({"spread": 3})", "invalid parameters for `layout.pages.duplicateSpread`: no such spread"},
      {R"({"spread": 0, "to": 5})", "invalid parameters for `layout.pages.duplicateSpread`: no such page"},
  };
  for (const Case& c : cases) {
    Fixture g(4, true);
    // Indices shift when pages are inserted, so the page ids, read before the call, are what
    // identifies the old first and last page afterwards.
    const std::uint64_t first_id = doc::page_at(g.doc(), 0)->id, last_id = doc::page_at(g.doc(), 3)->id;
    const auto generation = g.slot().generation;
    const std::string result = g.run("layout.pages.duplicateSpread", c.params);
    EXPECT_EQ(result, c.result) << c.params;
    // A success answers with a JSON object and a refusal with plain text, so the first character
    // tells them apart. A refused call must leave the generation as it was; the page checks below
    // don't apply to it.
    if (result.front() != '{') {
      EXPECT_EQ(g.slot().generation, generation) << c.params;
      continue;
    }
    EXPECT_EQ(doc::total_pages(g.doc()), 6u) << c.params;
    // With `to` the copies stand before the page that had that index, or
    // last.
    if (result == R"({"page":0})") {
      // The two copies took indices 0 and 1, so the old first page is now at 2.
      EXPECT_EQ(doc::page_at(g.doc(), 2)->id, first_id);
    }
    if (std::string_view(c.params).find("\"to\": 4") != std::string_view::npos) {
      // Nothing was inserted before the four old pages, so the last of them is still at 3 and the
      // copies follow it.
      EXPECT_EQ(doc::page_at(g.doc(), 3)->id, last_id);
    }
  }
}

TEST(PageToolRows, OptionsAndSelectedPage) {
  Fixture f(12);
  // `pages` is 1-based and repeats are counted: page 1 given twice answers 2, and the option is
  // set on index 0.
  EXPECT_EQ(f.run("layout.pageOptions", R"({"pages": [1, 1], "showParentOverlay": true})"), R"({"pages":2})");
  EXPECT_TRUE(doc::page_at(f.doc(), 0)->show_parent_overlay);
  EXPECT_EQ(f.run("layout.pageOptions", R"({"pages": [0]})"),
            "invalid parameters for `layout.pageOptions`: give `pages` (1-based)");
  EXPECT_EQ(f.run("layout.pageOptions", R"({"pages": [13]})"),
            "invalid parameters for `layout.pageOptions`: give `pages` (1-based)");

  const ItemId a = f.add_rect({10, 10, 20, 20});
  EXPECT_EQ(f.run("layout.selectPage", R"({"page": 0})"), "invalid parameters for `layout.selectPage`: `page`: 1\u201312");
  const auto generation = f.slot().generation;
  // One unknown id refuses the whole call, although the other id exists: neither the page nor the
  // items may change, which the generation shows.
  EXPECT_EQ(f.run("layout.selectPage", fmt::format(R"({{"page": 3, "ids": [{}, 999]}})", a.value)),
            "command `layout.selectPage` is not available right now: no object with id 999");
  EXPECT_EQ(f.slot().generation, generation);
  EXPECT_EQ(f.run("layout.selectPage", fmt::format(R"({{"page": 3, "ids": [{}]}})", a.value)), R"({"page":3})");
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{a.value});
  // The command takes and answers page 3, but the selection stores the 0-based index 2.
  EXPECT_EQ(f.slot().selection.page, 2u);
  // Setting the page and the items together is a single step of the generation.
  EXPECT_EQ(f.slot().generation, generation + 1);
  // `null` clears only the page. Without `ids` the selected items stay as they were.
  EXPECT_EQ(f.run("layout.selectPage", R"({"page": null})"), R"({"page":null})");
  EXPECT_FALSE(f.slot().selection.page);
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{a.value});
}

TEST(ParentsEdit, TogglesAndEmptiesTheSelection) {
  Fixture f(2);
  const ItemId a = f.add_rect({10, 10, 20, 20});
  f.slot().selection.items = {a.value};
  // Without `on` the call flips the mode. It must also drop the selection, which names an object
  // of the document's own spreads.
  EXPECT_EQ(f.run("layout.parents.edit", "{}"), "null");
  EXPECT_TRUE(f.slot().show_parents);
  EXPECT_TRUE(f.slot().selection.items.empty());
  EXPECT_EQ(f.run("layout.parents.edit", "{}"), "null");
  EXPECT_FALSE(f.slot().show_parents);
  // The mode is already off here, so this tells setting from flipping: a flip would turn it on
  // again.
  EXPECT_EQ(f.run("layout.parents.edit", R"({"on": false})"), "null");
  EXPECT_FALSE(f.slot().show_parents);
}

TEST(Layers, SelectItemsSkipsLockedAndParentObjects) {
  Fixture f(2);
  const ItemId a = f.add_rect({10, 10, 20, 20});
  const ItemId locked = f.add_rect({30, 10, 40, 20});
  const ItemId b = f.add_rect({10, 10, 20, 20}, 1, std::nullopt, 1);
  // An object of layer 2, which a selection of layer 1 has to leave out.
  f.add_rect({10, 10, 20, 20}, 2);
  f.edit([&](doc::Document& d) {
    doc::item_by_id_mut(d, locked)->locked = true;
    // It is on layer 1 and not locked, so lying on a parent spread is the one thing that keeps it
    // out of the selection.
    doc::Item on_parent;
    on_parent.id = ItemId(++d.next_id);
    on_parent.layer = LayerId(1);
    d.parents[0].mut().items.push_back(doc::ItemRef(std::move(on_parent)));
  });
  EXPECT_EQ(f.run("layer.selectItems", R"({"id": 1})"), "null");
  // `b` lies on the second spread, so the selection reaches over spreads; the order is compared
  // too.
  EXPECT_EQ(f.slot().selection.items, (std::vector<std::uint64_t>{a.value, b.value}));
}

// Whatever a layer command removes, the active layer names a layer after it.
TEST(Layers, TheActiveLayerAlwaysExists) {
  // {0} is the document's own layer, {1} and {2} two new ones; {1} is
  // active and holds nothing, so every removal below takes it.
  const std::vector<std::pair<const char*, const char*>> runs[] = {
      {{"layer.delete", R"({{"id": {1}}})"}},
      {{"layer.merge", R"({{"ids": [{1}, {2}], "into": {2}}})"}},
      {{"layer.merge", R"({{"ids": [{0}, {1}]}})"}},
      {{"layer.deleteUnused", "{{}}"}},
      {{"layer.delete", R"({{"id": {1}}})"}, {"layer.delete", R"({{"id": {2}}})"}, {"layer.deleteUnused", "{{}}"}},
      {{"layer.move", R"({{"id": {1}, "to": 9}})"}, {"layer.others", R"({{"id": {0}, "hide": true}})"}},
  };
  for (const auto& run : runs) {
    Fixture f(1);
    const std::uint64_t own = f.doc().layers.front().id.value;
    ASSERT_EQ(f.run("layer.new", "{}").front(), '{');
    ASSERT_EQ(f.run("layer.new", "{}").front(), '{');
    // New layers go in at the front of the list: the one made last is at 0, the one made first at
    // 1, and the document's own layer behind them.
    const std::uint64_t second = f.doc().layers[1].id.value, third = f.doc().layers[0].id.value;
    // The object keeps the third layer in use, so `layer.deleteUnused` can't take that one while
    // the object is there.
    f.add_rect({10, 10, 20, 20}, third);
    ASSERT_EQ(f.run("layer.activate", fmt::format(R"({{"id": {}}})", second)), "null");
    for (const auto& [id, pattern] : run) {
      // The patterns are chosen at run time, hence `fmt::runtime`. Each pattern passes through the
      // formatter, so literal braces are doubled, and `{{}}` becomes `{}`. A pattern may leave
      // some of the three ids unused.
      const std::string params = fmt::format(fmt::runtime(pattern), own, second, third);
      ASSERT_EQ(f.run(id, params).find("invalid"), std::string::npos) << id << params;
      const auto& layers = f.doc().layers;
      // Checked after every command of a run and not just at its end, so a state that a later
      // command would repair is caught as well.
      EXPECT_TRUE(std::ranges::any_of(layers, [&](const doc::Layer& l) { return l.id.value == f.slot().active_layer; }))
          << id << " " << params;
    }
  }
}

}  // namespace
}  // namespace qw::commands
