#pragma once
// One input of the font-file fuzz target: the bytes as a document's font
// file, its faces built and every fact read from them (names, coverage,
// metrics, export traits, CJK class, outlines), and the catalogue's reading
// of the same bytes as a file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "qw/fonts/export_traits.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts::test {

inline void read_face(const FontFace& face) {
  (void)coverage_bitmap(face);
  (void)postscript_name(face);
  (void)cjk_info(face);
  (void)ideographic_em_box(face);
  (void)export_traits(face);
  (void)has_foot_serifs(face);
  (void)read_font_embedding_rights(face);
  (void)font_allows_bitmap_embedding_only(face);
  (void)build_missing_glyph_box(face);
  const std::vector<CharMapping> mappings = collect_cmap_mappings(face);
  std::vector<std::uint32_t> glyphs = {0, 1, 2, 3};
  for (char32_t c : {U' ', U'A', U'g', U'\u00e9', U'\u0627', U'\u4e00', U'\U0001f600'})
    glyphs.push_back(lookup_glyph_for_char(face, c));
  for (std::size_t i = 0; i < mappings.size() && i < 8; ++i) glyphs.push_back(mappings[i].glyph);
  for (std::uint32_t glyph : glyphs) {
    (void)get_glyph_advance(face, glyph);
    (void)is_mark_glyph(face, glyph);
    (void)glyph_outline_path(face, glyph);
  }
}

inline void fuzz_font_one(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)enumerate_font_faces(bytes);
  (void)detect_cjk_language_class(bytes, 0, "Fuzz");
  (void)cjk_class_and_native_name(bytes, 0, "Fuzz");
  const std::vector<FontFaceRef> faces = build_all_faces(
      FontData::buffer(std::vector<std::uint8_t>(data, data + size)), FontOrigin{FontOriginKind::document, "fuzz.otf"});
  // A collection or a variable font may hold hundreds of faces; a few
  // reach every reader.
  for (std::size_t i = 0; i < faces.size() && i < 4; ++i) read_face(*faces[i]);
  // The catalogue reads installed files by path: the same bytes as a file
  // in memory.
  const int fd = ::memfd_create("fuzz.otf", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, data, size) == static_cast<ssize_t>(size))
    (void)catalogue_font_file("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
}

}  // namespace qw::fonts::test
