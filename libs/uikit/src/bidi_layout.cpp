/*
 * Turns a text that may mix left-to-right and right-to-left writing into positioned rows, and
 * draws them. ICU works in UTF-16 while the jobs, sections and sources count UTF-8 bytes, so its
 * answers are mapped back to bytes at once. Lines are broken in logical order by measured width,
 * then each is put in visual order, cut into pieces of one section and one level, shaped and
 * stacked. When there are more lines than rows allowed, the last kept one is shortened to make
 * room for the overflow character. The window functions keep finished layouts in two caches, which
 * are emptied when the font generation or the zoom changes.
 */
#include "qw/uikit/bidi_layout.hpp"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "qw/base/fnv.hpp"
#include "qw/base/utf16.hpp"
#include "qw/base/utf8.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/elided_texts.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

namespace {

// Classes that can lift a character off level 0 in a left-to-right paragraph: right-to-left
// letters, Arabic numbers, and the embedding, override and isolate controls. A text with none of
// them reads the same in logical and visual order, so callers may skip reordering.
bool is_bidi_class(UCharDirection d) {
  switch (d) {
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_RIGHT_TO_LEFT:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
      return true;
    default:
      return false;
  }
}

bool is_strong_rtl(char32_t c) {
  const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// The bidi algorithm's result over one text, in byte offsets.
struct BidiRun {
  std::size_t begin = 0, end = 0;
  std::uint8_t level = 0;
};
struct BidiParagraph {
  std::size_t begin = 0, end = 0;
  std::uint8_t level = 0;
};

// Holds ICU's paragraph and line objects with the maps between byte and UTF-16 offsets. `text_` is
// a view and ICU keeps a pointer into `u16_`, so the caller's text must outlive this object
// unchanged, and `u16_` must not be touched after the constructor.
class BidiAnalysis {
 public:
  BidiAnalysis(std::string_view text, std::optional<std::uint8_t> level) : text_(text) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t start = at;
      const char32_t c = utf8::decode(text, at);
      const utf16::Units u = utf16::units_of(c);
      // Each byte of a character maps to its first UTF-16 unit, and each unit maps to the
      // character's first byte. For "aא" (1 + 2 bytes) `unit_of_byte_` becomes 0, 1, 1 and
      // `byte_of_unit_` becomes 0, 1; a surrogate pair stores the same byte twice.
      for (std::size_t b = start; b < at; ++b) unit_of_byte_.push_back(u16_.size());
      for (std::size_t k = 0; k < static_cast<std::size_t>(u.count); ++k) byte_of_unit_.push_back(start);
      u16_.append(u.unit, u.count);
    }
    // One extra entry in each map, so that an end offset equal to the length can be looked up like
    // any other.
    byte_of_unit_.push_back(text.size());
    unit_of_byte_.push_back(u16_.size());
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once `status` holds a failure, so one check after both is enough. On
    // failure `ok_` stays false, no paragraphs are listed and `visual_runs` returns nothing.
    para_ = ubidi_openSized(static_cast<int32_t>(u16_.size()), 0, &status);
    line_ = ubidi_openSized(static_cast<int32_t>(u16_.size()), 0, &status);
    if (U_FAILURE(status)) return;
    // With no level given, each paragraph takes the direction of its first strong character, and
    // left-to-right if it has none. A given level is imposed on the whole text instead.
    ubidi_setPara(para_, reinterpret_cast<const UChar*>(u16_.data()), static_cast<int32_t>(u16_.size()),
                  level ? *level : UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status)) return;
    ok_ = true;
    const int32_t count = ubidi_countParagraphs(para_);
    for (int32_t i = 0; i < count; ++i) {
      int32_t start = 0, limit = 0;
      UBiDiLevel lv = 0;
      ubidi_getParagraphByIndex(para_, i, &start, &limit, &lv, &status);
      if (U_FAILURE(status)) break;
      paragraphs_.push_back({byte_of_unit_[static_cast<std::size_t>(start)],
                             byte_of_unit_[static_cast<std::size_t>(limit)], lv});
    }
    if (!u16_.empty()) {
      const UBiDiLevel* lv = ubidi_getLevels(para_, &status);
      if (U_SUCCESS(status) && lv)
        for (std::size_t u = 0; u < u16_.size(); ++u) any_odd_ = any_odd_ || (lv[u] & 1) != 0;
    }
  }
  ~BidiAnalysis() {
    // The line object is a child of the paragraph object and shares its data, so it has to be
    // closed first.
    if (line_) ubidi_close(line_);
    if (para_) ubidi_close(para_);
  }
  // A copy would close the same ICU handles twice and leave them pointing into the other object's
  // `u16_`.
  BidiAnalysis(const BidiAnalysis&) = delete;
  BidiAnalysis& operator=(const BidiAnalysis&) = delete;

  bool any_odd_level() const { return any_odd_; }
  // Ranges are half open, so the offset at the end of the text belongs to no paragraph and gives
  // null, as does any offset after a failed analysis.
  const BidiParagraph* paragraph_at(std::size_t byte) const {
    for (const BidiParagraph& p : paragraphs_)
      if (p.begin <= byte && byte < p.end) return &p;
    return nullptr;
  }
  // The level runs of a..b (within one paragraph) in visual order, after
  // the line rules (trailing white space at the paragraph level).
  std::vector<BidiRun> visual_runs(std::size_t a, std::size_t b) {
    // Every call sets `line_` anew, which is why this method is not const. ICU refuses an empty
    // line, hence the early return for a >= b.
    std::vector<BidiRun> out;
    if (!ok_ || a >= b) return out;
    const auto ua = static_cast<int32_t>(unit_of_byte_[a]);
    const auto ub = static_cast<int32_t>(unit_of_byte_[b]);
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setLine(para_, ua, ub, line_, &status);
    if (U_FAILURE(status)) return out;
    const int32_t runs = ubidi_countRuns(line_, &status);
    if (U_FAILURE(status)) return out;
    for (int32_t r = 0; r < runs; ++r) {
      int32_t start = 0, length = 0;
      ubidi_getVisualRun(line_, r, &start, &length);
      const UBiDiLevel lv = ubidi_getLevelAt(line_, start);
      // ICU counts a run's start from the beginning of the line, so `ua` is added before going
      // back to bytes. With `ua` 10, a run at 3 of length 4 covers units 13 to 17.
      out.push_back({byte_of_unit_[static_cast<std::size_t>(ua + start)],
                     byte_of_unit_[static_cast<std::size_t>(ua + start + length)], lv});
    }
    return out;
  }

  // Extended grapheme cluster boundaries, in bytes, from 0 to the size.
  std::vector<std::size_t> grapheme_boundaries() const {
    std::vector<std::size_t> out{0};
    if (u16_.empty()) return out;
    // Aliases `u16_` without copying it; `false` says that the buffer is not claimed to be
    // null-terminated. The root locale keeps the boundaries independent of the user's language.
    icu::UnicodeString u(false, reinterpret_cast<const UChar*>(u16_.data()), static_cast<int32_t>(u16_.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator every character counts as a cluster of its own, so lines can still
    // be wrapped and cut.
    if (U_FAILURE(status)) {
      for (std::size_t at = 0; at < text_.size();) {
        utf8::decode(text_, at);
        out.push_back(at);
      }
      return out;
    }
    it->setText(u);
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
      out.push_back(byte_of_unit_[static_cast<std::size_t>(p)]);
    return out;
  }

 private:
  std::string_view text_;
  std::u16string u16_;
  std::vector<std::size_t> byte_of_unit_;
  std::vector<std::size_t> unit_of_byte_;
  UBiDi* para_ = nullptr;
  UBiDi* line_ = nullptr;
  bool ok_ = false;
  bool any_odd_ = false;
  std::vector<BidiParagraph> paragraphs_;
};

// A text with its sections, and where its bytes came from in the job:
// bytes below `source_limit` are job bytes at `source_base` onwards, the
// rest (the overflow character) come from nowhere.
struct SubJob {
  std::string text;
  std::vector<TextSection> sections;
  std::size_t source_base = 0;
  std::size_t source_limit = std::numeric_limits<std::size_t>::max();
  // Gives -1 for bytes at or past `source_limit`. With base 10 and limit 5, byte 4 came from job
  // byte 14, and byte 5, where the overflow character starts, from nowhere.
  long source_of(std::size_t byte) const {
    return byte < source_limit ? static_cast<long>(source_base + byte) : -1;
  }
};

// A stretch of one line that can be shaped in a single call: one section, one level. `sources`
// runs parallel to the characters of `text`, not to its bytes, and has to be reordered whenever
// they are.
struct LinePiece {
  std::string text;
  TextFormat format;
  float leading_space = 0;
  std::vector<long> sources;  // per character of `text`, in its order
};

// Swaps in the Arabic family for a run at an odd level. Semibold gets its own family and replaces
// the variations with weight 600; any other family becomes "arabic" and keeps size, colour and
// variations.
TextFormat right_to_left_format(const TextFormat& f) {
  TextFormat out = f;
  if (f.family == "semibold") {
    out.family = "arabic-semibold";
    out.variations = {{{'w', 'g', 'h', 't'}, 600.0f}};
  } else {
    out.family = "arabic";
  }
  return out;
}

// One line of the text a..b in visual order, as pieces of one section and
// one level run each. Without `bidi` the sections keep their logical order.
std::vector<LinePiece> build_visual_line_job(const SubJob& job, BidiAnalysis* bidi, std::size_t a, std::size_t b) {
  std::vector<LinePiece> out;
  auto empty_piece = [&](const TextSection& s) { out.push_back({"", s.format, s.leading_space, {}}); };
  if (a >= b) {
    // An empty line still yields a piece, so that the row gets a height from the font. Both
    // section ends count here, so a blank line at the very end of the text finds the last section,
    // and on a boundary the earlier section wins.
    for (const TextSection& s : job.sections)
      if (s.begin <= a && a <= s.end) {
        empty_piece(s);
        break;
      }
    return out;
  }
  std::vector<BidiRun> runs;
  if (bidi) {
    const BidiParagraph* p = bidi->paragraph_at(a);
    if (!p) {
      if (!job.sections.empty()) empty_piece(job.sections.front());
      return out;
    }
    // ICU sets a line within one paragraph, so the end is held to the paragraph's end.
    runs = bidi->visual_runs(a, std::min(b, p->end));
  } else {
    runs.push_back({a, b, 0});
  }
  for (const BidiRun& run : runs) {
    const bool odd = (run.level & 1) != 0;
    std::vector<LinePiece> pieces;
    for (const TextSection& s : job.sections) {
      // The part of the section inside this run. A run 0..10 over sections 0..4 and 4..10 gives
      // two pieces, 0..4 and 4..10.
      const std::size_t lo = std::max(run.begin, s.begin), hi = std::min(run.end, s.end);
      if (lo >= hi) continue;
      LinePiece piece;
      piece.format = odd ? right_to_left_format(s.format) : s.format;
      piece.leading_space = s.leading_space;
      const std::string_view part = std::string_view(job.text).substr(lo, hi - lo);
      std::vector<std::pair<char32_t, long>> chars;
      bool has_rtl = false;
      for (std::size_t at = 0; at < part.size();) {
        const std::size_t start = at;
        const char32_t c = utf8::decode(part, at);
        has_rtl = has_rtl || is_strong_rtl(c);
        chars.emplace_back(c, job.source_of(lo + start));
      }
      if (odd && !has_rtl) {
        // Neutrals alone at a right-to-left level: the shaper would show
        // them in logical order, so they are turned round here.
        std::reverse(chars.begin(), chars.end());
        // Brackets must be mirrored as well as moved, since the shaper gets this text as
        // left-to-right. " (" from job bytes 7 and 8 becomes ") " with sources 8 and 7.
        for (auto& [c, src] : chars) {
          c = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c)));
          utf8::append(piece.text, c);
          piece.sources.push_back(src);
        }
      } else {
        // Text with right-to-left letters stays in logical order, as does text at an even level;
        // the shaper orders the former itself and reports that order through `visual_to_logical`.
        piece.text = std::string(part);
        for (const auto& ch : chars) piece.sources.push_back(ch.second);
      }
      pieces.push_back(std::move(piece));
    }
    // The sections were visited in logical order, but within an odd run the later one stands
    // further left, so A, B has to be placed as B, A.
    if (odd && pieces.size() > 1) std::reverse(pieces.begin(), pieces.end());
    for (LinePiece& p : pieces) out.push_back(std::move(p));
  }
  return out;
}

