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

}  // namespace qw::engine
