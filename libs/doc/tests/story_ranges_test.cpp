// Formatting byte ranges of a story: run splitting and merging, paragraph
// ranges, offsets snapped to characters, and style renaming.
#include <gtest/gtest.h>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {
namespace {

using Runs = std::vector<std::pair<std::uint64_t, std::string>>;

// Runs are stored as given and their lengths are not checked, so a case must supply lengths that
// add up to the byte count of the text. One paragraph format is assigned per line feed plus one,
// which gives "abcdef" a single paragraph.
Story story_with_runs(std::string text, const Runs& runs) {
  Story s = new_story(1);
  s.text = std::move(text);
  s.paras.assign(count_line_feeds(s.text) + 1, ParaFormat{});
  // Clearing first leaves exactly the listed runs. Equal neighbours are not merged here, and the
  // case that expects the edit itself to merge them depends on that.
  s.chars.clear();
  for (const auto& [len, style] : runs) s.chars.push_back(CharRun{len, CharFormat{style, {}}});
  return s;
}

Runs runs_of(const Story& s) {
  Runs out;
  for (const CharRun& r : s.chars) out.emplace_back(r.len, r.format->style);
  return out;
}

TEST(EditCharRunsInRange, SplitsActsAndMergesWithSnappedOffsets) {
  struct Case {
    std::string name;
    std::string text;
    Runs before;
    std::size_t start, end;
    // An empty style makes the callback leave the format alone, so whatever changes then comes
    // from the edit's own merging.
    std::string style;
    Runs after;
    // The revision rises when a non-empty range is left after cutting and snapping, even if the
    // callback changes no format.
    bool rev_rises;
  };
  const Case cases[] = {
      {"caret changes nothing", "abcdef", {{6, "[None]"}}, 3, 3, "X", {{6, "[None]"}}, false},
      {"inverted range changes nothing", "abcdefghijk", {{11, "[None]"}}, 10, 4, "X", {{11, "[None]"}}, false},
      {"inside one run splits it in three", "abcdef", {{6, "[None]"}}, 2, 4, "X",
       {{2, "[None]"}, {2, "X"}, {2, "[None]"}}, true},
      // "a", "é" (bytes 1-2), "cd": offset 2 snaps back to 1
      {"offset inside a character snaps back", "a\xC3\xA9" "cd", {{5, "[None]"}}, 2, 4, "X",
       {{1, "[None]"}, {3, "X"}, {1, "[None]"}}, true},
      {"past the end is cut", "abcdef", {{6, "[None]"}}, 4, 99, "X", {{4, "[None]"}, {2, "X"}}, true},
      {"wholly past the end changes nothing", "abcdef", {{6, "[None]"}}, 50, 99, "X", {{6, "[None]"}}, false},
      {"end part joins the next run", "abcdef", {{3, "[None]"}, {3, "X"}}, 1, 3, "X", {{1, "[None]"}, {5, "X"}}, true},
      {"back to the neighbours' style merges three", "abcdef", {{2, "A"}, {2, "B"}, {2, "A"}}, 2, 4, "A",
       {{6, "A"}}, true},
      {"no change still normalizes", "abcdef", {{2, "A"}, {2, "A"}, {2, "B"}}, 0, 6, "", {{4, "A"}, {2, "B"}}, true},
      {"empty story does nothing", "", {{0, "[None]"}}, 0, 0, "X", {{0, "[None]"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story s = story_with_runs(c.text, c.before);
    const std::uint64_t rev = s.rev;
    // In the "joins the next run" case, runs 3+3 are split at byte 1. The middle 2 bytes become X,
    // then merge with the 3 bytes of X after them, giving 1 and 5.
    edit_char_runs_in_range(s, c.start, c.end, [&](CharFormat& f) {
      if (!c.style.empty()) f.style = c.style;
    });
    EXPECT_EQ(runs_of(s), c.after);
    EXPECT_EQ(s.rev, c.rev_rises ? rev + 1 : rev);
  }
}

// Unlike run edits, a caret or an inverted range still changes one paragraph here, the one holding
// the start offset. Offset 10 lies in the second paragraph, which covers bytes 4 to 11.
TEST(EditParagraphsInRange, VisitsTheParagraphsTheRangeTouches) {
  struct Case {
    std::string name;
    std::size_t start, end;
    std::vector<bool> changed;
  };
  // "abc\ndefghij\nklm": paragraphs start at 0, 4 and 12
  const Case cases[] = {
      {"caret at 3 changes its paragraph", 3, 3, {true, false, false}},
      {"inverted 10 to 4 changes the paragraph of 10", 10, 4, {false, true, false}},
      {"range ending after a line feed takes the next paragraph", 1, 4, {true, true, false}},
      {"past the end reaches the last", 5, 500, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story s = new_story_with_text(1, "abc\ndefghij\nklm", ParaFormat{});
    const std::uint64_t rev = s.rev;
    edit_paragraphs_in_range(s, c.start, c.end, [](ParaFormat& p) { p.style = "Head"; });
    std::vector<bool> changed;
    for (const ParaFormat& p : s.paras) changed.push_back(p.style == "Head");
    EXPECT_EQ(changed, c.changed);
    // Each case reaches at least one paragraph, so the revision rises by exactly one, however many
    // paragraphs change.
    EXPECT_EQ(s.rev, rev + 1);
  }
}

TEST(EditParagraphsInRange, EmptyStoryTableKeptAndBrokenInvariant) {
  Story empty = new_story(1);
  edit_paragraphs_in_range(empty, 0, 0, [](ParaFormat& p) { p.style = "Head"; });
  // Empty text still has one paragraph, and a caret at 0 formats it.
  EXPECT_EQ(empty.paras.at(0).style, "Head");

  Story anchored = new_story_with_text(1, "a\nb", ParaFormat{});
  anchored.paras.edit(1).table = 7;
  // The callback overwrites the whole format, table anchor included. The edit has to put the
  // anchor back, or restyling a paragraph would detach its table.
  edit_paragraphs_in_range(anchored, 0, 3, [](ParaFormat& p) { p = default_para_format(); });
  EXPECT_EQ(anchored.paras[1].table, std::optional<std::uint64_t>(7));

  Story broken = new_story_with_text(1, "a\nb\nc", ParaFormat{});
  // Two line feeds call for three paragraph formats, so leaving two breaks the rule that ties the
  // formats to the text.
  broken.paras.resize(2);
  const Story before = broken;
  EXPECT_THROW(edit_paragraphs_in_range(broken, 0, 5, [](ParaFormat& p) { p.style = "Head"; }), InternalFault);
  // The mismatch must be found before anything is written: after the throw the whole story,
  // revision included, equals the copy.
  EXPECT_EQ(broken, before);
}

TEST(RenameStyleInStory, ExactNamesRunsReferencesCellsAndNotes) {
  // The lower-case middle run shows that names are matched by exact case, and it keeps the two
  // renamed runs from becoming neighbours.
  Story s = story_with_runs("abcdef", {{2, "Emphasis"}, {2, "emphasis"}, {2, "Emphasis"}});
  s.paras.edit(0).para.drop_cap_style = "Emphasis";
  s.paras.edit(0).para.nested_styles = std::vector<NestedStyle>{NestedStyle{.style = "Emphasis"}};
  Table table;
  table.cells.resize(1);
  table.cells[0].text = story_with_runs("x", {{1, "Emphasis"}});
  s.extras.mut().tables.mut().emplace(5, Shared<Table>(std::move(table)));
  Footnote note;
  note.text = story_with_runs("y", {{1, "Emphasis"}});
  s.extras.mut().notes.mut().push_back(Shared<Footnote>(std::move(note)));

  const std::uint64_t rev = s.rev;
  // One call has to reach the runs, both kinds of style reference in the paragraph format, and the
  // stories nested in table cells and footnotes. A reference it missed would still name the old
  // style.
  rename_style_in_story(s, StyleKind::kCharacter, "Emphasis", "Stress");
  EXPECT_EQ(runs_of(s), (Runs{{2, "Stress"}, {2, "emphasis"}, {2, "Stress"}}));
  EXPECT_EQ(s.paras[0].para.drop_cap_style, std::optional<std::string>("Stress"));
  EXPECT_EQ(s.paras[0].para.nested_styles->at(0).style, "Stress");
  EXPECT_EQ(s.extras->tables.at(5)->cells[0].text.chars[0].format->style, "Stress");
  EXPECT_EQ(s.extras->notes[0]->text.chars[0].format->style, "Stress");
  // The outer story's revision rises once for the whole rename, not once per place changed.
  EXPECT_EQ(s.rev, rev + 1);

  rename_style_in_story(s, StyleKind::kParagraph, "Nothing", "Else");
  // The revision rises even when no reference matches the old name.
  EXPECT_EQ(s.rev, rev + 2);
}

}  // namespace
}  // namespace qw::doc
