#pragma once
// Small value forms of command parameters and results: enumerations read
// by name from a JSON string, and the fixed groups written as arrays.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::engine {

// The index of the name among `names` (exact, case-sensitive). A string
// that is none of them fails with "unknown variant `{}`, expected ..."; any
// other value with the invalid-type error.
Res<std::size_t> read_enum_name(const json::Value& value, std::span<const std::string_view> names);

// Four numbers in the record's order; a number that is not finite is null.
json::Value four_numbers_to_json(const std::array<double, 4>& values);
// [r, g, b] of bytes.
json::Value rgb_to_json(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace qw::engine
