// Multi-state objects through the engine: creating states from a group or
// from several objects (one edit), showing, renaming, listing, releasing.
#include "object_test_support.hpp"
#include "qw/commands/object/state_commands.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// Built once and shared, so the engine context of each fixture and the direct handler lookup at
// the end of this file use the same rows.
const engine::CommandTable& states_table() {
  static const engine::GroupBuilder groups[] = {object_commands, states_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// Swaps in a context built from `states_table()`, because the `states.*` commands need a target
// made by `object.group` and both groups must answer from one engine.
struct StatesFixture : Fixture {
  StatesFixture() { engine.context = engine::create_engine(states_table()).context; }
  // Lays out `n` squares of 10 by 10 whose left edges are 20 apart, so they never touch, and
  // groups them. With 3 the x ranges are 0 to 10, 20 to 30 and 40 to 50. It returns the raw JSON
  // answer of `object.group`, and callers parse the `id` out of it.
  std::string group_of(int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back(std::to_string(rect({double(i) * 20, 0, double(i) * 20 + 10, 10}).value));
    return run("object.group", fmt::format(R"({{"ids":[{}]}})", fmt::join(ids, ",")));
  }
};

// Rebuilds the whole refusal text, so the tests compare complete messages and a change in the
// wording or in the named command fails them.
std::string err(std::string_view id, std::string_view message) {
  return fmt::format("invalid parameters for `{}`: {}", id, message);
}

// One group goes through its whole life here. Each step starts from the names and the active state
// left by the step before, so steps can't be reordered or dropped on their own.
TEST(States, CreateShowRenameListRelease) {
  StatesFixture f;
  const std::uint64_t g = testing::parse(f.group_of(3))["id"].get_u64().value();
  const std::string id = fmt::format(R"("id":{})", g);
  // No ids are passed, so the command takes the selection, which grouping left on the new group.
  // Three members give three states, numbered from 1 in their names but from 0 in `index`.
  EXPECT_EQ(f.run("states.create", "{}"), fmt::format(R"({{{},"states":["State 1","State 2","State 3"]}})", id));
  EXPECT_EQ(f.item(ItemId(g)).extras->active_state, 0u);

  struct Case {
    const char* command;
    const char* params;  // after the id
    std::string answer;
  };
  // The rows run in order on the same group. The renames leave "Open", "" and "Open", which is
  // what the later lookup by name and the final list depend on; refused rows in between must not
  // disturb that.
  const Case cases[] = {
      {"states.show", R"("index":1,"name":"State 3")", R"({"active":1})"},  // the index wins
      {"states.show", R"("name":"State 3")", R"({"active":2})"},
      {"states.show", R"("name":"state 2")", err("states.show", "no state `state 2`")},  // case counts
      {"states.show", R"("index":3)", err("states.show", "no state 3")},
      {"states.show", R"("index":-1)", err("states.show", "`index` must be a non-negative integer")},
      {"states.rename", R"("index":0,"name":"Open")", "null"},
      {"states.rename", R"("index":1)", "null"},  // left out, the empty name
      {"states.rename", R"("index":2,"name":"Open")", "null"},  // repeated names are allowed
      {"states.rename", R"("name":"x")", err("states.rename", "`index` required")},
      {"states.rename", R"("index":3,"name":"x")", err("states.rename", "no state 3")},
      {"states.show", R"("name":"Open")", R"({"active":0})"},  // the first of two
      {"states.list", "", R"({"active":0,"states":["Open","","Open"]})"},
  };
  for (const Case& c : cases) {
    // An empty `params` must not leave a comma after the id, or the text would not be valid JSON.
    std::string params = *c.params ? fmt::format("{{{},{}}}", id, c.params) : fmt::format("{{{}}}", id);
    if (c.answer.starts_with("invalid"))
      testing::expect_refused_unchanged(f, c.command, params, c.answer);
    else
      EXPECT_EQ(f.run(c.command, params), c.answer) << c.command << " " << c.params;
  }

  // Creating again gives the default names back and shows the first state.
  f.run("states.show", fmt::format(R"({{{},"index":2}})", id));
  // The state shown just before is 2 and the names are "Open", "" and "Open", so both the default
  // names and the 0 below can only come from the second create.
  EXPECT_EQ(f.run("states.create", fmt::format(R"({{"ids":[{}]}})", g)),
            fmt::format(R"({{{},"states":["State 1","State 2","State 3"]}})", id));
  EXPECT_EQ(f.item(ItemId(g)).extras->active_state, 0u);

  // After a release the group answers `states.list` with an empty list instead of a refusal, and a
  // second release is accepted too. Show and rename do refuse, with different texts: show says the
  // object is not multi-state, while rename finds index 0 outside an empty list.
  EXPECT_EQ(f.run("states.release", fmt::format("{{{}}}", id)), "null");
  EXPECT_EQ(f.run("states.list", fmt::format("{{{}}}", id)), R"({"active":0,"states":[]})");
  EXPECT_EQ(f.item(ItemId(g)).content.group()->items.size(), 3u);  // the members stay
  EXPECT_EQ(f.run("states.release", fmt::format("{{{}}}", id)), "null");
  testing::expect_refused_unchanged(f, "states.show", fmt::format(R"({{{},"index":0}})", id),
                                    err("states.show", "not a multi-state object"));
  testing::expect_refused_unchanged(f, "states.rename", fmt::format(R"({{{},"index":0,"name":"x"}})", id),
                                    err("states.rename", "no state 0"));
  testing::expect_refused_unchanged(f, "states.show", R"({"id":999999,"index":0})",
                                    err("states.show", "no such object"));
  testing::expect_refused_unchanged(f, "states.list", R"({"id":999999})", err("states.list", "no such object"));
}

TEST(States, SeveralObjectsAreGroupedAndConvertedInOneEdit) {
  StatesFixture f;
  const ItemId a = f.rect({0, 0, 10, 10}), b = f.rect({20, 0, 30, 10});
  // Holding the pointer keeps the old document alive, so the undo entry can be compared with it by
  // address further down.
  const auto before = f.slot().document;
  const std::size_t undo = f.slot().undo_list.size();
  const std::string made = f.run("states.create", fmt::format(R"({{"ids":[{},{}]}})", a.value, b.value));
  const json::Value v = testing::parse(made);
  ASSERT_TRUE(v["id"].get_u64()) << made;
  const ItemId g(*v["id"].get_u64());
  EXPECT_EQ(v["states"], json::Value::array({"State 1", "State 2"}));
  EXPECT_TRUE(f.item(g).is_group());
  EXPECT_EQ(f.item(g).extras->states.size(), 2u);
  // One undo step takes the document back to before the grouping.
  ASSERT_EQ(f.slot().undo_list.size(), undo + 1);
  // The addresses must match, not just the contents. A separate edit for the grouping would leave
  // a grouped document in the last undo entry and a second entry in the list.
  EXPECT_EQ(f.slot().undo_list.back().document.get(), before.get());
  EXPECT_EQ(f.slot().undo_list.back().label, "Convert Selection to Multi-State Object");
}

TEST(States, RefusalsForTargets) {
  StatesFixture f;
  const ItemId a = f.rect({0, 0, 10, 10});
  // A group left with one member.
  const ItemId single(testing::parse(f.group_of(2))["id"].get_u64().value());
  // `group_of(2)` supplies a proper group and the edit removes a member directly, giving a group
  // that has too few members to become states.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, single)->content.group()->items.pop_back(); });
  const std::string refused = err("states.create", "select two or more objects (or a group)");
  testing::expect_refused_unchanged(f, "states.create", fmt::format(R"({{"ids":[{}]}})", a.value), refused);
  testing::expect_refused_unchanged(f, "states.create", fmt::format(R"({{"ids":[{}]}})", single.value), refused);
  testing::expect_refused_unchanged(f, "states.create", R"({"ids":[]})", refused);
  f.slot().selection.items.clear();
  EXPECT_EQ(f.run("states.show", R"({"index":0})"), "command `states.show` is not available right now: nothing selected");
  // The handler names the "states" id when there is neither an id nor a selection.
  const engine::CommandDescriptor* row = states_table().find("states.list");
  // Calling the row's `run` directly goes past the availability check that answered the command
  // above, so the handler's own message can be seen.
  EXPECT_EQ(row->run(f.engine, qw::engine::DeclaredView(json::Value::empty_object())).error().display(),
            err("states", "select a multi-state object"));
}

}  // namespace
}  // namespace qw::commands
