#pragma once
// The small per-glyph questions composition, drawing and export ask of a
// face. None fails: an unreadable font answers glyph 0, false, an empty
// list, half an em of advance or an empty outline.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::fonts {

struct CharMapping {
  std::uint32_t code_point = 0;
  std::uint32_t glyph = 0;
  bool operator==(const CharMapping&) const = default;
};

std::uint32_t lookup_glyph_for_char(const FontFace& face, char32_t c);
bool face_has_char(const FontFace& face, char32_t c);
// Font units at the face's variation location.
double get_glyph_advance(const FontFace& face, std::uint32_t glyph);
std::vector<CharMapping> collect_cmap_mappings(const FontFace& face);
bool is_mark_glyph(const FontFace& face, std::uint32_t glyph);
// The letters an Arabic presentation form (U+FB50 to U+FDFF, U+FE70 to
// U+FEFF) stands for, by its compatibility decomposition (U+FE91 beh's
// initial form: U+0628; U+FEFB lam-alef: U+0644 U+0627); empty for any
// other character. Fonts map these forms to the contextual glyphs that
// shaping chooses, so a glyph's letters can be told from them.
std::u32string presentation_form_letters(char32_t c);
// True when the licence forbids embedding (restricted-licence fsType).
bool read_font_embedding_rights(const FontFace& face);
bool font_allows_bitmap_embedding_only(const FontFace& face);

struct FileTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};
// The creation (else modification) time of the face's file.
std::optional<FileTime> font_file_time(const FontFace& face);

// The outline from the database's cache; glyph 0 without an outline comes
// back as a hollow box.
GlyphOutline get_cached_glyph_outline(FontDatabase& db, const FontFace& face, std::uint32_t glyph);
std::optional<GlyphPath> build_missing_glyph_box(const FontFace& face);

// The outline cache is emptied whole when it reaches this many entries.
inline constexpr std::size_t kOutlineCacheLimit = 50000;

}  // namespace qw::fonts
