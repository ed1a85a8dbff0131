// Composed text in PDF: lines cut into glyph runs shown in embedded subset
// fonts at the composed positions with their Unicode text, outlined text
// where a font cannot be used, underlines and strikethroughs, and the
// frame's filled rectangles, tables and placed notes.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "exporter.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/glyph_filters.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/fonts/substituted_glyphs.hpp"

namespace qw::pdf {

std::optional<PdfFontRef> get_pdf_font(PdfExporter& ex, const fonts::FontFace& face,
                                       const std::shared_ptr<const fonts::FontFace>& ref) {
  if (auto it = ex.pdf_fonts.find(face.id); it != ex.pdf_fonts.end()) return it->second;
  Res<PdfFontRef> font = ex.writer.create_font(ref);
  std::optional<PdfFontRef> out;
  if (font) {
    out = *font;
  } else {
    log::warn("quirewright_pdf::text", "PDF font `{} {}` could not be embedded: {}", face.family, face.style,
              font.error().message);
  }
  ex.pdf_fonts.emplace(face.id, out);
  return out;
}

namespace {

using compose::ComposedFrame;
using compose::ComposedLine;
using compose::ComposedStory;
using compose::GlyphStyle;
using compose::PlacedGlyph;
// A contiguous, non-empty slice of one line's glyphs that is drawn in one
// piece: one face, one style, one pair of scales and one baseline offset.
using GlyphRun = std::span<const PlacedGlyph>;

bool is_continuation(std::string_view text, std::size_t at) {
  return at < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[at]));
}

// Whether a UTF-8 slice holds a marker character (U+E000 to U+E1FF).
bool holds_marker(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xEE && i + 1 < s.size()) {
      const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
      if (c1 >= 0x80 && c1 <= 0x87) return true;  // U+E000..U+E1FF
    }
  }
  return false;
}

const std::map<std::uint32_t, std::uint32_t>& glyph_chars(PdfExporter& ex, const fonts::FontFace& face) {
  auto it = ex.glyph_chars.find(face.id);
  if (it == ex.glyph_chars.end()) {
    auto map = std::make_shared<std::map<std::uint32_t, std::uint32_t>>();
    for (const fonts::CharMapping& m : fonts::collect_cmap_mappings(face)) map->emplace(m.glyph, m.code_point);
    it = ex.glyph_chars.emplace(face.id, std::move(map)).first;
  }
  return *it->second;
}

// The character a glyph stands for: the face's map's, else (or where the
// map gives it a private-use code point only) that of the glyph a feature
// substituted it for (a slashed zero stands for 0).
std::optional<std::uint32_t> glyph_char(PdfExporter& ex, const fonts::FontFace& face, std::uint32_t glyph) {
  const auto& chars = glyph_chars(ex, face);
  std::optional<std::uint32_t> mapped;
  if (const auto it = chars.find(glyph); it != chars.end()) mapped = it->second;
  if (mapped && !fonts::is_private_use(*mapped)) return mapped;
  auto subs = ex.substituted_chars.find(face.id);
  if (subs == ex.substituted_chars.end()) {
    std::map<std::uint32_t, std::uint32_t> map;
    for (const fonts::CharMapping& m : fonts::collect_substituted_glyph_chars(face)) map.emplace(m.glyph, m.code_point);
    subs = ex.substituted_chars.emplace(face.id, std::move(map)).first;
  }
  if (const auto it = subs->second.find(glyph); it != subs->second.end()) return it->second;
  return mapped;
}

// A tatweel that carries no text: a kashida that justification set to
// lengthen a word, stretched across the gap it fills.
bool is_kashida(std::span<const compose::GlyphFace> faces, const PlacedGlyph& g) {
  const compose::GlyphFace& f = compose::glyph_face(faces, g);
  return g.text_length == 0 && f.face && g.glyph_id != 0 && fonts::lookup_glyph_for_char(*f.face, 0x640) == g.glyph_id;
}

// The glyph of a run whose face entry gives the run its scales: the first
// that is not a kashida (whose own horizontal scale stretches it).
const PlacedGlyph& run_reference(std::span<const compose::GlyphFace> faces, GlyphRun glyphs) {
  for (const PlacedGlyph& g : glyphs)
    if (!is_kashida(faces, g)) return g;
  return glyphs.front();
}

// `ys` holds each glyph's offset below the run's baseline, or nothing.
geom::CurvePath glyph_run_outline(std::span<const compose::GlyphFace> faces, GlyphRun glyphs,
                                  std::span<const double> ys = {}) {
  geom::CurvePath out;
  const PlacedGlyph& g0 = glyphs.front();
  const compose::GlyphFace& f0 = compose::glyph_face(faces, run_reference(faces, glyphs));
  const double ratio = f0.scale_y != 0 ? f0.scale_x / f0.scale_y : 1.0;
  fonts::FontDatabase& db = fonts::font_database();
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const PlacedGlyph& g = glyphs[k];
    const compose::GlyphFace& f = compose::glyph_face(faces, g);
    if (!f.face) continue;
    const fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, *f.face, g.glyph_id);
    if (!outline) continue;
    // Each glyph at its own scales (a kashida is stretched), in the run's
    // space, which T scales horizontally by the ratio.
    const double dx = (g.x - g0.x) / ratio, dy = k < ys.size() ? ys[k] : 0.0;
    const double sx = f.scale_x / ratio, sy = f.scale_y;
    auto at = [&](Point p) { return Point{p.x * sx + dx, p.y * sy + dy}; };
    for (const fonts::PathElement& e : *outline) {
      switch (e.verb) {
        case fonts::PathVerb::move_to: out.move_to(at(e.points[0])); break;
        case fonts::PathVerb::line_to: out.line_to(at(e.points[0])); break;
        case fonts::PathVerb::quad_to: out.quad_to(at(e.points[0]), at(e.points[1])); break;
        case fonts::PathVerb::cubic_to: out.curve_to(at(e.points[0]), at(e.points[1]), at(e.points[2])); break;
        case fonts::PathVerb::close: out.close_path(); break;
      }
    }
  }
  return out;
}

void draw_outlined_glyphs(Surface& surface, const geom::CurvePath& path, const Transform& t, const Paint* fill,
                          const Paint* stroke, double width) {
  if (path.empty()) return;
  surface.push_transform(t);
  if (fill) surface.fill_path(path, *fill, 1, FillRule::kNonZero);
  if (stroke) {
    StrokeStyle st;
    st.width = width;
    surface.stroke_path(path, *stroke, st);
  }
  surface.pop();
}

