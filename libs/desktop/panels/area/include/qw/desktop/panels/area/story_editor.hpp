#pragma once
// The story editor: a floating window with the whole text of one story as
// plain text, the paragraph style of each paragraph in a column at its
// left, its word count in the title and how much of it does not fit its
// frames. An edit is reduced to one replacement of a byte range and
// written back with "story.replaceRange" in the frame it happens; the next
// frame reads the story again, so the editor never keeps text the document
// lacks. It closes when its story or its document is no longer there.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/story.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::area {

// One replacement of the story text: bytes [start, end) of the text shown
// this frame become `text`. Offsets fall on character boundaries.
struct PendingStoryEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
  bool operator==(const PendingStoryEdit&) const = default;
};

// The one range that turns `before` into `after`: the shared prefix first,
// then the shared suffix of what is left, both backed off to character
// boundaries of the two texts.
PendingStoryEdit single_range_edit(std::string_view before, std::string_view after);

// Soft line breaks. The editor's box has no wrapping of its own, so a long
// paragraph is shown wrapped at the box's width with "\r\n" put in where a
// line wraps (the toolkit draws no "\r", and a story holds none). The text
// shown, with `line_length` giving how many bytes of the rest of a
// paragraph fill one line (its blanks after the last word included; at
// least one character):
std::string soft_wrapped(std::string_view text, const std::function<std::size_t(std::string_view)>& line_length);
// The story's byte offset of a byte offset of the shown text: the soft
// breaks before it do not count, and one inside a soft break stands for
// the break's place.
std::size_t story_offset_of(std::string_view shown, std::size_t at);
// The shown text's byte offset of a story offset: after the soft break
// that stands there, at the start of the next line.
std::size_t shown_offset_of(std::string_view shown, std::size_t story_at);
// The story edit an edit of the shown text makes: its range taken back to
// the story, soft breaks dropped from what was typed. Deleting only a soft
// break deletes the story's character before it (Backspace at a wrapped
// line's start) or after it (Delete at a wrapped line's end); none when
// nothing of the story changes.
std::optional<PendingStoryEdit> story_edit_of(std::string_view story, std::string_view shown,
                                              std::string_view edited);

// The maximal runs of characters outside Unicode's White_Space.
std::size_t count_words(std::string_view text);
// "Story Editor — N words" (never translated).
std::string story_editor_title(std::size_t words);
// The characters (not bytes) from the overset start to the end of the
// text; 0 when the start lies past the end.
std::size_t overset_characters(std::string_view text, std::size_t overset_start);
// The editor's text size: the setting clamped to 8 to 36 points.
float story_editor_text_size(float setting);
// How many lines a paragraph's style label takes in the style column: one,
// and one more for every whole 60 bytes of the paragraph.
std::size_t style_column_lines(std::size_t paragraph_bytes);

// The row under the text of an overset story: "OVERSET" in red and "{count}
// characters don't fit" in `secondary`.
void show_overset_note(AppState& state, uikit::Window& window, std::string_view text, std::size_t overset_start,
                       ImU32 secondary);

// The body: the style column, a separator and the text field over a copy
// of the story's text at `text_size`; fills `edit` when the text changed.
void show_story_editing_body(AppState& state, uikit::Window& window, const doc::Story& story, float text_size,
                             ImU32 style_color, std::optional<PendingStoryEdit>& edit);

// The window, once a frame while a story is named for it.
void show_story_editor(AppState& state, uikit::Window& window);

// Puts the story editor into the interface's drawing.
void install_story_editor(AppState& state);

}  // namespace qw::desktop::area
