#include "qw/desktop/shell/control_input.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {
bool is_pointer(const uikit::Event& e) {
  return e.kind == uikit::EventKind::mouse_move || e.kind == uikit::EventKind::mouse_down ||
         e.kind == uikit::EventKind::mouse_up;
}
// The hook body: a paste from the system is dropped while control clipboard
// text is pending, and passes unchanged otherwise.
std::optional<std::string> filter_control_clipboard_paste(const std::atomic<bool>* control_clipboard,
                                                          const std::string& text) {
  if (control_clipboard && control_clipboard->load()) return std::nullopt;
  return text;
}
}  // namespace

std::size_t control_input_batch(const std::vector<uikit::Event>& queue) {
  if (queue.empty()) return 0;
  if (is_pointer(queue.front())) return 1;
  auto release = std::find_if(queue.begin(), queue.end(),
                              [](const uikit::Event& e) { return e.kind == uikit::EventKind::key_up; });
  return release == queue.end() ? queue.size() : static_cast<std::size_t>(release - queue.begin()) + 1;
}

void feed_control_input(std::vector<uikit::Event>& queue, std::atomic<bool>& control_clipboard,
                        std::vector<uikit::Event>& frame) {
  control_clipboard.store(!queue.empty());
  const std::size_t n = control_input_batch(queue);
  if (n == 0) return;
  // The pointer is where the button acts.
  if (is_pointer(queue.front())) frame.push_back(uikit::mouse_move(queue.front().x, queue.front().y));
  frame.insert(frame.end(), std::make_move_iterator(queue.begin()),
               std::make_move_iterator(queue.begin() + static_cast<std::ptrdiff_t>(n)));
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
}

void install_control_clipboard_hook(uikit::Window& window, std::shared_ptr<const std::atomic<bool>> control_clipboard,
                                    bool& installed) {
  if (installed) return;
  installed = true;
  window.set_clipboard_filter([flag = std::move(control_clipboard)](const std::string& text) {
    return filter_control_clipboard_paste(flag.get(), text);
  });
}

}  // namespace qw::desktop
