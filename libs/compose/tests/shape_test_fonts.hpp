/*
 * Pairs a font face with a file path and face index that lead to the same font on disk. The Noto
 * choices are read from installed files, while the serif is resolved from the font database and
 * written to a temporary file. When an installed file can't be opened, the result has an empty
 * face and path, so callers test the face first.
 */
#pragma once
// Fonts for the shaping tests: the compiled-in Source Serif 4 and, when
// installed, Noto faces for Arabic, Hebrew and Japanese. Each comes with a
// file path so that HarfBuzz's own tools can read the same bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::compose {

enum class TestFont { kSerif, kArabic, kHebrew, kCjk };

struct LoadedTestFont {
  fonts::FontFaceRef face;
  std::string path;
  unsigned face_index = 0;
};

// An empty family accepts the first face that builds; otherwise faces of other families are passed
// over, which picks one face out of a collection.
inline LoadedTestFont load_font_file(const std::string& path, const std::string& family) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fonts::FontData data = fonts::FontData::buffer(std::move(bytes));
  auto faces = fonts::enumerate_font_faces(data.bytes());
  for (const auto& d : faces) {
    if (!family.empty() && d.family != family) continue;
    auto face = fonts::build_font_face(data, d.face_index, d.family, d.style, d.coordinates,
                                       fonts::FontOrigin{fonts::FontOriginKind::other, path});
    if (face) return {face, path, d.face_index};
  }
  return {};
}

inline LoadedTestFont load_test_font(TestFont which) {
  switch (which) {
    case TestFont::kSerif: {
      // Initialised once per process, so later calls return the same face and path without writing
      // the file again.
      static LoadedTestFont font = [] {
        fonts::FontResolver r = fonts::get_font_resolver(fonts::font_database(), 0);
        LoadedTestFont f;
        f.face = fonts::resolve_font_face(r, "Source Serif 4", "Regular");
        // The process id keeps test processes running side by side from overwriting each other's
        // file.
        auto path = std::filesystem::temp_directory_path() /
                    ("qw_shape_serif_" + std::to_string(::getpid()) + ".ttf");
        // The stream closes when the lambda returns, so the bytes are written out before a caller
        // gets the path.
        std::ofstream out(path, std::ios::binary);
        auto bytes = f.face->data.bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.path = path.string();
        f.face_index = f.face->face_index;
        return f;
      }();
      return font;
    }
    case TestFont::kArabic:
      return load_font_file("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", "");
    case TestFont::kHebrew:
      return load_font_file("/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "");
    case TestFont::kCjk:
      return load_font_file("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", "Noto Serif CJK JP");
  }
  return {};
}

}  // namespace qw::compose
