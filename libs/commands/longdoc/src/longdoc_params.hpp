#pragma once
// Parameter readers the long-document rows share. An index, page, count or
// id is a non-negative JSON integer only, a flag a JSON boolean only, a
// text a JSON string only; anything else counts as missing.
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
  const json::Value* v = param(params, key);
  return v ? v->get_bool() : std::nullopt;
}
inline std::optional<std::uint64_t> uint_param(const json::Value& params, std::string_view key) {
  const json::Value* v = param(params, key);
  return v && v->is_integer() ? v->get_u64() : std::nullopt;
}
inline std::optional<std::string> string_param(const json::Value& params, std::string_view key) {
  const json::Value* v = param(params, key);
  if (!v || !v->is_string()) return std::nullopt;
  return *v->as_string();
}

// The invalid-parameters error of command `id`, and an error of its text
// alone.
inline engine::CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}
inline engine::CommandError plain(std::string message) { return engine::CommandError::message(std::move(message)); }

}  // namespace qw::commands::longdoc
