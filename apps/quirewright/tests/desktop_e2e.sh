#!/usr/bin/env bash
# The desktop program end to end, as a person (or an agent) would drive it:
# started under the test X server with a private configuration folder, then
# driven over its control port by the command-line client, by the MCP SDK
# client through `quirewright-cli mcp --connect`, by raw requests and by
# real X input; its pictures checked with ImageMagick, its files with jq.
#   desktop_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI SDK-FOLDER OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 sdk=$3 out=$4
. "$(dirname "$0")/start_program.sh"
begin_run
# The start-up splash would cover the window for its first 1.75 s.
export OM_NO_SPLASH=1

# --- the version: two lines, status 0, no files ------------------------------
version=$("$qw" --version)
[ "$(printf '%s\n' "$version" | wc -l)" = 2 ] || fail "--version printed: $version"
[ "$(printf '%s\n' "$version" | head -1)" = "Omvex Rodove 0.8.1" ] || fail "--version: $version"
[ ! -e "$QUIREWRIGHT_CONFIG_DIR" ] || fail "--version made the configuration folder"
# A bad port in the environment is reported before the version is printed.
warned=$(QUIREWRIGHT_CONTROL_PORT=abc "$qw" --version 2>&1 >/dev/null)
grep -q "WARN  \[main\] quirewright: QUIREWRIGHT_CONTROL_PORT: abc is not a port number; the control channel is off" <<<"$warned" ||
  fail "bad port warning: $warned"
[ ! -e "$QUIREWRIGHT_CONFIG_DIR" ] || fail "--version made the configuration folder"
ok "--version"

# --- start and wait for the port ---------------------------------------------
# quit: app.quit, then the exit status of the program.
quit() {
  app --method app.quit "${1:-{\}}" >/dev/null
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "exit status $status"
}

start first --sample
ok "--control 0 --sample prints port $port"

find_window
props=$(xprop -id "$wid" WM_NAME WM_NORMAL_HINTS WM_CLASS)
grep -q 'WM_NAME(STRING) = "Omvex Rodove"\|WM_NAME(UTF8_STRING) = "Omvex Rodove"' <<<"$props" || fail "title: $props"
grep -q 'program specified minimum size: 900 by 560' <<<"$props" || fail "minimum size: $props"
grep -q 'WM_CLASS(STRING) = "com.omvex.omlayout"' <<<"$props" || fail "class: $props"
ok "xprop: title, minimum 900x560, class"
[ "$(stat -c %a "$QUIREWRIGHT_CONFIG_DIR/control-token")" = 600 ] || fail "control-token mode"
ok "control-token is 0600"

# --- commands through the command-line client --------------------------------
app frame.create '{"rect": [100, 100, 300, 200], "content": "text", "text": "Made over the port"}' >"$t/frame.json"
jq -e '.id' "$t/frame.json" >/dev/null || fail "frame.create: $(cat "$t/frame.json")"
app document.inspect >"$t/inspect.json"
jq -e '.pages >= 1' "$t/inspect.json" >/dev/null 2>&1 || jq -e '.' "$t/inspect.json" >/dev/null || fail "document.inspect"
ok "quirewright-cli app: frame.create and document.inspect"
# Once its first frames are shown the graphics start is confirmed while the
# program runs on, idle: a crash from then on is not blamed on OpenGL.
for _ in $(seq 1 100); do
  [ "$(jq -c .trying "$QUIREWRIGHT_CONFIG_DIR/gpu.json" 2>/dev/null)" = null ] && break
  sleep 0.05
done
[ "$(jq -c .trying "$QUIREWRIGHT_CONFIG_DIR/gpu.json")" = null ] ||
  fail "gpu.json while running: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
ok "gpu.json \"trying\" is cleared once frames were shown"
# The new frame's caret would blink (a frame every 330 ms) and show over
# the page in the pictures below.
app edit.deselectAll '{}' >/dev/null

