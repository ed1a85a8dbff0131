#pragma once
// The JSON forms of the persisted interface state.
//
// ui.json is the pretty form of `UiState` with its keys in declared order:
// "docking" and "iconGroups" are left out when absent, "dockingHidden" when
// empty, and inside "proofSetup" "separations" when absent; every other key
// is always written (an absent colour setting, open panel or task bar pin as
// null). Enumerations are written as their names ("MediumLight",
// "preview", "picas"). The same keys and order hold in each saved workspace.
//
// Readers take an object (or an array of the values in key order), skip
// keys they do not know, and give every missing key its fresh value; a
// value of the wrong form is an error naming it ("invalid type: ...").
//
//   Res<UiState> s = read_ui_state(bytes);      // whole file; an error keeps the defaults
//   Res<std::string> text = serialize_ui_state(state);
//   json::Value v = ui_state_to_json(state);    // for control replies (keys sorted)
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/json_fwd.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/ui_state.hpp"

namespace qw::desktop {

// The record descriptions for the JSON codec (qw/base/json_codec.hpp).
const json::Record<UiState>& describe_json(json::Of<UiState>);
const json::Record<SavedWorkspace>& describe_json(json::Of<SavedWorkspace>);
const json::Record<PdfExportSettings>& describe_json(json::Of<PdfExportSettings>);

// The written names of the enumerations, in declaration order.
std::span<const std::string_view> describe_json(json::Of<Brightness>);
std::span<const std::string_view> describe_json(json::Of<ScreenMode>);
std::span<const std::string_view> describe_json(json::Of<DisplayQuality>);

// Drops the docking entries of an interface state object and of each of its
// saved workspaces that do not read (docking::repair_stored_docking_entries),
// each removal a line in `dropped` when given ("docking: <why>",
// "customWorkspaces[0].dockingHidden.pages: <why>").
void drop_unreadable_docking_state(json::Value& state, std::vector<std::string>* dropped = nullptr);

// Parses the bytes (a key given twice refused, as the program's reading of
// ui.json does), repairs the docking entries (drop_unreadable_docking_state)
// and reads the record.
Res<UiState> read_ui_state(std::string_view bytes);
// Reads the record from a parsed value, its docking entries repaired first;
// ui_state_from_repaired_json reads one whose entries were repaired already.
Res<UiState> ui_state_from_json(json::Value value);
Res<UiState> ui_state_from_repaired_json(json::Value value);

// The pretty text of ui.json (no line feed after the final brace). A number
// that is not finite is written as null and reported as the error, with
// the text in `text_with_nulls` when given.
Res<std::string> serialize_ui_state(const UiState& state, std::string* text_with_nulls = nullptr);

json::Value ui_state_to_json(const UiState& state);

}  // namespace qw::desktop
