/*
 * Checks how composed text becomes ink, and how glyph outlines are cached, taken over after an
 * edit and released. Stories are built by hand, without the composer: set_text places glyphs,
 * line_at puts them in a line, and story_of puts the lines in a single frame. Drawing tests run
 * that frame through TextFixture on a small canvas at one pixel a point and read pixels; outline
 * tests call line_outlines or a TextOutlineCache directly. The glyphs hold indices into one face
 * table that grows for as long as the process runs. story_of copies that table, so a story's
 * glyphs must be set before it is called.
 */
#include "qw/render/text_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint_fixture.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::render {
namespace {

using testing::Canvas;
using testing::Rgba;

// Looks the face up in the same font_database() the tests hand to line_outlines, so glyph ids
// found here fit the face outlined there.
fonts::FontFaceRef sans() {
  auto& db = fonts::font_database();
  return fonts::resolve_font_face(fonts::get_font_resolver(db, 0), "Source Sans 3", "Regular");
}

// The face table every test composition shares: an entry per face and size.
std::vector<compose::GlyphFace>& test_faces() {
  // Entries are only ever appended, so an index already stored in a glyph stays valid as later
  // tests add sizes.
  static std::vector<compose::GlyphFace> faces;
  return faces;
}

// Gives the index of the entry for this face and scale, adding one if there is none. The same face
// at 10 and at 20 points takes two entries, because the scale is part of the comparison. The
// iterator is replaced by what insert returns, as growing the vector invalidates the old one.
std::uint32_t face_entry(const fonts::FontFaceRef& face, double scale) {
  std::vector<compose::GlyphFace>& faces = test_faces();
  const compose::GlyphFace entry{face, scale, scale};
  auto it = std::find(faces.begin(), faces.end(), entry);
  if (it == faces.end()) it = faces.insert(faces.end(), entry);
  return static_cast<std::uint32_t>(it - faces.begin());
}

// Glyphs of `text` set from x at `size` points in style `style`.
std::vector<compose::PlacedGlyph> set_text(std::string_view text, double x, double size,
                                           std::uint32_t style, std::uint64_t offset = 0) {
  const fonts::FontFaceRef face = sans();
  // Turns font units into points. In a face of 1000 units per em, size 20 gives 0.02, so an
  // advance of 600 units becomes 12 points.
  const double scale = size / face->units_per_em;
  std::vector<compose::PlacedGlyph> glyphs;
  for (char ch : text) {
    compose::PlacedGlyph g;
    g.face = face_entry(face, scale);
    // Each byte is taken as one character, so the text must be plain ASCII.
    g.glyph_id = fonts::lookup_glyph_for_char(*face, static_cast<char32_t>(ch));
    g.x = x;
    g.advance = fonts::get_glyph_advance(*face, g.glyph_id) * scale;
    g.style = style;
    g.text_offset = static_cast<std::int64_t>(offset++);  // from the start of line_at's lines: 0
    g.text_length = 1;
    // The next glyph starts exactly where this one's advance ends, without kerning or rounding.
    // The underline tests need this, since a gap would split a bar.
    x += g.advance;
    glyphs.push_back(g);
  }
  return glyphs;
}

// The remaining fields keep their defaults, with no underline and no visible stroke, so a test
// switches on just what it looks at. A fill of "[None]" leaves only decorations and markers on the
// canvas.
compose::GlyphStyle fill_style(std::string fill) {
  compose::GlyphStyle s;
  s.fill = std::move(fill);
  return s;
}

// Ascent 15, descent 5 and the extent from 0 to 200 are fixed, whatever the type size. Expected
// rows elsewhere are worked out from them: a line with its baseline at 30 reaches from 15 to 35.
compose::ComposedLine line_at(double baseline, std::vector<compose::PlacedGlyph> glyphs) {
  compose::ComposedLine line;
  line.baseline = baseline;
  line.ascent = 15;
  line.descent = 5;
  line.x0 = 0;
  line.x1 = 200;
  line.glyphs = compose::LineGlyphs(std::move(glyphs));
  // Read back from the line because the argument has been moved from. A line without glyphs ends
  // at 0, as back() needs at least one element.
  line.end_x = line.glyphs.empty() ? 0 : line.glyphs.unpack().back().x + line.glyphs.unpack().back().advance;
  return line;
}

compose::ComposedStoryRef story_of(std::vector<compose::GlyphStyle> styles,
                                   std::vector<compose::ComposedLine> lines) {
  auto story = std::make_shared<compose::ComposedStory>();
  story->styles = std::move(styles);
  // A copy of the table as it stands now. The glyphs' face numbers index it, so it must already
  // hold each face they use.
  story->faces = test_faces();
  compose::ComposedFrame frame;
  // The id links the frame to a document item. GradientTextSpansTheFrame adds an item 500 for it.
  frame.frame_id = 500;
  frame.lines = std::move(lines);
  story->frames.push_back(std::move(frame));
  return story;
}

// Draws a story's first frame with the identity transform on a canvas 200 by 60, so points are
// pixels. The cache lives as long as the fixture.
struct TextFixture {
  doc::Document doc = testing::paint_document();
  RenderOptions options;
  Canvas c{200, 60};
  TextOutlineCache cache;
  std::size_t draw(const compose::ComposedStoryRef& story, const DrawAnchoredItem& anchored = {}) {
    // The parameters are made anew at each draw, so changes to doc and options take effect if they
    // are made before the call.
    const PaintParams p = make_paint_params(doc, options, Transform{}, c.width, c.height);
    return draw_text_frame(c.cr, p, cache, story, story->frames.front(), Transform{}, anchored);
  }
};

// Accepts slightly blended pixels, which an exact comparison with pure red would miss. Alpha is
// not looked at.
bool reddish(const Rgba& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

// The underline must be one bar under the space too, although the space itself draws nothing. The
// letters must stay within their advances and between rows 15 and 30.
TEST(TextDraw, GlyphsAndDecorationsOfALine) {
  TextFixture f;
  compose::GlyphStyle red = fill_style("Red");
  red.underline = true;
  red.underline_color = "Blue";
  red.underline_offset = 3;
  red.underline_weight = 2;
  auto story = story_of({red}, {line_at(30, set_text("H I", 10, 20, 0))});
  EXPECT_EQ(f.draw(story), 2u);  // the space has no outline
  const compose::UnpackedGlyphs glyphs = story->frames[0].lines[0].glyphs.unpack();
  // Ink of the H between its origin and advance, up to its cap height.
  int red_pixels = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (reddish(f.c.at(x, y))) {
        ++red_pixels;
        EXPECT_GE(x, 10);
        EXPECT_LT(x, glyphs.back().x + glyphs.back().advance);
        EXPECT_GE(y, 30 - 15);
        EXPECT_LT(y, 30);
      }
  EXPECT_GT(red_pixels, 30);
  // One underline bar across all three glyphs, 32 ± 1 from 10 to the end.
  const int end = int(glyphs.back().x + glyphs.back().advance);
  // The outermost columns are left out, since the bar ends at a fraction of a pixel there.
  for (int x = 11; x < end - 1; ++x) EXPECT_EQ(f.c.at(x, 32), (Rgba{0, 0, 255, 255})) << x;
  EXPECT_EQ(f.c.alpha(end + 2, 32), 0);
}

// Five glyphs give three bars. "ab" and "cd" touch but differ in tint, so they stay apart; "e" has
// the style of "cd" but starts 0.6 points after it, which is too far to join. The gap does not
// divide the glyph outlines, which fall into two groups, one for each style.
TEST(TextOutlines, UnderlinesMergeWhenTheyTouchAndLookAlike) {
  compose::GlyphStyle a = fill_style("Red");
  a.underline = true;
  a.underline_color = "Blue";
  a.underline_weight = 1;
  compose::GlyphStyle b = a;
  b.underline_tint = 0.5f;
  auto glyphs = set_text("ab", 0, 10, 0);
  auto more = set_text("cd", glyphs.back().x + glyphs.back().advance, 10, 1);
  auto far = set_text("e", more.back().x + more.back().advance + 0.6, 10, 1);
  glyphs.insert(glyphs.end(), more.begin(), more.end());
  glyphs.insert(glyphs.end(), far.begin(), far.end());
  const std::vector<compose::GlyphStyle> styles{a, b};
  const LineOutlines lo = line_outlines(fonts::font_database(), styles, test_faces(), line_at(20, glyphs), false);
  ASSERT_EQ(lo.underlines.size(), 3u);  // tint change, then a gap of 0.6
  EXPECT_DOUBLE_EQ(lo.underlines[0].left, 0);
  // Glyph 1 is the "b" and glyph 3 the "d", the last glyphs of the first two bars.
  EXPECT_DOUBLE_EQ(lo.underlines[0].right, glyphs[1].x + glyphs[1].advance);
  EXPECT_DOUBLE_EQ(lo.underlines[1].right, glyphs[3].x + glyphs[3].advance);
  EXPECT_EQ(lo.glyph_count, 5u);
  ASSERT_EQ(lo.groups.size(), 2u);
  EXPECT_EQ(lo.groups[0].style, 0u);
}

// The bounds of one "I" are measured under four styles. A skew moves each point sideways by its
// height above the baseline times the tangent of the angle, so the top moves by h × 0.577 at 30
// degrees and the foot not at all.
TEST(TextOutlines, SkewAndStrokeBounds) {
  compose::GlyphStyle plain = fill_style("Red");
  compose::GlyphStyle skewed = plain;
  skewed.skew = 30;
  compose::GlyphStyle none_stroke = plain;
  none_stroke.stroke_weight = 5;  // stroke "[None]": no growth
  compose::GlyphStyle stroked = none_stroke;
  stroked.stroke = "Blue";
  const auto glyphs = set_text("I", 0, 100, 0);
  auto bounds_with = [&](const compose::GlyphStyle& s) {
    // The glyph's style index is 0, so a list holding just the style under test lets the same
    // glyph be measured each time.
    const std::vector<compose::GlyphStyle> styles{s};
    return line_outlines(fonts::font_database(), styles, test_faces(), line_at(100, glyphs), false)
        .bounds.value();
  };
  const Box p = bounds_with(plain), k = bounds_with(skewed);
  const double h = 100 - p.y0;  // the top of the I above the baseline
  EXPECT_NEAR(k.x1 - p.x1, h * std::tan(30 * std::numbers::pi / 180), 0.5);
  EXPECT_NEAR(k.x0, p.x0, 1e-6);  // the foot stays on the baseline
  EXPECT_EQ(bounds_with(none_stroke), p);
  // The bounds grow by the full stroke weight, not by half of it.
  EXPECT_NEAR(bounds_with(stroked).x0, p.x0 - 5, 1e-9);
}

TEST(TextDraw, GreekedLinesAreGreyBars) {
  TextFixture f;
  // The limit is compared with the line's height in pixels, not with the type size.
  f.options.greeking = 20;  // ascent 15 at 1 pixel a point is too small
  auto story = story_of({fill_style("Red")}, {line_at(30, set_text("HH", 10, 20, 0))});
  EXPECT_EQ(f.draw(story), 0u);
  const compose::UnpackedGlyphs g = story->frames[0].lines[0].glyphs.unpack();
  // With the baseline at 30 and half the ascent 7.5, the bar begins at 22.5: row 26 is inside it
  // and row 21 is clear. It is half opaque, hence an alpha near 128.
  const Rgba bar = f.c.at(12, 26);
  EXPECT_EQ(bar[0], bar[1]);
  EXPECT_NEAR(bar[3], 128, 1);
  EXPECT_EQ(f.c.alpha(12, 21), 0);  // above baseline − ascent / 2
  EXPECT_EQ(f.c.alpha(int(g.back().x + g.back().advance) + 1, 26), 0);
}

// With nothing filled, the part of the stroke that the fill would have hidden must not show. Just
// the band outside the outline is left, as wide as the stroke weight.
TEST(TextDraw, StrokeBehindWithoutFillKeepsTheOuterBand) {
  TextFixture f;
  compose::GlyphStyle s = fill_style("[None]");
  s.stroke = "Blue";
  s.stroke_weight = 2;
  s.stroke_behind_fill = true;
  auto story = story_of({s}, {line_at(50, set_text("I", 20, 60, 0))});
  f.draw(story);
  const auto glyph = story->frames[0].lines[0].glyphs.unpack()[0];
  const LineOutlines lo =
      line_outlines(fonts::font_database(), story->styles, test_faces(), story->frames[0].lines[0], false);
  const Box ink = geom::path_bounds(lo.groups[0].path()).value();
  const int mid_y = int((ink.y0 + ink.y1) / 2);
  EXPECT_EQ(f.c.alpha(int((ink.x0 + ink.x1) / 2), mid_y), 0);  // inside the stem
  // The band runs from ink.x0 − 2 to ink.x0. If ink.x0 were 23.4, left would be 23 and the band
  // would start at 21.4: pixel 22 lies wholly inside it and pixel 20 wholly beyond. The exact
  // colour can therefore be expected whatever the fraction.
  const int left = int(std::floor(ink.x0));
  EXPECT_EQ(f.c.at(left - 1, mid_y), (Rgba{0, 0, 255, 255}));  // the band outside it
  EXPECT_EQ(f.c.alpha(left - 3, mid_y), 0);
  (void)glyph;
}

TEST(TextDraw, HighlightsAndAnchoredObjects) {
  TextFixture f;
  f.options.highlight_keeps = true;
  f.options.highlight_substituted_fonts = true;
  compose::GlyphStyle missing = fill_style("[None]");
  missing.family_missing = true;
  auto line = line_at(30, set_text("H", 50, 20, 0));
  line.keep_violation = true;
  // The line's extent is kept clear of the glyph at x = 50, so that its highlight and the one for
  // the substituted font do not overlap and each can be sampled alone.
  line.x0 = 5;
  line.x1 = 40;
  auto story = std::make_shared<compose::ComposedStory>(*story_of({missing}, {line}));
  // The composed story and the document story must carry the same id. Drawing finds the document's
  // story by it, and the anchor's object number then counts into that story's objects.
  story->story = 77;
  compose::AnchorPlacement anchor;
  anchor.x = 100;
  anchor.y = 10;
  anchor.object = 0;
  story->frames[0].anchors.push_back(anchor);
  doc::Story doc_story;
  doc_story.id = 77;
  doc::AnchoredObject object;
  object.item = testing::rect_item(0, 0, 5, 5);
  doc_story.extras.mut().objects.mut().push_back(qw::Shared<doc::AnchoredObject>(object));
  f.doc.stories.emplace(StoryId{77}, doc::StoryRef(doc_story));
  Transform seen;
  int calls = 0;
  // Drawing does not paint the object itself but hands the item to this callback, together with
  // the transform that moves it to its anchor, here (100, 10).
  f.draw(story, [&](cairo_t*, const doc::Item& item, const Transform& parent) {
    ++calls;
    seen = parent;
    EXPECT_EQ(item.id, ItemId{1});
  });
  EXPECT_EQ(f.c.at(20, 20), (Rgba{255, 236, 120, 255}));  // keep violation
  // Row 33 is under the baseline but above the descent's end at 35, so it belongs to the glyph's
  // highlight and not to its ink.
  EXPECT_EQ(f.c.at(52, 33), (Rgba{255, 166, 214, 255}));  // substituted font
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, Transform::translate(100, 10));
}

// An anchor in a note is placed relative to the note, so its offset adds to the note's origin: 30
// + 4 = 34 and 40 + 6 = 46. The object is looked up in the text of footnote 9 of story 77; the
// story's own object list is empty.
TEST(TextDraw, AnchoredObjectsOfPlacedNotesComeFromTheNoteText) {
  TextFixture f;
  auto story = std::make_shared<compose::ComposedStory>(*story_of({fill_style("Red")}, {}));
  story->story = 77;
  // The note body's own composition carries the id of the footnote's text,
  // which is no story of the document.
  auto body = std::make_shared<compose::ComposedStory>(*story_of({fill_style("Red")}, {}));
  compose::AnchorPlacement anchor;
  anchor.x = 4;
  anchor.y = 6;
  anchor.object = 0;
  body->frames[0].anchors.push_back(anchor);
  compose::PlacedNote note;
  note.body = body;
  note.id = 9;
  note.index = 0;
  note.origin = {30, 40};
  story->frames[0].notes.push_back(std::make_shared<const compose::PlacedNote>(note));

  doc::Story doc_story;
  doc_story.id = 77;
  doc::Footnote footnote;
  footnote.id = 9;
  doc::AnchoredObject object;
  object.item = testing::rect_item(0, 0, 5, 5);
  // An id other than the default item's 1, so the callback shows which item it was given.
  object.item.id = ItemId{12};
  footnote.text.extras.mut().objects.mut().push_back(qw::Shared<doc::AnchoredObject>(object));
  doc_story.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(footnote));
  f.doc.stories.emplace(StoryId{77}, doc::StoryRef(doc_story));

