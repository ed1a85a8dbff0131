// Setting one line horizontally and recording it.
#include "qw/compose/line_set.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qw/compose/char_classes.hpp"
#include "qw/compose/justification.hpp"
#include "qw/compose/lookups.hpp"
#include "qw/compose/paragraph_prep.hpp"
#include "qw/compose/ruby.hpp"
#include "qw/compose/warichu.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {

namespace {

constexpr char32_t kTab = U'\t';
constexpr char32_t kRightIndentTab = 0xE006;

// Whether a character is painted: tabs, line ends, soft hyphens and the
// break markers take space but no ink.
bool is_drawn(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0xAD:
    case 0x2028:
    case 0x2060:
    case 0xE002:
    case 0xE003:
    case 0xE004:
    case 0xE005:
    case 0xE006:
    case 0xE009:
    case 0xE011:
    case 0xE012:
      return false;
    default:
      return true;
  }
}

// Spaces that do not count as a line's first or last visible character.
bool is_hang_space(const ShapedChar& c) {
  const char32_t x = c.code_point;
  return x == 0x20 || (x >= 0x2002 && x <= 0x200A) || (x == kIdeographicSpace && c.ideographic_space_is_space);
}

// Arabic joining: the letter joins the one after it, or the one before it.
bool joins_forward(char32_t c) {
  const auto t = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
  return t == U_JT_DUAL_JOINING || t == U_JT_JOIN_CAUSING;
}
bool joins_back(char32_t c) {
  const auto t = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
  return t == U_JT_DUAL_JOINING || t == U_JT_RIGHT_JOINING || t == U_JT_JOIN_CAUSING;
}

bool is_line_ending_break(char32_t c) { return c == kColumnBreak || c == kFrameBreak || c == kPageBreak; }

// The stop a tab at `position` goes to; none for the left indent and the
// default stops.
const doc::TabStop* stop_used(std::span<const doc::TabStop> stops, double left_indent, double position) {
  const double c = position + 0.01;
  for (const doc::TabStop& stop : stops) {
    if (!(c < stop.position)) continue;
    if (c < left_indent && left_indent < stop.position) return nullptr;
    return &stop;
  }
  return nullptr;
}

// The leader of a right indent tab: that of the stop nearest the right edge.
const doc::TabStop* right_edge_stop(std::span<const doc::TabStop> stops, double edge) {
  const doc::TabStop* beyond = nullptr;
  const doc::TabStop* before = nullptr;
  for (const doc::TabStop& s : stops) {
    if (s.position > edge) {
      if (!beyond || s.position < beyond->position) beyond = &s;
    } else if (!before || s.position > before->position) {
      before = &s;
    }
  }
  return beyond ? beyond : before;
}

PlacedGlyph glyph_of(const ShapedChar& c, double x, double advance, double k, double y, bool vertical,
                     FaceHandles* faces) {
  PlacedGlyph g;
  if (c.tcy) g.group = TateChuYoko{c.tcy->dx, c.tcy->em, c.font_size};
  g.face = faces ? (*faces)(c.face) : c.face;
  g.x = x + c.x_offset * k;
  g.y = y;
  g.advance = advance;
  g.scale_x = c.scale_x * k;
  g.scale_y = c.scale_y;
  g.text_start = c.text_offset;
  g.text_length = c.text_length;
  g.glyph_id = c.glyph_id;
  g.style = c.style;
  g.drawn = is_drawn(c.code_point);
  g.sideways = vertical && !c.upright;
  return g;
}

