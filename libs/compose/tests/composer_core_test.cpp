// The composer core with real shaping: paragraphs into lines in frames,
// overset, break characters and repeatability.
#include <gtest/gtest.h>

#include <algorithm>

#include "composer_core.hpp"
#include "composer_state.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "story_pages.hpp"

namespace qw::compose {
namespace {

// Letter pages, single-sided, with text frames added by hand.
struct Doc : StoryPages {
  using StoryPages::StoryPages;
  ComposedStory compose(std::uint64_t id) { return compose_story(d, StoryId(id), {}); }
};

std::size_t line_count(const ComposedStory& c) {
  std::size_t n = 0;
  for (const ComposedFrame& f : c.frames) n += f.lines.size();
  return n;
}

// Every line follows the one before it in the text, and lines of one
// column go down the page.
void expect_lines_in_order(const ComposedStory& c, std::uint64_t text_end) {
  std::uint64_t at = 0;
  for (const ComposedFrame& f : c.frames) {
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
      const ComposedLine& l = f.lines[i];
      EXPECT_GE(l.start, at);
      EXPECT_LE(l.start, l.end);
      at = l.end;
      if (i > 0 && f.lines[i - 1].column == l.column) {
        EXPECT_GT(l.baseline, f.lines[i - 1].baseline);
      }
    }
  }
  EXPECT_EQ(at, text_end);
}

TEST(ComposerCore, SampleTextFitsALetterPage) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, doc::kSampleBodyText, {f});
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  ASSERT_EQ(c.frames.size(), 1u);
  const ComposedFrame& frame = c.frames[0];
  ASSERT_GT(frame.lines.size(), 6u);
  EXPECT_EQ(frame.text_start, 0u);
  EXPECT_EQ(frame.text_end, doc::kSampleBodyText.size());
  expect_lines_in_order(c, doc::kSampleBodyText.size());
  std::size_t first_lines = 0, last_lines = 0;
  for (const ComposedLine& l : frame.lines) {
    first_lines += l.first_line;
    last_lines += l.last_line;
    EXPECT_GE(l.baseline, 36.0);
    EXPECT_LE(l.baseline, 756.0);
    EXPECT_GE(l.x0, 36.0);
    EXPECT_LE(l.x1, 576.0);
    EXPECT_LE(l.end_x, l.x1 + 0.01);
    EXPECT_FALSE(l.glyphs.empty());
    for (const PlacedGlyph& g : l.glyphs.unpack()) EXPECT_TRUE(glyph_face(c.faces, g).face);
  }
  EXPECT_EQ(first_lines, 6u);
  EXPECT_EQ(last_lines, 6u);
  EXPECT_GT(frame.used_height, 0.0);
  EXPECT_FALSE(c.styles.empty());
}

TEST(ComposerCore, OversetIsTheFirstUnplacedCharacter) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 236, 86});
  const std::uint64_t b = doc.frame(0, {36, 100, 236, 150});
  const std::uint64_t empty = doc.frame(0, {300, 100, 500, 101});  // too short for a line
  doc.story(1, doc::kSampleBodyText, {a, b, empty});
  ComposedStory c = doc.compose(1);
  ASSERT_TRUE(c.overset);
  ASSERT_EQ(c.frames.size(), 3u);
  ASSERT_FALSE(c.frames[1].lines.empty());
  EXPECT_TRUE(c.frames[2].lines.empty());
  // The overset text starts where the last placed line ends, at a word.
  const ComposedLine& last = c.frames[1].lines.back();
  EXPECT_EQ(*c.overset, last.end);
  EXPECT_GT(*c.overset, 0u);
  EXPECT_NE(doc::kSampleBodyText[*c.overset], ' ');
  EXPECT_EQ(c.frames[2].text_start, *c.overset);
  EXPECT_EQ(c.frames[2].text_end, *c.overset);
  expect_lines_in_order(c, *c.overset);
}

TEST(ComposerCore, SameStoryTwiceGivesTheSameResult) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 300, 400}, 2);
  doc.story(1, doc::kSampleBodyText, {a});
  ComposedStory one = doc.compose(1);
  ComposedStory two = doc.compose(1);
  EXPECT_EQ(one, two);
  EXPECT_GT(line_count(one), 0u);
}

TEST(ComposerCore, NoFramesOversetsAtOnce) {
  Doc doc;
  doc.story(1, "Some text", {});
  ComposedStory c = doc.compose(1);
  EXPECT_EQ(c.overset, std::optional<std::uint64_t>(0));
  EXPECT_TRUE(c.frames.empty());
}

TEST(ComposerCore, EmptyParagraphStillTakesALine) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, "One\n\nThree", {f});
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 3u);
  const ComposedLine& blank = c.frames[0].lines[1];
  EXPECT_EQ(blank.start, 4u);
  EXPECT_EQ(blank.end, 4u);
  EXPECT_GT(blank.ascent, 0.0);
  EXPECT_GT(c.frames[0].lines[2].baseline, blank.baseline);
}

std::string with_break(char32_t marker) { return "First" + doc::marker_text(marker) + "\nSecond"; }

TEST(ComposerCore, BreakCharactersFollowTheAdvanceRules) {
  {
    // A column break moves the next paragraph to the next column.
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, 2);
    doc.story(1, with_break(0xE002), {f});
    ComposedStory c = doc.compose(1);
    ASSERT_EQ(c.frames[0].lines.size(), 2u);
    EXPECT_EQ(c.frames[0].lines[0].column, 0u);
    EXPECT_EQ(c.frames[0].lines[1].column, 1u);
    EXPECT_DOUBLE_EQ(c.frames[0].lines[1].baseline, c.frames[0].lines[0].baseline);
  }
  {
    // In the last column it moves to the first column of the next frame.
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
    const std::uint64_t b = doc.frame(0, {36, 400, 576, 700});
    doc.story(1, with_break(0xE002), {a, b});
    ComposedStory c = doc.compose(1);
    EXPECT_EQ(c.frames[0].lines.size(), 1u);
    ASSERT_EQ(c.frames[1].lines.size(), 1u);
    EXPECT_EQ(c.frames[1].lines[0].start, with_break(0xE002).find("Second"));
  }
  {
    // A page break skips the other frames of the same page.
    Doc doc(2);
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
    const std::uint64_t b = doc.frame(0, {36, 400, 576, 700});
    const std::uint64_t next_page = doc.frame(1, {36, 36, 576, 300});
    doc.story(1, with_break(0xE004), {a, b, next_page});
    ComposedStory c = doc.compose(1);
    EXPECT_EQ(c.frames[0].lines.size(), 1u);
    EXPECT_TRUE(c.frames[1].lines.empty());
    EXPECT_EQ(c.frames[2].lines.size(), 1u);
    EXPECT_FALSE(c.overset);
  }
  {
    // With no frame left for the page break, the rest is overset.
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
    doc.story(1, with_break(0xE004), {a});
    ComposedStory c = doc.compose(1);
    EXPECT_EQ(c.overset, std::optional<std::uint64_t>(with_break(0xE004).find("Second")));
  }
  {
    // An odd-page break on page 1 skips page 2 and lands on page 3.
    Doc doc(3);
    const std::uint64_t one = doc.frame(0, {36, 36, 576, 300});
    const std::uint64_t two = doc.frame(1, {36, 36, 576, 300});
    const std::uint64_t three = doc.frame(2, {36, 36, 576, 300});
    doc.story(1, with_break(0xE011), {one, two, three});
    ComposedStory c = doc.compose(1);
    EXPECT_EQ(c.frames[0].lines.size(), 1u);
    EXPECT_TRUE(c.frames[1].lines.empty());
    EXPECT_EQ(c.frames[2].lines.size(), 1u);
  }
}

TEST(ComposerCore, ColumnBreakAtTheTopOfAColumnDoesNothing) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, 2);
  doc::ParaFormat next_column;
  next_column.para.start_paragraph = doc::StartParagraph::kNextColumn;
  doc.story(1, "Only", {f}, next_column);
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  EXPECT_EQ(c.frames[0].lines[0].column, 0u);
}

