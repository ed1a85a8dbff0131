#pragma once
// An interface state around an engine with the canvas tools, and documents
// to open in it.
#include <gtest/gtest.h>

#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop::testing {

inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

inline doc::Document document(std::uint64_t pages, bool facing = false) {
  doc::NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = facing;
  return doc::new_document(o);
}

// The index of the opened document, which becomes the active one.
inline std::size_t open_document(AppState& state, doc::Document d) {
  std::size_t index = engine::add_document_slot(state.engine, engine::make_document_slot(std::move(d), std::nullopt));
  engine::activate_document_slot(state.engine, index);
  return index;
}

inline AppState state_with(doc::Document d) {
  AppState state = new_app_state(tools::make_engine(), {});
  open_document(state, std::move(d));
  return state;
}

}  // namespace qw::desktop::testing
