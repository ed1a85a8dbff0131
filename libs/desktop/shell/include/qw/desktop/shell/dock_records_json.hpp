#pragma once
// The JSON forms of the docking records and actions (dock_records.hpp), for
// the interface state file and the control connection: the one reader of
// the dock-layout grammar, which the state file's reading and the docking
// model both use.
//
//   {"root": {"Split": {"axis": "Horizontal", "size": {"FixedSecond": 280},
//             "first": {"Tabs": {"panels": ["pages"], "active": 0}},
//             "second": {"Stack": {"entries": [{"panel": "properties", "open": true, "height": null}]}}}},
//    "floating": [{"panels": ["swatches"], "active": 0, "rect": [100, 120, 260, 300]}]}
//
// Records are objects of their fields (every field written, none as null)
// or, when read, arrays of them in field order; enumerations are a bare
// name or an object of one member named after the variant. Reading checks
// the form only (validate_layout checks the invariants) and fails with the
// first error, worded as "missing field `open`", "invalid length 4, expected
// struct Location with 6 elements", "unknown variant `Dock`, expected one
// of `Move`, ...".
//
// Writers make a value tree in one of two number forms: Reply widens each
// 32-bit float (0.3 becomes 0.30000001192092896), as control replies do;
// File keeps the shortest text of the 32-bit value (0.3, 240.0), as the
// interface state file stores it (write_docking_value gives its key order).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/dock_records.hpp"

namespace qw::desktop::docking {

enum class NumberForm : std::uint8_t { Reply, File };

json::Value layout_to_value(const DockLayout& layout, NumberForm form = NumberForm::Reply);
json::Value node_to_value(const Node& node, NumberForm form = NumberForm::Reply);
json::Value stack_entry_to_value(const StackEntry& entry, NumberForm form = NumberForm::Reply);
json::Value floating_to_value(const Floating& group, NumberForm form = NumberForm::Reply);
json::Value placement_to_value(const Placement& placement);
json::Value split_size_to_value(const SplitSize& size, NumberForm form = NumberForm::Reply);
json::Value location_to_value(const Location& location, NumberForm form = NumberForm::Reply);
json::Value docking_action_to_value(const DockingAction& action, NumberForm form = NumberForm::Reply);
json::Value zone_to_value(Zone zone);
std::string_view zone_name(Zone zone);

Res<DockLayout> layout_from_value(const json::Value& v);
Res<Node> node_from_value(const json::Value& v);
Res<Location> location_from_value(const json::Value& v);
Res<Placement> placement_from_value(const json::Value& v);
Res<DockingAction> docking_action_from_value(const json::Value& v);

// The map of closed panels' places ("dockingHidden"): an object only.
Res<std::map<PanelId, Location>> hidden_places_from_value(const json::Value& v);
json::Value hidden_places_to_value(const std::map<PanelId, Location>& places, NumberForm form);

// Drops what of an interface state object (or a saved workspace) does not
// read: a "docking" that is neither null nor a layout, a "dockingHidden"
// that is not an object, and each of its entries that is not a place. Each
// removal adds a line to `dropped` ("docking: <why>",
// "dockingHidden.pages: <why>"). What reads stays exactly as it was
// written, and values that are not objects stay as they are: the interface
// state's reader reads them again.
void repair_stored_docking_entries(json::Value& state, std::vector<std::string>* dropped = nullptr);

// Writes a docking value with the keys of each record in declared order
// (other keys after them, in byte order), as the interface state file
// keeps them.
void write_docking_value(json::Writer& w, const json::Value& v);

}  // namespace qw::desktop::docking
