#pragma once
// The reader of a number parameter that a command keeps in 32 bits (tints,
// opacities, colour components), beside the typed readers of checks.hpp.
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::engine {

// As read_number_opt, but a number that is not finite once narrowed to 32
// bits (1e40) is none and noted like a wrong-typed parameter ("`{key}` must
// be a finite number within ±3.4e38"), so the command is refused with
// nothing changed: a document holding it could not be read back.
std::optional<float> read_f32_param(const json::Value& params, std::string_view key);

}  // namespace qw::engine