// Pieces stand side by side in a row, so a space at the end of one must count towards its width;
// otherwise the next piece would move up against it.
LayoutJob piece_job(const LinePiece& p) {
  LayoutJob job;
  job.text = p.text;
  job.family = p.format.family;
  job.size_px = p.format.size;
  job.keep_trailing_space = true;
  return job;
}

// Must add up the same way as `shape_row`, leading spaces included, or lines would be broken at a
// width other than the one drawn. A piece that fails to measure adds nothing but its leading
// space.
float measure_line(const PieceShaper& shaper, const std::vector<LinePiece>& pieces) {
  float w = 0;
  for (const LinePiece& p : pieces) {
    w += p.leading_space;
    if (p.text.empty()) continue;
    if (auto l = shaper.measure(piece_job(p)); l && *l) w += (*l)->width;
  }
  return w;
}

bool shows_text(const TextPiece& p) { return p.layout && !p.text.empty() && !p.layout->lines.empty(); }

// Places the pieces from left to right and lines them up on a shared baseline. A piece whose
// shaping fails stays in the row with no layout and no width, so the rest of the row is still laid
// out.
TextRow shape_row(const PieceShaper& shaper, std::vector<LinePiece> pieces) {
  TextRow row;
  float x = 0;
  for (LinePiece& p : pieces) {
    x += p.leading_space;
    TextPiece out;
    out.format = p.format;
    out.x = x;
    if (auto l = shaper.shape(piece_job(p)); l && *l) {
      out.layout = *l;
      // An empty piece is shaped for its height and baseline, but takes no room across.
      out.width = p.text.empty() ? 0 : out.layout->width;
      out.height = out.layout->height;
      if (!out.layout->lines.empty()) out.baseline = out.layout->lines.front().top + out.layout->lines.front().baseline;
      if (!out.layout->lines.empty())
        for (int v : out.layout->lines.front().visual_to_logical)
          out.visual_sources.push_back(v >= 0 && static_cast<std::size_t>(v) < p.sources.size()
                                           ? p.sources[static_cast<std::size_t>(v)]
                                           : -1);
    }
    out.text = std::move(p.text);
    x += out.width;
    if (shows_text(out)) row.baseline = std::max(row.baseline, out.baseline);
    row.pieces.push_back(std::move(out));
  }
  // As tall as the highest piece above the shared baseline and the lowest
  // below it; an empty piece only as tall as itself.
  for (const TextPiece& p : row.pieces)
    row.height = std::max(row.height, shows_text(p) ? row.baseline + p.height - p.baseline : p.height);
  // A row with no letters has the baseline its first piece would set
  // standing on the row's foot.
  if (std::none_of(row.pieces.begin(), row.pieces.end(), shows_text))
    for (const TextPiece& p : row.pieces)
      if (p.layout && !p.layout->lines.empty()) {
        // With a row height of 20 and a first piece 16 tall with its baseline at 12, the row's
        // baseline becomes 20 - 16 + 12 = 16.
        row.baseline = row.height - p.height + p.baseline;
        break;
      }
  row.width = x;
  return row;
}

