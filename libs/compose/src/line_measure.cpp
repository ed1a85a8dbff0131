// Line measures and tab advances for the breakers, drop caps, and the wrap
// test.
#include "line_measure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "char_classes.hpp"
#include "qw/base/utf8.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::compose {

namespace {

double measure(double x0, double x1, const Indents& ind, double drop_share) {
  return std::max(x1 - x0 - (ind.left + ind.right + drop_share), 1.0);
}

// The share of a line taken by the drop cap or the first-line indent.
double drop_share(const std::optional<DropCapSetup>& dc, std::size_t line_number, bool drop_cap_active,
                  double first_line_indent) {
  if (dc && drop_cap_active && line_number < dc->lines) return dc->width - dc->left_trim;
  return line_number == 0 ? first_line_indent : 0.0;
}

// How far past the left indent a line's text starts, which tab positions
// count from: the drop cap stands on the left of a left-to-right paragraph
// only, and on drop-cap lines the first-line indent does not apply.
double text_start_share(const std::optional<DropCapSetup>& dc, std::size_t line_number, bool drop_cap_active,
                        double first_line_indent, bool right_to_left) {
  if (dc && drop_cap_active && line_number < dc->lines) return right_to_left ? 0.0 : dc->width - dc->left_trim;
  return line_number == 0 ? first_line_indent : 0.0;
}

bool ends_tab_text(char32_t c) { return c == U'\t' || is_forced_break(c); }

// Width of the text after a tab up to the next tab break (and, with
// `stop_at`, up to that character).
double following_width(std::span<const ShapedGlyph> following, std::optional<char32_t> stop_at) {
  double w = 0;
  for (const ShapedGlyph& c : following) {
    if (ends_tab_text(c.source_char) || (stop_at && c.source_char == *stop_at)) break;
    w += c.advance;
  }
  return w;
}

}  // namespace

LineMeasure line_measure_in_slots(std::vector<LineSlot> spans, double column_left, double column_right, Indents indents,
                                  std::optional<DropCapSetup> drop_cap, std::size_t lines_set, bool forced_break) {
  return [=](std::size_t i) {
    double x0 = column_left, x1 = column_right;
    if (i < spans.size()) {
      x0 = spans[i].x0;
      x1 = spans[i].x1;
    }
    return measure(x0, x1, indents, drop_share(drop_cap, i + lines_set, !forced_break, indents.first_line));
  };
}

LineMeasure line_measure_in_column(std::optional<DropCapSetup> drop_cap, Indents indents, Box column) {
  return [=](std::size_t i) {
    return measure(column.x0, column.x1, indents, drop_share(drop_cap, i, true, indents.first_line));
  };
}

TabAdvance tab_advance_in_slots(std::vector<LineSlot> spans, double column_left, double left_indent,
                                double first_line_indent, std::optional<DropCapSetup> drop_cap, bool right_to_left,
                                std::size_t lines_set, bool forced_break, std::vector<doc::TabStop> stops,
                                std::span<const ShapedGlyph> chars) {
  return [=](std::size_t i, std::size_t tab, double p) {
    double span_left = i < spans.size() ? spans[i].x0 : column_left;
    double position = p + (span_left - column_left) + left_indent +
                      text_start_share(drop_cap, i + lines_set, !forced_break, first_line_indent, right_to_left);
    std::span<const ShapedGlyph> following =
        tab + 1 < chars.size() ? chars.subspan(tab + 1) : std::span<const ShapedGlyph>{};
    return tab_stop_advance(stops, following, left_indent, position);
  };
}

TabAdvance tab_advance_in_column(double left_indent, double first_line_indent, std::optional<DropCapSetup> drop_cap,
                                 bool right_to_left, std::vector<doc::TabStop> stops,
                                 std::span<const ShapedGlyph> chars) {
  return [=](std::size_t i, std::size_t tab, double p) {
    double position = p + left_indent + text_start_share(drop_cap, i, true, first_line_indent, right_to_left);
    std::span<const ShapedGlyph> following =
        tab + 1 < chars.size() ? chars.subspan(tab + 1) : std::span<const ShapedGlyph>{};
    return tab_stop_advance(stops, following, left_indent, position);
  };
}

