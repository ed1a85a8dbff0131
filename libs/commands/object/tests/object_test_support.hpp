#pragma once
// An engine over this module's groups with one open document, and the
// small helpers the object command tests share.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "qw/commands/object/object_commands.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::testing {

inline const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {object_commands, anchor_commands, paths_commands, select_commands,
                                                  type_path_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

struct Fixture {
  engine::Engine engine = engine::create_engine(module_table());

  explicit Fixture(std::uint64_t pages = 1) { open(pages); }
  // An engine made with its own table and hooks.
  explicit Fixture(std::shared_ptr<const engine::EngineContext> context, std::uint64_t pages = 1)
      : engine(engine::create_engine(std::move(context))) {
    open(pages);
  }
  void open(std::uint64_t pages) {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = false;
    engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt));
    engine::activate_document_slot(engine, engine.slots.size() - 1);
    slot().active_layer = doc().layers.front().id.value;
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
  const doc::Document& doc() { return *slot().document; }
  // The result as compact JSON text, or the error as displayed.
  std::string run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, parse(params));
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  // A new rectangle frame through "frame.create"; its id.
  ItemId rect(Box b, std::string_view content = "unassigned") {
    auto r = engine::execute_command(
        engine, "frame.create",
        parse(fmt::format(R"({{"rect":[{},{},{},{}],"content":"{}"}})", b.x0, b.y0, b.x1, b.y1, content)));
    EXPECT_TRUE(r.has_value());
    return r ? ItemId((*r)["id"].get_u64().value_or(0)) : ItemId();
  }
  const doc::Item& item(ItemId id) { return **doc::item_by_id(doc(), id); }
  Box bounds(ItemId id) { return doc::item_bounds(item(id)); }
  // Changes the document in place of a command (no new generation).
  template <class F>
  void edit(F&& change) {
    doc::Document edited = engine::clone_document_snapshot(doc());
    change(edited);
    slot().document = std::make_shared<doc::Document>(std::move(edited));
  }
  std::vector<std::uint64_t> selection() { return slot().selection.items; }
};

inline std::string box_text(Box b) { return fmt::format("{:g} {:g} {:g} {:g}", b.x0, b.y0, b.x1, b.y1); }

// A failing call must leave the document record, the selection and the
// generation as they were.
inline void expect_refused_unchanged(Fixture& f, std::string_view id, std::string_view params,
                                     std::string_view error) {
  const auto before_doc = f.slot().document;
  const auto before_sel = f.slot().selection;
  const auto before_gen = f.slot().generation;
  EXPECT_EQ(f.run(id, params), error) << id << " " << params;
  EXPECT_EQ(f.slot().document.get(), before_doc.get()) << id << " " << params;
  EXPECT_EQ(f.slot().selection, before_sel) << id << " " << params;
  EXPECT_EQ(f.slot().generation, before_gen) << id << " " << params;
}

}  // namespace qw::commands::testing
