#include "qw/desktop/shell/control_input.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {
// The keyboard's scan codes of the left modifier keys.
constexpr int kScanLeftCtrl = 224, kScanLeftShift = 225, kScanLeftAlt = 226, kScanLeftSuper = 227;

bool is_pointer(const uikit::Event& e) {
  return e.kind == uikit::EventKind::mouse_move || e.kind == uikit::EventKind::mouse_down ||
         e.kind == uikit::EventKind::mouse_up;
}
// A copy is refused while control input waits (the keys are a client's);
// one that passes is the user's own, and takes the place of the text a
// client handed the interface.
std::optional<std::string> filter_control_copy(const std::atomic<bool>& control_input,
                                               std::optional<std::string>& control_text, const std::string& text) {
  if (control_input.load()) return std::nullopt;
  control_text.reset();
  return text;
}
// The key of the first modifier held: the keyboard's left Shift, Ctrl,
// Alt or Super.
int modifier_key(std::uint16_t mods) {
  if (mods & uikit::kModShift) return kScanLeftShift;
  if (mods & uikit::kModCtrl) return kScanLeftCtrl;
  if (mods & uikit::kModAlt) return kScanLeftAlt;
  return kScanLeftSuper;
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
  // The toolkit knows the modifiers held from key events alone, as the
  // keyboard sends them: a queued button pressed with modifiers comes after
  // the modifiers' press, so that a Shift-click adds to the selection (it
  // replaced it, the canvas seeing no Shift), and they stay held while the
  // button is down, for a Shift-drag.
  const uikit::Event& first = queue.front();
  if (first.kind == uikit::EventKind::mouse_down && first.mods != 0)
    frame.push_back(uikit::key_press(modifier_key(first.mods), first.mods));
  frame.insert(frame.end(), std::make_move_iterator(queue.begin()),
               std::make_move_iterator(queue.begin() + static_cast<std::ptrdiff_t>(n)));
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
  // A queued key or button holds its modifiers only while it is down; the
  // keyboard lets them go after it, so the toolkit is told so. Without that
  // it kept Ctrl held after a queued Ctrl+A: text typed next was dropped as
  // a shortcut's and the next click counted as a Ctrl-click.
  const uikit::Event& last = frame.back();
  if ((last.kind == uikit::EventKind::key_up || last.kind == uikit::EventKind::mouse_up) && last.mods != 0)
    frame.push_back(uikit::key_release(modifier_key(last.mods)));
}

std::optional<std::string> filter_control_clipboard_paste(const std::optional<std::string>& control_text) {
  return control_text;
}

void install_control_clipboard_hook(uikit::Window& window, std::shared_ptr<const std::atomic<bool>> control_input,
                                    std::shared_ptr<std::optional<std::string>> control_text, bool& installed) {
  if (installed) return;
  installed = true;
  window.set_clipboard_filter([input = std::move(control_input), text = control_text](const std::string& copied) {
    return filter_control_copy(*input, *text, copied);
  });
  window.set_paste_source([text = std::move(control_text)] { return filter_control_clipboard_paste(*text); });
}

}  // namespace qw::desktop