  std::vector<std::pair<ItemId, Transform>> drawn;
  f.draw(story, [&](cairo_t*, const doc::Item& item, const Transform& parent) { drawn.emplace_back(item.id, parent); });
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, ItemId{12});
  EXPECT_EQ(drawn[0].second, Transform::translate(34, 46));
}

TEST(TextDraw, FootnoteSeparatorRulesAreDrawn) {
  TextFixture f;
  auto story = std::make_shared<compose::ComposedStory>(*story_of({fill_style("Red")}, {}));
  // A rule is a swatch, a box and a tint. This box covers rows 40 and 41 exactly, so both can be
  // compared with pure red.
  story->frames[0].note_rules.push_back({"Red", {20, 40, 120, 42}, 1});
  story->frames[0].note_rules.push_back({"Blue", {20, 50, 60, 51}, 0.5f});
  f.draw(story);
  for (int x = 21; x < 119; ++x) {
    EXPECT_EQ(f.c.at(x, 40), (Rgba{255, 0, 0, 255})) << x;
    EXPECT_EQ(f.c.at(x, 41), (Rgba{255, 0, 0, 255})) << x;
  }
  EXPECT_EQ(f.c.alpha(10, 41), 0);
  EXPECT_EQ(f.c.alpha(70, 45), 0);
  const Rgba tinted = f.c.at(40, 50);  // the tint is drawn lighter
  EXPECT_GT(tinted[3], 0);
  EXPECT_LT(tinted[0], 255);
  // Column 70 is past the second rule's right end at 60, although the first rule reaches to 120.
  EXPECT_EQ(f.c.alpha(70, 50), 0);
}

