#pragma once
// The interface's own actions: what only the interface can do (dialogs and
// file choosers, panels, view settings, workspaces, help pages), each with
// its label, default shortcut and the description of its parameters. The
// interface's counterpart of the engine's command table; its order is the
// order the command search and the shortcut list use.
#include <optional>
#include <span>
#include <string_view>

namespace qw::desktop {

struct InterfaceAction {
  std::string_view id;
  std::string_view label;  // English; translated where it is shown
  std::optional<std::string_view> shortcut;  // "Cmd+Shift+S"
  std::string_view params;  // the parameters' description, given out as it is
};

// Every action, in the table's fixed order.
std::span<const InterfaceAction> interface_actions();

// The row of exactly that id, or nullptr.
const InterfaceAction* find_interface_action(std::string_view id);

// The addresses the help actions open.
struct HelpAddresses {
  std::string_view main_site;
  std::string_view community_site;
  std::string_view product_page;
};
const HelpAddresses& help_addresses();

}  // namespace qw::desktop
