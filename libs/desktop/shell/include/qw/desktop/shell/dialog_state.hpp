#pragma once
// The modal dialog on screen: its kind and its field values as JSON, held
// as typed and turned into commands when it is confirmed.
#include <string>

#include "qw/base/json.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

struct DialogState {
  std::string id;      // the dialog's kind: "alert", "closeDocument", "cmd:layout.pages.insert" ...
  json::Value fields;  // always an object, its keys in byte order
  // The unit of a length typed without one, and the unit measure fields
  // rewrite what was typed into.
  geom::Unit unit = geom::Unit::kPicas;
  // Opened or filled by a control client: its OK runs under the client's
  // file confinement.
  bool automation = false;
  bool operator==(const DialogState&) const = default;
};

struct AppState;

// A dialog of `id` with the given field values (only an object gives any),
// completed by the defaults of its kind once the dialogs library installed
// its builder in `state`.
DialogState new_dialog(const AppState& state, std::string id, json::Value fields);

// How the dialogs library completes a new dialog of each kind (its
// defaults and the forms its fields are kept in); installed at start-up in
// the state's services (`ShellServices::build_dialog`).
using DialogBuilder = void (*)(const AppState&, DialogState&);

}  // namespace qw::desktop
