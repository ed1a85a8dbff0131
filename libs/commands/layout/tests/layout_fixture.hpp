#pragma once
// An engine over the engine core's groups and the layout module's (pages,
// layers, liquid layout, parent overrides, guides), in table order, with
// one open document of plain pages, for the layout tests.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "qw/commands/layout/layout_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::testing {


// An engine over the engine core's groups and this module's, in table order.
inline const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, liquid_commands,
                                                layout_commands,         parent_override_commands,
                                                engine::preference_commands, guide_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}
inline engine::Engine make_engine() { return engine::create_engine(module_table()); }


inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

struct Fixture {
  engine::Engine engine = make_engine();

  explicit Fixture(std::uint64_t pages = 5, bool facing = false) {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = facing;
    engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt));
    engine::activate_document_slot(engine, engine.slots.size() - 1);
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
  const doc::Document& doc() { return *slot().document; }
  // The result as compact JSON text, or the error as displayed.
  std::string run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, parse(params));
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  // A rectangle on the first spread; returns its id.
  ItemId add_rect(Box b, std::uint64_t layer = 1, std::optional<doc::ObjectLiquid> liquid = std::nullopt,
                  std::size_t spread = 0) {
    doc::Document edited = engine::clone_document_snapshot(doc());
    doc::Item item;
    item.id = ItemId(++edited.next_id);
    item.layer = LayerId(layer);
    item.path.subpaths.push_back(doc::SubPath{{doc::AnchorRepr::corner({b.x0, b.y0}), doc::AnchorRepr::corner({b.x1, b.y0}),
                                               doc::AnchorRepr::corner({b.x1, b.y1}), doc::AnchorRepr::corner({b.x0, b.y1})},
                                              true});
    item.extras.mut().liquid = liquid;
    const ItemId id = item.id;
    EXPECT_TRUE(doc::add_item_to_spread(edited, doc::SpreadRef::doc(spread), std::move(item)));
    slot().document = std::make_shared<doc::Document>(std::move(edited));
    return id;
  }
  Box bounds(ItemId id) { return doc::item_bounds(**doc::item_by_id(doc(), id)); }
  // Changes the document in place of a command (no new generation).
  template <class F>
  void edit(F&& change) {
    doc::Document edited = engine::clone_document_snapshot(doc());
    change(edited);
    slot().document = std::make_shared<doc::Document>(std::move(edited));
  }
};

inline std::string box_text(Box b) { return fmt::format("{:g} {:g} {:g} {:g}", b.x0, b.y0, b.x1, b.y1); }

}  // namespace qw::commands::testing
