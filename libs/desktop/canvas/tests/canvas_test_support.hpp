#pragma once
// An interface state around an engine with the canvas tools, documents to
// open in it and items to put on their spreads.
#include <gtest/gtest.h>

#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop::testing {

inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

inline doc::Document document(std::uint64_t pages, bool facing = false) {
  doc::NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = facing;
  return doc::new_document(o);
}

inline AppState state_with(doc::Document d) {
  AppState state = new_app_state(tools::make_engine(), {});
  std::size_t index =
      engine::add_document_slot(state.engine, engine::make_document_slot(std::move(d), std::nullopt));
  engine::activate_document_slot(state.engine, index);
  return state;
}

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
