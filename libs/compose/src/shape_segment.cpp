// One segment of one attribute set: the face of every character (with
// fallback), digit substitution, marker characters and their texts, and
// the East Asian spacing attributes aki, tsume and jidori.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/doc/attr_keys.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/text_values.hpp"
#include "shape_run.hpp"
#include "shape_util.hpp"

namespace qw::compose {
namespace {

// Turns a byte range of text that shares one attribute set into glyph records appended to a
// caller's vector. It walks the characters while holding back a stretch that shares one face, and
// shapes that stretch when the face changes, a digit is substituted or a marker character arrives.
// Substituted digits and marker texts are shaped as replacements that still cover the source
// bytes. Two passes then adjust only the glyphs this call appended: aki and tsume first, then
// jidori, which measures the widths the first pass left.
enum class DigitContext : std::uint8_t { kNone, kArabic, kNonArabic };

enum class StrongClass : std::uint8_t { kOther, kL, kR, kAL };

// ASCII is settled without a Unicode lookup: OR with 0x20 folds case, so 'A' (0x41) tests as 'a'
// (0x61). Digits, spaces and punctuation give kOther and so leave the digit context as it was.
StrongClass strong_class(char32_t c) {
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? StrongClass::kL : StrongClass::kOther;
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT: return StrongClass::kL;
    case U_RIGHT_TO_LEFT: return StrongClass::kR;
    case U_RIGHT_TO_LEFT_ARABIC: return StrongClass::kAL;
    default: return StrongClass::kOther;
  }
}

// No character below U+0300 is a nonspacing mark, so the comparison spares the lookup for Latin
// text.
bool is_nsm(char32_t c) { return c >= 0x300 && u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK; }

bool is_special(char32_t c) {
  return c == 0x09 || c == 0x2028 || (c >= doc::kFirstStoryMarker && c <= doc::kEvenPageBreak) ||
         (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker);
}

// Looks back from `start` to the nearest strong character, so digits at the head of a segment
// follow the letters of the segment before. With "ab 12" and start 3 it passes the space, meets
// 'b' and gives kNonArabic. A line feed, a carriage return or the start of the text ends the
// search with kNone.
DigitContext context_before(std::string_view text, std::uint64_t start) {
  std::size_t i = std::min<std::size_t>(start, text.size());
  while (i > 0) {
    std::size_t j = i - 1;
    while (j > 0 && utf8::is_continuation(static_cast<unsigned char>(text[j]))) --j;
    // decode moves the offset it is given, so it gets a copy; `j` must stay on the character's
    // first byte for the next step back.
    std::size_t k = j;
    char32_t c = utf8::decode(text, k);
    if (c == 0x0A || c == 0x0D) return DigitContext::kNone;
    switch (strong_class(c)) {
      case StrongClass::kAL: return DigitContext::kArabic;
      case StrongClass::kL:
      case StrongClass::kR: return DigitContext::kNonArabic;
      default: break;
    }
    i = j;
  }
  return DigitContext::kNone;
}

class SegmentShaper {
 public:
  SegmentShaper(const fonts::FontResolver& resolver, std::string_view text, std::uint64_t text_start,
                const doc::CharProps& attrs, const ShapingContext& context, std::uint32_t style,
                const ShapeEnvironment& env, std::vector<ShapedGlyph>& out)
      : resolver_(resolver),
        text_(text),
        text_start_(text_start),
        a_(attrs),
        ctx_(context),
        style_(style),
        env_(env),
        out_(out) {
    primary_ = fonts::resolve_font_face(resolver, attrs.font_family, attrs.font_style);
    if (auto l = doc::parse_language(attrs.language)) {
      language_ = *l;
      has_language_ = true;
    }
    current_ = primary_;
  }

