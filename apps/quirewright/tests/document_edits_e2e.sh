#!/usr/bin/env bash
# What real X input does to the document: the pen begun over a selected
# filled shape draws a new path; a tool on a locked layer says why it draws
# nothing, each time; the Table panel's cell style list styles the selected
# row alone; a swatch click with cells selected and formatting affecting
# the container fills the cells; a type tool click into a frame bound to a
# picture field makes it a text frame, drops the binding and says so.
#   document_edits_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch edits

# at X Y: the window point of spread point X Y of the first spread, in $at.
at() {
  app --method ui.inspect >"$t/ui.json"
  at=$(jq -r --argjson x "$1" --argjson y "$2" \
    '"\((.canvasRect[0] + ($x - .view.origin[0]) * .view.zoom) | round) \((.canvasRect[1] + ($y - .view.origin[1]) * .view.zoom) | round)"' \
    "$t/ui.json")
}
# click_at X Y: a real click at spread point X Y.
click_at() {
  at "$1" "$2"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at sleep 0.2 click 1
  sleep 0.3
}
# drag_at X0 Y0 X1 Y1: a real drag between two spread points.
drag_at() {
  local from to
  at "$1" "$2"
  from=$at
  at "$3" "$4"
  to=$at
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $from sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove --window "$wid" $to sleep 0.2 mousemove --window "$wid" $to sleep 0.2 mouseup 1
  sleep 0.5
}
status() { app --method ui.inspect | jq -r '.status'; }
fresh_page() {
  app file.new '{}' >/dev/null
  app --method ui.set '{"zoom": 1}' >/dev/null
}

# --- the pen over a selected filled shape ------------------------------------------
fresh_page
shape=$(app frame.create '{"rect": [100, 100, 400, 400], "content": "unassigned"}' | jq -r '.id')
app object.fill '{"swatch": "[Black]"}' >/dev/null
app selection.set "{\"ids\": [$shape]}" >/dev/null
app --method ui.tool.select '{"tool": "pen"}' >/dev/null
for p in "150 150" "250 180" "300 300"; do
  # shellcheck disable=SC2086
  click_at $p
done
xdotool key --window "$wid" Return
until_doc '[.spreads[0].items[]] | length == 2' ||
  fail "three pen clicks over the selected rectangle drew nothing: $(status)"
[[ "$(status)" != *appendAnchor* ]] || fail "the pen said: $(status)"
ok "the pen begun over a selected filled rectangle draws a new path beside it"
shot pen-over-shape

# --- a tool on a locked layer says why, each time -------------------------------------
# A group on an open layer, the active layer locked: the type tool's drag
# from over the group, and the rectangle tool's, are refused with the
# reason, again after the line was cleared by another step.
fresh_page
a=$(app frame.create '{"rect": [100, 100, 200, 200]}' | jq -r '.id')
b=$(app frame.create '{"rect": [210, 210, 300, 300]}' | jq -r '.id')
app object.group "{\"ids\": [$a, $b]}" >/dev/null
layer=$(app layer.new '{"name": "Copy"}' | jq -r '.id')
app layer.set "{\"id\": $layer, \"locked\": true}" >/dev/null
steps=$(undo_steps)
for tool in type rectangle type; do
  app edit.deselectAll '{}' >/dev/null
  app --method ui.set '{"status": ""}' >/dev/null
  app --method ui.tool.select "{\"tool\": \"$tool\"}" >/dev/null
  drag_at 150 150 400 400
  [ "$(undo_steps)" = "$steps" ] || fail "the $tool tool drew on the locked layer: $(app document.history | jq -c .undo)"
  [[ "$(status)" == *"locked or hidden"* ]] || fail "the $tool tool's drag over the group said \"$(status)\""
done
ok "the type and rectangle tools on a locked layer draw nothing and say why, each time"

