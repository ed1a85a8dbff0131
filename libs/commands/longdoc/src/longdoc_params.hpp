#pragma once
// Parameter readers the long-document rows share, over the call as its
// declaration let it through. An index, page, count or id is a
// non-negative JSON integer only, a flag a JSON boolean only, a text a JSON
// string only. null counts as missing; a value of another type refuses the
// command by name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/own_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::longdoc {

// Members their declarations leave to the handler (own_check): the value
// when of the type asked for, else none, and one of another type noted as
// the typed readers note it, so the command is refused by name.
using engine::own_member;
inline std::optional<bool> bool_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = own_member(view, key, &json::Value::is_bool, "true or false");
  return v ? v->get_bool() : std::nullopt;
}
inline std::optional<std::uint64_t> uint_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = own_member(view, key, &json::Value::is_u64, "a non-negative integer");
  return v ? v->get_u64() : std::nullopt;
}
inline std::optional<std::string> string_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = own_member(view, key, &json::Value::is_string, "a string");
  return v ? std::optional<std::string>(*v->as_string()) : std::nullopt;
}

// The invalid-parameters error of command `id`, and an error of its text
// alone.
inline engine::CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}
inline engine::CommandError plain(std::string message) { return engine::CommandError::message(std::move(message)); }

}  // namespace qw::commands::longdoc
