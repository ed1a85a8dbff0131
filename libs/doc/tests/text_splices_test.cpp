// Ranges kept beside a story's text following its changes, and the one
// change told by comparing two texts.
#include <gtest/gtest.h>

#include <string>

#include "qw/doc/document.hpp"
#include "qw/doc/piece_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/doc/text_splices.hpp"
#include "qw/doc/typed_text.hpp"

namespace qw::doc {
namespace {

// Every kind of change against a range in every place: "ab cd ef" with
// the range on "cd" [3, 5) unless the case says otherwise. `expect` is the
// text the range covers afterwards.
TEST(TextSplices, RangesFollowEachKindOfChange) {
  struct Case {
    const char* what;
    FollowedRange range;
    TextSplice splice;
    std::string inserted;
    const char* expect;
  };
  const Case cases[] = {
      {"insert before", {3, 5}, {0, 0, 2}, "ZZ", "cd"},
      {"insert at its start moves it", {3, 5}, {3, 0, 1}, "c", "cd"},
      {"insert inside grows it", {3, 5}, {4, 0, 2}, "XY", "cXYd"},
      {"insert at its end leaves it", {3, 5}, {5, 0, 1}, "d", "cd"},
      {"insert after", {3, 5}, {7, 0, 1}, "Q", "cd"},
      {"delete before", {3, 5}, {0, 3, 0}, "", "cd"},
      {"delete up to its start", {3, 5}, {1, 2, 0}, "", "cd"},
      {"delete its head", {3, 5}, {2, 2, 0}, "", "d"},
      {"delete inside", {3, 5}, {3, 1, 0}, "", "d"},
      {"delete its tail", {3, 5}, {4, 2, 0}, "", "c"},
      {"delete it whole", {3, 5}, {3, 2, 0}, "", ""},
      {"delete more than it", {3, 5}, {2, 4, 0}, "", ""},
      {"delete after", {3, 5}, {5, 3, 0}, "", "cd"},
      {"replace its bytes exactly", {3, 5}, {3, 2, 3}, "XYZ", "XYZ"},
      {"replace inside", {3, 5}, {4, 1, 2}, "XY", "cXY"},
      {"replace over its head", {3, 5}, {2, 2, 1}, "X", "Xd"},
      {"replace over its tail", {3, 5}, {4, 2, 1}, "X", "cX"},
      {"replace more than it", {3, 5}, {2, 4, 1}, "X", ""},
      {"replace before", {3, 5}, {0, 2, 1}, "X", "cd"},
      {"replace after", {3, 5}, {6, 2, 3}, "XYZ", "cd"},
      {"an empty range moves with an insert at it", {3, 3}, {3, 0, 2}, "XY", ""},
      {"an empty range stays empty in a replacement", {3, 3}, {2, 2, 3}, "XYZ", ""},
      {"the whole text replaced", {3, 5}, {0, 8, 3}, "new", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.inserted.size(), c.splice.inserted);
    std::string text = "ab cd ef";
    text.replace(c.splice.at, c.splice.removed, c.inserted);
    const FollowedRange moved = follow_splice(c.range, c.splice);
    ASSERT_LE(moved.start, moved.end);
    ASSERT_LE(moved.end, text.size());
    EXPECT_EQ(text.substr(moved.start, moved.end - moved.start), c.expect);
    if (std::string(c.expect).empty() && c.range.start != c.range.end) {
      EXPECT_EQ(moved.start, c.splice.at);
    }
  }
}

TEST(TextSplices, TheChangeBetweenTwoTexts) {
  struct Case {
    const char* before;
    const char* after;
    std::optional<TextSplice> expect;
  };
  const Case cases[] = {
      {"same", "same", std::nullopt},
      {"ab cd ef", "ZZab cd ef", TextSplice{0, 0, 2}},
      {"ab cd ef", "ab cd", TextSplice{5, 3, 0}},
      {"ab cd ef", "ab XY ef", TextSplice{3, 2, 2}},
      {"", "abc", TextSplice{0, 0, 3}},
      // Where the texts part inside a character (é is C3 A9, è is C3 A8)
      // the change starts at that character.
      {"a\xC3\xA9z", "a\xC3\xA8z", TextSplice{1, 2, 2}},
      // ... and where they meet again inside one, it ends after it.
      {"x\xC3\xA9", "y\xC4\xA9", TextSplice{0, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    EXPECT_EQ(splice_between(PieceText(c.before), PieceText(c.after)), c.expect);
  }
}

// The story edit primitives as an edit runs them, then the commit's
// follow-up: "ab cd ef" with a hyperlink on "cd" and a placeholder on "ef".
TEST(TextSplices, TheRecordsFollowTheEditPrimitives) {
  struct Case {
    const char* what;
    void (*edit)(StoryRef& story);
    bool recorded;  // run inside a recording, as a command does
    const char* link;
    const char* placeholder;
  };
  const Case cases[] = {
      {"typed before both", [](StoryRef& s) { insert_text_into(s, 0, "ZZ"); }, true, "cd", "ef"},
      {"typed between them", [](StoryRef& s) { insert_text_at(s.mut(), 5, "  "); }, true, "cd", "ef"},
      {"a line feed typed before both", [](StoryRef& s) { insert_text_at(s.mut(), 0, "\n"); }, true, "cd", "ef"},
      {"deleted across both", [](StoryRef& s) { delete_story_range(s.mut(), 4, 7); }, true, "c", "f"},
      {"one replaced", [](StoryRef& s) { replace_range_with_text(s.mut(), 3, 5, "CD"); }, true, "CD", "ef"},
      {"two edits before both", [](StoryRef& s) {
         insert_text_at(s.mut(), 0, "xyz");
         delete_story_range(s.mut(), 0, 1);
       },
       true, "cd", "ef"},
      {"a linked word moved to the end", [](StoryRef& s) {
         const StorySlice slice = extract_story_slice(*s, 3, 5);
         delete_story_range(s.mut(), 3, 5);
         (void)insert_story_slice(s.mut(), 6, slice);
       },
       true, "cd", "ef"},
      // Unrecorded, the change is told by comparing the texts: "ZZ" before
      // the start is found as such.
      {"typed before both, unrecorded", [](StoryRef& s) { insert_text_at(s.mut(), 0, "ZZ"); }, false, "cd", "ef"},
      {"the text set whole", [](StoryRef& s) { s.mut().text = "ab cd eg"; }, true, "cd", "eg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document before;
    before.stories.insert_or_assign(StoryId(7), StoryRef(new_story_with_text(7, "ab cd ef", default_para_format())));
    Hyperlink link;
    link.id = 1;
    link.source.value = HyperlinkSource::Text{StoryId(7), 3, 5};
    before.hyperlinks = {link};
    Placeholder placeholder;
    placeholder.id = 2;
    placeholder.anchor.value = PlaceholderAnchor::Text{StoryId(7), 6, 8};
    before.data_merge.placeholders = {placeholder};
    Document after = before;
    {
      std::optional<TextEditRecording> recording;
      if (c.recorded) recording.emplace();
      c.edit(after.stories.at(StoryId(7)));
      // A link the edit made stays as it was made.
      link.id = 3;
      link.source.value = HyperlinkSource::Text{StoryId(7), 0, 2};
      after.hyperlinks.push_back(link);
      follow_text_edits(before, after);
    }
    const std::string text = after.stories.at(StoryId(7))->text.flat();
    const auto words = [&](std::uint64_t start, std::uint64_t end) { return text.substr(start, end - start); };
    const auto& l = std::get<HyperlinkSource::Text>(after.hyperlinks[0].source.value);
    const auto& p = std::get<PlaceholderAnchor::Text>(after.data_merge.placeholders[0].anchor.value);
    EXPECT_EQ(words(l.start, l.end), c.link) << text;
    EXPECT_EQ(words(p.start, p.end), c.placeholder) << text;
    EXPECT_EQ(after.hyperlinks[1].source, link.source);
    EXPECT_TRUE(text_range_faults(after).empty());
  }
}

// The check the command harness holds every step to.
TEST(TextSplices, RangesOutsideTheirStoryAreFaults) {
  Document d;
  d.stories.insert_or_assign(StoryId(7), StoryRef(new_story_with_text(7, "a\xC3\xA9" "b", default_para_format())));
  const auto link = [](std::uint64_t id, std::uint64_t story, std::uint64_t start, std::uint64_t end) {
    Hyperlink h;
    h.id = id;
    h.source.value = HyperlinkSource::Text{StoryId(story), start, end};
    return h;
  };
  d.hyperlinks = {link(1, 7, 0, 4), link(2, 7, 1, 3), link(3, 9, 5, 50)};
  EXPECT_TRUE(text_range_faults(d).empty());
  d.hyperlinks.push_back(link(4, 7, 2, 4));
  d.hyperlinks.push_back(link(5, 7, 3, 5));
  d.hyperlinks.push_back(link(6, 7, 3, 1));
  const std::set<std::string> expect = {
      "hyperlink 4: bytes 2..4 of story 7, whose text holds 4 bytes, start or end inside a character",
      "hyperlink 5: bytes 3..5 of story 7, whose text holds 4 bytes",
      "hyperlink 6: bytes 3..1 of story 7, whose text holds 4 bytes",
  };
  EXPECT_EQ(text_range_faults(d), expect);
}

}  // namespace
}  // namespace qw::doc
