/*
 * Sets up the program's state around an engine and finds the document in use. The lookup goes from
 * the engine's active slot to the document inside it, and gives null when either is missing.
 */
#include "qw/desktop/shell/app_state.hpp"

#include "qw/fonts/font_database.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::desktop {

AppState::AppState() = default;
AppState::~AppState() = default;
AppState::AppState(AppState&&) noexcept = default;
AppState& AppState::operator=(AppState&&) noexcept = default;

AppState new_app_state(engine::Engine engine, PlatformHooks hooks) {
  // The system fonts are catalogued on their own thread, so that the first
  // frame never waits for them.
  fonts::start_font_scan(fonts::font_database());
  AppState state;
  state.engine = std::move(engine);
  state.ui = default_ui_state();
  state.hooks = std::move(hooks);
  state.renderer = render::create_page_renderer();
  state.canvas_state = default_canvas_state();
  return state;
}

// Asks all slots, not just the active one; with no slots the answer is false.
bool any_unsaved_document(const engine::Engine& engine) {
  for (const engine::DocumentSlot& slot : engine.slots)
    if (slot.modified()) return true;
  return false;
}

// A slot that holds no document counts as none, so callers may read the document of a returned
// slot without testing it.
const engine::DocumentSlot* active_document_slot(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->document ? slot : nullptr;
}

const doc::Document* active_document(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  return slot ? slot->document.get() : nullptr;
}

}  // namespace qw::desktop
