#!/usr/bin/env bash
# The input paths, with real X input: an open dialog takes every key (the
# canvas sees none), a shortcut types nothing into the text, Paste, Paste in
# Place and Select All act on the spread in view and the active layer, a
# control client's clipboard text is what Ctrl+V pastes while it is held, and
# the type tool draws no frame on a locked layer, Ctrl+A selects a field's
# text and Escape closes a panel's drop-down.
#   input_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch input

key() { xdotool key --window "$wid" "$@"; sleep 0.5; }

# --- an open dialog takes every key ------------------------------------------------
app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 272, 272]}' | jq -r '.id')
app selection.set "{\"ids\": [$frame]}" >/dev/null
bounds=$(app document.inspect | jq -c '.spreads[0].items[0].bounds')
for dialog in textFrameOptions marginsAndColumns keyboardShortcuts; do
  app --method ui.dialog.open "{\"id\": \"$dialog\"}" >/dev/null
  sleep 0.3
  steps=$(undo_steps)
  key BackSpace Delete Right Down ctrl+x
  [ "$(app --method ui.inspect | jq -r '.dialog.id')" = "$dialog" ] || fail "$dialog closed under the keys"
  [ "$(undo_steps)" = "$steps" ] || fail "keys under $dialog reached the document: $(app document.history | jq -c '.undo')"
  [ "$(app document.inspect | jq -c '.spreads[0].items[0].bounds')" = "$bounds" ] || fail "keys under $dialog moved the frame"
  app --method ui.dialog.cancel >/dev/null
done
shot dialog-keys
ok "Backspace, Delete, the arrows and Ctrl+X under an open dialog leave the frame and the history alone"

# --- a shortcut types nothing ------------------------------------------------------
app --method ui.tool.select '{"tool": "type"}' >/dev/null
text=$(app frame.create '{"rect": [72, 300, 400, 400], "content": "text", "text": "Hello"}' | jq -r '.id')
app text.placeCaret "{\"frame\": $text, \"point\": [80, 310]}" >/dev/null
key ctrl+a
key ctrl+shift+period ctrl+shift+period ctrl+shift+comma
# The program reads the keys a frame at a time: the last may come late.
for _ in $(seq 1 100); do
  app document.history | jq -e '.undo[-1] == "Decrease Point Size"' >/dev/null && break
  sleep 0.1
done
app document.history | jq -e '.undo[-1] == "Decrease Point Size"' >/dev/null ||
  fail "the size shortcuts did not run: $(app document.history | jq -c '.undo')"
typed=$(app story.get "{\"frame\": $text}" | jq -r '.text')
[ "$typed" = Hello ] || fail "Ctrl+Shift+. and Ctrl+Shift+, left the story as \"$typed\""
ok "Ctrl+Shift+. and Ctrl+Shift+, change the size of the selected text and type nothing over it"

# --- Paste, Paste in Place and Select All on the spread in view -----------------
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app file.new '{"pages": 2, "facingPages": false}' >/dev/null
first=$(app document.inspect | jq -r '.layers[0].id')
app layer.new '{"name": "Fold marks"}' >/dev/null
copied=$(app frame.create '{"rect": [100, 100, 200, 160]}' | jq -r '.id')
app --method ui.set '{"page": 1, "fit": "page"}' >/dev/null
app selection.set "{\"ids\": [$copied]}" >/dev/null
sleep 0.3
key ctrl+c
app layer.activate "{\"id\": $first}" >/dev/null
app --method ui.set '{"page": 2, "fit": "page"}' >/dev/null
sleep 0.5
key ctrl+v
key ctrl+alt+shift+v
until_doc '[.spreads[].items[]] | length == 3' || true
pasted=$(app document.inspect | jq -c '[.spreads[1].items[] | {id, layer}]')
[ "$(jq length <<<"$pasted")" = 2 ] || fail "with page 2 in view Ctrl+V and Paste in Place put on it $pasted (page 1 holds $(app document.inspect | jq -c '[.spreads[0].items[].id]'))"
jq -e --argjson l "$first" 'all(.layer == $l)' <<<"$pasted" >/dev/null || fail "the pastes are not on the active layer $first: $pasted"
key ctrl+a
until_doc '.selection.items | length > 0' || true
selected=$(app document.inspect | jq -c '.selection.items')
jq -e --argjson p "$pasted" '(. | sort) == ($p | map(.id) | sort)' <<<"$selected" >/dev/null ||
  fail "Ctrl+A with page 2 in view selected $selected, where page 2 holds $pasted"
