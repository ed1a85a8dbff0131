#pragma once
// Framed sections with a semibold heading, and the muted notes, that the
// page, frame and object dialogs lay their fields out in.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_editors.hpp"

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// A group box: its title (semibold, 12 points) above a frame drawn around
// the contents, 8 points inside it, when it ends. In a mirrored page it is
// a block (see below) named by its heading, its title at its right end.
void begin_dialog_section(DialogFrame& frame, std::string_view heading);
void end_dialog_section(DialogFrame& frame);
// The group box of `title` around what `contents` draws.
void dialog_group_box(DialogFrame& frame, std::string_view title, const std::function<void()>& contents);

// A text (not translated here) in the palette's weak text colour; in a
// mirrored page, or Arabic, through the right-to-left layout and ending at
// the right edge of the space.
void dialog_note(DialogFrame& frame, std::string_view text);
// The same at `size` points, laid out in any script and named "dialog_note";
// in a mirrored page it ends at the right edge.
void dialog_note(DialogFrame& frame, std::string_view text, float size);

// A grid as `begin_dialog_grid`'s, only as wide as its columns, so more
// can follow it on the same line; its rows begun with `dialog_grid_row`,
// its cells with `dialog_grid_cell`, ended with `end_dialog_grid`. In a
// mirrored page its first column stands rightmost and the grid ends at the
// right edge of the space, unless a line places it.
bool begin_fitted_grid(const DialogFrame& frame, std::string_view id, int columns);

// A group of widgets that stands as one: in a mirrored page it ends at the
// right edge of the space (unless a line places it), and what it holds is
// laid out from its own right edge, found from its width of the frame
// before. Left to right it is a plain group.
void begin_dialog_block(DialogFrame& frame, std::string_view id);
void end_dialog_block(DialogFrame& frame);
// Brings the right edge of the space in by `inset` (out when negative),
// inside a mirrored block.
void narrow_dialog_block(float inset);

// The active document's character styles ("[None]" first unless a style
// has that name) or paragraph styles, each name its own value and label;
// none without a document.
std::vector<DialogChoice> style_choices(const DialogFrame& frame, const doc::Document* document, bool character);

// A combo box drawn from named entries, recorded under `name` and each
// entry under `name` + "_" + its index; the value picked this frame, if
// any. An entry is marked when its value equals `current`. The box is
// heard as `heard`.
std::optional<std::string> entry_combo(DialogFrame& frame, std::string_view name, const uikit::AccessibleName& heard,
                                       const std::string& face, std::span<const std::string> values,
                                       std::span<const std::string> labels, std::string_view current, float width);
// Its two halves: the closed face (true while the list is open; the
// caller ends the combo), and the entries inside the open list.
bool begin_entry_combo(DialogFrame& frame, std::string_view name, const uikit::AccessibleName& heard,
                       const std::string& face, float width);
std::optional<std::string> show_entry_choices(DialogFrame& frame, std::string_view name,
                                              std::span<const std::string> values, std::span<const std::string> labels,
                                              std::string_view current);

// A button with the translated caption, recorded under `name`.
bool dialog_button(DialogFrame& frame, std::string_view name, std::string_view english);

// What draws a labelled field, given the label's words to be heard by.
using LabelledField = std::function<void(const uikit::AccessibleName& heard)>;

// A translated label before its field, on a line (mirrored, the label
// stands right of its field); the field is drawn heard by the label, which
// is recorded under `name` where given.
void dialog_label_line(DialogFrame& frame, std::string_view id, std::string_view english, const LabelledField& field,
                       std::string_view name = {});

// Two labels on a line, each before its field, `gap` between the pairs
// (a line: mirrored, the first pair stands rightmost).
void dialog_label_pairs(DialogFrame& frame, std::string_view id, std::string_view first_label,
                        const LabelledField& first_field, std::string_view second_label,
                        const LabelledField& second_field, float gap);

// A label cell and the field cell after it in a grid row; the label's
// words, for the field drawn in that cell to be heard by. The label is
// recorded under `name` where given.
uikit::AccessibleName dialog_label_cell(DialogFrame& frame, std::string_view english, std::string_view name = {});

}  // namespace qw::desktop
