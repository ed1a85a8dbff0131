// Text frames on slides: composed lines rebuilt as text runs, kept as the
// layout set them (one non-wrapping body per block of lines) or reflowed
// (one wrapping body per frame), with paragraph and run properties.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/glyph_filters.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/fonts/substituted_glyphs.hpp"
#include "qw/geom/path_data.hpp"
#include "writer.hpp"

namespace qw::pptx {

namespace {

// Values DrawingML accepts; PowerPoint refuses a file with any beyond them.
constexpr std::int64_t kMaxSpcPct = 13200000;
constexpr std::int64_t kMaxSpcPts = 158400;
constexpr std::int64_t kMaxMargin = 51206400;
constexpr std::int64_t kMaxSpc = 400000;

char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = s.size() - 1;
  while (i > 0 && utf8::is_continuation(static_cast<unsigned char>(s[i]))) --i;
  return utf8::decode(s, i);
}

bool ends_with_white(std::string_view s) { return !s.empty() && utf8::is_white_space(last_char(s)); }

char32_t first_char(std::string_view s) {
  std::size_t i = 0;
  return s.empty() ? 0 : utf8::decode(s, i);
}

std::int64_t clamp_size(double v) { return std::clamp<std::int64_t>(round_away(v), 100, 400000); }

bool valid_range(std::string_view text, std::uint64_t start, std::uint64_t length) {
  return start + length <= text.size() && utf8::is_boundary(text, start) && utf8::is_boundary(text, start + length);
}

std::u32string lower_full(char32_t c) {
  // The ASCII and Latin-1 cases cover what capitals and small capitals change.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return std::u32string(1, c + 32);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return std::u32string(1, c + 32);
  if (c >= 0x410 && c <= 0x42F) return std::u32string(1, c + 32);
  return std::u32string(1, c);
}

// The value of a decimal digit: Western, Arabic-Indic or Extended
// Arabic-Indic (Persian, Urdu); none for any other character.
std::optional<int> digit_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 0x660 && c <= 0x669) return static_cast<int>(c - 0x660);
  if (c >= 0x6F0 && c <= 0x6F9) return static_cast<int>(c - 0x6F0);
  return std::nullopt;
}

// A digit the font shows in another script's form (a Western digit typed
// in Arabic text, shown Arabic-Indic).
bool same_digit(char32_t shown, char32_t typed) {
  const std::optional<int> a = digit_value(shown);
  return a && a == digit_value(typed);
}

constexpr std::string_view kShownDigitsWarning =
    "digits the page shows in another script's form are written as typed; PowerPoint shows them as its numeral "
    "setting does";

struct Piece {
  std::string text;
  std::optional<compose::GlyphStyle> style;
  compose::FaceRef face;
  double size = 0, offset = 0, x = 0, x_end = 0, natural = 0;
  double stretch = 0;  // the kashidas' width in [x, x_end)
  std::uint32_t style_index = 0;
  bool tab = false;
  bool from_story = false;
  bool rtl = false;
  std::uint64_t start = 0;
};

}  // namespace

namespace {

// Whether the glyph stands for soft hyphens alone.
bool is_soft_hyphen(const compose::ComposedLine& line, const compose::PlacedGlyph& g, std::string_view text) {
  const std::uint64_t start = compose::glyph_text_start(line, g);
  if (g.text_length == 0 || !valid_range(text, start, g.text_length)) return false;
  for (std::size_t i = start; i < start + g.text_length;)
    if (utf8::decode(text, i) != U'\u00AD') return false;
  return true;
}

// The characters of a piece's text that take room: its soft hyphens,
// not drawn, add none to the letter spacing's count.
std::size_t letter_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) n += utf8::decode(text, i) != U'\u00AD' ? 1 : 0;
  return n;
}

bool is_tab_glyph(const compose::ComposedLine& line, const compose::PlacedGlyph& g, std::string_view text) {
  if (!valid_range(text, compose::glyph_text_start(line, g), g.text_length) || g.text_length == 0) return false;
  std::size_t i = compose::glyph_text_start(line, g);
  return utf8::decode(text, i) == U'\t' && i == compose::glyph_text_start(line, g) + g.text_length;
}

// A tatweel without text of its own is a kashida that justification set to
// lengthen a word: width, not a letter.
bool is_kashida(SlideWriter& w, const compose::PlacedGlyph& g, const compose::GlyphFace& face) {
  if (g.text_length != 0 || !face.face) return false;
  const auto shown = char_for_glyph(w.fonts, *face.face, g.glyph_id);
  return shown && *shown == U'\u0640';
}

// The text a drawn glyph's piece shows: the story's own where it holds no
// marker (the capital the font shows, where it shows one for a lower-case
// letter), otherwise the character the glyph draws. False where the glyph
// adds no letter of its own (a glyph of the story piece before it, or a
// kashida): it only widens the piece before it.
bool drawn_piece_text(SlideWriter& w, const compose::ComposedLine& line, const compose::PlacedGlyph& g,
                      const compose::GlyphFace& face, std::string_view text, const std::vector<Piece>& pieces,
                      Piece& p) {
  bool markers = false;
  const bool valid = g.text_length > 0 && valid_range(text, compose::glyph_text_start(line, g), g.text_length);
  if (valid) {
    std::size_t i = compose::glyph_text_start(line, g);
    while (i < compose::glyph_text_start(line, g) + g.text_length) {
      const char32_t c = utf8::decode(text, i);
      if (doc::is_story_marker(c)) markers = true;
    }
  }
  if (valid && !markers) {
    const std::string_view stored = text.substr(compose::glyph_text_start(line, g), g.text_length);
    p.text = std::string(stored);
    if (utf8::count_chars(stored) == 1 && face.face) {
      std::size_t i = 0;
      const char32_t c = utf8::decode(stored, i);
      const auto shown = char_for_glyph(w.fonts, *face.face, g.glyph_id);
      if (shown && *shown != c) {
        const auto own = char_glyph(w.fonts, *face.face, c);
        if ((!own || *own != g.glyph_id) && lower_full(*shown) == lower_full(c)) p.text = utf8::encode(*shown);
        // A digit keeps the character typed, which the reader shows in
        // its own digit shaping; the form the page shows is not kept.
        if (same_digit(*shown, c)) add_warning(w, kShownDigitsWarning);
      }
    }
    p.from_story = true;
    return true;
  }
  if (g.text_length == 0 && !pieces.empty() && pieces.back().from_story && pieces.back().start == compose::glyph_text_start(line, g))
    return false;
  std::optional<char32_t> shown = face.face ? char_for_glyph(w.fonts, *face.face, g.glyph_id) : std::nullopt;
  if ((!shown || fonts::is_private_use(*shown)) && face.face)
    if (const auto source = substituted_char_for_glyph(w.fonts, *face.face, g.glyph_id)) shown = source;
  if (!shown || is_kashida(w, g, face)) return false;
  p.text = utf8::encode(*shown);
  return true;
}

