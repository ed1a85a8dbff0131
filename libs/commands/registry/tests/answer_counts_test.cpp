// What a command answers it changed is what changed in the document: each
// count matches the objects whose record is new after the command, an undo
// step is added exactly when something changed, and a command whose targets
// already were as asked (or moved nothing) says so and leaves no step to
// undo.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "harness_internal.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"

namespace qw::commands {
namespace {

struct Counted {
  std::string_view setup;  // steps run first, one a line
  std::string_view id;
  std::string_view params;
  std::string_view count;  // the member of the answer that counts the objects
  std::int64_t expected;   // the count the document shows; -1: whatever it shows
};

const Counted kCounted[] = {
    {"", "object.fill", R"({"ids": [21, 23], "swatch": "[Black]"})", "changed", 2},
    {"", "object.stroke", R"({"ids": [25], "swatch": "[Black]", "weight": 3})", "changed", 1},
    {"", "object.opacity", R"({"ids": [20], "opacity": 0.5})", "changed", 1},
    {"", "object.label", R"({"ids": [21, 25], "label": "Deck"})", "changed", 2},
    {"", "object.textWrap", R"({"ids": [23], "mode": "boundingBox", "offset": 6})", "changed", 1},
    {"", "object.cornerOptions", R"({"ids": [21], "shape": "rounded", "size": 8})", "changed", 1},
    {"", "object.dropShadow", R"({"ids": [25], "on": true, "distance": 4})", "changed", 1},
    {"", "transform.move", R"({"ids": [21, 23], "dx": 12, "dy": -4})", "moved", 2},
    // A flex container lays a child nudged within its place out where it was.
    {"selection.set {\"ids\": [49, 50, 51]}\nflex.add {}", "transform.move", R"({"ids": [50], "dx": 0, "dy": -5})",
     "moved", 0},
    {"", "gap.move", R"({"at": [166, 500], "dx": 10, "spread": 2})", "changed", -1},
    // A distance of 0 moves nothing.
    {"", "gap.move", R"({"at": [166, 500], "dx": 0, "spread": 2})", "changed", 0},
    // Targets that already have what is asked for are not counted, and
    // with none left the command leaves no step to undo.
    {R"(object.fill {"ids": [21], "swatch": "[Black]"})", "object.fill", R"({"ids": [21, 23], "swatch": "[Black]"})",
     "changed", 1},
    {R"(object.fill {"ids": [44], "swatch": "[Black]"})", "object.fill", R"({"ids": [44], "swatch": "[Black]"})",
     "changed", 0},
    {R"(object.label {"ids": [21], "label": "Deck"})", "object.label", R"({"ids": [21, 25], "label": "Deck"})",
     "changed", 1},
    {R"(object.opacity {"ids": [20], "opacity": 0.5})", "object.opacity", R"({"ids": [20], "opacity": 0.5})",
     "changed", 0},
    {R"(object.hide {"ids": [25]})", "object.hide", R"({"ids": [25]})", "changed", 0},
    {R"(object.textFrameOptions {"ids": [21], "gutter": 17.5})", "object.textFrameOptions",
     R"({"ids": [21, 23], "gutter": 17.5})", "changed", 1},
    {R"(liquid.object {"ids": [21], "pinTop": true})", "liquid.object", R"({"ids": [21], "pinTop": true})", "objects",
     0},
    {R"(button.set {"ids": [43], "action": "nextPage"})", "button.set", R"({"ids": [43, 44], "action": "nextPage"})",
     "buttons", 1},
    // An id given twice counts once.
    {"", "object.label", R"({"ids": [21, 21], "label": "Deck"})", "changed", 1},
    // A locked target stays where it is and is not counted as moved.
    {R"(object.lock {"ids": [23]})", "transform.move", R"({"ids": [21, 23], "dx": 12, "dy": 0})", "moved", 1},
    {"", "transform.move", R"({"ids": [21], "dx": 0, "dy": 0})", "moved", 0},
    {"", "object.lock", R"({"ids": [21, 23]})", "changed", 2},
    {"", "liquid.object", R"({"ids": [21], "pinTop": true})", "objects", 1},
};

TEST(AnswerCounts, MatchTheDocumentAndTheUndoList) {
  for (const Counted& c : kCounted) {
    SCOPED_TRACE(std::string(c.setup) + " / " + std::string(c.id) + " " + std::string(c.params));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    auto setup = engine::parse_script_steps(c.setup);
    ASSERT_TRUE(setup);
    for (const engine::ScriptStep& step : *setup) {
      auto done = engine::execute_command(engine, step.command, step.params);
      ASSERT_TRUE(done) << step.command << ": " << done.error().display();
    }
    engine::DocumentSlot& slot = *engine::active_slot(engine);
    const engine::DocumentRef before = slot.document;
    const std::size_t undo = slot.undo_list.size();
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_TRUE(r) << r.error().display();
    const std::optional<std::uint64_t> count = (*r)[c.count].get_u64();
    ASSERT_TRUE(count) << json::to_compact(*r).value();
    EXPECT_EQ(*count, harness::items_changed(*before, *slot.document).all);
    if (c.expected >= 0) {
      EXPECT_EQ(*count, static_cast<std::uint64_t>(c.expected));
    }
    EXPECT_EQ(slot.undo_list.size(), undo + (*count > 0 ? 1 : 0));
    if (*count == 0) {
      EXPECT_EQ(slot.document.get(), before.get());
    }
  }
}

// The commands that count what they made or took away of something the
// document holds a number of (layers, guides, objects) answer the change in
// that number, and the harness finds an answer that counts otherwise.
TEST(AnswerCounts, CountsOfLayersGuidesAndCopiesAreTheDocumentsChange) {
  const struct {
    std::string_view setup, id, params, key;
  } cases[] = {
      {"layer.new {\"name\": \"L2\"}\nlayer.new {\"name\": \"L3\"}", "layer.merge",
       R"({"ids": ["$0.id", "$1.id", "$1.id"], "into": "$0.id"})", "merged"},
      {"layer.new {\"name\": \"L2\"}\nlayer.new {\"name\": \"L3\"}", "layer.deleteUnused", "{}", "deleted"},
      {"guide.add {\"orientation\": \"horizontal\", \"position\": 144}\n"
       "guide.add {\"orientation\": \"vertical\", \"position\": 100}",
       "guide.deleteAll", R"({"spread": 0})", "deleted"},
      {"", "edit.stepAndRepeat", R"({"ids": [21, 23], "count": 3, "dx": 5, "dy": 5})", "created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    auto setup = engine::parse_script_steps(c.setup);
    ASSERT_TRUE(setup);
    const engine::ScriptReport made = engine::run_script_steps(engine, *setup);
    ASSERT_FALSE(made.failure) << made.failure->error;
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto params = engine::resolve_script_references(json::parse(c.params).value(), made.results);
    ASSERT_TRUE(params) << params.error();
    const harness::Step step{std::string(c.id), *params};
    auto r = engine::execute_command(engine, step.command, step.params);
    ASSERT_TRUE(r) << r.error().display();
    const engine::DocumentRef after = engine::active_slot(engine)->document;
    ASSERT_GT((*r)[c.key].get_u64().value_or(0), 0u) << json::to_compact(*r).value();
    EXPECT_EQ(harness::answer_mismatch(step, *r, *before, *after, true), std::nullopt) << json::to_compact(*r).value();
    json::Value lie = *r;
    lie.set(std::string(c.key), json::Value(*(*r)[c.key].get_u64() + 1));
    const std::optional<std::string> found = harness::answer_mismatch(step, lie, *before, *after, true);
    ASSERT_TRUE(found);
    EXPECT_NE(found->find(fmt::format("`{}`, yet the document's", c.key)), std::string::npos) << *found;
  }
}

// The harness holds every success's answer to the change: an answer that
// counts otherwise than the document changed, or names what the document
// does not hold (whether or not the step changed it), is found.
TEST(AnswerCounts, TheHarnessFindsAnAnswerThatDoesNotMatchTheChange) {
  engine::Engine engine = make_engine();
  ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  const engine::DocumentRef before = engine::active_slot(engine)->document;
  const harness::Step step{"object.fill", json::parse(R"({"ids": [21, 23], "swatch": "[Black]"})").value()};
  auto r = engine::execute_command(engine, step.command, step.params);
  ASSERT_TRUE(r) << r.error().display();
  const engine::DocumentRef after = engine::active_slot(engine)->document;
  EXPECT_EQ(harness::answer_mismatch(step, *r, *before, *after, true), std::nullopt) << json::to_compact(*r).value();
  const std::string past = std::to_string(after->next_id + 7);
  const struct {
    const char* answer;
    bool changed;
    const char* said;  // a part of what the harness says
  } lies[] = {
      {R"({"changed": 3})", true, "counts 3 `changed`, yet 2 objects' records changed, 2 of them on their spreads"},
      {R"({"changed": 1})", true, "counts 1 `changed`, yet 2 objects' records changed, 2 of them on their spreads"},
      {R"({"changed": 2})", false, "holds what it held"},
      {R"({"ids": [21, 987654]})", true, "names object 987654"},
      {R"({"ids": [987654]})", false, "names object 987654"},
  };
  for (const auto& lie : lies) {
    SCOPED_TRACE(lie.answer);
    const std::optional<std::string> found =
        harness::answer_mismatch(step, json::parse(lie.answer).value(), *before, lie.changed ? *after : *before,
                                 lie.changed);
    ASSERT_TRUE(found);
    EXPECT_NE(found->find(lie.said), std::string::npos) << *found;
  }
  for (const char* key : {"story", "table"}) {
    const std::optional<std::string> found = harness::answer_mismatch(
        {"text.select", json::Value::empty_object()}, json::parse(fmt::format(R"({{"{}": {}}})", key, past)).value(),
        *before, *before, false);
    ASSERT_TRUE(found) << key;
    EXPECT_NE(found->find("never handed out"), std::string::npos) << *found;
  }
}

}  // namespace
}  // namespace qw::commands