  void run(std::uint64_t start, std::uint64_t end) {
    // `out_` may already hold glyphs of earlier segments; the closing passes must not touch those.
    std::size_t first = out_.size();
    DigitContext dctx = context_before(text_, start);
    std::uint64_t stretch = start;
    for (std::size_t i = start; i < end;) {
      std::size_t at = i;
      char32_t c = utf8::decode(text_, i);
      if (is_special(c)) {
        // The held stretch goes out before the marker, or the glyphs would leave text order.
        flush(stretch, at);
        special(c, at, i);
        stretch = i;
        continue;
      }
      StrongClass sc = strong_class(c);
      doc::Digits mode = a_.digits;
      if (sc == StrongClass::kAL) {
        dctx = DigitContext::kArabic;
        if (mode == doc::Digits::kDefault) mode = has_native_digits() ? doc::Digits::kNative : doc::Digits::kHindi;
      } else if (sc == StrongClass::kL || sc == StrongClass::kR) {
        dctx = DigitContext::kNonArabic;
        if (mode == doc::Digits::kDefault) mode = doc::Digits::kArabic;
      } else if (mode == doc::Digits::kDefault) {
        // A digit in default mode follows the last strong character: kArabic after a left-to-right
        // or Hebrew-type letter, native digits when the line has had none, and after an Arabic
        // letter native digits if the language has them, else kHindi.
        mode = dctx == DigitContext::kNonArabic ? doc::Digits::kArabic
               : dctx == DigitContext::kNone    ? doc::Digits::kNative
               : has_native_digits()            ? doc::Digits::kNative
                                                : doc::Digits::kHindi;
      }
      char32_t mapped = is_digit_char(c) ? doc::substitute_digit(mode, c, language_) : c;
      if (mapped != c) {
        flush(stretch, at);
        // A substituted digit is a run of its own. The fallback is looked up for the mapped
        // character, not the source one, and `current_` stays as it is for the stretch that
        // follows.
        fonts::FontFaceRef face = primary_;
        if (ctx_.glyph_fallback && !fonts::face_has_char(*primary_, mapped))
          if (auto f = fonts::find_fallback_face_for_char(resolver_, mapped, primary_->id, language())) face = f;
        std::string rep = utf8::encode(mapped);
        shape_face_run(text_, at, i, rep, a_, face, ctx_, style_, out_, env_.vertical);
        stretch = i;
        continue;
      }
      // The face is named, not copied, for each character: most keep the
      // current one, and a copy would touch the face's shared count (which
      // every thread shaping in that face touches too) twice a character.
      const fonts::FontFaceRef* chosen = &primary_;
      // Declared outside the branch because `chosen` may point at it until it is copied into
      // `current_` below.
      fonts::FontFaceRef fallback;
      if (c == 0x200C || c == 0x200D || is_nsm(c)) {
        // Joiners and nonspacing marks stay in the face of the stretch before them. In the primary
        // face they would be split from a base set in a fallback face and could not be shaped with
        // it.
        chosen = &current_;
      } else if (!(c <= 0x20 || utf8::is_white_space(c) || (c >= 0x7F && c <= 0x9F) || c == 0xAD ||
                   fonts::face_has_char(*primary_, c))) {
        // White space, control codes and U+00AD do not get here: they take the primary face even
        // when it has no glyph for them.
        fallback = fallback_face_for_char(c);
        chosen = &fallback;
      }
      if ((*chosen)->id != current_->id) {
        // flush shapes with `current_`, so it must run before the face is replaced. For a
        // one-byte, a three-byte and a one-byte character, with only the middle one missing from
        // the primary face, the runs are [0, 1), [1, 4) and [4, 5).
        flush(stretch, at);
        stretch = at;
        current_ = *chosen;
      }
    }
    flush(stretch, end);
    // The order matters: jidori fits the advances to a total width, and aki added afterwards would
    // break that width.
    apply_aki_and_tsume(first);
    apply_jidori(first);
  }

 private:
  std::optional<std::string_view> language() const {
    return has_language_ ? std::optional<std::string_view>(language_) : std::nullopt;
  }

  // Tried on U+0030: if the language leaves it unchanged, it has no digits of its own.
  bool has_native_digits() const { return doc::substitute_digit(doc::Digits::kNative, U'0', language_) != U'0'; }

  fonts::FontFaceRef fallback_face_for_char(char32_t c) const {
    if (ctx_.glyph_fallback)
      if (auto f = fonts::find_fallback_face_for_char(resolver_, c, primary_->id, language())) return f;
    return primary_;
  }

  // An empty range does nothing, so callers may flush without checking, as when two markers stand
  // side by side.
  void flush(std::uint64_t from, std::uint64_t to) {
    if (to > from) shape_face_run(text_, from, to, std::nullopt, a_, current_, ctx_, style_, out_, env_.vertical);
  }

  void placeholder(std::uint64_t at, char32_t c) {
    out_.push_back(make_marker_glyph(primary_, a_, ctx_, style_, at, c));
  }

  // A marker's text in the primary face, or a placeholder when there is
  // no text to show, so that the marker's bytes always have a glyph.
  void replace(std::uint64_t at, std::uint64_t after, char32_t c, std::string_view rep) {
    // Counting the glyphs catches both an empty text and a run that shaped to nothing.
    std::size_t before = out_.size();
    if (!rep.empty()) shape_face_run(text_, at, after, rep, a_, primary_, ctx_, style_, out_, env_.vertical);
    if (out_.size() == before) placeholder(at, c);
  }