// A separator rule is the frame's first ink: where a line's glyphs reach
// over it, the glyphs are on top.
TEST(TextDraw, FootnoteSeparatorRulesLieUnderTheLines) {
  TextFixture f;
  auto story = std::make_shared<compose::ComposedStory>(
      *story_of({fill_style("Red")}, {line_at(30, set_text("HH", 10, 20, 0))}));
  // The rule covers rows 20 to 25 across the whole canvas and so runs through the letters, which
  // stand on the baseline at 30.
  story->frames[0].note_rules.push_back({"Blue", {0, 20, 200, 26}, 1});
  f.draw(story);
  const compose::UnpackedGlyphs glyphs = story->frames[0].lines[0].glyphs.unpack();
  const int end = int(glyphs.back().x + glyphs.back().advance);
  int red = 0;
  for (int y = 20; y < 26; ++y)
    for (int x = 10; x < end; ++x) red += reddish(f.c.at(x, y));
  // Two H have four stems, and six rows of them give 24 crossings at one pixel each. If the rule
  // were on top, no red would be left in these rows.
  EXPECT_GT(red, 12) << "the stems of the H cross the rule";
  for (int x : {2, end + 3, 190}) EXPECT_EQ(f.c.at(x, 23), (Rgba{0, 0, 255, 255})) << x;
}

