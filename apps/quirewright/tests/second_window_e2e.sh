#!/usr/bin/env bash
# The second document window and the clipboard end to end, under the test X
# server with openbox: "window.newWindow" opens a second native window that
# wmctrl lists by its title; a real click in it selects as "selection.set"
# does and gives its view the keyboard, so Ctrl+= zooms it alone; wmctrl's
# close shuts it and the main window goes on working; a copy made in the
# program with Ctrl+C reaches the X clipboard (read back with xclip). The
# two windows take the process's one choice of the system's fonts.
# Screenshots of both windows are left in OUT-FOLDER.
#   second_window_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch second_window

# The document without its identities.
shape() { app document.inspect | jq -S 'del(.. | .id?, .uid?, .generation?, .path?, .title?)'; }
# Waits until the document takes the shape given, as long as until_holds
# waits: each look asks the program, so a busy one is given the time it
# takes (a count of 5 s ran out under a full run's load).
until_shape() { until_holds ". == $1" shape; }
# The centre of spread point X Y in the second window, from its canvas
# rectangle and view in ui.inspect.
second_point() {
  app --method ui.inspect >"$t/ui.json"
  jq -r --argjson x "$1" --argjson y "$2" '.secondWindow |
    "\((.canvasRect[0] + ($x - .view.origin[0]) * .view.zoom) | round) \((.canvasRect[1] + ($y - .view.origin[1]) * .view.zoom) | round)"' \
    "$t/ui.json"
}

app file.new '{}' >/dev/null
a=$(app frame.create '{"rect": [72, 72, 272, 172], "content": "text", "text": "First frame"}' | jq -r '.id')
b=$(app frame.create '{"rect": [300, 300, 500, 400], "content": "text", "text": "Copied words"}' | jq -r '.id')
app selection.set "{\"ids\": [$a]}" >/dev/null

# --- the second window opens ------------------------------------------------------------
app window.newWindow '{"on": true}' >/dev/null
until_ui '.secondWindow.canvasRect != null' || fail "no second window in ui.inspect: $(jq -c .secondWindow "$t/now.json")"
title=$(jq -r '.secondWindow.title' "$t/now.json")
[[ "$title" == *" — 2" ]] || fail "the second window's title is $title"
size=$(jq -c '.secondWindow.window' "$t/now.json")
[ "$size" = "[960,720]" ] || fail "the second window opened at $size, not 960 × 720"
# xdotool reads the name in the locale's encoding, which may not hold the
# dash: the pattern takes any character there.
wid2=$(xdotool search --sync --name "^$(printf '%s' "$title" | LC_ALL=C sed 's/[^ -~]\{1,\}/.*/g')\$" | head -1)
[ -n "$wid2" ] || fail "xdotool finds no window named $title"
for _ in $(seq 1 50); do wmctrl -l | grep -qF " $title" && break; sleep 0.1; done
wmctrl -l | grep -qF " $title" || fail "wmctrl does not list $title: $(wmctrl -l)"
[ "$wid2" != "$wid" ] || fail "the second window is the main one"
ok "window.newWindow opens a second X window, listed by wmctrl as \"$title\""
# Both windows carry their titles, the em dash too, in the names the window
# manager reads (WM_NAME had "â€”" for it, and _NET_WM_NAME was missing).
for named in "$wid Omvex Rodove" "$wid2 $title"; do
  for property in WM_NAME _NET_WM_NAME; do
    line=$(LC_ALL=C.UTF-8 xprop -id "${named%% *}" "$property")
    [ "$(printf '%s' "$line" | sed -n 's/^[^=]* = "\(.*\)"$/\1/p')" = "${named#* }" ] ||
      fail "window ${named%% *} is not named \"${named#* }\": $line"
  done
done
ok "xprop reads WM_NAME and _NET_WM_NAME of both windows as \"Omvex Rodove\" and \"$title\""

# The second window takes the process's one choice of the system's fonts:
# once the font scan has ended (the log says the choice was made), both
# windows draw a while, and the choice stays made once.
log=$QUIREWRIGHT_CONFIG_DIR/logs/quirewright.log
chosen() { grep -c "interface fonts: .* system fallback fonts chosen" "$log" || true; }
# Each look waits for the program's answer first: the scan of a loaded
# machine's fonts takes as long as the program is slowed, not a count of
# seconds.
chosen_after_a_frame() { app --method ui.inspect >/dev/null && chosen; }
until_holds '. > 0' chosen_after_a_frame || fail "the log never says the system fonts were chosen: $(tail -5 "$log")"
# Frames of both windows after the scan: the second window's fonts, made
# before the scan ended, are set up again within 250 ms of it.
for _ in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid2" 100 $((100 + RANDOM % 50)) sleep 0.2 mousemove --window "$wid" 100 100 sleep 0.2
done
[ "$(chosen)" = 1 ] || fail "two windows chose the system fonts $(chosen) times: $(grep "fallback fonts chosen" "$log")"
ok "two windows take one choice of the system's fonts, made once: $(grep -o "[0-9]* system fallback fonts chosen" "$log")"