TEST(ComposerCore, FrameTooShortForALineOversets) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 38});
  doc.story(1, "Text", {f});
  ComposedStory c = doc.compose(1);
  EXPECT_EQ(c.overset, std::optional<std::uint64_t>(0));
  EXPECT_TRUE(c.frames[0].lines.empty());
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// Text of the glyphs of a line that carry no story text (list markers and
// prefixes), as glyph ids.
std::vector<std::uint32_t> generated_glyphs(const ComposedLine& l) {
  std::vector<std::uint32_t> out;
  for (const PlacedGlyph& g : l.glyphs.unpack())
    if (g.text_length == 0 && g.drawn) out.push_back(g.glyph_id);
  return out;
}

TEST(ComposerCore, NumberedListsCountAndRestart) {
  auto compose_list = [](std::vector<std::optional<std::uint32_t>> start_at, std::vector<bool> numbered,
                         std::string text) {
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
    doc.story(1, text, {f});
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    for (std::size_t i = 0; i < s.paras.size(); ++i) {
      if (numbered[i]) s.paras.edit(i).para.list_type = doc::ListType::kNumbers;
      if (start_at[i]) s.paras.edit(i).para.start_at = start_at[i];
    }
    return doc.compose(1);
  };
  // 5, 6, 7 against a list that starts at 5 and one written out by hand.
  ComposedStory listed = compose_list({5, {}, {}}, {true, true, true}, "a\nb\nc");
  ComposedStory plain = compose_list({{}, {}, {}}, {false, false, false}, "5.\ta\n6.\tb\n7.\tc");
  ASSERT_EQ(listed.frames[0].lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    std::vector<std::uint32_t> want;
    for (const PlacedGlyph& g : plain.frames[0].lines[i].glyphs.unpack())
      if (g.drawn && glyph_text_start(plain.frames[0].lines[i], g) < plain.frames[0].lines[i].start + 2) want.push_back(g.glyph_id);
    EXPECT_EQ(generated_glyphs(listed.frames[0].lines[i]), want) << i;
  }
  // A paragraph outside the list restarts the count; an empty numbered
  // paragraph gets no number.
  ComposedStory restarted = compose_list({{}, {}, {}, {}}, {true, false, true, true}, "a\nb\nc\n");
  ComposedStory first = compose_list({{}}, {true}, "a");
  EXPECT_EQ(generated_glyphs(restarted.frames[0].lines[2]), generated_glyphs(first.frames[0].lines[0]));
  EXPECT_TRUE(generated_glyphs(restarted.frames[0].lines[3]).empty());
}

// A caption numbered by its 12-pt style but set at 7 pt by its run: the
// label is set at 7 pt too, and the line is no taller than its text; a
// number's character style of 9 pt sets the label at 9 pt, one that gives
// no size (but a colour) or "[None]" leaves it at 7 pt, and bullets keep
// the text's size.
TEST(ComposerCore, ANumberLabelTakesTheSizeOfItsParagraphsTextOrOfItsCharacterStyle) {
  struct Case {
    const char* name;
    doc::ListType list;
    std::optional<std::string> char_style;
    double label_size;
  };
  const Case cases[] = {
      {"no style", doc::ListType::kNumbers, std::nullopt, 7},
      {"9-pt style", doc::ListType::kNumbers, "Label", 9},
      {"red style", doc::ListType::kNumbers, "Red", 7},
      {"[None]", doc::ListType::kNumbers, "[None]", 7},
      {"bullets", doc::ListType::kBullets, "Label", 7},
  };
  auto compose_caption = [](const Case* c) {
    Doc doc;
    doc::CharacterStyle label;
    label.name = "Label";
    label.chars.size = 9.0;
    doc::CharacterStyle red;
    red.name = "Red";
    red.chars.fill = std::string("Red");
    doc.d.styles.mut().character.push_back(label);
    doc.d.styles.mut().character.push_back(red);
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
    doc.story(1, "Caption text", {f});
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    doc::CharFormat small;
    small.over.size = 7.0;
    s.chars.front().format = Shared<doc::CharFormat>(small);
    if (c) {
      s.paras.edit(0).para.list_type = c->list;
      s.paras.edit(0).para.number_expression = std::string("fig. ^1 \u2022 ");
      s.paras.edit(0).para.number_char_style = c->char_style;
    }
    return doc.compose(1);
  };
  const ComposedStory plain = compose_caption(nullptr);
  for (const Case& c : cases) {
    const ComposedStory numbered = compose_caption(&c);
    const ComposedLine& line = numbered.frames.at(0).lines.at(0);
    std::size_t labels = 0;
    for (const PlacedGlyph& g : line.glyphs.unpack()) {
      const bool label = g.text_length == 0 && g.drawn;
      EXPECT_EQ(numbered.styles.at(g.style).size, label ? c.label_size : 7.0) << c.name << " " << g.glyph_id;
      if (label && c.char_style == "Red") {
        EXPECT_EQ(numbered.styles.at(g.style).fill, "Red") << c.name;
      }
      labels += label;
    }
    EXPECT_GE(labels, c.list == doc::ListType::kNumbers ? 7u : 1u) << c.name;
    if (c.label_size == 7) {
      EXPECT_NEAR(line.baseline, plain.frames.at(0).lines.at(0).baseline, 1e-9) << c.name;
    }
  }
}

// A number label larger than its text moves the first baseline down as a
// larger character of the text itself would: a 40-pt label on 7-pt text
// stands inside the frame, on the baseline a 40-pt first letter gives.
TEST(ComposerCore, ALargeNumberLabelSetsTheFirstBaselineAsALargeCharacterDoes) {
  auto compose_first_line = [](bool label, std::string text) {
    Doc doc;
    doc::CharacterStyle big;
    big.name = "Big";
    big.chars.size = 40.0;
    doc.d.styles.mut().character.push_back(big);
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
    doc.story(1, text, {f});
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    doc::CharFormat small;
    small.over.size = 7.0;
    if (label) {
      s.chars.front().format = Shared<doc::CharFormat>(small);
      s.paras.edit(0).para.list_type = doc::ListType::kNumbers;
      s.paras.edit(0).para.number_expression = std::string("^1");
      s.paras.edit(0).para.number_char_style = std::string("Big");
    } else {
      // The same digit as text, 40 pt, in front of the 7-pt caption.
      doc::CharFormat large;
      large.over.size = 40.0;
      const std::uint64_t rest = s.text.size() - 1;
      s.chars = {doc::CharRun{1, Shared<doc::CharFormat>(large)}, doc::CharRun{rest, Shared<doc::CharFormat>(small)}};
    }
    return doc.compose(1).frames.at(0).lines.at(0);
  };
  const ComposedLine labelled = compose_first_line(true, "Caption text");
  const ComposedLine lettered = compose_first_line(false, "1Caption text");
  EXPECT_NEAR(labelled.baseline, lettered.baseline, 1e-6);
  EXPECT_GE(labelled.baseline - labelled.ascent, 36.0 - 1e-6);
}

TEST(ComposerCore, PrefixStandsInFrontOfTheFirstParagraph) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, "Note text\nMore", {f});
  ComposeOptions o;
  o.prefix_text = "7 ";
  ComposedStory c = compose_story(doc.d, StoryId(1), o);
  ASSERT_EQ(c.frames[0].lines.size(), 2u);
  const ComposedLine& first = c.frames[0].lines[0];
  EXPECT_EQ(first.glyphs.unpack().front().text_length, 0u);
  EXPECT_EQ(first.start, 0u);
  EXPECT_EQ(c.frames[0].lines[1].glyphs.unpack().front().text_length, 1u);
}

