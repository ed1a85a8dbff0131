#!/usr/bin/env bash
# Objects worked on as a person works on them, by real X input in the
# language given: a frame drawn with the rectangle frame tool chosen in the
# tools panel; Object > Transform > Move… and Rotate… typed into and
# confirmed, each one undo step; a secondary click on the ruler opens its
# units and a click on one sets the document's; Corner Options' size typed
# in picas; a type-on-path bracket dragged and its in port clicked to
# thread a frame before it; the Layers tab dragged out
# over the canvas floats, dragged back onto the dock's tabs docks again,
# and neither drag moves the view or the document; Export PDF… filled in
# (a page range typed, crop marks ticked, tagging cleared) and confirmed by
# Enter writes the page asked for next to the saved document; Ctrl+J and a
# page typed at once go to that page.
#   object_paths_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch objects
window_size=$(app --method ui.inspect | jq -c .window)
app file.new '{"pages": 2}' >/dev/null
until_ui '.canvasRect != null' || fail "the new document shows no canvas"

item() { app document.inspect | jq -c --argjson f "$frame" '[.spreads[].items[] | select(.id == $f)][0]'; }
until_item() { until_holds "$1" item; }

# --- a frame drawn with the tool chosen in the tools panel ----------------------------------
click_shown tool_rectangleFrame
until_ui '.tool == "rectangleFrame"' || fail "a click on the rectangle frame tool chose $(jq -r .tool "$t/now.json")"
drag_on_page 100 100 300 200
until_released
frame=$(app document.inspect | jq '.spreads[0].items[0].id')
[ "$frame" != null ] || fail "the drag drew no frame"
until_doc ".selection.items == [$frame]" || fail "the frame drawn is not selected: $(app document.inspect | jq -c .selection)"
read -r x0 y0 < <(item | jq -r '.bounds | "\(.[0]) \(.[1])"')
ok "a frame drawn with the rectangle frame tool is selected ($window_size, $language)"

# --- Object > Transform > Move… and Rotate… ----------------------------------------------------
steps=$(undo_steps)
pick_menu Object Transform Move
until_ui '.dialog.id == "cmd:transform.move"' || fail "Object > Transform > Move opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Move"
shot move
# The amounts in the document's units (picas), on the selection: no field
# for ids or a spread.
until_ui '.widgetValues.dialog_dx == "0p0" and .widgetValues.dialog_dy == "0p0" and .widgets.dialog_copy != null' ||
  fail "Move opened with $(jq -c '{dx: .widgetValues.dialog_dx, dy: .widgetValues.dialog_dy, copy: .widgets.dialog_copy}' "$t/now.json")"
raw=$(jq -c '[.widgets | keys[] | select(. == "dialog_ids" or . == "dialog_id" or . == "dialog_toSpread")]' "$t/now.json")
[ "$raw" = "[]" ] || fail "Move shows the command's raw fields $raw"
type_field dialog_dx 3
press Tab
until_ui '.widgetStates.dialog_dy // [] | index("focused")' || fail "Tab left the focus on $(focused_widgets)"
press ctrl+a
typed 1p6
until_ui '(.dialog.fields.dy | tostring) == "1p6"' || fail "typing after Tab gave dy $(jq -c .dialog.fields.dy "$t/now.json")"
press Return
until_ui '.dialog == null' || fail "Enter left Move open: $(jq -c .dialog "$t/now.json")"
until_item "((.bounds[0] - ($x0 + 36)) | fabs) < 0.01 and ((.bounds[1] - ($y0 + 18)) | fabs) < 0.01" ||
  fail "Move by 3 and 1p6 put the frame from $x0, $y0 at $(jq -c .bounds "$t/held.json")"
[ "$(undo_steps)" = $((steps + 1)) ] || fail "Move left $(undo_steps) undo steps where $((steps + 1)) were due"
pick_menu Object Transform Rotate
until_ui '.dialog.id == "cmd:transform.rotate"' || fail "Object > Transform > Rotate opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Rotate"
until_ui '.widgetValues.dialog_angle == "0" and .widgets.dialog_ids == null' ||
  fail "Rotate opened with $(jq -c '{angle: .widgetValues.dialog_angle, ids: .widgets.dialog_ids}' "$t/now.json")"
