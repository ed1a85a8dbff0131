#pragma once
// Text Frame Options: columns, insets, vertical justification and column
// rules of text frames, pre-filled from one frame and applied with one
// command that carries only what the user changed, so several selected
// frames keep the settings nobody touched.
#include <array>
#include <optional>
#include <string_view>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// Fills the fields not given from the target frame (the first selected
// item, else the frame of the text caret; the defaults without a text
// frame) and keeps what it computed under "_shown". Once only: a dialog
// holding "_shown" is left as it is. Run before the body is drawn each
// frame and before OK reads the fields.
void show_text_frame_options_body(AppState& state, DialogState& dialog);

// Whether the field differs from what the pre-fill showed (texts compared
// without surrounding white space); a key the pre-fill does not show
// counts as changed when present.
bool text_frame_field_changed(const DialogState& dialog, std::string_view key);

// [top, left, bottom, right], null for a side that is absent or not finite.
json::Value json_array_from_four_optional_numbers(const std::array<std::optional<double>, 4>& sides);

// The parameters of "object.textFrameOptions" from the changed fields
// (null when nothing changed), or the message of the first field that does
// not read, "Text Frame Options: the gutter is not a measure".
Result<json::Value, std::string> build_text_frame_options_params(AppState& state, DialogState& dialog);

// OK: runs the command when something changed; on an error the dialog is
// put back as it was and the message goes to the status line.
CommandOutcome commit_text_frame_options(AppState& state, DialogState dialog);

DialogKind text_frame_options_kind();

}  // namespace qw::desktop
