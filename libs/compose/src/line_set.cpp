// Setting one line horizontally and recording it.
#include "line_set.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "char_classes.hpp"
#include "justification.hpp"
#include "lookups.hpp"
#include "paragraph_prep.hpp"
#include "qw/fonts/glyphs.hpp"
#include "ruby.hpp"
#include "warichu.hpp"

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
    case doc::kColumnBreak:
    case doc::kFrameBreak:
    case doc::kPageBreak:
    case 0xE005:
    case 0xE006:
    case doc::kTableMarker:
    case doc::kOddPageBreak:
    case doc::kEvenPageBreak:
      return false;
    default:
      return true;
  }
}

// Spaces that do not count as a line's first or last visible character.
bool is_hang_space(const ShapedGlyph& c) {
  const char32_t x = c.source_char;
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

SetGlyph glyph_of(const ShapedGlyph& c, double x, double advance, double k, double y, bool vertical, FaceTable& faces) {
  SetGlyph g;
  if (c.tcy) g.group = TateChuYoko{c.tcy->dy, c.tcy->dx, c.size};
  g.face = faces.face_id(c.face);
  g.x = x + c.x_offset * k;
  g.y = y;
  g.advance = advance;
  g.scale_x = c.x_scale * k;
  g.scale_y = c.y_scale;
  g.text_start = c.cluster_start;
  g.text_length = c.cluster_len;
  g.glyph_id = c.glyph_id;
  g.style = c.style;
  g.drawn = is_drawn(c.source_char);
  g.sideways = vertical && !c.upright;
  return g;
}

}  // namespace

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

// The work of setting one line, stage by stage. Each stage reads what the
// ones before it left in the members; the per-character arrays and the
// lists are kept from line to line, so that a line allocates little more
// than its own glyphs.
class LineSetter::Work {
 public:
  ComposedLine set(const LineSetInput& in) {
    begin(in);
    take_chars();
    set_advances();
    set_tabs();
    hang_punctuation();
    decide_justification();
    add_kashida_space();
    justify_or_align();
    ComposedLine line = start_record();
    place_drop_cap(line);
    emit_glyphs(line);
    reorder_right_to_left(line);
    add_tab_leaders();
    add_kashida_glyphs();
    add_warichu_and_ruby(line);
    add_trailing_spaces(line);
    rate_word_spacing(line);
    set_text_range(line);
    pack_glyphs(glyphs_, *faces_, line);
    return line;
  }

 private:
  struct Leader {
    std::size_t index;
    const std::string* text;
  };
  struct KashidaGap {
    std::size_t index;
    double capacity;
  };
  struct Cluster {
    std::size_t begin, end;
    std::uint8_t level;
  };

  // The line's range in the paragraph, its indents and its measure.
  void begin(const LineSetInput& in) {
    in_ = &in;
    faces_ = in.faces ? in.faces : &own_faces_;
    glyphs_.clear();
    para_ = in.para;
    rtl_para_ = para_->direction == doc::TextDirection::kRightToLeft;
    const std::size_t n_all = in.chars.size();
    b_ = std::min<std::size_t>(in.line.start, n_all);
    e_ = std::clamp<std::size_t>(in.line.end, b_, n_all);
    nx_ = std::clamp<std::size_t>(in.line.next, e_, n_all);
    const doc::ParaProps& para = *para_;
    double left = 0;
    right_ = para.right_indent;
    if (in.drop_cap && in.drop_cap_active) {
      const double d = in.drop_cap->width - in.drop_cap->left_trim;
      left = para.left_indent + (rtl_para_ ? 0 : d);
      right_ = para.right_indent + (rtl_para_ ? d : 0);
    } else {
      left = para.left_indent + (in.first_line ? para.first_line_indent : 0);
    }
    line_start_ = in.x0 + left;
    measure_ = (in.x1 - right_) - line_start_;
  }

