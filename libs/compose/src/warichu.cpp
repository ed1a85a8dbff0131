/*
 * Sets runs of warichu glyphs in an already positioned line as small stacked lines, editing the
 * glyphs in place. Each run is scaled down or up, split so that its widest line is as narrow as
 * possible, and stacked around the baseline at the run's old left edge. The rest of the line then
 * shifts by the change in width. Runs are handled in glyph order, so a later run is measured from
 * where earlier ones left it. A run that cannot be measured or set is skipped or put back as it
 * was.
 */
#include "warichu.hpp"
#include "warichu_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/doc/text_enums.hpp"

namespace qw::compose {
namespace {

// Only the warichu fields count: a change in any other style field does not end a group.
bool same_settings(const GlyphStyle& a, const GlyphStyle& b) {
  return a.warichu_size == b.warichu_size && a.warichu_line_spacing == b.warichu_line_spacing &&
         a.warichu_alignment == b.warichu_alignment && a.warichu_lines == b.warichu_lines &&
         a.warichu_chars_before_break == b.warichu_chars_before_break &&
         a.warichu_chars_after_break == b.warichu_chars_after_break;
}

// Members per line: the split whose widest line is narrowest, ties going
// to fewer members in earlier lines; empty when no split meets the
// minimums.
std::vector<std::size_t> split_lines(std::span<const double> adv, std::size_t k, std::size_t first_min,
                                     std::size_t last_min) {
  std::size_t m = adv.size();
  if (k <= 1) return {m};
  std::vector<double> prefix(m + 1, 0);
  for (std::size_t i = 0; i < m; ++i) prefix[i + 1] = prefix[i] + adv[i];
  auto sum = [&](std::size_t a, std::size_t b) { return prefix[b] - prefix[a]; };
  const double inf = std::numeric_limits<double>::infinity();
  // best[j][p]: the narrowest widest line when line j starts at member p.
  std::vector<std::vector<double>> best(k, std::vector<double>(m + 1, inf));
  // The last line takes all members from p on, so starts that leave it fewer than last_min stay
  // infinite and are never chosen.
  for (std::size_t p = 0; p < m; ++p)
    if (m - p >= last_min) best[k - 1][p] = sum(p, m);
  // Filled from the second-last line upwards, since each entry needs the line after it. With
  // advances 1, 1, 1 and k = 2, best[1] is 3, 2, 1 for starts 0 to 2, and best[0][0] is 2.
  for (std::size_t j = k - 1; j-- > 0;) {
    std::size_t min_len = j == 0 ? first_min : 1;
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t e = p + min_len; e < m; ++e)
        if (best[j + 1][e] < inf) best[j][p] = std::min(best[j][p], std::max(sum(p, e), best[j + 1][e]));
  }
  if (!(best[0][0] < inf)) return {};
  std::vector<std::size_t> counts;
  std::size_t p = 0;
  for (std::size_t j = 0; j + 1 < k; ++j) {
    std::size_t min_len = j == 0 ? first_min : 1;
    // Walks the table again from the front. The exact comparison works because the same expression
    // filled the table, and stopping at the first match gives ties to the shorter line: advances
    // 1, 1, 1 in two lines give counts 1 and 2.
    for (std::size_t e = p + min_len; e < m; ++e)
      if (best[j + 1][e] < inf && std::max(sum(p, e), best[j + 1][e]) == best[j][p]) {
        counts.push_back(e - p);
        p = e;
        break;
      }
  }
  counts.push_back(m - p);
  return counts;
}

}  // namespace

