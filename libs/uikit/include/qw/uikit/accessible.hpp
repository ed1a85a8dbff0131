#pragma once
// The interface as assistive technology meets it: what each named widget
// is (its role), what state it is in and what can be done with it, kept in
// the same records as where it was drawn (widget_rects.hpp), so that the
// control clients and a screen reader see one account of the window. Each
// frame the records become a tree of accessible nodes: the window, the
// toolkit windows drawn in it (bars, panels, dialogs, menus), and the
// widgets in them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace qw::uikit {

class WidgetStore;

enum class AccessRole : std::uint8_t {
  unknown,  // not said: taken from how the widget was made (see `build_access_tree`)
  window,
  menu_bar,
  menu,
  menu_item,
  button,
  toggle_button,
  check_box,
  radio,
  text_field,
  spin_field,
  slider,
  combo_box,
  list,
  list_item,
  tree_item,
  tab,
  tab_list,
  dialog,
  alert,
  canvas,
  status_bar,
  panel,
  label,
  separator,  // a divider between two parts, moved by its handle
  popup_menu,
};

// The words assistive technology says for a control: the label beside
// it, its caption, its tooltip or the name its panel gives it, in the
// interface's language. It has no empty default, so a control cannot be
// made without one: each control a person can focus or press takes it as
// a required argument. Only what a person hears is kept: given a toolkit
// label ("Apply##apply") the caption, so that a hidden id ("##csx") is
// never heard as a name; a name left with no words is `unheard`, and the
// control made with it is listed among the frame's unnamed controls (see
// `unnamed_controls` in widget_rects.hpp).
class AccessibleName {
 public:
  explicit AccessibleName(std::string_view words);
  // A text heard as it is shown, whatever it holds: a name from the
  // document ("Head##2"), which is no toolkit label, is heard whole.
  static AccessibleName shown(std::string_view text);
  const std::string& words() const { return words_; }
  bool unheard() const { return words_.empty(); }

 private:
  struct Shown {};
  AccessibleName(Shown, std::string_view text);
  std::string words_;
};

// The role's name as ui.inspect lists it ("menu item", "check box").
std::string_view access_role_name(AccessRole role);
// Whether a widget of the role is pressed to use it (a button, a menu
// item, a tab), as against typed into, moved or only read.
bool access_role_takes_presses(AccessRole role);

// State bits of a node.
namespace access_state {
inline constexpr std::uint16_t focused = 1 << 0;
inline constexpr std::uint16_t selected = 1 << 1;
inline constexpr std::uint16_t checked = 1 << 2;
inline constexpr std::uint16_t disabled = 1 << 3;
inline constexpr std::uint16_t expanded = 1 << 4;
inline constexpr std::uint16_t mixed = 1 << 5;  // a check box neither on nor off
inline constexpr std::uint16_t focusable = 1 << 6;
inline constexpr std::uint16_t selectable = 1 << 7;
inline constexpr std::uint16_t checkable = 1 << 8;
inline constexpr std::uint16_t expandable = 1 << 9;
inline constexpr std::uint16_t editable = 1 << 10;
inline constexpr std::uint16_t horizontal = 1 << 11;
inline constexpr std::uint16_t vertical = 1 << 12;
}  // namespace access_state

// The names of the set bits, in bit order ("focused", "checked").
std::vector<std::string_view> access_state_names(std::uint16_t states);

// What a node can be asked to do.
enum class AccessAction : std::uint8_t { press, focus, increment, decrement, set_value };
namespace access_action {
inline constexpr std::uint8_t press = 1 << 0;
inline constexpr std::uint8_t focus = 1 << 1;
inline constexpr std::uint8_t increment = 1 << 2;
inline constexpr std::uint8_t decrement = 1 << 3;
inline constexpr std::uint8_t set_value = 1 << 4;
}  // namespace access_action

// A value within a range, as a divider or a number field reports it.
struct AccessRange {
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  bool operator==(const AccessRange&) const = default;
};

// What a widget says of itself beyond its name and value.
struct Access {
  AccessRole role = AccessRole::unknown;
  std::uint16_t states = 0;
  std::optional<AccessRange> range;
  bool operator==(const Access&) const = default;
};

// Says what the toolkit item `item` is, for a widget that does not know the
// name it is recorded under (a divider handle): the record of this frame
// that carries that item takes it, where it says nothing itself.
void describe_item(WidgetStore& store, ImGuiID item, const Access& access);
struct WidgetKind;  // what a widget is, by its kind (see widget_kinds.hpp)

// The toolkit window being drawn is a window of `kind` named `label` (a
// pane by its title, a dialog by its heading, the status bar by its
// message): the kind's role.
void describe_window(WidgetStore& store, const WidgetKind& kind, std::string_view label);
// The popup being drawn (right after it began) is the menu the widget
// recorded as `owner` opened: its entries are that widget's children.
void record_popup_owner(WidgetStore& store, std::string_view owner);
// The child window being drawn is, to assistive technology, the widget
// recorded as `pane` (a dialog's scrolled body, recorded with its role and
// name as the child ends): what is drawn in the child stands under that
// widget's node, and the child makes no node of its own.
void describe_window_as(WidgetStore& store, std::string_view pane);
// The widgets recorded from here to `end_access_group`, in the same toolkit
// window, are the children of a node `name` of `kind` (a menu bar, a tab
// list, a list); the group's rectangle is the one they cover.
void begin_access_group(WidgetStore& store, std::string_view name, const WidgetKind& kind, std::string_view label = {});
void end_access_group(WidgetStore& store);

