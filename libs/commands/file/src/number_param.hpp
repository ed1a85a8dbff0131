#pragma once
// The finite number under a key of command parameters, or nothing.
#include <cmath>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::commands {

inline std::optional<double> finite_number_param(const json::Value& params, std::string_view key) {
  const json::Value* v = params.is_object() ? params.find(key) : nullptr;
  if (!v || !v->is_number()) return std::nullopt;
  std::optional<double> d = v->get_f64();
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

}  // namespace qw::commands
