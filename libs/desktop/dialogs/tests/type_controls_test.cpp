// What the control bar's type controls read of the selection and send.
#include "dialogs_test_support.hpp"
#include "qw/desktop/dialogs/type_controls.hpp"

namespace qw::desktop::testing {
namespace {

TEST(TypeControls, TheSelectionsAlignmentOverridesAndHyphenation) {
  struct AlignCase {
    std::string_view para;
    std::uint8_t index;
  };
  for (const AlignCase& c : std::initializer_list<AlignCase>{{"{}", 0},
                                                            {R"({"align": null})", 0},
                                                            {R"({"align": "center"})", 1},
                                                            {R"({"align": "awayFromSpine"})", 8},
                                                            {R"({"align": "sideways"})", 0},
                                                            {"null", 0}})
    EXPECT_EQ(alignment_index(parse(c.para)), c.index) << c.para;
  EXPECT_TRUE(selection_has_overrides(parse(R"({"paraOverrides": 0, "charOverrides": 2})")));
  EXPECT_FALSE(selection_has_overrides(parse(R"({"paraOverrides": -1, "charOverrides": "3"})")));
  EXPECT_TRUE(hyphenate_shown(parse("{}")));
  EXPECT_TRUE(hyphenate_shown(parse(R"({"hyphenate": "no"})")));
  EXPECT_FALSE(hyphenate_shown(parse(R"({"hyphenate": false})")));
  EXPECT_EQ(hyphenate_params(false), parse(R"({"attrs": {"hyphenate": false}})"));
}

}  // namespace
}  // namespace qw::desktop::testing