// A glyph run as the PDF shows it: its glyphs in the order of their text,
// each with its baseline offset from the run's (`y`), its range of the
// run's text and whether it shows more of the cluster of the glyph before
// it.
struct RunText {
  std::string text;
  std::vector<PlacedGlyph> glyphs;
  std::vector<double> y;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::vector<bool> continues;
  // The text of each glyph's cluster where it is not that of its glyphs
  // together; (0, 0) elsewhere.
  std::vector<std::pair<std::size_t, std::size_t>> cluster;
  // Whether its glyphs are read with the run after them, not where they
  // stand: a drop cap's letters, read at the start of the word they begin
  // (and so drawn as outlines).
  bool silent = false;
};

// Each glyph's share of its cluster's text (`cluster`), as the characters
// it stands for, in text order: the character the face maps to it (a mark,
// a letter in its plain form), else the letters of the presentation form
// the face maps to it (a letter's contextual form, a piece of a lam-alef,
// two marks set as one glyph: in any order, spaces and tatweels aside),
// else what no other took: its marks for the one mark glyph left (two
// marks set as one glyph the face names no character for), the rest for
// the one other glyph left (a ligature of letters with marks between
// them). None unless every character goes to a glyph and every glyph has
// some.
// (Each share holds indices of the cluster's characters, ascending.)
std::optional<std::vector<std::vector<std::size_t>>> split_cluster_text(PdfExporter& ex, const fonts::FontFace& face,
                                                                        std::string_view cluster,
                                                                        std::span<const PlacedGlyph> glyphs) {
  std::u32string chars;
  for (std::size_t at = 0; at < cluster.size();) chars.push_back(utf8::decode(cluster, at));
  std::vector<int> owner(chars.size(), -1);
  const int count = static_cast<int>(glyphs.size());
  std::vector<bool> placed(glyphs.size(), false);
  for (int j = 0; j < count; ++j)
    for (std::size_t k = 0; k < chars.size(); ++k)
      if (owner[k] < 0 && fonts::lookup_glyph_for_char(face, chars[k]) == glyphs[static_cast<std::size_t>(j)].glyph_id) {
        owner[k] = j;
        placed[static_cast<std::size_t>(j)] = true;
        break;
      }
  const auto& named = glyph_chars(ex, face);
  for (int j = 0; j < count; ++j) {
    if (placed[static_cast<std::size_t>(j)]) continue;
    const auto it = named.find(glyphs[static_cast<std::size_t>(j)].glyph_id);
    if (it == named.end()) continue;
    std::u32string letters = fonts::presentation_form_letters(it->second);
    std::erase_if(letters, [](char32_t c) { return c == U' ' || c == U'\u0640'; });
    if (letters.empty()) continue;
    std::vector<std::size_t> taken;
    for (char32_t letter : letters)
      for (std::size_t k = 0; k < chars.size(); ++k)
        if (owner[k] < 0 && chars[k] == letter && std::ranges::find(taken, k) == taken.end()) {
          taken.push_back(k);
          break;
        }
    if (taken.size() != letters.size()) continue;
    for (std::size_t k : taken) owner[k] = j;
    placed[static_cast<std::size_t>(j)] = true;
  }
  // What is left goes to the glyphs left: marks (as the face's own glyphs
  // for them are) to the one mark glyph, the rest to the one other glyph.
  int mark = -1, other = -1;
  for (int j = 0; j < count; ++j) {
    if (placed[static_cast<std::size_t>(j)]) continue;
    int& slot = fonts::is_mark_glyph(face, glyphs[static_cast<std::size_t>(j)].glyph_id) ? mark : other;
    if (slot >= 0) return std::nullopt;
    slot = j;
  }
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (owner[k] >= 0) continue;
    const std::uint32_t own = fonts::lookup_glyph_for_char(face, chars[k]);
    const bool is_mark = own != 0 && fonts::is_mark_glyph(face, own);
    owner[k] = is_mark && mark >= 0 ? mark : other >= 0 ? other : mark;
  }
  std::vector<std::vector<std::size_t>> out(glyphs.size());
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (owner[k] < 0) return std::nullopt;
    out[static_cast<std::size_t>(owner[k])].push_back(k);
  }
  if (std::ranges::any_of(out, [](const auto& share) { return share.empty(); })) return std::nullopt;
  return out;
}

// The run's clusters (glyph index ranges) in the order the PDF shows them:
// right-to-left ones in the order of their text, so that content order
// reads as typed.
std::vector<std::pair<std::size_t, std::size_t>> clusters_in_reading_order(const ComposedLine& line,
                                                                           GlyphRun glyphs) {
  std::vector<std::pair<std::size_t, std::size_t>> clusters = compose::glyph_clusters(line, glyphs);
  if (std::ranges::any_of(glyphs, [](const PlacedGlyph& g) { return g.rtl; }))
    std::ranges::stable_sort(clusters, {},
                             [&](const auto& c) { return compose::glyph_text_start(line, glyphs[c.first]); });
  return clusters;
}

// Clusters of a line's glyphs: their glyph indices stand one after
// another in one list (a line of text has a cluster for nearly every
// glyph), each cluster ending where `ends` says.
struct ReadingClusters {
  std::vector<std::size_t> glyphs;
  std::vector<std::size_t> ends;
  std::span<const std::size_t> cluster(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return {glyphs.data() + begin, ends[i] - begin};
  }
};

// The glyph indices of each cluster as it reads. A letter the font sets
// within the one before it, taking no room of its own (the alef of a
// lam-alef drawn as two glyphs at the lam's place), reads with it: a
// cluster of the two. So does a kashida set before its letters (in
// right-to-left text). (Clusters next to each other in the run are merged
// only: both glyph lists stay as they were set.)
ReadingClusters reading_clusters(const ComposedLine& line, const ComposedStory& composition, GlyphRun glyphs) {
  ReadingClusters members;
  const std::vector<std::pair<std::size_t, std::size_t>> clusters = clusters_in_reading_order(line, glyphs);
  members.glyphs.reserve(glyphs.size());
  members.ends.reserve(clusters.size());
  std::uint64_t previous_end = std::numeric_limits<std::uint64_t>::max();
  bool kashida_before = false;
  for (const auto& [from, to] : clusters) {
    const std::uint64_t start = compose::glyph_text_start(line, glyphs[from]);
    const bool inside = !members.ends.empty() && start == previous_end && glyphs[from].text_length > 0 &&
                        std::all_of(glyphs.begin() + static_cast<std::ptrdiff_t>(from),
                                    glyphs.begin() + static_cast<std::ptrdiff_t>(to),
                                    [](const PlacedGlyph& g) { return !(g.advance > 0); });
    const bool after_kashida =
        kashida_before &&
        start == compose::glyph_text_start(line, glyphs[members.cluster(members.ends.size() - 1).front()]);
    if (!inside && !after_kashida) members.ends.push_back(members.glyphs.size());
    for (std::size_t k = from; k < to; ++k) members.glyphs.push_back(k);
    members.ends.back() = members.glyphs.size();
    if (glyphs[from].text_length > 0) previous_end = start + glyphs[from].text_length;
    kashida_before = to - from == 1 && is_kashida(composition.faces, glyphs[from]);
  }
  return members;
}

