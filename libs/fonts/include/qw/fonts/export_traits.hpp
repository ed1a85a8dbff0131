#pragma once
// What exports (EPUB, HTML) need to know of a font beyond composition: the
// kind of its outlines, its generic family and its file's time stamp.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {

struct FontFileInfo {
  FontExportTraits traits;
  std::optional<FileTime> file_time;  // absent for compiled-in faces
  bool operator==(const FontFileInfo&) const = default;
};

enum class FootSerifs : std::uint8_t { serif, no_serif, undetermined };

GenericFontClass classify_generic_family(const std::array<std::uint8_t, 10>& panose, std::uint8_t ibm_family_class,
                                         bool fixed_pitch, std::string_view family);
// A shape test on the stem of "l" (or "I").
FootSerifs has_foot_serifs(const FontFace& face);
// Describes a family without adding installed files to the database.
std::optional<FontFileInfo> describe_font_for_export(const FontResolver& resolver, std::string_view family);

}  // namespace qw::fonts
