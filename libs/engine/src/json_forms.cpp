#include "qw/engine/json_forms.hpp"

#include <cmath>

#include "qw/base/json_codec.hpp"

namespace qw::engine {

Res<std::size_t> read_enum_name(const json::Value& value, std::span<const std::string_view> names) {
  if (const std::string* s = value.as_string()) {
    auto index = json::match_variant_name(*s, names);
    if (!index) return std::unexpected(index.error());
    return *index;
  }
  return std::unexpected(json::invalid_type(value, "a string"));
}

json::Value four_numbers_to_json(const std::array<double, 4>& values) {
  json::Array a;
  for (double v : values) {
    if (std::isfinite(v)) a.emplace_back(v);
    else a.emplace_back();
  }
  return json::Value(std::move(a));
}

json::Value rgb_to_json(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return json::Value::array({r, g, b}); }

}  // namespace qw::engine