namespace {

// How many lines the group is set in: as many as asked, no more than its
// members allow with the characters asked before and after a break.
std::size_t warichu_line_count(const GlyphStyle& s, std::size_t m) {
  std::size_t lines_wanted = s.warichu_lines;
  std::size_t before = std::max<std::uint32_t>(s.warichu_chars_before_break, 1);
  std::size_t after = std::max<std::uint32_t>(s.warichu_chars_after_break, 1);
  std::size_t k = 1;
  if (lines_wanted > 0 && std::min(lines_wanted, m) >= 2) {
    k = 1;
    // The first line needs `before` members, the last `after`, and each line between at least one.
    // With 2 and 2, three lines need 5 members; a group of 4 falls back to two lines.
    for (std::size_t n = std::min({lines_wanted, m, std::size_t{kMaxWarichuLines}}); n >= 2; --n)
      if (before + after + (n - 2) <= m) {
        k = n;
        break;
      }
  }
  return k;
}

// The group's lines (`counts` members each, `widths` wide) set one above
// another around the baseline, `pitch` apart, aligned in the block's width
// from `left`.
void set_warichu_lines(std::vector<SetGlyph>& glyphs, const std::vector<std::size_t>& members,
                       const std::vector<std::size_t>& counts, const std::vector<double>& widths, double block,
                       double left, double pitch, doc::WarichuAlignment align) {
  const std::size_t k = counts.size();
  std::size_t pos = 0;
  for (std::size_t j = 0; j < k; ++j) {
    std::size_t c = counts[j];
    double w = widths[j];
    // Centres the stack on the baseline: two lines shift by -pitch/2 and +pitch/2, three by
    // -pitch, 0 and +pitch.
    double shift = (static_cast<double>(j) - static_cast<double>(k - 1) / 2) * pitch;
    double start = 0, extra = 0;
    switch (align) {
      case doc::WarichuAlignment::kLeft: break;
      case doc::WarichuAlignment::kRight: start = std::max(block - w, 0.0); break;
      case doc::WarichuAlignment::kJustify:
        // The slack goes into the c - 1 gaps: 4 members 24 wide in a block of 30 get 2 extra each.
        // A single member has no gap to stretch, so it is centred.
        if (c >= 2 && w < block)
          extra = (block - w) / static_cast<double>(c - 1);
        else
          start = (block - w) / 2;
        break;
      default: start = (block - w) / 2; break;
    }
    double x = left + start;
    for (std::size_t n = 0; n < c; ++n) {
      SetGlyph& g = glyphs[members[pos + n]];
      g.y += shift;
      g.x = x;
      x += g.advance + extra;
    }
    pos += c;
  }
}

// The rest of the line moved by `d`, the group's growth; glyphs inside the
// group (between `left` and `right`) follow the member before them.
void move_rest_of_line(std::vector<SetGlyph>& glyphs, const std::vector<std::size_t>& members,
                       const std::vector<double>& xs, double left, double right, double d, double f) {
  const std::size_t m = members.size();
  // (former x, new x) of each member, ordered by former x.
  std::vector<std::pair<double, double>> moved = pair_with_glyph_x(xs, members, 0, glyphs);
  // Sorting lets the scan below end on the nearest member at or before a glyph; among equal
  // positions the later member wins.
  std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t mi = 0;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    // Skips members, which already have their new place; this relies on `members` being in
    // ascending index order.
    if (mi < m && members[mi] == g) {
      ++mi;
      continue;
    }
    SetGlyph& other = glyphs[g];
    if (other.x >= right - 1e-6) {
      other.x += d;
    } else if (other.x >= left - 1e-6) {
      const std::pair<double, double>* lead = nullptr;
      for (const auto& p : moved)
        if (p.first <= other.x + 1e-6) lead = &p;
      // The offset from the leading member shrinks or grows with the group: at f = 0.5, a glyph 4
      // past its member ends up 2 past the member's new x.
      if (lead) other.x = (other.x - lead->first) * f + lead->second;
    }
  }
}

}  // namespace

