// An id list is a set: an object named twice in `ids` is acted on once, and
// an entry that is no id at all is refused by name as an unknown id is.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

// The sample, with its frame 25 (the frame of story 26) to act on.
struct Sample {
  engine::Engine engine = make_engine();

  Sample() { EXPECT_TRUE(run("file.newSample", "{}")); }
  engine::CommandResult run(std::string_view id, const json::Value& params) {
    return engine::execute_command(engine, id, params);
  }
  engine::CommandResult run(std::string_view id, const char* params) { return run(id, json::parse(params).value()); }
  const doc::Document& doc() { return *engine::active_slot(engine)->document; }
  const doc::Item& item(std::uint64_t id) { return doc::item_by_id(doc(), ItemId{id})->get(); }
  // The objects of the document's spreads, groups' members included.
  std::size_t objects() {
    std::vector<ItemId> ids;
    for (const auto& spread : doc().spreads)
      for (const auto& item : spread->items) doc::collect_item_ids(*item, ids);
    return ids.size();
  }
};

json::Value with_ids(std::string_view params, std::uint64_t id, std::size_t times) {
  json::Value p = json::parse(params).value();
  json::Array ids(times, json::Value(id));
  p.set("ids", json::Value(std::move(ids)));
  return p;
}

// Each command given the frame twice leaves it as given it once, and
// answers alike.
TEST(IdSets, AnObjectNamedTwiceIsActedOnOnce) {
  struct Case {
    std::string_view id;
    std::string_view params;
  };
  const Case cases[] = {
      {"transform.move", R"({"dx": 10, "dy": 0})"},
      {"transform.rotate", R"({"angle": 30})"},
      {"transform.scale", R"({"sx": 1.5})"},
      {"transform.shear", R"({"angle": 10})"},
      {"transform.resize", R"({"from": [0, 0, 100, 100], "to": [0, 0, 200, 150]})"},
      {"object.caption", R"({})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    Sample once, twice;
    auto a = once.run(c.id, with_ids(c.params, 25, 1));
    auto b = twice.run(c.id, with_ids(c.params, 25, 2));
    ASSERT_TRUE(a) << a.error().display();
    ASSERT_TRUE(b) << b.error().display();
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(once.item(25), twice.item(25));
    EXPECT_EQ(once.objects(), twice.objects());
  }
  Sample s;
  EXPECT_EQ(s.run("transform.move", R"({"dx": 10, "dy": 0, "ids": [25, 25]})").value(),
            json::parse(R"({"ids": [25], "moved": 1})").value());
}

// One id given 100,000 times makes one caption and one conveyor entry,
// where a caption or an entry was made per copy.
TEST(IdSets, OneIdGivenManyTimesIsOneObject) {
  Sample s;
  const std::size_t objects = s.objects();
  auto captioned = s.run("object.caption", with_ids("{}", 25, 100'000));
  ASSERT_TRUE(captioned) << captioned.error().display();
  EXPECT_EQ(s.objects(), objects + 1);
  auto collected = s.run("conveyor.collect", with_ids("{}", 25, 100'000));
  ASSERT_TRUE(collected) << collected.error().display();
  EXPECT_EQ(*collected->find("count"), json::Value(1));
}

// An anchor named twice moves once.
TEST(IdSets, AnAnchorNamedTwiceMovesOnce) {
  Sample once, twice;
  ASSERT_TRUE(once.run("path.moveAnchors", R"({"id": 25, "anchors": [[0, 0]], "dx": 10, "dy": 0})"));
  ASSERT_TRUE(twice.run("path.moveAnchors", R"({"id": 25, "anchors": [[0, 0], [0, 0]], "dx": 10, "dy": 0})"));
  EXPECT_EQ(once.item(25).path, twice.item(25).path);
}

// What is no id is refused by name, as an id naming nothing is, with the
// document unchanged.
TEST(IdSets, AnEntryThatIsNoIdIsRefusedByName) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"([25, -1])", "no object with id -1"},
      {R"([2.5])", "no object with id 2.5"},
      {R"(["25"])", "no object with id \"25\""},
      {R"([99999])", "no object with id 99999"},
  };
  for (const auto& [ids, error] : cases) {
    Sample s;
    const engine::DocumentRef before = engine::active_slot(s.engine)->document;
    json::Value p = json::parse(R"({"dx": 10, "dy": 0})").value();
    p.set("ids", json::parse(ids).value());
    auto r = s.run("transform.move", p);
    ASSERT_FALSE(r) << ids;
    EXPECT_EQ(r.error().display(), "command `transform.move` is not available right now: " + std::string(error)) << ids;
    EXPECT_EQ(engine::active_slot(s.engine)->document.get(), before.get()) << ids;
  }
}

}  // namespace
}  // namespace qw::commands
