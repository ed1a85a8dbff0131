#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

TEST(Registry, TableHoldsEveryGroupOnceWithWorkingRows) {
  const engine::CommandTable& table = process_command_table();
  ASSERT_GT(table.size(), 0u);
  std::set<std::string> ids;
  for (const engine::CommandDescriptor& row : table.rows()) {
    EXPECT_TRUE(ids.insert(std::string(row.id)).second) << "listed twice: " << row.id;
    EXPECT_NE(row.run, nullptr) << row.id;
    EXPECT_NE(row.check, nullptr) << row.id;
    EXPECT_EQ(row.params.substr(0, 1), "{") << row.id;
    EXPECT_FALSE(row.edits_document && !row.changes_state) << row.id;
    EXPECT_EQ(table.find(row.id), &row);
  }
}

TEST(Registry, EnginesShareTheProcessContextAndRunItsCommands) {
  engine::Engine a = make_engine();
  engine::Engine b = make_engine();
  EXPECT_EQ(a.context, b.context);
  EXPECT_EQ(&a.table(), &process_command_table());
  auto r = engine::execute_command(a, "prefs.set", json::Value::object({}));
  EXPECT_TRUE(r) << r.error().display();
  auto unknown = engine::execute_command(a, "no.such", json::Value::object({}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, engine::CommandError::Kind::UnknownCommand);
}

}  // namespace
}  // namespace qw::commands
