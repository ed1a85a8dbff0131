/*
 * Turns text and raw bytes from the import into plain values, keeping no state between calls. The
 * number readers pass pieces of text to parse_xml_f64 and leave out those it rejects, so a result
 * can be shorter than its input. The image check goes by leading bytes alone and reports unknown
 * or too short data through empty fields.
 */
#include "import_readers.hpp"

#include <algorithm>
#include <cmath>

#include "import_context.hpp"
#include "qw/base/utf8.hpp"
#include "qw/package/package.hpp"

namespace qw::idml {

std::vector<std::uint8_t> parse_byte_list(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const std::string& piece : split_white_space(text))
    if (auto v = parse_xml_f64(piece)) {
      const double x = *v;
      // NaN is tested first because it fails both comparisons and would reach the cast, which is
      // undefined for values outside the target range. 254.9 gives 254.
      out.push_back(std::isnan(x) || x <= 0 ? 0 : x >= 255 ? 255 : static_cast<std::uint8_t>(x));
    }
  return out;
}

// Every white space character and every comma ends a piece on its own.
std::vector<double> parse_view_box_numbers(std::string_view text) {
  std::vector<double> out;
  std::size_t start = 0;
  // Empty ranges add nothing, so in "5, 7" the space after the comma yields no extra piece and the
  // result is 5, 7.
  auto take = [&](std::size_t end) {
    if (end > start)
      if (auto v = parse_xml_f64(text.substr(start, end - start))) out.push_back(*v);
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    // The loop has no step of its own: decode moves i past the character, while `at` keeps where a
    // separator begins.
    const char32_t c = utf8::decode(text, i);
    if (c == ',' || utf8::is_white_space(c)) {
      take(at);
      start = i;
    }
  }
  take(text.size());
  return out;
}

std::optional<double> element_number(const IdmlElement& element) { return parse_xml_f64(element_text(element)); }

std::vector<double> read_list_item_numbers(const IdmlElement& element) {
  std::vector<double> out;
  for (const IdmlElement* c : element.elements())
    if (element_local_name(*c) == "ListItem")
      if (auto v = element_number(*c)) out.push_back(*v);
  return out;
}

std::vector<std::uint8_t> decode_base64(std::string_view text) { return package::decode_base64_lenient(text); }

ImageSniff sniff_image(const std::vector<std::uint8_t>& d) {
  ImageSniff s;
  const std::size_t n = d.size();
  // These readers don't check bounds; callers must compare against n first.
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
           static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
  };
  auto be16 = [&](std::size_t at) { return static_cast<std::uint32_t>(d[at]) << 8 | d[at + 1]; };
  auto le16 = [&](std::size_t at) { return static_cast<std::uint32_t>(d[at + 1]) << 8 | d[at]; };
  auto starts = [&](std::string_view sig) {
    return n >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin(), [](char a, std::uint8_t b) {
             return static_cast<std::uint8_t>(a) == b;
           });
  };
  if (n < 2) return s;
  if (starts("\x89PNG\r\n\x1a\n")) {
    s.mime = "image/png";
    if (n >= 24) s.pixel_size = std::pair{be32(16), be32(20)};
    return s;
  }
  if (d[0] == 0xFF && d[1] == 0xD8) {
    s.mime = "image/jpeg";
    if (n < 12) return s;
    std::size_t p = 2;
    // Keeps reads up to p + 8 inside the data.
    while (p + 9 < n) {
      if (d[p] != 0xFF) {
        ++p;
        continue;
      }
      const std::uint8_t m = d[p + 1];
      // C4, C8 and CC lie in the range of frame headers but carry no dimensions.
      const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof) {
        // Height is stored before width, hence the swapped offsets.
        s.pixel_size = std::pair{be16(p + 7), be16(p + 5)};
        break;
      }
      // The segment length counts its own two bytes but not the marker's two.
      p += be16(p + 2) + 2;
    }
    return s;
  }
  if (n < 4) return s;
  if (starts("GIF8") && n >= 10) {
    s.mime = "image/gif";
    s.pixel_size = std::pair{le16(6), le16(8)};
    return s;
  }
  if (starts("RIFF") && n >= 12 && d[8] == 'W' && d[9] == 'E' && d[10] == 'B' && d[11] == 'P') {
    s.mime = "image/webp";
    return s;
  }
  // The explicit length keeps the zero byte, which would otherwise end the literal.
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) {
    s.mime = "image/tiff";
    return s;
  }
  if (starts("%PDF")) s.mime = "application/pdf";
  return s;
}

}  // namespace qw::idml
