#pragma once
// Interface texts that hold right-to-left or bidirectional-control
// characters, laid out in visual order. A job is a text with sections (byte
// ranges with a font family, size and colour each); the bidi algorithm
// gives every byte a level, lines are broken here (at grapheme clusters,
// after white space where it can) and each line's level runs are handed to
// the font library piece by piece, left to right, right-to-left runs in the
// Arabic interface families. Rows of a right-to-left layout are
// right-aligned; a job that runs out of rows ends in its overflow character,
// placed by the paragraph's direction. Results are shared and kept in a
// 256-entry cache per window. Texts without such characters take the
// ordinary road: sections in logical order, left-aligned.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {

class Window;

// How one section of a text is shown.
struct TextFormat {
  std::string family = "proportional";  // a family of the font library
  float size = 14;                      // points
  ImU32 color = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);
  // Font variation coordinates: a four-letter axis tag and its value.
  std::vector<std::pair<std::array<char, 4>, float>> variations;
  bool operator==(const TextFormat&) const = default;
};

struct TextSection {
  std::size_t begin = 0;  // byte range of the job's text
  std::size_t end = 0;
  float leading_space = 0;
  TextFormat format;
  bool operator==(const TextSection&) const = default;
};

struct BidiJob {
  std::string text;
  std::vector<TextSection> sections;
  float max_width = std::numeric_limits<float>::infinity();  // infinity: no wrapping
  std::size_t max_rows = std::numeric_limits<std::size_t>::max();
  bool break_anywhere = false;
  std::optional<char32_t> overflow = U'\u2026';
  // Off: line feeds and carriage returns are shown as spaces.
  bool break_on_newline = false;
  bool operator==(const BidiJob&) const = default;
};

// A job of one line: no wrapping, one section over the whole text.
BidiJob single_line_layout_job(std::string text, TextFormat format);

// One piece of a row, shaped in one family and direction.
struct TextPiece {
  std::string text;  // as shaped: a neutral run at a right-to-left level is reversed and mirrored
  TextFormat format;
  std::shared_ptr<const TextLayout> layout;  // none when the piece could not be shaped
  float x = 0;       // from the row's left edge, after the leading space
  float width = 0;
  float height = 0;
  float baseline = 0;  // from the piece's top to its baseline
  // Byte offset in the job's text of each character the piece shows, left
  // to right; the overflow character is -1.
  std::vector<long> visual_sources;
};

struct TextRow {
  std::vector<TextPiece> pieces;  // left to right
  float x = 0;                    // from the layout's left edge
  float y = 0;
  float width = 0;
  float height = 0;
  // From the row's top to the baseline its pieces share: a piece shaped
  // in a face that reaches higher or lower (an Arabic run beside a Latin
  // one) stands on the same line as the others.
  float baseline = 0;
};

// The shared result of a job.
struct BidiText {
  std::shared_ptr<const BidiJob> job;
  std::vector<TextRow> rows;
  float width = 0;
  float height = 0;
  bool elided = false;
  bool right_to_left = false;  // laid out by the bidi road, rows right-aligned
  // The job's characters in the order they are shown, row by row, as
  // codepoint indices into its text (-1 for the overflow character).
  std::vector<long> visual_order() const;
};
using BidiTextRef = std::shared_ptr<const BidiText>;

// Shapes one piece; `measure` may skip keeping the result, `shape` gives
// the layouts the rows keep.
struct PieceShaper {
  std::function<Res<std::shared_ptr<const TextLayout>>(const LayoutJob&)> measure;
  std::function<Res<std::shared_ptr<const TextLayout>>(const LayoutJob&)> shape;
};
// Both straight from a font library, uncached.
PieceShaper library_shaper(FontLibrary& fonts);

// Whether the text holds a character of class AL, AN, R, LRE, LRO, RLE,
// RLO, PDF, LRI, RLI, FSI or PDI; ASCII text is false without a lookup.
bool text_has_bidi(std::string_view text);
// Whether the text's first paragraph reads from the right: its first
// strong character outside isolates is of class R or AL (none: left to
// right).
bool paragraph_reads_right_to_left(std::string_view text);
// A text holding an R or AL character wrapped in U+2068 … U+2069, so that it
// keeps its own order inside a longer text; others unchanged.
std::string isolate_rtl_text(std::string_view text);

// The ordinary layout (sections in logical order, left-aligned) of a job
// without right-to-left levels, the bidi layout of any other; uncached.
BidiText layout_rtl_job(const PieceShaper& shaper, BidiJob job);

// Least-recently-used results by job, emptied whenever the fonts change:
// the right-to-left layouts' cache, and the plain texts' of the same kind.
class RtlLayoutCache {
 public:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kMaxText = 4096;
  static constexpr std::size_t kMaxSections = 256;

  std::optional<BidiTextRef> rtl_cache_lookup(std::uint64_t font_token, std::uint64_t key, const BidiJob& job);
  void rtl_cache_insert(std::uint64_t key, BidiTextRef result);
  std::size_t size() const { return entries.size(); }

 private:
  struct Entry {
    BidiTextRef result;
    std::uint64_t last_use = 0;
  };
  std::unordered_map<std::uint64_t, Entry> entries;
  std::optional<std::uint64_t> font_state_token;
  std::uint64_t use_counter = 0;
};

// A 64-bit hash of every field of the job.
std::uint64_t bidi_job_key(const BidiJob& job);

// The entry point: the ordinary layout for a text without bidi characters;
// otherwise the cached bidi layout (jobs over 4096 bytes or 256 sections
// are laid out each time). Never fails.
BidiTextRef layout_bidi_job(const PieceShaper& shaper, RtlLayoutCache& cache, std::uint64_t font_token, BidiJob job);
// The same with the window's fonts and its cache.
BidiTextRef layout_bidi_job(Window& window, BidiJob job);
BidiTextRef layout_bidi_text(Window& window, std::string_view text, const TextFormat& format);
// One line cut at `max_width` (never below 0) with "…".
BidiTextRef layout_truncated_label(Window& window, std::string_view text, const TextFormat& format, float max_width);
// The window's cache, and what changes whenever its fonts or scale do.
RtlLayoutCache& bidi_layout_cache(Window& window);
std::uint64_t font_state_token(Window& window);

// Paints the layout with its top-left corner at `origin`, each piece in its
// section's colour.
void draw_bidi_text(Window& window, ImDrawList* painter, const BidiText& text, ImVec2 origin);

}  // namespace qw::uikit