// True for an empty text as well; `break_lines` passes whole clusters, which are never empty.
bool all_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (!u_isUWhiteSpace(static_cast<UChar32>(utf8::decode(text, at)))) return false;
  return true;
}

// A character that may not begin a line: a full stop or comma, a closing
// bracket, an exclamation or a character that only follows ("。", "、",
// "」", "！", "ー"). Japanese without spaces broke before its "。".
bool may_not_start_line(std::string_view text, std::size_t at) {
  const auto c = static_cast<UChar32>(utf8::decode(text, at));
  switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_NONSTARTER:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
      return true;
    default:
      return false;
  }
}

using LineRange = std::pair<std::size_t, std::size_t>;

// The lines of the working text: pieces between line feeds, each wrapped at
// grapheme clusters when it is wider than the job allows.
std::vector<LineRange> break_lines(const PieceShaper& shaper, const BidiJob& job, const SubJob& work,
                                   BidiAnalysis* bidi, const std::vector<std::size_t>& clusters) {
  std::vector<LineRange> lines;
  const std::string& text = work.text;
  std::vector<LineRange> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      pieces.emplace_back(start, i);
      start = i + 1;
    }
  if (start < text.size() || pieces.empty()) pieces.emplace_back(start, text.size());
  if (text.empty()) pieces.assign(1, {0, 0});
  for (auto [s, e] : pieces) {
    if (!std::isfinite(job.max_width) ||
        measure_line(shaper, build_visual_line_job(work, bidi, s, e)) <= job.max_width) {
      lines.emplace_back(s, e);
      continue;
    }
    std::size_t line_start = s, last_break = s;
    auto first = std::lower_bound(clusters.begin(), clusters.end(), s);
    // Walks the clusters of this piece, `g0` to `g1` being the one under test. Width is measured
    // on the reordered line, since shaping and mirrored text depend on it.
    for (auto it = first; it != clusters.end() && std::next(it) != clusters.end() && *std::next(it) <= e; ++it) {
      const std::size_t g0 = *it, g1 = *std::next(it);
      // `line_start < g0` keeps at least one cluster on every line, so a cluster wider than the
      // limit stands alone instead of causing empty lines.
      if (line_start < g0 &&
          measure_line(shaper, build_visual_line_job(work, bidi, line_start, g1)) > job.max_width) {
        // Goes back to the last white space on this line if there is one. With "ab cde", one unit
        // per letter and a limit of 4, the overflow shows at "d": the lines become "ab " and
        // "cde", or "ab c" and "de" with `break_anywhere`.
        std::size_t end = (job.break_anywhere || last_break <= line_start) ? g0 : last_break;
        // Where the line breaks between two clusters, the one that may not
        // begin a line takes the one before it down with it.
        if (end == g0 && it != first && *std::prev(it) > line_start && may_not_start_line(text, g0))
          end = *std::prev(it);
        lines.emplace_back(line_start, end);
        line_start = end;
      }
      // Recorded after the width test, so the white space stays at the end of the line it closes
      // and the next line starts with the word.
      if (all_white_space(std::string_view(text).substr(g0, g1 - g0))) last_break = g1;
    }
    lines.emplace_back(line_start, e);
  }
  if (!text.empty() && text.back() == '\n') lines.emplace_back(text.size(), text.size());
  return lines;
}