// The width the piece's text takes set plainly in its face.
double natural_width(SlideWriter& w, const compose::PlacedGlyph& g, const compose::GlyphFace& face, const Piece& p) {
  if (!face.face) return 0;
  // Right-to-left letters take the forms their neighbours ask for
  // (initial, medial, final, ligatures): the glyph's own advance is
  // the natural one, not the one of each character's plain form. The
  // cluster's other glyphs add theirs (line_pieces).
  if (p.rtl) return fonts::get_glyph_advance(*face.face, g.glyph_id) * face.scale_x;
  // So do digits shown in another script's form, written as typed.
  if (utf8::count_chars(p.text) == 1) {
    std::size_t i = 0;
    const char32_t c = utf8::decode(p.text, i);
    const auto shown = char_for_glyph(w.fonts, *face.face, g.glyph_id);
    if (shown && *shown != c && same_digit(*shown, c)) return fonts::get_glyph_advance(*face.face, g.glyph_id) * face.scale_x;
  }
  double natural = 0;
  std::size_t i = 0;
  while (i < p.text.size()) {
    const char32_t c = utf8::decode(p.text, i);
    const auto adv = advance_for_char(w.fonts, *face.face, c);
    natural += (adv ? *adv : 0.5 * face.face->units_per_em) * face.scale_x;
  }
  return natural;
}

// The line's pieces: each drawn glyph and tab with its text, style, face
// and place; a glyph that draws nothing widens the piece before it. A
// cluster is one piece on its letter's baseline, whichever of its glyphs
// (a mark set above or below the letter comes first in a right-to-left
// line) carries its text; its glyphs' advances are its natural width. A
// kashida widens the piece before it and adds nothing to its natural
// width: the width it takes is a gap the runs' spacing places. White
// space after the last drawn glyph sets `space`.
std::vector<Piece> line_pieces(SlideWriter& w, const compose::ComposedStory& composition,
                               const compose::ComposedLine& line, const compose::UnpackedGlyphs& glyphs,
                               std::string_view text, bool& space) {
  const std::vector<compose::GlyphStyle>& styles = composition.styles;
  std::optional<std::size_t> anchor;
  for (std::size_t k = glyphs.size(); k-- > 0;)
    if (glyphs[k].drawn || is_tab_glyph(line, glyphs[k], text)) {
      anchor = k;
      break;
    }
  std::vector<Piece> pieces;
  std::string soft_hyphens;  // before the line's first piece
  auto widen = [&](double x_end) {
    if (pieces.empty()) return;
    if (std::isnan(pieces.back().x_end) || x_end > pieces.back().x_end) pieces.back().x_end = x_end;
  };
  const std::vector<double> baselines = compose::cluster_baseline_offsets(line, glyphs);
  // Each glyph's cluster's place: its letter's x (a mark's x holds the
  // offset that sets it on the letter).
  std::vector<double> origins(glyphs.size());
  for (const auto& [from, to] : compose::glyph_clusters(line, std::span(glyphs.data(), glyphs.size()))) {
    std::size_t letter = from;
    while (letter < to && !(glyphs[letter].advance > 0)) ++letter;
    for (std::size_t k = from; k < to; ++k) origins[k] = glyphs[letter < to ? letter : from].x;
  }
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const compose::PlacedGlyph& g = glyphs[k];
    const compose::GlyphFace& face = compose::glyph_face(composition.faces, g);
    const double x_end = k + 1 < glyphs.size() ? origins[k + 1] : g.x + g.advance;
    const bool tab = is_tab_glyph(line, g, text);
    if (!tab && !g.drawn && is_soft_hyphen(line, g, text) && !(anchor && k > *anchor)) {
      // Not drawn where the line does not break at it, but typed: the
      // slide keeps it (for the reader to break the word there), with the
      // letters before it, or the ones after it at the line's start.
      (pieces.empty() ? soft_hyphens : pieces.back().text) += "\u00AD";
      continue;
    }
    if (!tab && !g.drawn) {
      if (anchor && k > *anchor) {
        if (g.text_length > 0 && valid_range(text, compose::glyph_text_start(line, g), g.text_length)) {
          std::size_t i = compose::glyph_text_start(line, g);
          while (i < compose::glyph_text_start(line, g) + g.text_length)
            if (utf8::is_white_space(utf8::decode(text, i))) space = true;
        }
      } else {
        widen(x_end);
      }
      continue;
    }
    Piece p;
    p.tab = tab;
    p.rtl = g.rtl;
    p.start = compose::glyph_text_start(line, g);
    if (tab) {
      p.text = "\t";
    } else {
      if (!drawn_piece_text(w, line, g, face, text, pieces, p)) {
        if (!pieces.empty() && pieces.back().rtl && g.rtl && face.face) {
          if (is_kashida(w, g, face))
            pieces.back().stretch += x_end - g.x;
          else
            pieces.back().natural += fonts::get_glyph_advance(*face.face, g.glyph_id) * face.scale_x;
        }
        widen(x_end);
        continue;
      }
      p.natural = natural_width(w, g, face, p);
    }
    if (g.style < styles.size()) p.style = styles[g.style];
    p.face = face.face;
    p.size = face.face ? face.scale_x * face.face->units_per_em : 0;
    p.offset = baselines[k];
    p.x = origins[k];
    p.x_end = x_end;
    p.style_index = g.style;
    if (!tab) p.text.insert(0, std::exchange(soft_hyphens, {}));
    pieces.push_back(std::move(p));
  }
  return pieces;
}

