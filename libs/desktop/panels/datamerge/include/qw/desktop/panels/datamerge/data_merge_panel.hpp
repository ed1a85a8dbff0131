#pragma once
// The data merge panel: which data source the active document is linked
// to (link, re-read, drop), the fields it offers placed at the insertion
// point or bound to the selected frame, the preview of one record and the
// navigator through the records, the merge options and the merge itself.
// It keeps nothing: each frame reads the document, the slot's preview and
// the field list; every change is one "data." command.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::datamerge {

void install_data_merge_panel(AppState& state);
void show_data_merge_panel(AppState& state, uikit::Window& window);

// A row of an option list: the stored value and its English label.
struct MergeChoice {
  const char* value;
  const char* label;
};
extern const MergeChoice kRecordRangeChoices[3];
extern const MergeChoice kPerPageChoices[2];
extern const MergeChoice kArrangeChoices[2];
extern const MergeChoice kFittingChoices[4];

// The label a drop-down shows for a stored value: its row's label, or the
// value itself when no row has it.
std::string merge_choice_face(std::string_view value, std::span<const MergeChoice> choices);

// One drop-down over an option, heard as `heard`: the newly chosen value,
// only when it differs from the current one.
std::optional<std::string> merge_option_combo(uikit::Window& window, std::string_view id, std::string_view current,
                                              std::span<const MergeChoice> choices, std::string_view language,
                                              const uikit::AccessibleName& heard);

// The record count the panel works with: the first source's rows, at
// least 1.
std::uint32_t merge_record_count(const AppState& state);

}  // namespace qw::desktop::datamerge