// Builds a run's text cluster by cluster: the glyphs added in the order
// shown, each with its range of the text.
class RunTextWriter {
 public:
  RunTextWriter(PdfExporter& ex, const ComposedLine& line, const ComposedStory& composition, GlyphRun glyphs,
                std::span<const double> ys, std::string_view text)
      : ex_(ex), line_(line), composition_(composition), glyphs_(glyphs), ys_(ys), text_(text) {
    // A glyph each, as most clusters are.
    run_.glyphs.reserve(glyphs.size());
    run_.y.reserve(glyphs.size());
    run_.ranges.reserve(glyphs.size());
    run_.continues.reserve(glyphs.size());
    run_.cluster.reserve(glyphs.size());
  }

  // A cluster's kashidas show no text: they come first in it (they stand
  // on its left), and its span takes them in.
  void add_cluster(std::span<const std::size_t> all) {
    kashidas_.clear();
    letters_.clear();
    for (std::size_t k : all) (is_kashida(composition_.faces, glyphs_[k]) ? kashidas_ : letters_).push_back(k);
    if (letters_.empty()) letters_.swap(kashidas_);
    if (!add_shared_cluster()) add_glyph_by_glyph();
  }

  RunText take() { return std::move(run_); }

 private:
  void add(std::size_t k, std::pair<std::size_t, std::size_t> range, bool continues) {
    run_.glyphs.push_back(glyphs_[k]);
    run_.y.push_back(ys_[k]);
    run_.ranges.push_back(range);
    run_.continues.push_back(continues);
    run_.cluster.emplace_back(0, 0);
  }

  // Whether the story's text from `o`, `n` bytes long, lies within it and
  // starts and ends on character boundaries.
  bool slice_fits(std::uint64_t o, std::uint64_t n) const {
    return o <= text_.size() && n <= text_.size() - o && !is_continuation(text_, o) && !is_continuation(text_, o + n);
  }