// Whether a space after the line's last character belongs to it.
bool space_after_line(const compose::ComposedLine& line, const compose::UnpackedGlyphs& glyphs, std::string_view text) {
  std::uint64_t e = line.end;
  bool any = false;
  for (const auto& g : glyphs)
    if (g.text_length > 0) {
      e = any ? std::max(e, compose::glyph_text_start(line, g) + g.text_length) : compose::glyph_text_start(line, g) + g.text_length;
      any = true;
    }
  if (e < text.size() && utf8::is_boundary(text, e) && !line.last_line) {
    std::size_t i = e;
    const char32_t c = utf8::decode(text, i);
    if (utf8::is_white_space(c) && c != '\n' && c != '\r') return true;
  }
  return false;
}

// The pieces joined into runs where one run's letter spacing places them
// as they were set, with the tab stops of the line's tabs.
void join_pieces(const std::vector<Piece>& pieces, LineRecord& rec) {
  double running = pieces.empty() ? 0 : pieces.front().x;
  for (const Piece& p : pieces) {
    if (p.tab) {
      rec.tab_stops.push_back(p.x_end);
      rec.runs.push_back({"\t", p.style, p.face, p.size, p.offset, 0, p.style_index, false, p.start});
      running = p.x_end;
      continue;
    }
    const double n = std::max<double>(1, static_cast<double>(letter_count(p.text)));
    if (!rec.runs.empty()) {
      TextRun& last = rec.runs.back();
      const bool alike = (last.text.empty() || last.text.back() != '\t') && last.style_index == p.style_index &&
                         last.face && p.face && last.face->id == p.face->id && std::abs(last.size - p.size) < 0.005 &&
                         last.rtl == p.rtl;
      const bool same = alike && std::abs(last.baseline_offset - p.offset) < 0.01;
      const bool placed = std::abs(p.natural + running + last.spacing * n - p.x_end) <= 0.3;
      // Right-to-left letters within a word stay one run wherever the
      // font's joining and kerning moved them: runs part between words.
      // The run's letters come in from its left end, so a piece's text
      // ends where the run's text so far begins.
      // Where the reader sets them, the run's letters stand at their
      // natural widths with the run's spacing: what the layout set wider
      // (a kashida) or narrower is a gap the next run's spacing takes up.
      // A right-to-left run spaced apart (a space that takes up a gap)
      // takes no letters: its spacing would open them too.
      const bool in_word = p.rtl && !last.text.empty() && !utf8::is_white_space(last_char(p.text)) && !utf8::is_white_space(first_char(last.text));
      const bool spaced = p.rtl && std::abs(last.spacing) >= 0.05;
      // So do letters of one style that the font set off the baseline
      // within a word (a Nastaliq cascade), on the offset nearest the
      // line's baseline: the reader's shaping sets them so again, where a
      // shift of their own would part them from the word and state them
      // larger.
      if ((same && placed && !spaced) || (alike && in_word)) {
        if (std::abs(p.offset) < std::abs(last.baseline_offset)) last.baseline_offset = p.offset;
        last.text = p.rtl ? p.text + last.text : last.text + p.text;
        last.start = std::min(last.start, p.start);
        running += last.spacing * n + p.natural;
        continue;
      }
    }
    double spacing = std::round((p.x_end - p.stretch - running - p.natural) / n * 100) / 100;
    spacing = std::isfinite(spacing) ? std::clamp(spacing, -100.0, 100.0) : 0;
    rec.runs.push_back({p.text, p.style, p.face, p.size, p.offset, spacing, p.style_index, p.rtl, p.start});
    running += spacing * n + p.natural;
  }
}

}  // namespace

LineRecord build_line_record(SlideWriter& w, const compose::ComposedStory& composition,
                             const compose::ComposedLine& line, std::string_view text) {
  LineRecord rec;
  const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
  const std::vector<Piece> pieces = line_pieces(w, composition, line, glyphs, text, rec.space);
  if (space_after_line(line, glyphs, text)) rec.space = true;
  join_pieces(pieces, rec);
  // The runs stand in visual order; the slide holds them in the order of
  // their text, for the reader to set right-to-left text from right to left.
  if (std::ranges::any_of(rec.runs, &TextRun::rtl)) std::ranges::stable_sort(rec.runs, {}, &TextRun::start);
  rec.x0 = pieces.empty() ? line.x0 : pieces.front().x;
  rec.x1 = pieces.empty() ? line.x0 : pieces.back().x_end;
  rec.baseline = line.baseline;
  rec.descent = line.descent;
  rec.leading = line.leading;
  rec.paragraph = line.paragraph;
  rec.paragraph_end = line.last_line;
  double size = 0;
  for (const Piece& p : pieces) size = std::max(size, p.size);
  rec.size = size > 0 ? size : std::max(line.ascent + line.descent, 1.0) / 1.2;
  return rec;
}

