/*
 * Turns engine state into JSON through the converters of the engine and its commands; reading the
 * interface requests also empties their queue, while the other calls leave the engine unchanged.
 */
#include "qw/mcp/records.hpp"

#include <fmt/format.h>

#include "qw/commands/document/inspect_commands.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/table.hpp"

namespace qw::mcp {

json::Value command_info_json(const engine::Engine& engine) {
  json::Array out;
  for (const engine::CommandListing& d : engine::describe_all_commands(engine, engine.table().rows()))
    out.push_back(engine::command_description_to_json(d));
  return json::Value(std::move(out));
}

// The form "document.inspect" reports, the key object and the page the
// Page tool chose among it.
json::Value selection_json(const engine::SelectionState& selection) { return commands::selection_to_json(selection); }

json::Value active_selection_json(const engine::Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // Null lets a caller tell that no document is active from a document with nothing selected.
  if (!slot) return json::Value();
  return selection_json(slot->selection);
}

json::Value ui_requests_json(engine::Engine& engine) {
  // The requests are moved out, so the queue still holds emptied values until the clear; without
  // it they would be reported again.
  json::Array out(std::make_move_iterator(engine.interface_requests.begin()),
                  std::make_move_iterator(engine.interface_requests.end()));
  engine.interface_requests.clear();
  return json::Value(std::move(out));
}

}  // namespace qw::mcp
