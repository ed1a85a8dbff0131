#pragma once
// A bounded reader of the ICC tag table, used before any bytes reach the ICC
// library: it enforces the size limits on lookup tables and tone curves and
// decodes the profile description.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw::color::detail {

struct IccTag {
  std::uint32_t signature = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

constexpr std::uint32_t icc_sig(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// The tag table entries whose data lies within the bytes.
std::vector<IccTag> icc_tag_table(std::span<const std::uint8_t> bytes);

// The reason the profile passes one of the size limits, or nothing.
std::optional<std::string> check_icc_limits(std::span<const std::uint8_t> bytes);

// The raw description: an mluc's first "en" entry (else its first), a
// textDescription's ASCII part (else its Unicode part), or plain text.
// Nothing when there is no usable description tag.
std::optional<std::string> icc_description(std::span<const std::uint8_t> bytes);

}  // namespace qw::color::detail
