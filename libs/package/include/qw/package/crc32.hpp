#pragma once
// The CRC-32 of zip entries (zlib's crc32_z, the same values), found with
// carry-less multiplication where the processor has it: summing the text
// of a long document byte-table by byte-table was a twentieth of saving it
// and as much of opening it.
#include <cstdint>
#include <span>

namespace qw::package {

// The CRC-32 of `bytes` carried on from `crc` (0 for the first bytes), as
// crc32_z(crc, bytes, size) gives it.
std::uint32_t crc32_of(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace qw::package
