// Composed positions of whole stories against recorded ones: every frame,
// line and glyph of the sample text and of richer fixtures (tabs, drop caps,
// justification, right-to-left text, columns, footnotes, tables) is written
// out with its exact values and compared with the record in
// data/composed_positions. A change of the composer that is meant to keep its
// results must leave these records untouched; one that is meant to change
// them writes them again with QW_WRITE_GOLDEN=1 and shows the difference in
// review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "qw/compose/compose.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/fonts/font_face.hpp"
#include "composition_fixtures.hpp"

namespace qw::compose {
namespace {

// ---- the records ----

class Recorder {
 public:
  // Holds the whole record. face() also appends here while a glyph is being written, so a line
  // must be added in one piece after its face number is known.
  std::string out;

  // The legend is compared along with everything else, so rewording it makes every stored record
  // differ.
  Recorder() { out = "# g: glyph face x y advance scale_x scale_y text+length style drawn/sideways/rtl\n"; }

  // Re-entered through table() and note() for the stories inside cells and notes, each time with a
  // deeper indent.
  void story(const ComposedStory& c, const std::string& indent = "") {
    out += fmt::format("{}story {} overset {} length {} frames {} styles {}\n", indent, c.story,
                       c.overset ? fmt::format("{}", *c.overset) : "-", c.text_length, c.frames.size(),
                       c.styles.size());
    // Glyphs are resolved against the face table of their own story. A cell or note story swaps in
    // its table and puts the outer one back, because the outer story's next frame still needs it.
    const std::span<const GlyphFace> outer = faces_of_story_;
    faces_of_story_ = c.faces;
    for (std::size_t i = 0; i < c.frames.size(); ++i) frame(c.frames[i], i, indent);
    faces_of_story_ = outer;
  }

 private:
  // Keyed by pointer but written as numbers in order of first use, shared with nested stories.
  // Addresses change from run to run; these numbers do not as long as the glyph order holds.
  std::map<const void*, std::size_t> faces_;
  std::span<const GlyphFace> faces_of_story_;  // of the story being written

  std::string face(const FaceRef& f) {
    if (!f) return "-";
    // The size is read before the insertion, so the first face gets 0 and the second 1. For a face
    // already known, emplace changes nothing and returns its old number.
    auto [it, added] = faces_.emplace(f.get(), faces_.size());
    if (added) out += fmt::format("face {} {} {}\n", it->second, f->family, f->style);
    return fmt::format("{}", it->second);
  }

  // With a plain {} fmt writes the shortest digits that read back as the same double, so even a
  // tiny shift of an edge shows up.
  static std::string box(const Box& b) { return fmt::format("[{} {} {} {}]", b.x0, b.y0, b.x1, b.y1); }

  void frame(const ComposedFrame& f, std::size_t index, const std::string& indent) {
    out += fmt::format("{}frame {} id {} text {}-{} used {} vertical {}\n", indent, index, f.frame_id, f.text_start,
                       f.text_end, f.used_height, f.vertical);
    for (const Box& b : f.columns) out += fmt::format("{} column {}\n", indent, box(b));
    for (const ColorRect& r : f.rects)
      out += fmt::format("{} rect {} {} {} {}\n", indent, r.color, r.tint, box(r.rect), r.behind);
    for (const ColorRect& r : f.note_rules)
      out += fmt::format("{} note_rule {} {} {}\n", indent, r.color, r.tint, box(r.rect));
    for (const AnchorPlacement& a : f.anchors)
      out += fmt::format("{} anchor {} line {} at {} {} size {} {} x {} ascent {}\n", indent, a.object, a.line, a.x,
                         a.y, a.width, a.height, a.anchor_x, a.line_ascent);
    for (std::size_t i = 0; i < f.lines.size(); ++i) line(f.lines[i], i, indent);
    // Tables and notes come after all the lines of the frame, whatever their place on the page;
    // null entries leave no trace in the record.
    for (const Rc<PlacedTable>& t : f.tables)
      if (t) table(*t, indent + "  ");
    for (const Rc<PlacedNote>& n : f.notes)
      if (n) note(*n, indent + "  ");
  }

