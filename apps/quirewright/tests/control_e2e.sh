#!/usr/bin/env bash
# Driving the desktop program as another process does: exports written
# from the interface and checked by qpdf, pdftotext and ImageMagick; a click
# and a drag sent as control requests against the same gestures made with
# real X input at the coordinates ui.inspect reports; and the MCP SDK
# client on `quirewright-cli mcp --connect` inspecting, setting, clicking,
# dragging, filling dialogs and taking a screenshot.
#   control_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI SDK-FOLDER OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 sdk=$3 out=$4
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
app() { "$cli" app --port "$port" "$@"; }

start control --sample
find_window
window_origin

# --- exports from the interface ------------------------------------------------
app app.exportPdf "{\"path\": \"$t/work/sample.pdf\"}" >"$t/pdf.json"
qpdf --check "$t/work/sample.pdf" >/dev/null || fail "qpdf --check: $(cat "$t/pdf.json")"
[ "$(jq .bytes "$t/pdf.json")" = "$(stat -c %s "$t/work/sample.pdf")" ] || fail "bytes: $(cat "$t/pdf.json")"
pdftotext "$t/work/sample.pdf" "$t/work/sample.txt"; tr -s " \n" "  " <"$t/work/sample.txt" | grep -q "empty field of possibility" || { head -c 600 "$t/work/sample.txt" >&2; fail "pdftotext lacks the sample's text"; }
ok "app.exportPdf: qpdf --check passes, pdftotext shows the sample's text, $(jq .bytes "$t/pdf.json") bytes"

app app.exportPng "{\"path\": \"$t/work/page.png\", \"page\": 0}" >/dev/null
[ "$(identify -format %wx%h "$t/work/page.png")" = 1224x1584 ] || fail "app.exportPng size"
ok "app.exportPng is 1224x1584"

# A refused export leaves the file that is there as it was.
cp "$t/work/sample.pdf" "$t/work/before.pdf"
if app app.exportPdf "{\"path\": \"$t/work/sample.pdf\", \"pages\": 99}" >/dev/null 2>&1; then
  fail "an export of page 99 succeeded"
fi
cmp -s "$t/work/sample.pdf" "$t/work/before.pdf" || fail "a failed export changed the file"
ok "a failed export leaves the existing file untouched"

# --- a long export runs while the interface goes on answering ------------------
# A text long enough for more than 200 pages, flowed from one frame. Under
# the thread checker the export of 250 pages takes two minutes, past the
# minute a control request waits for its reply: a sixth of the text still
# keeps the export under way for many answers.
paragraphs=2500 least=200
if [ -n "${TSAN_OPTIONS:-}" ]; then paragraphs=400 least=30; fi
python3 -c '
import sys
words = "the compositor sets each line of this long story from the paragraph in hand".split()
for p in range(int(sys.argv[1])):
    print(" ".join(words[(p + i) % len(words)] for i in range(90)) + ".")
' "$paragraphs" >"$t/work/long.txt"
app file.new '{}' >/dev/null
app frame.create '{"rect": [36, 36, 576, 756]}' >/dev/null
app edit.selectAll '{}' >/dev/null
app file.place "{\"path\": \"$t/work/long.txt\", \"autoflow\": true}" >/dev/null
pages=$(app document.inspect | jq '[.spreads[].pages[]] | length')
[ "$pages" -ge "$least" ] || fail "the long story made $pages pages"
app app.exportPdf "{\"path\": \"$t/work/long.pdf\"}" >"$t/long.json" 2>"$t/long.err" &
exporting=$!
seen=0 frames=""
for _ in $(seq 1 600); do
  running "$exporting" || break
  app --method ui.inspect >"$t/during.json"
  if jq -e '.status | startswith("Exporting long.pdf")' "$t/during.json" >/dev/null; then
    seen=$((seen + 1))
    frames="$frames $(jq '.perf.frameMs * 100 | round / 100' "$t/during.json")"
    [ "$seen" = 3 ] && shot exporting
  fi
  sleep 0.1
