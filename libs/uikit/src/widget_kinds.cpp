/*
 * Describes each sort of widget to assistive technology as a role and a set of state bits. The
 * functions in `kind` only build such a pair from the widget's present condition and keep nothing,
 * so they have to be called anew when it changes; made_as then merges the pair into a record.
 */
#include "qw/uikit/widget_kinds.hpp"

namespace qw::uikit {

namespace kind {

namespace {

// Gives the bits or none, so that states can be joined with "|". That operator widens to int, and
// the callers cast back because braces refuse a narrowing conversion.
std::uint16_t when(bool on, std::uint16_t state) { return on ? state : std::uint16_t{0}; }

}  // namespace

WidgetKind list_row(bool selected) {
  return {AccessRole::list_item, static_cast<std::uint16_t>(access_state::selectable |
                                                            when(selected, access_state::selected))};
}

WidgetKind tab(bool selected) {
  return {AccessRole::tab, static_cast<std::uint16_t>(access_state::selectable | when(selected, access_state::selected))};
}

// `expanded` has three cases: no value is a row without children to show, false a closed row
// (expandable only), true an open one (expandable and expanded).
WidgetKind tree_row(bool selected, std::optional<bool> expanded) {
  return {AccessRole::tree_item,
          static_cast<std::uint16_t>(access_state::selectable | when(selected, access_state::selected) |
                                     when(expanded.has_value(), access_state::expandable) |
                                     when(expanded.value_or(false), access_state::expanded))};
}

// `mixed` wins: a box that is both mixed and checked reports mixed alone.
WidgetKind check_box(bool checked, bool mixed) {
  return {AccessRole::check_box,
          static_cast<std::uint16_t>(access_state::checkable |
                                     (mixed ? access_state::mixed : when(checked, access_state::checked)))};
}

WidgetKind toggle(bool on) {
  return {AccessRole::toggle_button,
          static_cast<std::uint16_t>(access_state::checkable | when(on, access_state::checked))};
}

WidgetKind radio(bool on) {
  return {AccessRole::radio, static_cast<std::uint16_t>(access_state::checkable | when(on, access_state::checked))};
}

WidgetKind slider(bool vertical) {
  return {AccessRole::slider, vertical ? access_state::vertical : access_state::horizontal};
}

WidgetKind menu_title() { return {AccessRole::menu, 0}; }

// Sets no checkable bit, so an unchecked entry looks the same as a plain one.
WidgetKind menu_entry(bool checked) { return {AccessRole::menu_item, when(checked, access_state::checked)}; }

WidgetKind icon_label() { return {AccessRole::label, 0}; }

WidgetKind selectable_text() { return {AccessRole::label, 0}; }

WidgetKind drop_down(bool open) { return {AccessRole::combo_box, when(open, access_state::expanded)}; }

// The bit marks the exception: an enabled button has no state at all.
WidgetKind push_button(bool enabled) { return {AccessRole::button, when(!enabled, access_state::disabled)}; }

WidgetKind disclosure(bool open) {
  return {AccessRole::button,
          static_cast<std::uint16_t>(access_state::expandable | when(open, access_state::expanded))};
}

WidgetKind choice_button(bool selected) {
  return {AccessRole::button,
          static_cast<std::uint16_t>(access_state::selectable | when(selected, access_state::selected))};
}

WidgetKind number_field(bool enabled) { return {AccessRole::spin_field, when(!enabled, access_state::disabled)}; }

WidgetKind text_field() { return {AccessRole::text_field, 0}; }

WidgetKind divider(bool horizontal) {
  return {AccessRole::separator, horizontal ? access_state::horizontal : access_state::vertical};
}

WidgetKind pane() { return {AccessRole::panel, 0}; }

WidgetKind list() { return {AccessRole::list, 0}; }

WidgetKind canvas() { return {AccessRole::canvas, 0}; }

WidgetKind dialog() { return {AccessRole::dialog, 0}; }

WidgetKind status_bar() { return {AccessRole::status_bar, 0}; }

WidgetKind menu_bar() { return {AccessRole::menu_bar, 0}; }

WidgetKind tab_list() { return {AccessRole::tab_list, 0}; }

}  // namespace kind

// The role is replaced but the states are added, so bits already in the record stay: one marked
// disabled remains so as a selected list row. The record comes by value, so the caller's own
// changes only if the result is assigned to it.
RecordedAs made_as(RecordedAs as, const WidgetKind& kind) {
  as.role = kind.role;
  as.states |= kind.states;
  return as;
}

}  // namespace qw::uikit