namespace {

// The first `n` records that belong to `paragraph`, in order.
std::vector<const LineRecord*> records_of_paragraph(const std::vector<LineRecord>& records, std::size_t n,
                                                    std::uint64_t paragraph) {
  std::vector<const LineRecord*> out;
  for (std::size_t k = 0; k < n; ++k)
    if (records[k].paragraph == paragraph) out.push_back(&records[k]);
  return out;
}

// The positive steps between the baselines of consecutive lines.
std::vector<double> baseline_steps(const std::vector<const LineRecord*>& lines) {
  std::vector<double> out;
  for (std::size_t k = 1; k < lines.size(); ++k)
    if (const double step = lines[k]->baseline - lines[k - 1]->baseline; step > 0) out.push_back(step);
  return out;
}

}  // namespace

double paragraph_leading(const std::vector<LineRecord>& records, std::size_t n, std::size_t i) {
  if (i >= n) return 12;
  std::vector<double> steps = baseline_steps(records_of_paragraph(records, n, records[i].paragraph));
  if (!steps.empty()) {
    std::ranges::sort(steps);
    return steps[steps.size() / 2];
  }
  return records[i].leading > 0 ? records[i].leading : records[i].size * 1.2;
}

std::string write_run_properties(SlideWriter& w, const TextRun* run, std::string_view tag, double size, double s,
                                 double opacity) {
  if (!run) return fmt::format(R"(<{} lang="en-US" sz="{}" dirty="0"/>)", tag, clamp_size(size * s * 100));
  const bool shifted = std::abs(run->baseline_offset) > 0.01 && run->size > 0;
  const double stated = shifted ? 1.5 * size : size;
  std::string out = fmt::format(R"(<{} lang="en-US" sz="{}")", tag, clamp_size(stated * s * 100));
  const RunFont font = run->face ? typeface_for_face(w.fonts, run->face) : RunFont{"Arial", false, false};
  if (font.bold) out += R"( b="1")";
  if (font.italic || (run->style && std::abs(run->style->skew) > 0.01)) out += R"( i="1")";
  if (run->style) {
    if (run->style->underline) out += R"( u="sng")";
    if (run->style->strikethrough) out += R"( strike="sngStrike")";
  }
  out += R"( kern="400000")";
  if (tag == "a:rPr")
    if (const auto sp = std::clamp<std::int64_t>(round_away(run->spacing * s * 100), -kMaxSpc, kMaxSpc); sp != 0)
      out += fmt::format(R"( spc="{}")", sp);
  if (shifted) {
    const double ratio = -run->baseline_offset / stated * 100000;
    out += fmt::format(R"( baseline="{}")",
                       std::isfinite(ratio) ? std::clamp<std::int64_t>(round_away(ratio), -100000000, 100000000) : 0);
  }
  out += R"( dirty="0">)";
  if (run->style) {
    const compose::GlyphStyle& st = *run->style;
    if (st.stroke != "[None]" && st.stroke_weight > 0)
      if (auto c = swatch_srgb_clr(w, st.stroke, st.stroke_tint, opacity))
        out += fmt::format(R"(<a:ln w="{}"><a:solidFill>{}</a:solidFill></a:ln>)", line_width(st.stroke_weight * s), *c);
    if (auto c = swatch_srgb_clr(w, st.fill, st.fill_tint, opacity))
      out += fmt::format("<a:solidFill>{}</a:solidFill>", *c);
    else
      out += "<a:noFill/>";
  }
  const std::string face = escape_pptx_text(font.typeface);
  out += fmt::format(R"(<a:latin typeface="{0}"/><a:ea typeface="{0}"/><a:cs typeface="{0}"/></{1}>)", face, tag);
  return out;
}

