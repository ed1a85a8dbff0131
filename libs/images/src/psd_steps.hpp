#pragma once
// The inner steps of the PSD reader, open to the tests.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qw::images::detail {

// One PackBits-compressed row; good only when the input is used up exactly
// as the row is complete.
bool unpack_packbits(std::span<const std::uint8_t> in, std::span<std::uint8_t> row);

// The signed layer count of a layer and mask information section, when the
// section holds one.
std::optional<std::int16_t> psd_layer_count(std::span<const std::uint8_t> section, bool psb);

// CIE L*a*b* (D50) to gamma-encoded sRGB, unclamped.
std::array<float, 3> lab_to_srgb(float l, float a, float b);

}  // namespace qw::images::detail