type_field dialog_angle 90
click_shown dialog_ok
until_ui '.dialog == null' || fail "OK left Rotate open: $(jq -c .dialog "$t/now.json")"
rotation() { app transform.info "{\"ids\": [$frame]}"; }
until_holds '(.rotation | round) == 90' rotation || fail "Rotate by 90 turned the frame to $(jq .rotation "$t/held.json")°"
[ "$(undo_steps)" = $((steps + 2)) ] || fail "Rotate left $(undo_steps) undo steps where $((steps + 2)) were due"
press ctrl+z
until_holds '(.rotation | round) == 0' rotation || fail "Ctrl+Z after Rotate left the frame at $(jq .rotation "$t/held.json")°"
ok "Object > Transform > Move… and Rotate… typed into (3 and 1p6 in picas) move the frame by 36 and 18 pt and turn it by 90°, a step each"

# A form of the Object menu acts on the selection: no rows for ids.
pick_menu Object "Corner Options…"
until_ui '.dialog.id == "cmd:object.cornerOptions" and .widgets.dialog_shape != null' ||
  fail "Object > Corner Options… opened $(jq -c .dialog "$t/now.json")"
[ "$(jq -c '[.widgets | keys[] | select(. == "dialog_ids" or . == "dialog_id")]' "$t/now.json")" = "[]" ] ||
  fail "Corner Options shows rows for ids: $(jq -c '[.widgets | keys[] | select(startswith("dialog_"))]' "$t/now.json")"
dialog_fits "Corner Options"
# Its size in the document's units: 2 typed in picas is 24 points.
type_field dialog_size 2
click_shown dialog_ok
until_ui '.dialog == null' || fail "OK left Corner Options open: $(jq -c .dialog "$t/now.json")"
corners() { doc_json | jq -c --argjson f "$frame" '[.. | objects | select(.id? == $f)][0].corners.corners | map(.size)'; }
until_holds '. == [24, 24, 24, 24]' corners || fail "Corner Options with 2 typed (picas) gave the corners $(cat "$t/held.json")"
ok "Object > Corner Options… opens on the selection, with no rows for ids, and takes its size in picas"

# Insert Math Expression: no raw rows, its spread chosen among the
# document's, opened on the one in view.
app selection.set '{"ids": []}' >/dev/null
pick_menu Type "Insert Math Expression…"
until_ui '.dialog.id == "cmd:math.insert" and .widgets.dialog_latex != null' ||
  fail "Type > Insert Math Expression… opened $(jq -c .dialog "$t/now.json")"
[ "$(jq -c '[.widgets | keys[] | select(. == "dialog_id" or . == "dialog_ids")]' "$t/now.json")" = "[]" ] ||
  fail "Insert Math Expression shows a row for ids: $(jq -c '[.widgets | keys[] | select(startswith("dialog_"))]' "$t/now.json")"
until_ui '.dialog.fields.spread == "0" and .widgetRoles.dialog_spread == "combo box"' ||
  fail "its spread opened as $(jq -c '{spread: .dialog.fields.spread, role: .widgetRoles.dialog_spread}' "$t/now.json")"
dialog_fits "Insert Math Expression"
type_field dialog_latex 'x^2'
click_shown dialog_ok
until_ui '.dialog == null' || fail "OK left Insert Math Expression open: $(jq -c .dialog "$t/now.json")"
until_doc '[.spreads[0].items[] | select(.name == "Math")] | length == 1' ||
  fail "OK made no math item on the spread in view: $(app document.inspect | jq -c '[.spreads[0].items[] | .name]')"
ok "Type > Insert Math Expression… shows no id row and places the expression on the spread in view"

# --- text on a path: a bracket dragged, a thread port pressed ------------------------------------
# A path that starts at its bounds' top-left corner, where a frame's in
# port stands, and ends near the bottom-right, where its out port stands.
path=$(app path.create '{"spread": {"kind": "doc", "index": 0}, "closed": false, "anchors": [
    {"p": [100, 450], "in": [100, 450], "out": [100, 450]}, {"p": [250, 450.5], "in": [250, 450.5], "out": [250, 450.5]},
    {"p": [400, 451], "in": [400, 451], "out": [400, 451]}]}' | jq .id)
