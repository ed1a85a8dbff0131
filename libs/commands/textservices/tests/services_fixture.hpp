#pragma once
// An engine over the note, cross-reference and variable groups (with a
// plain stand-in for "text.insert") and a document of a few pages whose
// stories sit in frames on the pages chosen, for the text-service tests.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/commands/textservices/condition_commands.hpp"
#include "qw/commands/textservices/note_commands.hpp"
#include "qw/commands/textservices/variable_commands.hpp"
#include "qw/commands/textservices/xref_commands.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::services_test {

// Types the text at the caret, as the text module's row does in the
// program, so "variables.insert" can run through the table.
inline engine::CommandResult stand_in_text_insert(engine::Engine& engine, const engine::DeclaredView& params) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  engine::SelectionState selection = slot->selection;
  engine::TextCaret& caret = *selection.text;
  doc::Story& story = *doc::story_by_id_mut(edited, caret.story);
  const std::size_t start = std::min(caret.anchor, caret.focus), end = std::max(caret.anchor, caret.focus);
  const std::string text(params.text("text").value_or(""));
  doc::replace_range_with_text(story, start, end, text);
  caret.anchor = caret.focus = start + text.size();
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  return json::Value();
}

inline std::vector<engine::CommandDescriptor> stand_in_text_rows() {
  return {{std::nullopt, "text.insert", "Insert Text", {}, "{text}", engine::require_insertion_point,
           stand_in_text_insert, true, true, {}, nullptr, {.joins_typing = true}}};
}

inline std::shared_ptr<const engine::EngineContext> services_context() {
  static const engine::GroupBuilder groups[] = {stand_in_text_rows, endnote_commands,  note_commands,
                                                condition_commands, variable_commands, footnote_commands,
                                                xref_commands};
  static const auto context = [] {
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
    c->hooks.refresh_endnote_story = doc::refresh_endnote_story;
    return std::shared_ptr<const engine::EngineContext>(c);
  }();
  return context;
}

// One story in a frame filling the margins of a page.
struct PlacedStory {
  std::uint64_t id;
  std::string text;
  std::size_t page = 0;
};

struct ServicesFixture {
  engine::Engine engine = engine::create_engine(services_context());

  // `pages` single pages; each story's frame (id 100 + story id) lies on
  // its page.
  explicit ServicesFixture(const std::vector<PlacedStory>& stories, std::uint64_t pages = 3) {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = false;
    doc::Document d = doc::new_document(options);
    for (const PlacedStory& s : stories) {
      doc::Story story = doc::new_story_with_text(s.id, s.text, doc::default_para_format());
      story.frames = {100 + s.id};
      d.stories[StoryId{s.id}] = std::move(story);
      auto pos = doc::page_position(d, s.page).value();
      const doc::Page& page = *doc::page_at(d, s.page);
      doc::PathData path;
      doc::SubPath sp;
      sp.closed = true;
      for (Point p : {Point{page.x + 36, 36}, Point{page.x + 576, 36}, Point{page.x + 576, 756}, Point{page.x + 36, 756}})
        sp.anchors.push_back(doc::AnchorRepr::corner(p));
      path.subpaths.push_back(sp);
      doc::Item frame = doc::new_item(ItemId{100 + s.id}, d.layers.front().id, doc::Shape::kRectangle, path);
      doc::TextFrame tf;
      tf.story = StoryId{s.id};
      frame.content.value = tf;
      d.spreads[pos.first].mut().items.push_back(doc::ItemRef(std::move(frame)));
      d.next_id = std::max(d.next_id, 100 + s.id);
    }
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }

  engine::DocumentSlot& slot() { return engine.slots[0]; }
  const doc::Document& doc() { return *slot().document; }
  const doc::Story& story(std::uint64_t id) { return *doc::story_by_id(doc(), StoryId{id}); }
  void caret(std::uint64_t story, std::size_t anchor, std::size_t focus) {
    slot().selection.text = engine::TextCaret{StoryId{story}, anchor, focus, std::nullopt, std::nullopt};
  }
  // The result as compact JSON text, or the error as displayed.
  std::string run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
};

inline std::string invalid(std::string_view id, std::string_view message) {
  return fmt::format("invalid parameters for `{}`: {}", id, message);
}

// A marker character as its three UTF-8 bytes.
inline std::string mark(char32_t c) { return doc::marker_text(c); }

}  // namespace qw::commands::services_test
