#include "qw/desktop/shell/dialog_state.hpp"

#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

DialogState new_dialog(const AppState& state, std::string id, json::Value fields) {
  if (!fields.is_object()) fields = json::Value::empty_object();
  DialogState dialog{std::move(id), std::move(fields)};
  if (state.services.build_dialog) state.services.build_dialog(state, dialog);
  return dialog;
}

}  // namespace qw::desktop