app type.onPath "{\"id\": $path, \"text\": \"Along the path\"}" >/dev/null
click_shown tool_selection
until_ui '.tool == "selection"' || fail "a click on the selection tool chose $(jq -r .tool "$t/now.json")"
app selection.set "{\"ids\": [$path]}" >/dev/null
path_start() { doc_json | jq --argjson p "$path" '[.. | objects | select(.id? == $p)][0].content.options.path.start'; }
drag_on_page 100 450 200 450
until_holds '. > 90 and . < 110' path_start || fail "the start bracket dragged 100 points along left the text's start at $(cat "$t/held.json")"
[ "$(app document.history | jq -r '.undo[-1]')" = "Move Bracket" ] || fail "the bracket's drag made the step $(app document.history | jq -c '.undo[-1]')"
# The in port stands 16 points before the text's start along the path: a
# click there loads the thread, a click on the page makes a frame before it.
read -r px py < <(screen_point "$(path_start | jq '. + 100')" 450.3)
xdotool mousemove --window "$wid" $((px - 16)) "$py" sleep 0.2 click 1
read -r ex ey < <(screen_point 300 600)
xdotool mousemove --window "$wid" "$ex" "$ey" sleep 0.3 click 1
threaded() { app document.inspect | jq --argjson p "$path" '[.spreads[0].items[] | select(.id == $p)][0].story as $s | [.spreads[0].items[] | select(.story == $s)] | length'; }
until_holds '. == 2' threaded || fail "a click on the in port, then on the page, threaded $(cat "$t/held.json") frames: $(jq -c .status "$t/now.json")"
ok "text on a path: its start bracket dragged along it, and its in port clicked, then the page, threads a frame before it"

# --- the ruler's units from its menu -------------------------------------------------------
app --method ui.inspect >"$t/now.json"
read -r rx ry < <(jq -r '.canvasRect | "\((.[0] + 200) | floor) \((.[1] - 8) | floor)"' "$t/now.json")
view_before=$(jq -c .view "$t/now.json")
xdotool mousemove --window "$wid" "$rx" "$ry" sleep 0.2 click 3
click_shown ruler_units.picas
until_holds '.settings.horizontalUnits == "picas"' doc_json ||
  fail "Picas from the ruler's menu left the units $(jq -c .settings.horizontalUnits "$t/held.json")"
until_ui '.widgets["ruler_units.picas"] == null' || fail "the ruler's menu stayed open after the pick"
[ "$(jq -c .view "$t/now.json")" = "$view_before" ] || fail "the ruler's menu moved the view from $view_before to $(jq -c .view "$t/now.json")"
ok "a secondary click on the ruler opens its units, and Picas clicked sets the document's"

