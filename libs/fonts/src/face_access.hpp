#pragma once
// Internal access to FontFace construction and to a face's name records.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qw/fonts/font_face.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

struct FaceAccess {
  // A HarfBuzz face for face `index` of `bytes` (which must outlive it), or
  // nullptr when the bytes hold no such face.
  static hb_face_t* open_hb_face(std::span<const std::uint8_t> bytes, std::uint32_t index);
  static sfnt::NameIndex names(std::span<const std::uint8_t> bytes, std::uint32_t index);
  static std::shared_ptr<FontFace> make() { return std::shared_ptr<FontFace>(new FontFace()); }
  static void set_hb(FontFace& face, hb_face_t* hb_face, hb_font_t* hb_font) {
    face.hb_face_ = hb_face;
    face.hb_font_ = hb_font;
  }
};

// (family, style) by name IDs 16/1 and 17/2 ("Regular" without a style).
std::optional<std::pair<std::string, std::string>> read_face_names(const sfnt::NameIndex& names);
std::optional<WwsNames> read_wws_names(const sfnt::NameIndex& names, std::string_view family,
                                       std::string_view style);

}  // namespace qw::fonts
