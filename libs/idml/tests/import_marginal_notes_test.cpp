// Notes anchored relative to the spine, read from IDML and composed: on a
// facing spread each stands in its page's outside margin, beside the text
// and not over it, whichever page side its file's settings are written for.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "qw/compose/compose.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"

namespace qw::idml {
namespace {

using testing::imported;

std::string rect_path(double x0, double y0, double x1, double y1) {
  return fmt::format(
      "<Properties><PathGeometry><GeometryPathType PathOpen='false'><PathPointArray>"
      "<PathPointType Anchor='{0} {1}'/><PathPointType Anchor='{0} {3}'/><PathPointType Anchor='{2} {3}'/>"
      "<PathPointType Anchor='{2} {1}'/></PathPointArray></GeometryPathType></PathGeometry></Properties>",
      x0, y0, x1, y1);
}

// A facing spread of two 612 by 792 pages, the spine at x 0: margins 31.3
// inside and 36 outside, the body text frames from the inside margin to
// 452 pt out, so that the outside 124 pt of each page are left to the notes.
constexpr double kTextLeft = -452, kTextRight = 452;

struct NoteFile {
  std::string name;
  std::string setting;  // the attributes of the notes' object style
  double width;
  double left_x, right_x;  // where the authoring program laid each note out
};

// The two stories of the spread, one a page, each with a note after its
// first sentence; the notes take their position from object style "Note".
IdmlImportContext marginal_notes(const NoteFile& f) {
  const std::string pages =
      "<Page Self='pl' Name='2' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 -612 -396'>"
      "<MarginPreference Top='54' Bottom='54' Left='31.3' Right='36'/></Page>"
      "<Page Self='pr' Name='3' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 0 -396'>"
      "<MarginPreference Top='54' Bottom='54' Left='31.3' Right='36'/></Page>";
  auto body = [&](const char* frame, double x0, double x1) {
    return fmt::format("<TextFrame Self='{0}' ParentStory='{0}s'>{1}</TextFrame>", frame,
                       rect_path(x0, -342, x1, 342));
  };
  auto story = [&](const char* self, double note_x) {
    return fmt::format(
        "<Story Self='{0}'><ParagraphStyleRange><CharacterStyleRange PointSize='11'>"
        "<Content>{3} words before the note. </Content>"
        "<TextFrame Self='{0}n' ParentStory='{0}ns' AppliedObjectStyle='ObjectStyle/Note'"
        " ItemTransform='1 0 0 1 {1} -300'>{2}</TextFrame><Content>Body words after it.</Content>"
        "</CharacterStyleRange></ParagraphStyleRange></Story>"
        "<Story Self='{0}ns'><ParagraphStyleRange><CharacterStyleRange PointSize='8'><Content>Note</Content>"
        "</CharacterStyleRange></ParagraphStyleRange></Story>",
        self, note_x, rect_path(0, 0, f.width, 40), self == std::string("fls") ? "Left" : "Right");
  };
  return imported(fmt::format(
      "<DocumentPreference PageWidth='612' PageHeight='792' FacingPages='true'/>"
      "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/Note' Name='Note'><AnchoredObjectSetting"
      " AnchoredPosition='Anchored' SpineRelative='true' PinPosition='false' VerticalAlignment='TopAlign'"
      " VerticalReferencePoint='LineBaseline' AnchorYoffset='0' {}/></ObjectStyle></RootObjectStyleGroup>"
      "{}{}<Spread Self='sp'>{}{}{}</Spread>",
      f.setting, story("fls", f.left_x), story("frs", f.right_x), pages, body("fl", kTextLeft, -31.3),
      body("fr", 31.3, kTextRight)));
}

// The placed note of the story whose IDML Self is given, in the frame's
// coordinates (here the file's spread coordinates).
compose::AnchorPlacement placed_note(const doc::Document& d, const IdmlImportContext& ctx, const std::string& self) {
  const compose::ComposedStory composed =
      compose::compose_story(d, StoryId{ctx.story_ids.at(self)}, compose::ComposeOptions{});
  EXPECT_FALSE(composed.frames.empty()) << self;
  if (composed.frames.empty() || composed.frames[0].anchors.empty()) return {};
  return composed.frames[0].anchors[0];
}

const std::vector<NoteFile>& note_files() {
  static const std::vector<NoteFile> files = {
      // Settings written for a left-hand page: the note's left edge 24.7 pt
      // in from the left edge of the page margins, the outside one there.
      {"left of the page margins, 24.7 pt in",
       "AnchorPoint='TopLeftAnchor' HorizontalAlignment='LeftAlign' HorizontalReferencePoint='PageMargins'"
       " AnchorXoffset='24.7'",
       85, -612 + 36 + 24.7, 612 - 36 - 24.7 - 85},
      // Settings written for a right-hand page: the note's inside edge
      // 12 pt out from the text frame's right edge.
      {"right of the text frame, 12 pt out",
       "AnchorPoint='TopLeftAnchor' HorizontalAlignment='RightAlign' HorizontalReferencePoint='TextFrame'"
       " AnchorXoffset='12'",
       84, kTextLeft - 12 - 84, kTextRight + 12},
  };
  return files;
}

TEST(IdmlMarginalNotes, BothPagesHoldTheirNotesInTheOutsideMargin) {
  for (const NoteFile& f : note_files()) {
    IdmlImportContext ctx = marginal_notes(f);
    auto d = finish_document(ctx, {});
    ASSERT_TRUE(d) << f.name;
    const compose::AnchorPlacement left = placed_note(*d, ctx, "fls"), right = placed_note(*d, ctx, "frs");
    EXPECT_DOUBLE_EQ(left.width, f.width) << f.name;
    // Left of the text on the left-hand page, right of it on the right-hand
    // one, each where its file laid it out.
    EXPECT_NEAR(left.x, f.left_x, 1e-9) << f.name;
    EXPECT_NEAR(right.x, f.right_x, 1e-9) << f.name;
    EXPECT_GE(left.x, -612) << f.name;
    EXPECT_LE(left.x + left.width, kTextLeft) << f.name;
    EXPECT_GE(right.x, kTextRight) << f.name;
    EXPECT_LE(right.x + right.width, 612) << f.name;
  }
}

// The note of the story whose text starts with `first_word`, from its
// column's left edge.
std::optional<double> note_from_column(const doc::Document& d, std::string_view first_word) {
  for (const auto& [id, story] : d.stories) {
    if (!story->text.starts_with(first_word) || story->extras->objects.empty()) continue;
    const compose::ComposedStory composed = compose::compose_story(d, id, compose::ComposeOptions{});
    if (composed.frames.empty() || composed.frames[0].anchors.empty() || composed.frames[0].columns.empty())
      return std::nullopt;
    return composed.frames[0].anchors[0].x - composed.frames[0].columns[0].x0;
  }
  return std::nullopt;
}

// Written out as IDML and read again, the notes keep their places: our
// export holds their settings as for a right-hand page and gives them no
// laid-out place, so the second reading takes them as written.
TEST(IdmlMarginalNotes, NotesKeepTheirSidesThroughOurIdml) {
  for (const NoteFile& f : note_files()) {
    IdmlImportContext ctx = marginal_notes(f);
    auto d = finish_document(ctx, {});
    ASSERT_TRUE(d) << f.name;
    auto bytes = export_idml(*d, true);
    ASSERT_TRUE(bytes) << f.name << ": " << bytes.error().message;
    auto back = import_idml(*bytes, {});
    ASSERT_TRUE(back) << f.name << ": " << back.error().display();
    for (const char* word : {"Left", "Right"}) {
      const std::optional<double> before = note_from_column(*d, word), after = note_from_column(back->document, word);
      ASSERT_TRUE(before && after) << f.name << ", " << word;
      EXPECT_NEAR(*after, *before, 1e-6) << f.name << ", " << word;
    }
    // Left of its column on the left-hand page, right of it on the other.
    EXPECT_LT(*note_from_column(back->document, "Left"), 0) << f.name;
    EXPECT_GT(*note_from_column(back->document, "Right"), kTextRight - 31.3) << f.name;
  }
}

}  // namespace
}  // namespace qw::idml
