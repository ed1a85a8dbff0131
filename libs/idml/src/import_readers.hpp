#pragma once
// Small readers of the IDML import: byte and view-box number lists, the
// numbers of ListItem children, Base64 text of embedded data and the
// recognition of image data by its leading bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/idml/xml_tree.hpp"

namespace qw::idml {

// Numbers clamped to 0..255 with their fraction dropped (NaN gives 0).
std::vector<std::uint8_t> parse_byte_list(std::string_view text);
// Numbers separated by white space or commas; non-finite ones dropped.
std::vector<double> parse_view_box_numbers(std::string_view text);
// The element's text content, trimmed, read as a number.
std::optional<double> element_number(const IdmlElement& element);
// The finite numbers of the element's ListItem children.
std::vector<double> read_list_item_numbers(const IdmlElement& element);

// Base64 in the standard or the URL-safe alphabet, mixed alike; every
// other byte is skipped. Never fails.
std::vector<std::uint8_t> decode_base64(std::string_view text);

struct ImageSniff {
  std::optional<std::string> mime;  // "image/png", "image/jpeg", …
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixel_size;  // width, height
  bool operator==(const ImageSniff&) const = default;
};
ImageSniff sniff_image(const std::vector<std::uint8_t>& data);

}  // namespace qw::idml
