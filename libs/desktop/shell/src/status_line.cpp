#include "qw/desktop/shell/status_line.hpp"

#include <utility>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

namespace {

// The reason last shown for a refusal, while the status line may show it.
struct ShownRefusal {
  std::string reason;
};

}  // namespace

void show_refusal(AppState& state, std::string reason) {
  state.layer_services.get<ShownRefusal>().reason = reason;
  state.last_command_error = std::move(reason);
}

void clear_refusal(AppState& state) {
  ShownRefusal& shown = state.layer_services.get<ShownRefusal>();
  if (!shown.reason.empty() && state.last_command_error == shown.reason) state.last_command_error.clear();
  shown.reason.clear();
}

}  // namespace qw::desktop