done
wait "$exporting" || fail "the long export failed: $(cat "$t/long.err")"
[ "$seen" -ge 3 ] || fail "ui.inspect saw the export under way $seen times"
qpdf --check "$t/work/long.pdf" >/dev/null || fail "qpdf --check on the long export: $(cat "$t/long.json")"
[ "$(pdfinfo "$t/work/long.pdf" | sed -n 's/^Pages: *//p')" = "$pages" ] || fail "the long PDF's pages: $(cat "$t/long.json")"
[ "$(jq .pages "$t/long.json")" = "$pages" ] || fail "the long export's reply: $(cat "$t/long.json")"
app --method ui.inspect | jq -e '.status == ""' >/dev/null || fail "the status line kept the export's text"
ok "a $pages-page export: ui.inspect answered $seen times while it ran (frame ms:$frames), qpdf --check passes"

# --- a click and a drag: control requests against real X input ---------------
app file.new '{}' >/dev/null
app frame.create '{"rect": [100, 100, 300, 250]}' >/dev/null
app edit.deselectAll '{}' >/dev/null
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app --method ui.inspect >"$t/ui.json"
# Window points of page point (x, y), and the screen pixel of it.
point() {
  jq -r --argjson px "$1" --argjson py "$2" '
    ((.canvasRect[0] + ($px - .view.origin[0]) * .view.zoom) | round | tostring) + " " +
    ((.canvasRect[1] + ($py - .view.origin[1]) * .view.zoom) | round | tostring)' "$t/ui.json"
}
selection() { app document.inspect | jq -c '.selection'; }
until_selected() {
  for _ in $(seq 1 100); do
    s=$(selection)
    [ "$s" != "$1" ] && { echo "$s"; return 0; }
    sleep 0.05
  done
  echo "$s"
}
none=$(selection)
read -r cx cy < <(point 200 175)
app --method ui.click "{\"x\": $cx, \"y\": $cy}" >/dev/null
by_request=$(until_selected "$none")
app edit.deselectAll '{}' >/dev/null
xdotool mousemove --sync $((wx + cx)) $((wy + cy)) click 1
by_hand=$(until_selected "$none")
[ "$by_request" != "$none" ] || fail "ui.click selected nothing"
[ "$by_request" = "$by_hand" ] || fail "ui.click selected $by_request, xdotool $by_hand"
ok "ui.click and xdotool's click at the same point end in the same selection"

