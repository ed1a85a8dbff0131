#pragma once
// Input that control requests queue (clicks, drags, keys, text) reaches the
// interface at the start of a frame as if the window system had sent it,
// one batch a frame, and copies it triggers are kept off the system
// clipboard.
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qw/uikit/events.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// How many queued events the next frame takes: a pointer event alone;
// otherwise up to and including the first key release (the whole queue
// when there is none).
std::size_t control_input_batch(const std::vector<uikit::Event>& queue);

// The raw-input step of a frame: sets the control clipboard flag to whether
// control input waits, then moves one batch from the queue to the end of
// the frame's events, a pointer event preceded by a move to its position;
// a button pressed with modifiers is preceded by the modifiers' press, and
// a key or a button released with modifiers is followed by their release.
void feed_control_input(std::vector<uikit::Event>& queue, std::atomic<bool>& control_clipboard,
                        std::vector<uikit::Event>& frame);

// What a paste into a text field takes while a control client's clipboard
// text is held: that text, never the system clipboard's; nothing (the
// system clipboard's) while none is held.
std::optional<std::string> filter_control_clipboard_paste(const std::optional<std::string>& control_text);

// Once per program run (`installed` remembers it), the window's clipboard
// hooks: while control input waits, nothing the interface copies reaches
// the system clipboard, and a copy that does lets go of the clipboard text
// a control client handed the interface; while such text is held, a paste
// into a text field takes it instead of the system clipboard's.
void install_control_clipboard_hook(uikit::Window& window, std::shared_ptr<const std::atomic<bool>> control_input,
                                    std::shared_ptr<std::optional<std::string>> control_text, bool& installed);

}  // namespace qw::desktop
