#!/usr/bin/env bash
# The program on a laptop's screen (the X server's screen, 1280 × 800 or
# 1366 × 768), with real X input: the window opens inside the screen with
# its frame, and a size asked for later is kept inside it; the icon
# column's panels open at their height, and again when reopened, each
# with its controls high and wide enough to use; a drag on
# the Colour panel's slider or on a number field scrubbed with the pointer
# leaves the keys with nobody, not with the story; the first click after a
# menu closed by Escape reaches the control it is aimed at; the first
# click on a second panel's icon opens that panel; the status bar's page
# box takes a typed page number; in a window the window manager made
# smaller, maximized and gave its size back, the panels open from the icon
# column; a floating panel resized by a drag opens again at that size.
#   small_screen_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
read -r screen_w screen_h < <(xwininfo -root | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd ' ')
launch small --sample

key() { xdotool key --window "$wid" "$@"; sleep 0.3; }
story() { app story.get '{"story": 38}' | jq -r '.text'; }
# The window's frame, as the window manager draws it round the window:
# its outer left, top, right and bottom on the screen.
outer_box() {
  window_origin
  local extents size
  extents=$(xprop -id "$(xdotool search --name '^Omvex Rodove$' | head -1)" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r el er et eb <<<"${extents:-0,0,0,0}"
  read -r ww wh < <(xwininfo -id "$wid" | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd ' ')
  echo "$((wx - el)) $((wy - et)) $((wx + ww + er)) $((wy + wh + eb))"
}
inside_screen() {
  local l top r b
  read -r l top r b < <(outer_box)
  ((l >= 0 && top >= 0 && r <= screen_w && b <= screen_h)) ||
    fail "$1: the window and its frame stand at $l,$top to $r,$b on a ${screen_w}x$screen_h screen"
}

# --- the window fits its screen ---------------------------------------------------
for _ in $(seq 1 50); do
  read -r l top r b < <(outer_box)
  ((l >= 0 && top >= 0 && r <= screen_w && b <= screen_h)) && break
  sleep 0.1
done
inside_screen "opened"
app --method ui.resize '{"width": 1440, "height": 900}' >/dev/null
sleep 1
inside_screen "asked for 1440x900"
shot window
ok "the window opens, and is resized, within the ${screen_w}x$screen_h screen with its frame"

# --- the icon column's panels open at their height --------------------------------
# In a fresh start the dock shows its column of icons; each panel opened
# from it stands as tall as it needs, and so when it is opened again. A
# document with a table, the caret in its first cell, gives the Table
# panel all its rows.
body_height() { app --method ui.inspect | jq -r --arg p "$1" '.widgets["panel_body:" + $p][3] // 0 | floor'; }
app file.new '{}' >/dev/null
app frame.create '{"rect": [72, 72, 400, 300], "content": "text", "text": "T"}' >/dev/null
app table.insert '{"rows": 3, "cols": 2}' >/dev/null
app table.get '{}' >/dev/null || fail "the caret is not in the table"
for panel in table dataMerge character links; do
  # The sample's pictures fill the Links panel.
  [ "$panel" != links ] || app file.activate '{"index": 0}' >/dev/null
  icon=icon_$panel
  wait_for "$icon"
  heights=()
  for round in 1 2; do
    click "$icon"
    until_ui ".widgets[\"panel_body:$panel\"] != null" || fail "$panel did not open from its icon"
    sleep 0.5
    heights+=("$(body_height "$panel")")
    shot "flyout-$panel-$round"
    click "$icon"
    until_ui ".widgets[\"panel_body:$panel\"] == null" || key Escape
  done
  ((heights[0] >= 60)) || fail "$panel opens $((heights[0])) points tall from its icon"
  ((heights[1] == heights[0])) || fail "$panel opens ${heights[0]} points tall, then ${heights[1]}"
done
ok "Table, Data Merge, Character and Links open from the icon column at their height, again when reopened"

# Every panel opened from its icon, in English and in the languages whose
# labels run longest: icon_panels_e2e.sh, a test a language.

# With the control bar on, the icon column is shorter by the bar's height:
# every icon still stands whole in it, none scrolled out of reach (at
# 1366 x 768 the Data Merge icon was 0 points high under the window's foot).
xdotool key --window "$wid" ctrl+alt+6
until_ui '.ui.controlBar == true' || fail "Ctrl+Alt+6 did not show the control bar"
sleep 0.5
app --method ui.inspect >"$t/now.json"
cut_icons=$(jq -r '.window[1] as $h | .notShown as $hidden | .widgets | to_entries[] | .key as $k
    | select(($k | startswith("icon_")) and ((($hidden // []) | index($k)) != null or .value[3] < 12 or .value[1] + .value[3] > $h))
    | "\($k) \(.value | map(floor))"' "$t/now.json")
[ -z "$cut_icons" ] || { shot icons-control-bar; fail "with the control bar, icons cut or out of the column: $cut_icons"; }
click icon_dataMerge
until_ui '.ui.openPanel == "dataMerge"' || fail "a click on the Data Merge icon with the control bar opened $(jq -c .ui.openPanel "$t/now.json")"
key Escape
app --method ui.set '{"panel": null}' >/dev/null
xdotool key --window "$wid" ctrl+alt+6
until_ui '.ui.controlBar == false' || fail "Ctrl+Alt+6 did not hide the control bar"
ok "with the control bar on, every panel icon stands whole in the column and opens by a click"

app file.activate '{"index": 0}' >/dev/null

# --- a second panel's icon opens with the first panel open ------------------------
click icon_table
until_ui '.widgets["panel_body:table"] != null' || fail "the Table panel did not open"
click icon_links
until_ui '.widgets["panel_body:links"] != null' ||
  fail "the first click on the Links icon with Table open did not open Links: $(jq -c '.openPanel // .panels' "$t/now.json")"
key Escape
ok "the first click on a second panel's icon opens it"

# --- keys after a drag: the story keeps its text ----------------------------------
select_words() {
  app --method ui.tool.select '{"tool": "type"}' >/dev/null
  app text.select '{"story": 38, "anchor": 0, "focus": 5}' >/dev/null
  sleep 0.3
}
drag_across() {
  local x y
  read -r x y < <(widget "$1")
  [ -n "$x" ] || fail "no widget $1 to drag"
  xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove --window "$wid" $((x + 12)) "$y" sleep 0.1 mousemove --window "$wid" $((x + 30)) "$y" sleep 0.2 mouseup 1
  sleep 0.5
}
before=$(story)
select_words
app window.panel '{"panel": "color"}' >/dev/null
wait_for color_strip_C
drag_across color_strip_C
xdotool type --window "$wid" --delay 40 Q
sleep 0.8
[ "$(story)" = "$before" ] || fail "Q typed after a drag on the C slider went into the story: $(story | head -c 60)"
select_words
wait_for color_value_Y
drag_across color_value_Y
xdotool type --window "$wid" --delay 40 R
sleep 0.8
[ "$(story)" = "$before" ] || fail "R typed after scrubbing Y went into the story: $(story | head -c 60)"
shot after-drags
ok "keys typed after a drag on a slider or a scrubbed number field leave the story alone"

# --- the first click after a menu closed by Escape --------------------------------
select_words
click "menu:Window"
wait_for "menu:Window/Type & Tables"
xdotool mousemove --window "$wid" $(widget "menu:Window/Type & Tables") sleep 0.6
key Escape
key Escape
click app_search
xdotool type --window "$wid" --delay 40 Tabs
sleep 0.8
[ "$(story)" = "$before" ] || fail "\"Tabs\" typed after the click went into the story: $(story | head -c 60)"
until_ui '.widgetValues["quickApply:query"] == "Tabs"' ||
  fail "the search field did not take \"Tabs\": $(jq -c '.widgetValues["quickApply:query"]' "$t/now.json")"
shot after-menu
key Escape
ok "the first click after a menu closed by Escape reaches the search field, which takes the typing"

# --- the page box takes a typed number --------------------------------------------
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app --method ui.set '{"page": 1}' >/dev/null
until_ui '.widgetValues.status_page == "1"' || fail "the status bar shows page $(jq -c .widgetValues.status_page "$t/now.json")"
click status_page
xdotool type --window "$wid" --delay 40 3
key Return
until_ui '.widgetValues.status_page == "3"' ||
  fail "\"3\" and Return in the page box left page $(jq -c .widgetValues.status_page "$t/now.json") in view"
ok "\"3\" and Return in the status bar's page box go to page 3"

# --- the window made smaller and larger by the window manager ---------------------
# In a window the window manager made smaller, the icon column scrolls:
# an icon is either where it shows, inside the window, or listed as not
# shown and brought up by the wheel over the column; each of the four
# panels then opens from its icon at its height. So again once the window
# manager has maximized the window, and when it gives it its size back.
shown_icon() {
  app --method ui.inspect >"$t/now.json"
  jq -e --arg n "$1" '(.notShown | index($n)) == null and .widgets[$n] != null' "$t/now.json" >/dev/null
}
icons_inside_window() {
  app --method ui.inspect >"$t/now.json"
  jq -r '.window[1] as $h | .notShown as $hidden | .widgets | to_entries[]
           | .key as $k | select(($k | startswith("icon_")) and ($hidden | index($k)) == null and .value[1] + .value[3] > $h + 1)
           | .key' "$t/now.json"
}
open_from_icons() {
  local panel outside
  outside=$(icons_inside_window)
  [ -z "$outside" ] || fail "$1: icons said to show below the window's foot: $outside"
  for panel in table dataMerge character links; do
    for _ in $(seq 1 20); do
      shown_icon "icon_$panel" && break
      xdotool mousemove --window "$wid" $(widget icon_library) click 5
      sleep 0.2
    done
    shown_icon "icon_$panel" || fail "$1: the $panel icon never shows in the icon column"
    click "icon_$panel"
    until_ui ".ui.openPanel == \"$panel\"" || fail "$1: the click on the $panel icon opened $(jq -c .ui.openPanel "$t/now.json")"
    sleep 0.4
    (($(body_height "$panel") >= 20)) || fail "$1: $panel opens $(body_height "$panel") points tall"
  done
  shot "icons-$1"
  key Escape
  app --method ui.set '{"panel": null}' >/dev/null
}
read -r full_w full_h < <(app --method ui.inspect | jq -r '.window | "\(.[0]) \(.[1])"')
xdotool windowsize "$wid" 1000 620
until_ui '.window == [1000, 620]' || fail "the window manager's size 1000x620 did not reach the window: $(jq -c .window "$t/now.json")"
open_from_icons smaller
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
until_ui '.window[0] > 1000' || fail "the maximized window stays $(jq -c .window "$t/now.json")"
inside_screen "maximized"
open_from_icons maximized
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
xdotool windowsize "$wid" "$full_w" "$full_h"
until_ui ".window == [$full_w, $full_h]" || fail "the window did not come back to ${full_w}x$full_h"
inside_screen "given its size back"
ok "the icon column's panels open from their icons in a window the window manager made smaller, maximized and gave its size back"

# --- a floating panel keeps the size a drag gave it -------------------------------
# The Table panel floated from its flyout and made taller and narrower by
# its corner grip stands at that size when closed and opened again from
# its icon.
click icon_table
until_ui '.ui.openPanel == "table"' || fail "the Table panel did not open"
click flyfloat
until_ui '.widgets["dock.resize.table"] != null' || fail "the Table panel did not float: $(jq -c .ui.floating "$t/now.json")"
body_size() { app --method ui.inspect | jq -r '.widgets["dock.body.table"] | "\(.[2] | floor) \(.[3] | floor)"'; }
read -r w0 h0 < <(body_size)
read -r x y < <(widget dock.resize.table)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 mousedown 1 sleep 0.2 \
  mousemove --window "$wid" $((x - 10)) $((y + 20)) sleep 0.1 mousemove --window "$wid" $((x - 30)) $((y + 60)) sleep 0.2 mouseup 1
sleep 0.5
read -r w1 h1 < <(body_size)
((w1 < w0 && h1 > h0)) || fail "the corner grip's drag left the Table panel ${w0}x$h0, now ${w1}x$h1"
shot table-resized
click dock.close.table
until_ui '.widgets["dock.body.table"] == null' || fail "the Table panel did not close"
click icon_table
until_ui '.widgets["dock.body.table"] != null' || fail "the Table panel did not open again from its icon"
sleep 0.4
[ "$(body_size)" = "$w1 $h1" ] || fail "the Table panel, resized to ${w1}x$h1, opens again at $(body_size | tr ' ' x)"
ok "the Table panel floated and resized by a drag opens again at that size (${w1}x$h1)"
quit
