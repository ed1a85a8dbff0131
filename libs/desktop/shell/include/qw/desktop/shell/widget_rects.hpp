#pragma once
// Where the named widgets of the interface were drawn in the last frames,
// in window points: what tests and control clients aim real input at, with
// what they show and the name they give assistive technology.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

namespace qw::uikit {
class WidgetStore;
}

namespace qw::desktop {

struct WidgetRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  int frame = 0;  // the toolkit's frame count when it was drawn
  // What the widget shows (a field's text, a check box's "true" or
  // "false", a drop-down's face), when it recorded one this frame.
  std::optional<std::string> value;
  // The accessible name the widget reported this frame (a chip's "Fill
  // swatch", a tab's English title), when it reported one.
  std::optional<std::string> label;
};

// Records that the widget named `name` was drawn at the rectangle.
void record_widget_rect(uikit::WidgetStore& store, std::string_view name, ImVec2 min, ImVec2 max);
// Records what the widget named `name`, drawn this frame, shows.
void record_widget_value(uikit::WidgetStore& store, std::string_view name, std::string_view value);
// Records the accessible name of the widget named `name`, drawn this frame.
void record_widget_label(uikit::WidgetStore& store, std::string_view name, std::string_view label);
// The widgets drawn in the last two frames, by name.
std::map<std::string, WidgetRect> recent_widget_rects(const uikit::WidgetStore& store);
std::optional<WidgetRect> find_widget_rect(const uikit::WidgetStore& store, std::string_view name);

}  // namespace qw::desktop
