#pragma once
// The docking records of the interface state file, as JSON: the layout
// ("docking": {"root": node or null, "floating": [groups]}) and the place of
// each hidden panel ("dockingHidden": panel id -> place). Until the docking
// model reads them itself they are kept as the values they were read as:
// checked for their form here, and written back with their keys in the
// records' declared order.
//
// Forms (objects; keys a record has no use for are allowed):
//   node       {"Split": {"axis": "Horizontal"|"Vertical", "size": size, "first": node, "second": node}}
//              {"Tabs": {"panels": [ids], "active": n}}
//              {"Stack": {"entries": [{"panel": id, "open": bool, "height": number|null}]}}
//   size       {"Ratio": number} | {"FixedFirst": number} | {"FixedSecond": number}
//   group      {"panels": [ids], "active": n, "rect": [l, t, r, b]}
//   place      {"floating": rect|null, "anchor": id|null, "placement": placement,
//               "size": size|null, "stack": [bool, number|null]|null, "sibling": [ids]}
//   placement  {"Tab": {"before": id|null}} | {"Split": "Center"|"Left"|"Right"|"Top"|"Bottom"}
// A member that may be null may also be missing.
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::desktop {

// Whether the value reads as a docking layout, or as a hidden panel's
// place; the error says what does not.
Status check_docking_layout(const json::Value& v);
Status check_hidden_panel_place(const json::Value& v);

// Repairs an interface state object (or a saved workspace) in place: a
// "docking" member that is not a layout is removed, a "dockingHidden" that
// is not an object is removed, and its entries that are not places are
// dropped. Each removal adds a line to `dropped` when given
// ("docking: <why>", "dockingHidden.pages: <why>").
void sanitize_docking_json(json::Value& state, std::vector<std::string>* dropped = nullptr);

// Writes a docking value with the keys of each record in declared order
// (other keys after them, in byte order).
void write_docking_value(json::Writer& w, const json::Value& v);

}  // namespace qw::desktop