// The last kept line cut cluster by cluster until it and the overflow
// character fit the width.
TextRow elide_line(const PieceShaper& shaper, const BidiJob& job, const SubJob& work, BidiAnalysis* bidi,
                   LineRange line) {
  SubJob cut;
  cut.source_base = line.first;
  cut.text = work.text.substr(line.first, line.second - line.first);
  for (const TextSection& s : job.sections) {
    const std::size_t lo = std::max(line.first, s.begin), hi = std::min(line.second, s.end);
    if (lo >= hi) continue;
    cut.sections.push_back({lo - line.first, hi - line.first, 0, s.format});
  }
  // Chosen before any cutting, so the overflow character keeps the format found at the end of the
  // uncut line even if that section is cut away.
  TextFormat overflow_format = !cut.sections.empty()   ? cut.sections.back().format
                               : !job.sections.empty() ? job.sections.front().format
                                                       : TextFormat{};
  std::string overflow;
  if (job.overflow) utf8::append(overflow, *job.overflow);
  std::optional<std::uint8_t> level;
  // The line keeps its paragraph's direction. Analysed by itself, a second line holding just Latin
  // words of a Hebrew paragraph would come out left-to-right.
  if (bidi)
    if (const BidiParagraph* p = bidi->paragraph_at(line.first)) level = p->level;

  std::vector<std::size_t> clusters;
  {
    // Scoped to end before the loop, because the analysis views `cut.text`, which is resized
    // there.
    BidiAnalysis whole(cut.text, level);
    clusters = whole.grapheme_boundaries();
  }
  std::vector<LinePiece> last;
  for (;;) {
    SubJob trial = cut;
    trial.source_limit = cut.text.size();
    trial.text += overflow;
    trial.sections.push_back({cut.text.size(), trial.text.size(), 0, overflow_format});
    // Analysed afresh on each pass, because the appended character takes part in the ordering: an
    // ellipsis ending a right-to-left line belongs at its left edge.
    BidiAnalysis trial_bidi(trial.text, level);
    last = build_visual_line_job(trial, bidi ? &trial_bidi : nullptr, 0, trial.text.size());
    if (cut.text.empty() || measure_line(shaper, last) <= job.max_width) break;
    // The last boundary is the current length, so dropping it exposes the next shorter one: for
    // "abc", 0 1 2 3 becomes 0 1 2 and the text "ab". Cutting by cluster keeps a letter and its
    // marks together.
    clusters.pop_back();
    const std::size_t len = clusters.empty() ? 0 : clusters.back();
    cut.text.resize(len);
    for (TextSection& s : cut.sections) s.end = std::min(s.end, len);
    // A section cut down to nothing would no longer describe any of the text.
    std::erase_if(cut.sections, [](const TextSection& s) { return s.begin >= s.end; });
  }
  return shape_row(shaper, std::move(last));
}

