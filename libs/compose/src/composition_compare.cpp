// Comparing two compositions of a story by what they draw and where their
// text lies.
#include "qw/compose/composition_compare.hpp"

#include <fmt/format.h>

#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::compose {

namespace {

// Reports the first difference between two composed stories as readable text, or an empty string
// when none is found. The story-level fields are checked first, then each frame in order, then the
// lines of that frame. Style and face numbers are resolved through each story's own tables, so two
// compositions that number them differently can still match.
std::string line_difference(const ComposedStory& a, const ComposedLine& x, const ComposedStory& b,
                            const ComposedLine& y) {
  ComposedLine bare_x = x, bare_y = y;
  // Glyphs are emptied in the copies because their style and face numbers mean something only
  // beside their own story's tables.
  bare_x.glyphs = {};
  bare_y.glyphs = {};
  // Any other field of the line may be what differs, so the two sides of this message can read
  // alike.
  if (!(bare_x == bare_y))
    return fmt::format("line text {}-{} baseline {} against {}-{} baseline {}", x.start, x.end, x.baseline, y.start,
                       y.end, y.baseline);
  // Equal counts keep the index into the second line's glyphs in range below.
  if (x.glyphs.size() != y.glyphs.size()) return fmt::format("{} glyphs against {}", x.glyphs.size(), y.glyphs.size());
  const UnpackedGlyphs xs = x.glyphs.unpack(), ys = y.glyphs.unpack();
  for (std::size_t g = 0; g < xs.size(); ++g) {
    PlacedGlyph p = xs[g];
    const PlacedGlyph& q = ys[g];
    // Style numbers may differ between the two tables; the styles may not.
    if (p.style >= a.styles.size() || q.style >= b.styles.size() || !(a.styles[p.style] == b.styles[q.style]))
      return fmt::format("glyph {} style", g);
    // If style 2 here equals style 5 there, p takes 5, so the whole-glyph comparison below does
    // not fail on the number alone.
    p.style = q.style;
    // So may face numbers; the faces and scales they name may not.
    if (!(glyph_face(a.faces, p) == glyph_face(b.faces, q))) return fmt::format("glyph {} face", g);
    p.face = q.face;
    if (!(p == q) || glyph_y(x, g) != glyph_y(y, g))
      return fmt::format("glyph {} (text {}) at x {} y {} against glyph at x {} y {}", g, glyph_text_start(y, q), p.x,
                         glyph_y(x, g), q.x, glyph_y(y, g));
  }
  return {};
}

}  // namespace

std::string composition_difference(const ComposedStory& a, const ComposedStory& b) {
  // An absent overset differs from one of 0, though both print as 0.
  if (a.overset != b.overset)
    return fmt::format("overset {} against {}", a.overset.value_or(0), b.overset.value_or(0));
  if (a.text_length != b.text_length || a.rev != b.rev || a.story != b.story) return "story fields";
  if (a.frames.size() != b.frames.size()) return "frame count";
  for (std::size_t f = 0; f < a.frames.size(); ++f) {
    const ComposedFrame& x = a.frames[f];
    const ComposedFrame& y = b.frames[f];
    const std::string where = fmt::format("frame {}: ", f);
    // A differing frame id is also reported here, with text ranges that may be equal.
    if (x.frame_id != y.frame_id || x.text_start != y.text_start || x.text_end != y.text_end)
      return where + fmt::format("text {}-{} against {}-{}", x.text_start, x.text_end, y.text_start, y.text_end);
    if (x.used_height != y.used_height || x.vertical != y.vertical || x.columns != y.columns)
      return where + "height or columns";
    if (x.rects != y.rects || x.note_rules != y.note_rules || x.anchors != y.anchors) return where + "rectangles";
    if (!same_records(x.tables, y.tables) || !same_records(x.notes, y.notes)) return where + "tables or notes";
    if (x.lines.size() != y.lines.size())
      return where + fmt::format("{} lines against {}", x.lines.size(), y.lines.size());
    // Stops at the first line that differs; later ones go unreported.
    for (std::size_t l = 0; l < x.lines.size(); ++l)
      if (std::string d = line_difference(a, x.lines[l], b, y.lines[l]); !d.empty())
        return where + fmt::format("line {}: {}", l, d);
  }
  return {};
}

}  // namespace qw::compose
