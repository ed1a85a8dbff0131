// What a command answers it changed is what changed in the document: each
// count matches the objects whose record is new after the command, an undo
// step is added exactly when something changed, and a command that moved
// nothing says so and leaves no step to undo.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

// Every item of the document's spreads by id, groups' children included.
void collect(const std::vector<doc::ItemRef>& items, std::map<std::uint64_t, doc::ItemRef>& out) {
  for (const doc::ItemRef& item : items) {
    out.emplace(item->id.value, item);
    if (const auto* group = item->content.group()) collect(group->items, out);
  }
}
std::map<std::uint64_t, doc::ItemRef> items_of(const doc::Document& d) {
  std::map<std::uint64_t, doc::ItemRef> out;
  for (const auto& spread : d.spreads) collect(spread->items, out);
  return out;
}
// How many items are new or differ from what they were.
std::size_t items_changed(const doc::Document& before, const doc::Document& after) {
  const auto was = items_of(before);
  std::size_t n = 0;
  for (const auto& [id, item] : items_of(after)) {
    auto it = was.find(id);
    if (it == was.end() || !(*it->second == *item)) ++n;
  }
  return n;
}

struct Counted {
  std::string_view id;
  std::string_view params;
  std::string_view count;  // the member of the answer that counts the objects
};

const Counted kCounted[] = {
    {"object.fill", R"({"ids": [21, 23], "swatch": "[Black]"})", "changed"},
    {"object.stroke", R"({"ids": [25], "swatch": "[Black]", "weight": 3})", "changed"},
    {"object.opacity", R"({"ids": [20], "opacity": 0.5})", "changed"},
    {"object.label", R"({"ids": [21, 25], "label": "Deck"})", "changed"},
    {"object.textWrap", R"({"ids": [23], "mode": "boundingBox", "offset": 6})", "changed"},
    {"object.cornerOptions", R"({"ids": [21], "shape": "rounded", "size": 8})", "changed"},
    {"object.dropShadow", R"({"ids": [25], "on": true, "distance": 4})", "changed"},
    {"transform.move", R"({"ids": [21, 23], "dx": 12, "dy": -4})", "moved"},
    {"gap.move", R"({"at": [166, 500], "dx": 10, "spread": 2})", "changed"},
    // A distance of 0 moves nothing.
    {"gap.move", R"({"at": [166, 500], "dx": 0, "spread": 2})", "changed"},
};

TEST(AnswerCounts, MatchTheDocumentAndTheUndoList) {
  for (const Counted& c : kCounted) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    engine::DocumentSlot& slot = *engine::active_slot(engine);
    const engine::DocumentRef before = slot.document;
    const std::size_t undo = slot.undo.size();
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    ASSERT_TRUE(r) << r.error().display();
    const std::optional<std::uint64_t> count = (*r)[c.count].get_u64();
    ASSERT_TRUE(count) << json::to_compact(*r).value();
    EXPECT_EQ(*count, items_changed(*before, *slot.document));
    EXPECT_EQ(slot.undo.size(), undo + (*count > 0 ? 1 : 0));
    if (*count == 0) {
      EXPECT_EQ(slot.document.get(), before.get());
    }
  }
}

}  // namespace
}  // namespace qw::commands