// The job is moved into shared storage that the result keeps, so the caches can compare it later
// and drawing can record the full text. With `with_bidi` false the lines stay in logical order and
// start at the left.
BidiText lay_out(const PieceShaper& shaper, BidiJob job, bool with_bidi) {
  BidiText out;
  auto shared = std::make_shared<const BidiJob>(std::move(job));
  out.job = shared;
  out.right_to_left = with_bidi;
  SubJob work;
  work.text = shared->text;
  work.sections = shared->sections;
  // One byte replaces one byte, so section offsets and sources still fit the job. Just the working
  // copy changes; the stored job keeps its line feeds.
  if (!shared->break_on_newline)
    for (char& c : work.text)
      if (c == '\n' || c == '\r') c = ' ';
  // Needed even without reordering, for the grapheme clusters. `work` must not change from here
  // on.
  BidiAnalysis analysis(work.text, std::nullopt);
  BidiAnalysis* bidi = with_bidi ? &analysis : nullptr;
  const std::vector<std::size_t> clusters = analysis.grapheme_boundaries();
  const std::vector<LineRange> lines = break_lines(shaper, *shared, work, bidi, clusters);
  const std::size_t n = lines.size(), m = shared->max_rows;
  const std::size_t kept = std::min(n, m);
  for (std::size_t i = 0; i < kept; ++i) {
    if (n > m && i + 1 == kept)
      out.rows.push_back(elide_line(shaper, *shared, work, bidi, lines[i]));
    else
      out.rows.push_back(shape_row(shaper, build_visual_line_job(work, bidi, lines[i].first, lines[i].second)));
  }
  float y = 0;
  for (TextRow& row : out.rows) {
    row.y = y;
    y += row.height;
    out.width = std::max(out.width, row.width);
  }
  out.height = y;
  // Rows are set flush right, which has to wait until the widest is known: widths of 100 and 60
  // give x of 0 and 40.
  if (with_bidi)
    for (TextRow& row : out.rows) row.x = out.width - row.width;
  out.elided = n > m;
  return out;
}

