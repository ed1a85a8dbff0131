#include "qw/desktop/actions/simulated_input.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <limits>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/canvas/canvas_input.hpp"
#include "qw/desktop/shell/canvas_view.hpp"
#include "qw/desktop/shell/control_replies.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/uikit/key_names.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/open_popups.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

using Outcome = Result<json::Value, std::string>;

// A request's reply held until the frames took its events: the number of
// its last event among all ever queued, and the frame in which the queue
// had given that event to the window.
struct HeldReply {
  ReplySender reply;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> given_in;
};

struct QueuedInput {
  std::uint64_t queued = 0;  // events ever queued
  std::vector<HeldReply> held;
};

QueuedInput& queued_input(AppState& state) { return state.layer_services.get<QueuedInput>(); }

// Every simulated event is queued here, so that the count of those given
// to the window is the count queued less those still waiting.
void queue_event(AppState& state, uikit::Event event) {
  state.control_input.push_back(std::move(event));
  ++queued_input(state).queued;
}

// The window takes at most one button change, a move before it and a key's
// press or release per frame, and a release after a move waits a frame:
// the last event is taken at most a frame after it was given, and drawn in
// the frame after that. A frame of no input at all then shows that the
// window has nothing left to take; where input goes on arriving (a person
// moving the mouse on the same display), the answer waits no longer than
// this many frames.
constexpr std::uint64_t kFramesToTakeInput = 2;
constexpr std::uint64_t kMostFramesToTakeInput = 30;

json::Value what_input_opened(const AppState& state, const uikit::Window& window) {
  const std::vector<std::string> popups = uikit::open_popup_names(window.widget_store());
  return json::Value::object({{"dialog", state.dialog ? json::Value(state.dialog->id) : json::Value()},
                              {"popup", popups.empty() ? json::Value() : json::Value(popups.back())}});
}

void repaint(uikit::Window* window) {
  if (window) window->request_repaint();
}

// The toolkit modifiers of the request's "alt", "ctrl", "shift" and "cmd"
// (the command key being Ctrl here).
std::uint16_t request_mods(const json::Value& params) {
  std::uint16_t mods = 0;
  if (true_param(params, "alt")) mods |= uikit::kModAlt;
  if (true_param(params, "ctrl") || true_param(params, "cmd")) mods |= uikit::kModCtrl;
  if (true_param(params, "shift")) mods |= uikit::kModShift;
  return mods;
}

uikit::Event pointer_event(uikit::EventKind kind, float x, float y, uikit::MouseButton button, std::uint16_t mods) {
  uikit::Event e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  e.mods = mods;
  return e;
}

// A count or a step number: present, it must be a whole number above 0.
Result<std::optional<std::uint64_t>, std::string> positive_integer(const json::Value& params, std::string_view key) {
  const json::Value* given = params.is_object() ? params.find(key) : nullptr;
  if (!given) return std::optional<std::uint64_t>();
  std::optional<std::uint64_t> n = given->is_integer() ? given->get_u64() : std::nullopt;
  if (!n || *n == 0) return fail(fmt::format("`{}` must be a positive integer", key));
  return n;
}

// A point's coordinate that the request must have: refused by name when it
// is missing (or null) and when it is not a number, never read as 0.
Result<float, std::string> required_coordinate(const json::Value& params, std::string_view key) {
  const json::Value* given = params.is_object() ? params.find(key) : nullptr;
  if (!given || given->is_null()) return fail(fmt::format("missing `{}`", key));
  if (!given->is_number()) return fail(fmt::format("`{}` must be a number", key));
  return static_cast<float>(*given->get_f64());
}

// Whether the text goes to the interface rather than to the document.
bool interface_takes_text(const AppState& state, uikit::Window* window) {
  if (modal_holds_keyboard(state)) return true;
  if (window && (popup_holds_keyboard() || list_holds_keyboard(window->widget_store()) ||
                 press_on_no_control(window->widget_store())))
    return true;
  return window && ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
}

}  // namespace

Outcome key_request(AppState& state, uikit::Window* window, const json::Value& params) {
  std::optional<std::string> name = string_param(params, "key");
  std::optional<int> key = name ? uikit::key_from_name(*name) : std::nullopt;
  if (!key) return fail(std::string("unknown or missing `key`"));
  std::uint16_t mods = request_mods(params);
  queue_event(state, uikit::key_press(*key, mods));
  queue_event(state, uikit::key_release(*key, mods));
  // The text a key types comes with the key's modifiers, as the window's
  // own does.
  if (std::optional<std::string> text = string_param(params, "text")) {
    uikit::Event typed = uikit::typed_text(*text);
    typed.mods = mods;
    queue_event(state, std::move(typed));
  }
  repaint(window);
  return json::Value();
}

