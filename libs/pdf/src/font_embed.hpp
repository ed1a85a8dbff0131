#pragma once
// A font of the PDF writer: the face, the glyphs shown with their widths
// and their Unicode text, and the writing of the subset font (Type0 over a
// CIDFontType2 for TrueType outlines, over a CIDFontType0 with an OpenType
// font file for CFF outlines) with its ToUnicode map when the file is
// finished. Glyph ids are kept in the subset, so a glyph's CID is its id.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {

// A glyph's CID is its id; a TrueType glyph shown for another text than
// the one its CID was first shown with (the same Arabic-Indic digit for a
// typed Western one and a typed Arabic-Indic one, a capital for a typed
// lower-case letter) gets a further CID past the font's glyphs, mapped to
// it by the CIDToGIDMap, with that text of its own in the ToUnicode map.
struct PdfFont {
  std::shared_ptr<const fonts::FontFace> face;
  std::uint32_t object = 0;  // the Type0 font
  std::uint32_t index = 0;
  bool cff = false;
  std::map<std::uint32_t, double> widths;        // CID → width in 1/1000 em
  std::map<std::uint32_t, std::string> unicode;  // CID → its text (UTF-8)
  std::map<std::uint32_t, std::uint32_t> glyph_of;  // CID past the glyphs → its glyph
  std::map<std::pair<std::uint32_t, std::string>, std::uint32_t> alias;  // (glyph, text) → that CID
  std::uint32_t glyph_count = 0;

  static Res<PdfFontRef> create(PdfWriter& writer, std::shared_ptr<const fonts::FontFace> face, std::uint32_t index);
  struct Use {
    std::uint32_t cid = 0;
    double width = 0;  // as the font gives it
  };
  // Records a shown glyph with its text and returns the CID it is shown
  // by. A glyph that shares its text with the glyph before it, or has
  // none, is shown by a CID that reads nothing (empty text: no entry in
  // the ToUnicode map).
  Use use(std::uint32_t glyph, std::string_view text, bool shares_previous);
  Status write(PdfWriter& writer) const;
};

// The ToUnicode CMap of CID → UTF-8 text entries.
std::string build_to_unicode_cmap(const std::map<std::uint32_t, std::string>& entries);
// UTF-16BE hexadecimal digits of a UTF-8 text.
std::string utf16be_hex(std::string_view utf8);

}  // namespace qw::pdf
