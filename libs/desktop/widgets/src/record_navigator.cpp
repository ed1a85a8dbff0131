#include "qw/desktop/widgets/record_navigator.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

std::uint32_t record_pick(RecordControl control, std::uint32_t current, std::uint32_t count, std::uint32_t typed) {
  const std::uint32_t last = std::max<std::uint32_t>(count, 1);
  switch (control) {
    case RecordControl::first: return 1;
    case RecordControl::previous: return current > 1 ? current - 1 : 1;
    case RecordControl::field: return std::clamp<std::uint32_t>(typed, 1, last);
    case RecordControl::next:
      return std::min(current == std::numeric_limits<std::uint32_t>::max() ? current : current + 1, last);
    case RecordControl::last: return last;
  }
  return 1;
}

void record_navigator(uikit::Window& window, std::string_view language, std::uint32_t current, std::uint32_t count,
                      ImU32 label_colour, std::optional<std::uint32_t>& picked) {
  ImGui::PushID("record-navigator");
  // Each control is named for tests and control clients.
  // The row goes on to the next line where the panel has no room left for
  // the next control (in the panel's 236 points Last was cut to nothing).
  bool first_in_row = true;
  auto room_for = [&](float width) {
    if (!first_in_row) {
      ImGui::SameLine();
      if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
    }
    first_in_row = false;
  };
  auto button = [&](std::string_view caption, RecordControl control, std::string_view name) {
    room_for(translated_button_width(window, language, caption));
    if (translated_button(window, language, caption, name)) picked = record_pick(control, current, count);
  };
  button("First", RecordControl::first, "record_first");
  button("Previous", RecordControl::previous, "record_previous");
  // The field works on a copy of the record shown, for this frame only.
  std::uint32_t shown = current;
  const std::uint32_t low = 1, high = std::max<std::uint32_t>(count, 1);
  constexpr float kFieldWidth = 64;
  room_for(kFieldWidth);
  ImGui::SetNextItemWidth(kFieldWidth);
  if (uikit::drag_u32({.name = "record_field"}, uikit::AccessibleName(translate_ui_text(language, "Record")), "##record",
                      &shown, 1.0f, low, high, "%u", ImGuiSliderFlags_AlwaysClamp) &&
      shown != current)
    picked = record_pick(RecordControl::field, current, count, shown);
  // Shaped and ordered as the buttons' captions are (Arabic came out as
  // unjoined letters left to right).
  const std::string label(translate_ui_text(language, "Record"));
  const uikit::TextFormat label_format = text_format(window.font_size_points(), label_colour);
  room_for(uikit::layout_bidi_text(window, label, label_format)->width);
  bidi_label(window, label, label_format);
  button("Next", RecordControl::next, "record_next");
  button("Last", RecordControl::last, "record_last");
  ImGui::PopID();
}

}  // namespace qw::desktop