Outcome text_request(AppState& state, uikit::Window* window, const json::Value& params) {
  std::optional<std::string> text = string_param(params, "text");
  if (!text) return fail(std::string("missing `text`"));
  if (interface_takes_text(state, window)) {
    queue_event(state, uikit::typed_text(*text));
    repaint(window);
    return json::Value();
  }
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  bool caret = slot && slot->document && slot->selection.text &&
               slot->document->stories.contains(slot->selection.text->story);
  if (!caret) return fail(std::string("no valid text insertion point: use text.select or text.placeCaret first"));
  return run_command_from_gui(state, "text.insert", json::Value::object({{"text", *text}}));
}

Outcome move_request(AppState& state, uikit::Window* window, const json::Value& params) {
  queue_event(state, uikit::mouse_move(static_cast<float>(number_param(params, "x")),
                                       static_cast<float>(number_param(params, "y"))));
  repaint(window);
  return json::Value();
}

Outcome click_request(AppState& state, uikit::Window* window, const json::Value& params, bool drag) {
  // A click without its point would land on the window's corner.
  auto x = required_coordinate(params, "x");
  if (!x) return fail(x.error());
  auto y = required_coordinate(params, "y");
  if (!y) return fail(y.error());
  Result<float, std::string> to_x = *x, to_y = *y;
  if (drag) {
    to_x = required_coordinate(params, "toX");
    if (!to_x) return fail(to_x.error());
    to_y = required_coordinate(params, "toY");
    if (!to_y) return fail(to_y.error());
  }
  auto count_given = positive_integer(params, "count");
  if (!count_given) return fail(count_given.error());
  std::uint64_t count = count_given->value_or(1);
  if (count > 255) return fail(std::string("`count` must be an integer from 1 through 255"));
  std::uint64_t steps = 0;
  if (drag) {
    auto steps_given = positive_integer(params, "steps");
    if (!steps_given) return fail(steps_given.error());
    steps = steps_given->value_or(8);
  }
  // What the request appends (the first move, the drag's steps, a press
  // and a release per click) may not bring the queue to the limit. Steps
  // can be as large as a JSON integer, so the sum is checked for overflow
  // before it is compared.
  const std::uint64_t pending = state.control_input.size();
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t fixed = 2 * count + 1;
  if (steps > max - fixed || steps + fixed > max - pending || pending + steps + fixed >= kPendingInputLimit)
    return fail(fmt::format("pointer input would exceed the {} pending-event limit", kPendingInputLimit));

  std::string button_name = string_param(params, "button").value_or("");
  // A button the pointer does not have is refused before anything is
  // queued, where it was pressed as the primary one.
  constexpr std::string_view kButtons[] = {"", "primary", "left", "secondary", "right", "middle"};
  if (std::ranges::find(kButtons, button_name) == std::end(kButtons))
    return fail(fmt::format("unknown button `{}` (primary, secondary or middle)", button_name));
  uikit::MouseButton button = button_name == "secondary" || button_name == "right" ? uikit::MouseButton::right
                              : button_name == "middle"                             ? uikit::MouseButton::middle
                                                                                    : uikit::MouseButton::left;
  std::uint16_t mods = request_mods(params);
  const float from_x = *x, from_y = *y, end_x = *to_x, end_y = *to_y;

  auto queue = [&state](uikit::Event e) { queue_event(state, std::move(e)); };
  queue(uikit::mouse_move(from_x, from_y));
  queue(pointer_event(uikit::EventKind::mouse_down, from_x, from_y, button, mods));
  for (std::uint64_t i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // The last step lands on the end point exactly.
    float px = i == steps ? end_x : from_x + (end_x - from_x) * t;
    float py = i == steps ? end_y : from_y + (end_y - from_y) * t;
    queue(uikit::mouse_move(px, py));
  }
  queue(pointer_event(uikit::EventKind::mouse_up, end_x, end_y, button, mods));
  for (std::uint64_t i = 1; i < count; ++i) {
    queue(pointer_event(uikit::EventKind::mouse_down, end_x, end_y, button, mods));
    queue(pointer_event(uikit::EventKind::mouse_up, end_x, end_y, button, mods));
  }
  repaint(window);
  return json::Value();
}

