#pragma once
// The interface's colour actions behind the fill and stroke proxy and the
// shortcuts its tooltips name: apply the last colour, the last gradient or
// none to the side in front, swap fill and stroke, bring the other side to
// the front, restore the default fill and stroke, and whether formatting
// goes to a text frame's text. They are not engine commands: each decides
// from the interface and the selection which commands to run, and runs
// them through the interface's command path.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"

namespace qw::desktop {

CommandAnswer apply_last_color(AppState& state);
CommandAnswer apply_last_gradient(AppState& state);
CommandAnswer apply_none_to_front(AppState& state);
CommandAnswer swap_fill_stroke(AppState& state);
CommandAnswer toggle_fill_stroke_front(AppState& state);
CommandAnswer apply_default_fill_stroke(AppState& state);
// {"on": bool} sets the flag, anything else toggles it; answers {"on": …}.
CommandAnswer set_formatting_affects_text(AppState& state, const json::Value& params);

// The action of that id ("color.applyColor", "color.applyGradient",
// "color.applyNone", "color.swapFillStroke", "color.toggleFillStroke",
// "color.defaultFillStroke"), or none for another id.
InterfaceCommandAnswer run_colour_action(AppState& state, std::string_view id, const json::Value& params);

}  // namespace qw::desktop
