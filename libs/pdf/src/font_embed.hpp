#pragma once
// A font of the PDF writer: the face, the glyphs shown with their widths
// and their Unicode text, and the writing of the subset font (Type0 over a
// CIDFontType2 for TrueType outlines, over a CIDFontType0 with an OpenType
// font file for CFF outlines) with its ToUnicode map when the file is
// finished. Glyph ids are kept in the subset, so a glyph's CID is its id.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // A glyph made of others at their offsets: a cluster whose glyphs cannot
  // each read a character of its text (the two halves of a vowel about
  // its consonant, a letter and the dots drawn apart from it) is shown as
  // one glyph that reads the cluster's text. Written into the subset past
  // its glyphs, by a CID past the font's like the further CIDs above.
  struct Composite {
    struct Part {
      std::uint32_t glyph = 0;
      std::int16_t dx = 0, dy = 0;  // font units, y up
      auto operator<=>(const Part&) const = default;
    };
    std::vector<Part> parts;
    std::uint16_t advance = 0;  // font units
    auto operator<=>(const Composite&) const = default;
  };
  std::map<std::uint32_t, Composite> composite_of;  // CID → the glyph it shows
  std::map<std::pair<Composite, std::string>, std::uint32_t> composite_alias;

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
  // The CID that shows `made` reading `text`; none in a CFF font or where
  // no CID is left.
  std::optional<Use> use_composite(const Composite& made, std::string_view text);
  Status write(PdfWriter& writer) const;
  // The CID a further CID or a composite glyph takes next.
  std::uint32_t next_cid() const;
};

// The TrueType font program `program` with `made` appended as composite
// glyphs, the first of them at the glyph id it gives in `first`: glyph
// locations, metrics and counts written anew (the post table keeps no
// glyph names, hdmx and LTSH are left out). An error where a table it
// needs is missing or malformed.
Res<std::string> append_composite_glyphs(std::string_view program, std::span<const PdfFont::Composite> made,
                                         std::uint32_t& first);

// The ToUnicode CMap of CID → UTF-8 text entries.
std::string build_to_unicode_cmap(const std::map<std::uint32_t, std::string>& entries);
// UTF-16BE hexadecimal digits of a UTF-8 text.
std::string utf16be_hex(std::string_view utf8);

}  // namespace qw::pdf