TEST(TextOutlineCache, ReusesAndEvictsOlderRenders) {
  // The limits are far below what even one entry costs, so anything allowed to go does go, and
  // what stays is held by the rule for the current render alone.
  TextOutlineCache cache({10, 5});
  auto a = story_of({fill_style("Red")}, {line_at(30, set_text("HH", 0, 20, 0))});
  auto b = story_of({fill_style("Red")}, {line_at(30, set_text("II", 0, 20, 0))});
  const FrameOutlines first = cache.frame_outlines(a, a->frames[0]);
  EXPECT_EQ(cache.frame_outlines(a, a->frames[0]), first);
  EXPECT_GT(cache.total_cost(), 10u);
  // This entry takes the cache still further over its limits, yet the first one stays, as a render
  // must not lose outlines it is using.
  cache.frame_outlines(b, b->frames[0]);
  EXPECT_EQ(cache.size(), 2u);  // both belong to the current render
  // From here on both entries belong to an earlier render. The next insertion drives them out.
  cache.next_generation();
  auto c = story_of({fill_style("Red")}, {line_at(30, set_text("T", 0, 20, 0))});
  cache.frame_outlines(c, c->frames[0]);
  EXPECT_EQ(cache.size(), 1u);  // the older entries went
}

// An idle window's release keeps, in every outline cache of the process,
// the frames a drawing used since the mark, whichever way the drawing came
// to them (outlined at a tile, looked for before outlining on the workers,
// looked over for its masks), and lets go of the rest; outlines handed out
// stay with whoever holds them.
TEST(TextOutlineCache, AReleaseKeepsTheFramesUsedSinceTheMark) {
  using Use = void (*)(TextOutlineCache&, const compose::ComposedStoryRef&);
  // Each case is one way of using a frame that is already outlined. None of them makes new
  // outlines: start_outlining even returns nothing, because there is no work to do, and must still
  // count as a use.
  struct Case {
    const char* name;
    Use use;
  };
  const Case cases[] = {
      {"drawn", [](TextOutlineCache& c, const compose::ComposedStoryRef& s) { c.frame_outlines(s, s->frames[0]); }},
      {"outlining asked for",
       [](TextOutlineCache& c, const compose::ComposedStoryRef& s) { EXPECT_FALSE(c.start_outlining(s, s->frames[0])); }},
      {"masks looked over",
       [](TextOutlineCache& c, const compose::ComposedStoryRef& s) { c.masks_listed(s, s->frames[0], Transform{}); }},
  };
  auto a = story_of({fill_style("Red")}, {line_at(30, set_text("HH", 0, 20, 0))});
  auto b = story_of({fill_style("Red")}, {line_at(30, set_text("II", 0, 20, 0))});
  auto c = story_of({fill_style("Red")}, {line_at(30, set_text("TT", 0, 20, 0))});
  for (const Case& k : cases) {
    TextOutlineCache one, two;
    const FrameOutlines kept = one.frame_outlines(a, a->frames[0]);
    // Measured while the cache holds only this frame, so the rise in cost after the next call is
    // the cost of b alone.
    const std::size_t a_cost = one.total_cost();
    const FrameOutlines dropped = one.frame_outlines(b, b->frames[0]);
    two.frame_outlines(c, c->frames[0]);
    const std::size_t let_go = one.total_cost() - a_cost + two.total_cost();
    // The mark is taken after all three frames were outlined, so their making does not count as
    // use. Just the call that follows comes after it.
    const std::uint64_t mark = text_outlines_use_mark();
    k.use(one, a);
    // At least this much, not exactly: the release works on all outline caches of the process, and
    // others may give something up too.
    EXPECT_GE(release_text_outlines_unused_since(mark), let_go) << k.name;
    EXPECT_EQ(one.size(), 1u) << k.name;
    EXPECT_EQ(one.total_cost(), a_cost) << k.name;
    EXPECT_EQ(two.size(), 0u) << k.name;
    EXPECT_EQ(two.total_cost(), 0u) << k.name;
    EXPECT_EQ(one.frame_outlines(a, a->frames[0]), kept) << k.name;
    // The test's own reference keeps the released outlines alive. As they still occupy their
    // memory, the comparison of pointers below cannot match by chance.
    EXPECT_EQ(dropped->size(), 1u) << k.name;
    // A frame let go of is outlined again when drawn.
    EXPECT_NE(one.frame_outlines(b, b->frames[0]), dropped) << k.name;
    EXPECT_EQ(one.size(), 2u) << k.name;
  }
}