TEST(ComposerCore, RollbackToTheFirstParagraphEmptiesEveryFrame) {
  std::vector<ComposedFrame> frames(3);
  for (ComposedFrame& f : frames) {
    f.lines.resize(2);
    f.rects.resize(1);
  }
  std::vector<ComposerSnapshot> snaps(2);
  snaps[0].frames.frame = 0;
  snaps[1].frames.frame = 1;
  snaps[1].frames.lines = 1;
  snaps[1].state.frame = 1;
  snaps[1].state.has_content = true;
  std::vector<ParagraphFlags> flags(3);
  for (ParagraphFlags& f : flags) f.start_in_next_column = true;
  std::optional<std::uint64_t> overset = 40;
  ComposerState state;
  state.frame = 2;
  std::uint32_t counter = 9;

  rollback_to_paragraph(1, snaps, frames, overset, state, counter, flags);
  EXPECT_EQ(frames[0].lines.size(), 2u);
  EXPECT_EQ(frames[1].lines.size(), 1u);
  EXPECT_TRUE(frames[2].lines.empty());
  EXPECT_EQ(state.frame, 1u);
  EXPECT_FALSE(overset);
  EXPECT_TRUE(flags[1].start_in_next_column);
  EXPECT_FALSE(flags[2].start_in_next_column);

  rollback_to_paragraph(std::nullopt, snaps, frames, overset, state, counter, flags);
  for (const ComposedFrame& f : frames) {
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.rects.empty());
  }
  EXPECT_EQ(state.frame, 0u);
  EXPECT_FALSE(flags[0].start_in_next_column);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, StartParagraphMovesOnlyFromAColumnWithContent) {
  doc::ParaFormat next_frame;
  next_frame.para.start_paragraph = doc::StartParagraph::kNextFrame;
  {
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
    const std::uint64_t b = doc.frame(0, {36, 400, 576, 700});
    doc.story(1, "One\nTwo", {a, b});
    doc.d.stories[StoryId(1)].mut().paras.edit(1) = next_frame;
    ComposedStory c = doc.compose(1);
    EXPECT_EQ(c.frames[0].lines.size(), 1u);
    EXPECT_EQ(c.frames[1].lines.size(), 1u);
  }
  {
    // An odd-page paragraph at the top of a frame on page 2 moves to page 3.
    doc::ParaFormat odd;
    odd.para.start_paragraph = doc::StartParagraph::kNextOddPage;
    Doc doc(3);
    const std::uint64_t two = doc.frame(1, {36, 36, 576, 300});
    const std::uint64_t three = doc.frame(2, {36, 36, 576, 300});
    doc.story(1, "Odd", {two, three}, odd);
    ComposedStory c = doc.compose(1);
    EXPECT_TRUE(c.frames[0].lines.empty());
    EXPECT_EQ(c.frames[1].lines.size(), 1u);
    EXPECT_EQ(c.frames[0].text_start, 0u);
    // Without a frame on an odd page the paragraph is overset.
    Doc none(2);
    const std::uint64_t only = none.frame(1, {36, 36, 576, 300});
    none.story(1, "Odd", {only}, odd);
    EXPECT_EQ(none.compose(1).overset, std::optional<std::uint64_t>(0));
  }
}

TEST(ComposerCore, TextWrapsBelowAnObstacle) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::Item block = doc::new_item(ItemId(9999), doc.d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({0, 0}, {612, 200}));
  block.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
  doc.d.spreads.at(0).mut().items.push_back(doc::ItemRef(std::move(block)));
  doc.story(1, doc::kSampleBodyText, {f});
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  ASSERT_FALSE(c.frames[0].lines.empty());
  for (const ComposedLine& l : c.frames[0].lines) EXPECT_GT(l.baseline - l.ascent, 200 - 1e-6);
}

// A picture's wrap leaves a slot narrower than half the column beside it:
// short paragraphs take more lines there than the slots estimated for
// them, and every line, the later ones too, is broken for the slot it
// stands in: no glyph runs on under the picture or off the frame, and the
// text runs on from line to line without a gap.
TEST(ComposerCore, LinesBesideANarrowSlotStayWithinIt) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::Item photo = doc::new_item(ItemId(9999), doc.d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({36, 100}, {480, 400}));
  photo.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
  photo.extras.mut().wrap->offsets = {11.34, 11.34, 11.34, 11.34};
  doc.d.spreads.at(0).mut().items.push_back(doc::ItemRef(std::move(photo)));
  std::string text;
  for (int i = 0; i < 12; ++i)
    text += "Tityre, tu patulae recubans sub tegmine fagi silvestrem tenui musam meditaris avena; carmina vates, "
            "et longas umbras quaerit sub tegmine fagi.\n";
  text.pop_back();
  doc.story(1, text, {f});
  const ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  const ComposedFrame& frame = c.frames.at(0);
  ASSERT_FALSE(frame.lines.empty());
  std::size_t beside = 0;
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const ComposedLine& l = frame.lines[i];
    EXPECT_EQ(l.start, next) << "line " << i;
    next = l.end + (l.end < text.size() && text[l.end] == '\n' ? 1 : 0);
    const bool by_photo = l.baseline - l.ascent < 411.34 && l.baseline + l.descent > 88.66;
    if (by_photo) {
      ++beside;
      EXPECT_GE(l.x0, 491.34 - 1e-6) << "line " << i;
    }
    const UnpackedGlyphs glyphs = l.glyphs.unpack();
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      // Spaces at a line's end may hang past it.
      if (glyphs[g].text_length == 0 || text[l.start + glyphs[g].text_offset] == ' ') continue;
      EXPECT_LE(glyphs[g].x + glyphs[g].advance, l.x1 + 0.5) << "line " << i << ", glyph " << g;
    }
  }
  EXPECT_GE(next, text.size());
  EXPECT_GT(beside, 20u);
}

TEST(ComposerCore, SpaceBeforeAndAfterSeparateParagraphs) {
  auto gap = [](double before, double after) {
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
    doc::ParaFormat format;
    format.para.space_before = before;
    format.para.space_after = after;
    doc.story(1, "One\nTwo", {f}, format);
    ComposedStory c = doc.compose(1);
    return std::pair{c.frames[0].lines[0].baseline, c.frames[0].lines[1].baseline - c.frames[0].lines[0].baseline};
  };
  const auto [top, plain] = gap(0, 0);
  const auto [spaced_top, spaced] = gap(10, 4);
  EXPECT_DOUBLE_EQ(spaced_top, top);  // no space before at the top of a column
  EXPECT_NEAR(spaced - plain, 14, 1e-9);
}

}  // namespace
}  // namespace qw::compose

#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::compose {
namespace {

// Five short paragraphs, then a long one that would start at the foot of
// the first frame.
TEST(ComposerCore, KeepAllLinesMovesAParagraphToTheNextFrame) {
  auto compose = [](bool keep) {
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 236, 136});
    const std::uint64_t b = doc.frame(0, {36, 200, 236, 600});
    doc.story(1, "One\nTwo\nThree\nFour\nFive\n" + std::string(doc::kSampleBodyText.substr(0, 300)), {a, b});
    if (keep) {
      doc::ParaAttrs& p = doc.d.stories[StoryId(1)].mut().paras.edit(5).para;
      p.keep_lines_together = true;
      p.keep_all_lines = true;
    }
    return doc.compose(1);
  };
  ComposedStory free = compose(false);
  ComposedStory kept = compose(true);
  // Without the keep the long paragraph starts in the first frame.
  bool started_in_first = false;
  for (const ComposedLine& l : free.frames[0].lines) started_in_first = started_in_first || l.paragraph == 5;
  ASSERT_TRUE(started_in_first);
  for (const ComposedLine& l : kept.frames[0].lines) EXPECT_LT(l.paragraph, 5u);
  ASSERT_FALSE(kept.frames[1].lines.empty());
  EXPECT_EQ(kept.frames[1].lines.front().paragraph, 5u);
  EXPECT_FALSE(kept.overset);
  for (const ComposedLine& l : kept.frames[1].lines) EXPECT_FALSE(l.keep_violation);
}

TEST(ComposerCore, FootnotesSitAtTheColumnFoot) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, doc::kSampleBodyText, {f});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  doc::insert_footnote(s, 20, "A note at the foot of the column.", {});
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  ASSERT_EQ(c.frames[0].notes.size(), 1u);
  const PlacedNote& note = *c.frames[0].notes[0];
  EXPECT_GT(note.box.y0, c.frames[0].lines.back().baseline);
  EXPECT_LE(note.box.y1, 756 + 0.01);
}

