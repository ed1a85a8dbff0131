#pragma once
// Framed sections with a semibold heading, and the muted notes, that the
// page, frame and object dialogs lay their fields out in.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_editors.hpp"

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// A group box: its title (semibold, 12 points) above a frame drawn around
// the contents, 8 points inside it, when it ends.
void begin_dialog_section(DialogFrame& frame, std::string_view heading);
void end_dialog_section(DialogFrame& frame);

// A text (not translated here) in the palette's weak text colour.
void dialog_note(DialogFrame& frame, std::string_view text);

// A grid as `begin_dialog_grid`'s, only as wide as its columns, so more
// can follow it on the same line; ended with `end_dialog_grid`.
bool begin_fitted_grid(std::string_view id, int columns);

// The active document's character styles ("[None]" first unless a style
// has that name) or paragraph styles, each name its own value and label;
// none without a document.
std::vector<DialogChoice> style_choices(const DialogFrame& frame, const doc::Document* document, bool character);

// A combo box drawn from named entries, recorded under `name` and each
// entry under `name` + "_" + its index; the value picked this frame, if
// any. An entry is marked when its value equals `current`.
std::optional<std::string> entry_combo(DialogFrame& frame, std::string_view name, const std::string& face,
                                       std::span<const std::string> values, std::span<const std::string> labels,
                                       std::string_view current, float width);

// A button with the translated caption, recorded under `name`.
bool dialog_button(DialogFrame& frame, std::string_view name, std::string_view english);

// A label cell and a field cell of a grid row.
void dialog_label_cell(DialogFrame& frame, std::string_view english);

}  // namespace qw::desktop
