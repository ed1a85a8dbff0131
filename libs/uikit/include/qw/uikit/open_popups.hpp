#pragma once
// What the popups open in the current toolkit context are: the menus,
// drop-downs and flyouts a click or a key opened, by name, for those who
// drive the interface from outside and must know what their step opened.
#include <string>
#include <string_view>
#include <vector>

namespace qw::uikit {

class WidgetStore;

// The popup being drawn (right after it began) was opened under `id`: its
// name where no widget says that it opened it.
void record_popup_id(WidgetStore& store, std::string_view id);

// The popups open now that are not modal windows, outermost first, each
// named by the widget that opened it (a menu's title, a drop-down, the
// entry whose child menu it is), else by the id it was opened under, else
// by its toolkit window's name.
std::vector<std::string> open_popup_names(const WidgetStore& store);

}  // namespace qw::uikit