  // A cluster of several glyphs that share out its text: each glyph
  // shows its own characters (a letter, then its marks), so that the
  // font's Unicode map never gives a glyph more than its own. False where
  // the text cannot be shared out so.
  bool add_shared_cluster() {
    const std::vector<std::size_t>& member = letters_;
    const PlacedGlyph& first = glyphs_[member.front()];
    const std::uint64_t o = compose::glyph_text_start(line_, first);
    std::uint64_t n = 0;
    for (std::size_t k : member)
      if (glyphs_[k].text_length > 0) n = compose::glyph_text_start(line_, glyphs_[k]) + glyphs_[k].text_length - o;
    if (member.size() <= 1 || !slice_fits(o, n) || n == 0 || holds_marker(text_.substr(o, n))) return false;
    const fonts::FontFace* face = compose::glyph_face(composition_.faces, first).face.get();
    const std::string_view slice = text_.substr(o, n);
    cluster_glyphs_.clear();
    for (std::size_t k : member) cluster_glyphs_.push_back(glyphs_[k]);
    const auto shares = face ? split_cluster_text(ex_, *face, slice, cluster_glyphs_) : std::nullopt;
    if (!shares) return false;
    // Right-to-left glyphs in the order of their first characters;
    // left-to-right ones as drawn, so that readers that lay text out by
    // position find them where they stand (a pre-base vowel on the left
    // of its consonant, the halves of a two-part vowel around it). Where
    // their shares, so taken, do not spell the cluster (a ligature's
    // letters around the marks set on it, a vowel drawn before the
    // consonant it follows), the first glyph stands for the whole cluster
    // and the others for nothing.
    std::vector<std::string> chars;
    for (std::size_t m = 0; m < slice.size();) {
      const std::size_t from = m;
      utf8::decode(slice, m);
      chars.emplace_back(slice.substr(from, m - from));
    }
    std::vector<std::size_t> order(member.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    if (first.rtl) std::ranges::stable_sort(order, {}, [&](std::size_t k) { return (*shares)[k].front(); });
    std::vector<std::size_t> sizes;
    std::string spelt;
    for (std::size_t k : order) {
      const std::size_t before = spelt.size();
      for (std::size_t c : (*shares)[k]) spelt += chars[c];
      sizes.push_back(spelt.size() - before);
    }
    const std::size_t cluster_start = run_.text.size();
    run_.text += slice;
    const std::pair<std::size_t, std::size_t> whole{cluster_start, run_.text.size()};
    for (std::size_t k : kashidas_) {
      add(k, {cluster_start, cluster_start}, false);
      run_.cluster.back() = whole;
    }
    const bool tiles = spelt == slice;
    std::size_t at = cluster_start;
    for (std::size_t k = 0; k < order.size(); ++k) {
      add(member[order[k]], tiles ? std::pair{at, at + sizes[k]} : whole, k > 0 || !kashidas_.empty());
      run_.cluster.back() = whole;
      at += sizes[k];
    }
    previous_used_ = true;
    previous_offset_ = o;
    return true;
  }

  // Each glyph with the story's slice it was set from; one whose slice
  // cannot serve (a marker character, a glyph of the cluster before it
  // with no text of its own) is named by the font's map.
  void add_glyph_by_glyph() {
    const std::size_t cluster_start = run_.text.size(), first_index = run_.glyphs.size();
    for (std::size_t k : kashidas_) add(k, {cluster_start, cluster_start}, false);
    for (std::size_t at = 0; at < letters_.size(); ++at) {
      const std::size_t k = letters_[at];
      const bool later = at > 0 || !kashidas_.empty();
      const PlacedGlyph& g = glyphs_[k];
      const std::uint64_t go = compose::glyph_text_start(line_, g), gn = g.text_length;
      const bool fits = slice_fits(go, gn);
      if (fits && gn > 0) {
        const std::string_view slice = text_.substr(go, gn);
        if (!holds_marker(slice)) {
          add(k, {run_.text.size(), run_.text.size() + slice.size()}, later);
          run_.text += slice;
          previous_used_ = true;
          previous_offset_ = go;
          continue;
        }
      } else if (gn == 0 && previous_used_ && previous_offset_ == go && !run_.ranges.empty()) {
        add(k, run_.ranges.back(), later);
        continue;
      }
      previous_used_ = false;
      add_named_by_font(k, later, fits);
    }
    if (!kashidas_.empty())
      for (std::size_t j = first_index; j < run_.glyphs.size(); ++j) run_.cluster[j] = {cluster_start, run_.text.size()};
  }

  // A glyph whose text is what the font's map names for it, or nothing
  // where it is ink only.
  void add_named_by_font(std::size_t k, bool later, bool fits) {
    const PlacedGlyph& g = glyphs_[k];
    const std::uint64_t go = compose::glyph_text_start(line_, g), gn = g.text_length;
    const std::optional<std::uint32_t> named = glyph_char(ex_, *compose::glyph_face(composition_.faces, g).face, g.glyph_id);
    if (ex_.options.tagged && gn == 0 && line_.hyphenated && go == line_.end && named &&
        (*named == '-' || *named == 0x2010)) {
      // The hyphen the composer added where it broke the word is no
      // text: the structure reads the word whole, and readers that take
      // a span's own text find the soft hyphen of a break there.
      const std::size_t start = run_.text.size();
      run_.text += "\u00AD";
      add(k, {start, start}, later);
      run_.cluster.back() = {start, run_.text.size()};
    } else if (gn == 0 && fits && g.rtl && named == 0x640u) {
      // A tatweel without text of its own is a kashida that justification
      // set to lengthen a word: ink, not a letter.
      add(k, {run_.text.size(), run_.text.size()}, later);
    } else if (named) {
      const std::size_t start = run_.text.size();
      utf8::append(run_.text, *named);
      add(k, {start, run_.text.size()}, later);
    } else if (!run_.ranges.empty()) {
      add(k, run_.ranges.back(), later);
    } else {
      utf8::append(run_.text, U'\uFFFD');
      add(k, {0, run_.text.size()}, later);
    }
  }

  PdfExporter& ex_;
  const ComposedLine& line_;
  const ComposedStory& composition_;
  GlyphRun glyphs_;
  std::span<const double> ys_;
  std::string_view text_;
  RunText run_;
  // Whether the glyph added last showed its own slice, and where that
  // slice started: a glyph with no text at the same place shares it.
  bool previous_used_ = false;
  std::uint64_t previous_offset_ = 0;
  std::vector<PlacedGlyph> cluster_glyphs_;
  std::vector<std::size_t> kashidas_, letters_;
};

// The run's text and its glyphs in the order the PDF shows them, cluster
// by cluster.
// `lead`: text read before the run's first cluster, as part of it (the
// letters of a drop cap set before them).
RunText run_text_of(PdfExporter& ex, const ComposedLine& line, const ComposedStory& composition,
                    GlyphRun glyphs, std::span<const double> ys, std::string_view text, std::string_view lead) {
  RunTextWriter writer(ex, line, composition, glyphs, ys, text);
  const ReadingClusters clusters = reading_clusters(line, composition, glyphs);
  for (std::size_t c = 0; c < clusters.ends.size(); ++c) writer.add_cluster(clusters.cluster(c));
  RunText run = writer.take();
  if (lead.empty() || run.glyphs.empty()) return run;
  run.text.insert(0, lead);
  for (auto& r : run.ranges) r = {r.first + lead.size(), r.second + lead.size()};
  for (auto& c : run.cluster)
    if (c.second > c.first) c = {c.first + lead.size(), c.second + lead.size()};
  // The first glyph stands for the lead and its own text, for readers that
  // take each glyph's Unicode text alone; the first cluster's span reads
  // them too.
  if (run.ranges[0].second > run.ranges[0].first && run.ranges[0].first == lead.size()) run.ranges[0].first = 0;
  std::size_t end = 0, last = 0;
  for (std::size_t k = 0; k < run.glyphs.size() && (k == 0 || run.continues[k]); ++k) {
    end = std::max(end, run.cluster[k].second > run.cluster[k].first ? run.cluster[k].second : run.ranges[k].second);
    last = k;
  }
  for (std::size_t k = 0; k <= last; ++k) run.cluster[k] = {0, end};
  return run;
}

void draw_glyph_run(PdfExporter& ex, Surface& surface, const ComposedLine& line,
                    const ComposedStory& composition, const RunText& run, double y);

// Whether runs of `text` are tagged as the current story's own, or as the
// cell or note text drawn within it.
bool tags_story_text(const PdfExporter& ex, std::string_view text) {
  return ex.options.tagged && ex.current_story && text.data() == ex.current_story_text.data();
}
bool tags_attached_text(const PdfExporter& ex, std::string_view text) {
  return ex.options.tagged && ex.current_story && ex.current_attached && !text.empty() &&
         text.data() == ex.current_attached->text.data();
}

// A glyph run (glyphs of `line` with their baseline offsets `ys`, on the
// run's baseline offset `y`); in tagged output marked as content of its
// paragraph.
// `silent` and `lead` as in RunText and run_text_of.
void draw_glyph_run_tagged(PdfExporter& ex, Surface& surface, const ComposedLine& line, const ComposedStory& composition,
                           GlyphRun glyphs, std::span<const double> ys, double y, std::string_view text,
                           bool silent = false, std::string_view lead = {}) {
  std::optional<Surface::TaggedMark> mcid;
  const bool own = tags_story_text(ex, text);
  if (own || tags_attached_text(ex, text)) mcid = surface.begin_tagged("P");
  RunText run = run_text_of(ex, line, composition, glyphs, ys, text, lead);
  run.silent = silent;
  draw_glyph_run(ex, surface, line, composition, run, y);
  if (!mcid) return;
  const std::uint64_t offset = compose::glyph_text_start(line, run.glyphs.front());
  std::vector<McRef>* spans = nullptr;
  if (own) {
    spans = &ex.paragraph_spans[{*ex.current_story, paragraph_of(ex, *ex.current_story, text, offset)}];
  } else {
    const PdfExporter::AttachedText& a = *ex.current_attached;
    const std::uint64_t paragraph =
        static_cast<std::uint64_t>(std::ranges::count(text.substr(0, std::min<std::size_t>(offset, text.size())), '\n'));
    spans = &ex.attached_spans[{*ex.current_story, a.host}][{a.place[0], a.place[1], a.place[2], paragraph}];
  }
  for (const Surface::TaggedMark& m : surface.end_marked_content()) spans->push_back(McRef{ex.page_index, m.mcid, m.stream});
}

// The box a run's gradients span: its glyphs from the baseline up by the
// size and down by a quarter of it.
Box glyph_run_box(GlyphRun glyphs, double baseline, double size) {
  const PlacedGlyph& first = glyphs.front();
  const PlacedGlyph& last = glyphs.back();
  double left = first.x, right = last.x + last.advance;
  if (std::ranges::any_of(glyphs, [](const PlacedGlyph& g) { return g.rtl; }))
    for (const PlacedGlyph& g : glyphs) {
      left = std::min(left, g.x);
      right = std::max(right, g.x + g.advance);
    }
  return Box{left, baseline - size, std::max(right, left + 1), baseline + 0.25 * size};
}

// The glyphs as the PDF shows them: each glyph's advance to the next in
// text space (`scale` from line units), its offset from the run's baseline
// (in units of the font size, `size`) and its range of the run's text.
std::vector<PdfGlyph> run_glyphs_to_pdf_glyphs(const RunText& run, double y, double scale, double size) {
  const std::vector<PlacedGlyph>& glyphs = run.glyphs;
  std::vector<PdfGlyph> out;
  out.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    PdfGlyph p;
    p.id = glyphs[i].glyph_id;
    p.text_start = run.ranges[i].first;
    p.text_end = run.ranges[i].second;
    const double advance = i + 1 < glyphs.size() ? glyphs[i + 1].x - glyphs[i].x : glyphs[i].advance;
    p.x_advance = static_cast<float>(advance * scale);
    p.y_offset = static_cast<float>((run.y[i] - y) / size);
    p.rtl = glyphs[i].rtl;
    p.continues = run.continues[i];
    p.cluster_start = run.cluster[i].first;
    p.cluster_end = run.cluster[i].second;
    p.silent = run.silent;
    out.push_back(p);
  }
  return out;
}