// Puts right-to-left clusters into visual order and places them again from
// the left.
void reorder_clusters(std::vector<PlacedGlyph>& glyphs, std::span<const std::uint8_t> glyph_levels,
                      std::size_t first, std::size_t count, double pen) {
  struct Cluster {
    std::size_t begin, end;
    std::uint8_t level;
  };
  std::vector<Cluster> clusters;
  for (std::size_t i = first; i < first + count;) {
    std::size_t j = i + 1;
    while (j < first + count && glyphs[j].text_start == glyphs[i].text_start) ++j;
    clusters.push_back({i, j, glyph_levels[i - first]});
    i = j;
  }
  if (clusters.empty()) return;
  std::vector<UBiDiLevel> levels;
  std::vector<double> cluster_pen;  // where each cluster's pen stood in logical order
  double logical = pen;
  for (const Cluster& c : clusters) {
    levels.push_back(c.level);
    cluster_pen.push_back(logical);
    for (std::size_t g = c.begin; g < c.end; ++g) logical += glyphs[g].advance;
  }
  std::vector<std::int32_t> order(clusters.size());
  ubidi_reorderVisual(levels.data(), static_cast<std::int32_t>(levels.size()), order.data());
  std::vector<PlacedGlyph> out(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::int32_t idx : order) {
    const Cluster& c = clusters[static_cast<std::size_t>(idx)];
    const double origin = cluster_pen[static_cast<std::size_t>(idx)];
    double width = 0;
    for (std::size_t g = c.begin; g < c.end; ++g) width += glyphs[g].advance;
    for (std::size_t g = c.begin; g < c.end; ++g) {
      PlacedGlyph moved = glyphs[g];
      moved.x = pen + (glyphs[g].x - origin);
      moved.rtl = (c.level & 1) != 0;
      out.push_back(std::move(moved));
    }
    pen += width;
  }
  out.insert(out.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(first + count), glyphs.end());
  glyphs = std::move(out);
}

}  // namespace

FaceRef FaceHandles::operator()(const FaceRef& face) {
  if (!face) return face;
  if (last_ < known_.size() && known_[last_].first == face.get()) return known_[last_].second;
  for (std::size_t i = 0; i < known_.size(); ++i)
    if (known_[i].first == face.get()) {
      last_ = i;
      return known_[i].second;
    }
  owner_->push_back(face);
  known_.emplace_back(face.get(), FaceRef(owner_, face.get()));
  last_ = known_.size() - 1;
  return known_.back().second;
}

double optical_margin_factor(char32_t c, bool start) {
  switch (c) {
    case U'"':
    case U'\'':
    case 0xAB:
    case 0xBB:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2039:
    case 0x203A:
      return 1.0;
    case U',':
    case U'.':
      return start ? 0 : 1.0;
    case U'-':
    case 0xAD:
    case 0x2010:
    case 0x2011:
      return 0.75;
    case 0x2013:
    case 0x2014:
      return 0.5;
    case U':':
    case U';':
      return start ? 0 : 0.5;
    case U'*':
      return 0.3;
    case U'!':
    case U'?':
      return start ? 0 : 0.2;
    case U'(':
    case U'[':
    case U'{':
      return start ? 0.1 : 0;
    case U')':
    case U']':
    case U'}':
      return start ? 0 : 0.1;
    case U'A':
    case U'T':
    case U'V':
    case U'W':
    case U'Y':
    case U'v':
    case U'w':
    case U'y':
      return 0.05;
    case U'C':
    case U'G':
    case U'O':
    case U'Q':
    case U'c':
    case U'o':
      return 0.03;
    default:
      return 0;
  }
}

std::uint8_t hj_level(double r, double min, double max) {
  double d = 0;
  if (r > max + 1e-6)
    d = r / std::max(max, 1e-6);
  else if (r < min - 1e-6)
    d = min / std::max(r, 1e-6);
  else
    return 0;
  if (d < 1.1) return 1;
  if (d < 1.25) return 2;
  return 3;
}