double tab_stop_advance(std::span<const doc::TabStop> stops, std::span<const ShapedGlyph> following, double left_indent,
                        double position) {
  const double c = position + 0.01;
  for (const doc::TabStop& stop : stops) {
    if (!(c < stop.position)) continue;
    // A hanging indent catches the first tab.
    if (c < left_indent && left_indent < stop.position) return std::max(left_indent - position, 0.0);
    const double d = stop.position - position;
    double e = 0;
    switch (stop.align) {
      case doc::TabAlign::kLeft:
        break;
      case doc::TabAlign::kCenter:
        e = following_width(following, std::nullopt) / 2;
        break;
      case doc::TabAlign::kRight:
        e = following_width(following, std::nullopt);
        break;
      case doc::TabAlign::kChar: {
        char32_t on = U'.';
        if (!stop.align_on.empty()) {
          std::size_t at = 0;
          on = utf8::decode(stop.align_on, at);
        }
        e = following_width(following, on);
        break;
      }
    }
    return std::max(d - e, 0.0);
  }
  if (left_indent > c) return std::max(left_indent - position, 0.0);
  return std::max((std::floor(position / kDefaultTabInterval) + 1) * kDefaultTabInterval - position, 0.0);
}

namespace {

bool is_drop_cap_space(const ShapedGlyph& c) {
  char32_t cp = c.source_char;
  return cp == 0x20 || (cp >= 0x2002 && cp <= 0x200A) || (cp == kIdeographicSpace && c.ideographic_space_is_space);
}

// Left edge, in font units, of a glyph's outline; nothing when it is empty.
std::optional<double> outline_left(const ShapedGlyph& c) {
  if (!c.face) return std::nullopt;
  fonts::GlyphPath path = fonts::glyph_outline_path(*c.face, c.glyph_id);
  std::optional<double> left;
  for (const fonts::PathElement& el : path) {
    int count = el.verb == fonts::PathVerb::close ? 0
                : el.verb == fonts::PathVerb::cubic_to ? 3
                : el.verb == fonts::PathVerb::quad_to  ? 2
                                                       : 1;
    for (int k = 0; k < count; ++k) left = left ? std::min(*left, el.points[k].x) : el.points[k].x;
  }
  return left;
}

void scale_char(ShapedGlyph& c, double s) {
  c.advance *= s;
  c.x_offset *= s;
  c.y_offset *= s;
  c.x_scale *= s;
  c.y_scale *= s;
  c.ascent *= s;
  c.descent *= s;
  c.cap_height *= s;
  c.x_height *= s;
  c.first_baseline_ascent *= s;
  c.size *= s;
  c.space_width *= s;
}

}  // namespace

std::optional<DropCapSetup> prepare_drop_cap(std::vector<ShapedGlyph>& chars, const DropCapInput& in) {
  std::size_t taken = 0;
  while (taken < chars.size() && chars[taken].cluster_start < in.end_offset) ++taken;
  if (taken == 0) return std::nullopt;

  DropCapSetup dc;
  dc.lines = std::clamp<std::uint32_t>(in.lines, 1, 25);
  dc.end_offset = in.end_offset;
  std::size_t spaces_end = taken;
  while (spaces_end < chars.size() && is_drop_cap_space(chars[spaces_end])) {
    dc.end_offset = std::max(dc.end_offset, chars[spaces_end].cluster_start + chars[spaces_end].cluster_len);
    ++spaces_end;
  }
  dc.chars.assign(chars.begin(), chars.begin() + taken);
  std::vector<ShapedGlyph> spaces(chars.begin() + taken, chars.begin() + spaces_end);
  chars.erase(chars.begin(), chars.begin() + spaces_end);

  double leading = in.fallback_leading, cap = in.fallback_cap_height;
  for (const ShapedGlyph& c : chars) {
    if (c.cluster_len != 0 && c.cap_height > 0) {
      leading = c.leading;
      cap = c.cap_height;
      break;
    }
  }
  if (in.grid_all_lines && in.grid_increment > 0) {
    double snapped = std::max(std::ceil(leading / in.grid_increment - 1e-6), 1.0) * in.grid_increment;
    if (std::isfinite(snapped) && snapped > 0) leading = snapped;
  }
  dc.drop = leading * (dc.lines - 1);

  double tallest = 0;
  for (const ShapedGlyph& c : dc.chars) tallest = std::max(tallest, c.cap_height);
  double s = tallest > 0 ? (cap + dc.drop) / tallest : 1.0;
  if (dc.lines == 1) s = std::min(s, 1.0);
  s = (std::isfinite(s) && s > 0) ? std::min(s, 1000.0) : 1.0;
  for (ShapedGlyph& c : dc.chars) scale_char(c, s);

  if (in.align_left) {
    const ShapedGlyph& first = dc.chars.front();
    if (std::optional<double> left = outline_left(first)) {
      double trim = *left * first.x_scale + first.x_offset;
      dc.left_trim = std::isfinite(trim) ? trim : 0.0;
    }
  }

  double x = in.left_indent - dc.left_trim;
  double width = 0;
  for (std::size_t i = 0; i < dc.chars.size(); ++i) {
    double adv = dc.chars[i].advance;
    if (dc.chars[i].source_char == U'\t')
      adv = tab_stop_advance(in.tabs, std::span<const ShapedGlyph>(dc.chars).subspan(i + 1), in.left_indent, x);
    x += adv;
    width += adv;
  }
  dc.width = width;
  dc.chars.insert(dc.chars.end(), spaces.begin(), spaces.end());
  return dc;
}

