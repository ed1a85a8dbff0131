#pragma once
// An engine over one command group with one open document, for the tests
// of the hyperlink, article, transition and XML rows.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::testing {

// The table of one group, built once per group.
template <engine::GroupBuilder Group>
const engine::CommandTable& group_table() {
  static const engine::GroupBuilder groups[] = {Group};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

inline doc::Document document_of(std::uint64_t pages, bool facing) {
  doc::NewDocumentOptions options;
  options.pages = pages;
  options.facing_pages = facing;
  return doc::new_document(options);
}

struct GroupFixture {
  engine::Engine engine;

  GroupFixture(const engine::CommandTable& table, doc::Document document) : engine(engine::create_engine(table)) {
    engine::add_document_slot(engine, engine::make_document_slot(std::move(document), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  engine::DocumentSlot& slot() { return engine.slots[0]; }
  const doc::Document& doc() { return *slot().document; }
  // The result as compact JSON text, or the error as displayed.
  std::string run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
};

inline std::string invalid_params(std::string_view id, std::string_view message) {
  return fmt::format("invalid parameters for `{}`: {}", id, message);
}

}  // namespace qw::commands::testing
