// Colour settings, numbered lists, composite fonts and stroke styles.
#include <cmath>

#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// The command takes RGB components from 0 to 1, so the 0..255 inputs are divided by 255: 51
// becomes 0.2. Results must agree with the reference to within 0.001 on each axis. Gray is the
// case where a and b should both come out at zero.
TEST_F(StyleFixture, ColorConvertToLabMatchesLittleCms) {
  // transicc -i "*sRGB" -o "*Lab" -t 1 -n (liblcms2-utils 2.14), 0..255 input.
  struct Case {
    // The first three fields are the RGB input and the last three the expected Lab values. bb is
    // the Lab b, since b is already taken by blue.
    double r, g, b, l, a, bb;
  };
  const Case cases[] = {
      {255, 0, 0, 54.2896, 80.8144, 69.8897},   {0, 255, 0, 87.8194, -79.2749, 80.9927},
      {0, 0, 255, 29.5659, 68.2862, -112.0329}, {128, 128, 128, 53.5850, 0.0, 0.0},
      {51, 102, 153, 41.5207, -4.5763, -33.4941},
  };
  for (const Case& c : cases) {
    auto lab = ok("color.convert", Value::object({{"color", Value::object({{"model", "rgb"},
                                                                            {"r", c.r / 255},
                                                                            {"g", c.g / 255},
                                                                            {"b", c.b / 255}})},
                                                  {"to", "lab"}}));
    EXPECT_NEAR(*lab["l"].get_f64(), c.l, 1e-3) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(*lab["a"].get_f64(), c.a, 1e-3) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(*lab["b"].get_f64(), c.bb, 1e-3) << c.r << " " << c.g << " " << c.b;
    EXPECT_TRUE(lab["outOfGamut"].is_bool());
  }
}

