/*
 * Carries out the colour actions on the selection: run_colour_action picks a function by id, and
 * that function applies a named swatch through selection_queries, runs a command through
 * run_command_from_gui or just flips a flag. transients.stroke_front decides whether a swatch or a
 * new gradient goes to the stroke or the fill. The last colour and gradient are kept as names and
 * looked up again in the active document at each use, so a name that no longer fits falls back to
 * another choice.
 */
#include "qw/desktop/widgets/colour_actions.hpp"

#include "qw/color/swatch.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

namespace {

// The result points into the document's own swatch list, so it must not be kept past a change to
// that list. Null when no swatch has the name.
const color::Swatch* swatch_named(const doc::Document& d, std::string_view name) {
  for (const color::Swatch& s : d.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

bool is_gradient(const color::Swatch& s) { return s.value.kind() == color::SwatchKind::kGradient; }

PaintSide front_side(const AppState& state) { return state.transients.stroke_front ? PaintSide::stroke : PaintSide::fill; }

CommandAnswer failure(std::string text) { return CommandAnswer(std::unexpected(std::move(text))); }

}  // namespace

CommandAnswer apply_last_color(AppState& state) {
  // Black also stands when no document is active; the request is still passed on, where
  // apply_last_gradient fails at once.
  std::string name(color::kSwatchBlack);
  // The remembered colour only while the document still has it: a
  // deleted or renamed swatch gives black.
  if (const doc::Document* d = active_document(state); d && swatch_named(*d, state.transients.last_color))
    name = state.transients.last_color;
  return selection_queries(state).apply_swatch_to_selection(state, front_side(state), name, std::nullopt);
}

CommandAnswer apply_last_gradient(AppState& state) {
  const doc::Document* d = active_document(state);
  if (!d) return failure("no document");
  const color::Swatch* chosen = nullptr;
  // The remembered name may be gone or may now belong to a swatch of another kind, so the kind is
  // checked again. Otherwise the first gradient in swatch order is taken.
  if (state.transients.last_gradient)
    if (const color::Swatch* s = swatch_named(*d, *state.transients.last_gradient); s && is_gradient(*s)) chosen = s;
  if (!chosen)
    for (const color::Swatch& s : d->swatches)
      if (is_gradient(s)) {
        chosen = &s;
        break;
      }
  if (chosen) {
    // A copy, because `chosen` points into the document that the call below acts on.
    const std::string name = chosen->name;
    return selection_queries(state).apply_swatch_to_selection(state, front_side(state), name, std::nullopt);
  }
  if (selection_queries(state).selection_involves_text(state)) return failure("no gradient to apply yet: make one in the Gradient panel");
  // A new white-to-black gradient, made on the side in front by one
  // command: made on the fill and then moved to the stroke, a failure half
  // way would leave the objects' fill replaced.
  json::Object params;
  params.set("stops", json::Value::array({json::Value::object({{"location", 0}, {"color", "#ffffff"}}),
                                          json::Value::object({{"location", 100}, {"color", "#000000"}})}));
  if (state.transients.stroke_front) params.set("target", json::Value("stroke"));
  CommandAnswer made = run_command_from_gui(state, "object.gradient", json::Value(std::move(params)));
  if (!made) return made;
  std::string name;
  if (std::optional<std::string_view> s = (*made)["swatch"].get_string()) name = std::string(*s);
  // Reached only after success, so a failed command leaves the earlier remembered gradient in
  // place.
  state.transients.last_gradient = name;
  return made;
}

CommandAnswer apply_none_to_front(AppState& state) {
  return selection_queries(state).apply_swatch_to_selection(state, front_side(state), color::kSwatchNone, std::nullopt);
}

CommandAnswer swap_fill_stroke(AppState& state) {
  const bool text = selection_queries(state).selection_involves_text(state);
  return run_command_from_gui(state, text ? "type.swapFillStroke" : "object.swapFillStroke", json::Value::empty_object());
}

CommandAnswer toggle_fill_stroke_front(AppState& state) {
  // Changes which side later actions paint; the document is untouched, and the answer carries the
  // new value.
  state.transients.stroke_front = !state.transients.stroke_front;
  return json::Value::object({{"strokeFront", state.transients.stroke_front}});
}

CommandAnswer apply_default_fill_stroke(AppState& state) {
  // For text both tints are set to 1.0 along with the swatches, so an earlier tint doesn't survive
  // the reset.
  if (selection_queries(state).selection_involves_text(state))
    return run_command_from_gui(state, "type.char",
                                json::Value::object({{"fill", "[Black]"},
                                                     {"fillTint", 1.0},
                                                     {"stroke", "[None]"},
                                                     {"strokeTint", 1.0}}));
  return run_command_from_gui(state, "object.defaultFillStroke", json::Value::empty_object());
}

CommandAnswer set_formatting_affects_text(AppState& state, const json::Value& params) {
  // A missing or non-boolean "on" flips the setting: {"on": true} sent twice leaves it true, {}
  // sent twice restores it.
  if (std::optional<bool> on = params["on"].get_bool())
    state.ui.formatting_affects_text = *on;
  else
    state.ui.formatting_affects_text = !state.ui.formatting_affects_text;
  return json::Value::object({{"on", state.ui.formatting_affects_text}});
}

InterfaceCommandAnswer run_colour_action(AppState& state, std::string_view id, const json::Value&) {
  if (id == "color.applyColor") return apply_last_color(state);
  if (id == "color.applyGradient") return apply_last_gradient(state);
  if (id == "color.applyNone") return apply_none_to_front(state);
  if (id == "color.swapFillStroke") return swap_fill_stroke(state);
  if (id == "color.toggleFillStroke") return toggle_fill_stroke_front(state);
  if (id == "color.defaultFillStroke") return apply_default_fill_stroke(state);
  // No answer at all means the id isn't handled here, which the caller can tell apart from an
  // action that failed.
  return std::nullopt;
}

}  // namespace qw::desktop
