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
#include "qw/engine/declared_members.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::longdoc {

// Members their declarations leave to the handler (own_check), read by the
// engine's member readers: the value when of the type asked for, else
// none, and one of another type noted as the typed readers note it, so the
// command is refused by name.
using engine::bool_member;
using engine::uint_member;
inline std::optional<std::string> string_member(const engine::DeclaredView& view, std::string_view key) {
  const std::optional<std::string_view> text = engine::text_member(view, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The invalid-parameters error of command `id`, and an error of its text
// alone.
inline engine::CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}
inline engine::CommandError plain(std::string message) { return engine::CommandError::message(std::move(message)); }

}  // namespace qw::commands::longdoc