  // The line's characters: the paragraph's records in place; only a
  // hyphenated line needs a copy to append its hyphen to.
  void take_chars() {
    chars_ = in_->chars.subspan(b_, e_ - b_);
    if (in_->line.hyphenated && !chars_.empty()) {
      with_hyphen_.assign(chars_.begin(), chars_.end());
      with_hyphen_.push_back(make_hyphen_glyph(with_hyphen_.back()));
      chars_ = with_hyphen_;
    }
    n_ = chars_.size();
  }

  // Natural advances, and the vertical offsets of character alignment.
  void set_advances() {
    extra_.assign(n_, 0.0);
    scale_.assign(n_, 1.0);
    advance_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) advance_[i] = chars_[i].advance;
    align_y_.assign(n_, 0.0);
    if (n_ > 0) {
      const ShapedGlyph& ref = chars_[reference_char_index(chars_)];
      for (std::size_t i = 0; i < n_; ++i) align_y_[i] = character_alignment_offset(chars_[i], ref);
    }
  }

  // Tabs and right indent tabs take their advances; stops with leaders are
  // noted, and stops other than left ones turn justification off.
  void set_tabs() {
    const doc::ParaProps& para = *para_;
    leaders_.clear();
    tabs_block_justification_ = false;
    has_tab_ = false;
    after_last_tab_ = 0;
    double x = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      const char32_t c = chars_[i].source_char;
      if (c == kTab) {
        has_tab_ = true;
        after_last_tab_ = i + 1;
        const double position = (line_start_ - in_->column_left) + x;
        std::span<const ShapedGlyph> following = chars_.subspan(i + 1);
        advance_[i] = tab_stop_advance(para.tabs, following, para.left_indent, position);
        if (const doc::TabStop* stop = stop_used(para.tabs, para.left_indent, position)) {
          if (!stop->leader.empty()) leaders_.push_back({i, &stop->leader});
          if (stop->align != doc::TabAlign::kLeft) tabs_block_justification_ = true;
        }
      } else if (c == kRightIndentTab) {
        has_tab_ = true;
        after_last_tab_ = i + 1;
        double rest = 0;
        for (std::size_t j = i + 1; j < n_; ++j) rest += advance_[j];
        advance_[i] = std::max(0.0, measure_ - x - rest);
        if (const doc::TabStop* stop = right_edge_stop(para.tabs, (in_->x1 - right_) - in_->x0))
          if (!stop->leader.empty()) leaders_.push_back({i, &stop->leader});
        tabs_block_justification_ = true;
      }
      x += advance_[i];
    }
    natural_ = 0;
    for (double a : advance_) natural_ += a;
  }

  // Optical margins and hanging punctuation widen the measure.
  void hang_punctuation() {
    const doc::ParaProps& para = *para_;
    left_hang_ = 0;
    if (has_tab_ || n_ == 0) return;
    std::optional<std::size_t> first_vis, last_vis;
    for (std::size_t i = 0; i < n_; ++i)
      if (advance_[i] > 0 && !is_hang_space(chars_[i])) {
        if (!first_vis) first_vis = i;
        last_vis = i;
      }
    double right_hang = 0, breaker_hang = 0;
    if (first_vis) {
      if (para.optical_margin) {
        left_hang_ = optical_margin_factor(chars_[*first_vis].source_char, true) * advance_[*first_vis];
        right_hang = optical_margin_factor(chars_[*last_vis].source_char, false) * advance_[*last_vis];
      }
      if (para.kinsoku_hang != doc::KinsokuHang::kNone || para.optical_margin) {
        breaker_hang = chars_[*last_vis].hang;
        if (para.kinsoku_hang == doc::KinsokuHang::kRegular)
          breaker_hang = std::min(breaker_hang, std::max(natural_ - measure_, 0.0));
      }
    }
    measure_ += left_hang_ + std::max(right_hang, breaker_hang);
  }

  // The slack, and whether the line is justified.
  void decide_justification() {
    const doc::ParaProps& para = *para_;
    slack_ = measure_ - natural_;
    final_line_ = in_->last_line;
    for (std::size_t i = nx_; i-- > b_;) {
      const char32_t c = in_->chars[i].source_char;
      if (is_line_ending_break(c)) final_line_ = true;
      if (!is_breaking_space(in_->chars[i])) break;
    }
    justified_alignment_ = is_justified(para.align);
    justified_ = justified_alignment_ && !tabs_block_justification_ &&
                 (!final_line_ || para.align == doc::Align::kFullyJustified);
    skip_ = std::min(after_last_tab_, n_);
    offset_ = 0;
  }

  // Kashidas: at most one per word, after the last tab, take what of the
  // slack they can.
  void add_kashida_space() {
    const doc::ParaProps& para = *para_;
    kashida_.assign(n_, 0.0);
    if (!(justified_ && slack_ > 0 && para.kashidas && para.arabic_justification != "DefaultJustification")) return;
    gaps_.clear();
    std::optional<KashidaGap> in_word;
    bool after_seen_preferred = false;
    auto end_word = [&] {
      if (in_word) gaps_.push_back(*in_word);
      in_word.reset();
      after_seen_preferred = false;
    };
    for (std::size_t i = skip_; i + 1 < n_; ++i) {
      const ShapedGlyph& a = chars_[i];
      const ShapedGlyph& c2 = chars_[i + 1];
      if (is_justification_space(a)) {
        end_word();
        continue;
      }
      if (c2.cluster_start == a.cluster_start) continue;
      if (!a.allow_kashidas || !c2.allow_kashidas || !a.face || a.face != c2.face) continue;
      if (!joins_forward(a.source_char) || !joins_back(c2.source_char)) continue;
      if (a.source_char == 0x644 &&
          (c2.source_char == 0x622 || c2.source_char == 0x623 || c2.source_char == 0x625 || c2.source_char == 0x627))
        continue;
      if (a.source_char < 0x620 || a.source_char > 0x6FF || c2.source_char < 0x620 || c2.source_char > 0x6FF) continue;
      if (fonts::lookup_glyph_for_char(*a.face, 0x640) == 0) continue;
      const bool preferred = a.source_char >= 0x633 && a.source_char <= 0x636;
      if (preferred || !after_seen_preferred) in_word = KashidaGap{i, 1.5 * a.size};
      if (preferred) after_seen_preferred = true;
    }
    end_word();
    double capacity = 0;
    for (const KashidaGap& g : gaps_) capacity += g.capacity;
    const double total = std::min(slack_, capacity);
    if (total > 0 && !gaps_.empty()) {
      for (const KashidaGap& g : gaps_) {
        kashida_[g.index] = total / double(gaps_.size());
        // The gap lies between the letter and the next one: in right-to-
        // left text, once in visual order, on the next cluster's right,
        // so it widens that cluster's last glyph.
        std::size_t widened = g.index;
        if (chars_[g.index].bidi_level & 1) {
          widened = g.index + 1;
          while (widened + 1 < n_ && chars_[widened + 1].cluster_start == chars_[g.index + 1].cluster_start) ++widened;
        }
        extra_[widened] += kashida_[g.index];
      }
      slack_ -= total;
    }
  }

  // The rest of the slack goes to the spaces after the last tab, to a
  // single word, or into the alignment's offset.
  void justify_or_align() {
    const doc::ParaProps& para = *para_;
    std::span<const ShapedGlyph> tail = chars_.subspan(skip_);
    std::span<double> tail_extra = std::span<double>(extra_).subspan(skip_);
    std::span<double> tail_scale = std::span<double>(scale_).subspan(skip_);
    const std::vector<std::size_t> spaces = justifiable_space_indices(tail, 0);
    bool handled = false;
    if (!spaces.empty() && (justified_ || (justified_alignment_ && !tabs_block_justification_ && slack_ < 0))) {
      distribute_justification(tail, spaces, slack_, *in_->settings, tail_extra, tail_scale);
      handled = true;
    } else if (justified_ && spaces.empty() && tail.size() > 1 && !final_line_) {
      handled = true;
      if (slack_ < 0) {
        distribute_justification(tail, {}, slack_, *in_->settings, tail_extra, tail_scale);
      } else {
        double shift = 0;
        switch (para.single_word_justify) {
          case doc::Align::kCenter:
            shift = slack_ / 2;
            break;
          case doc::Align::kRight:
            shift = slack_;
            break;
          case doc::Align::kFullyJustified: {
            const std::vector<std::size_t> at = even_share_indices(tail, 0);
            for (std::size_t i : at) tail_extra[i] += slack_ / double(at.size());
            break;
          }
          default:
            break;
        }
        if (skip_ > 0)
          extra_[skip_ - 1] += shift;
        else
          offset_ = shift;
      }
    }
    if (!handled) {
      doc::Align a = para.align;
      if (a == doc::Align::kTowardsSpine) a = in_->left_page ? doc::Align::kRight : doc::Align::kLeft;
      if (a == doc::Align::kAwayFromSpine) a = in_->left_page ? doc::Align::kLeft : doc::Align::kRight;
      if (a == doc::Align::kCenter || a == doc::Align::kCenterJustified) offset_ = std::max(slack_ / 2, 0.0);
      if (a == doc::Align::kRight || a == doc::Align::kRightJustified) offset_ = std::max(slack_, 0.0);
    }
  }

  ComposedLine start_record() const {
    const LineSetInput& in = *in_;
    ComposedLine line;
    line.baseline = in.baseline;
    line.x0 = in.x0;
    line.x1 = in.x1;
    line.ascent = in.metrics.ascent;
    line.descent = in.metrics.descent;
    line.leading = in.metrics.leading;
    line.paragraph = in.paragraph;
    line.column = in.column;
    line.hyphenated = in.line.hyphenated;
    line.first_line = in.first_line;
    line.last_line = in.last_line;
    return line;
  }

  // The drop cap's glyphs come first, on the paragraph's first line.
  void place_drop_cap(ComposedLine& line) {
    const LineSetInput& in = *in_;
    const doc::ParaProps& para = *para_;
    if (!in.first_line || !in.drop_cap) return;
    const DropCapSetup& dc = *in.drop_cap;
    const double drop_x = rtl_para_ ? in.x1 - para.right_indent - dc.width : in.x0 + para.left_indent - dc.left_trim;
    double run = 0;
    for (std::size_t i = 0; i < dc.chars.size(); ++i) {
      const ShapedGlyph& c = dc.chars[i];
      double adv = c.advance;
      if (c.source_char == kTab)
        adv = tab_stop_advance(para.tabs, std::span<const ShapedGlyph>(dc.chars).subspan(i + 1), para.left_indent,
                               para.left_indent - dc.left_trim + run);
      const double pen = rtl_para_ ? drop_x + dc.width - run - adv : drop_x + run;
      // The drop cap stands from its first line's cap height to the
      // baseline of its last line; a baseline shift of its characters
      // does not move it off them.
      SetGlyph g = glyph_of(c, pen, adv, 1.0, c.y_offset + dc.drop, in.vertical, *faces_);
      g.rtl = rtl_para_;
      glyphs_.push_back(std::move(g));
      run += adv;
    }
    line.drop_cap = DropCapArea{{drop_x, in.baseline - in.metrics.ascent, drop_x + dc.width,
                                 in.baseline + dc.drop + in.metrics.descent},
                                dc.end_offset,
                                in.baseline + dc.drop};
  }

  // One glyph per character in logical order; each tab's pen is kept for
  // its leader.
  void emit_glyphs(ComposedLine& line) {
    first_glyph_ = glyphs_.size();
    double pen = line_start_ - left_hang_ + offset_;
    tab_x_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) {
      const ShapedGlyph& c = chars_[i];
      const double k = scale_[i];
      const double adv = extra_[i] + advance_[i] * k;
      tab_x_[i] = pen;
      glyphs_.push_back(
          glyph_of(c, pen, adv, k, c.y_offset - c.baseline_shift - align_y_[i], in_->vertical, *faces_));
      pen += adv;
    }
    line.end_x = pen;
  }

  // Right-to-left clusters go into visual order and are placed again from
  // the left.
  void reorder_right_to_left(ComposedLine& line) {
    bool any_odd = false;
    cluster_x_.clear();
    levels_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) {
      levels_[i] = chars_[i].bidi_level;
      any_odd = any_odd || (levels_[i] & 1);
    }
    if (any_odd) reorder_clusters(glyphs_, first_glyph_, n_, line_start_ - left_hang_ + offset_);
  }

  void reorder_clusters(std::vector<SetGlyph>& glyphs, std::size_t first, std::size_t count, double pen) {
    clusters_.clear();
    for (std::size_t i = first; i < first + count;) {
      std::size_t j = i + 1;
      while (j < first + count && glyphs[j].text_start == glyphs[i].text_start) ++j;
      clusters_.push_back({i, j, levels_[i - first]});
      i = j;
    }
    if (clusters_.empty()) return;
    cluster_levels_.clear();
    cluster_pen_.clear();  // where each cluster's pen stood in logical order
    double logical = pen;
    for (const Cluster& c : clusters_) {
      cluster_levels_.push_back(c.level);
      cluster_pen_.push_back(logical);
      for (std::size_t g = c.begin; g < c.end; ++g) logical += glyphs[g].advance;
    }
    order_.resize(clusters_.size());
    ubidi_reorderVisual(cluster_levels_.data(), static_cast<std::int32_t>(cluster_levels_.size()), order_.data());
    reordered_.assign(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(first));
    cluster_x_.assign(count, 0.0);
    for (std::int32_t idx : order_) {
      const Cluster& c = clusters_[static_cast<std::size_t>(idx)];
      const double origin = cluster_pen_[static_cast<std::size_t>(idx)];
      double width = 0;
      for (std::size_t g = c.begin; g < c.end; ++g) width += glyphs[g].advance;
      for (std::size_t g = c.begin; g < c.end; ++g) {
        SetGlyph moved = glyphs[g];
        moved.x = pen + (glyphs[g].x - origin);
        moved.rtl = (c.level & 1) != 0;
        cluster_x_[g - first] = pen;
        reordered_.push_back(std::move(moved));
      }
      pen += width;
    }
    reordered_.insert(reordered_.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(first + count), glyphs.end());
    glyphs.swap(reordered_);
    reordered_.clear();
  }

  // Leader glyphs repeat across each tab's advance on a grid from the
  // line's left edge, so that leaders of lines above each other align.
  void add_tab_leaders() {
    const LineSetInput& in = *in_;
    for (const Leader& l : leaders_) {
      const ShapedGlyph& tab = chars_[l.index];
      const std::vector<LeaderGlyph> pieces = leader_glyphs(*l.text, tab);
      double width = 0;
      for (const LeaderGlyph& p : pieces) width += p.advance;
      const double tab_advance = extra_[l.index] + advance_[l.index] * scale_[l.index];
      if (width < 0.01 || width > tab_advance) continue;
      const double tx = tab_x_[l.index];
      double at = in.x0 + std::ceil((tx - in.x0) / width - 1e-9) * width;
      for (; at + width <= tx + tab_advance + 0.01; at += width) {
        double gx = at;
        for (const LeaderGlyph& p : pieces) {
          SetGlyph g;
          g.face = faces_->face_id(tab.face);
          g.x = gx;
          g.y = tab.y_offset - tab.baseline_shift;
          g.advance = p.advance;
          g.scale_x = tab.x_scale;
          g.scale_y = tab.y_scale;
          g.text_start = tab.cluster_start;
          g.text_length = 0;
          g.glyph_id = p.glyph_id;
          g.style = tab.style;
          g.sideways = in.vertical && !tab.upright;
          glyphs_.push_back(std::move(g));
          gx += p.advance;
        }
      }
    }
  }

  // Kashidas fill the gaps they opened with stretched tatweels, each set
  // beside the letters it lengthens (before them in the glyphs of
  // right-to-left text, where the gap lies on their left), so that readers
  // of the glyphs find it with its word.
  void add_kashida_glyphs() {
    kashida_glyphs_.clear();
    for (std::size_t i = 0; i + 1 < n_; ++i) {
      if (!(kashida_[i] > 0) || !chars_[i].face) continue;
      const ShapedGlyph& c = chars_[i];
      const std::uint32_t tatweel = fonts::lookup_glyph_for_char(*c.face, 0x640);
      if (tatweel == 0) continue;
      double own = fonts::get_glyph_advance(*c.face, tatweel) * c.x_scale;
      if (!(own > 0)) own = c.size / 2;
      const double gap = kashida_[i];
      // The gap follows the letter in reading order: on its left in
      // right-to-left text, up to where its cluster begins.
      const bool rtl = i < cluster_x_.size() && (c.bidi_level & 1) != 0;
      const double start = rtl ? cluster_x_[i] - gap : tab_x_[i] + advance_[i] * scale_[i];
      SetGlyph g;
      g.face = faces_->face_id(c.face);
      g.x = start - 0.2;
      g.y = c.y_offset - c.baseline_shift;
      g.advance = 0;
      g.scale_x = c.x_scale * (gap + 0.4) / own;
      g.scale_y = c.y_scale;
      g.text_start = c.cluster_start;
      g.glyph_id = tatweel;
      g.style = c.style;
      g.rtl = rtl;
      std::size_t from = first_glyph_ + n_, to = first_glyph_;
      for (std::size_t k = first_glyph_; k < first_glyph_ + n_ && k < glyphs_.size(); ++k)
        if (glyphs_[k].text_start == c.cluster_start) {
          from = std::min(from, k);
          to = k + 1;
        }
      const std::size_t at = from > to ? glyphs_.size() : rtl ? from : to;
      kashida_glyphs_.emplace_back(at, std::move(g));
    }
    std::ranges::stable_sort(kashida_glyphs_, std::greater<>{}, [](const auto& k) { return k.first; });
    for (auto& [at, g] : kashida_glyphs_) glyphs_.insert(glyphs_.begin() + static_cast<std::ptrdiff_t>(at), std::move(g));
  }

  void add_warichu_and_ruby(ComposedLine& line) {
    const LineSetInput& in = *in_;
    bool warichu = false, ruby = false;
    for (const SetGlyph& g : glyphs_) {
      if (g.style >= in.styles.size()) continue;
      const GlyphStyle& s = in.styles[g.style];
      warichu = warichu || s.warichu;
      ruby = ruby || s.ruby || s.kenten;
    }
    if (warichu) line.end_x += layout_warichu(in.styles, glyphs_);
    if (ruby && in.fonts) add_ruby_and_kenten(*in.fonts, in.styles, glyphs_, in.glyph_fallback, *faces_);
  }

  // Trailing spaces, not drawn, after the set text of a left-to-right line.
  void add_trailing_spaces(const ComposedLine& line) {
    bool rtl_glyph = false;
    for (const SetGlyph& g : glyphs_) rtl_glyph = rtl_glyph || g.rtl;
    if (rtl_para_ || rtl_glyph) return;
    double tx = line.end_x;
    for (std::size_t i = e_; i < nx_; ++i) {
      const ShapedGlyph& c = in_->chars[i];
      SetGlyph g = glyph_of(c, tx, c.advance, 1.0, c.y_offset - c.baseline_shift, in_->vertical, *faces_);
      g.drawn = false;
      glyphs_.push_back(std::move(g));
      tx += c.advance;
    }
  }

  // The mean word space as a share of the font's own, and its rating.
  void rate_word_spacing(ComposedLine& line) const {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      const ShapedGlyph& c = chars_[i];
      if (!is_justification_space(c) || c.jidori) continue;
      if ((c.source_char != 0x20 && c.source_char != 0xA0) || !(c.space_width > 0)) continue;
      sum += (advance_[i] * scale_[i] + extra_[i]) / c.space_width;
      ++count;
    }
    line.word_spacing = count ? sum / double(count) : 1.0;
    line.hj_level = hj_level(line.word_spacing, para_->word_space_min, para_->word_space_max);
  }

  void set_text_range(ComposedLine& line) const {
    const LineSetInput& in = *in_;
    const std::size_t n_all = in.chars.size();
    line.start = in.first_line ? in.paragraph_start : (b_ < n_all ? in.chars[b_].cluster_start : in.paragraph_end);
    line.end = nx_ < n_all ? in.chars[nx_].cluster_start : in.paragraph_end;
    if (in.last_line) line.end = in.paragraph_end;
  }

  // ---- the line in work ----
  const LineSetInput* in_ = nullptr;
  const doc::ParaProps* para_ = nullptr;
  bool rtl_para_ = false;
  std::size_t b_ = 0, e_ = 0, nx_ = 0;  // the line's characters, and where the next line starts
  double right_ = 0;                    // right indent, with a right-to-left drop cap
  double line_start_ = 0;
  double measure_ = 0;
  std::span<const ShapedGlyph> chars_;
  std::size_t n_ = 0;
  bool has_tab_ = false;
  bool tabs_block_justification_ = false;
  std::size_t after_last_tab_ = 0;
  double natural_ = 0;
  double left_hang_ = 0;
  double slack_ = 0;
  bool final_line_ = false;
  bool justified_alignment_ = false;
  bool justified_ = false;
  std::size_t skip_ = 0;  // characters up to the last tab take no justification
  double offset_ = 0;     // of the alignment
  std::size_t first_glyph_ = 0;

  // ---- buffers kept between lines ----
  std::vector<ShapedGlyph> with_hyphen_;
  std::vector<double> extra_, scale_, advance_, align_y_, kashida_, tab_x_;
  // Where each character's cluster begins once right-to-left text stands
  // in visual order (empty when the line has none).
  std::vector<double> cluster_x_;
  std::vector<std::pair<std::size_t, SetGlyph>> kashida_glyphs_;  // where each tatweel goes
  std::vector<std::uint8_t> levels_;
  std::vector<Leader> leaders_;
  std::vector<KashidaGap> gaps_;
  std::vector<Cluster> clusters_;
  std::vector<UBiDiLevel> cluster_levels_;
  std::vector<double> cluster_pen_;
  std::vector<std::int32_t> order_;
  std::vector<SetGlyph> glyphs_;  // the line's glyphs until they are packed
  std::vector<SetGlyph> reordered_;
  FaceTable own_faces_;  // when the input brings no table
  FaceTable* faces_ = nullptr;
};

LineSetter::LineSetter() : work_(std::make_unique<Work>()) {}
LineSetter::~LineSetter() = default;
LineSetter::LineSetter(LineSetter&&) noexcept = default;
LineSetter& LineSetter::operator=(LineSetter&&) noexcept = default;

ComposedLine LineSetter::set(const LineSetInput& input) { return work_->set(input); }

ComposedLine set_line(const LineSetInput& input) {
  LineSetter setter;
  return setter.set(input);
}

}  // namespace qw::compose
