// Run shaping: style ranges over character runs, attributes per piece,
// composite-font parts, combining marks joined to the segment before them,
// hidden text, note reference markers, style interning and tate-chu-yoko.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "composite_font_shaping.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "shape_run.hpp"
#include "shape_util.hpp"
#include "text_scans.hpp"

namespace qw::compose {
namespace {

// One piece of a character run with a single resolved attribute set. Offsets are the story's while
// segments are built and the window's once `text_base` is taken off. `run` points into the story's
// run list and is not owned. `base` holds the attributes beneath the run's own format, so note
// markers can be resolved again with a changed format.
struct Segment {
  doc::CharProps attrs;
  const doc::CharRun* run = nullptr;
  std::uint64_t start = 0, end = 0;
  doc::CharProps base;
};

// The two zero-width joiners are named because their direction class is not non-spacing mark. The
// test against 0x300 spares ordinary Latin text the property lookup.
bool is_joining_mark(char32_t c) {
  if (c == 0x200C || c == 0x200D) return true;
  return c >= 0x300 && u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK;
}

// Equal for shaping: ligatures, kerning and the feature list are ignored.
bool equal_for_shaping(const doc::CharProps& a, const doc::CharProps& b) {
  // Every other attribute still counts, so a mark with a different fill or size keeps its own
  // segment.
  doc::CharProps x = a, y = b;
  y.ligatures = x.ligatures;
  y.kerning = x.kerning;
  y.otf_features = x.otf_features;
  return x == y;
}

// Steps back over continuation bytes to the lead byte: for bytes C3 A9 and `end` 2, it goes from 1
// to 0 and decodes U+00E9. At offset 0 it returns 0, which the caller rejects as a control
// character.
char32_t last_char(std::string_view text, std::uint64_t end) {
  std::size_t j = end;
  if (j == 0) return 0;
  --j;
  while (j > 0 && utf8::is_continuation(static_cast<unsigned char>(text[j]))) --j;
  return utf8::decode(text, j);
}

// Step 6: leading combining marks move to the segment before them.
void join_leading_marks(std::vector<Segment>& segs, std::string_view text) {
  for (std::size_t k = 1; k < segs.size(); ++k) {
    Segment& prev = segs[k - 1];
    Segment& cur = segs[k];
    // Marks move only across touching segments, and a segment already emptied by an earlier step
    // takes none.
    if (prev.end != cur.start || prev.end <= prev.start) continue;
    std::uint64_t marks_end = cur.start;
    for (std::size_t i = cur.start; i < cur.end;) {
      char32_t c = utf8::decode(text, i);
      if (!is_joining_mark(c)) break;
      // `decode` has moved `i` past the mark, so this is the offset just after the last mark
      // accepted.
      marks_end = i;
    }
    if (marks_end == cur.start) continue;
    char32_t lc = last_char(text, prev.end);
    // Controls, spaces and note markers cannot carry a mark; note markers are also shaped later
    // with attributes of their own.
    if (lc <= 0x20 || (lc >= 0x7F && lc <= 0x9F) || utf8::is_white_space(lc) || lc == doc::kFootnoteMarker ||
        lc == doc::kEndnoteMarker)
      continue;
    if (!equal_for_shaping(prev.attrs, cur.attrs)) continue;
    // With a two-byte mark, [0,1) and [1,4) become [0,3) and [3,4). The border moves on both
    // sides, so no byte is lost or shaped twice.
    prev.end = marks_end;
    cur.start = marks_end;
  }
  // Emptied segments are dropped only after the loop, which relies on neighbours by index.
  std::erase_if(segs, [](const Segment& s) { return s.end <= s.start; });
}

// Deleted text is hidden whatever its conditions. Conditional text is hidden only when all its
// conditions are; one visible condition is enough to show it.
bool is_hidden(const doc::CharProps& a, const ShapeEnvironment& env) {
  if (a.change == doc::ChangeMark::kDeleted) return true;
  // Without this test, text with no conditions would fall through the loop and count as hidden.
  if (a.conditions.empty()) return false;
  for (const std::string& c : a.conditions)
    if (std::find(env.hidden_conditions.begin(), env.hidden_conditions.end(), c) == env.hidden_conditions.end())
      return false;
  return true;
}

// Emits one space glyph per hidden character instead of shaping it, so each character except a
// line feed still has a glyph carrying its offsets and style.
void shape_hidden(const fonts::FontResolver& resolver, std::string_view text, const Segment& seg,
                  const ShapingContext& ctx, std::uint32_t style, std::vector<ShapedGlyph>& out) {
  const doc::CharProps& a = seg.attrs;
  fonts::FontFaceRef face = fonts::resolve_font_face(resolver, a.font_family, a.font_style);
  SizeAndShift ss = effective_size_and_shift(a, ctx);
  // Without a face the em falls back to 1000 units, which keeps the scale divisions below defined.
  double upem = face ? face->units_per_em : 1000;
  std::uint32_t space = face ? fonts::lookup_glyph_for_char(*face, U' ') : 0;
  double space_advance = face ? fonts::get_glyph_advance(*face, space) : 0;
  std::optional<std::string_view> language = doc::parse_language(a.language);
  FaceRef pinned = pinned_face(face);
  for (std::size_t i = seg.start; i < seg.end;) {
    std::size_t at = i;
    char32_t c = utf8::decode(text, i);
    if (c == 0x0A) continue;
    ShapedGlyph g;
    g.face = pinned;
    g.glyph_id = space;
    g.cluster_start = at;
    g.cluster_len = i - at;
    // The word joiner stands in as the source character, while the real one is kept in
    // `display_char`.
    g.source_char = 0x2060;
    g.display_char = c;
    // Turns font units into points: at size 12, 1000 units per em and horizontal scale 1, the
    // factor is 0.012, so a space 250 units wide measures 3 points.
    g.x_scale = ss.size / upem * a.h_scale;
    g.y_scale = ss.size / upem * a.v_scale;
    g.space_width = space_advance * g.x_scale;
    g.baseline_shift = ss.baseline_shift;
    g.size = ss.size;
    // An empty placement only flags the glyph; `place_tate_chu_yoko` later fills it in or removes
    // it.
    if (a.tate_chu_yoko) g.tcy = TcyPlacement{};
    g.tcy_x_offset = a.tate_chu_yoko_x_offset;
    g.tcy_y_offset = a.tate_chu_yoko_y_offset;
    if (language) g.language = *language;
    g.style = style;
    copy_attribute_flags(a, g);
    out.push_back(std::move(g));
  }
}

struct StyledSet {
  doc::CharProps attrs;
  std::uint32_t style = 0;
  bool fallback = false;
};

// Interning comes first because it also finds out whether the font family is missing, and a
// missing family turns glyph fallback on even when the context leaves it off.
StyledSet styled(GlyphStyleTable& table, const fonts::FontResolver& resolver, const doc::CharProps& attrs,
                 const ShapingContext& ctx) {
  StyledSet s{attrs, intern_glyph_style(table, resolver, attrs), false};
  s.fallback = ctx.glyph_fallback || table.styles[s.style].family_missing;
  return s;
}

// Takes one of three paths: hidden text gets placeholders, a segment without note markers is
// shaped whole, and any other is split around its markers. Glyphs are appended in text order.
void shape_one_segment(const fonts::FontResolver& resolver, const doc::Styles& styles, std::string_view text,
                       std::uint64_t text_start, const Segment& seg, const ShapingContext& ctx,
                       const ShapeEnvironment& env, GlyphStyleTable& table, std::vector<ShapedGlyph>& out) {
  StyledSet main = styled(table, resolver, seg.attrs, ctx);
  ShapingContext main_ctx = ctx;
  main_ctx.glyph_fallback = main.fallback;
  if (is_hidden(seg.attrs, env)) {
    shape_hidden(resolver, text, seg, ctx, main.style, out);
    return;
  }
  std::string_view piece = text.substr(seg.start, seg.end - seg.start);
  static const std::string kFootnote = utf8::encode(doc::kFootnoteMarker);
  static const std::string kEndnote = utf8::encode(doc::kEndnoteMarker);
  // A byte search suffices, since a UTF-8 encoded character cannot match in the middle of another.
  // It spares most segments the format copies below.
  bool has_note = piece.find(kFootnote) != std::string_view::npos || piece.find(kEndnote) != std::string_view::npos;
  if (!has_note) {
    shape_segment(resolver, text, seg.start, seg.end, seg.attrs, main_ctx, main.style, env, out, text_start);
    return;
  }
  // Reference markers take their own attributes, resolved from the
  // segment's base with a changed copy of its run.
  doc::CharFormat foot_run = seg.run ? *seg.run->format : doc::CharFormat{};
  if (env.footnote_reference_style) foot_run.style = *env.footnote_reference_style;
  // When the environment gives no position, the run's own override is cleared too, so the position
  // comes from the style or the base.
  if (env.footnote_reference_position)
    foot_run.over.position = *env.footnote_reference_position;
  else
    foot_run.over.position.reset();
  doc::CharFormat end_run = seg.run ? *seg.run->format : doc::CharFormat{};
  // Endnote markers keep the run's character style and change only the position.
  end_run.over.position = doc::Position::kSuperscript;
  std::optional<StyledSet> foot, endnote;
  // Start of the text not yet shaped. For two letters, a three-byte marker and one letter, the
  // calls cover [0,2), [2,5) and [5,6).
  std::uint64_t stretch = seg.start;
  for (std::size_t i = seg.start; i < seg.end;) {
    std::size_t at = i;
    char32_t c = utf8::decode(text, i);
    if (c != doc::kFootnoteMarker && c != doc::kEndnoteMarker) continue;
    if (at > stretch) shape_segment(resolver, text, stretch, at, seg.attrs, main_ctx, main.style, env, out, text_start);
    std::optional<StyledSet>& set = c == doc::kFootnoteMarker ? foot : endnote;
    const doc::CharFormat& run = c == doc::kFootnoteMarker ? foot_run : end_run;
    // Resolved at the first marker of each kind and reused for later ones in the segment.
    if (!set) set = styled(table, resolver, doc::resolve_char_attrs(styles, seg.base, run), ctx);
    ShapingContext c2 = ctx;
    c2.glyph_fallback = set->fallback;
    shape_segment(resolver, text, at, i, set->attrs, c2, set->style, env, out, text_start);
    stretch = i;
  }
  if (seg.end > stretch) shape_segment(resolver, text, stretch, seg.end, seg.attrs, main_ctx, main.style, env, out, text_start);
}

// Step 8: tate-chu-yoko groups take one em along a vertical line.
void place_tate_chu_yoko(std::vector<ShapedGlyph>& glyphs, bool vertical) {
  // Horizontal text has no such groups: the flags go and the glyphs keep their own advances.
  if (!vertical) {
    for (ShapedGlyph& g : glyphs) g.tcy.reset();
    return;
  }
  for (std::size_t i = 0; i < glyphs.size();) {
    if (!glyphs[i].tcy) {
      ++i;
      continue;
    }
    // A group is an unbroken stretch of flagged glyphs, even if they came from different segments.
    // Its em is the largest size among them.
    std::size_t j = i;
    double em = 0, sum = 0;
    while (j < glyphs.size() && glyphs[j].tcy) {
      em = std::max(em, glyphs[j].size);
      sum += glyphs[j].advance;
      ++j;
    }
    double k = static_cast<double>(j - i);
    // Starting half the total width to the left centres the group across the line.
    double running = -sum / 2;
    for (std::size_t n = i; n < j; ++n) {
      ShapedGlyph& g = glyphs[n];
      double idx = static_cast<double>(n - i);
      // Two glyphs of size 10 and advance 5, without offsets, get line positions 5 and 0, cross
      // positions -5 and 0, and advances of 5 each, so the group takes 10, one em. The old advance
      // and `x_offset` must be read here before they are overwritten below.
      g.tcy = TcyPlacement{g.tcy_y_offset + em / 2 - idx * em / k, g.tcy_x_offset + g.x_offset + running, em};
      running += g.advance;
      g.advance = em / k;
      g.x_offset = 0;
    }
    i = j;
  }
}

// Steps 1 and 2: the style ranges, last one winning. `text` holds the
// story's bytes from `text_base` on, the run among them: the nested and
// GREP styles read the run's bytes alone.
std::vector<OverlaySpan> style_ranges(std::string_view text, std::uint64_t text_base, std::uint64_t start,
                                      std::uint64_t end, const RunOverlays& o) {
  // Order is precedence, since the caller takes the last range that covers a piece: composer
  // ranges, then nested and GREP styles, then the drop cap.
  std::vector<OverlaySpan> ranges(o.composer_ranges.begin(), o.composer_ranges.end());
  const DropCapStyle* dc = o.drop_cap ? &*o.drop_cap : nullptr;
  if ((!o.nested.empty() || !o.grep.empty()) && o.overlay_spans) {
    std::vector<doc::NestedStyle> nested(o.nested.begin(), o.nested.end());
    auto through_one_drop_cap = [](const doc::NestedStyle& n) {
      return n.until.kind == doc::NestedUntil::Kind::kDropcap && n.count == 1 && n.through;
    };
    doc::NestedStyle drop_entry;
    drop_entry.style = dc ? dc->style : std::string{};
    drop_entry.through = true;
    drop_entry.count = 1;
    drop_entry.until.kind = doc::NestedUntil::Kind::kDropcap;
    // A leading nested style that runs through one drop cap is replaced by the drop cap's own
    // style; otherwise an entry is put in front only when the drop cap names a real style.
    if (!nested.empty() && through_one_drop_cap(nested.front()))
      nested.front() = drop_entry;
    else if (!nested.empty() && dc && !dc->style.empty() && dc->style != "[None]")
      nested.insert(nested.begin(), drop_entry);
    // Clamped because the offsets are unsigned: a drop cap ending at 40 with the window starting
    // at 68 gives 0 rather than wrapping round.
    const std::uint64_t drop_cap_end = dc && dc->end > text_base ? dc->end - text_base : 0;
    std::vector<OverlaySpan> spans =
        o.overlay_spans(nested, o.grep, text, start - text_base, end - text_base, drop_cap_end);
    for (OverlaySpan& span : spans) {
      span.start += text_base;
      span.end += text_base;
    }
    ranges.insert(ranges.end(), spans.begin(), spans.end());
  }
  if (dc && dc->style != "[None]" && dc->end > start) ranges.push_back(OverlaySpan{start, dc->end, dc->style});
  return ranges;
}

}  // namespace

// Cuts the range into segments, shapes them in order and then places tate-chu-yoko. The result
// keeps the requested `end` even when the text is shorter, and has no glyphs when nothing is left
// to shape.
ShapedRun shape_text_run(const fonts::FontResolver& resolver, const doc::Styles& styles, const doc::Story& story,
                         std::uint64_t start, std::uint64_t end, const doc::CharProps& paragraph,
                         const ShapingContext& context, const ShapeEnvironment& env, GlyphStyleTable& table,
                         const RunOverlays& overlays) {
  ShapedRun result;
  result.start = start;
  result.end = end;
  const doc::PieceText& story_text = story.text;
  if (end > story_text.size()) end = story_text.size();
  if (end <= start) return result;
  result.glyphs.reserve(end - start);
  // The bytes shaping reads: the run, back to the line feed before it (the
  // digits' context looks back to the paragraph's start) and a few
  // characters on either side (the shaping engine's context, five
  // characters), read in place where they lie in one piece of the text.
  // Offsets into them are the story's less `text_base`.
  constexpr std::uint64_t kContextBytes = 32;
  const std::size_t feed = start == 0 ? doc::PieceText::npos : story_text.rfind('\n', start - 1);
  std::uint64_t text_base = start - std::min(start, kContextBytes);
  // For a run at 100, a line feed at 60 puts the window start at 60, one at 90 leaves it at 68,
  // and none at all moves it to 0.
  if (feed != doc::PieceText::npos) text_base = std::min<std::uint64_t>(text_base, feed);
  else text_base = 0;
  text_base = doc::normalize_offset(story_text, text_base);
  std::uint64_t window_end = std::min<std::uint64_t>(story_text.size(), end + kContextBytes);
  // Extends the window to the end of a character, so that its last one is not cut.
  while (window_end < story_text.size() && utf8::is_continuation(static_cast<unsigned char>(story_text[window_end])))
    ++window_end;
  // Declared at this level because `text` may view it until shaping is done.
  std::string held;
  const std::optional<std::string_view> in_place = story_text.view(text_base, window_end - text_base);
  if (!in_place) held = story_text.substr(text_base, window_end - text_base);
  const std::string_view text = in_place ? *in_place : std::string_view(held);

  std::vector<OverlaySpan> ranges = style_ranges(text, text_base, start, end, overlays);

  // Steps 3 to 5: pieces of the character runs, their attributes and
  // their composite-font parts.
  std::vector<Segment> segs;
  std::uint64_t offset = 0;
  std::vector<std::uint64_t> cuts;
  for (const doc::CharRun& run : story.chars) {
    std::uint64_t rs = offset, re = offset + run.len;
    // Runs carry only lengths, so those outside the range must still advance the offset before
    // being skipped.
    offset = re;
    std::uint64_t a = std::max(rs, start), b = std::min(re, end);
    if (a >= b) continue;
    // Cutting at the overlay borders puts each piece wholly inside or outside a range, so testing
    // its first byte is enough. A run [10,20) under a range [14,30) gives [10,14) and [14,20).
    cuts = overlay_cuts_inside(ranges, a, b);
    cuts.push_back(a);
    cuts.push_back(b);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      std::uint64_t ps = cuts[k], pe = cuts[k + 1];
      const OverlaySpan* over = nullptr;
      // No break on a match: the last covering range wins.
      for (const OverlaySpan& r : ranges)
        if (r.start <= ps && ps < r.end) over = &r;
      // The overlay's style goes between the paragraph and the run, so the run's own format is
      // applied last.
      doc::CharProps base = paragraph;
      if (over) {
        doc::CharFormat named;
        named.style = over->style;
        base = doc::resolve_char_attrs(styles, paragraph, named);
      }
      doc::CharProps attrs = doc::resolve_char_attrs(styles, base, run);
      const doc::CompositeFont* cf = find_composite_font(styles, attrs.font_family);
      if (!cf) {
        segs.push_back(Segment{std::move(attrs), &run, ps, pe, std::move(base)});
        continue;
      }
      const doc::CompositeFontEntry* current = nullptr;
      std::uint64_t part = ps;
      for (std::size_t i = ps; i < pe;) {
        std::size_t at = i;
        // `decode` needs a window offset, while the parts are recorded in story offsets.
        std::size_t local = i - text_base;
        const doc::CompositeFontEntry* e = composite_entry_for_char(*cf, utf8::decode(text, local));
        i = local + text_base;
        if (at == ps) {
          current = e;
          continue;
        }
        // Entries are compared by value as well as by address, so equal entries do not split the
        // text. Null, for a character without an entry, matches only null.
        bool same = e == current || (e && current && *e == *current);
        if (!same) {
          segs.push_back(Segment{apply_composite_entry(attrs, resolver, current), &run, part, at, base});
          part = at;
          current = e;
        }
      }
      segs.push_back(Segment{apply_composite_entry(attrs, resolver, current), &run, part, pe, base});
    }
  }

