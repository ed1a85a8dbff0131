#pragma once
// The interactive panels' bodies, drawn by the dock once a frame from the
// active document: conditional text, hyperlinks, page transitions, tracked
// changes, XML tags, object states, media, articles and bookmarks. None
// keeps document state; each change is one command through the interface's
// command path, and list queries are read once per document snapshot.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/spread.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::interactive {

// Registers every body with the dock, by panel id.
void install_interactive_panels(AppState& state);

void show_conditions_panel(AppState& state, uikit::Window& window);
void show_hyperlinks_panel(AppState& state, uikit::Window& window);
void show_transitions_panel(AppState& state, uikit::Window& window);
void show_track_changes_panel(AppState& state, uikit::Window& window);
void show_tags_panel(AppState& state, uikit::Window& window);
void show_states_panel(AppState& state, uikit::Window& window);
void show_media_panel(AppState& state, uikit::Window& window);
void show_articles_panel(AppState& state, uikit::Window& window);
void show_bookmarks_panel(AppState& state, uikit::Window& window);
void show_buttons_panel(AppState& state, uikit::Window& window);
void show_liquid_layout_panel(AppState& state, uikit::Window& window);

// ---- what the panels send and show, apart from drawing ----

// "hyperlink.create"'s parameters for the typed destination: an e-mail
// address after a lower-case "mailto:", else the text as a URL.
json::Value hyperlink_create_params(std::string_view buffer);
// The destination shown for a hyperlink entry's "dest".
std::string hyperlink_destination_text(const json::Value& dest);

// A tracked change's row: "Added" or "Deleted" (translated), then its
// first 40 characters between typographic quotes, line feeds as "¶".
std::string track_change_row_text(std::string_view language, const json::Value& entry);

// A tag's colour bytes: one per element, the low byte of a non-negative
// integer, else 0.
std::string tag_color_bytes(const json::Value& color);
// An element row of the structure: two spaces, "<tag> " and the first 40
// characters of its text.
std::string structure_row_text(const json::Value& element);

// The first `count` characters of a text (Unicode scalar values).
std::string first_characters(std::string_view text, std::size_t count);

// The transition kinds as the panel lists them, in the order of
// doc::TransitionKind: label, and the direction check box's label or none.
struct TransitionKindRow {
  const char* label;
  const char* direction;
};
extern const TransitionKindRow kTransitionKinds[12];
// A transition kind as the panels send it in "kind": its name ("zoomIn").
json::Value transition_kind_to_json(doc::TransitionKind kind);

// The "On Release" list: the action sent and its label; and the row of an
// item's button (0: not a button).
struct ButtonActionRow {
  const char* action;
  const char* label;
};
extern const ButtonActionRow kButtonActions[7];
std::size_t button_action_row(const std::optional<doc::ButtonAction>& button);
// The "Form Field" list: "Not a form field", then the kinds in the order of
// doc::FieldKind.
struct FormKindRow {
  const char* label;
};
extern const FormKindRow kFormKinds[6];
// A form field kind as the panel sends it in "kind": its name ("checkBox").
json::Value form_kind_to_json(doc::FieldKind kind);
// The options of a Choices text: split at commas, trimmed, empty ones
// dropped.
std::vector<std::string> split_choices(std::string_view text);

// The page rules the liquid layout panel lists, and a guide's label
// ("Vertical at 36.0").
struct LiquidRuleRow {
  const char* rule;
  const char* label;
};
extern const LiquidRuleRow kLiquidRules[5];
std::string liquid_guide_label(const doc::Guide& guide);

// The tooltip page text of a bookmark's page index: the document's page
// number, or the index + 1 with absolute page numbers or no document.
std::string bookmark_page_text(const AppState& state, std::size_t page_index);

}  // namespace qw::desktop::interactive