// The test never opens a document, so converting colours and changing settings must work without
// one. Leaving out the target, or giving one that is not known, hands the colour back unchanged.
TEST_F(StyleFixture, ColorConvertAndSettings) {
  const Value red = Value::object({{"model", "rgb"}, {"r", 1.0}, {"g", 0.0}, {"b", 0.0}});
  EXPECT_EQ(ok("color.convert", Value::object({{"color", red}})), red);  // no document needed
  EXPECT_EQ(ok("color.convert", Value::object({{"color", red}, {"to", "xyz"}})), red);
  // Half gray becomes black ink alone, with cyan at exactly 0, so a neutral tone is not built from
  // the coloured inks.
  auto cmyk = ok("color.convert",
                 Value::object({{"color", Value::object({{"model", "gray"}, {"k", 0.5}})}, {"to", "cmyk"}}));
  EXPECT_EQ(cmyk["model"], Value("cmyk"));
  EXPECT_NEAR(*cmyk["k"].get_f64(), 0.5, 1e-6);
  EXPECT_EQ(*cmyk["c"].get_f64(), 0.0);
  // The colour must be an object with a model. The hex strings that object.color accepts are
  // refused here.
  EXPECT_FALSE(run("color.convert", Value::object({{"color", "#ff0000"}})).has_value());

  // The number 1 does not pass for true. The intent in the same request is valid, but the bad flag
  // still gets the request refused.
  auto bad_flag = run("color.settings", Value::object({{"intent", "Relative Colorimetric"}, {"bpc", 1}}));
  ASSERT_FALSE(bad_flag.has_value());
  EXPECT_EQ(bad_flag.error().display(), "invalid parameters for `color.settings`: `bpc` must be true or false");
  // The long intent name is accepted, and the answer gives the short form "relative". The built-in
  // sRGB profile comes first in the profile list.
  auto settings = ok("color.settings", Value::object({{"intent", "Relative Colorimetric"}, {"bpc", true}}));
  EXPECT_EQ(settings["intent"], Value("relative"));
  EXPECT_TRUE(settings["bpc"].is_bool());
  EXPECT_EQ(settings["profiles"].at_index(0),
            Value::object({{"name", "sRGB IEC61966-2.1"}, {"kind", "rgb"}, {"builtin", true}}));
  auto refused = run("color.settings", Value::object({{"intent", "vivid"}}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(), "invalid parameters for `color.settings`: unknown intent `vivid`");
  // Asking with no parameters reads the settings. The refused "vivid" must have left the earlier
  // intent in place.
  EXPECT_EQ(ok("color.settings")["intent"], Value("relative"));
  // A null path counts as absent and gets the "required" message, while a number gets the message
  // about its type.
  auto missing = run("color.loadProfile", Value::object({{"path", Value()}}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "invalid parameters for `color.loadProfile`: `path` required");
  auto number = run("color.loadProfile", Value::object({{"path", 5}}));
  ASSERT_FALSE(number.has_value());
  EXPECT_EQ(number.error().display(), "invalid parameters for `color.loadProfile`: `path` must be a string");
}

TEST_F(StyleFixture, LoadProfileTakesIccFilesAndRefusesOthers) {
  const std::string profile = QW_TEST_DATA_DIR "/compatibleWithAdobeRGB1998.icc";
  auto loaded = run("color.loadProfile", Value::object({{"path", profile}}));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ((*loaded)["builtin"], Value(false));
  EXPECT_EQ((*loaded)["kind"], Value("rgb"));
  const Value profiles = ok("color.settings")["profiles"];
  EXPECT_EQ(profiles.at_index(profiles.size() - 1), *loaded);
  EXPECT_FALSE(run("color.loadProfile", Value::object({{"path", QW_TEST_DATA_DIR "/not_a_profile.icc"}})).has_value());
}

// Covers a list's life from definition to deletion. Each command answers with the lists that
// remain, so the last deletion returns an empty array. A list continues across stories unless told
// otherwise.
TEST_F(StyleFixture, NumberedListsAreDefinedRenamedAndDeleted) {
  open();
  EXPECT_EQ(ok("list.define", Value::object({{"name", "Steps"}})),
            Value::object({{"lists", Value::array({Value::object({{"name", "Steps"}, {"continueAcrossStories", true}})})}}));
  // Defining and renaming work in one request: "Notes" does not exist yet, so it is made and ends
  // up as "Figures". The refusal that follows and the deletion further down both depend on that
  // name.
  ok("list.define", Value::object({{"name", "Notes"}, {"continueAcrossStories", false}, {"rename", "Figures"}}));
  // Paragraphs join a list by name: a second list of one name is refused.
  expect_refused({"list.define", Value::object({{"name", "Steps"}, {"continueAcrossStories", "no"}, {"rename", "Figures"}}),
                  "invalid parameters for `list.define`: a list named `Figures` exists"});
  // A flag that is not a boolean is not refused here, and "Steps" still continues across stories
  // afterwards. The list is updated where it stands, so there are still two and it is still first.
  ok("list.define", Value::object({{"name", "Steps"}, {"continueAcrossStories", "no"}}));
  const auto& lists = document().settings.lists;
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].name, "Steps");
  EXPECT_TRUE(lists[0].continue_across_stories);
  EXPECT_FALSE(lists[1].continue_across_stories);
  ok("list.delete", Value::object({{"name", "Figures"}}));
  EXPECT_EQ(ok("list.delete", Value::object({{"name", "Steps"}})), Value::object({{"lists", Value::empty_array()}}));
  expect_refused({"list.define", Value::empty_object(), "invalid parameters for `list.define`: missing name"});
}

