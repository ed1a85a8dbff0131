#!/usr/bin/env bash
# The contextual task bar end to end, under the test X server, driven with
# real X input: a button held down on the canvas hides the bar until it is
# let go, and a split window shows a bar in each pane, each one bar high
# (measured in the screenshot). Screenshots are left in OUT-FOLDER.
#   task_bar_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch task_bar

# A 200-point frame, selected, in the normal mode (the preview mode, the
# first one, shows the pages alone) at 100 %.
app file.new '{}' >/dev/null
app view.screenMode '{"mode": "normal"}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 272, 272]}' | jq -r '.id')
app selection.set "{\"ids\": [$frame]}" >/dev/null
until_ui '.widgets.tb_grip and .widgets.tb_more' ||
  fail "no task bar for the selected frame: $(jq -c '.widgets | keys' "$t/now.json")"

# --- a button held on the canvas -----------------------------------------------------
# Pressed on the selected frame's middle and held there, not moved: the
# selection stays, the bar goes until the release.
read -r px py < <(jq -r '((.canvasRect[0] + (172 - .view.origin[0]) * .view.zoom) | floor | tostring) + " " +
  ((.canvasRect[1] + (172 - .view.origin[1]) * .view.zoom) | floor | tostring)' "$t/now.json")
xdotool mousemove --window "$wid" "$px" "$py" sleep 0.3 mousedown 1
until_ui '.widgets.tb_grip == null' || {
  xdotool mouseup 1
  fail "the task bar stays while a button is held on the canvas: $(jq -c '.widgets | {tb_grip, tb_more}' "$t/now.json")"
}
shot held
xdotool mouseup 1
until_ui '.widgets.tb_grip and .widgets.tb_more' || fail "the task bar did not come back at the release"
[ "$(app document.history | jq -c '.undo')" = '["Create Frame"]' ] ||
  fail "the press moved something: $(app document.history | jq -c '.undo')"
ok "a button held on the canvas hides the task bar until its release"

# --- the split window ----------------------------------------------------------------
# bar_height NAME FILE: the height in pixels of the bar fill beside the named
# widget (its More Options button), in the screenshot FILE: the run of
# rows of the colour found 3 pixels right of the button's middle.
bar_height() {
  local x y
  read -r x y < <(jq -r --arg n "$1" '.widgets[$n] | "\((.[0] + .[2] + 3) | floor) \((.[1] + .[3] / 2) | floor)"' \
    "$t/now.json")
  convert "$2" -crop "1x161+$x+$((y - 80))" +repage txt:- |
    awk -F'  +' 'NR > 1 { split($1, p, "[,:]"); colour[p[2]] = $2 }
      END { c = colour[80]; n = 1
        for (k = 79; k >= 0 && colour[k] == c; k--) n++
        for (k = 81; k <= 160 && colour[k] == c; k++) n++
        print n }'
}
app window.split '{"on": true}' >/dev/null
until_ui '.widgets.tb_more and .widgets.second_tb_more' ||
  fail "the split window does not show a bar in each pane: $(jq -c '[.widgets | keys[] | select(test("tb_"))]' "$t/now.json")"
# A new bar is placed with last frame's width and settles in the frames
# after: until two inspections in a row (two frames) find both where they
# were.
bars='[.widgets.tb_more, .widgets.second_tb_more]'
for _ in $(seq 1 100); do
  before=$(jq -c "$bars" "$t/now.json")
  app --method ui.inspect >"$t/now.json"
  [ "$(jq -c "$bars" "$t/now.json")" = "$before" ] && break
done
# The left pane has the keyboard: the canvas rectangle is its own.
jq -e '(.canvasRect[0] + .canvasRect[2]) as $edge | .widgets.tb_more[0] + .widgets.tb_more[2] < $edge and
  .widgets.second_tb_grip[0] > $edge and .widgets.tb_more[1] == .widgets.second_tb_more[1]' "$t/now.json" >/dev/null ||
  fail "the bars do not stand one in each pane: $(jq -c '{canvasRect, tb: .widgets.tb_more, second: .widgets.second_tb_more}' "$t/now.json")"
shot split
for name in tb_more second_tb_more; do
  h=$(bar_height "$name" "$out/split.png")
  ((h >= 30 && h <= 36)) || fail "the bar of $name is $h pixels high, not one bar's 36"
done
ok "a split window shows a task bar in each pane, each one bar high"

quit
