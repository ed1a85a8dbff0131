/*
 * Reads a command's object parameter into paragraph attributes, setting each member in turn with
 * the caller's base properties at hand; the first member refused fails the whole read.
 */
#include "qw/engine/para_param.hpp"

#include <fmt/format.h>

#include "qw/doc/attr_set.hpp"
#include "qw/engine/checks.hpp"

namespace qw::engine {

Result<doc::ParaAttrs, CommandError> read_para_attrs_param(std::string_view command, std::string_view param,
                                                           const DeclaredView& view, const doc::ParaProps& base) {
  doc::ParaAttrs attrs;
  const json::Value* value = view.value(param);
  // The view gives no value for a parameter left out or given as null, so both yield attributes
  // with none set.
  if (!value) return attrs;
  const json::Object* members = value->as_object();
  if (!members) return fail(invalid_params_error_owned(command, fmt::format("{} must be an object of attributes", param)));
  for (const auto& m : *members) {
    if (m.value.is_null()) continue;  // left unset
    if (auto set = doc::set_para_attr_with_base(attrs, m.key, m.value, base); !set)
      return fail(invalid_params_error_owned(command, fmt::format("{}: {}", param, set.error().message)));
  }
  return attrs;
}

}  // namespace qw::engine
