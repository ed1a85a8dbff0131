// "document.inspect" and the small queries of its group: the open
// documents, the undo history and the program's web links.
#include <cmath>

#include "qw/commands/document/inspect_commands.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/web_links.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/inspect_rows.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

// Answers queries about the engine with JSON built from its present state, and lists the group's
// commands as table rows. The two handlers that describe a document first look up the active slot
// and refuse when there is none; the others work with no document open. Small helpers turn
// settings, history labels and the selection into values, while engine helpers supply the rows for
// spreads, stories and open documents. The command rows at the end tie each id to its availability
// check, handler and parameter list, and also register the two tool handlers from tools.cpp.
json::Value array_of(std::vector<json::Value> rows) { return json::Value(json::Array(std::move(rows))); }

json::Value settings_json(const doc::DocSettings& s) {
  // JSON has no NaN or infinity, so a page size that is not finite is written as null.
  return json::Value::object({{"pageWidth", json::finite_or_null(s.page_width)},
                              {"pageHeight", json::finite_or_null(s.page_height)},
                              {"facingPages", s.facing_pages},
                              {"intent", json::to_value(s.intent)}});
}

// Keeps the order of the list. New steps go on the back of the undo list, so its labels read
// oldest first; an empty list gives [].
json::Value labels(const engine::UndoList& entries) {
  json::Array out;
  for (const engine::UndoEntry& e : entries) out.emplace_back(e.label);
  return json::Value(std::move(out));
}

}  // namespace

// "items" and "content" are present even when nothing is selected. The other members appear only
// when set, so a reader must test for the key instead of expecting null.
json::Value selection_to_json(const engine::SelectionState& selection) {
  json::Array items;
  for (std::uint64_t id : selection.items) items.emplace_back(id);
  json::Value out = json::Value::object({{"items", json::Value(std::move(items))}, {"content", selection.content}});
  if (!selection.anchors.empty()) {
    json::Array anchors;
    // Each anchor is a bare triple read by position: item 4, subpath 0, anchor 1 becomes [4,0,1].
    for (const engine::AnchorRef& a : selection.anchors)
      anchors.push_back(json::Value::array({a.item, a.subpath, a.anchor}));
    out.set("anchors", json::Value(std::move(anchors)));
  }
  if (selection.text) {
    const engine::TextCaret& t = *selection.text;
    // Anchor and focus are written as stored, without sorting them into start and end.
    json::Value text = json::Value::object({{"story", t.story.value}, {"anchor", t.anchor}, {"focus", t.focus}});
    if (t.frame) text.set("frame", t.frame->value);
    if (t.cell)
      text.set("cell", engine::table_cell_ref_to_value(*t.cell));
    out.set("text", std::move(text));
  }
  if (selection.cells) {
    const engine::CellSelection& c = *selection.cells;
    out.set("cells",
            json::Value::object({{"story", c.story.value},
                                 {"table", c.table},
                                 {"range", engine::cell_range_to_value(doc::CellRange{c.r0, c.c0, c.r1, c.c1})}}));
  }
  // The key object alignment keeps in place and the page layout.selectPage
  // chose, each only when there is one.
  if (selection.key) out.set("key", *selection.key);
  // The test is for presence, not for the number: page 0 is a real choice and is written as 0.
  if (selection.page) out.set("page", static_cast<std::uint64_t>(*selection.page));
  return out;
}