Outcome pointer_request_result(AppState& state, uikit::Window* window, const json::Value& params) {
  const json::Array* events = params.is_object() ? params["events"].as_array() : nullptr;
  if (!events) return fail(std::string("missing `events`"));
  engine::Mods held;
  if (const json::Value* given = params.find("mods")) {
    auto read = engine::read_mods(*given);
    if (!read) return fail("`mods`: " + read.error());
    held = *read;
  }

  const CanvasView* view = active_view(state);
  std::optional<ViewTransform> transform;
  if (view && state.canvas_rect) transform = make_view_transform(*view, *state.canvas_rect);

  // Every event is read before any reaches the tool, so that a batch one
  // of whose events is no event changes nothing.
  std::vector<engine::PointerEvent> batch;
  batch.reserve(events->size());
  for (const json::Value& element : *events) {
    std::string kind(element.is_object() ? element["kind"].get_string().value_or("") : std::string_view());
    std::optional<engine::PointerPhase> phase = element.is_object() ? engine::pointer_phase_from_name(kind) : std::nullopt;
    if (!phase) return fail(fmt::format("unknown pointer kind `{}`", kind));
    Point at{number_param(element, "x"), number_param(element, "y")};
    if (element["space"].get_string() == std::optional<std::string_view>("screen")) {
      if (!transform) return fail(std::string("no canvas yet"));
      at = screen_to_canvas_point(*transform, ScreenPoint{static_cast<float>(at.x), static_cast<float>(at.y)});
    }
    engine::Mods mods = held;
    if (const json::Value* own = element.find("mods")) {
      auto read = engine::read_mods(*own);
      if (!read) return fail("`mods`: " + read.error());
      mods = *read;
    }
    std::uint64_t clicks = 1;
    if (const json::Value* given = element.find("clicks"); given && given->is_integer())
      if (std::optional<std::uint64_t> n = given->get_u64()) clicks = std::clamp<std::uint64_t>(*n, 1, 255);
    batch.push_back(engine::PointerEvent{at.x, at.y, static_cast<std::uint8_t>(clicks), *phase, mods});
  }

  std::optional<engine::PointerEvent> last;
  for (const engine::PointerEvent& event : batch) {
    if (auto applied = engine::handle_tool_pointer_event(state.engine, event, canvas_tool_view(state)); !applied) {
      // The events after a refused one are dropped, its release among
      // them: the gesture it was part of is put back and ended, where it
      // was left open for whatever came next.
      engine::end_live_gesture(state.engine, false);
      after_command_update(state);
      repaint(window);
      return fail(engine::format_command_error(applied.error()));
    }
    after_command_update(state);
    last = event;
  }
  repaint(window);
  json::Value cursor;
  if (last && engine::active_tool(state.engine))
    cursor = json::Value(std::string(engine::cursor_kind_name(
        engine::query_tool_cursor(state.engine, Point{last->x, last->y}, last->mods, canvas_tool_view(state)))));

  Outcome inspected = run_command_from_gui(state, "document.inspect", json::Value::empty_object());
  if (!inspected) return inspected;
  const json::Value* selection = inspected->is_object() ? inspected->find("selection") : nullptr;
  engine::Tool* tool = engine::active_tool(state.engine);
  // A dialog the gesture opened (a tap of a frame tool asks for the size)
  // waits for an answer before the next gesture reaches the canvas: named,
  // as the answer of a menu command names it.
  return json::Value::object({{"cursor", std::move(cursor)},
                              {"dialog", state.dialog ? json::Value(state.dialog->id) : json::Value()},
                              {"selection", selection ? *selection : json::Value()},
                              {"tool", tool ? json::Value(std::string(tool->id())) : json::Value()}});
}

void answer_after_queued_input(AppState& state, ReplySender reply) {
  QueuedInput& input = queued_input(state);
  input.held.push_back({std::move(reply), input.queued, std::nullopt});
}

void answer_input_requests(AppState& state, uikit::Window& window) {
  QueuedInput& input = queued_input(state);
  if (input.held.empty()) return;
  const std::uint64_t waiting = state.control_input.size();
  const std::uint64_t given = input.queued > waiting ? input.queued - waiting : 0;
  const std::uint64_t frame = window.frame_count();
  const bool no_input = window.frame_events().empty();
  std::erase_if(input.held, [&](HeldReply& held) {
    if (!held.reply.waiting()) return true;  // the client stopped waiting
    if (given < held.last) return false;
    if (!held.given_in) held.given_in = frame;
    const std::uint64_t since = frame - *held.given_in;
    if (since < kFramesToTakeInput || (!no_input && since < kMostFramesToTakeInput)) return false;
    // False: the client stopped waiting.
    (void)held.reply.send(control_result_reply(what_input_opened(state, window)));
    return true;
  });
  if (!input.held.empty()) window.request_repaint();
}

}  // namespace qw::desktop
