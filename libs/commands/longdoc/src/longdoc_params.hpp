#pragma once
// Parameter readers the long-document rows share. An index, page, count or
// id is a non-negative JSON integer only, a flag a JSON boolean only, a
// text a JSON string only. null counts as missing; a value of another type
// refuses the command by name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands::longdoc {

inline const json::Value* param(const json::Value& params, std::string_view key) {
  return params.is_object() ? params.find(key) : nullptr;
}
inline std::optional<bool> bool_param(const json::Value& params, std::string_view key) {
  return engine::read_bool_param(params, key);
}
inline std::optional<std::uint64_t> uint_param(const json::Value& params, std::string_view key) {
  return engine::read_uint_param(params, key);
}
inline std::optional<std::string> string_param(const json::Value& params, std::string_view key) {
  std::optional<std::string_view> text = engine::get_json_str_field(params, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The invalid-parameters error of command `id`, and an error of its text
// alone.
inline engine::CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}
inline engine::CommandError plain(std::string message) { return engine::CommandError::message(std::move(message)); }

}  // namespace qw::commands::longdoc