void draw_glyph_run(PdfExporter& ex, Surface& surface, const ComposedLine& line,
                    const ComposedStory& composition, const RunText& run, double y) {
  const GlyphRun glyphs = run.glyphs;
  const double baseline = line.baseline;
  const PlacedGlyph& g0 = glyphs.front();
  const GlyphStyle& s = qw::at(composition.styles, g0.style);
  const compose::GlyphFace& f0 = compose::glyph_face(composition.faces, run_reference(composition.faces, glyphs));
  if (!f0.face) return;
  const double size = f0.face->units_per_em * f0.scale_y;
  const double ratio = f0.scale_x / f0.scale_y;
  const double k = s.skew != 0 ? -std::tan(s.skew * std::numbers::pi / 180.0) : 0.0;
  const Transform t{ratio, 0, k, 1, g0.x, baseline + y};
  const Box run_box = glyph_run_box(glyphs, baseline, size);
  std::vector<double> below(glyphs.size());
  for (std::size_t k = 0; k < glyphs.size(); ++k) below[k] = run.y[k] - y;

  std::optional<Paint> fill = text_paint(ex, s.fill, t, run_box, s.fill_tint);
  std::optional<Paint> stroke;
  if (s.stroke != "[None]" && s.stroke_weight > 0) stroke = text_paint(ex, s.stroke, t, run_box, s.stroke_tint);
  if (!fill && !stroke) return;
  double w = s.stroke_weight;
  bool clip = false;
  if (s.stroke_behind_fill && stroke) {
    w = 2 * s.stroke_weight;
    const geom::CurvePath outline = glyph_run_outline(composition.faces, glyphs, below);
    if (fill) {
      draw_outlined_glyphs(surface, outline, t, nullptr, &*stroke, w);
      stroke.reset();
    } else {
      const Box b = geom::path_bounds(outline).value_or(Box{}).expanded(2 * w + 10);
      geom::CurvePath outside = rect_path(b);
      outside.append(outline);
      clip = surface.push_clip(geom::transform_path(outside, t), FillRule::kEvenOdd);
    }
  }

  // A drop cap's letters are read with the word they begin (the first
  // glyph after them carries them too): drawn as their outlines, they hold
  // no text a reader could take for a line of its own ("D", "rop cap.").
  std::optional<PdfFontRef> font;
  if (g0.glyph_id != 0 && !run.silent) {
    font = get_pdf_font(ex, *f0.face, f0.face);
    if (!font) ex.add_warning_once(fmt::format("font `{} {}` could not be embedded; its text was drawn as outlines",
                                               f0.face->family, f0.face->style));
  }
  if (!font) {
    draw_outlined_glyphs(surface, glyph_run_outline(composition.faces, glyphs, below), t, fill ? &*fill : nullptr,
                         stroke ? &*stroke : nullptr, w);
    if (clip) surface.pop();
    return;
  }

  std::vector<PdfGlyph> out = run_glyphs_to_pdf_glyphs(run, y, 1.0 / (ratio * size), size);
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k].x_scale = static_cast<float>(compose::glyph_face(composition.faces, glyphs[k]).scale_x / f0.scale_x);
  StrokeStyle st;
  st.width = w;
  surface.push_transform(t);
  surface.show_glyphs(*font, size, out, run.text, fill ? &*fill : nullptr, stroke ? &*stroke : nullptr, st);
  surface.pop();
  if (clip) surface.pop();
}

struct Segment {
  std::string color;
  double offset = 0, weight = 0;
  float tint = 1;
  Box rect;
};

// `unpacked` holds each of the frame's lines unpacked, in order.
std::vector<Segment> collect_decoration_segments(const ComposedStory& composition, const ComposedFrame& frame,
                                                 std::span<const compose::UnpackedGlyphs> unpacked, bool underline) {
  std::vector<Segment> out;
  for (std::size_t n = 0; n < frame.lines.size(); ++n) {
    const ComposedLine& line = frame.lines[n];
    const compose::UnpackedGlyphs& glyphs = unpacked[n];
    for (const PlacedGlyph& g : glyphs) {
      if (!g.drawn || g.style >= composition.styles.size()) continue;
      const GlyphStyle& s = composition.styles[g.style];
      if (underline ? !s.underline : !s.strikethrough) continue;
      const std::string& color = underline ? s.underline_color : s.strikethrough_color;
      const double offset = underline ? s.underline_offset : s.strikethrough_offset;
      const double weight = underline ? s.underline_weight : s.strikethrough_weight;
      const float tint = underline ? s.underline_tint : s.strikethrough_tint;
      const double y = line.baseline + (s.warichu ? glyphs.y(g) : 0.0) + offset;
      const Box r{g.x, y - weight / 2, g.x + g.advance, y + weight / 2};
      if (!out.empty()) {
        Segment& l = out.back();
        if (l.offset == offset && l.weight == weight && l.tint == tint && l.color == color &&
            std::abs(l.rect.y0 - r.y0) < 1e-6 && std::abs(r.x0 - l.rect.x1) < 0.5) {
          l.rect.x1 = r.x1;
          continue;
        }
      }
      out.push_back({color, offset, weight, tint, r});
    }
  }
  return out;
}