  // From here on offsets index `text`. They are turned back into story offsets on the finished
  // glyphs, while markers are looked up through the `text_base` passed along.
  for (Segment& seg : segs) {
    seg.start -= text_base;
    seg.end -= text_base;
  }
  join_leading_marks(segs, text);

  for (const Segment& seg : segs)
    shape_one_segment(resolver, styles, text, text_base, seg, context, env, table, result.glyphs);
  for (ShapedGlyph& g : result.glyphs) g.cluster_start += text_base;

  // Runs after all segments are shaped, because a group may cross segment borders.
  place_tate_chu_yoko(result.glyphs, env.vertical);
  return result;
}

// Builds the paint style with its defaults filled in and returns the index of an equal one, or
// appends it. Indices already held by glyphs stay valid because entries are only added.
std::uint32_t intern_glyph_style(GlyphStyleTable& table, const fonts::FontResolver& resolver,
                                 const doc::CharProps& a) {
  GlyphStyle s;
  s.fill = a.fill;
  s.fill_tint = a.fill_tint;
  s.stroke = a.stroke;
  s.stroke_tint = a.stroke_tint;
  s.stroke_weight = a.stroke_weight;
  s.stroke_behind_fill = a.stroke_behind_fill;
  s.underline = a.underline;
  // Colour and tint fall back together: without an underline colour, the underline's own tint is
  // ignored. Strikethrough follows the same rule.
  s.underline_color = a.underline_color.empty() ? a.fill : a.underline_color;
  s.underline_tint = a.underline_color.empty() ? a.fill_tint : a.underline_tint;
  // At size 14 the defaults are an offset of 1.68 and a weight of 1 point.
  s.underline_offset = a.underline_offset ? *a.underline_offset : 0.12 * a.size;
  s.underline_weight = a.underline_weight ? *a.underline_weight : a.size / 14;
  s.strikethrough = a.strikethrough;
  s.strikethrough_color = a.strikethrough_color.empty() ? a.fill : a.strikethrough_color;
  s.strikethrough_tint = a.strikethrough_color.empty() ? a.fill_tint : a.strikethrough_tint;
  // An explicit offset has its sign flipped, so 3 is stored as -3, matching the negative default.
  s.strikethrough_offset = a.strikethrough_offset ? -*a.strikethrough_offset : -0.3 * a.size;
  s.strikethrough_weight = a.strikethrough_weight ? *a.strikethrough_weight : a.size / 14;
  s.skew = a.skew;
  s.size = a.size;
  s.kenten = a.kenten;
  s.kenten_character = a.kenten_character;
  if (!a.ruby.empty()) s.ruby = a.ruby;
  if (!a.xml_tag.empty()) s.xml_tag = a.xml_tag;
  if (!a.conditions.empty()) s.first_condition = a.conditions.front();
  s.warichu = a.warichu;
  s.warichu_lines = a.warichu_lines;
  s.warichu_chars_before_break = a.warichu_chars_before_break;
  s.warichu_chars_after_break = a.warichu_chars_after_break;
  s.warichu_size = a.warichu_size;
  s.warichu_line_spacing = a.warichu_line_spacing;
  s.warichu_alignment = static_cast<std::uint8_t>(a.warichu_alignment);
  s.spaced = std::abs(a.tracking) > 1e-9 || a.kerning.kind == doc::Kerning::Kind::kManual;
  s.inserted = a.change == doc::ChangeMark::kInserted;

  auto it = table.family_missing.find(a.font_family);
  // Each family is looked up once per table. An empty name or a resolver without a database counts
  // as missing, and a name not found is tried again without its font format suffix.
  if (it == table.family_missing.end()) {
    bool missing = true;
    if (!a.font_family.empty() && resolver.database) {
      missing = !fonts::has_font_family(resolver, a.font_family);
      if (missing)
        if (auto bare = fonts::strip_font_format_suffix(a.font_family)) missing = !fonts::has_font_family(resolver, *bare);
    }
    it = table.family_missing.emplace(a.font_family, missing).first;
  }
  s.family_missing = it->second;

  // Searches from the newest entry, as neighbouring text often repeats a recent style.
  for (std::size_t i = table.styles.size(); i-- > 0;)
    if (table.styles[i] == s) return static_cast<std::uint32_t>(i);
  table.styles.push_back(std::move(s));
  return static_cast<std::uint32_t>(table.styles.size() - 1);
}

// Copies the glyph before the break, so the hyphen inherits its face, size, scales and style.
// Without a face the glyph id and advance stay 0.
ShapedGlyph make_hyphen_glyph(const ShapedGlyph& before) {
  ShapedGlyph g = before;
  std::uint32_t hyphen = 0;
  double advance = 0;
  if (before.face) {
    hyphen = fonts::lookup_glyph_for_char(*before.face, U'-');
    // Glyph 0 means the font lacks the character, so U+2010 is tried next.
    if (hyphen == 0) hyphen = fonts::lookup_glyph_for_char(*before.face, 0x2010);
    advance = fonts::get_glyph_advance(*before.face, hyphen);
  }
  g.glyph_id = hyphen;
  g.advance = advance * before.x_scale;
  g.x_offset = 0;
  g.y_offset = 0;
  // The hyphen stands for no source text: after a glyph at 40 of length 1 it sits at 41 with
  // length 0.
  g.cluster_start = before.cluster_start + before.cluster_len;
  g.cluster_len = 0;
  g.source_char = U'-';
  return g;
}

}  // namespace qw::compose
