#pragma once
// Where the named widgets of the interface were drawn in the last frames,
// in window points: what tests and control clients aim real input at, with
// what they show and the name they give assistive technology.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/uikit/accessible.hpp"

namespace qw::uikit {

class WidgetStore;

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
  // What it is for, beyond its name (its tooltip), while texts are kept
  // (see `describe_last_widget`).
  std::optional<std::string> description;
  // What it is for assistive technology (see accessible.hpp); the toolkit
  // item it was made as (0 for a place painted by hand), the toolkit
  // window it was drawn in, the access group it was recorded in, and when
  // it was recorded, in the order of all records.
  Access access;
  ImGuiID item = 0;
  ImGuiID layer = 0;
  std::string group;
  std::uint64_t order = 0;
  // How it was laid out, for the checks of the layout: the rectangle as it
  // was drawn, before a scroll area cut it to what shows; how far (in
  // points) a side of a window it is drawn in cut it where that window
  // cannot be scrolled towards it (what lies beyond is never seen); and the
  // top-level toolkit window it stands in.
  ImVec2 drawn_min{0, 0};
  ImVec2 drawn_max{0, 0};
  float cut = 0;
  ImGuiID root = 0;
};

// A plain text of the last frame (see `record_text`), while texts are
// kept: what it says, where it was drawn and where it shows (cut to the
// inside of the windows it is drawn in), how far such a cut hides it where
// nothing scrolls, and its toolkit window and top-level window.
// Where its painter was given, also the extent of its letters as drawn
// (a glyph reaches past the text's advance: an Arabic word's first letter
// past its right end) and how far they pass the clipping they were drawn
// in, the inside of their window left of a scroll bar or a rectangle set
// by hand, where nothing scrolls them into view: the part of a letter
// that never shows.
struct DrawnText {
  std::string text;
  ImVec2 min, max;
  ImVec2 shown_min, shown_max;
  float cut = 0;
  ImGuiID layer = 0;
  ImGuiID root = 0;
  std::optional<std::pair<ImVec2, ImVec2>> ink;
  float ink_cut = 0;
};
std::vector<DrawnText> recent_plain_texts(const WidgetStore& store);

// What a field shows of its value inside its own frame, while texts are
// kept: a number field's text, a drop-down's face, a text entry's text
// while no one types in it. `min`/`max` is the text as laid out, from the
// field's left padding; `room_x0`/`room_x1` the part of the field it shows
// in, between its padding and its arrows or buttons, where the field clips
// it. `cut` is how far the text passes that room: the letters a person
// never sees, "0.25 p" of "0.25 pt". A text entry's long free text scrolls
// by design; whether its text is a value is the reader's to judge.
enum class FieldTextKind : std::uint8_t { number, choice, entry };
struct FieldText {
  std::string name;  // the field's recorded name
  std::string text;
  FieldTextKind kind = FieldTextKind::number;
  ImVec2 min{0, 0}, max{0, 0};
  float room_x0 = 0, room_x1 = 0;
  float cut = 0;
  ImGuiID layer = 0;
  ImGuiID root = 0;
};
// Records the text a field just drawn shows (its `cut` is worked out
// here), in the toolkit window being drawn. Nothing is kept while texts
// are not, nor for an empty text or one in a tooltip.
void record_field_text(WidgetStore& store, FieldText text);
// The field texts of the last frame drawn.
std::vector<FieldText> recent_field_texts(const WidgetStore& store);

// The store of the window, or headless context, whose toolkit context is
// current: where the widget calls record what they drew. None without a
// current context.
WidgetStore* current_widget_store();

// A widget label's parts: the name it is recorded under (what follows "##"
// or "###", the whole label when it has neither) and the text it shows (what
// comes before), which is its accessible name when not empty.
struct LabelParts {
  std::string_view name;
  std::string_view caption;
};
LabelParts label_parts(std::string_view label);