TEST(ComposerCore, TableParagraphsPlaceTheirTable) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, "Before\nAfter", {f});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  doc::insert_table_into_story(s, 7, doc::new_table(77, 3, 2, 0, 0, 300));
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  ASSERT_FALSE(c.frames[0].tables.empty());
  // The paragraph after the table stands below it.
  const ComposedLine& after = c.frames[0].lines.back();
  EXPECT_GT(after.baseline, c.frames[0].tables.front()->bottom);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, GrepStylesApplyTheirCharacterStyle) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::CharacterStyle big;
  big.name = "Big";
  big.chars.size = 20.0;
  doc.d.styles.mut().character.push_back(big);
  doc::ParaFormat format;
  format.para.grep_styles = std::vector<doc::GrepStyle>{{"Big", "\\d+"}};
  doc.story(1, "Page 42 of the text", {f}, format);
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  for (const PlacedGlyph& g : c.frames[0].lines[0].glyphs.unpack()) {
    if (g.text_length == 0) continue;
    const std::uint64_t at = glyph_text_start(c.frames[0].lines[0], g);
    const bool digit = at == 5 || at == 6;
    EXPECT_EQ(c.styles.at(g.style).size, digit ? 20.0 : c.styles.at(c.frames[0].lines[0].glyphs.unpack()[0].style).size)
        << at;
  }
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, DropCapNarrowsItsLines) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::ParaFormat format;
  format.para.drop_cap_lines = 3u;
  format.para.drop_cap_chars = 1u;
  doc.story(1, std::string(doc::kSampleBodyText.substr(0, 600)), {f}, format);
  ComposedStory c = doc.compose(1);
  const std::vector<ComposedLine>& lines = c.frames[0].lines;
  ASSERT_GT(lines.size(), 4u);
  ASSERT_TRUE(lines[0].drop_cap);
  const DropCapArea& area = *lines[0].drop_cap;
  EXPECT_EQ(area.end_offset, 1u);
  EXPECT_NEAR(area.baseline, lines[0].baseline + 2 * (lines[1].baseline - lines[0].baseline), 1e-6);
  // The first glyph is the enlarged drop cap; lines two and three start
  // right of it, the fourth at the indent.
  EXPECT_EQ(glyph_text_start(lines[0], lines[0].glyphs.unpack()[0]), 0u);
  for (std::size_t i = 0; i < 3; ++i) {
    const PlacedGlyph* first_text = nullptr;
    const UnpackedGlyphs glyphs = lines[i].glyphs.unpack();
    for (const PlacedGlyph& g : glyphs)
      if (glyph_text_start(lines[i], g) >= area.end_offset) {
        first_text = &g;
        break;
      }
    ASSERT_TRUE(first_text);
    EXPECT_GE(first_text->x, area.rect.x1 - 1e-6) << i;
  }
  EXPECT_LT(lines[3].glyphs.unpack()[0].x, area.rect.x1);
}

// The story's text in 9.5-pt type on 11.4-pt leading.
void set_in_9_5_on_11_4(doc::Story& s) {
  doc::CharFormat body;
  body.over.size = 9.5;
  body.over.leading = doc::Leading{doc::Leading::Kind::kPoints, 11.4};
  s.chars.front().format = Shared<doc::CharFormat>(body);
}

// Drop caps of three and six lines in 9.5-pt text on 11.4-pt leading: the
// drop cap's baseline is that of its last line, 11.4 pt a line below the
// first, and the line after it starts at the indent again.
TEST(ComposerCore, ADropCapSitsOnItsLastLine) {
  for (std::uint32_t n : {3u, 6u}) {
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 300, 756});
    doc::ParaFormat format;
    format.para.drop_cap_lines = n;
    format.para.drop_cap_chars = 1u;
    doc.story(1, "Heading above\nOnce " + std::string(doc::kSampleBodyText.substr(0, 700)), {f}, format);
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    s.paras.edit(0).para.drop_cap_lines = 0u;
    set_in_9_5_on_11_4(s);
    ComposedStory c = doc.compose(1);
    const std::vector<ComposedLine>& lines = c.frames.at(0).lines;
    ASSERT_GT(lines.size(), n + 2) << n;
    ASSERT_TRUE(lines[1].drop_cap) << n;
    const DropCapArea& area = *lines[1].drop_cap;
    for (std::size_t i = 2; i <= n; ++i) EXPECT_NEAR(lines[i].baseline - lines[i - 1].baseline, 11.4, 1e-6) << n;
    EXPECT_NEAR(area.baseline, lines[n].baseline, 1e-6) << n;
    EXPECT_GE(lines[n].glyphs.unpack().front().x, area.rect.x1 - 1e-6) << n;
    EXPECT_LT(lines[n + 1].glyphs.unpack().front().x, area.rect.x1) << n;
    // Its top is the first line's cap height, below the line above.
    EXPECT_GT(area.rect.y0, lines[0].baseline) << n;
  }
}

// A paragraph of fewer lines than its drop cap keeps the drop cap's room:
// the next paragraph starts on the line after the drop cap's baseline, not
// across the letter; a paragraph as long as its drop cap is followed as
// before.
TEST(ComposerCore, AParagraphShorterThanItsDropCapKeepsItsRoom) {
  for (const bool short_one : {true, false}) {
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 300, 756});
    const std::string first = short_one ? "Once upon a time." : "Once " + std::string(doc::kSampleBodyText.substr(0, 700));
    doc.story(1, "Heading above\n" + first + "\n" + std::string(doc::kSampleBodyText.substr(0, 300)), {f});
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    s.paras.edit(1).para.drop_cap_lines = 6u;
    s.paras.edit(1).para.drop_cap_chars = 1u;
    set_in_9_5_on_11_4(s);
    ComposedStory c = doc.compose(1);
    const std::vector<ComposedLine>& lines = c.frames.at(0).lines;
    ASSERT_TRUE(lines.at(1).drop_cap) << short_one;
    const DropCapArea area = *lines[1].drop_cap;
    const auto next = std::find_if(lines.begin(), lines.end(), [](const ComposedLine& l) { return l.paragraph == 2; });
    ASSERT_NE(next, lines.end()) << short_one;
    const auto previous = std::prev(next);
    EXPECT_NEAR(next->baseline - std::max(previous->baseline, area.baseline), 11.4, 1e-6) << short_one;
    EXPECT_GT(next->baseline, area.rect.y1) << short_one;
    EXPECT_FALSE(next->drop_cap) << short_one;
    if (short_one) {
      EXPECT_EQ(previous - lines.begin(), 1) << "the drop cap's paragraph is one line";
    }
  }
}

// A drop cap belongs to the frame that holds its paragraph's first lines.
// Where the paragraph would start on a frame's last line, it starts in the
// next frame, letter and all; where it cannot move (it starts at the top
// of a frame too short for the drop cap), the next frame's lines keep no
// indent and no drop-cap area of it.
TEST(ComposerCore, ADropCapStaysInTheFrameOfItsFirstLines) {
  const std::string body = "One\nTwo\nOnce " + std::string(doc::kSampleBodyText.substr(0, 500));
  auto compose = [&](double first_height, std::string_view text, std::size_t drop_paragraph, std::uint32_t lines) {
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 300, 36 + first_height});
    const std::uint64_t b = doc.frame(0, {36, 300, 300, 756});
    doc.story(1, text, {a, b});
    doc::Story& s = doc.d.stories[StoryId(1)].mut();
    s.paras.edit(drop_paragraph).para.drop_cap_lines = lines;
    s.paras.edit(drop_paragraph).para.drop_cap_chars = 1u;
    return doc.compose(1);
  };
  // Three lines fit the first frame: the third is the drop-cap paragraph's
  // first line when it has no drop cap.
  const ComposedStory plain = compose(45, body, 2, 0);
  ASSERT_EQ(plain.frames.at(0).lines.size(), 3u);
  ASSERT_EQ(plain.frames[0].lines[2].paragraph, 2u);
  const ComposedStory moved = compose(45, body, 2, 3);
  ASSERT_EQ(moved.frames.at(0).lines.size(), 2u);
  for (const ComposedLine& l : moved.frames[0].lines) EXPECT_FALSE(l.drop_cap);
  const std::vector<ComposedLine>& next = moved.frames.at(1).lines;
  ASSERT_GT(next.size(), 3u);
  EXPECT_EQ(next[0].paragraph, 2u);
  ASSERT_TRUE(next[0].drop_cap);
  EXPECT_GE(next[0].drop_cap->rect.y0, 300);

  // At the top of a frame one line tall the paragraph can't move: its drop
  // cap stays there, and the next frame's lines start at the frame's left.
  const ComposedStory stuck = compose(16, "Once " + std::string(doc::kSampleBodyText.substr(0, 500)), 0, 3);
  ASSERT_EQ(stuck.frames.at(0).lines.size(), 1u);
  ASSERT_TRUE(stuck.frames[0].lines[0].drop_cap);
  const std::vector<ComposedLine>& rest = stuck.frames.at(1).lines;
  ASSERT_GT(rest.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(rest[i].drop_cap) << i;
    EXPECT_LT(rest[i].glyphs.unpack().front().x, 36 + 1) << i;
  }
}