void hash_bytes(std::uint64_t& h, const void* data, std::size_t size) {
  h = fnv1a_64(std::string_view(static_cast<const char*>(data), size), h);
}
// Hashes the value's raw bytes, so it suits plain values without padding; structures are fed in
// field by field.
template <class T>
void hash_value(std::uint64_t& h, const T& v) {
  hash_bytes(h, &v, sizeof v);
}
// The length goes in first, so that "ab" followed by "c" differs from "a" followed by "bc".
void hash_text(std::uint64_t& h, std::string_view s) {
  hash_value(h, s.size());
  hash_bytes(h, s.data(), s.size());
}

}  // namespace

// Converts the byte sources of all pieces into character indices of the job's text, in the order
// shown. Glyphs that came from nowhere, such as the overflow character, give -1. In "אb" byte 0 is
// character 0 and byte 2 is character 1.
std::vector<long> BidiText::visual_order() const {
  std::vector<long> out;
  if (!job) return out;
  std::vector<long> index_of_byte(job->text.size() + 1, -1);
  long k = 0;
  for (std::size_t at = 0; at < job->text.size();) {
    index_of_byte[at] = k++;
    utf8::decode(job->text, at);
  }
  for (const TextRow& row : rows)
    for (const TextPiece& p : row.pieces)
      for (long src : p.visual_sources)
        out.push_back(src >= 0 && static_cast<std::size_t>(src) < index_of_byte.size()
                          ? index_of_byte[static_cast<std::size_t>(src)]
                          : -1);
  return out;
}

BidiJob single_line_layout_job(std::string text, TextFormat format) {
  BidiJob job;
  // Read before the text is moved away; the one section covers all of it.
  const std::size_t size = text.size();
  job.text = std::move(text);
  job.sections.push_back({0, size, 0, std::move(format)});
  return job;
}

// Measuring and shaping share one function here. It holds a reference to `fonts`, which must
// outlive the returned shaper.
PieceShaper library_shaper(FontLibrary& fonts) {
  auto layout = [&fonts](const LayoutJob& job) -> Res<std::shared_ptr<const TextLayout>> {
    auto l = fonts.layout(job);
    if (!l) return std::unexpected(l.error());
    return std::make_shared<const TextLayout>(std::move(*l));
  };
  return {layout, layout};
}

// ASCII is ruled out first without decoding, as none of the classes looked for occur below U+0080.
bool text_has_bidi(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return false;
  for (std::size_t at = 0; at < text.size();)
    if (is_bidi_class(u_charDirection(static_cast<UChar32>(utf8::decode(text, at))))) return true;
  return false;
}

