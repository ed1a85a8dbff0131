// The View menu's actions: display switches, display quality and screen
// mode, zoom and fit, going to a page, turning a spread in the view, colour
// proofing, separations and the smart guides' options.
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "action_support.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/color/proof.hpp"
#include "qw/color/settings.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {

namespace {

using namespace action_support;

// One row ties an action id to the UiState flag it flips, through a pointer to member, so that a
// new switch needs a row in the table and no branch in run_view_action. `redraw` marks the flags
// whose flip must also call redraw_canvas.
struct DisplaySwitch {
  std::string_view id;
  bool UiState::*field;
  bool redraw;
};
constexpr DisplaySwitch kDisplaySwitches[] = {
    {"view.frameEdges", &UiState::frame_edges, false},
    {"view.rulers", &UiState::rulers, false},
    {"view.guides", &UiState::guides, false},
    {"view.snapToGuides", &UiState::snap_to_guides, false},
    {"view.snapToDocumentGrid", &UiState::snap_to_document_grid, false},
    {"view.smartGuides", &UiState::smart_guides, false},
    {"view.baselineGrid", &UiState::baseline_grid, false},
    {"view.textThreads", &UiState::text_threads, false},
    {"view.hiddenCharacters", &UiState::hidden_characters, false},
    {"view.taggedFrames", &UiState::tagged_frames, false},
    {"view.tagMarkers", &UiState::tag_markers, true},
    {"view.overprintPreview", &UiState::overprint_preview, true},
};

// The middle of the canvas in screen coordinates, which the zoom steps pass on as their point: a
// rectangle from (100, 50) to (900, 650) gives (500, 350). Until the canvas has a rectangle there
// is no centre, and callers must check for that.
std::optional<ScreenPoint> canvas_centre(const AppState& state) {
  if (!state.canvas_rect) return std::nullopt;
  const ScreenRect& r = *state.canvas_rect;
  return ScreenPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// Fitting needs the canvas's rectangle; without one nothing changes, and the action still answers
// done.
ActionOutcome fit(AppState& state, std::string_view target) {
  if (state.canvas_rect) fit_view(state, *state.canvas_rect, target);
  return done();
}

// The type of `page` chooses the way: a string is resolved as a page reference and refused if it
// names no page, a number goes straight to that page, and anything else, a missing `page`
// included, opens the dialog that asks for one.
ActionOutcome go_to_page(AppState& state, const json::Value& params) {
  const json::Value* page = member(params, "page");
  if (page && page->is_string()) {
    std::optional<std::size_t> index = engine::parse_page_reference(state.engine, *page->as_string());
    if (!index) return failed(fmt::format("no page \"{}\"", *page->as_string()));
    center_view_on_page(state, *index);
    return done();
  }
  if (page && page->is_number()) {
    std::uint64_t index = 0;
    // Requests count pages from 1 and the view from 0, so 5 becomes index 4. Both 0 and 1 give the
    // first page, the zero being caught before the subtraction could wrap round, and a fraction
    // such as 2.5 leaves the index at 0.
    if (std::optional<std::uint64_t> n = page->get_u64(); n && page->is_integer()) index = *n == 0 ? 0 : *n - 1;
    center_view_on_page(state, index);
    return done();
  }
  // The new dialog takes the place of the one in state.dialog. If that is the find dialog, the
  // engine's search state goes with it, so that it doesn't outlive the dialog it belongs to.
  if (state.dialog && state.dialog->id == "findChange") state.engine.find_state.reset();
  state.dialog = new_dialog(state, "goToPage", json::Value::empty_object());
  return done();
}

// Turns the spread at the middle of the view by running the layout command, then fits the view to
// it. An angle that is missing or no integer is taken as 90.
ActionOutcome rotate_spread(AppState& state, const json::Value& params) {
  std::int64_t angle = 90;
  if (const json::Value* a = member(params, "angle"); a && a->is_integer())
    if (std::optional<std::int64_t> n = a->get_i64()) angle = *n;
  if (!document_active(state)) return failed("no document");
  // `layout` and `placement` below are references into this object. Holding the shared pointer
  // keeps them valid to the end of the function, whatever becomes of the state's own layout
  // meanwhile.
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  std::optional<std::size_t> at = spread_at_view_center(state, layout);
  // The bounds check has to come before layout[*at] is read; no spread at the centre and an index
  // past the end get the same answer.
  if (!at || *at >= layout.size()) return failed("no spread");
  const engine::SpreadPlacement& placement = layout[*at];
  if (placement.spread.kind == doc::SpreadRef::Kind::kParent) return failed("parent spreads don't turn");
  CommandOutcome outcome = run_command_from_gui(
      state, "layout.rotateSpreadView",
      json::Value::object({{"angle", angle}, {"spread", static_cast<std::uint64_t>(placement.spread.index)}}));
  // The view is fitted and redrawn before the outcome is looked at, so both happen for a refused
  // command too.
  if (state.canvas_rect) fit_view(state, *state.canvas_rect, "spread");
  redraw_canvas(state);
  if (!outcome) return failed(outcome.error());
  // Only the `document` member of the command's result is passed on, or null where there is none.
  const json::Value* document = outcome->is_object() ? outcome->find("document") : nullptr;
  return done(document ? *document : json::Value());
}

ActionOutcome proof_setup(AppState& state, const json::Value& params) {
  // A reference to the live settings, not a copy: each parameter takes effect as soon as it has
  // been read, and one that is absent leaves its setting alone.
  color::ProofSetup& setup = state.ui.proof_setup;
  if (std::optional<std::string> target = text_member(params, "target")) {
    std::optional<color::ProofTarget> parsed = color::parse_proof_target(*target);
    if (!parsed) return failed(fmt::format("unknown proof target `{}`", *target));
    setup.target = std::move(*parsed);
    // Choosing a target also switches proofing on; changing only the intent or the paper leaves
    // that switch as it was.
    state.ui.proof_colors = true;
  }
  if (std::optional<std::string> intent = text_member(params, "intent")) {
    std::optional<color::RenderingIntent> parsed = color::parse_rendering_intent(*intent);
    if (!parsed) return failed(fmt::format("unknown intent `{}`", *intent));
    setup.intent = *parsed;
  }
  // A boolean sets the flag, the string "toggle" flips it, and any other value leaves it alone.
  // The reply carries the resulting value, so a caller that toggled can tell which way it went.
  if (const json::Value* paper = member(params, "simulatePaper")) {
    if (std::optional<bool> b = paper->get_bool())
      setup.simulatePaper = *b;
    else if (paper->get_string() == std::optional<std::string_view>("toggle"))
      setup.simulatePaper = !setup.simulatePaper;
  }
  redraw_canvas(state);
  return done(json::Value::object({{"on", state.ui.proof_colors},
                                   {"simulatePaper", setup.simulatePaper},
                                   {"target", color::proof_target_key(setup.target)}}));
}

ActionOutcome separations(AppState& state, const json::Value& params) {
  if (const json::Value* plate = member(params, "plate")) {
    constexpr std::string_view kPlates[] = {"cyan", "magenta", "yellow", "black"};
    // Cleared before the names are compared, so that a `plate` matching none of them, null for
    // instance, ends with no single plate chosen. "yellow" gives 2, its place in kPlates. Without
    // `plate` the earlier choice stays.
    state.transients.separation_plate.reset();
    for (std::uint8_t i = 0; i < 4; ++i)
      if (plate->get_string() == std::optional<std::string_view>(kPlates[i])) state.transients.separation_plate = i;
  }
  if (const json::Value* limit = member(params, "inkLimit")) {
    std::optional<double> n = limit->get_f64();
    // The limit arrives in percent and is kept as a fraction: 300 becomes 3.0. A value that is no
    // number removes the limit.
    state.transients.ink_limit = n ? std::optional<double>(*n / 100) : std::nullopt;
  }
  redraw_canvas(state);
  return done();
}

// Each parameter is optional and the reply lists all five settings, so a call without parameters
// simply reads them.
ActionOutcome snap_preferences(AppState& state, const json::Value& params) {
  UiState& ui = state.ui;
  if (auto b = bool_member(params, "alignEdges")) ui.align_edges = *b;
  if (auto b = bool_member(params, "alignCenters")) ui.align_centers = *b;
  if (auto b = bool_member(params, "smartDimensions")) ui.smart_dimensions = *b;
  if (auto b = bool_member(params, "smartSpacing")) ui.smart_spacing = *b;
  // A negative zone is stored as 0, and an infinite or NaN one is ignored, leaving the earlier
  // zone.
  if (const json::Value* zone = member(params, "zone"))
    if (std::optional<double> z = zone->get_f64(); z && std::isfinite(*z)) ui.snap_zone = std::max(*z, 0.0);
  return done(json::Value::object({{"alignCenters", ui.align_centers},
                                   {"alignEdges", ui.align_edges},
                                   {"smartDimensions", ui.smart_dimensions},
                                   {"smartSpacing", ui.smart_spacing},
                                   {"zone", ui.snap_zone}}));
}


}  // namespace

// An empty outcome means that the id isn't handled here, which differs from failed(), where the id
// is known but the request is refused. An unknown id beginning with "view." also ends up empty.
ActionOutcome run_view_action(AppState& state, std::string_view id, const json::Value& params) {
  if (!id.starts_with("view.")) return std::nullopt;
  for (const DisplaySwitch& s : kDisplaySwitches) {
    if (s.id != id) continue;
    // Bound by reference, so that the flip below changes the state itself and not a local copy.
    bool& flag = state.ui.*s.field;
    flag = !flag;
    if (s.redraw) redraw_canvas(state);
    return done(flag);
  }
  // This flag lives in the transients, not in UiState, so it can't be a row of kDisplaySwitches.
  if (id == "view.flattenerPreview") {
    state.transients.flattener_preview = !state.transients.flattener_preview;
    return done(state.transients.flattener_preview);
  }
  if (id == "view.proofColors") {
    state.ui.proof_colors = switch_value(params, state.ui.proof_colors);
    redraw_canvas(state);
    return done(state.ui.proof_colors);
  }
  if (id == "view.fastDisplay" || id == "view.typicalDisplay" || id == "view.highQualityDisplay") {
    state.ui.display_quality = id == "view.fastDisplay"      ? DisplayQuality::fast
                               : id == "view.typicalDisplay" ? DisplayQuality::typical
                                                             : DisplayQuality::high;
    redraw_canvas(state);
    return done();
  }
  if (id == "view.screenMode") {
    // No mode is the normal one; a mode that names none is refused, the
    // mode kept, where it was taken for normal and answered as done.
    const json::Value* mode = member(params, "mode");
    if (!mode || mode->is_null()) {
      state.ui.screen_mode = ScreenMode::normal;
      return done();
    }
    std::optional<ScreenMode> named = screen_mode_named(*mode);
    if (!named) return failed(unknown_screen_mode(*mode));
    state.ui.screen_mode = *named;
    return done();
  }
  if (id == "view.togglePreview") {
    // Any mode other than normal goes back to normal, not only preview; preview is entered from
    // normal alone.
    state.ui.screen_mode = state.ui.screen_mode == ScreenMode::normal ? ScreenMode::preview : ScreenMode::normal;
    return done();
  }
  if (id == "view.zoom") {
    // The zoom is a factor, 1.0 being actual size, and that is also what a missing or non-numeric
    // `zoom` gives.
    double zoom = 1.0;
    if (const json::Value* z = member(params, "zoom"))
      if (std::optional<double> n = z->get_f64()) zoom = *n;
    set_view_zoom(state, zoom);
    return done();
  }
  if (id == "view.actualSize") {
    set_view_zoom(state, 1.0);
    return done();
  }
  // The two factors are reciprocals, 1.5 × 2/3 = 1, so that a step in followed by a step out
  // cancels. Change them together.
  if (id == "view.zoomIn" || id == "view.zoomOut") {
    if (std::optional<ScreenPoint> centre = canvas_centre(state))
      zoom_view_at(state, *centre, id == "view.zoomIn" ? 1.5 : 2.0 / 3.0);
    return done();
  }
  if (id == "view.fitPage") return fit(state, "page");
  if (id == "view.fitSpread") return fit(state, "spread");
  if (id == "view.entirePasteboard") return fit(state, "all");
  if (id == "view.fitSelection") return fit(state, "selection");
  if (id == "view.goToPage") return go_to_page(state, params);
  if (id == "view.rotateSpread") return rotate_spread(state, params);
  if (id == "view.proofSetup") return proof_setup(state, params);
  if (id == "view.separations") return separations(state, params);
  if (id == "view.snapPreferences") return snap_preferences(state, params);
  return std::nullopt;
}

// Names are read by the enum's own JSON codec, so no second list of them is kept here. A value
// that isn't a string is turned away before the codec sees it.
std::optional<ScreenMode> action_support::screen_mode_named(const json::Value& mode) {
  if (!mode.is_string()) return std::nullopt;
  Res<ScreenMode> named = json::read_from_value<ScreenMode>(json::Value(mode));
  return named ? std::optional(*named) : std::nullopt;
}

std::string action_support::unknown_screen_mode(const json::Value& mode) {
  // The names come from the codec's description of the enum, so the message follows the enum when
  // modes change. They are joined as "a, b or c", or "a or b" for two.
  const std::span<const std::string_view> names = describe_json(json::Of<ScreenMode>{});
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i)
    listed += fmt::format("{}{}", i == 0 ? "" : i + 1 == names.size() ? " or " : ", ", names[i]);
  // A string is shown bare, any other value as compact JSON, so the number 3 appears as `3`; "?"
  // stands in if it can't be written.
  const std::string given = mode.is_string() ? *mode.as_string() : json::to_compact(mode).value_or("?");
  return fmt::format("unknown screen mode `{}` ({})", given, listed);
}

}  // namespace qw::desktop