TEST(ComposerCore, LinesSnapToTheBaselineGrid) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.d.settings.baseline_grid.start = 36;
  doc.d.settings.baseline_grid.increment = 20;
  doc::ParaFormat format;
  format.para.grid_align = doc::GridAlign::kAllLines;
  doc.story(1, doc::kSampleBodyText, {f}, format);
  ComposedStory c = doc.compose(1);
  for (const ComposedLine& l : c.frames[0].lines) {
    const double steps = (l.baseline - 36) / 20;  // the grid starts at 36
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << l.baseline;
  }
  EXPECT_NEAR(c.frames[0].lines[1].baseline - c.frames[0].lines[0].baseline, 20, 1e-9);
}

TEST(ComposerCore, RightToLeftTextIsSetInVisualOrder) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::ParaFormat format;
  format.para.direction = doc::TextDirection::kRightToLeft;
  format.para.align = doc::Align::kRight;
  doc.story(1, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", {f}, format);  // four Hebrew letters
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  const ComposedLine& line = c.frames[0].lines[0];
  const UnpackedGlyphs g = line.glyphs.unpack();
  ASSERT_GE(g.size(), 4u);
  const PlacedGlyph* first = nullptr;
  const PlacedGlyph* last = nullptr;
  for (const PlacedGlyph& x : g) {
    EXPECT_TRUE(x.rtl);
    if (glyph_text_start(line, x) == 0) first = &x;
    if (glyph_text_start(line, x) == 6) last = &x;
  }
  ASSERT_TRUE(first && last);
  EXPECT_GT(first->x, last->x);
}

TEST(ComposerCore, SpanningParagraphCoversTheColumns) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, 2);
  const std::string body(doc::kSampleBodyText);
  doc.story(1, "Heading\n" + body + "\n" + body + "\n" + body, {f});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  s.paras.edit(0).para.span_columns = doc::SpanColumns::span(0);
  ComposedStory c = doc.compose(1);
  const std::vector<ComposedLine>& lines = c.frames[0].lines;
  ASSERT_GT(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0].x0, 36);
  EXPECT_DOUBLE_EQ(lines[0].x1, 576);
  double col0_top = 1e9, col1_top = 1e9;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LT(lines[i].x1 - lines[i].x0, 300);
    (lines[i].column == 0 ? col0_top : col1_top) = std::min(lines[i].column == 0 ? col0_top : col1_top,
                                                             lines[i].baseline);
  }
  // Both columns start below the heading, at the same height.
  EXPECT_GT(col0_top, lines[0].baseline);
  EXPECT_DOUBLE_EQ(col0_top, col1_top);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, ColumnsAboveASpanningParagraphAreBalanced) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, 2);
  doc.story(1, std::string(doc::kSampleBodyText) + "\nClosing words across both columns", {f});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  s.paras.edit(s.paras.size() - 1).para.span_columns = doc::SpanColumns::span(0);
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  double bottom[2] = {0, 0};
  const ComposedLine* spanning = nullptr;
  for (const ComposedLine& l : c.frames[0].lines) {
    if (l.paragraph == 6) {
      if (!spanning) spanning = &l;
      continue;
    }
    bottom[l.column] = std::max(bottom[l.column], l.baseline);
  }
  ASSERT_TRUE(spanning);
  ASSERT_GT(bottom[1], 0.0) << "the text above was split over both columns";
  EXPECT_LE(std::fabs(bottom[0] - bottom[1]), spanning->leading + 0.5);
  EXPECT_GT(spanning->baseline, std::max(bottom[0], bottom[1]));
  EXPECT_DOUBLE_EQ(spanning->x0, 36);
  EXPECT_DOUBLE_EQ(spanning->x1, 576);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, ParagraphRulesAndShadingAreDrawnWithTheFrame) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::ParaFormat format;
  doc::Rule rule;
  rule.on = true;
  rule.weight = 2;
  format.para.rule_below = rule;
  format.para.shading_on = true;
  doc.story(1, "Ruled paragraph", {f}, format);
  ComposedStory c = doc.compose(1);
  const ComposedFrame& frame = c.frames[0];
  ASSERT_EQ(frame.lines.size(), 1u);
  ASSERT_EQ(frame.rects.size(), 2u);
  EXPECT_EQ(frame.rects[0].color, "[Black]");  // the shading comes first
  // The rule below takes the text's colour and stands under the line.
  EXPECT_EQ(frame.rects[1].color, "[Black]");
  EXPECT_GE(frame.rects[1].rect.y0, frame.lines[0].baseline);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, RightToLeftStoriesFillTheRightColumnFirst) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, 2);
  doc.story(1, "First" + doc::marker_text(0xE002) + "\nSecond", {f});
  doc.d.stories[StoryId(1)].mut().direction = doc::TextDirection::kRightToLeft;
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 2u);
  EXPECT_GT(c.frames[0].lines[0].x0, c.frames[0].lines[1].x0);
}

TEST(ComposerCore, NamedListsNumberAcrossTheDocument) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::ParaFormat format;
  format.para.list_type = doc::ListType::kNumbers;
  format.para.list_name = std::string("Steps");
  doc.story(1, "a\nb", {f}, format);
  doc.d.settings.lists.push_back({"Steps", false});
  Doc plain;
  const std::uint64_t g = plain.frame(0, {36, 36, 576, 756});
  plain.story(1, "1.\ta\n2.\tb", {g});
  ComposedStory listed = doc.compose(1);
  ComposedStory written = plain.compose(1);
  ASSERT_EQ(listed.frames[0].lines.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<std::uint32_t> want;
    for (const PlacedGlyph& gl : written.frames[0].lines[i].glyphs.unpack())
      if (gl.drawn && glyph_text_start(written.frames[0].lines[i], gl) < written.frames[0].lines[i].start + 2) want.push_back(gl.glyph_id);
    EXPECT_EQ(generated_glyphs(listed.frames[0].lines[i]), want) << i;
  }
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, NestedLineStylesStyleTheirLines) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 336, 756});
  doc::CharacterStyle lead;
  lead.name = "Lead";
  lead.chars.size = 14.0;
  doc.d.styles.mut().character.push_back(lead);
  doc::ParaFormat format;
  format.para.nested_line_styles = std::vector<doc::NestedLineStyle>{{"Lead", 1}};
  doc.story(1, std::string(doc::kSampleBodyText.substr(0, 400)), {f}, format);
  ComposedStory c = doc.compose(1);
  const std::vector<ComposedLine>& lines = c.frames[0].lines;
  ASSERT_GT(lines.size(), 2u);
  for (const PlacedGlyph& g : lines[0].glyphs.unpack())
    if (g.drawn) {
      EXPECT_EQ(c.styles.at(g.style).size, 14.0);
    }
  for (const PlacedGlyph& g : lines[2].glyphs.unpack())
    if (g.drawn) {
      EXPECT_NE(c.styles.at(g.style).size, 14.0);
    }
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, StoryWithoutParagraphsHasNoLines) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, "", {f});
  doc.d.stories[StoryId(1)].mut().paras.clear();
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_TRUE(c.frames[0].lines.empty());
}