namespace {

// The lines of one paragraph within a box: records `first` to `last`.
struct ParagraphLines {
  std::size_t first = 0, last = 0;
  std::size_t count() const { return last - first + 1; }
};

// The paragraph that starts at record `i`: up to its end or the box's.
ParagraphLines paragraph_from(const std::vector<LineRecord>& recs, std::size_t i) {
  std::size_t end = i;
  while (end + 1 < recs.size() && recs[end].paragraph == recs[end + 1].paragraph && !recs[end].paragraph_end) ++end;
  return {i, end};
}

// The alignment the lines show within the box: "l", "ctr", "r" or "just".
std::string_view paragraph_alignment(const LineBox& box, ParagraphLines p) {
  const auto& recs = box.lines;
  bool any_gap = false, centred = true, right = true;
  std::size_t left_gaps = 0;
  for (std::size_t k = p.first; k <= p.last; ++k) {
    const double gl = recs[k].x0 - box.left, gr = box.right - recs[k].x1;
    if (gl > 1 || gr > 1) any_gap = true;
    if (!(std::abs(gl - gr) < 0.75)) centred = false;
    if (!(gr < 0.75)) right = false;
    if (gl > 1) ++left_gaps;
  }
  if (recs[p.first].right_to_left) {
    // Lines set from the right: flush right, or justified when every
    // line but the last fills the box (the last one then stands at the
    // right, where the reader starts it).
    bool filled = true;
    for (std::size_t k = p.first; k < p.last; ++k) filled = filled && recs[k].x0 - box.left <= 1;
    if (centred && left_gaps > 0) return "ctr";
    if (right) return p.count() > 1 && filled ? "just" : "r";
    return "l";
  }
  if (!any_gap) return "l";
  if (centred && left_gaps > 0) return "ctr";
  if (right && (left_gaps > 1 || (p.count() == 1 && left_gaps == 1))) return "r";
  return "l";
}

// The paragraph's tab stops, each once, from the box's origin.
std::string write_tab_list(const std::vector<LineRecord>& recs, ParagraphLines p, double origin, double s) {
  std::vector<double> tabs;
  for (std::size_t k = p.first; k <= p.last; ++k)
    tabs.insert(tabs.end(), recs[k].tab_stops.begin(), recs[k].tab_stops.end());
  std::ranges::sort(tabs);
  std::vector<double> kept;
  for (double t : tabs)
    if (kept.empty() || std::abs(t - kept.back()) > 0.01) kept.push_back(t);
  if (kept.empty()) return {};
  std::string out = "<a:tabLst>";
  for (double t : kept) out += fmt::format(R"(<a:tab pos="{}" algn="l"/>)", to_emu((t - origin) * s));
  return out + "</a:tabLst>";
}

// Where the paragraph before ends: its leading and last baseline.
struct PreviousParagraph {
  double leading = 0, baseline = 0;
};

// The paragraph's properties: alignment, direction, margins, line and
// space before, tabs.
std::string write_paragraph_properties(const LineBox& box, ParagraphLines p, std::string_view algn, double leading,
                                       const std::optional<PreviousParagraph>& previous, double origin, double s) {
  const auto& recs = box.lines;
  const LineRecord& first = recs[p.first];
  std::string ppr = fmt::format(R"(<a:pPr algn="{}")", algn);
  // A left-to-right paragraph says so after a right-to-left one: a
  // reader carries the direction of the paragraph before on.
  if (first.right_to_left)
    ppr += R"( rtl="1")";
  else if (std::ranges::any_of(recs, &LineRecord::right_to_left))
    ppr += R"( rtl="0")";
  if (algn == "l" && !first.right_to_left) {
    const std::size_t count = p.count();
    const double m = recs[count > 1 ? p.first + 1 : p.first].x0 - origin;
    if (std::abs(m) > 0.005) ppr += fmt::format(R"( marL="{}")", std::clamp<std::int64_t>(to_emu(m * s), 0, kMaxMargin));
    const double d = count > 1 ? first.x0 - recs[p.first + 1].x0 : 0;
    if (std::abs(d) > 0.005)
      ppr += fmt::format(R"( indent="{}")", std::clamp<std::int64_t>(to_emu(d * s), -kMaxMargin, kMaxMargin));
  }
  ppr += '>';
  const double pct = leading / (first.size * 1.2) * 100000;
  ppr += fmt::format(R"(<a:lnSpc><a:spcPct val="{}"/></a:lnSpc>)",
                     std::isfinite(pct) ? std::clamp<std::int64_t>(round_away(pct), 0, kMaxSpcPct) : 0);
  if (previous) {
    const double g = first.baseline - previous->baseline - (0.75 * leading + 0.25 * previous->leading);
    if (g > 0.005)
      ppr += fmt::format(R"(<a:spcBef><a:spcPts val="{}"/></a:spcBef>)",
                         std::clamp<std::int64_t>(round_away(g * s * 100), 0, kMaxSpcPts));
  }
  ppr += write_tab_list(recs, p, origin, s);
  return ppr + "</a:pPr>";
}

// The paragraph's lines as runs, each line after the first behind a break.
std::string write_paragraph_lines(SlideWriter& w, const std::vector<LineRecord>& recs, ParagraphLines p,
                                  std::string_view algn, double s, double opacity) {
  std::string out;
  for (std::size_t k = p.first; k <= p.last; ++k) {
    const LineRecord& rec = recs[k];
    if (k != p.first)
      out += "<a:br>" + write_run_properties(w, rec.runs.empty() ? nullptr : &rec.runs.front(), "a:rPr", rec.size, s,
                                             opacity) +
             "</a:br>";
    for (std::size_t r = 0; r < rec.runs.size(); ++r) {
      const TextRun& run = rec.runs[r];
      // The space a line wrapped at stays where it moves no line: at
      // the end of lines set from the left, and of any right-to-left
      // line (whose end is its left).
      const bool space = r + 1 == rec.runs.size() && rec.space && (algn == "l" || rec.right_to_left) &&
                         !ends_with_white(run.text);
      // A justified right-to-left line is spread by the reader: letter
      // spacing on its runs as well (which LibreOffice then lays out
      // as one word) would spread it twice.
      TextRun spread = run;
      if (algn == "just" && rec.right_to_left) spread.spacing = 0;
      out += fmt::format("<a:r>{}<a:t>{}{}</a:t></a:r>", write_run_properties(w, &spread, "a:rPr", run.size, s, opacity),
                         escape_pptx_text(run.text), space ? " " : "");
    }
  }
  const LineRecord& last = recs[p.last];
  return out + write_run_properties(w, last.runs.empty() ? nullptr : &last.runs.back(), "a:endParaRPr", last.size, s,
                                    opacity);
}

}  // namespace

std::string write_fixed_paragraphs(SlideWriter& w, const LineBox& box, double origin, double s, double opacity) {
  const auto& recs = box.lines;
  std::string out;
  std::optional<PreviousParagraph> previous;
  for (std::size_t i = 0; i < recs.size();) {
    const ParagraphLines p = paragraph_from(recs, i);
    double l = paragraph_leading(recs, recs.size(), i);
    // A one-line paragraph closer to the one before than its leading
    // takes the leading that gap leaves it.
    if (previous && p.count() == 1) {
      const double gap = recs[i].baseline - previous->baseline;
      if (0.75 * l + 0.25 * previous->leading > gap)
        l = std::max((gap - 0.25 * previous->leading) / 0.75, 0.2 * recs[i].size);
    }
    const std::string_view algn = paragraph_alignment(box, p);
    out += "<a:p>" + write_paragraph_properties(box, p, algn, l, previous, origin, s) +
           write_paragraph_lines(w, recs, p, algn, s, opacity) + "</a:p>";
    previous = PreviousParagraph{l, recs[p.last].baseline};
    i = p.last + 1;
  }
  return out;
}

