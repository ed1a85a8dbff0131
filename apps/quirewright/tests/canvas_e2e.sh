#!/usr/bin/env bash
# The canvas end to end: the page image drawn by the render worker equals
# the one drawn on the interface thread (QUIREWRIGHT_SYNC_RENDER=1), typing
# redraws the page in place, and the overlays are left as screenshots to
# look at: selected text under the selection's tint, frame edges and the selection's
# handles, hidden characters and thread lines; a half-opaque square with a
# drop shadow over a spot colour looks alike on the canvas, in ui.render, in
# the command line's PNG and in its PDF rasterised by pdftoppm.
#   canvas_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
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
# draws it; then a screenshot, which waits for the worker's picture, but
# for 4 s at most: a slower worker (the thread checker on a loaded
# machine) leaves the picture of the earlier zoom scaled in the shot. So
# it is taken again until two shots in a row agree.
idle_shot() {
  app edit.deselectAll '{}' >/dev/null
  app --method ui.set '{"zoom": 1}' >/dev/null
  app --method ui.set '{"zoom": 1.5}' >/dev/null
  app --method ui.screenshot "{\"path\": \"$t/work/$1.png\"}" >/dev/null
  for _ in $(seq 1 10); do
    app --method ui.screenshot "{\"path\": \"$t/work/$1-again.png\"}" >/dev/null
    [ "$(compare -metric AE "$t/work/$1.png" "$t/work/$1-again.png" null: 2>&1 || true)" = 0 ] && return 0
    mv "$t/work/$1-again.png" "$t/work/$1.png"
  done
  fail "$1: the screenshots of the idle view kept changing"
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
app frame.create '{"rect": [60, 80, 300, 140], "content": "text", "text": "A selection over the page"}' >/dev/null
story=$(app document.inspect | jq '.stories[0].id')
app --method ui.inspect >"$t/ui.json"
patches=$(jq .perf.patches "$t/ui.json")
app text.insert '{"text": "!"}' >/dev/null
until_ui ".perf.patches > $patches" || fail "typing did not redraw in place: $(jq -c .perf "$t/now.json")"
ok "typing raises ui.inspect's patches ($patches → $(jq .perf.patches "$t/now.json"))"
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 13}" >/dev/null
sleep 0.5
shot selection
# The selection's boxes tint the white page blue, its text showing through.
app --method ui.inspect >"$t/ui.json"
read -r cx cy < <(jq -r '((.canvasRect[0] + (70 - .view.origin[0]) * .view.zoom) | round | tostring) + " " +
  ((.canvasRect[1] + (86 - .view.origin[1]) * .view.zoom) | round | tostring)' "$t/ui.json")
read -r red blue < <(convert "$out/selection.png" -crop "60x6+$cx+$cy" -format '%[fx:mean.r] %[fx:mean.b]\n' info:)
awk -v r="$red" -v b="$blue" 'BEGIN { exit !(b - r > 0.05 && r > 0.2) }' ||
  fail "no selection tint at the selection: mean red $red, blue $blue"
ok "selected text shows under the selection's tint (mean red $red, blue $blue)"

app edit.deselectAll '{}' >/dev/null
app frame.create '{"rect": [60, 200, 200, 260], "content": "text", "text": "One two three four five six seven eight nine ten eleven twelve"}' >/dev/null
app frame.create '{"rect": [260, 200, 400, 320]}' >/dev/null
app --method ui.set '{"fit": "page"}' >/dev/null || true
shot edges-and-handles
ok "frame edges and the selection's handles: $out/edges-and-handles.png"
quit_cleanly

# --- transparency and a shadow: canvas, ui.render, PNG and PDF alike ---------
# A spot red square under a half-opaque process green one with a soft drop
# shadow, made and exported by the command line, then opened in the program.
# The steps, one --cmd a line, are the command line's own transparency test's.
steps=()
while IFS= read -r step; do steps+=(--cmd "$step"); done <"$here/../../../libs/cli/tests/blend_over_spot.steps"
"$cli" run "${steps[@]}" \
  --export "$t/work/blend.quirewright" --export "$t/work/blend-cli.png" --export "$t/work/blend.pdf" \
  >/dev/null 2>"$t/blend-cli.err" || fail "the command line's exports: $(cat "$t/blend-cli.err")"
pdftoppm -r 72 -f 1 -l 1 -png -singlefile "$t/work/blend.pdf" "$t/work/blend-pdf"
[ "$(identify -format %wx%h "$t/work/blend-pdf.png")" = 612x792 ] || fail "the rasterised PDF's size"
# A configuration folder of its own: nothing recovered from the runs above.
export QUIREWRIGHT_CONFIG_DIR=$t/config-blend
start blend "$t/work/blend.quirewright"
wait_window
until_ui '[.documents[].title] == ["blend.quirewright"]' || fail "the file did not open: $(jq -c .documents "$t/now.json")"
app --method ui.set '{"zoom": 1}' >/dev/null
app --method ui.render "{\"page\": 0, \"path\": \"$t/work/blend-render.png\"}" >/dev/null
app --method ui.inspect >"$t/ui.json"
[ "$(jq -r .ui.displayQuality "$t/ui.json")" = high ] || fail "a new user's display quality: $(jq -c .ui "$t/ui.json")"
# The page's corner on screen may fall between pixels: the canvas is cut at
# the pixels on both sides of it and the two cuts averaged.
read -r ax ay bx by < <(jq -r '
  (.canvasRect[0] - .view.origin[0] * .view.zoom) as $x | (.canvasRect[1] - .view.origin[1] * .view.zoom) as $y |
  "\($x | floor) \($y | floor) \($x | ceil) \($y | ceil)"' "$t/ui.json")
jq -e '.canvasRect[0] <= '"$ax"' + 80 and .canvasRect[1] <= '"$ay"' + 80 and
  .canvasRect[0] + .canvasRect[2] >= '"$bx"' + 460 and .canvasRect[1] + .canvasRect[3] >= '"$by"' + 460' \
  "$t/ui.json" >/dev/null || fail "the squares are not in the canvas: $(jq -c '{canvasRect, view}' "$t/ui.json")"
shot blend-canvas
# The squares and their shadow, 80 to 460 points in.
convert "$out/blend-canvas.png" -crop "380x380+$((ax + 80))+$((ay + 80))" +repage "$t/work/blend-a.png"
convert "$out/blend-canvas.png" -crop "380x380+$((bx + 80))+$((by + 80))" +repage "$t/work/blend-b.png"
convert "$t/work/blend-a.png" "$t/work/blend-b.png" -average "$t/work/blend-canvas.png"
for name in render cli pdf; do
  convert "$t/work/blend-$name.png" -alpha off -crop 380x380+80+80 +repage "$t/work/blend-$name-crop.png"
done
# Colours at places inside each part, read in all four pictures: the red,
# the green, their blend, the shadow right of and below the square fading
# out, and the paper beyond it.
pixel() {
  convert "$1" -alpha off -crop "1x1+$(($2 - 80))+$(($3 - 80))" \
    -format '%[fx:round(255*u.r)] %[fx:round(255*u.g)] %[fx:round(255*u.b)]\n' info:
}
for place in "red 150 150" "green 350 350" "blend 250 250" "shadow-right 410 300" "shadow-below 300 402" \
  "shadow-fading 300 416" "paper 300 440"; do
  read -r what x y <<<"$place"
  read -r r0 g0 b0 < <(pixel "$t/work/blend-cli-crop.png" "$x" "$y")
  for name in canvas render pdf; do
    file=$t/work/blend-$name-crop.png
    [ "$name" = canvas ] && file=$t/work/blend-canvas.png
    read -r r g b < <(pixel "$file" "$x" "$y")
    d=$(( (r > r0 ? r - r0 : r0 - r) + (g > g0 ? g - g0 : g0 - g) + (b > b0 ? b - b0 : b0 - b) ))
    [ "$d" -le 12 ] || fail "$what at $x,$y: the command line's PNG $r0,$g0,$b0, the $name $r,$g,$b"
  done
done
# The blend is a darker mix of both colours, not the green over paper; the
# shadow is grey on the paper and fades out.
read -r r g b < <(pixel "$t/work/blend-canvas.png" 250 250)
read -r _ lg _ < <(pixel "$t/work/blend-canvas.png" 350 350)
[ "$g" -lt $((lg - 60)) ] && [ "$r" -gt 150 ] || fail "the canvas's blend $r,$g,$b is not red under green"
read -r s _ _ < <(pixel "$t/work/blend-canvas.png" 300 402)
read -r f _ _ < <(pixel "$t/work/blend-canvas.png" 300 416)
[ "$s" -lt 215 ] && [ "$f" -gt "$s" ] && [ "$f" -lt 255 ] || fail "the canvas's shadow: $s then $f"
# And everywhere in the cut, within a small tolerance (the spot red's
# conversions differ by a few levels between the renderer and pdftoppm):
# the pixels where a channel differs by more than 4%, less the lines of one
# or two pixels along the squares' edges, where the canvas's averaged cuts
# blur them. A missing shadow leaves some 6900 of them.
differing() {
  convert "$1" "$2" -compose difference -composite -alpha off -separate -evaluate-sequence max \
    -threshold 4% -morphology Erode Square:1 -format '%[fx:round(mean*w*h)]\n' info:
}
for name in canvas render pdf; do
  file=$t/work/blend-$name-crop.png
  [ "$name" = canvas ] && file=$t/work/blend-canvas.png
  n=$(differing "$file" "$t/work/blend-cli-crop.png")
  [ "$n" -lt 50 ] || fail "the $name differs from the command line's PNG in $n of 144400 pixels"
  echo "$name $n" >>"$t/blend-differing.txt"
done
cp "$t/work/blend-pdf.png" "$t/work/blend-render.png" "$out/"
quit_cleanly
ok "transparency over a spot colour and a soft shadow: the canvas, ui.render and the rasterised PDF agree with the command line's PNG (differing pixels: $(paste -sd ' ' "$t/blend-differing.txt"))"
echo "canvas end to end: all checks passed (pictures in $out)"
