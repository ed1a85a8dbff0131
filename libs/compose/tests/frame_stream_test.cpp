// A story composed a few frames at a time: the frames handed over are
// those the whole composition gives (keep marks aside), each once, and the
// whole composition left keeps every frame's text range and the overset.
#include <gtest/gtest.h>

#include "qw/compose/compose.hpp"
#include "qw/compose/frame_stream.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "story_pages.hpp"

namespace qw::compose {
namespace {

std::string paragraphs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "Paragraph " + std::to_string(i) +
            " runs on over a few lines of plain words that break where they must, and then some more words. \n";
  return text;
}

// The frames of the whole composition as a stream hands them over: keep
// violations are the whole composition's own marks.
std::vector<ComposedFrame> unmarked(std::vector<ComposedFrame> frames) {
  for (ComposedFrame& f : frames)
    for (ComposedLine& line : f.lines.mut()) line.keep_violation = false;
  return frames;
}

TEST(FrameStream, HandsOverTheFramesOfTheWholeCompositionOnce) {
  struct Case {
    const char* name;
    int paragraphs;
    std::vector<std::uint32_t> columns;  // per frame, one frame a page
    std::vector<std::size_t> reaches;    // asked for in turn
    std::optional<std::uint32_t> keep_lines;  // first and last lines kept together (else the style's)
  };
  const Case cases[] = {
      {"one frame at a time", 40, {1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}},
      {"columns, several frames at once", 60, {2, 1, 3, 1, 1, 1}, {1, 1, 4, 5}},
      // More lines kept at a paragraph's ends than the style keeps: more
      // paragraphs restart where they began at a frame's foot.
      {"three lines kept at either end", 40, {1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}, 3},
      {"overset", 60, {1, 1}, {0, 0, 1}},
      {"past the thread's end at once", 20, {1, 1, 1}, {99}},
  };
  for (const Case& c : cases) {
    StoryPages p(c.columns.size());
    std::vector<std::uint64_t> frames;
    for (std::size_t i = 0; i < c.columns.size(); ++i) frames.push_back(p.frame(i, {36, 36, 576, 400}, c.columns[i]));
    doc::ParaFormat format;
    if (c.keep_lines) format.para.keep_first = format.para.keep_last = *c.keep_lines;
    p.story(1, paragraphs(c.paragraphs), frames, format);
    const ComposedStory expected = compose_story(p.d, StoryId(1), {});

    std::unique_ptr<FrameStream> stream = open_frame_stream(p.d, StoryId(1));
    ASSERT_TRUE(stream) << c.name;
    EXPECT_EQ(stream->slots().size(), frames.size()) << c.name;
    std::vector<ComposedFrame> taken;
    for (std::size_t reach : c.reaches) {
      ComposedStory part = stream->take_through(reach);
      EXPECT_TRUE(part.partial);
      // At least the frames asked for; while the story goes on, not all.
      EXPECT_GE(taken.size() + part.frames.size(), std::min(reach + 1, frames.size())) << c.name;
      if (!stream->done() && reach + 1 < frames.size()) {
        EXPECT_LT(taken.size() + part.frames.size(), frames.size()) << c.name << ": " << reach;
      }
      EXPECT_EQ(part.styles, std::vector<GlyphStyle>(expected.styles.begin(),
                                                     expected.styles.begin() + static_cast<std::ptrdiff_t>(part.styles.size())))
          << c.name;
      for (ComposedFrame& f : part.frames) taken.push_back(std::move(f));
    }
    while (!stream->done())
      for (ComposedFrame& f : stream->take_through(frames.size()).frames) taken.push_back(std::move(f));
    EXPECT_TRUE(stream->take_through(0).frames.empty()) << c.name << ": each frame goes once";
    EXPECT_EQ(taken, unmarked(expected.frames)) << c.name;

    const ComposedStory& whole = stream->whole();
    EXPECT_EQ(whole.overset, expected.overset) << c.name;
    ASSERT_EQ(whole.frames.size(), expected.frames.size()) << c.name;
    std::optional<std::size_t> empty;
    for (std::size_t i = 0; i < whole.frames.size(); ++i) {
      EXPECT_TRUE(whole.frames[i].lines.empty()) << c.name << ": frame " << i << " was let go";
      EXPECT_EQ(whole.frames[i].text_start, expected.frames[i].text_start) << c.name << ": frame " << i;
      EXPECT_EQ(whole.frames[i].text_end, expected.frames[i].text_end) << c.name << ": frame " << i;
      EXPECT_EQ(whole.frames[i].columns, expected.frames[i].columns) << c.name << ": frame " << i;
      if (!empty && expected.frames[i].lines.empty()) empty = i;
    }
    EXPECT_EQ(stream->first_empty_frame(), empty) << c.name;
  }
}

// What depends on more than where a paragraph starts is composed whole:
// no stream is opened.
TEST(FrameStream, IsNotOpenedForWhatIsComposedWhole) {
  const struct {
    const char* name;
    void (*edit)(doc::Story&);
  } cases[] = {
      {"keep with next", [](doc::Story& s) { s.paras.edit(1).para.keep_with_next = 2u; }},
      {"a table", [](doc::Story& s) { doc::insert_table_into_story(s, 3, doc::new_table(77, 2, 2, 0, 0, 300)); }},
      // The section marker, U+E001.
      {"a section marker", [](doc::Story& s) { doc::insert_text_at(s, 0, "\xEE\x80\x81"); }},
  };
  for (const auto& c : cases) {
    StoryPages p(2);
    p.story(1, paragraphs(8), {p.frame(0, {36, 36, 576, 400}), p.frame(1, {36, 36, 576, 400})});
    EXPECT_TRUE(open_frame_stream(p.d, StoryId(1))) << c.name << ": the plain story";
    doc::Story& s = p.d.stories[StoryId(1)].mut();
    c.edit(s);
    ++s.rev;
    EXPECT_FALSE(open_frame_stream(p.d, StoryId(1))) << c.name;
  }
  StoryPages p;
  EXPECT_FALSE(open_frame_stream(p.d, StoryId(42))) << "no such story";
}

}  // namespace
}  // namespace qw::compose