namespace {

std::vector<LineBox> group_lines_into_boxes(SlideWriter& w, const compose::ComposedStory& composition,
                                            const compose::ComposedFrame& frame, std::string_view text,
                                            const std::vector<std::size_t>& skipped) {
  std::vector<LineBox> boxes;
  const compose::ComposedLine* previous = nullptr;
  for (std::size_t k = 0; k < frame.lines.size(); ++k) {
    if (std::ranges::find(skipped, k) != skipped.end()) {
      previous = nullptr;
      continue;
    }
    const compose::ComposedLine& line = frame.lines[k];
    LineRecord rec = build_line_record(w, composition, line, text);
    const bool joins = previous && previous->column == line.column && std::abs(previous->x0 - line.x0) < 0.5 &&
                       std::abs(previous->x1 - line.x1) < 0.5 && line.baseline > previous->baseline &&
                       line.baseline - previous->baseline <
                           2.5 * std::max({previous->leading, line.leading, rec.size});
    if (!joins || boxes.empty()) boxes.push_back({{}, line.x0, line.x1});
    boxes.back().lines.push_back(std::move(rec));
    previous = &line;
  }
  return boxes;
}

}  // namespace

void mark_right_to_left_lines(SlideWriter& w, const doc::Story& story, std::span<LineBox> boxes) {
  std::map<std::uint64_t, bool> rtl;
  for (LineBox& box : boxes)
    for (LineRecord& rec : box.lines) {
      auto [it, added] = rtl.try_emplace(rec.paragraph, false);
      if (added) {
        const doc::ParaFormat format =
            rec.paragraph < story.paras.size() ? story.paras[rec.paragraph] : doc::default_para_format();
        it->second = doc::resolve_paragraph_attrs(*w.doc.styles, format).para.direction ==
                     doc::TextDirection::kRightToLeft;
      }
      rec.right_to_left = it->second;
    }
}

