// What the character and paragraph sections read from the selection's
// attributes: the kerning face, the leading shown, the alignment.
#include <gtest/gtest.h>

#include "qw/desktop/widgets/type_fields.hpp"

namespace qw::desktop {
namespace {

// The face falls back to "Metrics" whenever the kind is missing or its manual value isn't a
// number, while a manual 0 and the kind "none" both read "0".
TEST(TypeFields, KerningFaces) {
  struct Case {
    const char* kerning;
    const char* face;
  };
  const Case cases[] = {
      {R"({"kind": "manual", "value": 20})", "20"},     {R"({"kind": "manual", "value": -12.5})", "-12.5"},
      {R"({"kind": "manual", "value": 0})", "0"},       {R"({"kind": "manual"})", "Metrics"},
      {R"({"kind": "none"})", "0"},                     {R"({"kind": "optical"})", "Optical"},
      {R"({"kind": "metrics"})", "Metrics"},            {"{}", "Metrics"},
      {"null", "Metrics"},                              {R"({"kind": "manual", "value": "x"})", "Metrics"},
  };
  // The parse result is dereferenced unchecked, so every case must be well-formed JSON, even those
  // standing for malformed attributes.
  for (const Case& c : cases) EXPECT_EQ(kerning_face_text(*json::parse(c.kerning)), c.face) << c.kerning;
}

TEST(TypeFields, LeadingShown) {
  struct Case {
    const char* chars;
    const char* para;
    std::optional<double> value;
    bool automatic;
  };
  // Without autoLeading in the paragraph, automatic leading is 1.2 times the size (12 gives 14.4);
  // with 1.333, size 10 gives 13.33. Without a size there is no value to show, yet the leading
  // still counts as automatic.
  const Case cases[] = {
      {R"({"size": 12, "leading": {"kind": "auto"}})", "{}", 14.4, true},
      {R"({"size": 10})", R"({"autoLeading": 1.333})", 13.33, true},
      {R"({"leading": {"kind": "auto"}})", "{}", std::nullopt, true},
      {R"({"size": 12, "leading": {"kind": "points", "value": 15}})", "{}", 15, false},
      {"{}", "{}", std::nullopt, true},
  };
  for (const Case& c : cases) {
    const LeadingShown got = leading_shown(*json::parse(c.chars), *json::parse(c.para));
    EXPECT_EQ(got.automatic, c.automatic) << c.chars;
    // Asserted, not expected, so that an empty result ends the test before it is dereferenced
    // below.
    ASSERT_EQ(got.value.has_value(), c.value.has_value()) << c.chars;
    if (c.value) {
      EXPECT_DOUBLE_EQ(*got.value, *c.value) << c.chars;
    }
  }
}

TEST(TypeFields, AlignmentsRead) {
  struct Case {
    const char* json;
    std::optional<std::uint8_t> align;
  };
  // A name may come as a bare string or as the single key of an object whose value is null; a
  // second key or a non-null value gives no alignment.
  const Case cases[] = {
      {R"("towardsSpine")", 7},   {R"({"towardsSpine": null})", 7}, {R"("left")", 0},
      {R"("fullyJustified")", 6}, {R"("justify")", std::nullopt},    {"3", std::nullopt},
      {"null", std::nullopt},     {R"({"left": 1})", std::nullopt},  {R"({"left": null, "right": null})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(align_from_json_value(*json::parse(c.json)), c.align) << c.json;
  // Names and numbers must round-trip for 0 to 8; an unread name gives an empty optional, which
  // equals no number and fails.
  for (std::uint8_t i = 0; i < 9; ++i)
    EXPECT_EQ(align_from_json_value(json::Value(std::string(align_to_json_string(i)))), i);
}

}  // namespace
}  // namespace qw::desktop
