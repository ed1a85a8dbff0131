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
  auto button = [&](std::string_view caption, RecordControl control, std::string_view name) {
    if (translated_button(window, language, caption, name)) picked = record_pick(control, current, count);
    ImGui::SameLine();
  };
  button("First", RecordControl::first, "record_first");
  button("Previous", RecordControl::previous, "record_previous");
  // The field works on a copy of the record shown, for this frame only.
  std::uint32_t shown = current;
  const std::uint32_t low = 1, high = std::max<std::uint32_t>(count, 1);
  ImGui::SetNextItemWidth(64);
  if (uikit::drag_u32({.name = "record_field", .label = translate_ui_text(language, "Record")}, "##record", &shown,
                      1.0f, low, high, "%u", ImGuiSliderFlags_AlwaysClamp) &&
      shown != current)
    picked = record_pick(RecordControl::field, current, count, shown);
  ImGui::SameLine();
  // Shaped and ordered as the buttons' captions are (Arabic came out as
  // unjoined letters left to right).
  bidi_label(window, translate_ui_text(language, "Record"), text_format(window.font_size_points(), label_colour));
  ImGui::SameLine();
  button("Next", RecordControl::next, "record_next");
  if (translated_button(window, language, "Last", "record_last")) picked = record_pick(RecordControl::last, current, count);
  ImGui::PopID();
}

}  // namespace qw::desktop
