/*
 * Checks the `commands` and `describe` sub-commands by running the program and parsing the JSON it
 * prints. The listing tests go through listed and ids_of, which turn a run into records and then
 * into comparable ids. The describe tests look at one record, its parameter schema and the
 * messages for names that don't match.
 */
#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace qw::cli {
namespace {

using testing::run_program;

// The expectations here don't stop the test. Output that is no array is reported and comes back as
// an empty one, so callers can go on.
json::Array listed(const std::vector<std::string>& args) {
  auto r = run_program(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  auto parsed = json::parse(r.out);
  EXPECT_TRUE(parsed && parsed->is_array()) << r.out;
  return parsed && parsed->is_array() ? *parsed->as_array() : json::Array{};
}

std::vector<std::string> ids_of(const json::Array& records) {
  std::vector<std::string> ids;
  // An id that is no string becomes an empty one, which keeps the list as long as the records.
  for (const auto& r : records) ids.emplace_back(r["id"].get_string().value_or(""));
  return ids;
}

TEST(CommandsList, EveryCommandWithItsStateAfterStartUp) {
  json::Array all = listed({"commands"});
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(all.empty());
  for (const json::Value& record : all) {
    // Sorted keys; disabled_reason exactly when disabled.
    bool enabled = record["enabled"].get_bool().value();
    // Comparing the two truth values catches both a missing reason and a reason on an enabled
    // command.
    EXPECT_EQ(record.find("disabled_reason") != nullptr, !enabled);
    EXPECT_TRUE(record["menu"].is_array());
    EXPECT_TRUE(record["params"].is_string());
    EXPECT_TRUE(record["shortcut"].is_null() || record["shortcut"].is_string());
  }
  // A label filter keeps everything; an empty one too; case does not matter.
  EXPECT_EQ(ids_of(listed({"commands", "label"})), ids_of(all));
  EXPECT_EQ(ids_of(listed({"commands", ""})), ids_of(all));
  // The third word must have no effect on the filter. Two empty lists would also be equal, which
  // the next check rules out.
  EXPECT_EQ(ids_of(listed({"commands", "PREFS"})), ids_of(listed({"commands", "prefs", "ignored"})));
  EXPECT_FALSE(listed({"commands", "prefs"}).empty());

  // A filter that matches nothing is a success with an empty array, not an error.
  auto none = run_program({"commands", "no-such-thing"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "[]\n");
}

TEST(DescribeCommand, RecordWithoutStateOrSimilarIds) {
  auto r = run_program({"describe", "prefs.set", "more"});
  EXPECT_EQ(r.status, 0);
  auto record = json::parse(r.out);
  ASSERT_TRUE(record) << r.out;
  std::vector<std::string> keys;
  for (const auto& m : *record->as_object()) keys.push_back(m.key);
  // Comparing the whole list checks the order of the keys as well, and that neither enabled nor
  // disabled_reason is among them.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "menu", "params", "schema", "shortcut"}));

  // Unlike the filter of `commands`, the lookup here minds case, and a name differing in case gets
  // no suggestion.
  auto upper = run_program({"describe", "PREFS.SET"});
  EXPECT_EQ(upper.status, 1);
  EXPECT_EQ(upper.err, "omlayout-cli: no command `PREFS.SET`\n");

  auto near = run_program({"describe", "prefs.sett"});
  EXPECT_EQ(near.status, 1);
  EXPECT_EQ(near.err, "omlayout-cli: no command `prefs.sett` (similar: prefs.set)\n");
  EXPECT_EQ(near.out, "");

  auto area = run_program({"describe", "prefs"});
  EXPECT_EQ(area.err, "omlayout-cli: no command `prefs` (similar: prefs.set)\n");
}

// A command whose parameters are declared shows them as a schema: the
// ranges, the words, the defaults and no other key.
TEST(DescribeCommand, DeclaredParametersAsASchema) {
  auto wrap = run_program({"describe", "object.textWrap"});
  ASSERT_EQ(wrap.status, 0) << wrap.err;
  auto record = json::parse(wrap.out);
  ASSERT_TRUE(record) << wrap.out;
  const json::Value& schema = (*record)["schema"];
  EXPECT_EQ(schema["additionalProperties"], json::Value(false));
  EXPECT_EQ(schema.find("required"), nullptr);  // the mode is the bounding box's when left out
  EXPECT_EQ(schema["properties"]["mode"]["default"], json::Value("boundingBox"));
  // Indexing the fifth word fixes the order of the enum too.
  EXPECT_EQ(schema["properties"]["mode"]["enum"][4], json::Value("jumpToNextColumn"));
  EXPECT_EQ(schema["properties"]["offset"]["maximum"], json::Value(15552.0));

  auto section = run_program({"describe", "layout.section"});
  auto numbering = json::parse(section.out);
  ASSERT_TRUE(numbering) << section.out;
  // The compact text shows that page is the sole required parameter.
  EXPECT_EQ(json::to_compact((*numbering)["schema"]["required"]).value(), R"(["page"])");
  // The limit sits in the first alternative of anyOf and is written as a floating-point number.
  EXPECT_EQ(json::to_compact((*numbering)["schema"]["properties"]["startNumber"]["anyOf"][0]["maximum"]).value(),
            "999999.0");
}

}  // namespace
}  // namespace qw::cli