# A request without the token, and one with a wrong token, are refused.
raw() { python3 -c '
import json, socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall((sys.argv[2] + "\n").encode())
print(s.makefile().readline().strip())' "$port" "$1"; }
reply=$(raw '{"id": 1, "method": "document.inspect"}')
[ "$(jq -r .error <<<"$reply")" = "bad or missing control token" ] || fail "no token: $reply"
reply=$(raw '{"id": 2, "method": "document.inspect", "token": "guess"}')
[ "$(jq -r .error <<<"$reply")" = "bad or missing control token" ] || fail "wrong token: $reply"
empty=$t/elsewhere && mkdir -p "$empty"
if QUIREWRIGHT_CONFIG_DIR=$empty "$cli" app --port "$port" document.inspect >/dev/null 2>&1; then fail "a client without the token got in"; fi
ok "no token: refused"

# --- the MCP SDK client through the connected back end -----------------------
if [ -d "$sdk/node_modules/@modelcontextprotocol/sdk" ]; then
  node "$here/mcp_connect.mjs" "$sdk" "$cli" "$port" || fail "MCP SDK client"
  ok "MCP SDK client on mcp --connect lists 25 tools"
else
  echo "skip MCP SDK client: no node_modules in $sdk (run ./setup.sh test)"
fi

# --- pictures ----------------------------------------------------------------
app --method ui.render "{\"page\": 0, \"path\": \"$t/work/render.png\"}" >"$t/render.json"
[ "$(identify -format %wx%h "$t/work/render.png")" = 612x792 ] || fail "ui.render size $(cat "$t/render.json")"
# The command-line program's page with the same frame on it.
"$cli" run --sample --cmd 'frame.create={"rect": [100, 100, 300, 200], "content": "text", "text": "Made over the port"}' \
  --export "$t/work/cli.png" >/dev/null
# The command line exports the page with its bleed (9 points a side in the
# sample): the same picture as ui.render with "bleed"; cut to the page, it
# is the plain page render but for the edge pixels that items running into
# the bleed share with it.
app --method ui.render "{\"page\": 0, \"bleed\": true, \"path\": \"$t/work/render-bleed.png\"}" >/dev/null
ae=$(compare -metric AE "$t/work/render-bleed.png" "$t/work/cli.png" null: 2>&1 || true)
[ "$ae" = 0 ] || fail "ui.render with bleed against the command line's PNG: AE $ae"
bleed=$(( ($(identify -format %w "$t/work/cli.png") - 612) / 2 ))
convert "$t/work/cli.png" -crop 612x792+$bleed+$bleed +repage "$t/work/cli-page.png"
edge=$(compare -metric AE "$t/work/render.png" "$t/work/cli-page.png" null: 2>&1 || true)
[ "$edge" -lt 200 ] || fail "ui.render against the command line's page: AE $edge"
ok "ui.render page 0 is 612x792; with bleed it equals the command line's PNG (AE 0; the page alone differs in $edge edge pixels)"

# At zoom 1 the canvas shows the page as ui.render draws it. The page's
# corner (canvas point 0, 0: the first spread's right page starts at the
# spine) may fall between pixels, so the page is cut out at the pixels on
# both sides of it, the two averaged, and compared at a quarter of the size,
# where the remaining edge differences of the shift fade. Only the part of
# the page inside the canvas is compared: the 792-point page is taller than
# the canvas of a 900-point window, so at zoom 1 its first and last rows are
# under the ruler and the status bar. ui.render draws placed pictures at
# full resolution: the canvas is set to High Quality Display (its default,
# Fast, shows them as grey boxes).
app --method ui.menu.invoke '{"command": "view.highQualityDisplay"}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
app --method ui.inspect >"$t/ui.json"
[ "$(jq .view.zoom "$t/ui.json")" = 1 ] || fail "ui.set zoom 1: $(jq -c .view "$t/ui.json")"
# The page's corner on screen (both cuts) and its rows and columns inside
# the canvas in both, a pixel clear of the canvas's edges.
read -r ax ay bx by left top width height < <(jq -r '
  (.canvasRect[0] - .view.origin[0] * .view.zoom) as $x | (.canvasRect[1] - .view.origin[1] * .view.zoom) as $y |
  ([0, (.canvasRect[0] - $x | ceil) + 1] | max) as $l | ([0, (.canvasRect[1] - $y | ceil) + 1] | max) as $t |
  ([612, (.canvasRect[0] + .canvasRect[2] - $x | floor) - 1] | min) as $r |
  ([792, (.canvasRect[1] + .canvasRect[3] - $y | floor) - 1] | min) as $b |
  "\($x | floor) \($y | floor) \($x | ceil) \($y | ceil) \($l) \($t) \($r - $l) \($b - $t)"' "$t/ui.json")
[ "$width" -gt 500 ] && [ "$height" -gt 700 ] || fail "the page is not in the canvas: $(jq -c '{canvasRect, view}' "$t/ui.json")"
app --method ui.screenshot "{\"path\": \"$t/work/shot.png\"}" >"$t/shot.json"
[ "$(identify -format %wx%h "$t/work/shot.png")" = 1440x900 ] || fail "screenshot size $(cat "$t/shot.json")"
cut="${width}x${height}"
convert "$t/work/shot.png" -crop "$cut+$((ax + left))+$((ay + top))" +repage "$t/work/crop-a.png"
convert "$t/work/shot.png" -crop "$cut+$((bx + left))+$((by + top))" +repage "$t/work/crop-b.png"
convert "$t/work/crop-a.png" "$t/work/crop-b.png" -average -shave 2x2 -scale 25% "$t/work/crop.png"
convert "$t/work/render.png" -crop "$cut+$left+$top" +repage -shave 2x2 -scale 25% "$t/work/render-small.png"
compared=$(identify -format '%[fx:w*h]' "$t/work/render-small.png")
ae=$(compare -metric AE -fuzz 4% "$t/work/crop.png" "$t/work/render-small.png" null: 2>&1 || true)
# Runs on a loaded machine gave 86 to 260 of the 29,944 pixels of the whole
# page; 400 leaves room for that spread while a shifted or missing page
# still fails.
[ "$ae" -lt 400 ] || fail "the screenshot's page differs from ui.render in $ae of $compared pixels"
cp "$t/work/shot.png" "$t/work/render.png" "$out/"
app --method ui.inspect | jq .perf >"$out/perf.json"
ok "ui.screenshot 1440x900, its page at zoom 1 matches ui.render (AE $ae of $compared at a quarter size, fuzz 4%)"

for path in "$t/outside.png" "../escape.png"; do
  if app --method ui.render "{\"path\": \"$path\"}" >"$t/refused.txt" 2>&1; then fail "wrote $path outside the root"; fi
  grep -q "automation" "$t/refused.txt" || fail "refusal of $path: $(cat "$t/refused.txt")"
  [ ! -e "$path" ] || fail "$path exists"
done
ok "paths outside the root refused"

# --- resizing: the window is drawn at each new size ----------------------------
# Each size the window manager gives makes the frames' images anew (on
# Vulkan a new swap chain, while the last one's frames may still be on
# their way to the screen); under the validation layer any misuse of that
# fails the run. Then the window goes back to its size for what follows.
window_size() { app --method ui.inspect | jq -r '.window | "\(.[0])x\(.[1])"'; }
until_size() {
  until_ui ".window == [${1/x/, }]" || fail "the window is $(window_size) after a resize to $1"
}
start_size=$(window_size)
for size in "1200 700" "950 600" "1500 950" "1000 640" "1320 820" "920 580"; do
  # shellcheck disable=SC2086
  xdotool windowsize "$wid" $size
  sleep 0.1
done
until_size 920x580
app --method ui.screenshot "{\"path\": \"$t/work/resized.png\"}" >/dev/null
[ "$(identify -format %wx%h "$t/work/resized.png")" = 920x580 ] ||
  fail "the screenshot after resizing is $(identify -format %wx%h "$t/work/resized.png")"
cp "$t/work/resized.png" "$out/"
xdotool windowsize "$wid" "${start_size%x*}" "${start_size#*x}"
until_size "$start_size"
ok "resized six times by the window manager, drawn at 920x580 and back at $start_size"

# --- idle: no processor time while nothing happens ---------------------------
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Two windows of 3 s: a start-up thread still finishing (the font scan) may
# spend the first.
ticks_per_second=$(getconf CLK_TCK)
idle_ms=1000000
for _ in 1 2; do
  before=$(cpu_ticks)
  sleep 3
  after=$(cpu_ticks)
  ms=$(((after - before) * 1000 / ticks_per_second))
  [ "$ms" -lt "$idle_ms" ] && idle_ms=$ms
done
[ "$idle_ms" -lt 50 ] || fail "idle for 3 s the program used $idle_ms ms of processor time"
echo "$idle_ms" >"$out/idle-ms.txt"
ok "idle: $idle_ms ms of processor time in 3 s"

# --- real X input at the coordinates the program reports ---------------------
drag_document
window_origin
# Page point (x, y) on screen. A new document has facing pages, so its first
# spread is one right page starting at the spine: its page points are canvas
# points. Screen = window + canvas rectangle + (canvas − view origin) × zoom.
screen() {
  jq -r --argjson px "$1" --argjson py "$2" --argjson wx "$wx" --argjson wy "$wy" '
    ((.canvasRect[0] + ($px - .view.origin[0]) * .view.zoom + $wx) | round | tostring) + " " +
    ((.canvasRect[1] + ($py - .view.origin[1]) * .view.zoom + $wy) | round | tostring)' "$t/ui.json"
}
# And back: the page point under screen point (x, y).
page_point() {
  jq -r --argjson sx "$1" --argjson sy "$2" --argjson wx "$wx" --argjson wy "$wy" '
    ((.view.origin[0] + ($sx - $wx - .canvasRect[0]) / .view.zoom) | tostring) + ", " +
    ((.view.origin[1] + ($sy - $wy - .canvasRect[1]) / .view.zoom) | tostring)' "$t/ui.json"
}
read -r x0 y0 < <(screen 100 126)
read -r x1 y1 < <(screen 250 282)
xdotool mousemove --sync "$x0" "$y0" mousedown 1
for s in 1 2 3 4 5; do
  xdotool mousemove --sync $((x0 + (x1 - x0) * s / 5)) $((y0 + (y1 - y0) * s / 5))
  sleep 0.05
done
xdotool mouseup 1
# The X events reach the program on their own road: wait for the release.
until_released
app document.inspect >"$t/by-hand.json"
app file.new '{}' >/dev/null
app frame.create "{\"rect\": [$(page_point "$x0" "$y0"), $(page_point "$x1" "$y1")]}" >/dev/null
app document.inspect >"$t/by-request.json"
shape='[.spreads[0].items[] | del(.id)]'
jq -S "$shape" "$t/by-hand.json" >"$t/a.json"
jq -S "$shape" "$t/by-request.json" >"$t/b.json"
if ! diff "$t/a.json" "$t/b.json" >/dev/null || [ "$(jq length "$t/a.json")" = 0 ]; then
  diff "$t/a.json" "$t/b.json" >&2 || true
  fail "the frame drawn with xdotool differs from frame.create's"
fi
ok "xdotool drag at reported coordinates ends in the same document as frame.create"

# A frame moved with the selection tool, the last step and the release sent
# in one go, as a quick hand gives them: the program reads both in one
# frame, and the frame ends where the button was released. Nothing snaps.
for option in snapToGuides smartGuides; do
  [ "$(app --method ui.inspect | jq ".ui.$option")" = false ] ||
    app --method ui.menu.invoke "{\"command\": \"view.$option\"}" >/dev/null
done
app frame.create '{"rect": [100, 320, 250, 420], "content": "text", "text": "Move"}' >/dev/null
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
moved_bounds() { app document.inspect | jq -c '.spreads[0].items[-1].bounds'; }
before=$(moved_bounds)
read -r cx cy < <(screen 175 370)
xdotool mousemove --sync "$cx" "$cy" mousedown 1
for s in 1 2 3; do xdotool mousemove --sync $((cx + 12 * s)) $((cy + 9 * s)); sleep 0.05; done
xdotool mousemove --sync $((cx + 60)) $((cy + 45)) mouseup 1
zoom=$(jq .view.zoom "$t/ui.json")
for _ in $(seq 1 100); do
  after=$(moved_bounds)
  jq -en --argjson a "$before" --argjson b "$after" --argjson z "$zoom" \
    '($b[0] - $a[0] - 60 / $z | fabs) < 0.01 and ($b[1] - $a[1] - 45 / $z | fabs) < 0.01' >/dev/null && break
  sleep 0.05
done
jq -en --argjson a "$before" --argjson b "$after" --argjson z "$zoom" \
  '($b[0] - $a[0] - 60 / $z | fabs) < 0.01 and ($b[1] - $a[1] - 45 / $z | fabs) < 0.01' >/dev/null ||
  fail "the frame moved from $before to $after, not by 60 × 45 pixels at zoom $zoom"
app edit.clear '{}' >/dev/null  # the moved frame, still selected
ok "a move whose last step and release come together ends where the button was released"

# --- the wheel, ruler guides and typing with real X input -------------------
# Polls a command's answer until the jq test holds.
until_cmd() {
  local id=$1 params=$2 test=$3
  for _ in $(seq 1 100); do
    app "$id" "$params" >"$t/now.json"
    jq -e "$test" "$t/now.json" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app --method ui.inspect >"$t/ui.json"
read -r mx my < <(screen 400 500)
zoom=$(jq .view.zoom "$t/ui.json")
oy=$(jq .view.origin[1] "$t/ui.json")
xdotool mousemove --sync "$mx" "$my" click 5
until_ui ".view.origin[1] > $oy and .view.zoom == $zoom" || fail "a plain wheel step did not pan: $(jq -c .view "$t/now.json")"
ok "a plain wheel step pans"
cp "$t/now.json" "$t/ui.json"
read -r ax ay < <(page_point "$mx" "$my")
xdotool keydown ctrl click 4 keyup ctrl
until_ui ".view.zoom > $zoom * 1.1" || fail "Ctrl and the wheel did not zoom: $(jq -c .view "$t/now.json")"
cp "$t/now.json" "$t/ui.json"
read -r bx by < <(page_point "$mx" "$my")
awk -v a="$ax$ay" -v b="$bx$by" 'BEGIN { split(a, p, ", "); split(b, q, ", ");
  d = (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2; exit !(d < 1) }' || fail "the zoom moved the point under the pointer: $ax $ay → $bx $by"
ok "Ctrl and the wheel zoom by $(jq .view.zoom "$t/ui.json") about the pointer"

# A guide out of the top ruler onto the page, and back onto the ruler.
ruler_y=$(jq -r --argjson wy "$wy" '.canvasRect[1] - 7 + $wy | round' "$t/ui.json")
read -r gx gy < <(screen 400 420)
xdotool mousemove --sync "$gx" "$ruler_y" mousedown 1
for s in 1 2 3 4; do xdotool mousemove --sync "$gx" $((ruler_y + (gy - ruler_y) * s / 4)); sleep 0.05; done
xdotool mouseup 1
until_cmd guide.list '{}' 'length == 1 and .[0].orientation == "horizontal"' || fail "no guide from the ruler: $(cat "$t/now.json")"
ok "a guide dragged out of the top ruler is added"
xdotool mousemove --sync "$gx" "$gy" mousedown 1
for s in 1 2 3 4; do xdotool mousemove --sync "$gx" $((gy + (ruler_y - gy) * s / 4)); sleep 0.05; done
xdotool mouseup 1
until_cmd guide.list '{}' 'length == 0' || fail "the guide dragged back is still there: $(cat "$t/now.json")"
ok "the guide dragged back onto the ruler is deleted"

# Typing with the type tool at a caret.
app frame.create '{"rect": [300, 500, 500, 600], "content": "text", "text": "Hi"}' >/dev/null
app --method ui.tool.select '{"tool": "type"}' >/dev/null
xdotool mousemove --sync "$mx" "$my" type --delay 50 abc
until_cmd document.inspect '{}' '[.stories[].preview] | index("Hiabc") != null' ||
  fail "typing did not reach the story: $(jq -c '[.stories[].preview]' "$t/now.json")"
ok "xdotool type abc inserts abc at the caret"

# The control bar's X field typed into with xdotool at the rectangle that
# ui.inspect reports moves the frame as transform.set does.
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app frame.create '{"rect": [72, 72, 144, 144]}' >/dev/null
app window.controlBar '{}' >/dev/null
until_ui '.widgets.cx' || fail "the control bar shows no X field: $(jq -c .widgets "$t/now.json")"
# changed_by_hand BEFORE AFTER SHAPE: waits until document.inspect, kept in
# AFTER, differs from BEFORE in the jq SHAPE; fails when it never does.
changed_by_hand() {
  for _ in $(seq 1 100); do
    app document.inspect >"$2"
    [ "$(jq -S "$3" "$2")" != "$(jq -S "$3" "$1")" ] && return 0
    sleep 0.05
  done
  return 1
}
# matches_request BY-HAND SHAPE COMMAND PARAMS: the change made by hand
# undone, COMMAND run instead and undone again, the two documents compared
# in the jq SHAPE.
matches_request() {
  app edit.undo '{}' >/dev/null
  app "$3" "$4" >/dev/null
  app document.inspect >"$t/by-request.json"
  app edit.undo '{}' >/dev/null
  diff <(jq -S "$2" "$1") <(jq -S "$2" "$t/by-request.json") >&2
}
# x_field_typed: 10p typed into the X field where ui.inspect puts it, the
# document compared with transform.set's, and the move undone.
x_field_typed() {
  app document.inspect >"$t/before-x.json"
  app --method ui.inspect >"$t/now.json"
  read -r fx fy < <(jq -r --argjson wx "$wx" --argjson wy "$wy" \
    '.widgets.cx | "\(.[0] + .[2] - 12 + $wx | round) \(.[1] + .[3] / 2 + $wy | round)"' "$t/now.json")
  xdotool mousemove --sync "$fx" "$fy" click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 50 "10p"
  xdotool key Return
  shape='[.spreads[0].items[] | del(.id)]'
  changed_by_hand "$t/before-x.json" "$t/x-by-hand.json" "$shape" ||
    fail "$1: typing into the X field did not move the frame"
  matches_request "$t/x-by-hand.json" "$shape" transform.set '{"x": 120}' ||
    fail "$1: the frame moved with the X field differs from transform.set's"
}
x_field_typed English
ok "typing 10p into the control bar's X field with xdotool moves the frame as transform.set does"

# In Arabic the bars run from the right: the control bar's first group (X
# and Y) at the right end, the later groups leftwards; the X field mirrored
# there still moves the frame as transform.set does.
app app.language '{"lang": "ar"}' >/dev/null
until_ui '.widgets.cx[0] > .widgets.csx[0] and .widgets.csx[0] > .widgets.ctl_wrap0[0]' ||
  fail "in Arabic the control bar does not run from the right: $(jq -c '.widgets | {cx, csx, ctl_wrap0}' "$t/now.json")"
width=$(jq '.window[0]' "$t/now.json")
jq -e --argjson w "$width" '.widgets.cx[0] + .widgets.cx[2] > $w - 120 and .widgets.app_home[0] > .widgets.app_search[0]' \
  "$t/now.json" >/dev/null || fail "in Arabic the bars are not right-aligned: $(jq -c '.widgets | {cx, app_home, app_search}' "$t/now.json")"
shot arabic-bars
x_field_typed Arabic

# The task bar in Arabic reads from the right too: its grip at the right
# end, then the stroke weight, Bring to Front and Send to Back leftwards,
# More Options at the left end. Send
# to Back clicked there with xdotool leaves the document that
# object.sendToBack leaves. The bar shows in the normal mode (the preview
# mode, the first one, shows the pages alone).
until_ui '.widgets.tb_grip == null' || fail "the task bar is shown over the pages in the preview mode"
app view.screenMode '{"mode": "normal"}' >/dev/null
until_ui '.widgets.tb_grip and .widgets.tb_more and .widgets.tb_back' ||
  fail "the task bar is not shown for the selected frame: $(jq -c '.widgets | keys' "$t/now.json")"
jq -e '.widgets.tb_grip[0] > .widgets.tb_sw[0] and .widgets.tb_sw[0] > .widgets.tb_front[0] and
  .widgets.tb_front[0] > .widgets.tb_back[0] and .widgets.tb_back[0] > .widgets.tb_more[0]' "$t/now.json" >/dev/null ||
  fail "in Arabic the task bar does not run from the right: $(jq -c '.widgets | {tb_grip, tb_front, tb_back, tb_sw, tb_more}' "$t/now.json")"
shot arabic-task-bar
order='[.spreads[0].items[] | .id]'
app document.inspect >"$t/before-back.json"
click tb_back
changed_by_hand "$t/before-back.json" "$t/back-by-hand.json" "$order" ||
  fail "Send to Back clicked in the Arabic task bar did not change the stacking order"
matches_request "$t/back-by-hand.json" "[.spreads[].items]" object.sendToBack '{}' ||
  fail "Send to Back clicked in the Arabic task bar differs from object.sendToBack"
# The grip dragged with xdotool pins the bar where it was dropped.
[ "$(jq -c .ui.taskBarPin "$t/now.json")" = null ] || fail "the task bar is pinned before its grip was dragged"
read -r gx gy < <(widget tb_grip)
xdotool mousemove --window "$wid" "$gx" "$gy" mousedown 1
for s in 1 2 3 4; do xdotool mousemove --window "$wid" $((gx + 10 * s)) $((gy + 10 * s)); sleep 0.05; done
xdotool mouseup 1
until_ui '.ui.taskBarPin != null' || fail "dragging the task bar's grip did not pin it: $(jq -c .ui.taskBarPin "$t/now.json")"
app window.taskBarReset '{}' >/dev/null
until_ui '.ui.taskBarPin == null' || fail "window.taskBarReset left the pin: $(jq -c .ui.taskBarPin "$t/now.json")"
app app.language '{"lang": ""}' >/dev/null
app window.controlBar '{}' >/dev/null
ok "in Arabic the bars run from the right, the mirrored X field typed with xdotool moves the frame as transform.set does, the mirrored task bar's Send to Back clicked with xdotool does what object.sendToBack does and its grip dragged pins it"

# --- quitting keeps unsaved work; the files it writes -------------------------
quit
[ "$(jq 'keys_unsorted | length' "$QUIREWRIGHT_CONFIG_DIR/ui.json")" = 55 ] || fail "ui.json keys"
jq -r 'keys_unsorted | join(",")' "$QUIREWRIGHT_CONFIG_DIR/ui.json" >"$out/ui-keys.txt"
[ "$(jq 'keys_unsorted | length' "$QUIREWRIGHT_CONFIG_DIR/prefs.json")" = 23 ] || fail "prefs.json keys"
[ "$(jq -c .trying "$QUIREWRIGHT_CONFIG_DIR/gpu.json")" = null ] || fail "gpu.json: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
ok "app.quit exits 0: ui.json 55 keys, prefs.json 23, gpu.json trying null"

# The next start reopens the unsaved documents, the frame made over the
# port among them; a start mark left by a failed Vulkan start falls back.
jq '.trying = "vulkan"' "$QUIREWRIGHT_CONFIG_DIR/gpu.json" >"$t/gpu.json" && cp "$t/gpu.json" "$QUIREWRIGHT_CONFIG_DIR/gpu.json"
# A saved file to open from the command line, and one that is not there.
printf '' | "$cli" script - --sample --save "$t/work/two.quirewright" >/dev/null
start second --sample two.quirewright missing.quirewright
grep -q "graphics: the last start with Vulkan never showed a frame; trying OpenGL (failed so far: \[Vulkan\])" "$t/second.err" ||
  fail "no fall-back line: $(cat "$t/second.err")"
ok "a pre-written \"trying\": \"vulkan\" logs the fall-back"
app --method ui.inspect >"$t/ui2.json"
[ "$(jq '.documents | length' "$t/ui2.json")" = 5 ] || fail "reopened: $(jq -c .documents "$t/ui2.json")"
# What a crash or quit left comes first, then the sample, then the files in
# argument order; the missing file is one line on standard error.
order=$(jq -c '[.documents[] | [.title, .dirty]] | .[-2:]' "$t/ui2.json")
[ "$order" = '[["Quarterly — Spring Issue",false],["two.quirewright",false]]' ] ||
  fail "start order: $(jq -c .documents "$t/ui2.json")"
[ "$(jq '[.documents[] | select(.dirty)] | length' "$t/ui2.json")" = 3 ] ||
  fail "reopened first: $(jq -c .documents "$t/ui2.json")"
[ "$(grep -c '^quirewright: missing.quirewright: ' "$t/second.err")" = 1 ] ||
  fail "missing file argument: $(cat "$t/second.err")"
running "$pid" || fail "the program ended after a missing file argument"
ok "reopened work, then the sample, then the file arguments in order; a missing one is reported and passed over"
found=0
for i in $(seq 0 $(($(jq '.documents | length' "$t/ui2.json") - 1))); do
  app file.activate "{\"index\": $i}" >/dev/null
  # Kept in a file: a request that failed must fail here, not read as a
  # document without the frame.
  app document.inspect >"$t/reopened.json" || fail "document.inspect of reopened document $i"
  if grep -q "Made over the port" "$t/reopened.json"; then found=1; fi
done
[ "$found" = 1 ] || fail "the unsaved frame did not reopen"
ok "the unsaved frame reopens after quit"
quit '{"discard": true}'

# --- recovery off: app.quit refuses and the window stays ---------------------
rm -rf "$QUIREWRIGHT_CONFIG_DIR/Recovery" && touch "$QUIREWRIGHT_CONFIG_DIR/Recovery"
start third --sample
app frame.create '{"rect": [10, 10, 60, 60]}' >/dev/null
if app --method app.quit >"$t/refused.txt" 2>&1; then fail "app.quit quit without recovery"; fi
grep -q "recovery is off" "$t/refused.txt" || fail "refusal: $(cat "$t/refused.txt")"
sleep 0.3
running "$pid" || fail "the window closed"
app document.inspect >/dev/null || fail "no longer answering"
ok "recovery off: app.quit refuses, the window stays open"
quit '{"discard": true}'
echo "desktop end to end: all checks passed (pictures in $out)"
