#!/usr/bin/env bash
# The shared popup bodies end to end, under the test X server: the status
# bar's page list opened and a page picked with real X input brings the
# same view as the control request that goes to that page; a swatch picked
# from the Properties panel's fill chip fills the frame as object.fill does.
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
quit
