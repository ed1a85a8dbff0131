#!/usr/bin/env bash
# The shared popup bodies end to end, under the test X server: the status
# bar's page list opened and a page picked with real X input brings the
# same view as the control request that goes to that page; a swatch picked
# from the Properties panel's fill chip fills the frame as object.fill does;
# the Color panel's mode list, docked and floating, and the Properties
# panel's page-size list take each click on the row the screen shows.
# Screenshots are left in OUT-FOLDER.
#   popups_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch popups

# --- the status bar's page list ------------------------------------------------------
app file.new '{"pages": 5, "facingPages": false}' >/dev/null
until_ui '.widgetValues.status_page == "1"' || fail "the status bar shows page $(jq -c .widgetValues.status_page "$t/now.json")"
click status_page
until_ui '.widgets.page_list_4 != null' || fail "the page list did not open"
shot page-list
# The list opens above the status bar, within the window, its rows in page order.
jq -e '.widgets as $w | $w.page_list_0[1] < $w.page_list_4[1] and
       $w.page_list_4[1] + $w.page_list_4[3] <= $w.status_page[1] + 1 and $w.page_list_0[1] >= 0' \
  "$t/now.json" >/dev/null || fail "the page list's rows stand at $(jq -c '.widgets | with_entries(select(.key | startswith("page_list") or . == "status_page"))' "$t/now.json")"
click page_list_3
until_ui '.widgetValues.status_page == "4" and .widgets.page_list_3 == null' ||
  fail "the fourth row left page $(jq -c .widgetValues.status_page "$t/now.json") in view (list open: $(jq -c '.widgets.page_list_3 != null' "$t/now.json"))"
by_hand=$(jq -c .view "$t/now.json")
app --method ui.set '{"page": 1}' >/dev/null
until_ui '.widgetValues.status_page == "1"' || fail "page 1 did not come back into view"
app --method ui.set '{"page": 4}' >/dev/null
until_ui '.widgetValues.status_page == "4"' || fail "ui.set left page $(jq -c .widgetValues.status_page "$t/now.json") in view"
by_request=$(jq -c .view "$t/now.json")
[ "$by_hand" = "$by_request" ] || fail "the picked row shows $by_hand, the request $by_request"
ok "the page list's fourth row, clicked with xdotool, shows the view that ui.set {page: 4} shows"

# --- the Properties panel's fill chip -------------------------------------------------
app file.new '{}' >/dev/null
a=$(app frame.create '{"rect": [72, 72, 200, 200]}' | jq .id)
b=$(app frame.create '{"rect": [272, 72, 400, 200]}' | jq .id)
app selection.set "{\"ids\": [$a]}" >/dev/null
app window.panel '{"panel": "properties"}' >/dev/null
wait_for fillchip
click fillchip
cyan='swatch_menu.C=100 M=0 Y=0 K=0'
until_ui ".widgets[\"$cyan\"] != null" || fail "the fill chip's swatch list did not open"
shot fill-picker
click "$cyan"
until_ui '.widgetValues.fillchip == "C=100 M=0 Y=0 K=0"' ||
  fail "the picked swatch left the chip at $(jq -c .widgetValues.fillchip "$t/now.json")"
app object.fill "{\"swatch\": \"C=100 M=0 Y=0 K=0\", \"ids\": [$b]}" >/dev/null
fills=$(app --method document.inspect | jq -c --argjson a "$a" --argjson b "$b" \
  '[.. | objects | select(has("bounds") and (.id? == $a or .id? == $b)) | del(.id, .bounds, .rect, .path, .name)] | [length, (unique | length)]')
[ "$fills" = "[2,1]" ] || fail "the frame filled from the chip and the one filled by object.fill differ: $(app --method document.inspect | jq -c '[.. | objects | select(has("bounds"))]')"
ok "a swatch picked from the fill chip with xdotool fills the frame as object.fill does"

