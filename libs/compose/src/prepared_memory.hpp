#pragma once
// What a composition keeps of the paragraphs it prepared for the next
// composition of its story. After an edit that adds a line, every later
// frame of a long story moves its break by a line, so the paragraph that
// crossed each frame's foot is broken again from another line: its text,
// formats and character runs did not change, and neither did its shaped
// characters. The next composition takes them from here instead of shaping
// the paragraph again.
//
// A paragraph is kept packed: its distinct character records once, each
// with its text and bidi positions as the difference from the record
// before, and per character the number of its record. A distinct record
// keeps only what tells one character from the next (its glyph, advance,
// offsets, positions, break) and names the record of all the rest (face,
// size, metrics, language...), which a run of text shares. Unpacked at
// another start, every record is the one shaping gives there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "composer_state.hpp"
#include "paragraph_prep.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// What tells a distinct record from the others of its paragraph; the
// rest of the record is its base's.
struct PackedKind {
  std::uint64_t cluster_start = 0, cluster_len = 0;  // the offset as a difference
  std::uint64_t bidi_start = 0, bidi_end = 0;        // as differences
  double advance = 0, x_offset = 0, y_offset = 0, hang = 0;
  char32_t source_char = 0, display_char = 0;
  std::uint32_t glyph_id = 0;
  std::uint16_t base = 0;  // in PackedParagraph::bases
  BreakAfter break_after = BreakAfter::kByRules;
};

struct PackedParagraph {
  std::vector<ShapedGlyph> bases;     // records without what a kind holds
  std::vector<PackedKind> kinds;      // the distinct records
  std::vector<std::uint16_t> order;   // per character: its record in `kinds`
  std::vector<std::uint8_t> points;   // hyphenation points, one per character
  std::uint64_t length = 0;           // of the paragraph's text, in bytes
  double end_leading = 0;
  double cap_height = 0;
  LineMetrics empty_metrics;
  double grid_increment = 0;
  BreakSettings settings;
  std::optional<std::uint32_t> first_style, last_style;
  // The list numbers before the paragraph and after its marker.
  ListCounts counter_before{}, counter_after{};
  // The glyph styles its characters name, by their number in the table of
  // the composition that prepared it.
  std::vector<std::pair<std::uint32_t, GlyphStyle>> styles;
  std::size_t bytes = 0;  // what it holds, about
};

using PackedParagraphRef = std::shared_ptr<const PackedParagraph>;

// The paragraph prepared from story byte `start` on, `length` bytes, packed;
// none when it has more distinct records than a pack numbers. `styles` is
// the composition's glyph style table.
PackedParagraphRef pack_paragraph(const PreparedParagraph& prepared, std::uint64_t start, std::uint64_t length,
                                  const ListCounts& counter_before, const ListCounts& counter_after,
                                  std::span<const GlyphStyle> styles);

// Whether the glyph styles the packed paragraph's characters name are those
// of the composition's table `styles`.
bool same_styles(const PackedParagraph& packed, std::span<const GlyphStyle> styles);

// The packed paragraph as prepared from story byte `start` on with `attrs`.
PreparedParagraph unpack_paragraph(const PackedParagraph& packed, std::uint64_t start, doc::ResolvedParagraph attrs);

// The packed paragraphs of one composition by paragraph index, in order.
struct PreparedMemory {
  std::vector<std::pair<std::size_t, PackedParagraphRef>> paragraphs;
  std::size_t bytes = 0;
  std::size_t taken = 0;  // paragraphs the composition took from the memory before it
  PackedParagraphRef find(std::size_t paragraph) const;
};

// At most this many bytes of packed paragraphs go on from one composition
// to the next.
inline constexpr std::size_t kPreparedMemoryLimit = std::size_t{64} << 20;

// The memory of `paragraphs` (in order), cut to kPreparedMemoryLimit by
// dropping those farthest from paragraph `near`; `taken` of them were
// taken from the memory before.
std::shared_ptr<const PreparedMemory> make_prepared_memory(
    std::vector<std::pair<std::size_t, PackedParagraphRef>> paragraphs, std::size_t near, std::size_t taken);

}  // namespace qw::compose
