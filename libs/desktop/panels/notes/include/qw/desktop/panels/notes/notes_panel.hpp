#pragma once
// The notes panel: the notes of the active document, read anew each frame
// with "note.list", drawn as cards with their author and text, a box for a
// new note's text and the button that anchors it at the insertion point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// One note of the answer of "note.list"; a key that is missing or of
// another type gives the default.
struct NoteCard {
  json::Value story;       // given back unchanged
  json::Value id;          // given back unchanged
  std::uint64_t at = 0;    // UTF-8 byte offset of the anchor character
  std::string author;      // empty: no author line
  std::string text;
};

// The notes of an answer in its order; an answer that is no array has none.
std::vector<NoteCard> read_note_cards(const json::Value& answer);

// The parameters of the card's actions: "Go To" selects the anchor
// character's three bytes; the others name the note.
json::Value go_to_note_params(const NoteCard& note);
json::Value note_target_params(const NoteCard& note);

// The new-note text as the note is made from it (white space trimmed at
// both ends); empty when there is nothing to make a note of.
std::string new_note_text(std::string_view typed);

void show_notes_panel(AppState& state, uikit::Window& window);
// The content of one card: author, text and the action row.
void show_note_card(AppState& state, uikit::Window& window, const NoteCard& note, ImU32 weak_text);
// The card's three actions, laid out in a row.
void show_note_actions(AppState& state, uikit::Window& window, const NoteCard& note);

// Installs the panel's body in the dock.
void install_notes_panel_family(AppState& state);

}  // namespace qw::desktop
