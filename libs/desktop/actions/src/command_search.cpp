/*
 * Searches the active document's styles and the available commands for a typed text and returns
 * one list, styles first, cut at a fixed limit. The query is lowered once at the entry point and
 * handed down; the helpers lower only the texts they compare it with, so a query that still holds
 * capitals would miss.
 */
#include "qw/desktop/actions/command_search.hpp"

#include "action_support.hpp"
#include "qw/desktop/actions/action_registry.hpp"
#include "qw/doc/styles.hpp"
#include "qw/engine/table.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::desktop {

namespace {

void add_style_match(std::string_view query, std::vector<SearchResult>& out, const std::string& name,
                     std::string_view id, std::string_view kind) {
  // Style names that open with a bracket are never offered, whatever the query.
  if (name.starts_with('[')) return;
  if (!search_matches(query, name, {})) return;
  out.push_back(SearchResult{name, std::string(id), std::nullopt, json::Value::object({{"name", name}}),
                             std::string(kind)});
}

}  // namespace

bool search_matches(std::string_view lowered_query, std::string_view first, std::string_view second) {
  // An empty query matches everything, so an empty search field lists commands from the top of the
  // table.
  if (lowered_query.empty()) return true;
  if (engine::to_lower_full(first).find(lowered_query) != std::string::npos) return true;
  return engine::to_lower_full(second).find(lowered_query) != std::string::npos;
}

std::string_view shown_command_label(std::string_view language, std::string_view english) {
  // Asked first, so that the texts the search passes over are not kept
  // as texts shown untranslated.
  return has_translation(language, english) ? translate_ui_text(language, english) : english;
}

bool command_matches(std::string_view language, std::string_view query, std::string_view label, std::string_view id) {
  const std::string_view shown = shown_command_label(language, label);
  // The translated label is tried alone, then the English label and the id, so "save" still finds
  // the command in a German interface.
  if (shown != label && search_matches(query, shown, {})) return true;
  return search_matches(query, label, id);
}

namespace {

// The engine commands that a menu or a shortcut reaches, then the
// interface's own actions, whose label (in the interface language or in
// English) or id holds the query, in table order until the results reach
// the limit.
void collect_matching_commands(const engine::Engine& e, std::string_view language, std::string_view query,
                               std::vector<SearchResult>& out) {
  for (const engine::CommandDescriptor& c : e.table().rows()) {
    if (out.size() >= kSearchResultLimit) break;
    // A command with neither shortcut nor menu is left out even when its id matches exactly.
    if (!c.shortcut && c.menu.empty()) continue;
    if (!command_matches(language, query, c.label, c.id)) continue;
    out.push_back(SearchResult{std::string(c.label), std::string(c.id),
                               c.shortcut ? std::optional<std::string>(*c.shortcut) : std::nullopt,
                               json::Value::empty_object(), {}});
  }
  for (const InterfaceAction& a : interface_actions()) {
    if (out.size() >= kSearchResultLimit) break;
    if (!command_matches(language, query, a.label, a.id)) continue;
    out.push_back(SearchResult{std::string(a.label), std::string(a.id),
                               a.shortcut ? std::optional<std::string>(*a.shortcut) : std::nullopt,
                               json::Value::empty_object(), {}});
  }
}

}  // namespace

std::vector<SearchResult> search_styles_and_commands(const AppState& state, std::string_view query) {
  const std::string q = engine::to_lower_full(query);
  std::vector<SearchResult> out;
  const engine::Engine& e = state.engine;
  // Styles need a typed query; without one they would push the commands out of the list.
  if (!q.empty() && action_support::document_active(state)) {
    const doc::Styles& styles = *e.slots[*e.active].document->styles;
    for (const auto& s : styles.paragraph) add_style_match(q, out, s.name, "style.paragraph.apply", "Paragraph Style");
    for (const auto& s : styles.character) add_style_match(q, out, s.name, "style.character.apply", "Character Style");
    for (const auto& s : styles.object) add_style_match(q, out, s.name, "style.object.apply", "Object Style");
  }
  collect_matching_commands(e, state.ui.language, q, out);
  // Styles are added without a limit. If they alone pass it, both command loops stop at once and
  // this cuts the surplus.
  if (out.size() > kSearchResultLimit) out.resize(kSearchResultLimit);
  return out;
}

}  // namespace qw::desktop
