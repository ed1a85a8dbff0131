#!/usr/bin/env bash
# Panels under a designer's pointer on a laptop's screen (1280 × 800 or
# 1366 × 768), with real X input: the Properties panel's character fields
# stay where they are while the pointer is over the panel, whatever size
# the text takes, and take the form the size asks for once it has left; a
# click on a place of a panel that is no control leaves the keys typed
# next out of the story; the first panel floated leaves Properties, its
# tab and the panel icons where they were; a floating panel moves by its
# grip and by the arrow keys once the grip has the focus; every panel
# floated stands within the screen with its controls high and wide enough
# to use, and moves so.
#   steady_panels_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
read -r screen_w screen_h < <(xwininfo -root | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd ' ')
launch steady

key() { xdotool key --window "$wid" "$@"; sleep 0.3; }
rect() { app --method ui.inspect | jq -c --arg n "$1" '.widgets[$n] // null | if . == null then null else map(floor) end'; }
until_ui() {
  for _ in $(seq 1 50); do
    app --method ui.inspect >"$t/now.json"
    jq -e "$1" "$t/now.json" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# --- the character fields stay under the pointer ----------------------------------
# At 12 pt the automatic leading "(14.4 pt)" stands the fields in one
# column; at 20 pt they would stand in two. Set while the pointer rests on
# the panel, the size field stays where it was until the pointer leaves.
app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 400, 300], "content": "text", "text": "A heading over a story of a few words"}' | jq -r '.id')
story=$(app document.inspect | jq -r '.spreads[0].items[0].story')
text() { app story.get "{\"story\": $story}" | jq -r '.text'; }
app --method ui.tool.select '{"tool": "type"}' >/dev/null
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 9}" >/dev/null
app --method ui.set '{"panel": "properties"}' >/dev/null
wait_for csize
before=$(rect csize)
xdotool mousemove --window "$wid" $(widget csize) sleep 0.3
for size in 20 12 20; do
  app type.char "{\"attrs\": {\"size\": $size}}" >/dev/null
  sleep 0.4
  [ "$(rect csize)" = "$before" ] || fail "set at $size pt with the pointer over it, the size field moved from $before to $(rect csize)"
done
shot character-held
xdotool mousemove --window "$wid" 400 400 sleep 0.5
until_ui ".widgets.csize | map(floor) | tostring != \"$before\"" ||
  fail "at 20 pt the character fields kept their one column once the pointer left"
ok "the character fields stay where they are while the pointer is over the panel, and take two columns at 20 pt once it leaves"

# --- a click on no control keeps the keys out of the story ------------------------
# The whole story selected, a click on the leading's icon, which is no
# control, and "10" and Return typed: the story keeps its text.
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 37}" >/dev/null
whole=$(text)
at=$(widget cleadauto)
[ -n "$at" ] || fail "no automatic leading field"
read -r x y <<<"$at"
xdotool mousemove --window "$wid" $((x - 60)) "$y" sleep 0.3 click 1
sleep 0.5
xdotool type --window "$wid" --delay 40 10
key Return
[ "$(text)" = "$whole" ] || fail "\"10\" and Return typed after a click on the leading's icon reached the story: $(text | head -c 60)"
click "canvas"
ok "keys typed after a click on a panel's icon, which is no control, leave the story alone"

# --- a floating panel moves by its grip and its arrow keys ------------------------
app edit.deselectAll '{}' >/dev/null
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app selection.set "{\"ids\": [$frame]}" >/dev/null
app window.panel '{"panel": "swatches"}' >/dev/null
wait_for flyfloat
wait_for x
# The first panel floated turns the dock column into a docked layout: it
# keeps the column's width, its header strip, tab strip and body margins,
# and the icon column's width and icons, so Properties and the icons stay
# where they were under the pointer.
first_icon() {
  app --method ui.inspect |
    jq -c '[.widgets | to_entries[] | select(.key | startswith("icon_")) | .value | map(floor)] | sort_by(.[1]) | .[0]'
}
# near A B: whether two rectangles are the same within a pixel.
near() { jq -e -n --argjson a "$1" --argjson b "$2" '[range(4)] | all(($a[.] - $b[.]) | fabs <= 1)' >/dev/null; }
column=$(rect docktab_properties) field=$(rect x) icon=$(first_icon) menu=$(rect dock-menu)
declare -A tabs
for tab in properties pages layers; do tabs[$tab]=$(rect "docktab_$tab"); done
click flyfloat
until_ui '.widgets["dock.grip.swatches"] != null' || fail "the Swatches panel did not float"
edge=$(rect dock.edge)
[ "$(jq -r '.[0]' <<<"$edge")" = "$(jq -r '.[0]' <<<"$column")" ] ||
  fail "floating the first panel moved the dock's left edge from $column to $edge"
