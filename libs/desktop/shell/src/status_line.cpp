/*
 * Keeps the reason of a refused command on the status line and turns the last command error into
 * text in the interface language. show_refusal stores the reason twice, as the error and as a
 * remembered copy, and clear_refusal compares the two before it removes anything.
 * shown_status_message recognises two fixed English message shapes, swaps the command id for the
 * command's label, and passes other messages to translate_message whole.
 */
#include "qw/desktop/shell/status_line.hpp"

#include <utility>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/engine/table.hpp"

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
  // If another error has replaced the refusal since, the two texts differ and the newer error
  // stays on the status line.
  if (!shown.reason.empty() && state.last_command_error == shown.reason) state.last_command_error.clear();
  shown.reason.clear();
}

std::string shown_status_message(const AppState& state) {
  const std::string_view language = state.ui.language;
  const std::string_view message = state.last_command_error;
  constexpr std::string_view kHead = "command `", kTail = "` is not available right now: ";
  const std::size_t tail = message.find(kTail);
  // A message with a line break is not taken apart here, even if its first line has this shape.
  if (message.starts_with(kHead) && tail != std::string_view::npos && message.find('\n') == std::string_view::npos) {
    // The id is what stands between head and tail: with a head of 9 bytes and the tail found at
    // 18, it is the 9 bytes from position 9.
    const std::string_view id = message.substr(kHead.size(), tail - kHead.size());
    const engine::CommandDescriptor* row = state.engine.table().find(id);
    if (row && !row->label.empty()) {
      // The ellipsis takes three bytes in UTF-8, hence the 3 cut off below. Blanks go after it, so
      // "Export …" ends as "Export".
      std::string label(translate_ui_text(language, row->label));
      while (label.ends_with("\u2026")) label.resize(label.size() - 3);
      while (label.ends_with(' ')) label.pop_back();
      const std::string reason = translate_message(language, message.substr(tail + kTail.size()));
      return fill_placeholder(
          fill_placeholder(std::string(translate_ui_text(language, "\u201c{label}\u201d is not available right now: {reason}")),
                           "label", label),
          "reason", reason);
    }
  }
  // A command's refusal of what it was given, shown after the command's
  // name in the user's words, where its own answer names its id.
  constexpr std::string_view kInvalidHead = "invalid parameters for `", kInvalidTail = "`: ";
  const std::size_t invalid_tail = message.find(kInvalidTail);
  if (message.starts_with(kInvalidHead) && invalid_tail != std::string_view::npos &&
      message.find('\n') == std::string_view::npos) {
    const std::string_view id = message.substr(kInvalidHead.size(), invalid_tail - kInvalidHead.size());
    const engine::CommandDescriptor* row = state.engine.table().find(id);
    if (row && !row->label.empty()) {
      // The label stays in English here, unlike above, because translate_message is given label
      // and reason joined as one text.
      std::string label(row->label);
      while (label.ends_with("\u2026")) label.resize(label.size() - 3);
      while (label.ends_with(' ')) label.pop_back();
      return translate_message(language, label + ": " + std::string(message.substr(invalid_tail + kInvalidTail.size())));
    }
  }
  return translate_message(language, message);
}

}  // namespace qw::desktop