// A plain text drawn in the toolkit window being drawn, at the rectangle
// in window points: a dialog's or a panel's label, a hint. It becomes a
// label node named by the text, unless a widget recorded in the window
// covers it (the text is then that widget's caption). Texts are not
// widgets: ui.inspect does not list them. They are kept only in frames in
// which they are asked for (`keep_texts`), so drawing them costs nothing
// while no client of the accessibility bus listens.
// Where a painter draws a text (its draw list and the first vertex of the
// text's letters): the letters' own extent is kept beside the text's box,
// with how far they pass what shows of it (see `DrawnText::ink_cut`).
struct TextInk {
  const ImDrawList* painter = nullptr;
  int first_vertex = 0;
};
// The ink of what `painter` draws from now on.
inline TextInk ink_from_here(const ImDrawList* painter) { return {painter, painter->VtxBuffer.Size}; }
void record_text(WidgetStore& store, std::string_view text, ImVec2 min, ImVec2 max, const TextInk& ink = {});
// Whether the texts drawn from now on are kept, until said otherwise.
void keep_texts(WidgetStore& store, bool keep);
// What the widget recorded last in this frame is for, beyond its name: its
// tooltip ("Make all settings the same" for a chain button), which a
// screen reader reads after the name (an icon button named by its tooltip
// has it as both). Kept only while texts are kept, as they are.
void describe_last_widget(WidgetStore& store, std::string_view description);
// Whether the texts drawn now are kept (for assistive technology or the
// checks): a caller that must look a description up first asks this.
bool texts_kept(const WidgetStore& store);

// The words the toolkit itself hands to assistive technology (the names
// and descriptions of the actions a node takes) in the language the
// window's interface is drawn in. The toolkit has no tables of its own:
// the program registers its lookup once, at start, and is given the
// window's store (which knows the window's language) and the English.
// Without one, the English.
using AccessTextLookup = std::string_view (*)(const WidgetStore& store, std::string_view english);
void register_access_text_lookup(AccessTextLookup lookup);
std::string_view access_text(const WidgetStore& store, std::string_view english);

// The English of an action's name as a person hears it ("Press"), and of
// what it does ("Press the control"): looked up through the registered
// lookup as the tree is built.
std::string_view access_action_title(AccessAction action);
std::string_view access_action_description(AccessAction action);

// Whether the window's widgets are laid out from the right, which tells
// the side a line's labels stand on (see build_access_tree). The window
// records it as its direction is set.
void record_reading_direction(WidgetStore& store, bool right_to_left);

struct AccessNode {
  std::string id;   // stable from frame to frame: the record's name
  int parent = -1;  // index of the parent node; -1 for the window
  AccessRole role = AccessRole::unknown;
  std::string name;
  std::string description;  // what it is for, beyond its name (its tooltip)
  std::string value;
  std::optional<AccessRange> range;
  std::uint16_t states = 0;
  std::uint8_t actions = 0;
  ImVec2 min{0, 0}, max{0, 0};  // window points
  // A field and the label that names it, by their ids: the field is
  // labelled by the label, which is the label for the field (and for any
  // other it names).
  std::string labelled_by;
  std::vector<std::string> label_for;
  bool operator==(const AccessNode& o) const {
    return id == o.id && parent == o.parent && role == o.role && name == o.name && description == o.description &&
           value == o.value &&
           range == o.range && states == o.states && actions == o.actions && min.x == o.min.x &&
           min.y == o.min.y && max.x == o.max.x && max.y == o.max.y && labelled_by == o.labelled_by &&
           label_for == o.label_for;
  }
};

// The window's nodes, each after its parent: the first is the window.
// Beside them, the name a person hears for each action and what it does,
// by `AccessAction`, in the window's language (see `access_text`).
inline constexpr std::size_t kAccessActions = 5;
struct AccessTree {
  std::vector<AccessNode> nodes;
  std::array<std::string, kAccessActions> action_titles;
  std::array<std::string, kAccessActions> action_descriptions;
  bool operator==(const AccessTree&) const = default;
};

// The tree of the widgets drawn in the last two frames, from the store of
// the toolkit context that is current (whose windows and focus it reads).
// A record that says no role is taken for a check box when it shows
// "true", "false" or "mixed", a menu item inside a menu, a text field when
// the toolkit made it to be typed into, a button when it senses input, and
// a label otherwise; a selectable takes the role of a row of the list or
// drop-down it stands in, a tab of its tab list, an entry of its menu, and
// standing in none of these a toggle button, checked while selected.
AccessTree build_access_tree(const WidgetStore& store, std::string_view title, ImVec2 size);

// A request of assistive technology, for a node by its id.
struct AccessRequest {
  std::string target;
  AccessAction action = AccessAction::press;
  double number = 0;  // for set_value on a node with a range
  std::string text;   // for set_value on a field
};

// Requests that widgets carry out themselves (a divider's increments),
// put in the frame's input by the window; each frame starts without.
void queue_access_requests(WidgetStore& store, std::vector<std::pair<ImGuiID, AccessRequest>> requests);
// Takes out of this frame's input the requests aimed at the toolkit item.
std::vector<AccessRequest> take_access_requests(WidgetStore& store, ImGuiID item);

}  // namespace qw::uikit
