#pragma once
// The row with which the data merge panel steps through the records of its
// data source: First, Previous, the record number, "Record", Next and Last.
// It reports the record picked in the frame (1-based) and changes nothing;
// the panel runs the preview.
#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class RecordControl : std::uint8_t { first, previous, field, next, last };

// The record a control picks from `current` of `count` records; for the
// number field, `typed` is what was entered, held to 1 … count.
std::uint32_t record_pick(RecordControl control, std::uint32_t current, std::uint32_t count, std::uint32_t typed = 0);

// Draws the row into the current line; `picked` is set when a control
// picked a record this frame (the later control in the row wins) and left
// as it was otherwise.
void record_navigator(uikit::Window& window, std::string_view language, std::uint32_t current, std::uint32_t count,
                      ImU32 label_colour, std::optional<std::uint32_t>& picked);

}  // namespace qw::desktop