TEST(ComposerCore, TabLeadersFillTheTabAdvance) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc::ParaFormat format;
  format.para.tabs = std::vector<doc::TabStop>{{300, doc::TabAlign::kRight, ".", ""}};
  doc.story(1, "Chapter\t12", {f}, format);
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  const ComposedLine& line = c.frames[0].lines[0];
  const PlacedGlyph* tab = nullptr;
  std::size_t leaders = 0;
  const UnpackedGlyphs glyphs = line.glyphs.unpack();
  for (const PlacedGlyph& g : glyphs) {
    if (glyph_text_start(line, g) == 7 && g.text_length == 1) tab = &g;
    if (glyph_text_start(line, g) == 7 && g.text_length == 0) {
      ++leaders;
      EXPECT_TRUE(g.drawn);
    }
  }
  ASSERT_TRUE(tab);
  EXPECT_FALSE(tab->drawn);
  EXPECT_GT(leaders, 10u);
  // The right tab puts the end of "12" at the stop.
  EXPECT_NEAR(line.end_x, 36 + 300, 1e-6);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, RollbackTakesBackTheShadingOfRecomposedParagraphs) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 336, 86});
  const std::uint64_t b = doc.frame(0, {36, 200, 336, 600});
  doc.story(1, "Zero\nOne\n" + std::string(doc::kSampleBodyText.substr(0, 300)), {a, b});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  s.paras.edit(0).para.shading_on = true;
  s.paras.edit(1).para.shading_on = true;
  s.paras.edit(1).para.keep_with_next = 2u;
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u) << "the heading went on with the text it keeps with";
  EXPECT_EQ(c.frames[1].lines.front().paragraph, 1u);
  // The first frame keeps only the shading of the paragraph it holds.
  ASSERT_EQ(c.frames[0].rects.size(), 1u);
  const ComposedLine& zero = c.frames[0].lines[0];
  EXPECT_LE(c.frames[0].rects[0].rect.y0, zero.baseline);
  EXPECT_GE(c.frames[0].rects[0].rect.y1, zero.baseline);
  EXPECT_EQ(c.frames[1].rects.size(), 1u);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// A paragraph that runs on past the last frame is shaded and bordered
// over the lines that were placed: one piece a frame, the top rule above
// the first, the bottom rule under the last line placed, the sides on both.
TEST(ComposerCore, AnOversetParagraphIsShadedAndBorderedWhereItIsPlaced) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 336, 86});
  const std::uint64_t b = doc.frame(0, {36, 200, 336, 260});
  std::string text(doc::kSampleBodyText.substr(0, 900));
  std::ranges::replace(text, '\n', ' ');  // one paragraph
  doc.story(1, text, {a, b});
  doc::ParaAttrs& para = doc.d.stories[StoryId(1)].mut().paras.edit(0).para;
  para.shading_on = true;
  para.shading_color = "Sky";
  para.border_on = true;
  para.border_color = "Ink";
  para.border_weights = {1, 2, 3, 4};
  ComposedStory c = doc.compose(1);
  ASSERT_TRUE(c.overset);
  ASSERT_EQ(c.frames.size(), 2u);
  ASSERT_EQ(c.frames[1].lines.back().paragraph, 0u);
  for (std::size_t f = 0; f < 2; ++f) {
    const ComposedFrame& frame = c.frames[f];
    ASSERT_FALSE(frame.lines.empty()) << f;
    const ComposedLine& first = frame.lines.front();
    const ComposedLine& last = frame.lines.back();
    const Box box{first.x0, first.baseline - first.ascent, first.x1, last.baseline + last.descent};
    ASSERT_FALSE(frame.rects.empty()) << f;
    EXPECT_EQ(frame.rects[0].color, "Sky") << "the shading is painted first";
    EXPECT_EQ(frame.rects[0].rect, box) << f;
    std::vector<Box> borders;
    for (const ColorRect& r : frame.rects)
      if (r.color == "Ink") borders.push_back(r.rect);
    std::vector<Box> expected;
    if (f == 0) expected.push_back({box.x0 - 2, box.y0 - 1, box.x1 + 4, box.y0});  // top
    if (f == 1) expected.push_back({box.x0 - 2, box.y1, box.x1 + 4, box.y1 + 3});  // bottom
    expected.push_back({box.x0 - 2, box.y0, box.x0, box.y1});                      // left
    expected.push_back({box.x1, box.y0, box.x1 + 4, box.y1});                      // right
    EXPECT_EQ(borders, expected) << f;
  }
  // Composed again, the same.
  EXPECT_EQ(doc.compose(1).frames, c.frames);
}

TEST(ComposerCore, SplitParagraphsShareTheirSubColumnsEvenly) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 756});
  doc.story(1, std::string(doc::kSampleBodyText.substr(0, 900)) + "\nAfter the split", {f});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  for (std::size_t p = 0; p + 1 < s.paras.size(); ++p) s.paras.edit(p).para.span_columns = doc::SpanColumns::split(2);
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  const std::size_t last = s.paras.size() - 1;
  double left_bottom = 0, right_bottom = 0, after = 0;
  std::size_t left = 0, right = 0;
  for (const ComposedLine& l : c.frames[0].lines) {
    if (l.paragraph == last) {
      after = l.baseline;
      EXPECT_DOUBLE_EQ(l.x0, 36);
      continue;
    }
    EXPECT_LT(l.x1 - l.x0, 300);
    if (l.x0 < 300) {
      ++left;
      left_bottom = std::max(left_bottom, l.baseline);
    } else {
      ++right;
      right_bottom = std::max(right_bottom, l.baseline);
    }
  }
  EXPECT_GT(left, 0u);
  EXPECT_GT(right, 0u);
  EXPECT_LE(left > right ? left - right : right - left, 1u);
  EXPECT_GT(after, std::max(left_bottom, right_bottom));
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, VerticalStoriesSetLatinSideways) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 336, 536});
  doc.story(1, "Latin text", {f});
  doc.d.stories[StoryId(1)].mut().vertical = true;
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_TRUE(c.frames[0].vertical);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  // In the turned space a line runs along the frame's height.
  EXPECT_DOUBLE_EQ(c.frames[0].lines[0].x1, 500);
  for (const PlacedGlyph& g : c.frames[0].lines[0].glyphs.unpack())
    if (g.drawn) {
      EXPECT_TRUE(g.sideways);
    }
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// Odd texts in odd frames: composition ends, lines follow the text, and the
// overset offset is where the placed text stops.
TEST(ComposerCore, OddTextsInOddFramesComposeConsistently) {
  const std::string pieces[] = {"word ",  "\t",        "\n",        "\n\n",           doc::marker_text(0xE002),
                                "x",      "longerword", "\xE2\x80\xA8", doc::marker_text(0xE004), "  ",
                                "\xD7\xA9\xD7\x9C", "\xC2\xAD", doc::marker_text(0xE006), "\xE6\x97\xA5\xE6\x9C\xAC"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const Box sizes[] = {{36, 36, 37, 400}, {36, 36, 60, 60}, {36, 36, 300, 50}, {36, 36, 576, 756}};
  for (int round = 0; round < 24; ++round) {
    std::string text;
    const int n = 5 + static_cast<int>(next() % 60);
    for (int i = 0; i < n; ++i) text += pieces[next() % std::size(pieces)];
    Doc doc(2);
    const Box& box = sizes[round % std::size(sizes)];
    const std::uint64_t a = doc.frame(0, box, 1 + round % 3);
    const std::uint64_t b = doc.frame(1, box);
    doc.story(1, text, {a, b});
    ComposedStory c = doc.compose(1);
    std::uint64_t at = 0;
    for (const ComposedFrame& f : c.frames) {
      for (const ComposedLine& l : f.lines) {
        EXPECT_GE(l.start, at) << round;
        EXPECT_LE(l.end, text.size());
        at = std::max(at, l.end);
      }
      EXPECT_LE(f.text_start, f.text_end);
    }
    if (c.overset) {
      // Inside a paragraph, or at the start of the next one.
      EXPECT_TRUE(*c.overset == at || (at > 0 && *c.overset == at + 1)) << round << " " << *c.overset << " " << at;
      EXPECT_LE(*c.overset, text.size());
    } else {
      EXPECT_EQ(at, text.size()) << round;
    }
    EXPECT_EQ(c, doc.compose(1)) << round;
  }
}

}  // namespace
}  // namespace qw::compose

#include "qw/doc/testing/arabic_lines.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {
namespace {

TEST(ComposerCore, JustifiedArabicTakesKashidas) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 436, 756});
  doc::ParaFormat format;
  format.para.align = doc::Align::kFullyJustified;
  format.para.direction = doc::TextDirection::kRightToLeft;
  format.chars.font_family = std::string("Noto Naskh Arabic");
  format.chars.font_style = std::string("Regular");
  doc.story(1, "\xD8\xA8\xD8\xB3\xD9\x85 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", {f}, format);  // two short words
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[0].lines.size(), 1u);
  const ComposedLine& line = c.frames[0].lines[0];
  ASSERT_FALSE(line.glyphs.empty());
  const FaceRef face = glyph_face(c.faces, line.glyphs.unpack().front()).face;
  ASSERT_TRUE(face);
  if (face->family != "Noto Naskh Arabic") GTEST_SKIP() << "no Arabic face installed";
  const std::uint32_t tatweel = fonts::lookup_glyph_for_char(*face, 0x640);
  std::size_t kashidas = 0;
  for (const PlacedGlyph& g : line.glyphs.unpack())
    if (g.glyph_id == tatweel && g.text_length == 0 && g.advance == 0) {
      ++kashidas;
      EXPECT_GT(glyph_face(c.faces, g).scale_x, 0);
    }
  EXPECT_GE(kashidas, 1u);
  EXPECT_LE(kashidas, 2u);  // at most one per word
}

