#!/usr/bin/env bash
# What a designer meets in the desktop, with real X input: the out port of a
# selected text frame is drawn where a click takes it, and a click on the
# drawn square threads the frame.
#   designer_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch designer

# --- threading from the drawn out port ----------------------------------------
app file.new '{}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 272, 272], "content": "text", "text": "Hello"}' | jq -r '.id')
app selection.set "{\"ids\": [$frame]}" >/dev/null
sleep 0.5
app --method ui.inspect >"$t/ui.json"
# The out port's place by the threading tool's geometry: on the right edge,
# 12 screen points above the bottom-right corner (the first spread stands
# at the canvas origin).
read -r px py < <(jq -r '((.canvasRect[0] + (272 - .view.origin[0]) * .view.zoom) | round | tostring) + " " +
  ((.canvasRect[1] + (272 - .view.origin[1]) * .view.zoom - 12) | round | tostring)' "$t/ui.json")
shot ports
# The white port square is drawn there: white at its centre, its layer
# coloured border about 4 points to its right.
centre=$(convert "$out/ports.png" -crop "3x3+$((px - 1))+$((py - 1))" -colorspace gray -format '%[fx:mean]' info:)
awk -v c="$centre" 'BEGIN { exit !(c > 0.9) }' || fail "no white port square at the out port ($px, $py): mean grey $centre"
border=$(convert "$out/ports.png" -crop "4x1+$((px + 3))+$py" -format '%[fx:mean.b - mean.r]' info:)
awk -v b="$border" 'BEGIN { exit !(b > 0.1) }' || fail "no blue border right of the out port ($px, $py): blue less red $border"
ok "the out port is drawn where the threading tool takes it ($px, $py)"
find_window
xdotool mousemove --window "$wid" "$px" "$py" sleep 0.3 click 1
sleep 0.5
# Then an empty place of the page: a new frame threaded after the first.
read -r ex ey < <(jq -r '((.canvasRect[0] + (150 - .view.origin[0]) * .view.zoom) | round | tostring) + " " +
  ((.canvasRect[1] + (500 - .view.origin[1]) * .view.zoom) | round | tostring)' "$t/ui.json")
xdotool mousemove --window "$wid" "$ex" "$ey" sleep 0.3 click 1
sleep 0.8
frames=$(app document.inspect | jq '[.stories[] | select(.frames | index('"$frame"'))][0].frames | length')
[ "$frames" = 2 ] || fail "a click on the drawn out port and one on the page left the story in $frames frame(s)"
shot threaded
ok "a real click on the drawn out port, then on the page, threads a second frame"

quit