  void special(char32_t c, std::uint64_t at, std::uint64_t after) {
    if (doc::is_page_number_marker(c)) {
      const std::optional<std::string>& jump =
          c == doc::kNextPageNumberMarker ? env_.next_page_number : env_.previous_page_number;
      // The next and previous markers fall back to the page's own number, then to "#": with no
      // next page number and page "12", the next-page marker shows "12". The plain page marker
      // ignores `jump`.
      const std::optional<std::string>& page = c != doc::kPageNumberMarker && jump ? jump : env_.page_number;
      replace(at, after, c, page ? std::string_view(*page) : "#");
    } else if (c == 0xE001) {
      replace(at, after, c, env_.section ? std::string_view(*env_.section) : "Section");
    } else if (c == doc::kFootnoteMarker || c == doc::kEndnoteMarker) {
      // The environment's maps are keyed by offsets in the story, while `at` counts from the start
      // of `text_`: with text_start_ 100 and at 7 the key is 107.
      auto it = env_.note_numbers.find(text_start_ + at);
      replace(at, after, c, it != env_.note_numbers.end() ? std::string_view(it->second) : "#");
    } else if (c == doc::kCrossRefMarker) {
      auto it = env_.xref_texts.find(text_start_ + at);
      replace(at, after, c, it != env_.xref_texts.end() ? std::string_view(it->second) : "");
    } else if (c == doc::kAnchoredObjectMarker) {
      ShapedGlyph g = make_marker_glyph(primary_, a_, ctx_, style_, at, c);
      auto it = env_.inline_objects.find(text_start_ + at);
      if (it != env_.inline_objects.end() && !it->second.leave_unchanged) size_for_object(g, it->second);
      out_.push_back(std::move(g));
    } else if (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker) {
      std::size_t index = c - doc::kFirstTextVariableMarker;
      replace(at, after, c, index < env_.variables.size() ? std::string_view(env_.variables[index]) : "");
    } else {
      placeholder(at, c);
    }
  }

  void size_for_object(ShapedGlyph& g, const InlineObjectEntry& e) const {
    if (e.kind == InlineObjectEntry::Kind::kInline) {
      g.advance = e.width;
      // A negative baseline offset hangs the object below the baseline: height 20 and offset -5
      // give a top of 15 and a descent of at least 5.
      double top = e.height + e.baseline_offset;
      g.ascent = std::max(g.ascent, top);
      g.typo_ascent = std::max(g.typo_ascent, top);
      g.cap_height = std::max(g.cap_height, top);
      g.x_height = std::max(g.x_height, top);
      g.descent = std::max(g.descent, -e.baseline_offset);
      if (a_.leading.kind == doc::Leading::Kind::kAuto) g.leading = std::max(g.leading, g.ascent + g.descent);
    } else {
      // An object above the line raises the ascents and leaves the advance alone. Ascent 9,
      // descent 3, height 30 and space 2 give ascent 41 and a leading of at least 44, whatever the
      // leading kind.
      double grow = e.height + e.space_above;
      g.ascent += grow;
      g.typo_ascent += grow;
      g.cap_height += grow;
      g.x_height += grow;
      g.leading = std::max(g.leading, g.ascent + g.descent);
    }
  }

  void apply_aki_and_tsume(std::size_t first) {
    double em = a_.size * a_.h_scale;
    double lead = a_.leading_aki ? std::clamp(*a_.leading_aki, 0.0, 100.0) * em : 0;
    double trail = a_.trailing_aki ? std::clamp(*a_.trailing_aki, 0.0, 100.0) * em : 0;
    double t = std::clamp(a_.tsume, 0.0, 1.0);
    if (lead == 0 && trail == 0 && !(t > 0)) return;
    for (std::size_t k = first; k < out_.size(); ++k) {
      ShapedGlyph& g = out_[k];
      // Glyphs without an advance, such as marks placed over a base, and control characters get no
      // spacing.
      if (!(g.advance > 0) || is_control_char(g.source_char)) continue;
      double left = 0, right = 0;
      if (t > 0 && !utf8::is_white_space(g.source_char) && g.face && resolver_.database) {
        if (auto b = glyph_ink_bounds(*resolver_.database, *g.face, g.glyph_id)) {
          // The side bearings, in text units. Each is held at zero or more and their sum at the
          // advance, so tsume alone cannot make an advance negative.
          left = std::min(std::max(0.0, b->x0 * g.x_scale + g.x_offset), g.advance);
          right = std::min(std::max(0.0, g.advance - g.x_offset - b->x1 * g.x_scale), g.advance - left);
        }
      }
      // With advance 10, ink from 1 to 8, tsume 0.5 and no aki, the bearings are 1 and 2: the
      // glyph moves left by 0.5 and its advance becomes 8.5.
      g.x_offset += lead - left * t;
      g.advance += lead + trail - (left + right) * t;
    }
  }

