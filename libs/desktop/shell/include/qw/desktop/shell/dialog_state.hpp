#pragma once
// The modal dialog on screen: its kind and its field values as JSON, held
// as typed and turned into commands when it is confirmed.
#include <string>

#include "qw/base/json.hpp"

namespace qw::desktop {

struct DialogState {
  std::string id;      // the dialog's kind: "alert", "closeDocument", "cmd:layout.pages.insert" ...
  json::Value fields;  // always an object
  bool operator==(const DialogState&) const = default;
};

// A dialog of `id` with the given field values.
DialogState new_dialog(std::string id, json::Value fields);

}  // namespace qw::desktop
