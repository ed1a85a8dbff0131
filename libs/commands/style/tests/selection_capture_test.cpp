// Styles made from the selection's formatting, and colours at a caret
// waiting for the next typed text.
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// The text is 18 bytes long, split into runs of 5 and 13. Only "Hello" carries size 20 and
// tracking 50, and only the first paragraph has space before, so a captured value shows where it
// was read.
class CaptureFixture : public StyleFixture {
 protected:
  void SetUp() override {
    StyleFixture::SetUp();
    open("Hello world\nSecond");
    doc::Story& s = doc::story_make_mut(edit().stories.at(StoryId{1}));
    s.chars = {doc::CharRun{5, doc::CharFormat{"[None]", {}}}, doc::CharRun{s.text.size() - 5, doc::CharFormat{"[None]", {}}}};
    s.chars[0].format.mut().over.size = 20.0;
    s.chars[0].format.mut().over.tracking = 50.0;
    s.paras.edit(0).para.space_before = 7.0;
  }
};

// Bytes 1 to 3 lie in the first run. The attributes are captured first and the given ones laid
// over them: size stays 20, baseline shift is added, and null takes tracking out. The run's
// "[None]" style does not become the new style's parent.
TEST_F(CaptureFixture, CharacterStyleFromSelectionTakesTheFirstCharacter) {
  select_text(1, 3);
  ok("style.character.create",
     Value::object({{"name", "Big"}, {"fromSelection", true}, {"chars", Value::object({{"tracking", nullptr}, {"baselineShift", 3.0}})}}));
  const doc::CharacterStyle& style = document().styles->character.back();
  EXPECT_EQ(style.chars.size, 20.0);
  EXPECT_FALSE(style.chars.tracking.has_value());  // null removes a captured attribute
  EXPECT_EQ(style.chars.baseline_shift, 3.0);
  EXPECT_FALSE(style.based_on.has_value());

  // Nothing selected: only the given attributes.
  slot().selection = {};
  // fromSelection is still true, but with the selection cleared it captures nothing and is not an
  // error. The first run's tracking of 50 must not turn up in the new style.
  ok("style.character.create", Value::object({{"name", "Plain"}, {"fromSelection", true}, {"chars", Value::object({{"size", 9.0}})}}));
  EXPECT_FALSE(document().styles->character.back().chars.tracking.has_value());
}

// A caret is enough here: it identifies the paragraph and the text it stands in. The style
// combines space before from the paragraph, space after from the request and size from the run.
TEST_F(CaptureFixture, ParagraphStyleFromSelectionGivenAttributesWin) {
  select_text(2, 2);
  ok("style.paragraph.create", Value::object({{"name", "Captured"},
                                              {"fromSelection", true},
                                              {"para", Value::object({{"spaceAfter", 4.0}})},
                                              {"chars", Value::object({{"size", nullptr}})}}));
  const doc::ParagraphStyle& style = document().styles->paragraph.back();
  EXPECT_EQ(style.para.space_before, 7.0);
  EXPECT_EQ(style.para.space_after, 4.0);
  EXPECT_EQ(style.chars.size, 20.0);  // a null never removes a captured attribute here
}

// A caret covers no characters, so the colour cannot go into a run. It is kept in the engine's
// caret format, outside the document's text.
TEST_F(CaptureFixture, ColourAtACaretWaitsForTypingAndFollowsARename) {
  select_text(3, 3);
  // A copy, not a reference, so that the comparison after the command sets the old runs against
  // the new ones.
  const std::vector<doc::CharRun> runs = story().chars;
  EXPECT_EQ(ok("object.color", Value::object({{"color", "#ff0000"}})), Value::object({{"swatch", "R=255 G=0 B=0"}}));
  EXPECT_EQ(story().chars, runs);
  ASSERT_TRUE(engine_.caret_format.has_value());
  EXPECT_EQ(engine_.caret_format->attrs.fill, "R=255 G=0 B=0");

  // The caret format refers to the swatch by name. The rename must update it along with the
  // document, or the waiting colour would name a swatch that no longer goes by that name.
  ok("swatch.addToSwatches", Value::object({{"swatch", "R=255 G=0 B=0"}, {"name", "Signal"}}));
  ASSERT_TRUE(engine_.caret_format.has_value());
  EXPECT_EQ(engine_.caret_format->attrs.fill, "Signal");

  // The waiting colour is what a character style made at the caret takes.
  ok("style.character.create", Value::object({{"name", "Typed"}, {"fromSelection", true}}));
  EXPECT_EQ(document().styles->character.back().chars.fill, "Signal");
}

}  // namespace
}  // namespace qw::commands::testing