void fill_decoration_rects(const std::vector<Segment>& segments, PdfExporter& ex, Surface& surface) {
  for (const Segment& s : segments)
    if (std::optional<SolidPaint> p = swatch_paint(ex, s.color, s.tint)) fill_rect_with_paint(surface, s.rect, *p);
}

void fill_table_cells(PdfExporter& ex, Surface& surface, const compose::PlacedTable& table) {
  for (const compose::PlacedCell& cell : table.cells)
    if (cell.fill)
      if (std::optional<SolidPaint> p = swatch_paint(ex, *cell.fill, cell.fill_tint))
        fill_rect_with_paint(surface, cell.box, *p);
}

// A cell's picture, or its text; a graphic cell's text is hidden.
void draw_table_cell(PdfExporter& ex, Surface& surface, const compose::PlacedCell& cell) {
  if (cell.graphic) {
    if (surface.push_clip(rect_path(cell.box), FillRule::kNonZero)) {
      surface.push_transform(Transform::translate(cell.graphic_origin.x, cell.graphic_origin.y));
      draw_placed_graphic(ex, surface, *cell.graphic);
      surface.pop();
      surface.pop();
    }
  } else if (cell.text && !cell.text->frames.empty()) {
    surface.push_transform(Transform::translate(cell.text_origin.x, cell.text_origin.y));
    const std::optional<Box> saved = ex.text_bounds;
    ex.text_bounds = text_frame_bounds(cell.text->frames.front());
    draw_text_frame(ex, surface, *cell.text, cell.text->frames.front(),
                    cell.plain_text ? std::string_view(*cell.plain_text) : std::string_view{});
    ex.text_bounds = saved;
    surface.pop();
  }
}

void stroke_table(PdfExporter& ex, Surface& surface, const compose::PlacedTable& table) {
  for (const compose::StrokeSegment& seg : table.strokes) {
    const doc::CellStroke& cs = seg.stroke;
    std::optional<SolidPaint> p = swatch_paint(ex, cs.color, cs.tint);
    if (!p || !(cs.weight > 0)) continue;
    geom::CurvePath path;
    path.move_to(seg.from);
    path.line_to(seg.to);
    StrokeStyle st;
    st.width = cs.weight;
    st.cap = 2;
    if (cs.kind.kind() == doc::StrokeKind::kDashed) {
      st.dash = dash_array(std::get<doc::StrokeType::Dashed>(cs.kind.value).pattern);
      if (!st.dash.empty()) st.cap = 0;
    } else if (cs.kind.kind() == doc::StrokeKind::kDotted) {
      st.cap = 1;
      st.dash = {0.0f, static_cast<float>(2 * cs.weight)};
    }
    surface.stroke_path(path, Paint::of(*p), st);
  }
}

void fill_frame_rects(PdfExporter& ex, Surface& surface, const ComposedFrame& frame) {
  for (const auto* list : {&frame.rects, &frame.note_rules})
    for (const compose::ColorRect& r : *list)
      if (std::optional<SolidPaint> p = swatch_paint(ex, r.color, r.tint)) fill_rect_with_paint(surface, r.rect, *p);
}

void draw_frame_decorations(PdfExporter& ex, Surface& surface, const ComposedFrame& frame) {
  fill_frame_rects(ex, surface, frame);
  for (const auto& table : frame.tables) {
    if (!table) continue;
    fill_table_cells(ex, surface, *table);
    for (const compose::PlacedCell& cell : table->cells) draw_table_cell(ex, surface, cell);
    stroke_table(ex, surface, *table);
  }
}

// Draws text that belongs to the current story's paragraph holding
// `offset` of its text (a table cell's, a footnote's), tagged as
// paragraphs of its own after that paragraph's, at `place`.
void draw_attached(PdfExporter& ex, std::string_view story_text, std::uint64_t offset,
                   std::array<std::uint64_t, 3> place, std::string_view text, const std::function<void()>& draw) {
  const std::optional<PdfExporter::AttachedText> saved = ex.current_attached;
  ex.current_attached = PdfExporter::AttachedText{paragraph_of(ex, *ex.current_story, story_text, offset), place, text};
  draw();
  ex.current_attached = saved;
}

// The strikethroughs over the glyphs, then the frame's placed notes, each
// at its offset with the text bounds of its first frame.
void draw_placed_note(PdfExporter& ex, Surface& surface, const compose::PlacedNote& note) {
  if (!note.body || note.body->frames.empty()) return;
  surface.push_transform(Transform::translate(static_cast<float>(note.origin.x), static_cast<float>(note.origin.y)));
  const std::optional<Box> saved = ex.text_bounds;
  ex.text_bounds = text_frame_bounds(note.body->frames.front());
  draw_text_frame(ex, surface, *note.body, note.body->frames.front(),
                  note.text ? std::string_view(*note.text) : std::string_view{});
  ex.text_bounds = saved;
  surface.pop();
}

void draw_strike_and_placed_notes(const std::vector<Segment>& strikes, const ComposedFrame& frame, PdfExporter& ex,
                                  Surface& surface) {
  fill_decoration_rects(strikes, ex, surface);
  for (const auto& note : frame.notes)
    if (note) draw_placed_note(ex, surface, *note);
}

}  // namespace

void fill_rect_with_paint(Surface& surface, const Box& rect, const SolidPaint& paint) {
  surface.fill_path(rect_path(rect), Paint::of(paint), 1, FillRule::kNonZero);
}

std::optional<Box> text_frame_bounds(const ComposedFrame& frame) {
  std::optional<Box> out;
  for (const ComposedLine& line : frame.lines) {
    if (line.glyphs.empty()) continue;
    const double m = std::max(line.ascent, 1.0);
    const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
    double min_x = glyphs.front().x, max_x = line.x0;
    for (const PlacedGlyph& g : glyphs) {
      min_x = std::min(min_x, g.x);
      max_x = std::max(max_x, g.x + std::max(g.advance, 0.0));
    }
    // A drop cap, set in its paragraph's first line, reaches down beside
    // the lines after it.
    double bottom = line.baseline + std::max(line.descent, 0.0);
    if (line.drop_cap && line.start < line.drop_cap->end_offset) bottom = std::max(bottom, line.drop_cap->rect.y1);
    const Box b{min_x - m, line.baseline - line.ascent - m, max_x + m, bottom + m};
    out = out ? Box{std::min(out->x0, b.x0), std::min(out->y0, b.y0), std::max(out->x1, b.x1), std::max(out->y1, b.y1)}
              : b;
  }
  return out;
}