namespace {

Box line_box_bounds(const LineBox& box) {
  const double left = box.left, right = std::max(box.right, box.left + 1);
  if (box.lines.empty()) return {left, 0, right, 1};
  const double top = box.lines.front().baseline - 0.75 * paragraph_leading(box.lines, box.lines.size(), 0);
  const double bottom = std::max(top + 1, box.lines.back().baseline + box.lines.back().descent);
  return {left, top, right, bottom};
}

std::string write_fixed_text_body(SlideWriter& w, const LineBox& box, const Box& bounds, const Box& insets, double s,
                                  double opacity) {
  auto inset = [&](double v) { return std::isfinite(v * s) ? std::max<std::int64_t>(to_emu(v * s), 0) : 0; };
  return fmt::format(
      R"(<p:txBody><a:bodyPr wrap="none" lIns="{}" tIns="{}" rIns="{}" bIns="{}" rtlCol="0" anchor="t"><a:noAutofit/></a:bodyPr><a:lstStyle/>{}</p:txBody>)",
      inset(insets.x0), inset(insets.y0), inset(insets.x1), inset(insets.y1),
      write_fixed_paragraphs(w, box, bounds.x0, s, opacity));
}

void write_text_box_shape(SlideWriter& w, const LineBox& box, const Transform& m, std::string_view name, double s,
                          double opacity) {
  const Box b = line_box_bounds(box);
  const auto placement = placement_from_transform(b, m);
  if (!placement) return;
  const std::string body = write_fixed_text_body(w, box, b, Box{}, s, opacity);
  const std::uint32_t id = take_id(w);
  w.out += fmt::format(
      R"(<p:sp><p:nvSpPr><p:cNvPr id="{}" name="{} {}"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr>{}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>{}</p:sp>)",
      id, name, id, write_xfrm(*placement), body);
}

void write_paragraph_shading(SlideWriter& w, const std::vector<compose::ColorRect>& rects, const Transform& m,
                             double opacity) {
  for (const auto& r : rects) {
    if (!r.behind) continue;
    const auto c = swatch_srgb_clr(w, r.color, r.tint, opacity);
    if (!c) continue;
    const auto placement = placement_from_transform(r.rect, m);
    if (!placement) continue;
    write_filled_rect_shape(w, *placement, fmt::format("<a:solidFill>{}</a:solidFill>", *c), "Paragraph Shading");
  }
}

void write_anchored_objects(SlideWriter& w, StoryId story_id, const std::vector<compose::AnchorPlacement>& anchors,
                            const Transform& t, double opacity) {
  const doc::Story* story = doc::story_by_id(w.doc, story_id);
  if (!story) return;
  for (const auto& a : anchors) {
    if (a.object >= story->extras->objects.size()) continue;
    const doc::Item item = story->extras->objects[a.object]->item;
    const Point at = t.apply({a.x, a.y});
    write_item(w, item, Transform{t.a, t.b, t.c, t.d, at.x, at.y}, opacity);
  }
}

struct TextScale {
  double s = 1;
  bool skewed = false;
};

TextScale text_scale(const Transform& m) {
  const double theta = std::atan2(m.b, m.a), sx = std::hypot(m.a, m.b);
  const double e = m.d * std::cos(theta) - m.c * std::sin(theta);
  const bool skewed = std::abs(e) > 1e-12 && std::abs((m.c * std::cos(theta) + m.d * std::sin(theta)) / e) > 1e-6;
  if (skewed || !std::isfinite(sx) || !std::isfinite(e)) return {1, true};
  return {std::sqrt(std::abs(sx * e)), false};
}

// The text body's properties: insets, columns, direction and anchor.
std::string reflow_body_properties(const doc::TextFrameOptions& o, const compose::ComposedFrame& frame, double s,
                                   bool vertical) {
  std::string body = fmt::format(R"(<p:txBody><a:bodyPr wrap="square" lIns="{}" tIns="{}" rIns="{}" bIns="{}" rtlCol="0")",
                                 to_emu_len(o.inset.left * s), to_emu_len(o.inset.top * s), to_emu_len(o.inset.right * s),
                                 to_emu_len(o.inset.bottom * s));
  const std::size_t columns = std::max<std::size_t>(frame.columns.size(), 1);
  if (columns > 1)
    body += fmt::format(R"( numCol="{}" spcCol="{}")", std::min<std::size_t>(columns, 16), to_emu_len(o.gutter * s));
  if (vertical) body += R"( vert="eaVert")";
  const std::string_view anchor = o.vertical_justification == doc::VerticalJustification::kCenter   ? "ctr"
                                  : o.vertical_justification == doc::VerticalJustification::kBottom  ? "b"
                                  : o.vertical_justification == doc::VerticalJustification::kJustify ? "just"
                                                                                                     : "t";
  body += fmt::format(R"( anchor="{}"><a:noAutofit/></a:bodyPr><a:lstStyle/>)", anchor);
  return body;
}

// A paragraph's properties: alignment, direction, indents, the line
// spacing its lines (`lines`) were set at, and the space around it (none
// before the frame's first).
std::string reflow_paragraph_properties(const doc::ParaProps& p, double font_size,
                                        const std::vector<const compose::ComposedLine*>& lines, double s, bool first) {
  std::string_view algn = "l";
  switch (p.align) {
    case doc::Align::kCenter: algn = "ctr"; break;
    case doc::Align::kRight: algn = "r"; break;
    case doc::Align::kLeftJustified:
    case doc::Align::kCenterJustified:
    case doc::Align::kRightJustified: algn = "just"; break;
    case doc::Align::kFullyJustified: algn = "dist"; break;
    default: break;
  }
  std::string ppr = fmt::format(R"(<a:pPr algn="{}")", algn);
  if (p.direction == doc::TextDirection::kRightToLeft) ppr += R"( rtl="1")";
  if (std::abs(p.left_indent) > 0.005)
    ppr += fmt::format(R"( marL="{}")", std::clamp<std::int64_t>(to_emu(p.left_indent * s), 0, kMaxMargin));
  if (std::abs(p.right_indent) > 0.005)
    ppr += fmt::format(R"( marR="{}")", std::clamp<std::int64_t>(to_emu(p.right_indent * s), 0, kMaxMargin));
  if (std::abs(p.first_line_indent) > 0.005)
    ppr += fmt::format(R"( indent="{}")", std::clamp<std::int64_t>(to_emu(p.first_line_indent * s), -kMaxMargin, kMaxMargin));
  ppr += '>';
  const double z = std::max(font_size, 1.0);
  double l = 0;
  for (std::size_t k = 1; k < lines.size() && l == 0; ++k)
    if (lines[k]->baseline - lines[k - 1]->baseline > 0) l = lines[k]->baseline - lines[k - 1]->baseline;
  if (l == 0) l = lines.empty() ? p.auto_leading * z : std::max(lines.front()->leading, 1.0);
  const double pct = l / (z * 1.2) * 100000;
  ppr += fmt::format(R"(<a:lnSpc><a:spcPct val="{}"/></a:lnSpc>)",
                     std::isfinite(pct) ? std::clamp<std::int64_t>(round_away(pct), 0, kMaxSpcPct) : 0);
  if (p.space_before > 0 && !first)
    ppr += fmt::format(R"(<a:spcBef><a:spcPts val="{}"/></a:spcBef>)",
                       std::clamp<std::int64_t>(round_away(p.space_before * s * 100), 0, kMaxSpcPts));
  if (p.space_after > 0)
    ppr += fmt::format(R"(<a:spcAft><a:spcPts val="{}"/></a:spcAft>)",
                       std::clamp<std::int64_t>(round_away(p.space_after * s * 100), 0, kMaxSpcPts));
  ppr += "</a:pPr>";
  return ppr;
}

// A line's runs, those of one style and face joined, with the hyphen of a
// hyphenated line taken off and the space after it kept. `last_size` is
// the size of the line's last run.
std::string reflow_line_runs(SlideWriter& w, const compose::ComposedStory& composition,
                             const compose::ComposedLine* line, std::string_view text, double s, double opacity,
                             double& last_size) {
  std::string out;
  const LineRecord rec = build_line_record(w, composition, *line, text);
  std::vector<TextRun> joined;
  for (const TextRun& run : rec.runs) {
    if (!joined.empty()) {
      TextRun& prev = joined.back();
      if (prev.style_index == run.style_index && prev.face && run.face && prev.face->id == run.face->id &&
          std::abs(prev.size - run.size) < 0.005 && std::abs(prev.baseline_offset - run.baseline_offset) < 0.01) {
        prev.text += run.text;
        continue;
      }
    }
    joined.push_back(run);
  }
  if (!joined.empty()) {
    std::string& t_last = joined.back().text;
    if (line->hyphenated) {
      if (t_last.ends_with("-"))
        t_last.pop_back();
      else if (t_last.ends_with("\u2010"))
        t_last.resize(t_last.size() - 3);
    }
    if (rec.space && !ends_with_white(t_last)) t_last += ' ';
  }
  for (const TextRun& run : joined) {
    out += fmt::format("<a:r>{}<a:t>{}</a:t></a:r>", write_run_properties(w, &run, "a:rPr", run.size, s, opacity),
                       escape_pptx_text(run.text));
    last_size = run.size;
  }
  return out;
}

// The frame's composed lines of paragraph `paragraph`, in order.
std::vector<const compose::ComposedLine*> lines_of_paragraph(const compose::ComposedFrame& frame,
                                                             std::size_t paragraph) {
  std::vector<const compose::ComposedLine*> out;
  for (const auto& line : frame.lines)
    if (line.paragraph == paragraph) out.push_back(&line);
  return out;
}

void write_reflow_text_body(SlideWriter& w, const doc::Item& item, const doc::TextFrame& tf,
                            const compose::ComposedFrame& frame, const compose::ComposedStory& composition,
                            std::string_view text, const Transform& t, double opacity, bool vertical) {
  const doc::Story* story = doc::story_by_id(w.doc, tf.story);
  if (!story) {
    write_shape(w, item, t, std::nullopt, opacity);
    return;
  }
  const double s = text_scale(t.then(w.to_slide)).s;
  const doc::TextFrameOptions& o = tf.options;
  std::string body = reflow_body_properties(o, frame, s, vertical);
  const auto ranges = doc::story_paragraph_ranges(*story);
  bool first = true;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto [start, end] = ranges[i];
    if (!(end >= frame.text_start && start < std::max(frame.text_end, frame.text_start + 1))) continue;
    if (i >= story->paras.size()) continue;
    const auto resolved = doc::resolve_paragraph_attrs(*w.doc.styles, story->paras[i]);
    const doc::ParaProps& p = resolved.para;
    const std::vector<const compose::ComposedLine*> lines = lines_of_paragraph(frame, i);
    body += "<a:p>" + reflow_paragraph_properties(p, resolved.chars.size, lines, s, first);
    double last_size = 0;
    for (const compose::ComposedLine* line : lines) body += reflow_line_runs(w, composition, line, text, s, opacity, last_size);
    const double endz = last_size > 0 ? last_size : std::max(resolved.chars.size, 1.0);
    body += fmt::format(R"(<a:endParaRPr lang="en-US" sz="{}" dirty="0"/></a:p>)", clamp_size(endz * s * 100));
    first = false;
  }
  body += "</p:txBody>";
  write_shape(w, item, t, body, opacity);
}

}  // namespace

