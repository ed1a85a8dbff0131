#!/usr/bin/env bash
# Right-click menus in Arabic, under the test X server: a Layers row's menu,
# the horizontal ruler's units menu and a docked tab's menu, opened by a
# real secondary click,
# open left of the pointer with their right edge at it (as ui.inspect's
# rectangles of their entries show), and an entry picked by a real click
# at its rectangle leaves the document that the same request over the
# control port leaves.
# Screenshots are left in OUT-FOLDER.
#   right_click_arabic_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
in_arabic

# A document with a second layer "Art" (the active one) over the first.
make_document() {
  app file.new >/dev/null
  app layer.new '{"name": "Art"}' >/dev/null
}
layer_id() { app document.inspect | jq -r --arg n "$1" '.layers[] | select(.name == $n) | .id'; }
layers_of() { app document.inspect | jq -S -c '[.layers[] | {name, visible, locked}]'; }
units_of() { app document.preferences '{}' | jq -S -c '{horizontalUnits, verticalUnits}'; }
dock_of() { app --method ui.inspect | jq -S -c '.ui | {docking, dockingHidden}'; }
# right_click X Y: a real secondary click at window point (X, Y).
right_click() {
  xdotool mousemove --window "$wid" "$1" "$2" sleep 0.2 click 3
  sleep 0.5
}
# opens_left_of X PREFIX: the entries named PREFIX… stand left of X, the
# widest of them reaching to within the menu's padding of it.
opens_left_of() {
  app --method ui.inspect >"$t/menu.json"
  jq -e --argjson x "$1" --arg p "$2" '
    [.widgets | to_entries[] | select(.key | startswith($p)) | .value] as $e
    | ($e | length) > 2
      and ([$e[] | .[0] + .[2]] | max) <= $x + 1 and ([$e[] | .[0] + .[2]] | max) >= $x - 16
      and ([$e[] | .[0]] | min) < $x - 60' "$t/menu.json" >/dev/null ||
    fail "the $2 menu does not open left of x = $1: $(jq -c --arg p "$2" \
      '[.widgets | to_entries[] | select(.key | startswith($p))]' "$t/menu.json")"
}

start by-hand
wait_window
make_document
# --- a layer row: Hide Others -----------------------------------------------------
app window.panel.activate '{"panel": "layers"}' >/dev/null
art=$(layer_id Art)
wait_for "layers.layer.$art"
read -r x y < <(widget "layers.layer.$art")
right_click "$x" "$y"
wait_for "layer_menu.Hide Others"
opens_left_of "$x" layer_menu.
shot layer-menu-ar
click "layer_menu.Hide Others"
until_ui '.widgets["layer_menu.Hide Others"] == null' || fail "the layer menu stayed open after the pick"
layers_by_hand=$(layers_of)
# --- the horizontal ruler: Millimeters --------------------------------------------
app --method ui.inspect >"$t/ui.json"
read -r x y < <(jq -r '"\((.canvasRect[0] + .canvasRect[2] / 2) | round) \((.canvasRect[1] - 7) | round)"' "$t/ui.json")
right_click "$x" "$y"
wait_for ruler_units.points
opens_left_of "$x" ruler_units.
shot ruler-menu-ar
click ruler_units.millimeters
until_ui '.widgets["ruler_units.points"] == null' || fail "the ruler's menu stayed open after the pick"
units_by_hand=$(units_of)
# --- a docked tab: Close Panel ------------------------------------------------------
wait_for dock.tab.layers
read -r x y < <(widget dock.tab.layers)
right_click "$x" "$y"
wait_for dock.tab_menu.close
opens_left_of "$x" dock.tab_menu.
shot tab-menu-ar
click dock.tab_menu.close
until_ui '.widgets["dock.tab.layers"] == null' || fail "Close Panel left the Layers tab"
dock_by_hand=$(dock_of)
quit

start by-requests
wait_window
make_document
app window.panel.activate '{"panel": "layers"}' >/dev/null
app layer.others "{\"id\": $(layer_id Art), \"hide\": true}" >/dev/null
app document.preferences '{"horizontalUnits": "millimeters"}' >/dev/null
layers_by_requests=$(layers_of)
units_by_requests=$(units_of)
app window.panel.close '{"panel": "layers"}' >/dev/null
dock_by_requests=$(dock_of)
quit

[ "$layers_by_hand" = "$layers_by_requests" ] || fail "Hide Others gave $layers_by_hand, layer.others $layers_by_requests"
ok "in Arabic a layer row's menu opens left of the pointer and its Hide Others leaves the layers layer.others leaves"
[ "$units_by_hand" = "$units_by_requests" ] && [[ "$units_by_hand" == *millimeters* ]] ||
  fail "the ruler's Millimeters gave $units_by_hand, document.preferences $units_by_requests"
ok "in Arabic the ruler's menu opens left of the pointer and its Millimeters sets the units document.preferences sets"
[ "$dock_by_hand" = "$dock_by_requests" ] || fail "Close Panel gave $dock_by_hand, window.panel.close $dock_by_requests"
ok "in Arabic a docked tab's menu opens left of the pointer and its Close Panel leaves the dock window.panel.close leaves"
