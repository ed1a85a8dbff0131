// Vertical placement of lines in columns.
#include "line_place.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/fonts/font_face.hpp"

namespace qw::compose {

namespace {

// Share of the font size taken as the em-box top when a character has no face or its face yields
// no finite ratio.
constexpr double kDefaultEmBox = 0.88;

double em_box_ratio(const fonts::FontFace* face) {
  if (!face) return kDefaultEmBox;
  const double r = fonts::ideographic_em_box(*face).top / face->units_per_em;
  return std::isfinite(r) ? r : kDefaultEmBox;
}

struct EmBox {
  double top = 0, bottom = 0;
};

// The em box of a character relative to its baseline, y down.
EmBox em_box_of(const ShapedGlyph& c) {
  const double upem = c.face ? c.face->units_per_em : 1000;
  // The box is one scaled em high, split about the baseline in the proportion of ascent to
  // descent: for an em of 12, ascent 12 and descent 4 it runs from -9 to 3. The 1e-9 floor below
  // avoids dividing by zero when both are 0.
  const double e = std::fabs(c.y_scale) * upem;
  const double t = -e * c.ascent / std::max(c.ascent + c.descent, 1e-9);
  return {t, e + t};
}

// The switches below compare these with the plain numbers in `character_alignment` and
// `leading_model`, so reordering them changes which case a stored value picks.
enum : std::uint8_t { kAlignBaseline, kEmTop, kEmCenter, kEmBottom, kIcfTop, kIcfBottom };
enum : std::uint8_t { kRoman, kAkiBelow, kAkiAbove, kCenter, kCenterDown };

}  // namespace

LineMetrics empty_line_metrics(const fonts::FontFaceRef& face, const doc::CharProps& chars, double leading) {
  LineMetrics m;
  m.leading = leading;
  if (!face) return m;
  const double scale = chars.size / face->units_per_em;
  m.ascent = face->ascender * scale;
  m.first_baseline_ascent = face->metrics_ascent * scale;
  m.descent = face->descender * scale;
  m.cap_height = face->cap_height * scale;
  m.x_height = face->x_height * scale;
  m.em_box_top = em_box_ratio(face.get()) * chars.size;
  return m;
}

// Returns 0 for an empty list too, so callers check for characters before they index with it.
std::size_t reference_char_index(std::span<const ShapedGlyph> chars) {
  std::size_t ref = 0;
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (chars[i].size >= chars[ref].size) ref = i;
  return ref;
}

// A positive result raises the character. With em-box tops of -4 for `c` and -8 for the reference,
// kEmTop gives 4, which brings both tops level; the reference itself always gets 0.
double character_alignment_offset(const ShapedGlyph& c, const ShapedGlyph& ref) {
  switch (c.character_alignment) {
    case kEmTop:
      return em_box_of(c).top - em_box_of(ref).top;
    case kEmCenter: {
      const EmBox a = em_box_of(c), b = em_box_of(ref);
      return ((a.bottom + a.top) - (b.top + b.bottom)) / 2;
    }
    case kEmBottom:
      return em_box_of(c).bottom - em_box_of(ref).bottom;
    case kIcfTop:
      return ref.ascent - c.ascent;
    case kIcfBottom:
      return c.descent - ref.descent;
    default:
      return 0;
  }
}

LineMetrics line_metrics(std::span<const ShapedGlyph> chars, const LineMetrics& empty) {
  if (chars.empty()) return empty;
  const ShapedGlyph& ref = chars[reference_char_index(chars)];
  LineMetrics m;
  bool real = false;
  // Starting from minus infinity rather than 0 lets negative values come through the maxima.
  double ascent = -std::numeric_limits<double>::infinity(), descent = ascent, leading = ascent, cap = ascent,
         xh = ascent, em = ascent, fba = ascent;
  // Runs of characters usually share a face, so the ratio is looked up again only when the face
  // changes. The starting pair, no face and the default ratio, matches what em_box_ratio returns
  // for a null face.
  const fonts::FontFace* last_face = nullptr;
  double last_ratio = kDefaultEmBox;
  for (const ShapedGlyph& c : chars) {
    const double s = character_alignment_offset(c, ref) + c.baseline_shift;
    // A raised character adds to the ascent and a lowered one to the descent, never both: ascent 8
    // and descent 2 become 11 and 2 with a shift of 3, but 8 and 5 with a shift of -3.
    const double up = std::max(s, 0.0);
    ascent = std::max(ascent, c.ascent + up);
    cap = std::max(cap, c.cap_height + up);
    xh = std::max(xh, c.x_height + up);
    descent = std::max(descent, c.descent - std::min(s, 0.0));
    leading = std::max(leading, c.leading);
    real = real || !c.generated;
    // A list label counts as any other character of the line: a 40-pt
    // number in front of 7-pt text moves the first baseline down to hold it,
    // where it would rise above the frame.
    if (c.face.get() != last_face) {
      last_face = c.face.get();
      last_ratio = em_box_ratio(last_face);
    }
    em = std::max(em, last_ratio * c.size + up);
    // Shaping leaves the first-baseline ascent at 0 when the face gives
    // none; the ascent stands in for it.
    const double own = c.first_baseline_ascent > 0 ? c.first_baseline_ascent : c.ascent;
    fba = std::max(fba, own + up);
  }
  m.ascent = ascent;
  m.descent = descent;
  m.leading = leading;
  m.cap_height = cap;
  m.x_height = xh;
  // A line made up only of generated characters keeps the empty line's values for these two
  // metrics, while the others still come from its characters.
  m.em_box_top = real ? em : empty.em_box_top;
  m.first_baseline_ascent = real ? fba : empty.first_baseline_ascent;
  const EmBox box = em_box_of(ref);
  // Only the reference character decides the model. For an em box from -8 to 2 the offset is 2, -8
  // or -3 for its bottom, top or middle.
  switch (ref.leading_model) {
    case kAkiBelow:
      m.model_offset = box.bottom;
      break;
    case kAkiAbove:
      m.model_offset = box.top;
      break;
    case kCenter:
    case kCenterDown:
      m.model_offset = (box.top + box.bottom) / 2;
      break;
    default:
      m.model_offset = 0;
  }
  return m;
}

double first_baseline_offset(const doc::TextFrameOptions& o, const LineMetrics& m, bool vertical) {
  double v = 0;
  switch (o.first_baseline) {
    case doc::FirstBaseline::kAscent:
      v = vertical ? m.ascent : m.first_baseline_ascent;
      break;
    case doc::FirstBaseline::kCapHeight:
      v = vertical ? 0.72 * m.ascent : m.cap_height;
      break;
    case doc::FirstBaseline::kLeading:
      v = m.leading;
      break;
    case doc::FirstBaseline::kXHeight:
      v = vertical ? 0.5 * m.ascent : m.x_height;
      break;
    case doc::FirstBaseline::kFixed:
      v = 0;
      break;
    case doc::FirstBaseline::kEmboxHeight:
      v = vertical ? m.ascent : m.em_box_top;
      break;
  }
  // NaN means that no minimum is set. With kFixed, `v` is 0, so a positive minimum alone decides
  // the offset.
  return std::isnan(o.first_baseline_min) ? v : std::max(o.first_baseline_min, v);
}

// Works from the font size and leading alone, before a line's metrics are known: at size 12
// kAscent gives 9 and kCapHeight 6.48.
double first_baseline_estimate(const doc::TextFrameOptions& o, double s, double leading, bool vertical) {
  double v = 0;
  switch (o.first_baseline) {
    case doc::FirstBaseline::kAscent:
      v = 0.75 * s;
      break;
    case doc::FirstBaseline::kCapHeight:
      v = 0.54 * s;
      break;
    case doc::FirstBaseline::kLeading:
      v = leading;
      break;
    case doc::FirstBaseline::kXHeight:
      v = 0.375 * s;
      break;
    case doc::FirstBaseline::kFixed:
      v = 0;
      break;
    case doc::FirstBaseline::kEmboxHeight:
      v = (vertical ? 0.75 : 0.88) * s;
      break;
  }
  return std::isnan(o.first_baseline_min) ? v : std::max(o.first_baseline_min, v);
}

// The increment must not be 0. With start 10 and increment 12, 23 goes to 34, while 22 stays; the
// tolerance is a fraction of an increment and keeps rounding noise from costing a whole grid step.
double snap_to_grid(double y, double start, double increment) {
  return start + increment * std::ceil((y - start) / increment - 1e-6);
}

std::pair<double, double> span_extent(std::span<const Box> columns, std::uint32_t count) {
  if (columns.empty()) return {0, 0};
  const std::size_t k = count == 0 || count > columns.size() ? columns.size() : count;
  const Box& a = columns.front();
  const Box& b = columns[k - 1];
  // Taking the minimum and maximum of both end columns also covers columns that run from right to
  // left.
  return {std::min(a.x0, b.x0), std::max(a.x1, b.x1)};
}

SplitParams split_params(std::uint32_t columns, double inside, double outside) {
  // The finite test comes first because std::max would let a NaN or an infinite gutter through.
  auto gutter = [](double g) { return std::isfinite(g) ? std::max(g, 0.0) : 0.0; };
  return {std::clamp<std::uint32_t>(columns, 2, 64), gutter(inside), gutter(outside)};
}

std::pair<double, double> sub_column_extent(double x0, double x1, std::uint32_t n, std::uint32_t k, double g,
                                            double o) {
  // At least one sub-column keeps the unsigned `n - 1` from wrapping around, and an index too
  // large means the last one.
  n = std::max<std::uint32_t>(n, 1);
  k = std::min(k, n - 1);
  // From 0 to 220 with two sub-columns, inside gutter 20 and outside gutter 10, each is 90 wide:
  // 10 to 100 and 120 to 210. The floor of 1 can push sub-columns past `x1` when the gutters use
  // up the width.
  const double w = std::max((x1 - o - (x0 + o) - g * (n - 1)) / n, 1.0);
  const double left = x0 + o + k * (g + w);
  return {left, left + w};
}

std::vector<LineSlot> wrap_slots(std::span<const WrapObstacle> obstacles, const WrapSlotsInput& in) {
  std::vector<LineSlot> out;
  if (obstacles.empty()) return out;
  double width = in.column.width();
  width = std::isnan(width) ? 10 : std::max(width, 10.0);
  // Counts lines as if each were only half filled, then adds two: an advance of 1000 in a width of
  // 200 gives 12 slots. The negated test below also turns NaN into 0, and the cap applies before
  // the cast to an integer.
  double lines = std::ceil(in.remaining_advance / (0.5 * width));
  if (!(lines >= 0)) lines = 0;
  const std::size_t count = static_cast<std::size_t>(std::min(lines + 2, double(kMaxWrapSlots)));
  double y = in.first_baseline;
  for (std::size_t i = 0; i < count; ++i) {
    WrapFit fit = wrap_test(obstacles, in.column, y, 0.8 * in.font_size, 0.25 * in.font_size, in.leading,
                            in.grid_increment, in.font_size);
    if (fit.fits) {
      out.push_back({fit.x0, fit.x1});
      y = fit.baseline;
    } else {
      // A line without room still gets a slot, the full column, so that slot i keeps belonging to
      // line i.
      out.push_back({in.column.x0, in.column.x1});
      y = std::max(y, in.column.y1);
    }
    y += in.leading;
  }
  return out;
}

WrapFit place_among_obstacles(std::span<const WrapObstacle> obstacles, Box column, double y, const LineMetrics& m,
                              std::optional<BaselineGrid> grid, double font_size) {
  const double increment = grid ? grid->increment : 0;
  WrapFit fit = wrap_test(obstacles, column, y, m.ascent, m.descent, m.leading, increment, font_size);
  if (grid) {
    // Snapping can move the line into another obstacle, so it is tested again until the baseline
    // stays put: from 24 on a 12-point grid, a fit at 30 snaps to 36 and is retried there. A `y`
    // that fits at once is not snapped, so it has to arrive on the grid.
    for (int pass = 0; pass < 4000 && fit.fits && fit.baseline > y; ++pass) {
      y = snap_to_grid(fit.baseline, grid->start, grid->increment);
      fit = wrap_test(obstacles, column, y, m.ascent, m.descent, m.leading, increment, font_size);
    }
  }
  // Puts the baseline at least 1 below the column's bottom, beyond the 0.01 tolerance of
  // line_fits. NaN is checked apart because std::max would return it.
  if (!fit.fits) fit.baseline = (std::isnan(y) ? column.y1 : std::max(y, column.y1)) + 1;
  return fit;
}

}  // namespace qw::compose
