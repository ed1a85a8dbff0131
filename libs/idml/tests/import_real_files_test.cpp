// Two documents as their authors made them (data/real, with their
// licences), read and composed: the marginal notes of testdokument.idml in
// the outside margin beside their lines, the text below the Jump Object
// group of its page 5, and the drop cap of example.idml under its heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qw/compose/compose.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/idml/import.hpp"

namespace qw::idml {
namespace {

doc::Document read_real(const std::string& name) {
  std::ifstream in(std::string(QW_TEST_DATA_DIR) + "/real/" + name, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_FALSE(bytes.empty()) << name;
  auto result = import_idml(bytes, {});
  EXPECT_TRUE(result) << name << ": " << (result ? "" : result.error().display());
  return result ? std::move(result->document) : doc::Document{};
}

// A composed box on its page: the page's number from 1 and the box in the
// page's own space.
struct OnPage {
  std::size_t page = 0;
  Box box;
  bool left_page = false;
};

// Each frame of the story with where its lines and anchored objects stand:
// `visit(frame, to_page)` where `to_page` moves a box of the frame's space
// onto its page.
template <class Visit>
void each_frame_on_pages(const doc::Document& d, const compose::ComposedStory& composed, Visit visit) {
  const doc::ItemIndex index(d);
  for (const compose::ComposedFrame& frame : composed.frames) {
    const auto top = index.top_level(ItemId{frame.frame_id});
    if (!top || top->first.kind != doc::SpreadRef::Kind::kDoc) continue;
    const doc::Spread& spread = *d.spreads[top->first.index];
    const doc::Item& item = *spread.items[top->second];
    const std::size_t first_page = index.pages_before(top->first.index);
    auto to_page = [&](const Box& b) {
      const Point a = item.xf.apply({b.x0, b.y0}), c = item.xf.apply({b.x1, b.y1});
      OnPage out;
      for (std::size_t i = 0; i < spread.pages.size(); ++i) {
        const doc::Page& p = spread.pages[i];
        const double cx = (a.x + c.x) / 2;
        if (cx >= p.x && cx <= p.x + p.width) {
          out.page = first_page + i + 1;
          out.box = {a.x - p.x, a.y, c.x - p.x, c.y};
          out.left_page = p.side == doc::PageSide::kLeft;
        }
      }
      return out;
    };
    visit(frame, to_page);
  }
}

// Each anchored object of the document's stories as composed:
// `visit(story, frame, placement, to_page)`.
template <class Visit>
void each_anchor_on_pages(const doc::Document& d, Visit visit) {
  for (const auto& [id, story] : d.stories) {
    if (story->extras->objects.empty()) continue;
    const compose::ComposedStory composed = compose::compose_story(d, id, compose::ComposeOptions{});
    each_frame_on_pages(d, composed, [&](const compose::ComposedFrame& frame, auto to_page) {
      for (const compose::AnchorPlacement& a : frame.anchors) visit(*story, frame, a, to_page);
    });
  }
}

// The notes placed relative to the spine (object style "Marginalie" and
// the author's own note without a style), with the text column beside each.
struct PlacedNote {
  OnPage note, column;
};

std::vector<PlacedNote> spine_relative_notes(const doc::Document& d) {
  std::vector<PlacedNote> out;
  each_anchor_on_pages(d, [&](const doc::Story& story, const compose::ComposedFrame& frame,
                              const compose::AnchorPlacement& a, auto to_page) {
    const doc::AnchoredObject& object = *story.extras->objects[a.object];
    const auto* custom = std::get_if<doc::CustomPosition>(&object.position);
    if (!custom || !custom->spine_relative || !object.item.content.text() || a.line >= frame.lines.size()) return;
    const compose::ComposedLine& line = frame.lines[a.line];
    if (line.column >= frame.columns.size() || a.width > 100) return;
    out.push_back({to_page({a.x, a.y, a.x + a.width, a.y + a.height}), to_page(frame.columns[line.column])});
  });
  return out;
}

// Each note stands in its page's outside margin, between the text column
// and the page's edge: right of the column on a right-hand page (page 3's
// column runs from x 36 to 329), left of it on a left-hand one (pages 4
// and 8, from 105 to 398), where the author's own unanchored notes of
// page 3 stand (x 337.3 to 422.4).
TEST(IdmlRealFiles, MarginalNotesStandInTheOutsideMargin) {
  const doc::Document d = read_real("testdokument.idml");
  const double page_width = d.spreads.at(1)->pages.at(0).width;
  std::map<std::size_t, int> per_page;
  for (const PlacedNote& n : spine_relative_notes(d)) {
    SCOPED_TRACE(testing::Message() << "page " << n.note.page << ", note x " << n.note.box.x0 << " to "
                                    << n.note.box.x1);
    ++per_page[n.note.page];
    if (n.note.left_page) {
      EXPECT_GE(n.note.box.x0, 0);
      EXPECT_LE(n.note.box.x1, n.column.box.x0);
    } else {
      EXPECT_GE(n.note.box.x0, n.column.box.x1);
      EXPECT_LE(n.note.box.x1, page_width);
    }
  }
  for (const std::size_t page : {3, 4, 8}) EXPECT_GE(per_page[page], 2) << "page " << page;
  // Page 3's notes where the author put the unanchored ones.
  for (const PlacedNote& n : spine_relative_notes(d)) {
    if (n.note.page == 3) {
      EXPECT_NEAR(n.note.box.x1, 422.4, 1);
    }
  }
}

// Every picture that jumps text (the group of page 5 with its caption,
// hung 185.7 pt below its line's baseline, among them): no other line of
// its frame stands over it, and it ends within its column, above the
// page's foot.
TEST(IdmlRealFiles, NoLineUnderAPictureThatJumpsText) {
  const doc::Document d = read_real("testdokument.idml");
  int jumping = 0;
  bool group_seen = false;
  each_anchor_on_pages(d, [&](const doc::Story& story, const compose::ComposedFrame& frame,
                              const compose::AnchorPlacement& a, auto to_page) {
    const doc::AnchoredObject& object = *story.extras->objects[a.object];
    if (object.item.extras->wrap->mode != doc::WrapMode::kJumpObject || a.line >= frame.lines.size()) return;
    ++jumping;
    const OnPage at = to_page({a.x, a.y, a.x + a.width, a.y + a.height});
    SCOPED_TRACE(testing::Message() << "page " << at.page << ", picture y " << at.box.y0 << " to " << at.box.y1);
    if (const auto* in = std::get_if<doc::InlinePosition>(&object.position);
        in && std::abs(in->y_offset + 185.66) < 0.01)
      group_seen = true;
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
      const compose::ComposedLine& line = frame.lines[i];
      if (i == a.line || line.x1 <= a.x || line.x0 >= a.x + a.width) continue;
      EXPECT_FALSE(line.baseline > a.y + 0.5 && line.baseline - line.ascent < a.y + a.height - 0.5)
          << "line " << i << " at " << line.baseline;
    }
    const compose::ComposedLine& anchor = frame.lines[a.line];
    EXPECT_LE(a.y + a.height, frame.columns.at(anchor.column).y1 + 0.5);
    EXPECT_GE(at.page, 1u);
  });
  EXPECT_GE(jumping, 3);
  EXPECT_TRUE(group_seen);
}

// The ink of a line's first glyph, the drop cap's letter: its top in the
// frame's space.
double first_glyph_ink_top(const compose::ComposedStory& composed, const compose::ComposedLine& line) {
  const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
  const compose::PlacedGlyph& g = glyphs[0];
  const compose::GlyphFace& face = composed.faces.at(g.face);
  // Outlines come with y growing downwards, as the page's.
  double top = 0;
  for (const fonts::PathElement& el : fonts::glyph_outline_path(*face.face, static_cast<std::uint32_t>(g.glyph_id)))
    for (const Point& p : el.points) top = std::min(top, p.y);
  return line.baseline + glyphs.y(0) + top * face.scale_y;
}

// The cap height of the line's text beside its drop cap: that of its first
// glyph on the baseline.
double body_cap_height(const compose::ComposedStory& composed, const compose::ComposedLine& line) {
  const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    const compose::GlyphFace& face = composed.faces.at(glyphs[i].face);
    if (glyphs.y(i) == 0 && face.face && face.face->cap_height > 0) return face.face->cap_height * face.scale_y;
  }
  return 0;
}

// The six-line "K" of page 1: its ink starts at the cap height of the
// first line beside it, under the heading above it, though its character
// style shifts it 8 pt up.
TEST(IdmlRealFiles, DropCapTopStandsAtItsFirstLinesCapHeight) {
  const doc::Document d = read_real("example.idml");
  int drop_caps = 0;
  for (const auto& [id, story] : d.stories) {
    const compose::ComposedStory composed = compose::compose_story(d, id, compose::ComposeOptions{});
    for (const compose::ComposedFrame& frame : composed.frames)
      for (std::size_t i = 0; i < frame.lines.size(); ++i) {
        const compose::ComposedLine& line = frame.lines[i];
        if (!line.drop_cap || !line.first_line || line.glyphs.empty()) continue;
        ++drop_caps;
        const double ink_top = first_glyph_ink_top(composed, line), cap = body_cap_height(composed, line);
        // Within the letter's own overshoot of the face's cap height (the
        // fallback face's "K" is 8 units of 660 short of it): its style's
        // 8 pt baseline shift does not lift it into the heading.
        EXPECT_NEAR(ink_top, line.baseline - cap, 1) << "first baseline " << line.baseline << ", cap height " << cap;
      }
  }
  EXPECT_EQ(drop_caps, 1);
}

}  // namespace
}  // namespace qw::idml
