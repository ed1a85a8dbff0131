/*
 * Checks how a variant type maps to externally tagged JSON, where the tag is either a bare string
 * or the only key of an object. One static description, found through `describe_json`, drives both
 * directions. The tests read from text and from an already parsed tree, then write to compact text
 * and to a tree.
 */
#include <gtest/gtest.h>

#include <variant>

#include "qw/base/json_codec.hpp"

namespace qw::json {
namespace {

struct ShapeNone {
  bool operator==(const ShapeNone&) const = default;
};
struct ShapeSize {
  double value = 0;
  bool operator==(const ShapeSize&) const = default;
};
struct ShapeBox {
  double w = 0;
  double h = 0;
  bool operator==(const ShapeBox&) const = default;
};
struct Shape {
  std::variant<ShapeNone, ShapeSize, ShapeBox> value;
  // Compares the active alternative as well as its contents, so a value read under the wrong tag
  // fails the test.
  bool operator==(const Shape&) const = default;
};

// Registration order shows in the unknown-variant message, so reordering these calls changes the
// text expected below. The static keeps the returned reference valid.
const External<Shape>& describe_json(Of<Shape>) {
  static const auto d = External<Shape>("Shape")
                            .unit("none")
                            .newtype("size", &ShapeSize::value)
                            .variant("box", Record<ShapeBox>("").field("w", &ShapeBox::w).field("h", &ShapeBox::h));
  return d;
}

// A box also reads from an array, by field order: `[3, 4]` gives w = 3 and h = 4.
TEST(ExternalTags, ReadsEveryForm) {
  struct Case {
    const char* text;
    Shape expected;
  } cases[] = {
      {R"("none")", Shape{ShapeNone{}}},
      {R"({"none": null})", Shape{ShapeNone{}}},
      {R"({"size": 12.5})", Shape{ShapeSize{12.5}}},
      {R"({"box": {"w": 1, "h": 2}})", Shape{ShapeBox{1, 2}}},
      {R"({"box": [3, 4]})", Shape{ShapeBox{3, 4}}},
  };
  for (const auto& c : cases) {
    auto r = decode_text<Shape>(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error().message;
    EXPECT_EQ(*r, c.expected) << c.text;
  }
}

TEST(ExternalTags, ReadingErrors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"5", "invalid type: integer `5`, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"none": null, "size": 1})", "invalid value: map, expected map with a single key"},
      {R"("round")", "unknown variant `round`, expected one of `none`, `size`, `box`"},
      {R"({"none": 1})", "invalid type: integer `1`, expected unit"},
      {R"("size")", "invalid type: unit variant, expected newtype variant"},
      {R"("box")", "invalid type: unit variant, expected struct variant"},
      {R"({"box": 7})", "invalid type: integer `7`, expected struct variant"},
  };
  for (const auto& c : cases) {
    // Parsing is asserted separately, so the messages compared below come from reading the tree,
    // not from bad syntax.
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    auto r = read_from_value<Shape>(std::move(*v));
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.error) << c.text;
  }
}

TEST(ExternalTags, WritesNameOrSingleKeyMap) {
  EXPECT_EQ(*encode_compact(Shape{ShapeNone{}}), R"("none")");
  EXPECT_EQ(*encode_compact(Shape{ShapeSize{2.5}}), R"({"size":2.5})");
  // The fields are doubles, so 1 is written as `1.0`.
  EXPECT_EQ(*encode_compact(Shape{ShapeBox{1, 2}}), R"({"box":{"w":1.0,"h":2.0}})");
  EXPECT_EQ(to_value(Shape{ShapeSize{2.5}}), Value::object({{"size", 2.5}}));
  EXPECT_EQ(to_value(Shape{ShapeNone{}}), Value("none"));
}

}  // namespace
}  // namespace qw::json