// Covers the limits on a composite font and what setting an existing name does. The first entry is
// the base and must leave its characters empty, which is why a base with "a" is refused. Up to
// 1024 entries are allowed, the base included.
TEST_F(StyleFixture, CompositeFontsAreValidatedAndReplacedInPlace) {
  open();
  EXPECT_EQ(ok("style.compositeFont.list"), Value::empty_array());
  // Builds a list of exactly count entries with the given base at the front. The others are valid
  // fillers, so a refusal can be blamed on the base or on the count.
  auto entries = [](std::size_t count, Value base) {
    json::Array list{std::move(base)};
    while (list.size() < count) list.push_back(Value::object({{"characters", "\u3042"}, {"family", "Noto Sans CJK JP"}}));
    return Value(std::move(list));
  };
  const Value base = Value::object({{"family", "Source Serif 4"}});
  EXPECT_EQ(ok("style.compositeFont.set", Value::object({{"name", "Mixed"}, {"entries", entries(1024, base)}})),
            Value::object({{"name", "Mixed"}}));
  // One message serves for all these failures, so a passing case shows that the request was
  // refused but not which rule did it. Each request therefore breaks as little as possible. The
  // limits are tested just outside: 1025 entries, relative size 100.5 and baseline shift -100.5.
  const std::string invalid = "invalid parameters for `style.compositeFont.set`: invalid name, base entry, font, scale or baseline shift";
  const RefusedCase cases[] = {
      {"style.compositeFont.set", Value::object({{"name", "Mixed"}, {"entries", entries(1025, base)}}), invalid},
      {"style.compositeFont.set", Value::object({{"name", "Mixed"}, {"entries", Value::empty_array()}}), invalid},
      // Left out, the name is empty, the entries none and a family empty.
      {"style.compositeFont.set", Value::object({{"name", "Mixed"}}), invalid},
      {"style.compositeFont.set", Value::object({{"entries", entries(1, base)}}), invalid},
      {"style.compositeFont.set",
       Value::object({{"name", "X"}, {"entries", Value::array({Value::object({{"characters", ""}})})}}), invalid},
      {"style.compositeFont.set", Value::object({{"name", "  "}, {"entries", entries(1, base)}}), invalid},
      {"style.compositeFont.set",
       Value::object({{"name", "X"}, {"entries", entries(1, Value::object({{"family", "A"}, {"relativeSize", 100.5}}))}}),
       invalid},
      {"style.compositeFont.set",
       Value::object({{"name", "X"}, {"entries", entries(1, Value::object({{"family", "A"}, {"baselineShift", -100.5}}))}}),
       invalid},
      {"style.compositeFont.set",
       Value::object({{"name", "X"}, {"entries", entries(1, Value::object({{"family", "A"}, {"characters", "a"}}))}}),
       invalid},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
  // With a second font after it, setting "Mixed" again shows that replacement keeps its place:
  // index 0 and not the end. The new base uses size 100 and shift -100, the limits themselves,
  // which are accepted.
  ok("style.compositeFont.set", Value::object({{"name", "Other"}, {"entries", entries(1, base)}}));
  ok("style.compositeFont.set",
     Value::object({{"name", "Mixed"},
                    {"entries", entries(1, Value::object({{"family", "A"}, {"relativeSize", 100}, {"baselineShift", -100}}))}}));
  auto list = ok("style.compositeFont.list");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at_index(0)["name"], Value("Mixed"));
  // The 1024 old entries are gone, so setting replaces the whole list and does not merge. The
  // fields left out of the request come back with their defaults, such as style "Regular" and
  // scales of 1.
  EXPECT_EQ(list.at_index(0)["entries"],
            Value::array({Value::object({{"name", ""},
                                         {"characters", ""},
                                         {"family", "A"},
                                         {"style", "Regular"},
                                         {"relativeSize", 100.0},
                                         {"horizontalScale", 1.0},
                                         {"verticalScale", 1.0},
                                         {"baselineShift", -100.0},
                                         {"scaleOption", true}})}));
}