# --- the Layers tab floated by a drag and docked again by another --------------------------------
app --method ui.inspect >"$t/now.json"
doc_before=$(serialized)
view_before=$(jq -c .view "$t/now.json")
read -r lx ly < <(jq -r '.widgets.docktab_layers | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")
read -r cx cy < <(jq -r '.canvasRect | "\((.[0] + .[2] / 3) | floor) \((.[1] + .[3] / 3) | floor)"' "$t/now.json")
xdotool mousemove --window "$wid" "$lx" "$ly" sleep 0.2 mousedown 1 sleep 0.1 mousemove --window "$wid" $((lx - 20)) $((ly + 10)) \
  sleep 0.1 mousemove --window "$wid" $(((lx + cx) / 2)) $(((ly + cy) / 2)) sleep 0.1 mousemove --window "$wid" "$cx" "$cy" sleep 0.3 mouseup 1
until_ui '[.ui.docking.floating[]?.panels[]?] == ["layers"]' || fail "the Layers tab dragged over the canvas left $(jq -c .ui.docking "$t/now.json")"
[ "$(jq -c .view "$t/now.json")" = "$view_before" ] || fail "the drag over the canvas moved the view from $view_before to $(jq -c .view "$t/now.json")"
[ "$(serialized)" = "$doc_before" ] || fail "the drag over the canvas changed the document"
until_ui '.widgets["dock.tab.layers"] != null' || fail "the floating window shows no tab"
jq -e '.window as [$w, $h] | .widgets["dock.body.layers"] as $b | $b[0] >= 0 and $b[1] >= 0 and $b[0] + $b[2] <= $w + 0.5 and $b[1] + $b[3] <= $h + 0.5' \
  "$t/now.json" >/dev/null || fail "the floating Layers stands past the window's $(jq -c .window "$t/now.json") edge: $(jq -c '.widgets["dock.body.layers"]' "$t/now.json")"
# It covers no bar: it ends above the status bar's line and its tab stands
# where it was let go, under the pointer.
jq -e --argjson cy "$cy" '.widgets["dock.body.layers"] as $b | .widgets.status_message as $s | .widgets["dock.tab.layers"] as $tab
    | ($s == null or $b[1] + $b[3] <= $s[1] + 0.5) and $tab[1] <= $cy and $tab[1] + $tab[3] >= $cy' "$t/now.json" >/dev/null ||
  fail "the floating Layers $(jq -c '.widgets["dock.body.layers"]' "$t/now.json") (tab $(jq -c '.widgets["dock.tab.layers"]' "$t/now.json")) covers the status line $(jq -c .widgets.status_message "$t/now.json") or left the pointer at y $cy"
shot floating
# Back by its tab onto the dock's row of tabs, right of the last.
read -r fx fy < <(jq -r '.widgets["dock.tab.layers"] | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")
read -r dx dy < <(jq -r '[.widgets | to_entries[] | select((.key | startswith("dock.tab.")) and .key != "dock.tab.layers") | .value]
    | max_by(.[0]) | "\((.[0] + .[2] + 10) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")
xdotool mousemove --window "$wid" "$fx" "$fy" sleep 0.2 mousedown 1 sleep 0.1 mousemove --window "$wid" $((fx + 20)) $((fy + 5)) \
  sleep 0.1 mousemove --window "$wid" $(((fx + dx) / 2)) $(((fy + dy) / 2)) sleep 0.1 mousemove --window "$wid" "$dx" "$dy" sleep 0.3 mouseup 1
until_ui '(.ui.docking.floating | length) == 0 and (.ui.docking.root | tostring | contains("\"layers\""))' ||
  fail "the Layers tab dragged onto the dock left $(jq -c .ui.docking "$t/now.json")"
[ "$(jq -c .view "$t/now.json")" = "$view_before" ] || fail "the drag back moved the view from $view_before to $(jq -c .view "$t/now.json")"
[ "$(serialized)" = "$doc_before" ] || fail "the drag back changed the document"
shot docked
ok "the Layers tab dragged over the canvas floats and dragged onto the dock's tabs docks again; view and document stay"

# --- Export PDF… filled in and confirmed --------------------------------------------------------
# Without file dialogs the PDF goes next to the document's own file.
app file.save "{\"path\": \"$t/work/Flyer.quirewright\"}" >/dev/null
pick_menu File "Export PDF…"
until_ui '.dialog.id == "pdfExport"' || fail "File > Export PDF… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Export PDF"
type_field dialog_pages 2
click_shown dialog_marksCrop
until_ui '.dialog.fields.marksCrop == true' || fail "the click left Crop Marks at $(jq -c .dialog.fields.marksCrop "$t/now.json")"
click_shown dialog_tagged
until_ui '.dialog.fields.tagged == false' || fail "the click left Tagged PDF at $(jq -c .dialog.fields.tagged "$t/now.json")"
until_ui '.dialog.fields.pages == "2"' || fail "the clicks left the page range $(jq -c .dialog.fields.pages "$t/now.json")"
shot export-pdf
press Return
until_ui '.dialog == null' || fail "Enter left Export PDF open: $(jq -c .dialog "$t/now.json")"
for _ in $(seq 1 600); do [ -s "$t/work/Flyer.pdf" ] && pdfinfo "$t/work/Flyer.pdf" >"$t/pdfinfo.txt" 2>/dev/null && break; sleep 0.05; done
[ -s "$t/pdfinfo.txt" ] || fail "Export PDF… > Enter wrote no readable Flyer.pdf: $(jq -c .status "$t/now.json")"
grep -q '^Pages: *1$' "$t/pdfinfo.txt" || fail "the page range 2 gave $(grep '^Pages' "$t/pdfinfo.txt")"
grep -q '^Tagged: *no$' "$t/pdfinfo.txt" || fail "Tagged PDF cleared gave $(grep '^Tagged' "$t/pdfinfo.txt")"
# Crop marks widen the sheet past the A4 page.
awk '/^Page size:/ { exit !($3 > 600 && $5 > 850) }' "$t/pdfinfo.txt" || fail "crop marks ticked gave $(grep '^Page size' "$t/pdfinfo.txt")"
ok "File > Export PDF… with 2 typed, crop marks ticked and tagging cleared writes page 2 alone, marked and untagged"

# --- Go to Page from its shortcut, the page typed at once ---------------------------------------
until_ui '.currentPage == 0' || fail "the view stands on page index $(jq .currentPage "$t/now.json") before Go to Page"
press ctrl+j
until_ui '.dialog.id == "goToPage"' || fail "Ctrl+J opened $(jq -c .dialog "$t/now.json")"
typed 2
until_ui '.dialog.fields.page == "2"' || fail "2 typed after Ctrl+J gave the page field $(jq -c .dialog.fields.page "$t/now.json") (the focus on $(focused_widgets))"
press Return
until_ui '.dialog == null and .currentPage == 1' || fail "Enter in Go to Page left $(jq -c '{dialog, currentPage}' "$t/now.json")"
ok "Ctrl+J, 2 typed at once and Enter bring page 2 into view"
quit
