#pragma once
// What the interface's actions change that is never saved: the view's
// preview switches, the open command palette's query, the story editor's
// story, the fill/stroke proxy, the split view and the contextual task
// bar's place while shown. Starts fresh with every run.
#include <cstdint>
#include <optional>
#include <string>

#include "qw/desktop/shell/ui_state.hpp"

namespace qw::desktop {

struct InterfaceTransients {
  bool flattener_preview = false;
  // The separation plate shown (0 cyan, 1 magenta, 2 yellow, 3 black), none
  // for the composite; the ink limit as a fraction, none for no check.
  std::optional<std::uint8_t> separation_plate;
  std::optional<double> ink_limit;
  // The Quick Apply palette is open while a query is set.
  std::optional<std::string> quick_apply_query;
  // The story the story editor shows, none while it is closed, and the uid
  // of the document it belongs to (story ids are per document): the one
  // active when the story was named.
  std::optional<std::uint64_t> story_editor_story;
  std::uint64_t story_editor_document = 0;
  // The fill/stroke proxy: the stroke in front; what the colour keys apply.
  bool stroke_front = false;
  std::string last_color = "[Black]";
  std::optional<std::string> last_gradient;
  // Two views of the active document side by side; the second one has the
  // keyboard.
  bool split_view = false;
  bool secondary_view_active = false;
  // Where the contextual task bar is drawn this moment (canvas points),
  // none while it is not shown.
  std::optional<UiPoint> task_bar_last_offset;
  // Raised by every change of how pages are drawn (overprint, proofing,
  // separations, display quality): the canvas draws its page image again
  // when it differs from the one its image was drawn at.
  std::uint64_t canvas_redraw = 0;
  // The About box's tab: 0 About, 1 contributors, 2 models.
  std::uint8_t about_tab = 0;
  bool operator==(const InterfaceTransients&) const = default;
};

}  // namespace qw::desktop