// A story composed again after an edit earlier in it keeps the outlines of
// a frame whose glyphs stayed where they were, and the masks listed for
// them; any change in what the frame draws outlines it again. Either way
// the outlines are those the frame's lines give afresh.
// The first line of the story's first frame with its glyphs changed.
void change_glyphs(compose::ComposedStory& s, void (*change)(std::vector<compose::StoryGlyph>&)) {
  compose::ComposedLine& line = s.frames[0].lines.mut()[0];
  // The glyphs are unpacked, changed and packed again from the line's start. With a change that
  // does nothing the result is equal glyphs in new storage, which one of the cases relies on.
  std::vector<compose::StoryGlyph> glyphs = compose::story_glyphs(line);
  change(glyphs);
  line.glyphs = compose::line_glyphs(line.start, glyphs);
}

TEST(TextOutlineCache, TakesOverOutlinesOfAFrameAnEditLeftAlone) {
  using Change = void (*)(compose::ComposedStory&);
  // kept says whether the edit leaves the drawn picture alone, so that the earlier outlines must
  // be handed out again. It holds for shifted text offsets and copied glyphs; the remaining cases
  // alter something that drawing or the lookup depends on.
  struct Case {
    const char* name;
    Change change;
    bool kept;
  };
  const Case cases[] = {
      {"text offsets moved",
       [](compose::ComposedStory& s) {
         s.frames[0].lines.mut()[0].start += 3;  // its glyphs' offsets count from it
         s.frames[0].text_start += 3;
       },
       true},
      {"text offsets of glyphs copied anew",
       [](compose::ComposedStory& s) { change_glyphs(s, [](std::vector<compose::StoryGlyph>&) {}); }, true},
      {"a glyph moved",
       [](compose::ComposedStory& s) { change_glyphs(s, [](std::vector<compose::StoryGlyph>& g) { g[1].glyph.x += 0.25; }); },
       false},
      {"a glyph raised",
       [](compose::ComposedStory& s) { change_glyphs(s, [](std::vector<compose::StoryGlyph>& g) { g[1].y = -2; }); },
       false},
      {"a glyph replaced",
       [](compose::ComposedStory& s) {
         change_glyphs(s, [](std::vector<compose::StoryGlyph>& g) { g[1].glyph.glyph_id += 1; });
       },
       false},
      {"a glyph no longer drawn",
       [](compose::ComposedStory& s) {
         change_glyphs(s, [](std::vector<compose::StoryGlyph>& g) { g[0].glyph.drawn = false; });
       },
       false},
      {"the baseline moved", [](compose::ComposedStory& s) { s.frames[0].lines.mut()[0].baseline += 1; }, false},
      {"a line added",
       [](compose::ComposedStory& s) { s.frames[0].lines.push_back(line_at(60, set_text("I", 0, 20, 0))); }, false},
      {"the style's fill changed", [](compose::ComposedStory& s) { s.styles[0].fill = "Blue"; }, false},
      {"another face at the same index",
       [](compose::ComposedStory& s) { s.faces[s.frames[0].lines[0].glyphs.unpack()[0].face].scale_x *= 2; }, false},
      {"another story", [](compose::ComposedStory& s) { s.story += 1; }, false},
      {"turned vertical", [](compose::ComposedStory& s) { s.frames[0].vertical = true; }, false},
  };
  for (const Case& c : cases) {
    TextOutlineCache cache;
    auto first = story_of({fill_style("Red")}, {line_at(30, set_text("HIH", 0, 20, 0))});
    const FrameOutlines outlined = cache.frame_outlines(first, first->frames[0]);
    const Transform view{2, 0, 0, 2, 10, 10};
    // Records that the masks for this view are already listed, which the lookup after the edit
    // should find again if the outlines are taken over.
    cache.set_masks_listed(first, first->frames[0], view, glyph_mask_cache().generation());
    // The edit goes into a copy, and first stays alive beside it, as a recomposed story would be a
    // new object with the same id.
    auto edited = std::make_shared<compose::ComposedStory>(*first);
    c.change(*edited);
    const compose::ComposedStoryRef again = edited;
    // The masks listed for the earlier outlines hold for those taken over.
    EXPECT_EQ(cache.masks_listed(again, again->frames[0], view), c.kept) << c.name;
    const FrameOutlines got = cache.frame_outlines(again, again->frames[0]);
    // Compares the pointers: equal means that the very same outlines were handed out, not just
    // equal ones. outlined keeps the old ones alive meanwhile.
    EXPECT_EQ(got == outlined, c.kept) << c.name;
    ASSERT_EQ(got->size(), again->frames[0].lines.size()) << c.name;
    for (std::size_t i = 0; i < got->size(); ++i) {
      // Whether taken over or made anew, the outlines have to match ones made without a cache. The
      // story's own face table is used, because one case changes a scale in it.
      const LineOutlines fresh = line_outlines(fonts::font_database(), again->styles, again->faces,
                                               again->frames[0].lines[i], again->frames[0].vertical);
      EXPECT_EQ((*got)[i].bounds, fresh.bounds) << c.name;
      EXPECT_EQ((*got)[i].glyph_count, fresh.glyph_count) << c.name;
      ASSERT_EQ((*got)[i].groups.size(), fresh.groups.size()) << c.name;
      for (std::size_t k = 0; k < fresh.groups.size(); ++k)
        EXPECT_EQ((*got)[i].groups[k].path(), fresh.groups[k].path()) << c.name;
    }
  }
}

