/*
 * Draws the notes panel and turns its buttons into engine commands. In each frame show_notes_panel
 * runs "note.list", draws the entry box and its button, then parses the answer into cards and
 * draws each one through show_note_card and show_note_actions. The list is read straight from the
 * engine, while the button commands go through run_command_from_gui. The cards are rebuilt every
 * frame; the unsent text is what stays between frames, in the window's widget store.
 */
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/notes/notes_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Stands in when the window's store holds no palette.
constexpr ImU32 kDefaultWeakText = IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);

// The new-note text, one for the whole program whatever document is active.
struct NewNoteText {
  std::string text;
};
// Hashed from a fixed string without the ImGui ID stack, so the same slot is found from any ID
// scope.
uikit::WidgetStore::Id new_note_text_id() { return ImHashStr("new_note_text"); }

// False without an active document as well as without a text selection; the new-note button is
// enabled by it.
bool has_insertion_point(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->selection.text.has_value();
}

// Edits `text` in place. The box takes the width left in the row and is four text lines high plus
// the padding above and below: lines of 14 with a padding of 3 give 62.
void note_text_box(uikit::Window& window, std::string& text, std::string_view hint, ImU32 weak) {
  const ImVec2 size(ImGui::GetContentRegionAvail().x,
                    ImGui::GetTextLineHeight() * 4 + ImGui::GetStyle().FramePadding.y * 2);
  // No label stands beside it: heard as the hint it shows while empty.
  kit::text_box(window, "notes_text", uikit::AccessibleName(hint), text, size, hint, weak);
}


}  // namespace

// Makes one card per array element, in order, even for an element that has none of the keys.
std::vector<NoteCard> read_note_cards(const json::Value& answer) {
  std::vector<NoteCard> cards;
  if (!answer.is_array()) return cards;
  for (const json::Value& note : *answer.as_array()) {
    NoteCard card;
    // Story and id stay raw JSON so that they can be sent back as they came; a missing one stays
    // null.
    if (const json::Value* v = note.find("story")) card.story = *v;
    if (const json::Value* v = note.find("id")) card.id = *v;
    // A negative integer such as -1 has no unsigned value and becomes 0.
    if (const json::Value* v = note.find("at"); v && v->is_integer()) card.at = v->get_u64().value_or(0);
    if (const json::Value* v = note.find("author"); v && v->as_string()) card.author = *v->as_string();
    if (const json::Value* v = note.find("text"); v && v->as_string()) card.text = *v->as_string();
    cards.push_back(std::move(card));
  }
  return cards;
}

json::Value go_to_note_params(const NoteCard& note) {
  return json::Value::object({{"story", note.story}, {"anchor", note.at}, {"focus", note.at + 3}});
}

json::Value note_target_params(const NoteCard& note) {
  return json::Value::object({{"story", note.story}, {"id", note.id}});
}

std::string new_note_text(std::string_view typed) { return std::string(utf8::trim_white_space(typed)); }

// The three buttons differ only in the table's data. For story 4 and id 9 the suffix is "4_9" and
// the delete button is named "notes_delete_4_9".
void show_note_actions(AppState& state, uikit::Window& window, const NoteCard& note) {
  // Named by the note's identity, which lasts from frame to frame.
  const std::string suffix = json::to_compact(note.story).value_or("") + "_" + json::to_compact(note.id).value_or("");
  ImGui::PushID(suffix.c_str());
  struct Action {
    const char* name;
    const char* caption;
    const char* command;
    json::Value params;
  };
  const Action actions[] = {{"notes_go_to_", "Go To", "text.select", go_to_note_params(note)},
                            {"notes_convert_", "Convert to Text", "note.convertToText", note_target_params(note)},
                            {"notes_delete_", "Delete", "note.delete", note_target_params(note)}};
  // The row wraps inside the card where its captions run longer than the
  // card is wide ("Видалити" ran past the card's frame in Ukrainian).
  std::vector<RowItem> row;
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    const std::string_view caption = tr(state, actions[i].caption);
    // `i` and `caption` end with the loop pass, so they are captured by value; `actions` and
    // `suffix` are captured by reference and outlive the drawing in wrapping_row.
    row.push_back({caption_button_width(window, caption, CaptionButtonLook{}), [&, i, caption] {
                     const Action& a = actions[i];
                     if (text_button(window, a.name + suffix, caption).clicked)
                       (void)run_command_from_gui(state, a.command, a.params);
                   }});
  }
  wrapping_row(state, row);
  ImGui::PopID();
}

