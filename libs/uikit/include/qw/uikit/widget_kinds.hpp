#pragma once
// What a widget the interface paints by hand is to assistive technology,
// said by its kind: a list's row, a tab, a tree's row, a check box, a
// toggle, a radio button, a slider, a menu's title, an icon that labels
// the field after it, a drop-down. Each kind gives its role and the states
// that go with what it shows (a row selectable, a toggle checkable), so a
// caller says what it made, never a role.
#include <cstdint>
#include <optional>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::uikit {

struct WidgetKind {
  AccessRole role = AccessRole::unknown;
  std::uint16_t states = 0;
  bool operator==(const WidgetKind&) const = default;
};

namespace kind {

// A row of a list (a style, a swatch, a page), selected while it is the
// current one.
WidgetKind list_row(bool selected);
// A tab of a tab list, selected while its page shows.
WidgetKind tab(bool selected);
// A row of a tree (a layer, an object on it), selected while chosen, and
// expanded or not where it holds rows of its own.
WidgetKind tree_row(bool selected, std::optional<bool> expanded = std::nullopt);
// A painted check box: ticked, or mixed (neither on nor off).
WidgetKind check_box(bool checked, bool mixed = false);
// A button that stays pressed in while it is on (Bold, a layer's eye).
WidgetKind toggle(bool on);
// One of a set of buttons of which one is on.
WidgetKind radio(bool on);
// A bar dragged along a range (a colour strip, a scroll bar).
WidgetKind slider(bool vertical);
// A menu bar's title, which opens its menu, and an entry of a menu, ticked
// where it stands for a setting that is on.
WidgetKind menu_title();
WidgetKind menu_entry(bool checked = false);
// An icon that stands for the words of the field after it, or a grip or
// a title dragged, not pressed: read, not worked.
WidgetKind icon_label();
// A text the reader can select and copy (a licence), read as a label.
WidgetKind selectable_text();
// A drop-down painted by hand, expanded while its list is open.
WidgetKind drop_down(bool open);
// A button that does something, greyed while it cannot.
WidgetKind push_button(bool enabled);
// A button that shows or hides what it heads, expanded while that shows.
WidgetKind disclosure(bool open);
// A button that stands for one choice of several (a tool, the fill or the
// stroke in front), selected while it is the one chosen.
WidgetKind choice_button(bool selected);
// A number field made of a text and its buttons, greyed while it takes
// no input, and a field of any text.
WidgetKind number_field(bool enabled);
WidgetKind text_field();
// A divider between two parts, moved by its handle, lying across the
// window when `horizontal`.
WidgetKind divider(bool horizontal);
// A pane that holds other widgets (a dialog's body, a panel, a bar), and a
// list of rows.
WidgetKind pane();
WidgetKind list();
// The document's canvas.
WidgetKind canvas();
// A window that holds the keys until it is answered, and the bar along the
// window's foot that says what happened.
WidgetKind dialog();
WidgetKind status_bar();
// The bar of menu titles, and a row of tabs of which one shows its page.
WidgetKind menu_bar();
WidgetKind tab_list();

}  // namespace kind

// `as` made as a widget of `kind`: the kind's role, and its states beside
// those `as` says.
RecordedAs made_as(RecordedAs as, const WidgetKind& kind);

}  // namespace qw::uikit
