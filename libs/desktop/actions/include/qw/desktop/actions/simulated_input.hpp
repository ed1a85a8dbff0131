#pragma once
// Input that control clients simulate. Keys, typed text, pointer moves,
// clicks and drags are queued as toolkit events, which the frame update
// feeds to the interface over the next frames as if the window system had
// sent them; "ui.pointer" instead hands pointer events straight to the
// active canvas tool and answers with what they did; "ui.text" types into
// the document when no interface field takes it.
//
// The answers of "ui.key", "ui.click" and "ui.drag" wait for the frames
// that take their events, and name what those opened: {"dialog": the open
// dialog's id, "popup": the innermost open menu, drop-down or flyout, by
// the name of the control that opened it ("menu:File") or else by the id
// it was opened under ("ckern_popup"); each null when none is open}.
#include <cstddef>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/control_request.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// Queued events, counted over what waits for the coming frames, may not
// reach this many.
inline constexpr std::size_t kPendingInputLimit = 10003;

Result<json::Value, std::string> key_request(AppState& state, uikit::Window* window, const json::Value& params);
Result<json::Value, std::string> text_request(AppState& state, uikit::Window* window, const json::Value& params);
Result<json::Value, std::string> move_request(AppState& state, uikit::Window* window, const json::Value& params);
// "ui.click", and "ui.drag" with `drag` set: a move, a press, the drag's
// steps, the release, then the further clicks of "count".
Result<json::Value, std::string> click_request(AppState& state, uikit::Window* window, const json::Value& params,
                                               bool drag);
// "ui.pointer": {"selection", "tool", "cursor", "dialog"} after the events.
Result<json::Value, std::string> pointer_request_result(AppState& state, uikit::Window* window, const json::Value& params);

// Holds `reply` until the frames have taken every event queued so far and
// drawn what they did; the answer is then {"dialog", "popup"} as above.
void answer_after_queued_input(AppState& state, ReplySender reply);
// Once a frame, after the frame's update: answers the held replies whose
// events the frames before took (see the .cpp for when exactly), and asks
// for another frame while any waits.
void answer_input_requests(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
