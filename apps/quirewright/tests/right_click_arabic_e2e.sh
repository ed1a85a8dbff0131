#!/usr/bin/env bash
# Right-click menus in Arabic, under the test X server: a Layers row's menu
# and the horizontal ruler's units menu, opened by a real secondary click,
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
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"

# A document with a second layer "Art" (the active one) over the first.
make_document() {
  app file.new >/dev/null
  app layer.new '{"name": "Art"}' >/dev/null
}
layer_id() { app document.inspect | jq -r --arg n "$1" '.layers[] | select(.name == $n) | .id'; }
layers_of() { app document.inspect | jq -S -c '[.layers[] | {name, visible, locked}]'; }
units_of() { app document.preferences '{}' | jq -S -c '{horizontalUnits, verticalUnits}'; }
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
quit

start by-requests
wait_window
make_document
app layer.others "{\"id\": $(layer_id Art), \"hide\": true}" >/dev/null
app document.preferences '{"horizontalUnits": "millimeters"}' >/dev/null
layers_by_requests=$(layers_of)
units_by_requests=$(units_of)
quit

[ "$layers_by_hand" = "$layers_by_requests" ] || fail "Hide Others gave $layers_by_hand, layer.others $layers_by_requests"
ok "in Arabic a layer row's menu opens left of the pointer and its Hide Others leaves the layers layer.others leaves"
[ "$units_by_hand" = "$units_by_requests" ] && [[ "$units_by_hand" == *millimeters* ]] ||
  fail "the ruler's Millimeters gave $units_by_hand, document.preferences $units_by_requests"
ok "in Arabic the ruler's menu opens left of the pointer and its Millimeters sets the units document.preferences sets"