// Finds the first strong character outside isolates, within the first paragraph. A left-to-right
// isolate holding "abc" followed by a Hebrew letter gives true; a text with no strong character
// gives false.
bool paragraph_reads_right_to_left(std::string_view text) {
  int isolates = 0;
  for (std::size_t at = 0; at < text.size();) {
    const UCharDirection d = u_charDirection(static_cast<UChar32>(utf8::decode(text, at)));
    switch (d) {
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: ++isolates; break;
      case U_POP_DIRECTIONAL_ISOLATE:
        // An unmatched closing control must not push the depth below zero, or the letters after it
        // would be passed over.
        if (isolates > 0) --isolates;
        break;
      case U_BLOCK_SEPARATOR: return false;
      case U_LEFT_TO_RIGHT:
        if (isolates == 0) return false;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (isolates == 0) return true;
        break;
      default: break;
    }
  }
  return false;
}

// Wraps the text in a first-strong isolate so that it cannot reorder what it is later joined with.
// The opening mark takes three bytes in UTF-8, so offsets into the original text shift by 3.
std::string isolate_rtl_text(std::string_view text) {
  bool rtl = false;
  for (std::size_t at = 0; at < text.size() && !rtl;) rtl = is_strong_rtl(utf8::decode(text, at));
  if (!rtl) return std::string(text);
  return "\u2068" + std::string(text) + "\u2069";
}

// Having bidi characters does not yet mean that anything is turned round: Arabic digits alone, or
// an embedding within English, get even levels. Such a text is laid out plainly, flush left.
BidiText layout_rtl_job(const PieceShaper& shaper, BidiJob job) {
  if (!text_has_bidi(job.text)) return lay_out(shaper, std::move(job), false);
  bool odd = false;
  {
    BidiAnalysis probe(job.text, std::nullopt);
    odd = probe.any_odd_level();
  }
  return lay_out(shaper, std::move(job), odd);
}

// The hash just finds the entry; the stored job must also be equal, so two jobs with the same key
// cannot get each other's layout. A new font token drops everything, since old rows hold shapes
// from the earlier font state.
std::optional<BidiTextRef> RtlLayoutCache::rtl_cache_lookup(std::uint64_t font_token, std::uint64_t key,
                                                            const BidiJob& job) {
  if (!font_state_token || *font_state_token != font_token) {
    entries.clear();
    font_state_token = font_token;
  }
  // Stops at the maximum instead of wrapping to 0, which would make fresh entries look like the
  // oldest.
  if (use_counter != std::numeric_limits<std::uint64_t>::max()) ++use_counter;
  auto it = entries.find(key);
  if (it == entries.end() || !it->second.result || !it->second.result->job || !(*it->second.result->job == job))
    return std::nullopt;
  it->second.last_use = use_counter;
  return it->second.result;
}