  void apply_jidori(std::size_t first) {
    if (a_.jidori == 0 || first >= out_.size()) return;
    // One control character, such as a tab, leaves the whole segment unfitted.
    for (std::size_t k = first; k < out_.size(); ++k)
      if (is_control_char(out_[k].source_char)) return;
    double target = a_.size * a_.h_scale * std::min<std::uint32_t>(a_.jidori, 10000);
    double width = 0;
    std::vector<std::size_t> starts;
    for (std::size_t k = first; k < out_.size(); ++k) {
      width += out_[k].advance;
      if (out_[k].cluster_len > 0) starts.push_back(k);
    }
    // Negative when the glyphs are wider than the target, which then draws them together. Three
    // clusters 30 wide with a target of 40 gain 5 after the first and 5 after the second.
    double extra = target - width;
    if (starts.size() == 1) {
      out_[starts[0]].advance += extra;
      out_[starts[0]].x_offset += extra / 2;
    } else if (starts.size() >= 2) {
      // The last glyph of every cluster but the last grows.
      for (std::size_t n = 1; n < starts.size(); ++n) out_[starts[n] - 1].advance += extra / double(starts.size() - 1);
    }
    // Keeps the segment on one line; the last glyph keeps its own rule, so a break may still
    // follow it.
    for (std::size_t k = first; k + 1 < out_.size(); ++k) out_[k].break_after = BreakAfter::kNever;
  }

  const fonts::FontResolver& resolver_;
  std::string_view text_;
  std::uint64_t text_start_ = 0;  // where text_ starts in the story's text
  const doc::CharProps& a_;
  const ShapingContext& ctx_;
  std::uint32_t style_;
  const ShapeEnvironment& env_;
  std::vector<ShapedGlyph>& out_;
  fonts::FontFaceRef primary_;
  // The face of the stretch held back, which flush shapes with.
  fonts::FontFaceRef current_;
  std::string language_;
  bool has_language_ = false;
};

}  // namespace

ShapedGlyph make_marker_glyph(const fonts::FontFaceRef& primary, const doc::CharProps& a, const ShapingContext& ctx,
                              std::uint32_t style, std::uint64_t offset, char32_t marker) {
  ShapedGlyph g;
  g.face = pinned_face(primary);
  SizeAndShift ss = effective_size_and_shift(a, ctx);
  FaceMetrics m;
  // Stands in when there is no face, so that the scale below never divides by zero.
  double upem = 1000;
  if (primary) {
    g.glyph_id = fonts::lookup_glyph_for_char(*primary, U' ');
    m = face_metrics(*primary);
    upem = primary->units_per_em;
  }
  g.cluster_start = offset;
  // The marker's length in UTF-8, so that the glyph accounts for exactly its bytes.
  g.cluster_len = utf8::encode(marker).size();
  g.source_char = marker;
  g.display_char = marker;
  g.size = ss.size;
  g.baseline_shift = ss.baseline_shift;
  // Font units to text units: size 12 in a face of 1000 units gives 0.012, so an ascender of 800
  // becomes 9.6 at a vertical scale of 1.
  double k = ss.size / upem;
  g.x_scale = k * a.h_scale;
  g.y_scale = k * a.v_scale;
  g.ascent = m.ascender * k * a.v_scale;
  g.descent = m.descender * k * a.v_scale;
  g.cap_height = m.cap_height * k * a.v_scale;
  g.x_height = m.x_height * k * a.v_scale;
  g.typo_ascent = m.ascender * k;
  // Automatic leading follows the nominal size, not the effective size the glyph is set at.
  g.leading = a.leading.kind == doc::Leading::Kind::kPoints ? a.leading.value : ctx.auto_leading * a.size;
  g.space_width = m.space_advance * g.x_scale;
  if (a.tate_chu_yoko) g.tcy = TcyPlacement{};
  g.tcy_x_offset = a.tate_chu_yoko_x_offset;
  g.tcy_y_offset = a.tate_chu_yoko_y_offset;
  if (auto l = doc::parse_language(a.language)) g.language = *l;
  g.style = style;
  copy_attribute_flags(a, g);
  return g;
}

// `start` and `end` are byte offsets into `text` and must fall on character boundaries. `text`
// should also hold what precedes `start`, which decides the digit context.
void shape_segment(const fonts::FontResolver& resolver, std::string_view text, std::uint64_t start,
                   std::uint64_t end, const doc::CharProps& attrs, const ShapingContext& context,
                   std::uint32_t style, const ShapeEnvironment& environment, std::vector<ShapedGlyph>& out,
                   std::uint64_t text_start) {
  if (end <= start) return;
  SegmentShaper(resolver, text, text_start, attrs, context, style, environment, out).run(start, end);
}

}  // namespace qw::compose