// A keystroke changes one line of a frame: the frame's other lines keep
// their outlines (the very paths), and only the changed one is outlined,
// whether the frame is outlined at once or by the workers' jobs.
TEST(TextOutlineCache, KeepsTheOutlinesOfTheLinesAnEditLeftAlone) {
  using Outline = FrameOutlines (*)(TextOutlineCache&, const compose::ComposedStoryRef&);
  // The second way splits the work as the workers would: start_outlining gives a job or nothing,
  // outline_lines does each part, finish_outlining puts the result in the cache, and
  // frame_outlines then fetches it. Here the parts run one after another on this thread.
  const Outline ways[] = {
      [](TextOutlineCache& cache, const compose::ComposedStoryRef& s) { return cache.frame_outlines(s, s->frames[0]); },
      [](TextOutlineCache& cache, const compose::ComposedStoryRef& s) {
        if (auto job = cache.start_outlining(s, s->frames[0])) {
          for (std::size_t i = 0; i < job->jobs(); ++i) TextOutlineCache::outline_lines(*job, i);
          cache.finish_outlining(*job);
        }
        return cache.frame_outlines(s, s->frames[0]);
      },
  };
  for (std::size_t way = 0; way < std::size(ways); ++way) {
    // A new cache for each way, or the second would find what the first had left.
    TextOutlineCache cache;
    auto first = story_of({fill_style("Red")}, {line_at(30, set_text("HIH", 0, 20, 0)),
                                                line_at(60, set_text("IHI", 0, 20, 0)),
                                                line_at(90, set_text("HHI", 0, 20, 0))});
    const FrameOutlines outlined = ways[way](cache, first);
    auto edited = std::make_shared<compose::ComposedStory>(*first);
    compose::ComposedLine& middle = edited->frames[0].lines.mut()[1];
    std::vector<compose::StoryGlyph> glyphs = compose::story_glyphs(middle);
    // Another glyph of the same face in the middle line; the lines above and below keep theirs.
    glyphs[1].glyph.glyph_id += 1;
    middle.glyphs = compose::line_glyphs(middle.start, glyphs);
    const compose::ComposedStoryRef again = edited;
    const FrameOutlines got = ways[way](cache, again);
    // The frame as a whole is a new entry, since one of its lines changed. What is shared lies a
    // level deeper, in the single lines.
    ASSERT_NE(got, outlined) << way;
    ASSERT_EQ(got->size(), 3u) << way;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(&(*got)[i].groups[0].path() == &(*outlined)[i].groups[0].path(), i != 1) << way << " line " << i;
      const LineOutlines fresh = line_outlines(fonts::font_database(), again->styles, again->faces,
                                               again->frames[0].lines[i], false);
      EXPECT_EQ((*got)[i].bounds, fresh.bounds) << way << " line " << i;
      ASSERT_EQ((*got)[i].groups.size(), fresh.groups.size()) << way << " line " << i;
      for (std::size_t k = 0; k < fresh.groups.size(); ++k)
        EXPECT_EQ((*got)[i].groups[k].path(), fresh.groups[k].path()) << way << " line " << i;
    }
  }
}

// The document has no items, so the box comes from the lines, grown by 15 on each side. The glyph
// starts at 10 and the line runs from 15 to 35, which gives a left edge of −5, a top of 0 and a
// bottom of 50. A frame without lines gets a unit box, so a gradient still has an extent.
TEST(TextOutlines, GradientBoxWithoutItemCoversTheLines) {
  const doc::Document doc;
  compose::ComposedFrame empty;
  EXPECT_EQ(text_gradient_box(doc, empty), (Box{0, 0, 1, 1}));
  auto story = story_of({fill_style("Red")}, {line_at(30, set_text("H", 10, 20, 0))});
  const Box b = text_gradient_box(doc, story->frames[0]);
  EXPECT_DOUBLE_EQ(b.x0, 10 - 15);
  EXPECT_DOUBLE_EQ(b.y0, 30 - 15 - 15);
  EXPECT_DOUBLE_EQ(b.y1, 30 + 5 + 15);
}

// A tint does not turn a gradient into a plain colour. A swatch name the document does not know
// paints nothing, just like "[None]", instead of falling back to some colour.
TEST(TextOutlines, SwatchPaints) {
  const doc::Document doc = testing::paint_document();
  const RenderOptions options;
  const PaintParams p = make_paint_params(doc, options, Transform{}, 10, 10);
  EXPECT_EQ(swatch_paint(p, "RedBlue", 0.5f).kind, SwatchPaint::Kind::kGradient);
  EXPECT_EQ(swatch_paint(p, "Red", 1).kind, SwatchPaint::Kind::kSolid);
  EXPECT_EQ(swatch_paint(p, "[None]", 1).kind, SwatchPaint::Kind::kNone);
  EXPECT_EQ(swatch_paint(p, "Nope", 1).kind, SwatchPaint::Kind::kNone);
}

TEST(TextDraw, TagMarkersBracketRunsTaggedAlike) {
  TextFixture f;
  f.options.show_tag_markers = true;
  doc::XmlTag known;
  known.name = "A";
  known.color = {10, 200, 10};
  f.doc.xml.tags.push_back(known);
  compose::GlyphStyle a = fill_style("[None]"), b = a;
  a.xml_tag = "A";
  b.xml_tag = "B";                            // not in the document: the default colour
  auto glyphs = set_text("HH", 20.5, 20, 0);  // the 1-pixel bar covers column 20
  // Starts where the first run ends and carries on its text offsets from 2, so the two runs adjoin
  // and only their tags tell them apart.
  auto more = set_text("HH", glyphs.back().x + glyphs.back().advance, 20, 1, 2);
  const double b_start = more.front().x, b_end = more.back().x + more.back().advance;
  glyphs.insert(glyphs.end(), more.begin(), more.end());
  f.draw(story_of({a, b}, {line_at(30, glyphs)}));
  // Opening bars at each run's start, from top (15) to bottom (35).
  EXPECT_EQ(f.c.at(20, 25), (Rgba{10, 200, 10, 255}));
  // The tick at the top points right, into the run it opens; the one at the bottom points left,
  // back into the run it closes. That is why the samples lie one pixel inside each end.
  EXPECT_EQ(f.c.at(int(b_start) + 1, 15), (Rgba{100, 100, 220, 255}));  // the B tick at the top
  EXPECT_EQ(f.c.at(int(b_end) - 1, 34), (Rgba{100, 100, 220, 255}));    // the B tick at the bottom
  // Halfway through the first run is where its second H begins. A bar there would mean that glyphs
  // were marked one by one instead of as a run.
  EXPECT_EQ(f.c.alpha(int((20 + b_start) / 2), 25), 0);                 // nothing between
}