near "$field" "$(rect x)" || fail "floating the first panel moved Properties' X field from $field to $(rect x)"
near "$icon" "$(first_icon)" || fail "floating the first panel moved the first panel icon from $icon to $(first_icon)"
# The tabs and the menu button stay under the pointer too: the docked
# group's tabs were narrower, from 2 points right of the dock's edge, and it
# had no menu button.
for tab in properties pages layers; do
  near "${tabs[$tab]}" "$(rect "dock.tab.$tab")" ||
    fail "floating the first panel moved the $tab tab from ${tabs[$tab]} to $(rect "dock.tab.$tab")"
done
[ "$(rect dock-menu)" != null ] && near "$menu" "$(rect dock-menu)" ||
  fail "floating the first panel moved the dock's menu button from $menu to $(rect dock-menu)"
shot first-floated
# The docked tabs answer as the column's did: a click shows the panel, the
# menu button and a right click open its menu.
click dock.tab.pages
until_ui '.widgets["dock.body.pages"] != null' || fail "a click on the docked Pages tab did not show Pages"
click dock-menu
until_ui '.widgets["panel_menu.float"] != null' || fail "the menu button opened no panel menu over Pages"
shot dock-menu-pages
key Escape
click dock.tab.properties 3
until_ui '.widgets["dock.tab_menu.float"] != null' || fail "a right click on the docked Properties tab opened no menu"
key Escape
click dock.tab.properties
until_ui '.widgets["dock.body.properties"] != null' || fail "a click on the docked Properties tab did not show Properties"
# Dragged out over the page, a tab floats; moved back, it takes its place.
read -r lx ly < <(widget dock.tab.layers)
xdotool mousemove --window "$wid" "$lx" "$ly" sleep 0.2 mousedown 1 sleep 0.2 \
  mousemove --window "$wid" $((lx - 200)) $((ly + 100)) sleep 0.1 mousemove --window "$wid" $((lx - 500)) $((ly + 250)) \
  sleep 0.3 mouseup 1
until_ui '.widgets["dock.grip.layers"] != null' || fail "the docked Layers tab dragged over the page did not float"
app window.panel.move '{"panel": "layers", "anchor": "properties", "zone": "tab"}' >/dev/null
until_ui '.widgets["dock.grip.layers"] == null and .widgets["dock.tab.layers"] != null' || fail "Layers did not dock back"
near "${tabs[layers]}" "$(rect dock.tab.layers)" || fail "Layers docked back at $(rect dock.tab.layers), not ${tabs[layers]}"
click dock.tab.properties
app edit.deselectAll '{}' >/dev/null
# moves_by_grip PANEL: the floating panel dragged by its grip 40 left and
# 20 down moves so; then Right, Right and Down with the grip focused move it
# 8 points a key, and Ctrl+Left not at all.
origin() { app --method ui.inspect | jq -r --arg p "$1" '.widgets["dock.body." + $p] | "\(.[0] | round) \(.[1] | round)"'; }
moves_by_grip() {
  local x0 y0 x1 y1 x2 y2 x3 y3 gx gy
  read -r x0 y0 < <(origin "$1")
  read -r gx gy < <(widget "dock.grip.$1")
  xdotool mousemove --window "$wid" "$gx" "$gy" sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove --window "$wid" $((gx - 20)) $((gy + 10)) sleep 0.1 mousemove --window "$wid" $((gx - 40)) $((gy + 20)) sleep 0.2 mouseup 1
  sleep 0.5
  read -r x1 y1 < <(origin "$1")
  ((x1 == x0 - 40 && y1 == y0 + 20)) || fail "$1: dragged by its grip 40 left and 20 down, the panel moved from $x0,$y0 to $x1,$y1"
  key Right
  key Right
  key Down
  read -r x2 y2 < <(origin "$1")
  ((x2 == x1 + 16 && y2 == y1 + 8)) || fail "$1: Right, Right and Down on its grip moved the panel from $x1,$y1 to $x2,$y2"
  key ctrl+Left
  read -r x3 y3 < <(origin "$1")
  ((x3 == x2 && y3 == y2)) || fail "$1: Ctrl+Left on its grip moved the panel from $x2,$y2 to $x3,$y3"
}
moves_by_grip swatches
shot swatches-moved
ok "the first panel floated leaves the dock its width and Properties, its tabs, its menu button and the icons where they were; a floating panel moves by its grip, then 8 points an arrow key with the grip focused, and not with Ctrl"
click dock.close.swatches

