/*
 * Renders one page of a document to a pixmap with the output options set, creating the state's
 * renderer on first use and keeping it for later calls.
 */
#include "qw/desktop/shell/page_render.hpp"

#include "qw/render/page_renderer.hpp"

namespace qw::desktop {

std::optional<images::Pixmap> render_document_page(AppState& state, const doc::Document& document, std::size_t index,
                                                   bool bleed, double scale) {
  if (!state.renderer) state.renderer = render::create_page_renderer();
  // The engine may have no composition cache; stories are then composed uncached.
  compose::CompositionCache* cache = engine::composition_cache_of(state.engine);
  render::StoryComposer composer = cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  render::RenderOptions options;
  options.output = true;
  options.rich_black = state.engine.prefs.rich_black_output;
  return render::render_page_to_pixmap(*state.renderer, document, composer, index, bleed, scale, options);
}

}  // namespace qw::desktop