# Without its point a click would land on the window's corner: refused by
# name, and a point that is not a number by its type.
for case in '{}|missing `x`' '{"x": 10}|missing `y`' '{"x": "10", "y": 10}|`x` must be a number' \
            'drag:{"x": 10, "y": 10, "toX": 20}|missing `toY`'; do
  request=ui.click body=${case%%|*} want=${case#*|}
  if [[ $body == drag:* ]]; then request=ui.drag body=${body#drag:}; fi
  if said=$(app --method "$request" "$body" 2>&1); then fail "$request $body succeeded: $said"; fi
  grep -qF -- "$want" <<<"$said" || fail "$request $body: $said"
done
ok "ui.click and ui.drag without x or y are refused by name"

# A drag with the rectangle frame tool. The tool snaps the frame's top and
# bottom to the baseline grid (every 12 points from 36 in a new document)
# while Snap to Guides is on, which frame.create does not: with snapping off
# the dragged frame is the one frame.create makes from the same page
# points; with it on, it is the one the tool makes from the same pointer
# events handed to it directly (ui.pointer), and real X input gives it too.
frames() { app document.inspect | jq -S '[.spreads[0].items[] | del(.id)]'; }
# A reply to ui.drag means its events are queued, not that they have
# reached the canvas (one a frame): the frame is read once the release has.
until_framed() {
  until_released
  frames
}
page_point() {
  jq -r --argjson sx "$1" --argjson sy "$2" '
    ((.view.origin[0] + ($sx - .canvasRect[0]) / .view.zoom) | tostring) + ", " +
    ((.view.origin[1] + ($sy - .canvasRect[1]) / .view.zoom) | tostring)' "$t/ui.json"
}
same_frame() {
  [ "$(jq length <<<"$2")" = 1 ] && [ "$2" = "$3" ] && return 0
  diff <(echo "$2") <(echo "$3") >&2 || true
  fail "$1"
}
snapping() { [ "$(app --method ui.inspect | jq .ui.snapToGuides)" = "$1" ] || app --method ui.menu.invoke '{"command": "view.snapToGuides"}' >/dev/null; }

snapping false
drag_document
read -r x0 y0 < <(point 120 140)
read -r x1 y1 < <(point 260 300)
app --method ui.drag "{\"x\": $x0, \"y\": $y0, \"toX\": $x1, \"toY\": $y1, \"steps\": 6}" >/dev/null
dragged=$(until_framed)
app file.new '{}' >/dev/null
app frame.create "{\"rect\": [$(page_point "$x0" "$y0"), $(page_point "$x1" "$y1")]}" >/dev/null
same_frame "without snapping, the frame drawn with ui.drag differs from frame.create's" "$dragged" "$(frames)"
ok "without snapping, ui.drag with the rectangle frame tool makes the frame frame.create makes"

snapping true
drag_document
app --method ui.drag "{\"x\": $x0, \"y\": $y0, \"toX\": $x1, \"toY\": $y1, \"steps\": 6}" >/dev/null
snapped=$(until_framed)
[ "$(jq -c '.[0].bounds | [.[1], .[3]]' <<<"$snapped")" = "[144,300]" ] || fail "the drag did not snap to the baseline grid: $snapped"
drag_document
app --method ui.pointer "{\"events\": [
  {\"kind\": \"down\", \"x\": $x0, \"y\": $y0, \"space\": \"screen\"},
  {\"kind\": \"drag\", \"x\": $(((x0 + x1) / 2)), \"y\": $(((y0 + y1) / 2)), \"space\": \"screen\"},
  {\"kind\": \"drag\", \"x\": $x1, \"y\": $y1, \"space\": \"screen\"},
  {\"kind\": \"up\", \"x\": $x1, \"y\": $y1, \"space\": \"screen\"}]}" >/dev/null
same_frame "the frame drawn with ui.drag differs from the tool's own" "$snapped" "$(frames)"
drag_document
xdotool mousemove --sync $((wx + x0)) $((wy + y0)) mousedown 1 sleep 0.1 \
  mousemove --sync $(((wx + x0 + wx + x1) / 2)) $(((wy + y0 + wy + y1) / 2)) sleep 0.1 \
  mousemove --sync $((wx + x1)) $((wy + y1)) sleep 0.1 mouseup 1
same_frame "the frame drawn with xdotool differs from ui.drag's" "$snapped" "$(until_framed)"
ok "with snapping, ui.drag, ui.pointer and xdotool's drag make one frame, its top and bottom on the baseline grid"

# --- New Document from the menu, by ui.key and by a real key -------------------
dialog_id() { app --method ui.inspect | jq -r '.dialog.id // "none"'; }
until_dialog() {
  for _ in $(seq 1 100); do
    [ "$(dialog_id)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "$2: the dialog is $(dialog_id), not $1"
}
# The new document as the engine reports it, without what differs between
# two documents made the same way.
new_document() {
  app --method ui.dialog.confirm >/dev/null
  until_dialog none "OK"
  app document.inspect | jq -S 'del(.id, .title, .path, .name)'
}
[ "$(app --method ui.menu.invoke '{"command": "app.newDocumentDialog"}' | jq -c .)" = '{"dialog":"newDocument"}' ] ||
  fail "ui.menu.invoke app.newDocumentDialog"
app --method ui.dialog.cancel >/dev/null
until_dialog none "Cancel"
app --method ui.key '{"key": "N", "cmd": true}' >/dev/null
until_dialog newDocument "ui.key Cmd+N"
by_key_request=$(new_document)
xdotool mousemove --sync $((wx + cx)) $((wy + cy)) key --window "$wid" ctrl+n
until_dialog newDocument "xdotool ctrl+n"
by_real_key=$(new_document)
[ "$by_key_request" = "$by_real_key" ] || { diff <(echo "$by_key_request") <(echo "$by_real_key") >&2; fail "Cmd+N and ctrl+n made different documents"; }
ok "app.newDocumentDialog opens New Document; Cmd+N by ui.key and ctrl+n by xdotool open it and end in the same document"

# --- popups and dialog dragging under real X input ------------------------------
# widget_at NAME: the centre of a named widget in window points, or nothing.
widget_at() { app --method ui.inspect | jq -r --arg n "$1" '.widgets[$n] | select(. != null) | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"'; }
until_widget() {
  for _ in $(seq 1 50); do
    at=$(widget_at "$1")
    [ -n "$at" ] && { echo "$at"; return 0; }
    sleep 0.1
  done
  fail "$2: no widget $1"
}
ui_flag() { app --method ui.inspect | jq -r ".ui.$1"; }
rulers=$(ui_flag rulers)
read -r vx vy < <(until_widget view_options "the tools panel")
xdotool mousemove --sync $((wx + vx)) $((wy + vy)) click 1
read -r rx ry < <(until_widget "view_options:view.rulers" "a click on View Options")
shot view-options
xdotool mousemove --sync $((wx + rx)) $((wy + ry)) click 1
for _ in $(seq 1 50); do [ "$(ui_flag rulers)" != "$rulers" ] && break; sleep 0.1; done
[ "$(ui_flag rulers)" != "$rulers" ] || fail "Rulers in View Options did not toggle the rulers"
app --method ui.menu.invoke '{"command": "view.rulers"}' >/dev/null
ok "View Options opens on a click and its Rulers entry toggles the rulers"

read -r sx sy < <(until_widget screen_mode "the tools panel")
xdotool mousemove --sync $((wx + sx)) $((wy + sy)) click 3
read -r bx by < <(until_widget screen_mode_menu_bleed "a right click on the screen mode button")
shot screen-mode-menu
xdotool mousemove --sync $((wx + bx)) $((wy + by)) click 1
for _ in $(seq 1 50); do [ "$(ui_flag screenMode)" = bleed ] && break; sleep 0.1; done
[ "$(ui_flag screenMode)" = bleed ] || fail "Bleed from the screen mode popup gave $(ui_flag screenMode)"
app --method ui.menu.invoke '{"command": "view.screenMode", "params": {"mode": "preview"}}' >/dev/null || true
ok "the screen mode popup opens by a right click and sets the mode"

# A right click on the top ruler opens its units menu (looked at in the
# screenshot); Escape closes it.
app --method ui.inspect >"$t/ui.json"
read -r ux uy < <(jq -r '"\((.canvasRect[0] + 200) | floor) \((.canvasRect[1] - 8) | floor)"' "$t/ui.json")
xdotool mousemove --sync $((wx + ux)) $((wy + uy)) click 3
sleep 0.5
shot ruler-units
xdotool key --window "$wid" Escape
sleep 0.3

title_rect() { app --method ui.inspect | jq -c '.widgets.dialog_title | map(round)'; }
app --method ui.menu.invoke '{"command": "app.newDocumentDialog"}' >/dev/null
until_dialog newDocument "New Document"
read -r tx ty < <(until_widget dialog_title "New Document")
centred=$(title_rect)
xdotool mousemove --sync $((wx + tx)) $((wy + ty)) mousedown 1 sleep 0.1 \
  mousemove --sync $((wx + tx + 60)) $((wy + ty + 40)) sleep 0.1 \
  mousemove --sync $((wx + tx + 120)) $((wy + ty + 80)) sleep 0.1 mouseup 1
sleep 0.3
moved=$(title_rect)
[ "$(jq -n --argjson a "$centred" --argjson b "$moved" '[$b[0] - $a[0], $b[1] - $a[1]]' | jq -c .)" = "[120,80]" ] ||
  fail "the dialog's title went from $centred to $moved"
shot dialog-dragged
app --method ui.dialog.cancel >/dev/null
until_dialog none "Cancel"
app --method ui.menu.invoke '{"command": "app.newDocumentDialog"}' >/dev/null
until_dialog newDocument "New Document again"
sleep 0.3
[ "$(title_rect)" = "$centred" ] || fail "reopened, the dialog stands at $(title_rect), not centred at $centred"
app --method ui.dialog.cancel >/dev/null
ok "a dialog dragged by its title moves with the pointer and opens centred again"

# --- the control bar's page options -------------------------------------------
app file.new '{}' >/dev/null
app --method ui.set '{"controlBar": true}' >/dev/null
app --method ui.tool.select '{"tool": "page"}' >/dev/null
read -r lx ly < <(until_widget ctl_orient_landscape "the control bar's page mode")
until_widget ctl_page_rule "the control bar's page mode" >/dev/null
shot page-options
xdotool mousemove --sync $((wx + lx)) $((wy + ly)) click 1
page_size() { app document.inspect | jq -c '.spreads[0].pages[0].bounds | [.[2] - .[0], .[3] - .[1]] | map(round)'; }
for _ in $(seq 1 50); do [ "$(page_size)" = "[792,612]" ] && break; sleep 0.1; done
[ "$(page_size)" = "[792,612]" ] || fail "Landscape in the control bar gave $(page_size)"
app --method ui.set '{"controlBar": false}' >/dev/null
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
ok "the control bar's page options: a click on Landscape turns the page"

# --- a command from outside a gesture under way --------------------------------
# A person drags a page's corner with the Page tool (real X input, the
# button held); an agent makes a frame meanwhile; the release without Alt
# would put the page back, and took the agent's frame with it. The frame
# stays, the page keeps the size the drag gave it, and both are undo steps.
app file.new '{}' >/dev/null
app --method ui.tool.select '{"tool": "page"}' >/dev/null
sleep 0.3
app --method ui.inspect >"$t/ui.json"
read -r mx my < <(point 306 396)
read -r cx cy < <(point 612 792)
# A click on the page selects it and shows its handles; the drag takes its
# bottom right one.
xdotool mousemove --sync $((wx + mx)) $((wy + my)) click 1
sleep 0.3
xdotool mousemove --sync $((wx + cx)) $((wy + cy)) mousedown 1 sleep 0.1 \
  mousemove --sync $((wx + cx + 20)) $((wy + cy + 15)) sleep 0.1 \
  mousemove --sync $((wx + cx + 40)) $((wy + cy + 30)) sleep 0.3
made=$(app frame.create '{"rect": [72, 72, 200, 200]}')
shot frame-during-resize
xdotool mouseup 1
sleep 0.5
items=$(app document.inspect | jq '[.spreads[].items[]] | length')
[ "$items" = 1 ] || fail "the frame made during the resize ($made) is gone after the release: $items items"
width=$(app document.inspect | jq '.spreads[0].pages[0].bounds | .[2] - .[0] | round')
[ "$width" -gt 612 ] || fail "the page resized before the frame was made went back to $width"
app edit.undo '{}' >/dev/null
[ "$(app document.inspect | jq '[.spreads[].items[]] | length')" = 0 ] || fail "undo did not take the frame away"
app edit.undo '{}' >/dev/null
[ "$(app document.inspect | jq '.spreads[0].pages[0].bounds | .[2] - .[0] | round')" = 612 ] ||
  fail "a second undo did not put the page back"
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
ok "a frame made from outside during a page resize stays: the resize ends first ($width pt), two undo steps"

# --- dialogs and fields that do not exist ---------------------------------------
if app --method ui.dialog.open '{"id": "bogusXYZ"}' >"$t/bogus.out" 2>&1; then fail "an unknown dialog opened: $(cat "$t/bogus.out")"; fi
grep -q "unknown dialog \`bogusXYZ\`" "$t/bogus.out" || fail "the unknown dialog's refusal: $(cat "$t/bogus.out")"
[ "$(dialog_id)" = none ] || fail "a refused dialog shows: $(dialog_id)"
app --method ui.menu.invoke '{"command": "app.newDocumentDialog"}' >/dev/null
until_dialog newDocument "New Document for an unknown field"
if app --method ui.dialog.set '{"field": "nope", "value": 1}' >"$t/nope.out" 2>&1; then fail "an unknown field was set: $(cat "$t/nope.out")"; fi
grep -q "has no field \`nope\`" "$t/nope.out" || fail "the unknown field's refusal: $(cat "$t/nope.out")"
[ "$(app --method ui.inspect | jq '.dialog.fields | has("nope")')" = false ] || fail "the refused field is stored"
app --method ui.dialog.cancel >/dev/null
ok "an unknown dialog and an unknown field are refused by name, nothing shown or stored"

# --- the MCP SDK client ---------------------------------------------------------
if [ -d "$sdk/node_modules/@modelcontextprotocol/sdk" ]; then
  node "$here/control_mcp.mjs" "$sdk" "$cli" "$port" "$out" || fail "MCP SDK client"
  ok "MCP SDK client: ui_inspect, ui_set, menu_list, click, drag, dialogs and screenshot"
else
  echo "skip MCP SDK client: no node_modules in $sdk (run ./setup.sh test)"
fi

app --method app.quit '{"discard": true}' >/dev/null
wait "$pid" || fail "exit status $?"
echo "control end to end: all checks passed"