// Kashidas lengthen letters inside words: each tatweel fills a gap between
// two letters of one word, the glyphs it joins touch its ends, and no word
// space gives up any of its own width to it.
TEST(ComposerCore, KashidasStretchWordsAndKeepTheirSpaces) {
  doc::testing::TestDoc t(1);
  const doc::Story& story = doc::testing::arabic_text_frame(t, {36, 36, 300, 700});
  const std::string& text = story.text;
  const ComposedStory c = compose_story(t.d, StoryId(story.id), {});
  ASSERT_FALSE(c.frames.empty());
  std::size_t kashidas = 0;
  for (const ComposedLine& line : c.frames[0].lines) {
    const UnpackedGlyphs glyphs = line.glyphs.unpack();
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
      const PlacedGlyph& g = glyphs[k];
      const GlyphFace& face = glyph_face(c.faces, g);
      if (!face.face || face.face->family != doc::testing::kArabicFace) continue;
      const std::uint32_t tatweel = fonts::lookup_glyph_for_char(*face.face, 0x640);
      const std::uint64_t at = glyph_text_start(line, g);
      if (g.text_length == 0 && g.glyph_id == tatweel && at < text.size()) {
        ++kashidas;
        // Its ink from x to x + width overlaps each neighbour by 0.2.
        const double width = fonts::get_glyph_advance(*face.face, tatweel) * face.scale_x;
        const double from = g.x + 0.2, to = g.x + width - 0.2;
        ASSERT_GT(to, from);
        bool right = false, left = false;
        for (const PlacedGlyph& o : glyphs) {
          if (&o == &g || !(o.advance > 0)) continue;
          const std::uint64_t o_at = glyph_text_start(line, o);
          // No glyph starts inside the gap; the lengthened letter on its
          // right, and on its left the word's next letter, whose advance
          // takes the gap (the room after it, read from the right).
          EXPECT_FALSE(o.x > from + 0.01 && o.x < to - 0.01) << "a glyph inside the gap at " << from;
          if (std::abs(o.x - to) < 0.01 && o_at == at) right = true;
          if (std::abs(o.x + o.advance - to) < 0.01 && o.x < from && o_at > at) {
            left = true;
            EXPECT_EQ(text.substr(at, o_at - at).find(' '), std::string::npos) << "a kashida across a word space";
          }
        }
        EXPECT_TRUE(right && left) << "a kashida at " << from << " between letters of one word";
      }
      // Word spaces are never narrower than the face sets them.
      if (g.text_length == 1 && at < text.size() && text[at] == ' ' && &g != &glyphs.back()) {
        EXPECT_GE(g.advance + 1e-6, fonts::get_glyph_advance(*face.face, g.glyph_id) * face.scale_x);
      }
    }
  }
  if (kashidas == 0 && glyph_face(c.faces, c.frames[0].lines[0].glyphs.unpack().front()).face->family !=
                           doc::testing::kArabicFace)
    GTEST_SKIP() << "no Arabic face installed";
  EXPECT_GE(kashidas, 4u);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ComposerCore, PageNumbersAfterAPageBreakAreThoseOfTheNewPage) {
  Doc doc(2);
  const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
  const std::uint64_t b = doc.frame(1, {36, 36, 576, 300});
  doc.story(1, "One" + doc::marker_text(0xE004) + "\n" + doc::marker_text(0xE000), {a, b});
  ComposedStory c = doc.compose(1);
  ASSERT_EQ(c.frames[1].lines.size(), 1u);
  const ComposedLine& line = c.frames[1].lines[0];
  std::vector<std::uint32_t> shown;
  for (const PlacedGlyph& g : line.glyphs.unpack())
    if (g.drawn) shown.push_back(static_cast<std::uint32_t>(g.glyph_id));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], fonts::lookup_glyph_for_char(*glyph_face(c.faces, line.glyphs.unpack().front()).face, U'2'));
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// A column break inside a paragraph that spans the columns continues in the
// next frame; inside a split paragraph it continues in the next sub-column
// at the height of the first.
TEST(ComposerCore, ColumnBreakInsideSpanningAndSplitParagraphs) {
  const std::string text = "Left part" + doc::marker_text(0xE002) + "Right part";
  const std::uint64_t second_part = text.find("Right");
  {
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300}, 2);
    const std::uint64_t b = doc.frame(0, {36, 400, 576, 700}, 2);
    doc.story(1, text, {a, b});
    doc.d.stories[StoryId(1)].mut().paras.edit(0).para.span_columns = doc::SpanColumns::span(0);
    ComposedStory c = doc.compose(1);
    EXPECT_FALSE(c.overset);
    ASSERT_EQ(c.frames[0].lines.size(), 1u);
    ASSERT_EQ(c.frames[1].lines.size(), 1u);
    EXPECT_EQ(c.frames[1].lines[0].start, second_part);
    EXPECT_DOUBLE_EQ(c.frames[1].lines[0].x0, 36);
    EXPECT_DOUBLE_EQ(c.frames[1].lines[0].x1, 576);
  }
  {
    Doc doc;
    const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
    doc.story(1, text + "\nAfter", {a});
    doc.d.stories[StoryId(1)].mut().paras.edit(0).para.span_columns = doc::SpanColumns::split(2);
    ComposedStory c = doc.compose(1);
    EXPECT_FALSE(c.overset);
    const std::vector<ComposedLine>& lines = c.frames[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].start, second_part);
    EXPECT_LT(lines[0].x1, 310);
    EXPECT_GT(lines[1].x0, 300);
    EXPECT_DOUBLE_EQ(lines[1].baseline, lines[0].baseline);
    EXPECT_GT(lines[2].baseline, lines[1].baseline);
  }
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// Every sub-column of a split region starts at the height of the first,
// space before the opening paragraph included.
TEST(ComposerCore, SubColumnsStartLevelBelowSpaceBefore) {
  Doc doc;
  const std::uint64_t a = doc.frame(0, {36, 36, 576, 300});
  doc.story(1, "Intro\nLeft part" + doc::marker_text(0xE002) + "Right part\nAfter", {a});
  doc::Story& s = doc.d.stories[StoryId(1)].mut();
  s.paras.edit(1).para.span_columns = doc::SpanColumns::split(2);
  s.paras.edit(1).para.space_before = 20;
  ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  const std::vector<ComposedLine>& lines = c.frames[0].lines;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_GT(lines[1].baseline, lines[0].baseline + 20);
  EXPECT_GT(lines[2].x0, 300);
  EXPECT_DOUBLE_EQ(lines[2].baseline, lines[1].baseline);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// One paragraph of `bytes` bytes of words, cut at a word's end.
std::string long_paragraph(std::size_t bytes) {
  std::string text;
  std::string_view words = doc::kSampleBodyText;
  while (text.size() < bytes) {
    for (char c : words) text += c == '\n' ? ' ' : c;
    text += ' ';
  }
  text.resize(bytes);
  while (!text.empty() && text.back() != ' ') text.pop_back();
  text.pop_back();
  return text;
}

// A paragraph of hundreds of kilobytes is shaped only as far as its frames
// may set it: what is set, and where the overset text starts, are what a
// paragraph short enough to be shaped whole gives in the same frames, also
// when the lines reach past what was shaped first and more must be shaped.
TEST(ComposerCore, ALongParagraphIsSetAsIfShapedWhole) {
  const std::string whole = long_paragraph(400000);
  const std::string shorter = long_paragraph(2 * 65536 - 1000);  // shaped whole
  struct Case {
    const char* name;
    std::size_t frames;
  };
  const Case cases[] = {{"one frame", 1}, {"past half of the first shaping", 18}};
  for (const Case& c : cases) {
    Doc doc;
    std::vector<std::uint64_t> chain;
    for (std::size_t i = 0; i < c.frames; ++i) chain.push_back(doc.frame(0, {36, 36, 576, 756}));
    doc.story(1, whole, chain);
    doc.story(2, shorter, chain);
    const ComposedStory got = doc.compose(1);
    const ComposedStory want = doc.compose(2);
    ASSERT_TRUE(want.overset) << c.name;
    ASSERT_TRUE(got.overset) << c.name;
    EXPECT_EQ(*got.overset, *want.overset) << c.name;
    EXPECT_EQ(got.frames, want.frames) << c.name;
    if (c.frames > 1) {
      EXPECT_GT(*got.overset, 65536u / 2) << c.name;
    }
  }

  // Frames enough for all of it: shaped on to its end.
  const std::string fits = long_paragraph(2 * 65536 + 20000);
  Doc doc;
  std::vector<std::uint64_t> chain;
  for (std::size_t i = 0; i < 45; ++i) chain.push_back(doc.frame(0, {36, 36, 576, 756}));
  doc.story(1, fits, chain);
  const ComposedStory c = doc.compose(1);
  EXPECT_FALSE(c.overset);
  expect_lines_in_order(c, fits.size());
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// A frame whose options balance its columns: the story ending in it is
// spread over both columns evenly instead of filling the first one.
TEST(ComposerCore, BalancedColumnsShareTheLastFramesLines) {
  struct Case {
    std::uint32_t columns;
    bool balanced;
  };
  for (const Case c : {Case{2, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, balanced " << c.balanced);
    Doc doc;
    const std::uint64_t f = doc.frame(0, {36, 36, 576, 756}, c.columns);
    doc.story(1, std::string(doc::kSampleBodyText.substr(0, 600)), {f});
    auto& item = doc.d.spreads.at(0).mut().items.back().mut();
    std::get<doc::TextFrame>(item.content.value).options->balance_columns = c.balanced;
    ComposedStory composed = doc.compose(1);
    EXPECT_FALSE(composed.overset);
    std::vector<std::size_t> per_column(c.columns, 0);
    for (const ComposedLine& l : composed.frames[0].lines) ++per_column.at(l.column);
    const std::size_t lines = line_count(composed);
    ASSERT_GE(lines, 4u);
    if (!c.balanced) {
      // Unbalanced, the text fills the first column and stops there.
      EXPECT_EQ(per_column[0], lines);
      continue;
    }
    const auto [fewest, most] = std::minmax_element(per_column.begin(), per_column.end());
    EXPECT_LE(*most - *fewest, 1u) << per_column[0] << " " << per_column[1];
    EXPECT_GT(*fewest, 0u);
    // The first column holds no fewer lines than the ones after it.
    EXPECT_EQ(*most, per_column[0]);
  }
}

// Balancing does not push text out of the frame: a story that overfills
// the balanced frame runs on as it would without balancing.
TEST(ComposerCore, BalancedColumnsOfAFullFrameKeepTheirText) {
  Doc doc;
  const std::uint64_t f = doc.frame(0, {36, 36, 576, 236}, 2);
  std::string text;
  for (int i = 0; i < 6; ++i) text += std::string(doc::kSampleBodyText);
  doc.story(1, text, {f});
  ComposedStory plain = doc.compose(1);
  auto& item = doc.d.spreads.at(0).mut().items.back().mut();
  std::get<doc::TextFrame>(item.content.value).options->balance_columns = true;
  doc.d.stories[StoryId(1)].mut().rev += 1;
  ComposedStory balanced = doc.compose(1);
  EXPECT_EQ(balanced.overset, plain.overset);
  EXPECT_EQ(line_count(balanced), line_count(plain));
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// What a frame's lines set, glyph by glyph, apart from where the text
// lies in the story and from the composition's own table indexes.
struct SetGlyph {
  std::uint64_t glyph_id, text_length;
  std::int64_t text_offset;
  double x, advance, size;
  bool rtl;
  bool operator==(const SetGlyph&) const = default;
};
std::vector<std::vector<SetGlyph>> set_glyphs(const ComposedStory& c, const ComposedFrame& frame) {
  std::vector<std::vector<SetGlyph>> out;
  for (const ComposedLine& line : frame.lines) {
    out.emplace_back();
    for (const PlacedGlyph& g : line.glyphs.unpack())
      out.back().push_back(
          {g.glyph_id, g.text_length, g.text_offset, g.x, g.advance, c.styles.at(g.style).size, g.rtl});
  }
  return out;
}

// Paragraphs with a GREP style, a nested style and right-to-left text set
// after 150,000 bytes of a story (in a text of several pieces) are set as
// the same paragraphs at the start of a story of their own: their styles
// and levels are read from their own bytes, at their place in the story,
// and the story's whole text is never joined into one string for them.
TEST(ComposerCore, StyledAndRightToLeftParagraphsFarIntoAStoryAreSetAsAtItsStart) {
  const std::string paragraphs =
      "Page 42 of the text, 7 times\nOne two three four five\n"
      "abc \u05E9\u05DC\u05D5\u05DD (x) 12 \u05E2\u05D5\u05DC\u05DD [y].";
  auto style_paragraphs = [](doc::Story& s, std::size_t first) {
    s.paras.edit(first).para.grep_styles = std::vector<doc::GrepStyle>{{"Big", "\\d+"}};
    doc::NestedStyle words;
    words.style = "Big";
    words.count = 2;
    words.until.kind = doc::NestedUntil::Kind::kWords;
    s.paras.edit(first + 1).para.nested_styles = std::vector<doc::NestedStyle>{words};
    s.paras.edit(first + 2).para.direction = doc::TextDirection::kRightToLeft;
  };
  auto document = [&](std::string_view text) {
    auto doc = std::make_unique<Doc>();
    doc::CharacterStyle big;
    big.name = "Big";
    big.chars.size = 20.0;
    doc->d.styles.mut().character.push_back(big);
    const std::uint64_t first = doc->frame(0, {36, 36, 576, 756});
    const std::uint64_t second = doc->frame(0, {36, 36, 576, 756});
    doc->story(1, text, {first, second});
    return doc;
  };
  auto alone = document(paragraphs);
  style_paragraphs(alone->d.stories.at(StoryId(1)).mut(), 0);
  const ComposedStory by_themselves = alone->compose(1);

  // The filler is set in type so small that it fits the first frame, and a
  // frame break sends the paragraphs to the top of the second.
  std::string filler;
  while (filler.size() < 150'000) {
    for (int word = 0; word < 100; ++word) filler += "filler ";
    filler += "\n";
  }
  auto far = document(filler + doc::marker_text(doc::kFrameBreak) + "\n" + paragraphs);
  doc::Story& story = far->d.stories.at(StoryId(1)).mut();
  ASSERT_GE(story.text.piece_count(), 2u);
  const std::size_t first = story.paras.size() - 3;
  for (std::size_t p = 0; p < first; ++p) story.paras.edit(p).chars.size = 0.5;
  style_paragraphs(story, first);
  const std::uint64_t joins = doc::piece_text_joins();
  const ComposedStory far_in = far->compose(1);
  EXPECT_EQ(doc::piece_text_joins(), joins);

  ASSERT_EQ(far_in.frames.size(), 2u);
  ASSERT_EQ(by_themselves.frames.size(), 2u);
  EXPECT_FALSE(far_in.overset);
  const auto want = set_glyphs(by_themselves, by_themselves.frames[0]);
  ASSERT_EQ(want.size(), 3u);
  const auto got = set_glyphs(far_in, far_in.frames[1]);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t line = 0; line < want.size(); ++line) EXPECT_TRUE(got[line] == want[line]) << "line " << line;
  // The styles are laid where they belong: "42" and "7", the first two
  // words, at 20 pt; the rest at the paragraphs' size.
  std::vector<std::size_t> big;
  for (const auto& line : want)
    big.push_back(static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](const SetGlyph& g) {
      return g.size == 20.0 && g.text_length > 0;
    })));
  EXPECT_EQ(big, (std::vector<std::size_t>{3, 8, 0}));
  EXPECT_TRUE(std::any_of(want[2].begin(), want[2].end(), [](const SetGlyph& g) { return g.rtl; }));
}

}  // namespace
}  // namespace qw::compose
