// The families a document's text is set in that are not installed.
#include <gtest/gtest.h>

#include "qw/compose/missing_fonts.hpp"
#include "story_pages.hpp"

namespace qw::compose {
namespace {

doc::CharFormat in_family(std::string family) {
  doc::CharFormat f;
  f.over.font_family = std::move(family);
  return f;
}

// A paragraph style naming a family that is not installed counts only
// where characters are set in it: not under runs of an installed family,
// not in an empty paragraph. Each family is listed once, in order of use.
TEST(MissingFonts, OnlyFamiliesThatCharactersAreSetIn) {
  StoryPages p;
  doc::ParagraphStyle body;
  body.name = "Body";
  body.chars.font_family = std::string("Unused Nowhere Pro");
  p.d.styles.mut().paragraph.push_back(body);
  doc::ParaFormat format;
  format.style = "Body";
  // Runs: "Installed\n", "\n", "Gone ", "x", " Gone", "\nStyled".
  p.story(1, "Installed\n\nGone x Gone\nStyled", {p.frame(0, {36, 36, 576, 756})}, format);
  doc::Story& s = p.d.stories[StoryId(1)].mut();
  s.chars = {doc::CharRun{10, Shared<doc::CharFormat>(in_family("Source Serif 4"))},
             doc::CharRun{1, Shared<doc::CharFormat>(doc::CharFormat{})},
             doc::CharRun{5, Shared<doc::CharFormat>(in_family("Absent Grotesk"))},
             doc::CharRun{1, Shared<doc::CharFormat>(in_family("Source Serif 4"))},
             doc::CharRun{5, Shared<doc::CharFormat>(in_family("Absent Grotesk"))},
             doc::CharRun{7, Shared<doc::CharFormat>(in_family("Source Serif 4"))}};
  EXPECT_EQ(missing_font_families(p.d), std::vector<std::string>{"Absent Grotesk"});
  // Text set in the style's family names it.
  s.chars.back() = doc::CharRun{7, Shared<doc::CharFormat>(doc::CharFormat{})};
  EXPECT_EQ(missing_font_families(p.d), (std::vector<std::string>{"Absent Grotesk", "Unused Nowhere Pro"}));
}

}  // namespace
}  // namespace qw::compose
