/*
 * Identifies a file by its leading bytes, as a MIME type or as a raster format. Both answers come
 * from one ordered signature table, but each entry point makes its own checks before consulting
 * it: the MIME path tests for PDF, Photoshop and SVG, the format path for BigTIFF. The two can
 * therefore differ on the same bytes. Input that nothing recognises, empty input included, yields
 * the generic octet-stream type or the unknown format.
 */
#include "qw/images/sniff.hpp"

#include <array>
#include <string>

#include "codecs.hpp"
#include "qw/base/utf8.hpp"

namespace qw::images {
namespace {

struct Signature {
  std::string_view bytes;
  std::string_view mask;  // empty: every byte compared; bytes past the mask compare whole
  std::string_view mime;
  RasterFormat format;
};

using namespace std::string_view_literals;
// Table rows with this type also carry RasterFormat::unknown, so matching one gives callers the
// same answer as matching nothing.
constexpr std::string_view kOctet = "application/octet-stream";

// In order; the first row that matches wins.
const std::array kSignatures = {
    Signature{"\x89PNG\r\n\x1a\n"sv, {}, "image/png", RasterFormat::png},
    Signature{"\xff\xd8\xff"sv, {}, "image/jpeg", RasterFormat::jpeg},
    Signature{"GIF89a"sv, {}, "image/gif", RasterFormat::gif},
    Signature{"GIF87a"sv, {}, "image/gif", RasterFormat::gif},
    Signature{"RIFF\0\0\0\0WEBP"sv, "\xff\xff\xff\xff\0\0\0\0"sv, "image/webp", RasterFormat::webp},
    Signature{"MM\0\x2a"sv, {}, "image/tiff", RasterFormat::tiff},
    Signature{"II\x2a\0"sv, {}, "image/tiff", RasterFormat::tiff},
    Signature{"DDS "sv, {}, kOctet, RasterFormat::unknown},
    Signature{"BM"sv, {}, "image/bmp", RasterFormat::bmp},
    Signature{"\0\0\1\0"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"#?RADIANCE"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"\0\0\0\0ftypavif"sv, "\xff\xff\0\0"sv, kOctet, RasterFormat::unknown},
    Signature{"\x76\x2f\x31\x01"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"qoif"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P1"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P2"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P3"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P4"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P5"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P6"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"P7"sv, {}, kOctet, RasterFormat::unknown},
    Signature{"farbfeld"sv, {}, kOctet, RasterFormat::unknown},
};

// The mask is applied to the input only, so a signature byte under a zero mask must itself be
// zero. In the RIFF row, bytes 4 to 7 may hold anything, while "WEBP" lies past the mask and must
// match exactly.
bool matches(const Signature& sig, Bytes bytes) {
  if (bytes.size() < sig.bytes.size()) return false;
  for (std::size_t i = 0; i < sig.bytes.size(); ++i) {
    std::uint8_t mask = i < sig.mask.size() ? static_cast<std::uint8_t>(sig.mask[i]) : 0xff;
    // The cast matters where char is signed: 0x89 would otherwise compare as a negative number and
    // never match.
    if ((bytes[i] & mask) != static_cast<std::uint8_t>(sig.bytes[i])) return false;
  }
  return true;
}

// The result points into the constant table, so it stays valid; null means that no row matched.
const Signature* find_signature(Bytes bytes) {
  for (const auto& sig : kSignatures)
    if (matches(sig, bytes)) return &sig;
  return nullptr;
}

}  // namespace

bool looks_like_svg(Bytes bytes) {
  // Only the first 4096 bytes are examined, which bounds the decoding work on large files.
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  // Decoded with invalid sequences replaced, so a character cut at the end
  // counts as one replacement character.
  std::u32string text;
  // The loop has no increment of its own: decode advances `offset`.
  for (std::size_t offset = 0; offset < raw.size();) text.push_back(utf8::decode(raw, offset));
  std::size_t start = 0;
  while (start < text.size() && text[start] == 0xfeff) ++start;
  while (start < text.size() && utf8::is_white_space(text[start])) ++start;
  // The first test covers empty or all-blank text and guards the index that follows.
  if (start == text.size() || text[start] != U'<') return false;
  // The tag may come later than the first '<', so an XML declaration or a comment can precede it;
  // the match is case-sensitive.
  return text.find(U"<svg", start) != std::u32string::npos;
}

std::string_view sniff_mime_type(Bytes bytes) {
  if (detail::starts_with(bytes, "%PDF")) return "application/pdf";
  if (detail::starts_with(bytes, "8BPS")) return "image/vnd.adobe.photoshop";
  if (looks_like_svg(bytes)) return "image/svg+xml";
  if (const Signature* sig = find_signature(bytes)) return sig->mime;
  return kOctet;
}

RasterFormat guess_raster_format(Bytes bytes) {
  // BigTIFF is not sniffed as TIFF, but the TIFF codec reads it.
  if (detail::starts_with(bytes, "II\x2b"sv.substr(0, 3)) && bytes.size() >= 4 && bytes[3] == 0)
    return RasterFormat::tiff;
  // BigTIFF carries version 43 (0x2b) where classic TIFF has 42 (0x2a), so the table's TIFF rows
  // do not match it.
  if (detail::starts_with(bytes, "MM\0\x2b"sv)) return RasterFormat::tiff;
  if (const Signature* sig = find_signature(bytes)) return sig->format;
  return RasterFormat::unknown;
}

}  // namespace qw::images
