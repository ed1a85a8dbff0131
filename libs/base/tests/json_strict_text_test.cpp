// Reading in text order: a key given twice in one object is an error with
// its position, and a reading error carries the position where the value
// ends.
#include <gtest/gtest.h>

#include "qw/base/json_codec.hpp"

namespace qw::json::test_strict {

struct Pair {
  std::string name;
  std::uint64_t size = 0;
  bool operator==(const Pair&) const = default;
};
const Record<Pair>& describe_json(Of<Pair>) {
  static const auto r = Record<Pair>("Pair").field("name", &Pair::name).field("size", &Pair::size, defaulted);
  return r;
}

TEST(JsonStrictText, DuplicateKeysAndPositions) {
  struct Row {
    std::string text;
    std::string expected;  // "ok <name> <size>" or the error
  };
  for (const Row& row : std::vector<Row>{
           {R"({"name": "a", "size": 2})", "ok a 2"},
           {"  [\"a\"]\n\n", "ok a 0"},
           {R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 20"},
           {"{\"size\": 1,\n \"size\": 2, \"name\": \"a\"}", "duplicate field `size` at line 2 column 7"},
           {R"({"size": 1})", "missing field `name` at line 1 column 11"},
           {"{\"name\": 5}\n", "invalid type: integer `5`, expected a string at line 1 column 11"},
           {R"({"name": "a"} x)", "trailing characters at line 1 column 15"},
       }) {
    auto r = decode_text_strict<Pair>(row.text);
    std::string got = r ? "ok " + r->name + " " + std::to_string(r->size) : r.error().message;
    EXPECT_EQ(got, row.expected) << row.text;
  }
  // The tree reader keeps the later value, as before.
  EXPECT_EQ(decode_text<Pair>(R"({"name": "a", "name": "b"})").value().name, "b");
  // Nested objects are checked too.
  auto nested = parse_text(R"([{"a": 1}, {"b": 1, "b": 2}])", ParseOptions{.duplicate_keys_are_errors = true});
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message(), "duplicate field `b` at line 1 column 23");
}

}  // namespace qw::json::test_strict