void write_text_frame(SlideWriter& w, const doc::Item& item, const doc::TextFrame& tf, const Transform& t,
                      double opacity) {
  const compose::ComposedStoryRef composed = compose::compose_story_cached(w.compose, w.doc, tf.story, w.page_override);
  const compose::ComposedFrame* frame = nullptr;
  for (const auto& f : composed->frames)
    if (f.frame_id == item.id.value) frame = &f;
  if (!frame) {
    write_shape(w, item, t, std::nullopt, opacity);
    return;
  }
  const doc::Story* story = doc::story_by_id(w.doc, tf.story);
  const std::string text = story ? story->text : std::string();
  if (story && std::ranges::any_of(story->paras, [&](const doc::ParaFormat& p) {
        const doc::ParaProps para = doc::resolve_paragraph_attrs(*w.doc.styles, p).para;
        return para.rule_above.on || para.rule_below.on;
      }))
    add_warning(w, "paragraph rules are left out (PowerPoint has no rules above or below paragraphs)");
  bool vertical = false;
  if (story && story->vertical && !tf.options->path) {
    add_warning(w, "vertical text frames are exported with PowerPoint's vertical text (line breaks may differ)");
    vertical = true;
  }
  const Transform m = t.then(w.to_slide);
  if (vertical || w.options.line_breaks == LineBreaks::kReflow) {
    write_reflow_text_body(w, item, tf, *frame, *composed, text, t, opacity, vertical);
    return;
  }
  const TextScale scale = text_scale(m);
  if (scale.skewed) {
    add_warning(w, "skewed text frames are exported unskewed");
    const Box b = geom::compute_path_data_bounds(item.path).value_or(Box{});
    double tx = 0, ty = 0;
    bool first = true;
    for (const Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
      const Point q = t.apply(p);
      tx = first ? q.x : std::min(tx, q.x);
      ty = first ? q.y : std::min(ty, q.y);
      first = false;
    }
    doc::Item copy = item;
    copy.xf = Transform{1, 0, 0, 1, tx - b.x0, ty - b.y0};
    write_text_frame(w, copy, tf, copy.xf, opacity);
    return;
  }
  const double s = scale.s;
  // Lines that hold tables are written as tables, not text.
  std::vector<std::size_t> skipped;
  for (const auto& table : frame->tables)
    if (table) skipped.push_back(table->line);
  auto boxes = group_lines_into_boxes(w, *composed, *frame, text, skipped);
  if (story) mark_right_to_left_lines(w, *story, boxes);
  const bool shading = std::ranges::any_of(frame->rects, [](const compose::ColorRect& r) { return r.behind; });
  if (boxes.size() == 1 && frame->notes.empty() && frame->tables.empty() && !shading) {
    const Box b = geom::compute_path_data_bounds(item.path).value_or(Box{});
    const Box lb = line_box_bounds(boxes.front());
    const Box insets{lb.x0 - b.x0, lb.y0 - b.y0, b.x1 - lb.x1, b.y1 - lb.y1};
    if (insets.x0 >= -0.01 && insets.y0 >= -0.01 && insets.x1 >= -0.01 && insets.y1 >= -0.01) {
      write_shape(w, item, t, write_fixed_text_body(w, boxes.front(), lb, insets, s, opacity), opacity);
      return;
    }
  }
  write_shape(w, item, t, std::nullopt, opacity);
  write_paragraph_shading(w, frame->rects, m, opacity);
  for (const LineBox& box : boxes) write_text_box_shape(w, box, m, "Text", s, opacity);
  for (const auto& note : frame->notes) {
    if (!note || !note->body || note->body->frames.empty()) continue;
    const compose::ComposedFrame& nf = note->body->frames.front();
    const std::string note_text = note->text ? *note->text : std::string();
    auto note_boxes = group_lines_into_boxes(w, *note->body, nf, note_text, {});
    if (story && note->index < story->extras->notes.size() && story->extras->notes[note->index]->id == note->id)
      mark_right_to_left_lines(w, story->extras->notes[note->index]->text, note_boxes);
    const Point at = m.apply(note->origin);
    const Transform mn{m.a, m.b, m.c, m.d, at.x, at.y};
    write_paragraph_shading(w, nf.rects, mn, opacity);
    for (const LineBox& box : note_boxes) write_text_box_shape(w, box, mn, "Footnote", s, opacity);
  }
  write_table_frame(w, *frame, story, m, s, opacity);
  write_anchored_objects(w, tf.story, frame->anchors, t, opacity);
}

}  // namespace qw::pptx
