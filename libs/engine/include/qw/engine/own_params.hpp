#pragma once
// The members of a checked call that their declaration leaves to the
// handler (own_check): the reader let them through unchecked, so the
// handler takes each by its type and refuses one of another type by name,
// as the typed readers of checks.hpp do.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// The member when `is` holds for it; one of another type is noted ("`{key}`
// must be {expected}") and read as left out.
inline const json::Value* own_member(const DeclaredView& view, std::string_view key, bool (json::Value::*is)() const,
                                     std::string_view expected) {
  const json::Value* v = view.value(key);
  if (!v || (v->*is)()) return v;
  note_wrong_param_type(key, expected);
  return nullptr;
}

}  // namespace qw::engine
