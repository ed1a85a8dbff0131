/*
 * Checks that font listing and font replacement see every place the test document names a font:
 * character runs, a paragraph's own set, a character style and the entries of a composite font.
 * The fixture builds one story that mixes installed and missing fonts, and the tests then send
 * commands and read the document back. Run lengths are UTF-8 bytes while the reported counts are
 * characters, so the two differ for the Japanese letter. Within the replace test the steps build
 * on each other: later counts depend on what earlier replacements have already changed.
 */
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// Story 1 "Hello\n\nあa": "Hel" in DejaVu Sans Book, "lo" in a missing
// family, the empty second paragraph in DejaVu Sans Oblique-Nothing (a
// style the family lacks), and the last paragraph in a composite font.
class FontFixture : public StyleFixture {
 protected:
  void SetUp() override {
    StyleFixture::SetUp();
    open("Hello\n\n\u3042a");
    doc::Document& d = edit();
    doc::Styles& styles = doc::styles_make_mut(d);
    doc::CompositeFont mixed{"Mixed", {}};
    mixed.entries.push_back({"", "", "DejaVu Sans", "Book", 1, 1, 1, 0, true});
    mixed.entries.push_back({"", "\u3042", "Nowhere Gothic", "W3", 1, 1, 1, 0, true});
    styles.composite_fonts.push_back(mixed);
    // No text uses this style. It is here so that a replacement can be seen to leave style
    // definitions alone when redefineStyles is false.
    styles.character.push_back({"Old", std::nullopt, {}, ""});
    styles.character.back().chars.font_family = "Nowhere Sans";
    doc::Story& s = doc::story_make_mut(d.stories.at(StoryId{1}));
    // Family and style are set as overrides on the run, so they win over whatever the paragraph or
    // a style gives.
    auto run = [](std::uint64_t len, std::string family, std::string style) {
      doc::CharRun r{len};
      r.format.mut().over.font_family = std::move(family);
      r.format.mut().over.font_style = std::move(style);
      return r;
    };
    s.chars = {run(3, "DejaVu Sans", "Book"), run(2, "Nowhere Sans", "Regular"),
               run(2, "DejaVu Sans", "Nothing Such"), run(4, "CompositeFont/Mixed", "Regular")};
    // Paragraph 2 is the last one. Its run overrides the family with the composite font, so this
    // value adds nothing to the character counts, yet a replacement still has to find it.
    s.paras.edit(2).chars.font_family = "Nowhere Sans";  // the paragraph's own set
  }
};

// Entries with a missing family or style come before the healthy one. "DejaVu Sans" Book counts 4:
// "Hel" plus the "a" that falls to the composite font's base entry. The "Nothing Such" run covers
// just two line breaks, which count as no characters, but the font is still listed with 0. The
// composite font itself does not appear, only the fonts its characters resolve to.
TEST_F(FontFixture, ListCountsCharactersAndMarksWhatIsMissing) {
  const Value list = ok("font.list");
  const Value expected = Value::array({
      Value::object({{"family", "DejaVu Sans"}, {"style", "Nothing Such"}, {"characters", 0}, {"missing", false},
                     {"styleMissing", true}, {"source", "installed"}}),
      Value::object({{"family", "Nowhere Gothic"}, {"style", "W3"}, {"characters", 1}, {"missing", true},
                     {"styleMissing", false}, {"source", nullptr}}),
      Value::object({{"family", "Nowhere Sans"}, {"style", "Regular"}, {"characters", 2}, {"missing", true},
                     {"styleMissing", false}, {"source", nullptr}}),
      Value::object({{"family", "DejaVu Sans"}, {"style", "Book"}, {"characters", 4}, {"missing", false},
                     {"styleMissing", false}, {"source", "installed"}}),
  });
  EXPECT_EQ(list, expected) << json::to_compact(list).value_or("?");
}

// All three spellings reduce to the same letters once case, spaces and hyphens are ignored, so
// each must match the installed style. The plain fixture is enough, since a single run makes the
// font entry 0 of the list.
TEST_F(StyleFixture, StyleNamesCompareByLettersAndDigits) {
  open("Hi");
  doc::story_make_mut(edit().stories.at(StoryId{1})).chars.front().format.mut().over.font_family = "DejaVu Sans";
  for (std::string style : {"Bold Oblique", "bold-OBLIQUE", "BoldOblique"}) {
    doc::story_make_mut(edit().stories.at(StoryId{1})).chars.front().format.mut().over.font_style = style;
    EXPECT_EQ(ok("font.list").at_index(0)["styleMissing"], Value(false)) << style;
  }
}

// Family names match without regard to case, and a request with no style matches whatever style
// the run has. The style "Old" names the same family but keeps it, because redefineStyles is
// false, so the count is 2 and not 3.
TEST_F(FontFixture, ReplaceReachesRunsParagraphSetsStylesAndCompositeFonts) {
  EXPECT_EQ(ok("font.replace", Value::object({{"family", "nowhere sans"}, {"toFamily", "DejaVu Serif"}, {"redefineStyles", false}})),
            Value::object({{"changed", 2}}));  // one run and the paragraph's own set
  const doc::Story& s = story();
  EXPECT_EQ(s.chars[1].format->over.font_family, "DejaVu Serif");
  EXPECT_EQ(s.paras[2].chars.font_family, "DejaVu Serif");
  EXPECT_EQ(document().styles->character.back().chars.font_family, "Nowhere Sans");

  // Giving a style narrows the match: "book" finds Book in run 0 and in the composite font, while
  // run 2 has the same family with another style and stays.
  EXPECT_EQ(ok("font.replace", Value::object({{"family", "DejaVu Sans"}, {"style", "book"}, {"toFamily", "Inter"}, {"toStyle", "Regular"}})),
            Value::object({{"changed", 2}}));  // the run and the composite font's base entry
  EXPECT_EQ(story().chars[0].format->over.font_family, "Inter");
  EXPECT_EQ(story().chars[0].format->over.font_style, "Regular");
  EXPECT_EQ(story().chars[2].format->over.font_family, "DejaVu Sans");  // another style
  EXPECT_EQ(document().styles->composite_fonts[0].entries[0].family, "Inter");

  // When nothing matches, the story must be the very same one as before, not an equal copy, so a
  // replacement has to look for a match before it makes the story writable.
  const auto before = document().stories.at(StoryId{1});
  EXPECT_EQ(ok("font.replace", Value::object({{"family", "Absent"}, {"toFamily", "Inter"}})), Value::object({{"changed", 0}}));
  EXPECT_TRUE(document().stories.at(StoryId{1}).same_as(before));
  expect_refused({"font.replace", Value::empty_object(), "invalid parameters for `font.replace`: missing family"});
  expect_refused({"font.replace", Value::object({{"family", "A"}}), "invalid parameters for `font.replace`: missing toFamily"});
}

}  // namespace
}  // namespace qw::commands::testing
