#pragma once
// The fixed option lists that preference and placing dialogs open from
// their drop-downs (black on screen and in output, the default view
// quality, the baseline grid's origin, the page box of a placed PDF), the
// percentage cells of the Preferences grids, and reading a dialog field
// with a default. A list stores the chosen value in the open dialog's
// fields under its key; it runs no command.
#include <span>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

enum class OptionList : std::uint8_t { black_on_screen, black_in_output, display_quality, grid_origin, pdf_crop };

struct OptionEntry {
  std::string_view label;  // English; translated where it is shown
  json::Value value;       // what the list stores
};
struct OptionListSpec {
  std::string_view id;     // the drop-down's id
  std::string_view key;    // the field it stores under
  std::vector<OptionEntry> entries;
};
const OptionListSpec& option_list(OptionList list);

// The entry the list marks for the field's current value (none: the value
// marks no entry): booleans mark "false" when absent, texts match exactly,
// a page box by its label (anything unknown reads as Crop).
std::optional<std::size_t> marked_option(OptionList list, const json::Value* current);

// The translated label of a page box key ("crop" and any unknown text give
// "Crop").
std::string_view page_box_label(std::string_view language, std::string_view box);

// The list's entries inside an open drop-down: a click stores the entry's
// value under the list's key.
void show_option_list(DialogFrame& frame, OptionList list);
// The drop-down with its face and, open, the list, heard as `heard`.
void option_list_combo(DialogFrame& frame, OptionList list, const uikit::AccessibleName& heard, float width = 220);
// Its face alone, as wide as its longest entry and at least `width`: true
// while the list is open (the caller fills it and ends the combo).
bool begin_option_list_combo(DialogFrame& frame, OptionList list, const uikit::AccessibleName& heard,
                             float width = 220);

// A text field 50 wide for "adv." + row + column ("superscript" "Size"),
// then "%" (never translated); the field heard as `heard`.
void adv_type_percent_cell(DialogFrame& frame, std::string_view row, std::string_view column,
                           const uikit::AccessibleName& heard);
// A text field 50 wide for "bg.viewThreshold", then "%".
void view_threshold_cell(DialogFrame& frame, const uikit::AccessibleName& heard);

}  // namespace qw::desktop
