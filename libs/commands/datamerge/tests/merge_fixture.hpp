/*
 * Builds an in-memory document and lets tests drive it through engine commands given as an id and
 * JSON. The fixture's constructor lays out the page items, records their ids, then moves the
 * finished document into an engine slot. From then on the helpers reach the document through the
 * engine's active slot, so they see what the last command or commit left there. Command results
 * and errors both come back as strings, which a test can compare directly.
 */
#pragma once
// An engine over the core groups and the data-merge group, with the
// placeholder upkeep as its after-edit hook, and a template document: a
// text frame (story "Dear ") and an empty frame on each page.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::merge_test {

inline std::shared_ptr<const engine::EngineContext> merge_context() {
  // Built on the first call and then shared by every fixture in the process; it is const, so one
  // test cannot change it for the next.
  static const std::shared_ptr<const engine::EngineContext> context = [] {
    static const engine::GroupBuilder groups[] = {engine::script_commands, data_merge_commands,
                                                  engine::preference_commands};
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
    c->hooks.reconcile_merge_placeholders = reconcile_merge_placeholders;
    return c;
  }();
  return context;
}

struct Template {
  StoryId story;             // of the text frame on page 1
  ItemId text_frame, box;    // the text frame and an empty frame on page 1
  std::optional<ItemId> second_box;  // an empty frame on page 2, if any
};

inline doc::Item rectangle(ItemId id, LayerId layer, double x0, double y0, double x1, double y1) {
  doc::PathData path;
  doc::SubPath sp;
  sp.closed = true;
  // The corners follow the outline in order, and the closed flag joins the last to the first, so
  // four anchors are enough. Another order could make the edges cross.
  for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
    sp.anchors.push_back(doc::AnchorRepr::corner(p));
  path.subpaths.push_back(sp);
  return doc::new_item(id, layer, doc::Shape::kRectangle, path);
}

struct MergeFixture {
  engine::Engine engine = engine::create_engine(merge_context());
  Template t;

  explicit MergeFixture(std::uint64_t pages = 1, std::string_view text = "Dear ") {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = false;
    options.title = "Letters";
    doc::Document d = doc::new_document(options);
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, 50}, {400, 200},
                                                  d.layers.front().id, std::string(text), doc::default_para_format());
    EXPECT_TRUE(made);
    t.text_frame = made->first;
    t.story = made->second;
    t.box = ItemId(++d.next_id);
    EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), rectangle(t.box, d.layers.front().id, 50, 300, 150, 400)));
    if (pages > 1) {
      t.second_box = ItemId(++d.next_id);
      // Page 2 may have a spread of its own or share the first one. Item coordinates are relative
      // to the spread, so on a shared spread the page's x is added: with page 2 at x 600 the box
      // runs from 650 to 750, on its own spread from 50 to 150.
      const std::size_t spread = d.spreads.size() > 1 ? 1 : 0;
      const double x = spread == 1 ? 0 : d.spreads[0]->pages[1].x;
      EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(spread),
                                          rectangle(*t.second_box, d.layers.front().id, x + 50, 50, x + 150, 150)));
    }
    // The document is moved away here, so anything added to the template must be added above this
    // line.
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
  }

  // Needs an active document, and follows the engine if a command makes another one active.
  engine::DocumentSlot& slot() { return engine.slots[*engine.active]; }
  const doc::Document& doc() { return *slot().document; }
  std::string text() { return doc().stories.at(t.story)->text; }

  // Gives compact JSON on success and the error's display text on failure.
  std::string run_value(std::string_view id, const json::Value& params) {
    auto r = engine::execute_command(engine, id, params);
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  std::string run(std::string_view id, std::string_view params = "{}") {
    auto v = json::parse(params);
    EXPECT_TRUE(v) << params;
    return run_value(id, *v);
  }
  // Attaches inline CSV text as the data source.
  std::string select_csv(std::string_view csv, std::string_view name = "people.csv") {
    return run_value("data.source.select",
                     json::Value::object({{"bytes", engine::encode_base64(csv)}, {"name", std::string(name)}}));
  }
  void caret(std::size_t anchor, std::size_t focus) {
    slot().selection.text = engine::TextCaret{t.story, anchor, focus, std::nullopt, std::nullopt};
  }
  // Replaces the story's text as a user's edit would, through a commit.
  void type_over(std::string_view text) {
    // Edits a copy, and the slot changes only through the commit.
    doc::Document d = *slot().document;
    doc::Story& s = d.stories.at(t.story).mut();
    doc::replace_range_with_text(s, 0, s.text.size(), text);
    engine::commit_document(engine, slot(), std::move(d));
  }
};

// The expected error text for a rejected call: id `a.b` and message `bad` give "invalid parameters
// for `a.b`: bad".
inline std::string invalid(std::string_view id, std::string_view message) {
  return fmt::format("invalid parameters for `{}`: {}", id, message);
}

}  // namespace qw::commands::merge_test