// Returns the summed change in line width, negative when the groups take less room than before.
double layout_warichu(std::span<const GlyphStyle> styles, std::vector<SetGlyph>& glyphs) {
  auto is_member = [&](const SetGlyph& g) { return is_warichu_glyph(g, styles); };
  double total = 0;
  for (std::size_t i = 0; i < glyphs.size();) {
    if (!is_member(glyphs[i])) {
      ++i;
      continue;
    }
    const GlyphStyle& s = styles[glyphs[i].style];
    std::size_t end = i + 1;
    // Glyphs with no text do not end the group. Settings are compared with the first glyph's
    // style, which also supplies the size and spacing for the whole group.
    while (end < glyphs.size() && (glyphs[end].text_length == 0 ||
                                   (is_member(glyphs[end]) && same_settings(styles[glyphs[end].style], s))))
      ++end;
    std::size_t group_start = i;
    i = end;

    const std::vector<std::size_t> members = warichu_glyph_indices(glyphs, styles, group_start, end);
    bool excluded = std::any_of(members.begin(), members.end(),
                                [&](std::size_t k) { return glyphs[k].group.has_value() || glyphs[k].rtl; });
    if (excluded) continue;
    double left = INFINITY, right = -INFINITY;
    for (std::size_t k : members) {
      left = std::min(left, glyphs[k].x);
      right = std::max(right, glyphs[k].x + glyphs[k].advance);
    }
    double width = right - left;
    // The negated test also rejects a NaN width. Nothing has been changed yet, so no restore is
    // needed.
    if (!(width > 0) || !std::isfinite(width)) continue;

    // Both copies must be taken before scaling: `saved` serves the early exits below, and `xs`
    // keeps the former positions that placing the lines overwrites.
    const std::vector<SavedGlyphGeometry> saved = saved_glyph_geometry(members, glyphs);
    const std::vector<double> xs = glyph_xs(members, glyphs);
    auto restore = [&] { restore_glyph_geometry(members, saved, glyphs); };

    double f = std::clamp(s.warichu_size / 100, 0.05, 4.0);
    // std::clamp passes NaN through, so it is caught separately.
    if (std::isnan(f)) f = 0.05;
    for (std::size_t k : members) {
      SetGlyph& g = glyphs[k];
      g.y *= f;
      g.advance *= f;
      g.scale_x *= f;
      g.scale_y *= f;
    }
    const std::vector<double> adv = glyph_advances(members, glyphs);
    if (!std::all_of(adv.begin(), adv.end(), [](double a) { return std::isfinite(a); })) {
      restore();
      continue;
    }

    std::size_t m = members.size();
    std::size_t before = std::max<std::uint32_t>(s.warichu_chars_before_break, 1);
    std::size_t after = std::max<std::uint32_t>(s.warichu_chars_after_break, 1);
    std::vector<std::size_t> counts =
        split_lines(adv, warichu_line_count(s, m), std::min(before, m), std::min(after, m));
    if (counts.empty()) counts = {m};

    std::vector<double> widths;
    double block = 0;
    std::size_t accounted = 0, pos = 0;
    for (std::size_t c : counts) {
      double w = 0;
      for (std::size_t n = 0; n < c; ++n) w += adv[pos + n];
      pos += c;
      accounted += c;
      widths.push_back(w);
      if (!std::isnan(w)) block = std::max(block, w);
    }
    if (accounted != m || !std::isfinite(block)) {
      restore();
      continue;
    }

    double size = s.size;
    double spacing = std::isfinite(s.warichu_line_spacing)
                         ? std::clamp(s.warichu_line_spacing, -16 * size, 16 * size)
                         : 0;
    // Never negative, so lines cannot swap order: size 10 at f = 0.5 with spacing 2 gives 7, with
    // spacing -8 gives 0.
    double pitch = spacing == 0 ? size * f : std::max(size * f + spacing, 0.0);

    set_warichu_lines(glyphs, members, counts, widths, block, left, pitch,
                      static_cast<doc::WarichuAlignment>(s.warichu_alignment));
    // Four glyphs of advance 10 at f = 0.5 in two lines make a block of 10 from a width of 40, so
    // what follows moves by -30. This runs after the lines are set, as it needs the members' new
    // positions.
    const double d = block - width;
    move_rest_of_line(glyphs, members, xs, left, right, d, f);
    total += d;
  }
  return total;
}

}  // namespace qw::compose