# --- the Color panel's mode list, docked and floating ---------------------------------
# pick_drawn_row LIST ROW: the row ROW of the open list, as the X screen
# shows it, clicked there in screen points. The screen's pixels at the
# row's place in the window are the program's own picture of the row, so
# the click lands on the row the user sees, wherever the window manager
# put the window.
pick_drawn_row() {
  local x y w h diff
  shot "$1"
  import -window root "$t/screen.png"
  window_origin
  read -r x y w h < <(jq -r --arg n "$2" '.widgets[$n] | map(floor) | join(" ")' "$t/now.json")
  convert "$t/work/$1.png" -crop "${w}x${h}+${x}+${y}" +repage "$t/drawn-app.png"
  convert "$t/screen.png" -crop "${w}x${h}+$((wx + x))+$((wy + y))" +repage "$t/drawn-screen.png"
  diff=$(compare -metric AE -fuzz 8% "$t/drawn-app.png" "$t/drawn-screen.png" null: 2>&1 || true)
  [ "$diff" = 0 ] || fail "$2 is not drawn at its place on the screen ($diff pixels differ)"
  xdotool mousemove $((wx + x + w / 2)) $((wy + y + h / 2)) sleep 0.2 click 1
  sleep 0.5
}
# each_mode WHERE TAG: each row of the mode list picked where it is drawn sets
# its mode, the list in the order Lab, CMYK, RGB, the current mode checked.
each_mode() {
  local i mode
  for i in 0 1 2; do
    mode=$(jq -nr --argjson i $i '["Lab", "CMYK", "RGB"][$i]')
    click color_mode
    until_ui '.widgets["color_mode:2"] != null' || fail "$1: the mode list did not open"
    jq -e '.widgets as $w | $w["color_mode:0"][1] < $w["color_mode:1"][1] and $w["color_mode:1"][1] < $w["color_mode:2"][1]' \
      "$t/now.json" >/dev/null || fail "$1: the mode list's rows stand at $(jq -c '.widgets | with_entries(select(.key | startswith("color_mode")))' "$t/now.json")"
    pick_drawn_row "color-modes-$2-$i" "color_mode:$i"
    until_ui ".widgetValues.color_mode == \"$mode\" and .widgets[\"color_mode:0\"] == null" ||
      fail "$1: the drawn row $mode left the mode at $(jq -c .widgetValues.color_mode "$t/now.json")"
  done
  ok "$1, each row of the Color panel's mode list clicked where the screen shows it sets its mode"
}
app file.new '{}' >/dev/null
a=$(app frame.create '{"rect": [72, 72, 200, 200]}' | jq .id)
app object.fill "{\"swatch\": \"C=100 M=0 Y=0 K=0\", \"ids\": [$a]}" >/dev/null
app selection.set "{\"ids\": [$a]}" >/dev/null
app window.panel '{"panel": "color"}' >/dev/null
wait_for color_mode
each_mode "in the icon dock's flyout" flyout
app window.panel.dock '{"panel": "color", "anchor": "properties", "zone": "bottom"}' >/dev/null
until_ui '[.ui.docking.root | .. | objects | select(has("panels")) | .panels[]] | index("color") != null' ||
  fail "the Color panel was not docked: $(jq -c .ui.docking "$t/now.json")"
app window.panel.activate '{"panel": "color"}' >/dev/null
wait_for color_mode
each_mode "docked under Properties" docked
app window.panel.float '{"panel": "color", "x": 500, "y": 200}' >/dev/null
until_ui '[.ui.docking.floating[]?.panels[]?] == ["color"]' || fail "the Color panel did not float"
wait_for color_mode
each_mode floating floating

# --- the Properties panel's page-size list, drawn by the same route ----------------------
app file.new '{}' >/dev/null
app window.panel '{"panel": "properties"}' >/dev/null
wait_for page_size
click page_size
until_ui '.widgets["page_size:6"] != null' || fail "the page-size list did not open"
pick_drawn_row page-sizes "page_size:6"
until_doc '.spreads[0].pages[0].bounds | map(. * 1000 | round) == [0, 0, 595276, 841890]' ||
  fail "the drawn row A4 left the page at $(app document.inspect | jq -c '.spreads[0].pages[0].bounds')"
ok "the page-size list's A4, clicked where the screen shows it, makes the page A4"
quit