namespace {

// In tagged text, the space a line ends in, which is not drawn: shown as
// the face's space glyph (no ink, no advance) after the line's last
// letter, so that the structure reads the words on either side of the
// break apart.
void draw_line_end_space(PdfExporter& ex, Surface& surface, const ComposedLine& line, const ComposedStory& composition,
                         const compose::UnpackedGlyphs& glyphs, std::string_view text) {
  if (!tags_story_text(ex, text) && !tags_attached_text(ex, text)) return;
  if (line.end == 0 || line.end > text.size() || text[line.end - 1] != ' ') return;
  const std::uint64_t space = line.end - 1;
  const PlacedGlyph* last = nullptr;
  for (const PlacedGlyph& g : glyphs) {
    if (!g.drawn || g.glyph_id == 0 || !compose::glyph_face(composition.faces, g).face) continue;
    const std::uint64_t start = compose::glyph_text_start(line, g);
    if (start <= space && space < start + g.text_length) return;  // drawn
    if (!last || start > compose::glyph_text_start(line, *last)) last = &g;
  }
  if (!last) return;
  const std::uint32_t id = fonts::lookup_glyph_for_char(*compose::glyph_face(composition.faces, *last).face, U' ');
  if (id == 0) return;
  PlacedGlyph g = *last;
  g.glyph_id = id;
  g.x = last->rtl ? last->x : last->x + last->advance;
  g.advance = 0;
  g.text_offset = static_cast<std::int64_t>(space - line.start);
  g.text_length = 1;
  const double y = 0;
  draw_glyph_run_tagged(ex, surface, line, composition, GlyphRun(&g, 1), std::span<const double>(&y, 1), 0, text);
}

// What lies under the frame's lines: its fills and note rules, and its
// tables (cell fills, cells, strokes).
void draw_frame_under_lines(PdfExporter& ex, Surface& surface, const ComposedFrame& frame, std::string_view text,
                            bool tags) {
  if (!tags) {
    if (!frame.rects.empty() || !frame.note_rules.empty() || !frame.tables.empty())
      draw_as_artifact(ex, surface, [&] { draw_frame_decorations(ex, surface, frame); });
    return;
  }
  if (!frame.rects.empty() || !frame.note_rules.empty())
    draw_as_artifact(ex, surface, [&] { fill_frame_rects(ex, surface, frame); });
  for (const auto& table : frame.tables) {
    if (!table) continue;
    draw_as_artifact(ex, surface, [&] { fill_table_cells(ex, surface, *table); });
    for (const compose::PlacedCell& cell : table->cells) {
      if (cell.graphic || cell.repeated || !cell.plain_text || cell.plain_text->empty()) {
        draw_as_artifact(ex, surface, [&] { draw_table_cell(ex, surface, cell); });
        continue;
      }
      draw_attached(ex, text, table->marker, {table->marker, cell.row, cell.column}, *cell.plain_text,
                    [&] { draw_table_cell(ex, surface, cell); });
    }
    draw_as_artifact(ex, surface, [&] { stroke_table(ex, surface, *table); });
  }
}

// A line's glyphs shown as runs of one face, style, scale and baseline cut
// (a turned glyph of vertical text a run of its own), in the order they
// are shown.
struct GlyphRunSpan {
  std::size_t from = 0, to = 0;
  std::optional<Transform> turn;
  std::uint64_t text_start = std::numeric_limits<std::uint64_t>::max();
};

// Whether the glyph at `k` is one of the drop cap's letters, set in the
// line's first glyphs.
bool in_drop_cap(const ComposedLine& line, const compose::UnpackedGlyphs& g, std::size_t k) {
  return line.drop_cap && g[k].text_length > 0 && compose::glyph_text_start(line, g[k]) < line.drop_cap->end_offset;
}

// The line's glyphs cut into runs. `cut_y` is each glyph's baseline offset
// by its cluster's letter.
void cut_glyph_runs(const ComposedStory& composition, const ComposedFrame& frame, const ComposedLine& line,
                    const compose::UnpackedGlyphs& g, const std::vector<double>& cut_y,
                    std::vector<GlyphRunSpan>& runs) {
  runs.clear();
  std::size_t i = 0;
  while (i < g.size()) {
    const PlacedGlyph& gi = g[i];
    const compose::GlyphFace& fi = compose::glyph_face(composition.faces, gi);
    if (!gi.drawn || !(fi.scale_x > 0) || !(fi.scale_y > 0) || !fi.face) {
      ++i;
      continue;
    }
    if (frame.vertical) {
      // Upright glyphs and tate-chu-yoko groups turn one by one.
      if (std::optional<Transform> turn = compose::compute_vertical_glyph_transform(
              fi, gi, compose::glyph_y(line, i), compose::glyph_group(line, i), line.baseline)) {
        runs.push_back({i, i + 1, turn, std::numeric_limits<std::uint64_t>::max()});
        ++i;
        continue;
      }
    }
    std::size_t end = i + 1;
    if (gi.glyph_id != 0) {
      // A kashida goes with the letters it lengthens, at its own
      // horizontal scale: the run's scales are those of the glyph after
      // it.
      std::size_t ref = i;
      if (is_kashida(composition.faces, gi) && i + 1 < g.size() && g[i + 1].drawn &&
          compose::glyph_face(composition.faces, g[i + 1]).face == fi.face)
        ref = i + 1;
      const compose::GlyphFace& fr = compose::glyph_face(composition.faces, g[ref]);
      while (end < g.size()) {
        const PlacedGlyph& gk = g[end];
        const compose::GlyphFace& fk = compose::glyph_face(composition.faces, gk);
        const bool stretched = is_kashida(composition.faces, gk);
        if (!gk.drawn || gk.glyph_id == 0 || !fk.face || fk.face->id != fi.face->id || gk.style != gi.style ||
            (!stretched && std::abs(fk.scale_x - fr.scale_x) >= 1e-9) || std::abs(fk.scale_y - fr.scale_y) >= 1e-9 ||
            std::abs(cut_y[end] - cut_y[ref]) >= 1e-6)
          break;
        if (frame.vertical && (!gk.sideways || compose::glyph_group(line, end))) break;
        if (in_drop_cap(line, g, end) != in_drop_cap(line, g, i)) break;
        ++end;
      }
    }
    runs.push_back({i, end, std::nullopt, std::numeric_limits<std::uint64_t>::max()});
    i = end;
  }
  // A line with right-to-left text shows its runs in the order of their
  // text, as each run shows its glyphs, so that content order (and the
  // tagged paragraph's order of its pieces) reads as typed.
  if (std::ranges::any_of(g, [](const PlacedGlyph& p) { return p.rtl; })) {
    for (GlyphRunSpan& r : runs)
      for (std::size_t k = r.from; k < r.to; ++k)
        r.text_start = std::min(r.text_start, compose::glyph_text_start(line, g[k]));
    std::ranges::stable_sort(runs, {}, &GlyphRunSpan::text_start);
  }
}

// The text of a drop cap's letters, read with the first cluster after
// them: readers that lay text out by position take the tall letters for a
// line of their own ("D", "rop cap."), so the letters are read where the
// word goes on. Empty when the line has none, or nothing after them.
std::string_view drop_cap_text(const ComposedFrame& frame, const ComposedLine& line, const compose::UnpackedGlyphs& g,
                               const std::vector<GlyphRunSpan>& runs, std::string_view text) {
  if (!line.drop_cap || frame.vertical || runs.empty() || !in_drop_cap(line, g, runs.front().from) ||
      !std::ranges::any_of(runs, [&](const GlyphRunSpan& r) { return !in_drop_cap(line, g, r.from); }))
    return {};
  std::uint64_t from = std::numeric_limits<std::uint64_t>::max();
  for (const GlyphRunSpan& r : runs)
    if (in_drop_cap(line, g, r.from))
      for (std::size_t k = r.from; k < r.to; ++k) from = std::min(from, compose::glyph_text_start(line, g[k]));
  const std::uint64_t to = line.drop_cap->end_offset;
  if (from < to && to <= text.size() && utf8::is_boundary(text, from) && utf8::is_boundary(text, to))
    return text.substr(from, to - from);
  return {};
}

// Buffers a frame's lines reuse.
struct LineBuffers {
  std::vector<GlyphRunSpan> runs;
  std::vector<double> ys, cut_y;
};

void draw_line(PdfExporter& ex, Surface& surface, const ComposedStory& composition, const ComposedFrame& frame,
               const ComposedLine& line, const compose::UnpackedGlyphs& g, std::string_view text, LineBuffers& b) {
  // Each glyph's baseline offset, and the one its run is cut by: that of
  // its cluster's letter (the first glyph with an advance), so that a
  // mark the font sets above or below its letter stays in the letter's
  // run (and its text with the letter's), as a superscript does not.
  b.ys.resize(g.size());
  for (std::size_t k = 0; k < g.size(); ++k) b.ys[k] = g.y(k);
  b.cut_y = compose::cluster_baseline_offsets(line, g);
  cut_glyph_runs(composition, frame, line, g, b.cut_y, b.runs);
  std::string_view lead = drop_cap_text(frame, line, g, b.runs, text);
  for (const GlyphRunSpan& r : b.runs) {
    const GlyphRun run(g.data() + r.from, r.to - r.from);
    if (r.turn) surface.push_transform(*r.turn);
    const bool drop = !lead.empty() && in_drop_cap(line, g, r.from);
    draw_glyph_run_tagged(ex, surface, line, composition, run, std::span<const double>(b.ys).subspan(r.from, r.to - r.from),
                          b.cut_y[r.from], text, drop, drop ? std::string_view{} : std::exchange(lead, {}));
    if (r.turn) surface.pop();
  }
  draw_line_end_space(ex, surface, line, composition, g, text);
}

// The strikethroughs and the placed notes, over the lines; in a tagged
// export each note's text comes after the paragraph whose reference calls
// it.
void draw_frame_over_lines(PdfExporter& ex, Surface& surface, const ComposedStory& composition,
                           const ComposedFrame& frame, const std::vector<compose::UnpackedGlyphs>& unpacked,
                           std::string_view text, bool tags) {
  const std::vector<Segment> strikes = collect_decoration_segments(composition, frame, unpacked, false);
  if (!tags) {
    if (!strikes.empty() || !frame.notes.empty())
      draw_as_artifact(ex, surface, [&] { draw_strike_and_placed_notes(strikes, frame, ex, surface); });
    return;
  }
  if (!strikes.empty()) draw_as_artifact(ex, surface, [&] { fill_decoration_rects(strikes, ex, surface); });
  const doc::Story* story = doc::story_by_id(ex.doc, StoryId(*ex.current_story));
  const std::vector<std::size_t> references =
      story ? doc::marker_offsets_in(story->text, doc::kFootnoteMarker, 0, story->text.size())
            : std::vector<std::size_t>{};
  for (const auto& note : frame.notes) {
    if (!note) continue;
    if (!note->text || note->text->empty()) {
      draw_as_artifact(ex, surface, [&] { draw_placed_note(ex, surface, *note); });
      continue;
    }
    const std::uint64_t reference = note->index < references.size() ? references[note->index] : text.size();
    draw_attached(ex, text, reference, {reference, 0, 0}, *note->text, [&] { draw_placed_note(ex, surface, *note); });
  }
}

}  // namespace

