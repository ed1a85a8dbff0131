/*
 * Keeps an engine interaction in step with a dialog's "preview" field. The field "_previewed"
 * holds the parameters last tried, and its presence marks an interaction as open: it is set after
 * an update and erased when the interaction is cancelled.
 */
#include "qw/desktop/dialogs/live_preview.hpp"

#include "qw/engine/interaction.hpp"

namespace qw::desktop {

void run_layout_preview(AppState& state, DialogState& dialog, std::string_view command, std::string_view label,
                      const Result<json::Value, std::string>& params) {
  json::Object& fields = *dialog.fields.as_object();
  if (fields.find("preview") == nullptr || *fields.find("preview") != json::Value(true)) {
    if (fields.contains("_previewed")) {
      withdraw_live_preview(state, dialog);
      fields.erase("status");
    }
    return;
  }
  if (!params) {
    fields.set("status", params.error());
    return;
  }
  const json::Value* previewed = fields.find("_previewed");
  if (!previewed) {
    if (Result<void, engine::CommandError> begun = engine::begin_interaction(state.engine, std::string(label)); !begun) {
      fields.set("status", engine::format_command_error(begun.error()));
      return;
    }
  } else if (*previewed == *params) {
    // Unchanged parameters end here, so repeated calls do not run the command again.
    return;
  }
  engine::CommandResult ran = engine::update_interaction(state.engine, command, *params);
  if (ran) fields.erase("status");
  else fields.set("status", engine::format_command_error(ran.error()));
  // Stored even when the command failed, so the same failing parameters are not retried and the
  // open interaction can still be withdrawn.
  fields.set("_previewed", *params);
}

void withdraw_live_preview(AppState& state, DialogState& dialog) {
  json::Object* fields = dialog.fields.as_object();
  if (!fields || !fields->contains("_previewed")) return;
  fields->erase("_previewed");
  engine::cancel_interaction(state.engine);
}

}  // namespace qw::desktop
