#include "qw/desktop/shell/dialog_state.hpp"

namespace qw::desktop {

DialogState new_dialog(std::string id, json::Value fields) {
  if (!fields.is_object()) fields = json::Value::empty_object();
  return DialogState{std::move(id), std::move(fields)};
}

}  // namespace qw::desktop
