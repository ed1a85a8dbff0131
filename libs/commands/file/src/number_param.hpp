#pragma once
// The finite number under a key of command parameters, or nothing; and
// the readers of a place on a spread and of a placed width, which refuse
// numbers far past any page.
#include <cmath>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands {

inline std::optional<double> finite_number_param(const json::Value& params, std::string_view key) {
  std::optional<double> d = engine::read_number_opt(params, key);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// An x or a y of a place on a spread (where a placed object's top-left
// corner goes): within the widest spread either way, as the coordinates of
// a point are; past it a coordinate of 1e40 swallows the object's own
// size. One outside is none and noted by name, so the command is refused
// with nothing changed.
inline std::optional<double> spread_place_param(const json::Value& params, std::string_view key) {
  constexpr double reach = engine::kMaxPageSide * engine::kMaxSpreadPages;
  return engine::read_number_in_range(params, key, -reach, reach, " pt");
}

}  // namespace qw::commands