void draw_text_frame(PdfExporter& ex, Surface& surface, const ComposedStory& composition, const ComposedFrame& frame,
                     std::string_view text) {
  // In a tagged export the frame's decorations, cell fills and strokes,
  // underlines, strikethroughs, pictures in cells and repeated header and
  // footer rows are artifacts; its lines, and the text of its cells and
  // notes, are content: a document's own text is never hidden from the
  // readers of the structure.
  const bool tags = tags_story_text(ex, text);
  draw_frame_under_lines(ex, surface, frame, text, tags);
  // Each line is unpacked once for the underlines, the glyphs and the
  // strikethroughs.
  std::vector<compose::UnpackedGlyphs> unpacked;
  unpacked.reserve(frame.lines.size());
  for (const ComposedLine& line : frame.lines) unpacked.push_back(line.glyphs.unpack());
  if (const std::vector<Segment> underlines = collect_decoration_segments(composition, frame, unpacked, true);
      !underlines.empty())
    draw_as_artifact(ex, surface, [&] { fill_decoration_rects(underlines, ex, surface); });
  LineBuffers buffers;
  for (std::size_t n = 0; n < frame.lines.size(); ++n)
    draw_line(ex, surface, composition, frame, frame.lines[n], unpacked[n], text, buffers);
  draw_frame_over_lines(ex, surface, composition, frame, unpacked, text, tags);
}

}  // namespace qw::pdf
