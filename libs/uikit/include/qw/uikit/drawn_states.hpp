#pragma once
// The states a control's own painting shows (a tick, a pressed face, a
// highlighted entry), said by the painter, so that a check can find a
// control drawn ticked or pressed whose record reports no such state to
// assistive technology. Kept only while texts are kept (see `keep_texts`).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qw::uikit {

class WidgetStore;

// The widget recorded as `name` is drawn showing `states` (access_state
// bits: checked, mixed, selected) in this frame.
void record_drawn_states(WidgetStore& store, std::string_view name, std::uint16_t states);
// The same in the store of the current toolkit context.
void record_drawn_states(std::string_view name, std::uint16_t states);
// What was said in the frame being drawn, by recorded name.
std::map<std::string, std::uint16_t, std::less<>> drawn_states(const WidgetStore& store);

}  // namespace qw::uikit