# --- the Table panel's cell style list: the selected row alone ------------------------
fresh_page
frame=$(app frame.create '{"rect": [72, 72, 472, 400], "content": "text"}' | jq -r '.id')
app text.placeCaret "{\"frame\": $frame, \"point\": [80, 80]}" >/dev/null
app table.insert '{"rows": 3, "cols": 3}' >/dev/null
# The caret into the table's first row, and the row selected.
app table.nextCell '{}' >/dev/null
app table.selectRow '{}' >/dev/null
app style.cell.create '{"name": "Head Cell"}' >/dev/null
styled() { app table.get '{}' | jq '[.cells[] | select(.style == "Head Cell")] | length'; }
[ "$(styled)" = 0 ] || fail "a new cell style was applied at once"
app --method ui.set '{"panel": "table"}' >/dev/null
wait_for tp_style_cell
click tp_style_cell
wait_for "tp_style_cell:Head Cell"
click "tp_style_cell:Head Cell"
for _ in $(seq 1 50); do [ "$(styled)" != 0 ] && break; sleep 0.1; done
[ "$(styled)" = 3 ] || fail "the cell style list styled $(styled) cells with one row of three selected"
shot table-row-styled
ok "the Table panel's cell style list styles the selected row's three cells alone"

# --- a swatch with cells selected and formatting affecting the container --------------
app table.selectRow '{}' >/dev/null
app app.formattingAffectsText '{"on": false}' >/dev/null
app --method ui.set '{"panel": "swatches"}' >/dev/null
wait_for "swatch_row:C=100 M=0 Y=0 K=0"
click "swatch_row:C=100 M=0 Y=0 K=0"
filled() { app table.get '{}' | jq '[.cells[] | select(.fill == "C=100 M=0 Y=0 K=0")] | length'; }
for _ in $(seq 1 50); do [ "$(filled)" != 0 ] && break; sleep 0.1; done
[ "$(filled)" = 3 ] || fail "the swatch filled $(filled) cells of the selected row"
shot cells-filled
ok "a swatch click with the row's cells selected fills the three cells"

# --- a type tool click into a frame bound to a picture field --------------------------
fresh_page
printf '@Photo,Name\na.png,Ann\nb.png,Bo\n' >"$t/work/people.csv"
app data.source.select "{\"path\": \"$t/work/people.csv\"}" >/dev/null
box=$(app frame.create '{"rect": [100, 100, 300, 200], "content": "unassigned"}' | jq -r '.id')
app data.placeholder.add "{\"field\": \"Photo\", \"item\": $box}" >/dev/null
photo_uses() { app data.fields '{}' | jq '.[] | select(.name == "Photo") | .uses'; }
[ "$(photo_uses)" = 1 ] || fail "the picture field is bound $(photo_uses) times"
app edit.deselectAll '{}' >/dev/null
app --method ui.tool.select '{"tool": "type"}' >/dev/null
click_at 150 150
until_doc ".spreads[0].items[] | select(.id == $box) | .kind == \"<text frame>\"" ||
  fail "the type tool's click left the frame $(app document.inspect | jq -c ".spreads[0].items[] | select(.id == $box)")"
[ "$(photo_uses)" = 0 ] || fail "the frame made a text frame kept its picture field"
[[ "$(status)" == *"binding was removed"* ]] || fail "the status line said \"$(status)\""
shot binding-removed
ok "a type tool click into a frame bound to a picture makes it a text frame, drops the binding and says so"

# --- the second window: over a document, never over a presentation --------------
# It opens with the flag, goes in presentation and with the last document,
# and comes back with them while the flag holds.
second_shown() { until_ui "(.secondWindow != null) == $1"; }
fresh_page
app window.newWindow '{"on": true}' >/dev/null
second_shown true || fail "window.newWindow opened no second window"
app view.screenMode '{"mode": "presentation"}' >/dev/null
second_shown false || fail "the second window stands over the presentation"
app view.screenMode '{"mode": "normal"}' >/dev/null
second_shown true || fail "the second window did not come back after the presentation"
while [ "$(app document.inspect 2>/dev/null | jq -r '.title // empty')" != "" ]; do
  app file.close '{}' >/dev/null || break
done
second_shown false || fail "the second window stayed open with no document"
app file.new '{}' >/dev/null
second_shown true || fail "the second window did not come back with a document"
ok "the second window stands over a document only, and never over a presentation"

quit