TEST(TextDraw, NoteAnchorPinsAndConditionBars) {
  TextFixture f;
  f.options.show_note_anchors = true;
  f.options.show_conditions = true;
  doc::Story text;
  text.id = 9;
  // The literal is split because a hex escape takes in all hex digits that follow it, and "c" is
  // one.
  text.text =
      "ab\xEE\x80\x90"
      "c";  // an editorial note anchor at offset 2
  // One note in the list for the one anchor in the text.
  text.extras.mut().editorial.mut().push_back(qw::Shared<doc::EditorialNote>(doc::EditorialNote{}));
  f.doc.stories.emplace(StoryId{9}, doc::StoryRef(text));
  doc::Condition cond;
  cond.name = "Draft";
  cond.color = {200, 0, 200};
  f.doc.conditions.push_back(cond);
  compose::GlyphStyle plain = fill_style("[None]"), conditional = plain;
  conditional.first_condition = "Draft";
  auto glyphs = set_text("ab", 20, 20, 0);
  // A "c" stands at the anchor's offset, set apart at x = 100 so that its pin and bar are clear of
  // the other two glyphs. It alone has the conditional style.
  auto anchor = set_text("c", 100, 20, 1, 2);  // the glyph at the anchor's offset
  glyphs.insert(glyphs.end(), anchor.begin(), anchor.end());
  auto story = std::make_shared<compose::ComposedStory>(
      *story_of({plain, conditional}, {line_at(30, glyphs)}));
  // The id leads drawing to the document's story, whose text shows at which offsets the anchors
  // are.
  story->story = 9;
  f.draw(story);
  // Pin: s = 15, head from y 15 down to 21.75 around x = 100.
  EXPECT_EQ(f.c.at(100, 17), (Rgba{232, 160, 32, 255}));
  EXPECT_EQ(f.c.alpha(97, 20), 0);
  EXPECT_EQ(f.c.alpha(20, 17), 0);
  // The condition bar from baseline + 0.6 × descent (33), 2 pixels high.
  EXPECT_EQ(f.c.at(int(anchor[0].x + anchor[0].advance / 2), 33), (Rgba{200, 0, 200, 255}));
  // The "a" is in the plain style, so the bar must not run along the whole line.
  EXPECT_EQ(f.c.alpha(25, 33), 0);
}

TEST(TextDraw, TableCellsWithoutSeamsAndDottedStrokes) {
  TextFixture f;
  auto table = std::make_shared<compose::PlacedTable>();
  compose::PlacedCell left, right;
  // The shared edge at 50.3 cuts through pixel 50. Filled separately with soft edges, the cells
  // would cover 0.3 and 0.7 of it and leave an alpha of about 201 (1 − 0.7 × 0.3 = 0.79), a
  // visible seam. The test asks for full red.
  left.box = {10.3, 10, 50.3, 30};
  right.box = {50.3, 10, 90.3, 30};
  left.fill = right.fill = "Red";
  table->cells = {left, right};
  compose::StrokeSegment dots;
  dots.stroke.weight = 2;
  dots.stroke.color = "Blue";
  dots.stroke.kind = doc::StrokeType::of(doc::StrokeKind::kDotted);
  // Dots 2 wide are set 4 apart, centred at 10.5, 14.5, 18.5 and so on. Starting on a pixel's
  // centre lets a dot cover pixels 10, 14 and 18 fully and leaves 12 and 16 clear.
  dots.from = {10.5, 45.5};
  dots.to = {90.5, 45.5};
  table->strokes.push_back(dots);
  auto story = std::make_shared<compose::ComposedStory>(*story_of({}, {}));
  story->frames[0].tables.push_back(table);
  f.draw(story);
  EXPECT_EQ(f.c.at(50, 20), (Rgba{255, 0, 0, 255}));  // the shared edge is covered
  for (int x : {10, 14, 18, 86}) EXPECT_EQ(f.c.at(x, 45), (Rgba{0, 0, 255, 255})) << x;
  for (int x : {12, 16}) EXPECT_EQ(f.c.alpha(x, 45), 0) << x;
}

TEST(TextDraw, CellStrokeWithAnUnusableDashPatternDrawsSolid) {
  // The first pattern has no length at all and the second has a negative one. Cairo refuses both
  // and puts the context in an error state in which later drawing has no effect, so such a pattern
  // must not reach it. The second stroke shows that the context still works.
  for (const std::vector<double>& pattern : {std::vector<double>{0, 0}, std::vector<double>{-2, 3}}) {
    TextFixture f;
    auto table = std::make_shared<compose::PlacedTable>();
    compose::StrokeSegment bad, after;
    bad.stroke.weight = after.stroke.weight = 2;
    bad.stroke.color = after.stroke.color = "Blue";
    bad.stroke.kind = doc::StrokeType::dashed(pattern);
    bad.from = {10.5, 45.5};
    bad.to = {90.5, 45.5};
    after.from = {10.5, 55.5};
    after.to = {90.5, 55.5};
    table->strokes = {bad, after};
    auto story = std::make_shared<compose::ComposedStory>(*story_of({}, {}));
    story->frames[0].tables.push_back(table);
    f.draw(story);
    for (int x = 12; x < 88; x += 4) EXPECT_EQ(f.c.at(x, 45), (Rgba{0, 0, 255, 255})) << x;
    EXPECT_EQ(f.c.at(50, 55), (Rgba{0, 0, 255, 255})) << "drawing goes on after the stroke";
  }
}

