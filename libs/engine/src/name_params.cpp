#include "qw/engine/name_params.hpp"

#include "qw/engine/checks.hpp"

namespace qw::engine {

bool check_found_name(std::string_view key, std::string_view name) {
  if (name.empty()) {
    note_param_fault("`" + std::string(key) + "` must not be empty");
    return false;
  }
  if (name.find('\0') != std::string_view::npos) {
    note_param_fault("`" + std::string(key) + "` must not hold a NUL character");
    return false;
  }
  return true;
}

std::optional<std::string> read_found_name(const json::Value& params, std::string_view key) {
  const json::Value* v = typed_param(params, key, ParamType::String);
  if (!v || !check_found_name(key, *v->as_string())) return std::nullopt;
  return *v->as_string();
}

}  // namespace qw::engine