shot pasted-on-page-2
ok "with page 2 in view Ctrl+V and Paste in Place land on it, on the active layer, and Ctrl+A selects its objects only"

# --- the type tool draws no frame on a locked layer -------------------------------
app file.new '{}' >/dev/null
app --method ui.set '{"fit": "page"}' >/dev/null
layer=$(app document.inspect | jq -r '.activeLayer')
app layer.set "{\"id\": $layer, \"locked\": true}" >/dev/null
app --method ui.tool.select '{"tool": "type"}' >/dev/null
sleep 0.3
drag_on_page 100 100 300 200
[ "$(app document.inspect | jq '.spreads[0].items | length')" = 0 ] || fail "the type tool drew a frame on the locked layer"
app layer.set "{\"id\": $layer, \"locked\": false}" >/dev/null
drag "$x0" "$y0" "$x1" "$y1"
until_doc '.spreads[0].items | length == 1' || fail "the type tool drew no frame on the unlocked layer"
ok "the type tool draws a text frame on an unlocked layer only"

# --- text typed into an empty frame of a thread is seen ------------------------------
# Four pages of primary text frames, empty and unfilled (nothing of them
# shows in Preview): with a rectangle selected on page 3, a Type-tool drag
# there lands in page 3's frame, whose story starts on page 1. The text
# typed then stands on page 1, and the view goes there, where it stayed
# on page 3 and the text seemed lost.
app file.new '{"pages": 4, "primaryTextFrame": true}' >/dev/null
click status_page
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 40 3
key Return
# ui.inspect counts pages from 0.
until_ui '.currentPage == 1 or .currentPage == 2' || fail "the page box did not bring pages 2 and 3: $(jq -c .currentPage "$t/now.json")"
read -r cx cy < <(app --method ui.inspect | jq -r '.canvasRect | "\((.[0] + .[2]) / 2 | round) \((.[1] + .[3]) / 2 | round)"')
app --method ui.tool.select '{"tool": "rectangle"}' >/dev/null
xdotool mousemove --window "$wid" $((cx + 60)) $((cy - 150)) sleep 0.2 mousedown 1 mousemove --window "$wid" $((cx + 90)) $((cy - 130)) \
  sleep 0.1 mousemove --window "$wid" $((cx + 120)) $((cy - 110)) sleep 0.2 mouseup 1
until_doc '.selection.items | length == 1' || fail "the drawn rectangle is not selected"
key t
xdotool mousemove --window "$wid" $((cx + 60)) $((cy + 40)) sleep 0.2 mousedown 1 mousemove --window "$wid" $((cx + 120)) $((cy + 80)) \
  sleep 0.1 mousemove --window "$wid" $((cx + 180)) $((cy + 120)) sleep 0.2 mouseup 1
sleep 0.5
xdotool type --window "$wid" --delay 40 "Hola"
story=$(app document.inspect | jq -r '.selection.text.story // empty')
[ -n "$story" ] || fail "the Type-tool drag left no caret: $(app document.inspect | jq -c .selection)"
for _ in $(seq 1 100); do [ "$(app story.get "{\"story\": $story}" | jq -r .text)" = Hola ] && break; sleep 0.1; done
[ "$(app story.get "{\"story\": $story}" | jq -r .text)" = Hola ] || fail "\"Hola\" typed reached the story as $(app story.get "{\"story\": $story}" | jq -c .text)"
until_ui '.currentPage == 0' ||
  { shot typed-out-of-view; fail "\"Hola\" typed into page 1's text left the view on page $(jq '.currentPage + 1' "$t/now.json")"; }
shot typed-into-view
ok "text typed into an empty frame of a thread brings its caret on page 1 into view"

# --- Ctrl+A selects a single-line field's text -------------------------------------
# xdotool lets Ctrl go before A, as quick hands do.
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
wait_for dialog_pages
click dialog_pages
key ctrl+a
xdotool type --window "$wid" --delay 50 12
wait_typed dialog_pages 12
app --method ui.dialog.cancel >/dev/null
key ctrl+Return
wait_for quickApply:query
xdotool type --window "$wid" --delay 50 abc
sleep 0.3
key ctrl+a
xdotool type --window "$wid" --delay 50 Pl
until_ui '.widgetValues["quickApply:query"] == "Pl"' ||
  fail "Ctrl+A then Pl in Quick Apply gave $(jq -c '.widgetValues["quickApply:query"]' "$t/now.json")"
key Escape
ok "Ctrl+A in New Document's Pages field and in Quick Apply selects the text that typing replaces"

# --- Escape closes a panel's drop-down, from the keyboard as from ui.key ----------
app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 272, 272]}' | jq -r '.id')
app selection.set "{\"ids\": [$frame]}" >/dev/null
app --method ui.set '{"panel": "stroke"}' >/dev/null
wait_for stype
list_open() { app --method ui.inspect | jq -e '.widgets | has("stype:0")' >/dev/null; }
for how in keyboard request; do
  sleep 0.3
  click stype
  for _ in $(seq 1 50); do list_open && break; sleep 0.1; done
  list_open || fail "a click on the stroke panel's Type: opened no list"
  if [ $how = keyboard ]; then key Escape; else app --method ui.key '{"key": "Escape"}' >/dev/null; fi
  for _ in $(seq 1 50); do list_open || break; sleep 0.1; done
  list_open && fail "Escape ($how) left the Type: list open"
  [ "$(app document.inspect | jq -c '.selection.items')" = "[$frame]" ] || fail "Escape ($how) over the list changed the selection"