# --- Swatches docked narrow -------------------------------------------------------
# Split left of Properties, the Swatches panel is half the dock wide: each
# swatch's name ends before its lock and its colour type, and the Tint
# field keeps its width inside the panel.
app window.panel.move '{"panel": "swatches", "anchor": "properties", "zone": "left"}' >/dev/null
until_ui '.widgets["dock.body.swatches"] != null and .widgets["swatches_tint"] != null' || fail "Swatches did not dock left of Properties"
sleep 0.5
app --method ui.inspect >"$t/now.json"
over=$(jq -r '.widgets as $w | $w | keys[] | select(startswith("swatch_name:")) | ltrimstr("swatch_name:") as $s
    | $w["swatch_name:" + $s] as $n
    | [$w["swatch_lock:" + $s], $w["swatch_kind:" + $s]] | map(select(. != null and $n[0] + $n[2] > .[0] + 0.5))
    | select(length > 0) | $s' "$t/now.json")
[ -z "$over" ] || { shot swatches-narrow; fail "docked narrow, swatch names run over their lock or colour type: $over"; }
jq -e '.widgets["dock.body.swatches"] as $b | .widgets["swatches_tint"] as $f
    | $f[2] >= 40 and $f[0] >= $b[0] and $f[0] + $f[2] <= $b[0] + $b[2] + 0.5' "$t/now.json" >/dev/null ||
  { shot swatches-narrow; fail "docked narrow, the Tint field is cut: $(jq -c '.widgets.swatches_tint' "$t/now.json") in $(jq -c '.widgets["dock.body.swatches"]' "$t/now.json")"; }
shot swatches-narrow
app window.panel.close '{"panel": "swatches"}' >/dev/null
until_ui '.widgets["dock.body.swatches"] == null' || fail "the docked Swatches panel did not close"
ok "Swatches docked narrow keeps its names clear of the lock and colour type, and the Tint field whole"

# --- every panel floated stands whole within the screen ---------------------------
# Each panel floated opens within the screen, its footer's buttons and its
# fields high and wide enough to press (or in its body's scroll area).
app --method ui.inspect | jq -r '.widgets | keys[] | select(startswith("icon_")) | ltrimstr("icon_")' >"$t/panels"
[ -s "$t/panels" ] || fail "no panel icons"
while read -r panel; do
  app window.panel.float "{\"panel\": \"$panel\", \"x\": 300, \"y\": 120}" >/dev/null
  until_ui ".widgets[\"dock.body.$panel\"] != null" || fail "$panel did not float"
  sleep 0.6
  app --method ui.inspect >"$t/now.json"
  jq -e --arg p "$panel" '.widgets["dock.body." + $p] as $b | $b[0] >= 0 and $b[1] >= 0 and
      $b[0] + $b[2] <= .window[0] + 1 and $b[1] + $b[3] <= .window[1] + 1' "$t/now.json" >/dev/null ||
    fail "$panel floated at $(jq -c --arg p "$panel" '.widgets["dock.body." + $p]' "$t/now.json") in a $(jq -c .window "$t/now.json") window"
  # Every control drawn inside the body, its footer's buttons among them,
  # is at least 4 points high and wide where it shows, unless its body
  # takes the whole screen's height and scrolls.
  thin=$(thin_controls "dock.body.$panel")
  [ -z "$thin" ] || fills_the_screen "dock.body.$panel" || { shot "thin-$panel"; fail "$panel floated shows controls without room: $thin"; }
  shot "floated-$panel"
  moves_by_grip "$panel"
  app window.panel.close "{\"panel\": \"$panel\"}" >/dev/null
  until_ui ".widgets[\"dock.body.$panel\"] == null" || fail "$panel did not close"
done <"$t/panels"
ok "every panel floated opens within the ${screen_w}x$screen_h screen with its controls high and wide enough to use, and moves by its grip and the arrow keys"
quit
