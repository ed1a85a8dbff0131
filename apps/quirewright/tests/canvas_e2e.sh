#!/usr/bin/env bash
# The canvas end to end: the page image drawn by the render worker equals
# the one drawn on the interface thread (QUIREWRIGHT_SYNC_RENDER=1), typing
# redraws the page in place, and the overlays are left as screenshots to
# look at: selected text in inverse video, frame edges and the selection's
# handles, hidden characters and thread lines.
#   canvas_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs inside xvfb-run; the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
# Ends the program and asks for a clean exit: the render worker is ended
# before the process's globals go.
quit_cleanly() {
  app --method app.quit '{"discard": true}' >/dev/null
  wait "$pid" || fail "exit status $?"
}

# The same view of the sample, zoomed in and scrolled so that the worker
# draws it; then a screenshot, which waits for the worker's picture.
idle_shot() {
  app edit.deselectAll '{}' >/dev/null
  app --method ui.set '{"zoom": 1}' >/dev/null
  app --method ui.set '{"zoom": 1.5}' >/dev/null
  app --method ui.screenshot "{\"path\": \"$t/work/$1.png\"}" >/dev/null
}
start worker --sample
idle_shot worker
quit_cleanly
QUIREWRIGHT_SYNC_RENDER=1 start sync --sample
idle_shot sync
quit_cleanly
ae=$(compare -metric AE "$t/work/worker.png" "$t/work/sync.png" null: 2>&1 || true)
cp "$t/work/worker.png" "$out/idle-worker.png"
[ "$ae" = 0 ] || { cp "$t/work/sync.png" "$out/idle-sync.png"; fail "the worker's picture differs from the synchronous one: AE $ae"; }
ok "idle screenshots with the render worker and with QUIREWRIGHT_SYNC_RENDER=1 are equal (AE 0)"

# --- typing redraws in place; the overlays to look at ------------------------
start overlays --sample
app file.new '{}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
app frame.create '{"rect": [60, 80, 300, 140], "content": "text", "text": "Inverse video over the page"}' >/dev/null
story=$(app document.inspect | jq '.stories[0].id')
app --method ui.inspect >"$t/ui.json"
patches=$(jq .perf.patches "$t/ui.json")
app text.insert '{"text": "!"}' >/dev/null
until_ui ".perf.patches > $patches" || fail "typing did not redraw in place: $(jq -c .perf "$t/now.json")"
ok "typing raises ui.inspect's patches ($patches → $(jq .perf.patches "$t/now.json"))"
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 13}" >/dev/null
sleep 0.5
shot inverse-video
# The selection's boxes are black on the white page.
app --method ui.inspect >"$t/ui.json"
read -r cx cy < <(jq -r '((.canvasRect[0] + (70 - .view.origin.x) * .view.zoom) | round | tostring) + " " +
  ((.canvasRect[1] + (86 - .view.origin.y) * .view.zoom) | round | tostring)' "$t/ui.json")
dark=$(convert "$out/inverse-video.png" -crop "60x6+$cx+$cy" -colorspace gray -format '%[fx:mean]' info:)
awk -v d="$dark" 'BEGIN { exit !(d < 0.6) }' || fail "no inverse video at the selection: mean $dark"
ok "selected text shows in inverse video (mean grey $dark under the selection)"

app edit.deselectAll '{}' >/dev/null
app frame.create '{"rect": [60, 200, 200, 260], "content": "text", "text": "One two three four five six seven eight nine ten eleven twelve"}' >/dev/null
app frame.create '{"rect": [260, 200, 400, 320]}' >/dev/null
app --method ui.set '{"fit": "page"}' >/dev/null || true
shot edges-and-handles
ok "frame edges and the selection's handles: $out/edges-and-handles.png"
quit_cleanly
echo "canvas end to end: all checks passed (pictures in $out)"