  // Each flag has a fixed place, with '-' for unset: the only line of an unhyphenated paragraph,
  // with no keep violation, reads "-fl-".
  void line(const ComposedLine& l, std::size_t index, const std::string& indent) {
    out += fmt::format(
        "{} line {} para {} column {} baseline {} x {} {} end {} ascent {} descent {} leading {} text {}-{} "
        "spacing {} hj {} flags {}{}{}{}\n",
        indent, index, l.paragraph, l.column, l.baseline, l.x0, l.x1, l.end_x, l.ascent, l.descent, l.leading,
        l.start, l.end, l.word_spacing, l.hj_level, l.hyphenated ? 'h' : '-', l.first_line ? 'f' : '-',
        l.last_line ? 'l' : '-', l.keep_violation ? 'k' : '-');
    if (l.drop_cap)
      out += fmt::format("{}  drop_cap {} end {} baseline {}\n", indent, box(l.drop_cap->rect), l.drop_cap->end_offset,
                         l.drop_cap->baseline);
    const UnpackedGlyphs glyphs = l.glyphs.unpack();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const PlacedGlyph& g = glyphs[i];
      const GlyphFace& gf = glyph_face(faces_of_story_, g);
      // Asked for before the glyph's line is formatted, so a new face is introduced on a line of
      // its own just above the first glyph that uses it.
      const std::string f = face(gf.face);
      // The unary plus passes fmt a promoted copy instead of a reference to the member. A length
      // of +0 marks a glyph that stands for no story text, such as a list number.
      out += fmt::format("{}  g {} {} {} {} {} {} {} {}+{} {} {}{}{}", indent,
                         +g.glyph_id, f, g.x, glyph_y(l, i), g.advance, gf.scale_x, gf.scale_y, glyph_text_start(l, g), +g.text_length,
                         +g.style, g.drawn ? 'd' : '-', g.sideways ? 's' : '-', g.rtl ? 'r' : '-');
      // A null group adds nothing, which is why the newline is appended separately below.
      if (const TateChuYoko* group = glyph_group(l, i))
        out += fmt::format(" tcy {} {} {}", group->offset, group->extent, group->font_size);
      out += '\n';
    }
  }

  void table(const PlacedTable& t, const std::string& indent) {
    out += fmt::format("{}table {} marker {} column {} line {} x {} {} y {} {} strokes {}\n", indent, t.table,
                       t.marker, t.column, t.line, t.left, t.right, t.top, t.bottom, t.strokes.size());
    for (const PlacedCell& c : t.cells) {
      out += fmt::format("{}cell {} {} {} origin {} {} overset {} {} repeated {}\n", indent, c.row, c.column,
                         box(c.box), c.text_origin.x, c.text_origin.y, c.overset, c.overset_offset, c.repeated);
      // A cell without text still leaves its box line above.
      if (c.text) story(*c.text, indent + "  ");
    }
  }

  void note(const PlacedNote& n, const std::string& indent) {
    out += fmt::format("{}note {} id {} index {} origin {} {} box {} column {}\n", indent, n.label, n.id, n.index,
                       n.origin.x, n.origin.y, box(n.box), n.column);
    if (n.body) story(*n.body, indent + "  ");
  }
};

// A file that can't be opened gives an empty string, which the test reports as a missing record.
// Binary mode keeps line ends as they are stored.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first line where two records differ, for the failure message.
std::string first_difference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (std::size_t n = 1;; ++n) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "no difference";
    if (!ha || !hb || la != lb)
      return fmt::format("line {}:\n  recorded: {}\n  composed: {}", n, ha ? la : "(end)", hb ? lb : "(end)");
  }
}

TEST(ComposedPositions, MatchTheRecords) {
  // Only the presence of the variable counts: an empty value or 0 also turns writing on.
  const bool write = std::getenv("QW_WRITE_GOLDEN") != nullptr;
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.name);
    StoryPages pages(2);
    f.build(pages);
    const ComposedStory c = compose_story(pages.d, StoryId(1), {});
    Recorder r;
    r.story(c);
    // Compose again: the records are those of any composition.
    Recorder again;
    // A new recorder numbers its faces from 0 again; reusing the first would leave out the face
    // lines.
    again.story(compose_story(pages.d, StoryId(1), {}));
    EXPECT_EQ(r.out, again.out);
    // Without the family other glyphs would be set, and the positions would differ for no fault of
    // the composer. One glyph in the story's own lines is enough; cells and notes are not
    // searched. The skip comes before the write, so such a run never replaces a record.
    if (!f.needs_family.empty()) {
      bool found = false;
      for (const ComposedFrame& frame : c.frames)
        for (const ComposedLine& l : frame.lines)
          for (const PlacedGlyph& g : l.glyphs.unpack()) {
            const FaceRef& face = glyph_face(c.faces, g).face;
            found = found || (face && face->family == f.needs_family);
          }
      if (!found) {
        std::cout << "skipped " << f.name << ": " << f.needs_family << " is not installed\n";
        continue;
      }
    }
    const std::string path = std::string(QW_TEST_DATA_DIR) + "/composed_positions/" + f.name + ".txt";
    // The temporary stream closes at the end of this statement, so the read below sees the
    // complete file. It creates no directories; if the folder is absent, the check for an empty
    // record fails.
    if (write) std::ofstream(path, std::ios::binary) << r.out;
    const std::string recorded = read_file(path);
    // This ends the whole test, leaving later fixtures unchecked, while a mismatch below lets the
    // loop go on.
    ASSERT_FALSE(recorded.empty()) << "no record at " << path;
    // Comparing inside EXPECT_TRUE keeps two long records out of the output and shows just the
    // first differing line.
    EXPECT_TRUE(recorded == r.out) << first_difference(recorded, r.out);
  }
}

}  // namespace
}  // namespace qw::compose
