// A long seeded run of random structural edits: after each one the table
// is still whole (validate_table) and every refusal left it as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

class TableRandom : public TableFixture {};

TEST_F(TableRandom, TenThousandEditsKeepTheTableValid) {
  open("before");
  const std::uint64_t id = make_table(4, 4, json::Value::object({{"headerRows", 1}, {"footerRows", 1}}));
  std::mt19937_64 rng(20261218);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % std::max<std::size_t>(n, 1)); };
  const char* kinds[] = {"table.insertRow",  "table.insertColumn", "table.deleteRow",         "table.deleteColumn",
                         "table.moveRow",    "table.moveColumn",   "table.merge",             "table.unmerge",
                         "table.splitHorizontally", "table.splitVertically", "table.sortRows"};
  std::size_t succeeded = 0;
  for (int step = 0; step < 10000; ++step) {
    const doc::Table& t = table(id);
    const std::size_t rows = t.rows.size(), cols = t.columns.size();
    std::string_view kind = kinds[pick(std::size(kinds))];
    // Keep the table within a size where every command has room to act.
    if (rows > 24 && (kind == "table.insertRow" || kind == "table.splitHorizontally")) kind = "table.deleteRow";
    if (cols > 12 && (kind == "table.insertColumn" || kind == "table.splitVertically")) kind = "table.deleteColumn";
    std::size_t r0 = pick(rows), r1 = std::min(rows - 1, r0 + pick(3));
    std::size_t c0 = pick(cols), c1 = std::min(cols - 1, c0 + pick(3));
    // Never every row or column: that would delete the table itself.
    if (kind == "table.deleteRow" && r0 == 0 && r1 + 1 >= rows) r1 = r0;
    if (kind == "table.deleteColumn" && c0 == 0 && c1 + 1 >= cols) c1 = c0;
    if ((kind == "table.deleteRow" && rows == 1) || (kind == "table.deleteColumn" && cols == 1)) continue;
    json::Value params = json::Value::object({{"rows", json::Value::array({r0, r1})},
                                              {"cols", json::Value::array({c0, c1})}});
    // Only the insertions take a count and a side.
    const std::size_t count = 1 + pick(2);
    const bool before_target = pick(2) != 0;
    if (kind == "table.insertRow" || kind == "table.insertColumn") {
      params.set("count", count);
      params.set("where", kind == "table.insertRow" ? (before_target ? "above" : "below") : (before_target ? "left" : "right"));
    }
    if (kind == "table.moveRow") params.set("to", pick(rows));
    if (kind == "table.moveColumn") params.set("to", pick(cols));
    caret_in_cell(id, static_cast<std::uint32_t>(r0), static_cast<std::uint32_t>(c0));
    if (step % 7 == 0) set_text(id, r0, c0, std::to_string(step));
    const engine::DocumentRef before = slot().document;
    auto r = run(kind, params);
    if (r) {
      ++succeeded;
    } else {
      EXPECT_EQ(slot().document.get(), before.get()) << kind;
    }
    Status valid = doc::validate_table(table(id));
    ASSERT_TRUE(valid) << "step " << step << " " << kind << ": " << valid.error().message;
    ASSERT_EQ(story().extras->tables.size(), 1u) << "step " << step;
  }
  EXPECT_GT(succeeded, 5000u);
}

}  // namespace
}  // namespace qw::commands
