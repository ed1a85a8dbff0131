#pragma once
// The button and form-field group of the command table: objects that act
// on release in interactive PDF, and the form fields readers fill in.
#include <optional>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> buttons_commands();

// Every target object gets the action (or loses its action when there is
// none); ids that name no object are skipped. {"buttons": number of ids}.
engine::CommandResult apply_button_set(engine::Engine& engine, const std::vector<ItemId>& ids,
                                       const std::optional<doc::ButtonAction>& action);
// Makes or changes the form field of every target object; generated names
// are never in use. {"fields": number of ids}.
engine::CommandResult apply_form_set(engine::Engine& engine, const std::vector<ItemId>& ids, doc::FieldKind kind,
                                     const engine::DeclaredView& params);
engine::CommandResult apply_form_clear(engine::Engine& engine, const std::vector<ItemId>& ids);

}  // namespace qw::commands