// Covers the three kinds of stroke style and their checks. Each refused request must fail before
// anything is stored, since the count of three at the end leaves no room for a stray style.
TEST_F(StyleFixture, StrokeStylesAreDefinedAndDeleted) {
  open();
  EXPECT_EQ(ok("strokeStyle.list"), Value::empty_array());
  const std::string bands = "invalid parameters for `strokeStyle.new`: stripes need `bands`: [[start, width], \u2026] inside 0\u20131";
  const std::string dash = "invalid parameters for `strokeStyle.new`: a dash `pattern` needs a positive length";
  // With no type given, stripes are assumed, so a bare name is refused for its bands. A band is a
  // start and a width: 0.6 with 0.5 would end at 1.1, a width of 0 draws nothing, and one or three
  // numbers are not a pair. A dash pattern of only zeros has no length to repeat, and a string is
  // not read as a pattern. The name with a NUL is built with an explicit length of 3, because a
  // plain literal would stop at "a".
  const RefusedCase cases[] = {
      {"strokeStyle.new", Value::object({{"name", "  "}}), "invalid parameters for `strokeStyle.new`: `name` must not be only white space"},
      {"strokeStyle.new", Value::object({{"name", "S"}}), bands},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"bands", Value::array({Value::array({0.6, 0.5})})}}), bands},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"bands", Value::array({Value::array({0.3, 0})})}}), bands},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"bands", Value::array({Value::array({0.3}), Value::array({0, 0.1, 0.2})})}}), bands},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"type", "dash"}, {"pattern", Value::array({0, 0})}}), dash},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"type", "dash"}, {"pattern", "4 2"}}), dash},
      {"strokeStyle.new", Value::object({{"name", std::string("a\0b", 3)}, {"type", "dot"}}),
       "invalid parameters for `strokeStyle.new`: `name` must not hold a NUL character"},
      {"strokeStyle.new", Value::object({{"name", "S"}, {"type", "wavy"}}),
       "invalid parameters for `strokeStyle.new`: unknown type `wavy` (stripes, dash, dot)"},
      {"strokeStyle.delete", Value::object({{"name", "Nope"}}), "invalid parameters for `strokeStyle.delete`: no stroke style `Nope`"},
  };
  for (const RefusedCase& c : cases) expect_refused(c);

  // The name is stored without its outer spaces. If it were not, the later "Rails" would count as
  // a different style and the list would hold four. A band that ends exactly at 1 is still inside.
  ok("strokeStyle.new", Value::object({{"name", " Rails "}, {"bands", Value::array({Value::array({-0.2, 0.5}), Value::array({0.5, 0.5})})}}));
  ok("strokeStyle.new", Value::object({{"name", "Dashes"}, {"type", "dash"}}));
  // A dash or a gap below zero is no length (-2 was kept).
  EXPECT_FALSE(run("strokeStyle.new", Value::object({{"name", "Odd"}, {"type", "dash"}, {"pattern", Value::array({0, -2, 3})}})));
  // A zero is allowed as long as the pattern as a whole has length: 0 + 2 + 3 = 5. An odd number
  // of entries is kept as given and not doubled.
  ok("strokeStyle.new", Value::object({{"name", "Odd"}, {"type", "dash"}, {"pattern", Value::array({0, 2, 3})}}));
  ok("strokeStyle.new", Value::object({{"name", "Rails"}, {"type", "dot"}}));  // replaces, moves to the end
  auto list = ok("strokeStyle.list");
  ASSERT_EQ(list.size(), 3u);
  // The order shows the move: "Rails" was made first but is now last, unlike composite fonts,
  // which are replaced where they stand. "Dashes" was made without a pattern and shows the default
  // of 12 and 4.
  EXPECT_EQ(list.at_index(0), Value::object({{"name", "Dashes"}, {"kind", Value::object({{"kind", "dashed"}, {"pattern", Value::array({12.0, 4.0})}})}}));
  EXPECT_EQ(list.at_index(1)["kind"]["pattern"], Value::array({0.0, 2.0, 3.0}));
  EXPECT_EQ(list.at_index(2), Value::object({{"name", "Rails"}, {"kind", Value::object({{"kind", "dotted"}})}}));
  ok("strokeStyle.delete", Value::object({{"name", "Rails"}}));
  EXPECT_EQ(ok("strokeStyle.list").size(), 2u);
}

}  // namespace
}  // namespace qw::commands::testing
