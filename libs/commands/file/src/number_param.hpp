#pragma once
// The finite number under a key of command parameters, or nothing.
#include <cmath>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"

namespace qw::commands {

inline std::optional<double> finite_number_param(const json::Value& params, std::string_view key) {
  std::optional<double> d = engine::read_number_opt(params, key);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

}  // namespace qw::commands
