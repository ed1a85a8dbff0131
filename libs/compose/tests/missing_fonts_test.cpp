// The families a document's text is set in that are not installed.
#include <gtest/gtest.h>

#include "qw/compose/cache_release.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/compose/missing_fonts.hpp"
#include "qw/compose/missing_glyphs.hpp"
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

// A story's warnings read from its composition are those the warning
// functions give; handed to them, they stand for the story (it is not
// composed) only while the document composes it alike: after an edit of
// its text they are read again.
TEST(ExportWarnings, KnownWarningsStandForTheStoryWhileItsCompositionWouldBeTheSame) {
  StoryPages p;
  doc::ParaFormat absent;
  absent.chars.font_family = std::string("Absent Grotesk");
  // Taller than the estimated ascent, lower than the fallback face's line.
  p.story(1, "Set in a family nobody has", {p.frame(0, {36, 420, 576, 430})}, absent);
  p.story(2, "Its own \u0645\u0631 letters", {p.frame(0, {36, 500, 576, 700})});
  auto cache = make_composition_cache();
  const std::vector<std::string> substitution = substitution_overset_warnings(*cache, p.d);
  const std::vector<std::string> missing = missing_glyph_warnings(*cache, p.d);
  ASSERT_EQ(substitution.size(), 1u);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_TRUE(stories_held(*cache).stories.empty()) << "the checks keep nothing they composed";

  KnownStoryWarnings known;
  StoryWarnings read[3];
  for (std::uint64_t id : {1, 2}) {
    read[id] = story_warnings(p.d, StoryId(id), compose_story(p.d, StoryId(id), {}));
    known.add(id, read[id]);
  }
  EXPECT_EQ(read[1].substitution, substitution[0]);
  EXPECT_TRUE(read[2].substitution.empty());
  EXPECT_EQ(missing_glyph_warnings(*cache, p.d, &known), missing);

  // What is known is what they say, a story with nothing to say (kept by
  // its key alone) included; the first warnings kept for a story stay.
  known = {};
  read[1].substitution = "known";
  read[2].missing.clear();
  for (std::uint64_t id : {1, 2}) known.add(id, read[id]);
  known.add(1, StoryWarnings{read[1].key, "later", {}});
  EXPECT_EQ(substitution_overset_warnings(*cache, p.d, &known), std::vector<std::string>{"known"});
  EXPECT_TRUE(missing_glyph_warnings(*cache, p.d, &known).empty());

  // Another text: the story is composed for them again.
  doc::Story& edited = p.d.stories[StoryId(2)].mut();
  doc::insert_text_at(edited, 0, "New ");
  ++edited.rev;
  EXPECT_EQ(substitution_overset_warnings(*cache, p.d, &known), std::vector<std::string>{"known"});
  EXPECT_EQ(missing_glyph_warnings(*cache, p.d, &known), missing);
}

}  // namespace
}  // namespace qw::compose
