#pragma once
// The composer's per-character record. Shaping makes one for every code
// point of a paragraph (plus inserted records such as the hyphen at a
// hyphenated line end); the break-class step, the line breakers and line
// setting read and adjust it.
#include <cstdint>
#include <memory>
#include <string>

namespace qw::fonts {
class FontFace;
}

namespace qw::compose {

// Shared handle of a font face. Faces are owned by the font database.
using FaceRef = std::shared_ptr<const fonts::FontFace>;

// Whether a line may end after a character.
enum class BreakAfter : std::uint8_t { kNever = 0, kAlways = 1, kByRules = 2 };

struct ShapedChar {
  FaceRef face;
  std::uint64_t text_offset = 0;  // byte offset in the story text
  std::uint64_t text_length = 0;  // UTF-8 bytes; 0 on later records of a cluster and on inserted records
  char32_t code_point = 0;
  std::uint32_t glyph_id = 0;
  std::uint32_t style = 0;  // index into the story's glyph styles
  double advance = 0;       // points
  double x_offset = 0;
  double y_offset = 0;
  double scale_x = 0;  // points per font unit, horizontally
  double scale_y = 0;  // points per font unit, vertically
  double font_size = 0;
  double baseline_shift = 0;
  double ascent = 0;
  double first_baseline_ascent = 0;
  double descent = 0;
  double leading = 0;
  double cap_height = 0;
  double x_height = 0;
  double space_width = 0;  // advance of U+0020 in this face at this size and scale
  double hang = 0;         // how far the character may hang past the line end
  std::uint8_t bidi_level = 0;
  std::string language;  // language tag; empty when the character has none
  std::uint8_t leading_model = 0;
  std::uint8_t character_alignment = 0;
  bool no_break = false;
  bool in_jidori = false;
  bool ideographic_space_is_space = false;
  bool allows_kashida = false;
  bool generated = false;  // list markers
  bool rtl = false;
  BreakAfter break_after = BreakAfter::kByRules;

  bool operator==(const ShapedChar&) const = default;
};

}  // namespace qw::compose
