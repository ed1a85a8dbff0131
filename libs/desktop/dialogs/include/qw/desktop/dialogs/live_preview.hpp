#pragma once
// Live preview of a dialog's command on the document while the dialog is
// open. The first preview saves the document in the engine's live
// interaction; every change of the parameters runs the command again on
// that saved state; turning the preview off, Cancel and OK put the saved
// state back (OK then runs the command once, as one ordinary step).
//
// The field "_previewed" holds the parameters last previewed and is there
// exactly while the dialog's preview is applied.
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/dialog_state.hpp"

namespace qw::desktop {

// After the body's fields each frame. With "preview" true: parameters that
// did not build leave their message as "status" (an applied preview stays);
// otherwise the command runs only when the parameters differ from those
// last previewed (JSON equality), its error becoming "status". With
// "preview" off, an applied preview is withdrawn.
void run_layout_preview(AppState& state, DialogState& dialog, std::string_view command, std::string_view label,
                      const Result<json::Value, std::string>& params);

// Withdraws the dialog's applied preview, if any: the document is back as it
// was before the first preview and "_previewed" is gone.
void withdraw_live_preview(AppState& state, DialogState& dialog);

}  // namespace qw::desktop
