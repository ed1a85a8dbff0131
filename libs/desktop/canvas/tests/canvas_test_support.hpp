#pragma once
// Items to put on the spreads of the shell tests' documents, and a view to
// show them in.
#include <gtest/gtest.h>

#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/views.hpp"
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

inline const doc::Document& active_document(const AppState& state) {
  return *state.engine.slots[*state.engine.active].document;
}

// The canvas rectangle and a view of the active document over it.
inline CanvasView& show(AppState& state, ScreenRect canvas, CanvasView view) {
  state.canvas_rect = canvas;
  return *active_view_mut(state) = view;
}

}  // namespace qw::desktop::testing