namespace {

bool overlaps_horizontally(const WrapObstacle& o, const Box& col) { return o.x0 < col.x1 && col.x0 < o.x1; }

void cut_out(std::vector<LineSlot>& spans, double c0, double c1) {
  std::vector<LineSlot> out;
  for (const LineSlot& s : spans) {
    if (c1 <= s.x0 || c0 >= s.x1) {
      out.push_back(s);
      continue;
    }
    if (s.x0 < c0) out.push_back({s.x0, c0});
    if (c1 < s.x1) out.push_back({c1, s.x1});
  }
  spans.swap(out);
}

}  // namespace

std::span<const WrapObstacle> obstacles_from(std::span<const WrapObstacle> all, std::uint64_t start,
                                             std::vector<WrapObstacle>& scratch) {
  if (std::none_of(all.begin(), all.end(), [&](const WrapObstacle& o) { return o.from > start; })) return all;
  scratch.clear();
  for (const WrapObstacle& o : all)
    if (o.from <= start) scratch.push_back(o);
  return scratch;
}

WrapFit wrap_test(std::span<const WrapObstacle> obstacles, Box column, double baseline, double ascent,
                  double descent, double leading, double grid_increment, double font_size) {
  using doc::WrapMode;
  const double g = std::max(leading, 0.0);
  const double b0 = baseline;
  double b = baseline;
  constexpr int kMaxPasses = 4000;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    double next = std::numeric_limits<double>::infinity();
    std::optional<double> blocked;
    for (const WrapObstacle& o : obstacles) {
      if (o.mode != WrapMode::kJumpObject || !overlaps_horizontally(o, column)) continue;
      if (b > o.y0 + 1e-6 && b - g < o.y1 - 1e-6) blocked = std::max(blocked.value_or(o.y1), o.y1);
    }
    if (blocked) {
      if (grid_increment > 0)
        next = b0 + std::max(std::ceil((*blocked + g - b0 - 5e-7) / grid_increment), 0.0) * grid_increment;
      else
        next = *blocked + g;
    } else {
      const double top = b - ascent, bottom = b + descent;
      std::vector<LineSlot> spans{{column.x0, column.x1}};
      bool wrapped = false, jump_column = false;
      for (const WrapObstacle& o : obstacles) {
        if (!(o.y0 < bottom)) continue;
        if (o.mode == WrapMode::kBoundingBox || o.mode == WrapMode::kContour) {
          if (o.y1 > top) {
            cut_out(spans, o.x0, o.x1);
            if (overlaps_horizontally(o, column)) wrapped = true;
          }
        } else if (o.mode == WrapMode::kJumpToNextColumn && overlaps_horizontally(o, column)) {
          jump_column = true;
          break;
        }
      }
      if (!jump_column) {
        if (!wrapped) return {true, b, column.x0, column.x1};
        const LineSlot* best = nullptr;
        for (const LineSlot& s : spans) {
          if (s.x1 - s.x0 < 1.5 * font_size) continue;
          if (!best || s.x1 - s.x0 >= best->x1 - best->x0) best = &s;
        }
        if (best) return {true, b, best->x0, best->x1};
      }
      // Move below the lowest obstacle bottom in the line's way.
      std::optional<double> least;
      for (const WrapObstacle& o : obstacles) {
        if (o.mode == WrapMode::kJumpObject) continue;
        if (o.y0 < bottom && o.y1 > top) least = std::min(least.value_or(o.y1), o.y1);
      }
      next = least ? *least + ascent : std::numeric_limits<double>::infinity();
    }
    if (std::isnan(next) || next > column.y1 || pass + 1 == kMaxPasses) return {false, next, 0, 0};
    b = next;
  }
  return {false, b, 0, 0};
}

}  // namespace qw::compose
