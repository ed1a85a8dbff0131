#pragma once
// The search of the Quick Apply palette: the active document's styles, the
// commands that have a shortcut or a menu place, and the interface actions
// whose label (as the interface language shows it, or in English) or id
// contains the typed text, ignoring case; at most 14.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

struct SearchResult {
  std::string label;  // the style's name or the English label (shown translated)
  std::string id;     // what runs
  std::optional<std::string> shortcut;  // the default one; none for styles
  json::Value params;                   // {"name": style} or {}
  std::string kind;                     // "Paragraph Style" … for styles, else empty
  bool operator==(const SearchResult&) const = default;
};

inline constexpr std::size_t kSearchResultLimit = 14;

// In the order paragraph styles, character styles, object styles (only for
// a typed query; bracketed names never), commands, interface actions.
std::vector<SearchResult> search_styles_and_commands(const AppState& state, std::string_view query);

// A command's or action's label as the menus show it in `language`.
std::string_view shown_command_label(std::string_view language, std::string_view english);
// Whether a command's label as `language` shows it, its English label or
// its id holds the lower-cased query (an empty one always matches).
bool command_matches(std::string_view language, std::string_view lowered_query, std::string_view label,
                     std::string_view id);

// An empty query matches; otherwise either text, lower-cased, contains the
// lower-cased query.
bool search_matches(std::string_view lowered_query, std::string_view first, std::string_view second);

}  // namespace qw::desktop