# --- a real click in it ------------------------------------------------------------------
app selection.set "{\"ids\": [$b]}" >/dev/null
by_request=$(shape)
app selection.set "{\"ids\": [$a]}" >/dev/null
zoom_main=$(app --method ui.inspect | jq '.view.zoom')
read -r x y < <(second_point 400 350)
# shellcheck disable=SC2086
xdotool mousemove --window "$wid2" $x $y sleep 0.2 click 1
until_ui '.secondWindow.focused == true' || fail "the press did not give the second view the focus"
until_shape "$by_request" ||
  fail "a click in the second window and selection.set differ: $(diff <(shape) <(echo "$by_request") | head -20)"
ok "a real click on a frame in the second window selects it as selection.set does"
import -window "$wid2" "$out/second-window.png"
shot main-with-second-window

# The keyboard goes to the view pressed last: its zoom changes alone.
zoom_second=$(app --method ui.inspect | jq '.secondWindow.view.zoom')
xdotool key ctrl+equal
until_ui ".secondWindow.view.zoom > $zoom_second" ||
  fail "Ctrl+= in the second window left its zoom at $(jq -c .secondWindow.view "$t/now.json")"
ok "Ctrl+= in the second window zooms its view ($zoom_second → $(jq '.secondWindow.view.zoom' "$t/now.json"))"

# --- closed by the window manager ------------------------------------------------------
wmctrl -c "$title"
until_ui '.secondWindow == null' || fail "wmctrl -c left the second window open: $(jq -c .secondWindow "$t/now.json")"
for _ in $(seq 1 50); do wmctrl -l | grep -qF " $title" || break; sleep 0.1; done
! wmctrl -l | grep -qF " $title" || fail "the window is still listed after wmctrl -c: $(wmctrl -l)"
[ "$(app --method ui.inspect | jq '.view.zoom')" = "$zoom_main" ] || fail "the main view's zoom changed"
# The main window still takes real input: a click on the first frame selects it.
app --method ui.inspect >"$t/ui.json"
read -r mx my < <(jq -r '"\((.canvasRect[0] + (172 - .view.origin[0]) * .view.zoom) | round) \((.canvasRect[1] + (122 - .view.origin[1]) * .view.zoom) | round)"' "$t/ui.json")
app selection.set "{\"ids\": [$a]}" >/dev/null
first_selected=$(shape)
app selection.set "{\"ids\": [$b]}" >/dev/null
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $mx $my sleep 0.2 click 1
until_shape "$first_selected" || fail "after the close a click in the main window did not select the first frame"
shot main-after-close
# And the action opens it again.
app window.newWindow '{"on": true}' >/dev/null
until_ui '.secondWindow.canvasRect != null' || fail "window.newWindow did not open the window again"
app window.newWindow '{"on": false}' >/dev/null
until_ui '.secondWindow == null' || fail "window.newWindow off left the window open"
ok "wmctrl -c closes the second window; the main window goes on taking real clicks; it opens again"

# --- the clipboard -----------------------------------------------------------------------
story=$(app document.inspect | jq '[.stories[] | select(.preview == "Copied words")][0].id')
app tool.select '{"tool": "type"}' >/dev/null
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 6}" >/dev/null
xdotool windowactivate --sync "$wid"
xdotool key ctrl+c
# The copy is made in the frame that takes the key: once the program has
# answered two requests since, the clipboard is its own. Then the X
# server's transfer, looked at as long as until_holds waits.
app --method ui.inspect >/dev/null
app --method ui.inspect >/dev/null
clipboard() { xclip -o -selection clipboard 2>/dev/null | jq -Rs . || echo '""'; }
until_holds '. == "Copied"' clipboard || fail "the X clipboard holds $(cat "$t/held.json") after Ctrl+C"
got=$(jq -r . "$t/held.json")
ok "Ctrl+C on selected text puts it on the X clipboard (xclip reads \"$got\")"
quit
