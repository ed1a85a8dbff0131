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


}  // namespace qw::engine