// Records the item the toolkit made last under its label's name, with the
// caption as its accessible name and `value` as what it shows when given;
// in the current context's store. A label with an empty name records
// nothing.
// What the toolkit knows of the item (disabled, made to be typed into) is
// added to `access`.
void record_last_item(std::string_view label, std::optional<std::string_view> value = std::nullopt,
                      const Access& access = {});

// Records the item the toolkit made last under `name`, for an item whose
// name is not in its label (a text, a field named for the value it edits),
// with `value` as what it shows when given.
void record_last_item_as(std::string_view name, std::optional<std::string_view> value = std::nullopt,
                         const Access& access = {});

// A place that no one toolkit widget makes, as a client should see it: a
// part of the dock or of a row the interface paints itself, a drawn ramp,
// grid or thumbnail, a text placed by hand, or the label or value of a
// widget whose rectangle is recorded elsewhere in the frame. What is given
// is recorded under `name`.
struct DrawnRect {
  ImVec2 min;
  ImVec2 max;
};
struct Drawn {
  std::string_view name;
  std::optional<DrawnRect> rect;  // where it was drawn, in window points
  std::optional<std::string_view> label;
  std::optional<std::string_view> value;
  std::optional<Access> access;
  ImGuiID item = 0;  // the toolkit item that senses input there, if any
};
void record_drawn(WidgetStore& store, const Drawn& drawn);

// Records the accessible name of the widget named `name`, drawn this frame.
void record_widget_label(WidgetStore& store, std::string_view name, std::string_view label);
// Marks the child window just begun (right after BeginChild) as a scroll
// area: a dialog's body, a panel's body or a list. For the rest of the
// frame, a rectangle recorded in it, or in a child window within it, is cut
// to the visible inside of the window it is drawn in, so real input aimed
// at it lands on it; one scrolled wholly out of view is left empty (zero
// width or height) on the edge it went past. Popups opened from inside, and
// windows the area is not part of (a menu bar, the window around it), keep
// their rectangles as drawn.
void mark_scroll_area(WidgetStore& store);
// While it lives, every name recorded in the current context's store (a
// widget's, a group's, a popup's owner) has `prefix` put before it. A
// panel that draws a block another panel also draws (the Properties
// panel's stroke weight, text wrap row and flex section) lists its copy
// apart, so that with both shown each is found by its own name; the
// toolkit ids, and so what the toolkit remembers of each, are unchanged.
// Scopes nest, each prefix after the one outside it.
class RecordedNamePrefix {
 public:
  explicit RecordedNamePrefix(std::string_view prefix);
  ~RecordedNamePrefix();
  RecordedNamePrefix(const RecordedNamePrefix&) = delete;
  RecordedNamePrefix& operator=(const RecordedNamePrefix&) = delete;

 private:
  WidgetStore* store_ = nullptr;
  std::size_t outer_ = 0;  // the length of the prefix outside this one
};

// A name recorded for two toolkit items in one frame: a client aiming at
// the name finds only the last of them, and assistive technology hears of
// one. Each item is to have its own name (a row by what it shows).
struct NameClash {
  std::string name;
  ImGuiID first = 0;
  ImGuiID second = 0;
  // The toolkit windows the two were drawn in.
  ImGuiID first_window = 0;
  ImGuiID second_window = 0;
};
// The clashes of the frame being drawn, or of the last one drawn.
std::vector<NameClash> widget_name_clashes(const WidgetStore& store);

// A control a person can focus or press made with an accessible name that
// has no words (a hidden id, an empty text: see `AccessibleName`): a
// screen reader's user hears nothing for it. Listed by its recorded name
// for the frame being drawn, or the last one drawn; the whole interface's
// checks walk every panel and dialog for none.
void record_unnamed_control(WidgetStore& store, std::string_view name);
std::vector<std::string> unnamed_controls(const WidgetStore& store);

// The widgets drawn in the last two frames, by name.
std::map<std::string, WidgetRect> recent_widget_rects(const WidgetStore& store);
std::optional<WidgetRect> find_widget_rect(const WidgetStore& store, std::string_view name);

}  // namespace qw::uikit