done
shot escape-closed-list
ok "Escape from the keyboard and from ui.key closes the stroke panel's Type: list and leaves the selection"

# --- the icon column fits the window -------------------------------------------------
# The window is 900 points high (its start size on this screen); every icon
# lies inside it, the last one too, and a real click on Data Merge opens
# its panel. With a docking layout the strip beside the dock fits too: the
# Book icon stood under the window's foot.
# icons_inside WHAT: every icon_ widget ui.inspect lists stands inside the window.
icons_inside() {
  app --method ui.inspect >"$t/icons.json"
  height=$(jq '.window[1]' "$t/icons.json")
  jq -e --argjson h "$height" '[.widgets | to_entries[] | select(.key | startswith("icon_")) | .value] |
    length > 20 and all(.[3] >= 16 and .[1] + .[3] <= $h)' "$t/icons.json" >/dev/null ||
    fail "$1: icons outside the window $height high: $(jq -c '[.widgets | to_entries[] | select(.key | startswith("icon_")) | [.key, .value]] | sort_by(.[1][1]) | .[-3:]' "$t/icons.json")"
}
app --method ui.set '{"panel": "stroke"}' >/dev/null
icons_inside "the icon column"
click icon_dataMerge
until_ui '.ui.openPanel == "dataMerge"' || fail "a click on the Data Merge icon opened $(jq -c '.ui.openPanel' "$t/now.json")"
shot icon-column
app --method ui.set '{"panel": null}' >/dev/null
app window.panel.activate '{"panel": "pages"}' >/dev/null
app window.panel.dock '{"panel": "pages", "anchor": "properties", "zone": "bottom"}' >/dev/null
until_ui '.ui.docking.root != null' || fail "no docking layout"
icons_inside "the dock's strip"
click icon_book
until_ui '[.ui.docking | .. | .panels? // empty | .[]] | index("book") != null' ||
  fail "a click on the Book icon left the layout $(jq -c '.ui.docking' "$t/now.json")"
shot dock-strip
ok "the icon column's and the dock strip's icons stand inside the window ($height high), and Data Merge and Book open"

# --- clipboard text a control client hands over ------------------------------------
# While it is held, the platform's paste in a field takes it and nothing of
# the system clipboard's; let go, the same Ctrl+V pastes the system's.
printf 'from the system' | xclip -selection clipboard -i
app --method ui.clipboard '{"text": "from the client"}' >/dev/null
app --method ui.dialog.open '{"id": "newWorkspace"}' >/dev/null
wait_for dialog_name
click dialog_name
key ctrl+a
key ctrl+v
until_ui '.widgetValues.dialog_name == "from the client"' ||
  fail "Ctrl+V with the client's text held gave $(jq -c '.widgetValues.dialog_name' "$t/now.json")"
app --method ui.clipboard '{"text": null}' >/dev/null
key ctrl+a
key ctrl+v
until_ui '.widgetValues.dialog_name == "from the system"' ||
  fail "Ctrl+V with no client's text held gave $(jq -c '.widgetValues.dialog_name' "$t/now.json")"
shot clipboard-pasted
app --method ui.dialog.cancel >/dev/null
ok "Ctrl+V in a field pastes the control client's clipboard text while it is held, the system clipboard's after"

quit