engine::CommandResult cmd_document_inspect(engine::Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // The command row already requires a document, but a direct call of the handler skips that
  // check, and the slot is dereferenced next.
  if (!slot) return fail(engine::CommandError::no_active_document());
  const doc::Document& d = *slot->document;

  const std::size_t page_count = doc::total_pages(d);

  json::Array layers;
  for (const doc::Layer& layer : d.layers) layers.push_back(doc::layer_to_value(layer));
  // Styles and swatches are listed by name only, whereas layers are written as full values.
  json::Array paragraph_styles, character_styles, swatches;
  for (const auto& s : d.styles->paragraph) paragraph_styles.emplace_back(s.name);
  for (const auto& s : d.styles->character) character_styles.emplace_back(s.name);
  for (const auto& s : d.swatches) swatches.emplace_back(s.name);

  // Output sorts the keys, so the order here is only for reading. "path" is null until the
  // document has one, and "tool" falls back to "selection" because an engine may hold no tool
  // object.
  return json::Value::object({
      {"title", engine::get_document_display_name(*slot)},
      {"path", slot->path ? json::Value(*slot->path) : json::Value()},
      {"dirty", slot->modified()},
      {"pageCount", page_count},
      {"settings", settings_json(d.settings)},
      {"spreads", array_of(engine::spread_rows(d))},
      {"parents", array_of(engine::parent_spread_rows(d))},
      {"layers", json::Value(std::move(layers))},
      {"stories", array_of(engine::story_rows(d, engine::composition_cache_of(engine)))},
      {"paragraphStyles", json::Value(std::move(paragraph_styles))},
      {"characterStyles", json::Value(std::move(character_styles))},
      {"swatches", json::Value(std::move(swatches))},
      {"selection", selection_to_json(slot->selection)},
      {"activeLayer", slot->active_layer},
      {"tool", engine.tool ? std::string(engine.tool->id()) : std::string("selection")},
      {"canUndo", !slot->undo_list.empty()},
  });
}

namespace {

// The product's community and project pages, as "app.links" answers them.
json::Value project_links() {
  // Three keys share one constant, so a change to kProductPage moves all three.
  return json::Value::object({{"discord", std::string(links::kDesktopSite)},
                              {"website", std::string(links::kMakerSite)},
                              {"appPage", std::string(links::kProductPage)},
                              {"github", std::string(links::kProductPage)},
                              {"issues", std::string(links::kProductPage)}});
}

}  // namespace

engine::CommandResult cmd_app_links(engine::Engine&, const engine::DeclaredView&) { return project_links(); }

engine::CommandResult cmd_document_list(engine::Engine& engine, const engine::DeclaredView&) {
  return array_of(engine::document_rows(engine));
}

engine::CommandResult cmd_document_history(engine::Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  return json::Value::object({{"undo", labels(slot->undo_list)}, {"redo", labels(slot->redo_list)}});
}

namespace {

// The tool's name is checked by the handler ("unknown tool `x`").
const engine::ParamDecl kToolSelectMembers[] = {
    {.name = "tool", .type = engine::DeclaredType::kString, .fallback = "\"selection\"", .length = engine::kNameLength,
     .hint = "selection or directSelection or type or rectangleFrame or …"},
};
// The tool.select row holds the address of this list, which therefore needs static storage.
const engine::ParamList kToolSelect{kToolSelectMembers};

}  // namespace

// The tests fix this row order. Of the two flags after the handler, the first is changes_state,
// set for tool.select alone, and the second is edits_document, set for none.
std::vector<engine::CommandDescriptor> inspect_commands() {
  return {
      {std::nullopt, "document.inspect", "Inspect Document", {},
       "{} \u2192 pages, spreads, items, stories (with overset), styles, swatches, selection", engine::require_document,
       cmd_document_inspect, false, false, {}, &engine::kNoParams},
      {std::nullopt, "app.links", "Community & Project Links", {},
       "{} \u2192 {discord, website, appPage, github, issues} (Omvex Discord, website, Omvex Rodove page and "
       "repository)",
       engine::always_available, cmd_app_links, false, false, {}, &engine::kNoParams},
      {std::nullopt, "document.list", "List Documents", {}, "{}", engine::always_available, cmd_document_list, false,
       false, {}, &engine::kNoParams},
      {std::nullopt, "tool.select", "Select Tool", {}, "{tool: selection|directSelection|type|rectangleFrame|\u2026}",
       engine::always_available, cmd_tool_select, true, false, "tool", &kToolSelect},
      {std::nullopt, "tool.list", "List Tools", {}, "{}", engine::always_available, cmd_tool_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "document.history", "History", {}, "{}", engine::require_document, cmd_document_history, false,
       false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