// The side the text starts from follows the note's own text, not the interface language.
void show_note_card(AppState& state, uikit::Window& window, const NoteCard& note, ImU32 weak_text) {
  if (!note.author.empty()) caption_label(window, note.author, 10.5f, weak_text);
  // Wrapped at the card's width: a note of a sentence ran past its frame.
  show_mixed_direction_label(window, {}, note.text, text_format(11, bar_colors(window).at(7)),
                             reading_start(uikit::paragraph_reads_right_to_left(note.text)));
  show_note_actions(state, window, note);
}

void show_notes_panel(AppState& state, uikit::Window& window) {
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  const ImU32 weak = palette ? (*palette)[kPaletteWeakText] : kDefaultWeakText;
  // Without a document the command fails, and the panel stays blank, box and button included.
  engine::CommandResult answer = engine::execute_command(state.engine, "note.list", json::Value::empty_object());
  if (!answer) return;

  // Works on a copy that is written back below, so no reference into the store is held while the
  // command runs.
  std::string text = window.widget_store().get<NewNoteText>(new_note_text_id()).text;
  note_text_box(window, text, tr(state, "Note text"), weak);
  const std::string trimmed = new_note_text(text);
  if (text_button(window, "notes_new", tr(state, "New Note at Cursor"), has_insertion_point(state) && !trimmed.empty())
          .clicked) {
    // Only success empties the box; after a refusal the text stays for another try and the reason
    // is kept in the state.
    if (CommandOutcome r = run_command_from_gui(state, "note.new", json::Value::object({{"text", trimmed}})))
      text.clear();
    else
      state.last_command_error = "Notes: " + r.error();
  }
  window.widget_store().get<NewNoteText>(new_note_text_id()).text = std::move(text);
  separator_line(window);

  // The answer was fetched before the button ran, so a note made in this frame gets its card in
  // the next.
  const std::vector<NoteCard> cards = read_note_cards(*answer);
  if (cards.empty()) {
    panel_common::edge_text(state, window, tr(state, "No notes in this document."), text_format(11, weak));
    return;
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  for (const NoteCard& note : cards) {
    // A framed group with 6 points of margin inside, on the right as on
    // the left: what the card holds lays out within its frame.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The frame's height is known only after the content is laid out. Content goes to channel 1
    // and the frame to channel 0, so the merge paints the frame beneath.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(top.x + 6, top.y + 6));
    ImGuiWindow* host = ImGui::GetCurrentWindow();
    // Both right limits are narrowed for the card and must be put back afterwards, or each
    // following card would be 6 points narrower than the last.
    const float content_right = host->ContentRegionRect.Max.x, work_right = host->WorkRect.Max.x;
    host->ContentRegionRect.Max.x -= 6;
    host->WorkRect.Max.x -= 6;
    ImGui::BeginGroup();
    show_note_card(state, window, note, weak);
    ImGui::EndGroup();
    host->ContentRegionRect.Max.x = content_right;
    host->WorkRect.Max.x = work_right;
    // Needs the restored content region: with a right limit of 300 the content ends at 294 and the
    // frame at 300. The item rectangle is that of the group just ended.
    const ImVec2 bottom(ImGui::GetContentRegionMax().x + ImGui::GetWindowPos().x, ImGui::GetItemRectMax().y + 6);
    dl->ChannelsSetCurrent(0);
    dl->AddRect(top, bottom, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(top.x, bottom.y + style.ItemSpacing.y));
    // An empty item makes ImGui count the moved cursor in the window's content size.
    ImGui::Dummy(ImVec2(0, 0));
  }
}

void install_notes_panel_family(AppState& state) {
  docking::register_panel_body(state, "notes", [](AppState& s, uikit::Window& w, std::string_view) { show_notes_panel(s, w); });
}

}  // namespace qw::desktop
