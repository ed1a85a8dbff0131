// "find.objects" and "find.changeObjects": criteria as a table over a small
// fixture of a text frame, a line, a group with a graphic inside and a
// parent-page item; selection only when asked; changes clamped.
#include "services_fixture.hpp"

#include "qw/commands/textservices/object_find_commands.hpp"
#include "qw/doc/item_edit.hpp"

namespace qw::commands::services_test {
namespace {

// Builds the engine context once, on first use, and hands the same one to each engine made here.
// Its table is built from the object find group alone, so a command outside that group cannot be
// run through it.
std::shared_ptr<const engine::EngineContext> find_context() {
  static const engine::GroupBuilder groups[] = {object_find_commands};
  static const auto c = [] {
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
    return std::shared_ptr<const engine::EngineContext>(c);
  }();
  return c;
}

// 21 text frame (empty story, fill "Red", opacity 0.5009), 22 line (stroke
// "Blue" weight 1.0000005), 23 group of 24 (graphic, stroke "Blue" weight 0,
// label "pic"), and 31 on the parent spread (opacity 0.501) on layer "Back".
doc::Document fixture() {
  doc::NewDocumentOptions options;
  options.facing_pages = false;
  doc::Document d = doc::new_document(options);
  d.layers.push_back(doc::Layer{LayerId{90}, "Back", {}, true, false});
  // Taken after "Back" is appended, so front() is still the layer the new document came with. The
  // id is copied and puts items 21 to 24 on that layer.
  const LayerId front = d.layers.front().id;
  auto item = [&](std::uint64_t id, doc::Shape shape, LayerId layer) {
    return doc::new_item(ItemId{id}, layer, shape, doc::PathData{});
  };
  doc::Item text = item(21, doc::Shape::kRectangle, front);
  text.content.value = doc::TextFrame{};
  text.fill->swatch = "Red";
  // 0.5009 and item 31's 0.501 stand on either side of the match tolerance: a search for 0.5 finds
  // 21 and passes over 31.
  text.opacity = 0.5009f;
  doc::Item line = item(22, doc::Shape::kGraphicLine, front);
  line.stroke = doc::Stroke{};
  line.stroke->swatch = "Blue";
  // Off from 1 by 0.0000005, which a search for weight 1 still matches. A search for 1.00001 is
  // about 0.0000095 away and does not.
  line.stroke->weight = 1.0000005;
  doc::Item picture = item(24, doc::Shape::kRectangle, front);
  picture.content.value = doc::Graphic{};
  picture.stroke->swatch = "Blue";
  // With no weight the stroke paints nothing, so a search for stroke "Blue" must skip this item
  // although its swatch matches.
  picture.stroke->weight = 0;
  picture.extras.mut().label = "pic";
  doc::Item group = item(23, doc::Shape::kGroup, front);
  // The graphic is moved into the group and is in no spread's own list, so 24 turns up only if the
  // search goes down into groups.
  group.content.value = doc::Content::Group{{doc::ItemRef(std::move(picture))}};
  // The order here is the order of the ids found, with 24 listed right after its group.
  for (doc::Item* i : {&text, &line, &group}) d.spreads[0].mut().items.push_back(doc::ItemRef(std::move(*i)));
  doc::Item back = item(31, doc::Shape::kOval, LayerId{90});
  back.opacity = 0.501f;
  d.parents.at(0).mut().items.push_back(doc::ItemRef(std::move(back)));
  return d;
}

// One engine with the fixture document open and active as slot 0. Each test makes its own, so
// selection, generation and undo list start fresh.
struct FindFixture {
  engine::Engine engine = engine::create_engine(find_context());
  FindFixture() {
    engine::add_document_slot(engine, engine::make_document_slot(fixture(), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  engine::DocumentSlot& slot() { return engine.slots[0]; }
  // Gives the compact JSON of a result or the error's display text, so one string comparison
  // covers both success and refusal. The params must be valid JSON.
  std::string run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    return r ? json::to_compact(*r).value() : r.error().display();
  }
};

TEST(FindObjects, Criteria) {
  struct Case {
    const char* params;
    const char* ids;
  };
  // Ids are expected in document order, the parent-page item last. An empty object and an empty
  // array both mean no criteria and find everything.
  const Case cases[] = {
      {"{}", "[21,22,23,24,31]"},
      {"[]", "[21,22,23,24,31]"},
      {R"({"kind":"text"})", "[21]"},
      {R"({"kind":"line"})", "[22]"},
      {R"({"kind":"group"})", "[23]"},
      {R"({"kind":"graphic"})", "[24]"},
      {R"({"kind":"shape"})", "[31]"},
      {R"({"stroke":"Blue"})", "[22]"},  // not the graphic, whose weight is 0
      {R"({"strokeWeight":1})", "[21,22,23,31]"},  // 1 is the default weight
      {R"({"strokeWeight":1.00001,"kind":"line"})", "[]"},
      {R"({"opacity":0.5})", "[21]"},
      {R"({"layer":"Back"})", "[31]"},
      {R"({"layer":"Nowhere"})", "[]"},
      {R"({"label":"pic"})", "[24]"},
  };
  // A new fixture for each row, because a search that finds something also changes the selection
  // unless told not to.
  for (const Case& c : cases) {
    FindFixture f;
    EXPECT_EQ(f.run("find.objects", c.params), fmt::format(R"({{"ids":{}}})", c.ids)) << c.params;
  }
}

TEST(FindObjects, SelectsOnlyWhenAskedAndFound) {
  FindFixture f;
  // No fixture item has id 5, so its staying in the selection shows that a call left the selection
  // alone.
  f.slot().selection.items = {5};
  const std::uint64_t generation = f.slot().generation;
  ASSERT_EQ(f.run("find.objects", R"({"kind":"text","select":false})"), R"({"ids":[21]})");
  ASSERT_EQ(f.run("find.objects", R"({"layer":"Nowhere"})"), R"({"ids":[]})");
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{5});
  EXPECT_EQ(f.slot().generation, generation);
  // The string "false" is refused rather than read as a boolean.
  ASSERT_EQ(f.run("find.objects", R"({"kind":"line","select":"false"})"),
            "invalid parameters for `find.objects`: `select` must be true or false");
  // One criterion of the wrong type refuses the whole search, even though the fill alone would
  // match item 21.
  EXPECT_EQ(f.run("find.objects", R"({"fill":"Red","kind":7})"),
            "invalid parameters for `find.objects`: `kind` must be a string");
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{5});
  ASSERT_EQ(f.run("find.objects", R"({"kind":"line"})"), R"({"ids":[22]})");
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{22});
  // Exactly one step from the value taken at the start, so the searches without a selection and
  // the refused ones did not move it.
  EXPECT_EQ(f.slot().generation, generation + 1);
}

TEST(FindObjects, ChangeObjects) {
  FindFixture f;
  // Holding the old document keeps its address from being reused, so an equal pointer later means
  // it was not replaced.
  const auto before = f.slot().document;
  EXPECT_EQ(f.run("find.changeObjects", R"({"kind":"line"})"), invalid("find.changeObjects", "`change` required"));
  EXPECT_EQ(f.slot().document.get(), before.get());
  // Without criteria the change reaches all five items, the nested and parent-page ones included.
  // Weight -2 is clamped to 0 and opacity 1.5 to 1.
  ASSERT_EQ(f.run("find.changeObjects", R"({"change":{"strokeWeight":-2,"opacity":1.5,"fill":"Green"}})"),
            R"({"changed":5})");
  for (std::uint64_t id : {21, 22, 24, 31}) {
    const doc::Item& item = **doc::item_by_id(*f.slot().document, ItemId{id});
    EXPECT_EQ(item.stroke->weight, 0) << id;
    EXPECT_EQ(item.opacity, 1.0f) << id;
    EXPECT_EQ(item.fill, (doc::Fill{"Green", 1.0f, std::nullopt, std::nullopt, false})) << id;
  }
  // An unknown member of the change is passed over, not refused.
  EXPECT_EQ(f.run("find.changeObjects", R"({"label":"pic","change":{"stroke":"Gold","other":1}})"), R"({"changed":1})");
  EXPECT_EQ((*doc::item_by_id(*f.slot().document, ItemId{24}))->stroke->swatch, "Gold");
  // One step for each successful change, however many items it touched; the refused call added
  // none.
  EXPECT_EQ(f.slot().undo_list.size(), 2u);
}

// A swatch name need not name a swatch of the document: a fill given as
// one is kept, and finding by it finds what it paints, so neither command
// looks the name up among the swatches.
TEST(FindObjects, ANameNoSwatchHasFindsWhatItPaints) {
  FindFixture f;
  ASSERT_EQ(f.run("find.changeObjects", R"({"kind":"line","change":{"fill":"Spot 7"}})"), R"({"changed":1})");
  EXPECT_EQ(f.run("find.objects", R"({"fill":"Spot 7","select":false})"), R"({"ids":[22]})");
  // A name that nothing uses gives an empty list, not an error.
  EXPECT_EQ(f.run("find.objects", R"({"fill":"Spot 8","select":false})"), R"({"ids":[]})");
}

}  // namespace
}  // namespace qw::commands::services_test
