/*
 * Binds eleven panel ids to the functions that draw them: a single pass over a constant table
 * registers one small closure for each row, which drops the third argument and calls that row's
 * function.
 */
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"

namespace qw::desktop::interactive {

void install_interactive_panels(AppState& state) {
  using Body = void (*)(AppState&, uikit::Window&);
  static constexpr struct {
    const char* id;
    Body body;
  } kBodies[] = {
      {"conditions", show_conditions_panel}, {"hyperlinks", show_hyperlinks_panel},
      {"transitions", show_transitions_panel}, {"trackChanges", show_track_changes_panel},
      {"tags", show_tags_panel},             {"states", show_states_panel},
      {"media", show_media_panel},           {"articles", show_articles_panel},
      {"bookmarks", show_bookmarks_panel},   {"buttons", show_buttons_panel},
      {"liquid", show_liquid_layout_panel},
  };
  // The capture copies the function pointer, so the stored closure holds no reference to the loop
  // variable.
  for (const auto& b : kBodies)
    docking::register_panel_body(state, b.id, [body = b.body](AppState& s, uikit::Window& w, std::string_view) { body(s, w); });
}

}  // namespace qw::desktop::interactive