// Call after `rtl_cache_lookup` with the current token: this method checks no token, and stamps
// the entry with the counter that lookup advanced. When full, the entry unused for longest goes;
// replacing an existing key evicts nothing.
void RtlLayoutCache::rtl_cache_insert(std::uint64_t key, BidiTextRef result) {
  if (entries.size() >= kCapacity && !entries.contains(key)) {
    auto oldest = std::min_element(entries.begin(), entries.end(),
                                   [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
    entries.erase(oldest);
  }
  entries[key] = Entry{std::move(result), use_counter};
}

// Every field that affects the layout should be fed in here. One left out would make jobs that
// differ in it share a key and keep replacing each other's entry, though the comparison on lookup
// would still prevent a wrong result.
std::uint64_t bidi_job_key(const BidiJob& job) {
  std::uint64_t h = kFnv1aOffset;
  hash_text(h, job.text);
  hash_value(h, job.sections.size());
  for (const TextSection& s : job.sections) {
    hash_value(h, s.begin);
    hash_value(h, s.end);
    hash_value(h, s.leading_space);
    hash_text(h, s.format.family);
    hash_value(h, s.format.size);
    hash_value(h, s.format.color);
    hash_value(h, s.format.variations.size());
    for (const auto& [tag, value] : s.format.variations) {
      hash_bytes(h, tag.data(), tag.size());
      hash_value(h, value);
    }
  }
  hash_value(h, job.max_width);
  hash_value(h, job.max_rows);
  hash_value(h, job.break_anywhere);
  // Hashed apart from the value, so that no overflow character and U+0000 differ.
  hash_value(h, job.overflow.has_value());
  hash_value(h, job.overflow.value_or(0));
  hash_value(h, job.break_on_newline);
  return h;
}

// Texts without bidi characters and very large jobs are laid out each time and never enter this
// cache. The key is taken before the job is moved into the layout.
BidiTextRef layout_bidi_job(const PieceShaper& shaper, RtlLayoutCache& cache, std::uint64_t font_token, BidiJob job) {
  if (!text_has_bidi(job.text)) return std::make_shared<const BidiText>(lay_out(shaper, std::move(job), false));
  if (job.text.size() > RtlLayoutCache::kMaxText || job.sections.size() > RtlLayoutCache::kMaxSections)
    return std::make_shared<const BidiText>(layout_rtl_job(shaper, std::move(job)));
  const std::uint64_t key = bidi_job_key(job);
  if (auto hit = cache.rtl_cache_lookup(font_token, key, job)) return *hit;
  auto result = std::make_shared<const BidiText>(layout_rtl_job(shaper, std::move(job)));
  cache.rtl_cache_insert(key, result);
  return result;
}

namespace {

std::uint64_t text_id(std::string_view name) {
  std::uint64_t h = kFnv1aOffset;
  hash_bytes(h, name.data(), name.size());
  return h;
}

}  // namespace

RtlLayoutCache& bidi_layout_cache(Window& window) {
  static const std::uint64_t id = text_id("quirewright.rtl.layout-cache");
  return window.widget_store().get<RtlLayoutCache>(id);
}

// Changes whenever the font generation or the zoom factor does, which makes the next lookup empty
// the cache.
std::uint64_t font_state_token(Window& window) {
  std::uint64_t h = kFnv1aOffset;
  hash_value(h, window.fonts().generation());
  hash_value(h, window.zoom_factor());
  return h;
}

BidiTextRef layout_bidi_job(Window& window, BidiJob job) {
  // Measured straight from the window's fonts; the rows keep the window's
  // cached layouts.
  PieceShaper shaper = library_shaper(window.fonts());
  // Trial widths from line breaking go straight to the fonts, so the many discarded cuts do not
  // fill the window's own layout cache.
  shaper.shape = [&window](const LayoutJob& j) { return window.layout_cached(j); };
  if (!text_has_bidi(job.text)) {
    // Left-to-right texts have a cache of their own, so that they never
    // push right-to-left ones out, and a frame like the one before lays
    // out nothing.
    static const std::uint64_t plain_id = text_id("quirewright.plain.layout-cache");
    RtlLayoutCache& plain = window.widget_store().get<RtlLayoutCache>(plain_id);
    const std::uint64_t key = bidi_job_key(job);
    if (auto hit = plain.rtl_cache_lookup(font_state_token(window), key, job)) return *hit;
    auto result = std::make_shared<const BidiText>(lay_out(shaper, std::move(job), false));
    plain.rtl_cache_insert(key, result);
    return result;
  }
  return layout_bidi_job(shaper, bidi_layout_cache(window), font_state_token(window), std::move(job));
}

BidiTextRef layout_bidi_text(Window& window, std::string_view text, const TextFormat& format) {
  return layout_bidi_job(window, single_line_layout_job(std::string(text), format));
}

// A negative width counts as 0. Text that wraps to more than one line is cut to the first, with
// the job's overflow character if it has one.
BidiTextRef layout_truncated_label(Window& window, std::string_view text, const TextFormat& format, float max_width) {
  BidiJob job = single_line_layout_job(std::string(text), format);
  job.max_width = std::max(0.0f, max_width);
  job.max_rows = 1;
  return layout_bidi_job(window, std::move(job));
}

// `origin` is the top left corner of the whole text. Each piece is lowered by the difference in
// baselines: with a row baseline of 12, a piece whose own is 10 starts 2 further down.
void draw_bidi_text(Window& window, ImDrawList* painter, const BidiText& text, ImVec2 origin) {
  const TextInk ink = ink_from_here(painter);
  for (const TextRow& row : text.rows)
    for (const TextPiece& p : row.pieces) {
      if (!p.layout || p.text.empty()) continue;
      const ImVec2 at(origin.x + row.x + p.x, origin.y + row.y + row.baseline - p.baseline);
      // Faded as the toolkit fades its own texts inside a disabled scope.
      // A glyph the full atlas cannot take is drawn on the repaint that follows the atlas starting over.
      (void)draw_text(window, painter, *p.layout, at, ImGui::GetColorU32(p.format.color), p.format.size);
    }
  // What it says, whole even where it is cut with "…".
  if (text.job) {
    record_text(window.widget_store(), text.job->text, origin, ImVec2(origin.x + text.width, origin.y + text.height),
                ink);
    // Has to follow `record_text`, as it marks the text recorded last.
    if (text.elided) mark_last_text_elided(window.widget_store(), text.job->text);
  }
}

}  // namespace qw::uikit
