#!/usr/bin/env bash
# Menu Customization end to end, under the test X server: an item hidden by
# real X clicks in the dialog is gone from the menu bar as one hidden by the
# control request is, its box ticked again shows it, and what is hidden is
# kept in ui.json and still hidden after a restart. Screenshots are left in
# OUT-FOLDER to be looked at.
#   menu_customization_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

hidden() { app --method ui.inspect | jq -c '.ui.hiddenMenuItems'; }
# Opens the View menu by a click and tells whether Zoom In is drawn in it.
# Opens a menu by a click and tells whether the item is drawn in it.
item_shown() {
  click "menu:$1" >&2
  app --method ui.inspect | jq -r --arg n "menu:$1/$2" '.widgets | has($n)'
  xdotool key --window "$wid" Escape
  sleep 0.3
}
zoom_in_shown() { item_shown View "Zoom In"; }

launch menus
app file.new '{}' >/dev/null
sleep 0.3
[ "$(zoom_in_shown)" = true ] || fail "Zoom In is not in the View menu at first"

# --- hidden by real clicks in the dialog --------------------------------------
app --method ui.menu.invoke '{"command": "app.menus"}' >/dev/null
wait_for dialog_query
click dialog_query
xdotool type --window "$wid" --delay 30 "ZOOM IN"
# The program reads typed keys a frame at a time: wait for the last one.
until_ui '.dialog.fields.query == "ZOOM IN"' || fail "the typed query: $(jq -c '.dialog.fields.query' "$t/now.json")"
wait_for "dialog_menu_item:View/Zoom In"
shot menu-customization
click "dialog_menu_item:View/Zoom In"
[ "$(hidden)" = '["View/Zoom In"]' ] || fail "the cleared box hid $(hidden)"
shot menu-customization-cleared
click dialog_ok
[ "$(app --method ui.inspect | jq -r '.dialog.id // "none"')" = none ] || fail "OK left the dialog open"
[ "$(zoom_in_shown)" = false ] || fail "Zoom In is still in the View menu"
click menu:View
sleep 0.5
shot view-menu-without-zoom-in
xdotool key --window "$wid" Escape
sleep 0.3
ok "a box cleared with X clicks hides View > Zoom In from the menu bar"

# Ticked again it comes back; the control request hides it the same way.
app --method ui.menu.invoke '{"command": "app.menus"}' >/dev/null
app --method ui.dialog.set '{"field": "query", "value": "zoom in"}' >/dev/null
wait_for "dialog_menu_item:View/Zoom In"
click "dialog_menu_item:View/Zoom In"
[ "$(hidden)" = '[]' ] || fail "the ticked box left $(hidden) hidden"
app --method ui.dialog.confirm >/dev/null
[ "$(zoom_in_shown)" = true ] || fail "Zoom In did not come back"
app window.hideMenuItem '{"item": "View/Zoom In", "hidden": true}' >/dev/null
[ "$(hidden)" = '["View/Zoom In"]' ] || fail "the control request hid $(hidden)"
[ "$(zoom_in_shown)" = false ] || fail "Zoom In is in the View menu after the control request"
ok "ticked again it comes back; window.hideMenuItem hides it as the dialog did"

# --- kept across a restart ----------------------------------------------------
app --method ui.menu.invoke '{"command": "app.menus"}' >/dev/null
app --method ui.dialog.set '{"field": "query", "value": "select all"}' >/dev/null
wait_for "dialog_menu_item:Edit/Select All"
click "dialog_menu_item:Edit/Select All"
click dialog_ok
quit
jq -e '.hiddenMenuItems == ["View/Zoom In", "Edit/Select All"]' "$QUIREWRIGHT_CONFIG_DIR/ui.json" >/dev/null ||
  fail "ui.json keeps $(jq -c .hiddenMenuItems "$QUIREWRIGHT_CONFIG_DIR/ui.json")"
launch menus-again
app file.new '{}' >/dev/null
sleep 0.3
[ "$(hidden)" = '["View/Zoom In","Edit/Select All"]' ] || fail "after the restart $(hidden)"
[ "$(zoom_in_shown)" = false ] || fail "Zoom In is back in the View menu after the restart"
[ "$(item_shown Edit "Select All")" = false ] || fail "Select All is in the Edit menu after the restart"
click menu:Edit
sleep 0.5
shot edit-menu-after-restart
ok "the hidden items are kept in ui.json and stay hidden after a restart"

# --- in Arabic -------------------------------------------------------------------
# The rows are shown translated and still found by the English query.
app app.language '{"lang": "ar"}' >/dev/null
app --method ui.dialog.open '{"id": "menus", "fields": {"query": "zoom"}}' >/dev/null
wait_for "dialog_menu_item:View/Zoom Out"
sleep 0.3
shot menu-customization-arabic
click "dialog_menu_item:View/Zoom Out"
[ "$(hidden)" = '["View/Zoom In","Edit/Select All","View/Zoom Out"]' ] || fail "in Arabic the box hid $(hidden)"
ok "in Arabic the rows are found by the English query and a box hides its item"