// A frame drawn piece by piece must match the whole picture byte for byte, or seams would show
// where tiles meet. Gradient, stroke and underline are all on because each of them crosses tile
// edges.
TEST(TextDraw, TilesDrawTheSamePixelsAsTheWholePicture) {
  compose::GlyphStyle red = fill_style("RedBlue");  // a gradient across the frame
  red.underline = true;
  red.underline_color = "Blue";
  red.underline_weight = 1.5;
  red.stroke = "Green";
  red.stroke_weight = 0.5;
  std::vector<compose::ComposedLine> lines;
  for (int l = 0; l < 4; ++l)
    lines.push_back(line_at(20 + 12 * l, set_text("Tiles of text", 5, 11, 0)));
  auto story = story_of({red}, lines);
  TextFixture whole;
  whole.draw(story);
  const std::vector<std::uint8_t> expected = whole.c.bytes();
  const int stride = cairo_image_surface_get_stride(whole.c.surface);
  // Made once for the full 200 by 60 picture and used for each tile; only the surface's offset
  // differs between tiles.
  const PaintParams p = make_paint_params(whole.doc, whole.options, Transform{}, 200, 60);
  TextOutlineCache cache;
  // Steps of 23 and 37 do not divide 60 and 200, so the edges cut through letters at varying
  // places and the last row and column are smaller: 14 high and 15 wide.
  for (int ty = 0; ty < 60; ty += 23)
    for (int tx = 0; tx < 200; tx += 37) {
      const int w = std::min(37, 200 - tx), h = std::min(23, 60 - ty);
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      // Shifts the drawing so that point (tx, ty) falls on the tile's first pixel, while the frame
      // keeps its own coordinates.
      cairo_surface_set_device_offset(tile, -tx, -ty);
      cairo_t* cr = cairo_create(tile);
      draw_text_frame(cr, p, cache, story, story->frames.front(), Transform{});
      // Cairo may hold back drawing, so the surface has to be flushed before its bytes are read.
      cairo_surface_flush(tile);
      const std::uint8_t* d = cairo_image_surface_get_data(tile);
      // Rows are compared singly because the tile and the whole picture have different strides. A
      // pixel takes 4 bytes.
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(0, std::memcmp(d + y * cairo_image_surface_get_stride(tile),
                                 expected.data() + (ty + y) * stride + tx * 4, w * 4))
            << "tile " << tx << ", " << ty << " row " << y;
      cairo_destroy(cr);
      cairo_surface_destroy(tile);
    }
}

TEST(TextDraw, GradientTextSpansTheFrame) {
  TextFixture f;
  doc::Item frame_item = testing::rect_item(0, 0, 200, 60, "[None]");
  // Matches the frame id that story_of gives, so the gradient box is the item's 200 by 60
  // rectangle and not a box around the lines.
  frame_item.id = ItemId{500};
  doc::Spread spread;
  spread.items.push_back(doc::ItemRef(frame_item));
  f.doc.spreads.push_back(doc::SpreadHandle(spread));
  // Two narrow letters at opposite ends, each in its own line. A gradient fitted to each line or
  // letter would run from red to blue within both of them.
  auto story = story_of({fill_style("RedBlue")}, {line_at(40, set_text("I", 4, 30, 0)),
                                                  line_at(40, set_text("I", 186, 30, 0))});
  f.draw(story);
  // The same gradient runs across the frame: red at its left, blue at its right.
  auto strongest = [&](int x0, int x1) {
    // Takes the most opaque pixel of the row, which avoids the letter's blended edges without
    // knowing where its stem lies.
    Rgba best{0, 0, 0, 0};
    for (int x = x0; x < x1; ++x)
      if (f.c.alpha(x, 30) > best[3]) best = f.c.at(x, 30);
    return best;
  };
  const Rgba left = strongest(0, 20), right = strongest(180, 200);
  EXPECT_GT(left[0], 220);
  EXPECT_LT(left[2], 40);
  EXPECT_GT(right[2], 220);
  EXPECT_LT(right[0], 40);
}

TEST(TextOutlines, UprightGlyphsTurnInVerticalFrames) {
  // The frame's quarter turn sets a vertical line down its column; an
  // upright glyph turns back against it, a sideways one lies as the turn
  // lays it.
  auto glyphs = set_text("H", 0, 20, 0);
  const std::vector<compose::GlyphStyle> styles{fill_style("Red")};
  const compose::ComposedLine line = line_at(0, glyphs);
  const Box upright = line_outlines(fonts::font_database(), styles, test_faces(), line, false).bounds.value();
  const Box turned = line_outlines(fonts::font_database(), styles, test_faces(), line, true).bounds.value();
  // A quarter turn swaps the glyph's width and height.
  EXPECT_NEAR(turned.width(), upright.height(), 1e-6);
  EXPECT_NEAR(turned.height(), upright.width(), 1e-6);
  // Changes only this vector: line was built from a copy, so the two boxes measured above are
  // unaffected.
  glyphs[0].sideways = true;  // sideways glyphs stay as composed
  EXPECT_EQ(line_outlines(fonts::font_database(), styles, test_faces(), line_at(0, glyphs), true).bounds.value(),
            upright);
}

TEST(TextDraw, FullBlackOverprintsUnderOverprintPreview) {
  // Black is multiplied only at full tint and with the preview on. A tint of 0.998 is nearly full
  // and still must cover what is beneath, and without the preview the document's overprint setting
  // has no effect.
  struct Case {
    float tint;
    bool preview;
    bool multiplied;
  } cases[] = {{1.0f, true, true}, {0.998f, true, false}, {1.0f, false, false}};
  for (const Case& k : cases) {
    TextFixture f;
    f.doc.settings.overprint_black = true;
    f.options.overprint_preview = k.preview;
    // The canvas is painted an opaque red first, as multiplying needs something beneath. Its green
    // is 0, so a product keeps green at 0 whatever the black's own value is.
    cairo_set_source_rgb(f.c.cr, 1, 0, 0);
    cairo_paint(f.c.cr);
    compose::GlyphStyle black = fill_style("[Black]");
    black.fill_tint = k.tint;
    auto story = story_of({black}, {line_at(50, set_text("I", 20, 60, 0))});
    f.draw(story);
    const LineOutlines lo =
        line_outlines(fonts::font_database(), story->styles, test_faces(), story->frames[0].lines[0], false);
    const Box ink = geom::path_bounds(lo.groups[0].path()).value();
    // Sampled in the middle of a large "I", away from its soft edges, where the ink covers the
    // pixel fully.
    const Rgba inside = f.c.at(int((ink.x0 + ink.x1) / 2), int((ink.y0 + ink.y1) / 2));
    // Multiplied over red, the black ink keeps no green; laid over it, its own.
    EXPECT_EQ(inside[1] == 0, k.multiplied) << k.tint << " " << k.preview << " " << inside[1];
    EXPECT_EQ(inside[3], 255);
  }
}

}  // namespace
}  // namespace qw::render