ComposedLine set_line(const LineSetInput& in) {
  const doc::ParaProps& para = *in.para;
  const BreakSettings& settings = *in.settings;
  const bool rtl_para = para.direction == doc::TextDirection::kRightToLeft;
  const LineBreak& lb = in.line;
  const std::size_t n_all = in.chars.size();
  const std::size_t b = std::min<std::size_t>(lb.start, n_all);
  const std::size_t e = std::clamp<std::size_t>(lb.end, b, n_all);
  const std::size_t nx = std::clamp<std::size_t>(lb.next, e, n_all);

  // Indents and measure.
  double left = 0, right = para.right_indent;
  if (in.drop_cap && in.drop_cap_active) {
    const double d = in.drop_cap->width - in.drop_cap->left_trim;
    left = para.left_indent + (rtl_para ? 0 : d);
    right = para.right_indent + (rtl_para ? d : 0);
  } else {
    left = para.left_indent + (in.first_line ? para.first_line_indent : 0);
  }
  const double line_start = in.x0 + left;
  double measure = (in.x1 - right) - line_start;

  // The line's characters, with a generated hyphen.
  // The paragraph's records are used in place; only a hyphenated line
  // needs a copy to append its hyphen to.
  std::span<const ShapedChar> chars = in.chars.subspan(b, e - b);
  std::vector<ShapedChar> with_hyphen;
  if (lb.hyphenated && !chars.empty()) {
    with_hyphen.assign(chars.begin(), chars.end());
    with_hyphen.push_back(make_hyphen_glyph(with_hyphen.back()));
    chars = with_hyphen;
  }
  const std::size_t n = chars.size();
  std::vector<double> extra(n, 0.0), scale(n, 1.0), advance(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) advance[i] = chars[i].advance;

  // Character alignment.
  std::vector<double> align_y(n, 0.0);
  if (n > 0) {
    const ShapedChar& ref = chars[reference_char_index(chars)];
    for (std::size_t i = 0; i < n; ++i) align_y[i] = character_alignment_offset(chars[i], ref);
  }

  // Tabs.
  struct Leader {
    std::size_t index;
    std::string text;
  };
  std::vector<Leader> leaders;
  bool tabs_block_justification = false;
  bool has_tab = false;
  std::size_t after_last_tab = 0;
  double x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars[i].code_point;
    if (c == kTab) {
      has_tab = true;
      after_last_tab = i + 1;
      const double position = (line_start - in.column_left) + x;
      std::span<const ShapedChar> following = chars.subspan(i + 1);
      advance[i] = tab_stop_advance(para.tabs, following, para.left_indent, position);
      if (const doc::TabStop* stop = stop_used(para.tabs, para.left_indent, position)) {
        if (!stop->leader.empty()) leaders.push_back({i, stop->leader});
        if (stop->align != doc::TabAlign::kLeft) tabs_block_justification = true;
      }
    } else if (c == kRightIndentTab) {
      has_tab = true;
      after_last_tab = i + 1;
      double rest = 0;
      for (std::size_t j = i + 1; j < n; ++j) rest += advance[j];
      advance[i] = std::max(0.0, measure - x - rest);
      if (const doc::TabStop* stop = right_edge_stop(para.tabs, (in.x1 - right) - in.x0))
        if (!stop->leader.empty()) leaders.push_back({i, stop->leader});
      tabs_block_justification = true;
    }
    x += advance[i];
  }
  double natural = 0;
  for (double a : advance) natural += a;

  // Hanging punctuation.
  double left_hang = 0;
  if (!has_tab && n > 0) {
    std::optional<std::size_t> first_vis, last_vis;
    for (std::size_t i = 0; i < n; ++i)
      if (advance[i] > 0 && !is_hang_space(chars[i])) {
        if (!first_vis) first_vis = i;
        last_vis = i;
      }
    double right_hang = 0, breaker_hang = 0;
    if (first_vis) {
      if (para.optical_margin) {
        left_hang = optical_margin_factor(chars[*first_vis].code_point, true) * advance[*first_vis];
        right_hang = optical_margin_factor(chars[*last_vis].code_point, false) * advance[*last_vis];
      }
      if (para.kinsoku_hang != doc::KinsokuHang::kNone || para.optical_margin) {
        breaker_hang = chars[*last_vis].hang;
        if (para.kinsoku_hang == doc::KinsokuHang::kRegular)
          breaker_hang = std::min(breaker_hang, std::max(natural - measure, 0.0));
      }
    }
    measure += left_hang + std::max(right_hang, breaker_hang);
  }

  // Slack and the justification decision.
  double slack = measure - natural;
  bool final_line = in.last_line;
  for (std::size_t i = nx; i-- > b;) {
    const char32_t c = in.chars[i].code_point;
    if (is_line_ending_break(c)) final_line = true;
    if (!is_breaking_space(in.chars[i])) break;
  }
  const bool justified_alignment = is_justified(para.align);
  const bool justified = justified_alignment && !tabs_block_justification &&
                         (!final_line || para.align == doc::Align::kFullyJustified);

  // Spacing.
  const std::size_t skip = std::min(after_last_tab, n);
  std::span<const ShapedChar> tail = chars.subspan(skip);
  std::span<double> tail_extra = std::span<double>(extra).subspan(skip);
  std::span<double> tail_scale = std::span<double>(scale).subspan(skip);
  const std::vector<std::size_t> spaces = justifiable_space_indices(tail, 0);
  double offset = 0;
  bool handled = false;
  std::vector<double> kashida(n, 0.0);
  if (justified && slack > 0 && para.kashidas && para.arabic_justification != "DefaultJustification") {
    // Kashidas: at most one per word, after the last tab.
    struct Gap {
      std::size_t index;
      double capacity;
    };
    std::vector<Gap> gaps;
    std::optional<Gap> in_word;
    bool after_seen_preferred = false;
    auto end_word = [&] {
      if (in_word) gaps.push_back(*in_word);
      in_word.reset();
      after_seen_preferred = false;
    };
    for (std::size_t i = skip; i + 1 < n; ++i) {
      const ShapedChar& a = chars[i];
      const ShapedChar& c2 = chars[i + 1];
      if (is_justification_space(a)) {
        end_word();
        continue;
      }
      if (c2.text_offset == a.text_offset) continue;
      if (!a.allows_kashida || !c2.allows_kashida || !a.face || a.face != c2.face) continue;
      if (!joins_forward(a.code_point) || !joins_back(c2.code_point)) continue;
      if (a.code_point == 0x644 && (c2.code_point == 0x622 || c2.code_point == 0x623 || c2.code_point == 0x625 ||
                                     c2.code_point == 0x627))
        continue;
      if (a.code_point < 0x620 || a.code_point > 0x6FF || c2.code_point < 0x620 || c2.code_point > 0x6FF) continue;
      if (fonts::lookup_glyph_for_char(*a.face, 0x640) == 0) continue;
      const bool preferred = a.code_point >= 0x633 && a.code_point <= 0x636;
      if (preferred || !after_seen_preferred) in_word = Gap{i, 1.5 * a.font_size};
      if (preferred) after_seen_preferred = true;
    }
    end_word();
    double capacity = 0;
    for (const Gap& g : gaps) capacity += g.capacity;
    const double total = std::min(slack, capacity);
    if (total > 0 && !gaps.empty()) {
      for (const Gap& g : gaps) {
        kashida[g.index] = total / double(gaps.size());
        extra[g.index] += kashida[g.index];
      }
      slack -= total;
    }
  }
  if (!spaces.empty() && (justified || (justified_alignment && !tabs_block_justification && slack < 0))) {
    distribute_justification(tail, spaces, slack, settings, tail_extra, tail_scale);
    handled = true;
  } else if (justified && spaces.empty() && tail.size() > 1 && !final_line) {
    handled = true;
    if (slack < 0) {
      distribute_justification(tail, {}, slack, settings, tail_extra, tail_scale);
    } else {
      double shift = 0;
      switch (para.single_word_justify) {
        case doc::Align::kCenter:
          shift = slack / 2;
          break;
        case doc::Align::kRight:
          shift = slack;
          break;
        case doc::Align::kFullyJustified: {
          const std::vector<std::size_t> at = even_share_indices(tail, 0);
          for (std::size_t i : at) tail_extra[i] += slack / double(at.size());
          break;
        }
        default:
          break;
      }
      if (skip > 0)
        extra[skip - 1] += shift;
      else
        offset = shift;
    }
  }
  if (!handled) {
    doc::Align a = para.align;
    if (a == doc::Align::kTowardsSpine) a = in.left_page ? doc::Align::kRight : doc::Align::kLeft;
    if (a == doc::Align::kAwayFromSpine) a = in.left_page ? doc::Align::kLeft : doc::Align::kRight;
    if (a == doc::Align::kCenter || a == doc::Align::kCenterJustified) offset = std::max(slack / 2, 0.0);
    if (a == doc::Align::kRight || a == doc::Align::kRightJustified) offset = std::max(slack, 0.0);
  }

  ComposedLine line;
  line.baseline = in.baseline;
  line.x0 = in.x0;
  line.x1 = in.x1;
  line.ascent = in.metrics.ascent;
  line.descent = in.metrics.descent;
  line.leading = in.metrics.leading;
  line.paragraph = in.paragraph;
  line.column = in.column;
  line.hyphenated = lb.hyphenated;
  line.first_line = in.first_line;
  line.last_line = in.last_line;

  // The drop cap's glyphs come first.
  if (in.first_line && in.drop_cap) {
    const DropCapSetup& dc = *in.drop_cap;
    const double drop_x = rtl_para ? in.x1 - para.right_indent - dc.width
                                   : in.x0 + para.left_indent - dc.left_trim;
    double run = 0;
    for (std::size_t i = 0; i < dc.chars.size(); ++i) {
      const ShapedChar& c = dc.chars[i];
      double adv = c.advance;
      if (c.code_point == kTab)
        adv = tab_stop_advance(para.tabs, std::span<const ShapedChar>(dc.chars).subspan(i + 1), para.left_indent,
                               para.left_indent - dc.left_trim + run);
      const double pen = rtl_para ? drop_x + dc.width - run - adv : drop_x + run;
      PlacedGlyph g = glyph_of(c, pen, adv, 1.0, c.y_offset - c.baseline_shift + dc.drop, in.vertical, in.faces);
      g.rtl = rtl_para;
      line.glyphs.push_back(std::move(g));
      run += adv;
    }
    line.drop_cap = DropCapArea{{drop_x, in.baseline - in.metrics.ascent, drop_x + dc.width,
                                 in.baseline + dc.drop + in.metrics.descent},
                                dc.end_offset,
                                in.baseline + dc.drop};
  }

  // Glyph emission.
  const std::size_t first_glyph = line.glyphs.size();
  double pen = line_start - left_hang + offset;
  std::vector<double> tab_x(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const ShapedChar& c = chars[i];
    const double k = scale[i];
    const double adv = extra[i] + advance[i] * k;
    tab_x[i] = pen;
    line.glyphs.push_back(glyph_of(c, pen, adv, k, c.y_offset - c.baseline_shift - align_y[i], in.vertical, in.faces));
    pen += adv;
  }
  line.end_x = pen;

  // Right-to-left order.
  bool any_odd = false;
  std::vector<std::uint8_t> levels(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    levels[i] = chars[i].bidi_level;
    any_odd = any_odd || (levels[i] & 1);
  }
  if (any_odd) reorder_clusters(line.glyphs, levels, first_glyph, n, line_start - left_hang + offset);

  // Tab leaders.
  for (const Leader& l : leaders) {
    const ShapedChar& tab = chars[l.index];
    const std::vector<LeaderGlyph> pieces = leader_glyphs(l.text, tab);
    double width = 0;
    for (const LeaderGlyph& p : pieces) width += p.advance;
    const double tab_advance = extra[l.index] + advance[l.index] * scale[l.index];
    if (width < 0.01 || width > tab_advance) continue;
    const double tx = tab_x[l.index];
    double at = in.x0 + std::ceil((tx - in.x0) / width - 1e-9) * width;
    for (; at + width <= tx + tab_advance + 0.01; at += width) {
      double gx = at;
      for (const LeaderGlyph& p : pieces) {
        PlacedGlyph g;
        g.face = in.faces ? (*in.faces)(tab.face) : tab.face;
        g.x = gx;
        g.y = tab.y_offset - tab.baseline_shift;
        g.advance = p.advance;
        g.scale_x = tab.scale_x;
        g.scale_y = tab.scale_y;
        g.text_start = tab.text_offset;
        g.text_length = 0;
        g.glyph_id = p.glyph_id;
        g.style = tab.style;
        g.sideways = in.vertical && !tab.upright;
        line.glyphs.push_back(std::move(g));
        gx += p.advance;
      }
    }
  }

  // Kashidas fill the gaps they opened.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!(kashida[i] > 0) || !chars[i].face) continue;
    const ShapedChar& c = chars[i];
    const std::uint32_t tatweel = fonts::lookup_glyph_for_char(*c.face, 0x640);
    if (tatweel == 0) continue;
    double own = fonts::get_glyph_advance(*c.face, tatweel) * c.scale_x;
    if (!(own > 0)) own = c.font_size / 2;
    const double gap = kashida[i];
    const double start = tab_x[i] + advance[i] * scale[i];
    PlacedGlyph g;
    g.face = in.faces ? (*in.faces)(c.face) : c.face;
    g.x = start - 0.2;
    g.y = c.y_offset - c.baseline_shift;
    g.advance = 0;
    g.scale_x = c.scale_x * (gap + 0.4) / own;
    g.scale_y = c.scale_y;
    g.text_start = c.text_offset;
    g.glyph_id = tatweel;
    g.style = c.style;
    g.rtl = (c.bidi_level & 1) != 0;
    line.glyphs.push_back(std::move(g));
  }

  // Warichu and ruby.
  bool warichu = false, ruby = false;
  for (const PlacedGlyph& g : line.glyphs) {
    if (g.style >= in.styles.size()) continue;
    const GlyphStyle& s = in.styles[g.style];
    warichu = warichu || s.warichu;
    ruby = ruby || s.ruby || s.kenten;
  }
  if (warichu) line.end_x += layout_warichu(in.styles, line.glyphs);
  if (ruby && in.fonts) add_ruby_and_kenten(*in.fonts, in.styles, line.glyphs, in.glyph_fallback);

  // Trailing spaces, not drawn, after the set text.
  bool rtl_glyph = false;
  for (const PlacedGlyph& g : line.glyphs) rtl_glyph = rtl_glyph || g.rtl;
  if (!rtl_para && !rtl_glyph) {
    double tx = line.end_x;
    for (std::size_t i = e; i < nx; ++i) {
      const ShapedChar& c = in.chars[i];
      PlacedGlyph g = glyph_of(c, tx, c.advance, 1.0, c.y_offset - c.baseline_shift, in.vertical, in.faces);
      g.drawn = false;
      line.glyphs.push_back(std::move(g));
      tx += c.advance;
    }
  }

  // Word spacing and its rating.
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ShapedChar& c = chars[i];
    if (!is_justification_space(c) || c.in_jidori) continue;
    if ((c.code_point != 0x20 && c.code_point != 0xA0) || !(c.space_width > 0)) continue;
    sum += (advance[i] * scale[i] + extra[i]) / c.space_width;
    ++count;
  }
  line.word_spacing = count ? sum / double(count) : 1.0;
  line.hj_level = hj_level(line.word_spacing, para.word_space_min, para.word_space_max);

  // The text range.
  line.start = in.first_line ? in.paragraph_start : (b < n_all ? in.chars[b].text_offset : in.paragraph_end);
  line.end = nx < n_all ? in.chars[nx].text_offset : in.paragraph_end;
  if (in.last_line) line.end = in.paragraph_end;
  return line;
}

}  // namespace qw::compose
