#pragma once
// Type on a path and the turned glyphs of vertical text. A type-on-path
// frame is composed as one line as long as the path's usable length; these
// routines bend that line onto the path for drawing and describe the path
// text's geometry for the canvas. Vertical frames draw sideways glyphs and
// tate-chu-yoko groups with a quarter-turn transform.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/item.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/geom/segments.hpp"

namespace qw::compose {

struct TypeOnPathGeometry {
  std::vector<geom::PathSegment> segments;
  double total_length = 0;
  bool flip = false;
  double start = 0;
  double path_offset = 0;     // the y of line space that lies on the path
  double first_baseline = 0;  // of the first line
  bool operator==(const TypeOnPathGeometry&) const = default;
};

// The outlines of one paint style, placed in frame coordinates.
struct GlyphPathEntry {
  std::uint32_t style = 0;  // index into the story's styles
  geom::CurvePath path;
  bool operator==(const GlyphPathEntry&) const = default;
};
// In the order of each style's first glyph.
using GlyphPathSet = std::vector<GlyphPathEntry>;

// The y of a line that lies on the path under `align`.
double path_reference_line(const ComposedLine& line, doc::PathAlign align);

// None when the item is not a text frame or has no path options.
std::optional<TypeOnPathGeometry> build_type_on_path_segments(const doc::Item& item,
                                                              std::span<const ComposedLine> lines);

// One drawn glyph of a type-on-path frame where the path puts it.
struct PathGlyphPlacement {
  std::size_t line = 0;   // index into the frame's lines
  std::size_t glyph = 0;  // index into the line's glyphs
  // The glyph's outline (font units, y down) into frame coordinates.
  Transform outline;
  // The glyph's line coordinates around it into frame coordinates: its
  // point on the path's reference line turned to the path's direction, so
  // that whatever is drawn for the glyph in its line lands where the
  // outline does.
  Transform line_to_frame;
};

// Every drawn glyph of the frame with a face, centred on the point of the
// path at its distance along the line and turned to the path's direction,
// in line and glyph order; glyphs beyond the path's ends are left out.
std::vector<PathGlyphPlacement> place_glyph_transforms_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                                               const geom::CurvePath& path,
                                                               const doc::PathType& options);

// Appends a glyph outline (font units, y down) mapped by `map`.
void append_glyph_outline(const fonts::GlyphPath& outline, const Transform& map, geom::CurvePath& out);

// Every drawn glyph of the frame, centred on the point of the path at its
// distance along the line, turned to the path's direction.
GlyphPathSet place_glyphs_on_path(const ComposedStory& story, const ComposedFrame& frame, const geom::CurvePath& path,
                                  const doc::PathType& options);
// The same glyphs one entry each, in line and glyph order, for paints laid
// over each glyph's own outline.
GlyphPathSet place_glyph_outlines_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                          const geom::CurvePath& path, const doc::PathType& options);

// cos 90° as double precision computes it, used as is.
inline constexpr double kQuarterTurnCos = 6.123233995736766e-17;

// The quarter-turn transform of an upright glyph (an ideograph, a kana) or
// a tate-chu-yoko glyph (one with a `group`) of a vertical line, which
// turns it back against the quarter turn that sets the line down its
// column; none for a sideways glyph (a Latin letter), which that turn lays
// on its side. `y` is the glyph's baseline offset in its line (`glyph_y`).
std::optional<Transform> compute_vertical_glyph_transform(const GlyphFace& face, const PlacedGlyph& glyph, double y,
                                                          const TateChuYoko* group, double line_baseline);

}  // namespace qw::compose
