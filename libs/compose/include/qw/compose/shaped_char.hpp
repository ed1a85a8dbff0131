#pragma once
// The composer's per-character record. Shaping makes one for every code
// point of a paragraph (plus inserted records such as the hyphen at a
// hyphenated line end); the break-class step, the line breakers and line
// setting read and adjust it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qw::fonts {
class FontFace;
}

namespace qw::compose {

// Shared handle of a font face. Faces are owned by the font database.
using FaceRef = std::shared_ptr<const fonts::FontFace>;

// Whether a line may end after a character.
enum class BreakAfter : std::uint8_t { kNever = 0, kAlways = 1, kByRules = 2 };

// Where a glyph of a tate-chu-yoko group sits in a vertical line.
struct TcyPlacement {
  double dy = 0;  // vertical offset from the pen position, points
  double dx = 0;  // horizontal offset, points
  double em = 0;  // the group's em, points
  bool operator==(const TcyPlacement&) const = default;
};

// Shaping makes one record per glyph: a cluster's first glyph carries the
// cluster's text length, its later glyphs 0.
struct ShapedGlyph {
  std::optional<TcyPlacement> tcy;  // glyphs of a tate-chu-yoko group only
  FaceRef face;
  std::uint64_t cluster_start = 0;  // byte offset in the story text
  std::uint64_t cluster_len = 0;    // UTF-8 bytes; 0 on later records of a cluster and on inserted records
  char32_t source_char = 0;         // the story character at cluster_start
  char32_t display_char = 0;  // the character shown (a substituted digit, hidden text's own character)
  std::uint32_t glyph_id = 0;
  std::uint32_t style = 0;  // index into the story's glyph styles
  double advance = 0;       // points
  double x_offset = 0;
  double y_offset = 0;
  double x_scale = 0;  // points per font unit, horizontally
  double y_scale = 0;  // points per font unit, vertically
  double size = 0;
  double baseline_shift = 0;
  double ascent = 0;
  double first_baseline_ascent = 0;
  double typo_ascent = 0;  // the face's typographic ascender at the size, vertical scale not applied
  double descent = 0;
  double leading = 0;
  double cap_height = 0;
  double x_height = 0;
  double space_width = 0;  // advance of U+0020 in this face at this size and scale
  double hang = 0;         // how far the character may hang past the line end
  double tcy_x_offset = 0;
  double tcy_y_offset = 0;
  // Where the glyph's text lies in the paragraph's bidi string.
  std::uint64_t bidi_start = 0;
  std::uint64_t bidi_end = 0;
  std::uint8_t bidi_level = 0;
  std::string language;  // language tag; empty when the character has none
  std::uint8_t leading_model = 0;
  std::uint8_t character_alignment = 0;
  std::uint8_t character_direction = 0;  // doc::CharacterDirection
  bool no_break = false;
  bool jidori = false;
  bool ideographic_space_is_space = false;
  bool allow_kashidas = false;
  bool generated = false;  // list markers
  bool rtl = false;           // shaped in a right-to-left run (so mirrored by the shaping engine)
  bool tatweel_safe = false;  // a kashida may be inserted here
  bool upright = false;       // shaped upright in vertical text
  BreakAfter break_after = BreakAfter::kByRules;

  bool operator==(const ShapedGlyph&) const = default;
};

}  // namespace qw::compose
