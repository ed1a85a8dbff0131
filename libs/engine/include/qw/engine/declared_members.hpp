#pragma once
// Readers of the members a declaration leaves to its handler (`own_check`),
// over the call the declared reader checked: a value of another type than
// the one asked for is noted for the running command in the words of the
// typed readers of checks.hpp ("`copies` must be an integer"), so the
// command is refused with nothing changed, and reads as none.
#include <cstdint>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

const json::Value* typed_member(const DeclaredView& view, std::string_view key, ParamType type);
std::optional<bool> bool_member(const DeclaredView& view, std::string_view key);
std::optional<std::string_view> text_member(const DeclaredView& view, std::string_view key);
std::optional<double> number_member(const DeclaredView& view, std::string_view key);
std::optional<std::uint64_t> uint_member(const DeclaredView& view, std::string_view key);

}  // namespace qw::engine
