#pragma once
// Items to put on the spreads of the shell tests' documents, and a view to
// show them in.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/execute.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/tools/tools.hpp"
// The shell's documents and states around an engine.
#include "../../shell/tests/shell_test_support.hpp"

namespace qw::desktop::testing {

inline doc::Item rect_item(std::uint64_t id, Box box, LayerId layer = LayerId{1}) {
  return doc::new_item(ItemId(id), layer, doc::Shape::kRectangle,
                       geom::make_rect_path({box.x0, box.y0}, {box.x1, box.y1}));
}

// The canvas rectangle and a view of the active document over it.
inline CanvasView& show(AppState& state, ScreenRect canvas, CanvasView view) {
  state.canvas_rect = canvas;
  return *active_view_mut(state) = view;
}

// A state whose document's text frames are made through the engine.
struct EditedDocument {
  AppState state = state_with(document(1));

  // A text frame holding `text` (JSON string text), selected with a caret;
  // its id.
  std::uint64_t text_frame(Box rect, std::string_view text) {
    auto r = engine::execute_command(
        state.engine, "frame.create",
        parse(fmt::format(R"({{"rect": [{}, {}, {}, {}], "content": "text", "text": "{}"}})", rect.x0, rect.y0,
                          rect.x1, rect.y1, text)));
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    return slot().selection.text->frame->value;
  }
  engine::DocumentSlot& slot() { return state.engine.slots[*state.engine.active]; }
  const doc::Document& d() { return *slot().document; }
  std::vector<engine::SpreadPlacement> layout() { return tools::compute_spread_layout(d(), false).placements; }
  compose::CompositionCache* cache() { return engine::composition_cache_of(state.engine); }
};

}  // namespace qw::desktop::testing
