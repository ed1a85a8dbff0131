#!/usr/bin/env bash
# More dialogs end to end, under the test X server, each driven once by
# ui.dialog requests and once by real X input at the places ui.inspect
# gives, which must end in the same document: the Table of Contents from
# the sample's "Headline" style, Step and Repeat (three copies: the item
# count back after Cancel, three more after OK), Footnote Options and Text
# Frame Options; the control bar's Columns field typed; Generate QR Code
# read back with zbarimg; Find/Change's Change All clicked. A Margins and Columns preview ticked by a real click draws
# what the command line draws after the same command (ui.render against its
# PNG, AE 0); Escape brings the page back and OK leaves one undo step.
#   dialog_parity_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
# Each program starts through fresh, with its own configuration folder: a
# program ended with unsaved changes leaves them for the next one to
# recover as a second document.

# The document as the engine reports it, keys sorted.
document() { app --method document.inspect | jq -S . >"$t/$1.json"; }
same_documents() { diff "$t/$1.json" "$t/$2.json" >&2 || fail "$3"; }
items() { app --method document.inspect | jq '[.spreads[].items | length] | add'; }
stories() { app --method document.inspect | jq '.stories | length'; }
set_field() { app --method ui.dialog.set "{\"field\": \"$1\", \"value\": $2}" >/dev/null; }
# A text field of the open dialog retyped by keys.
retype() {
  click "$1"
  sleep 0.2
  xdotool key --window "$wid" End
  xdotool key --window "$wid" --delay 30 --repeat 12 BackSpace
  xdotool type --window "$wid" --delay 30 "$2"
  wait_typed "$1" "$2"
}
select_first_text_frame() {
  local id
  id=$(app --method document.inspect | jq '[.spreads[].items[] | select(.kind == "<text frame>")][0].id')
  app --method engine.execute "{\"command\": \"selection.set\", \"params\": {\"ids\": [$id]}}" >/dev/null
}

# --- Table of Contents ------------------------------------------------------------
toc_rows='[{"style": "Headline", "level": 1, "entryStyle": "", "pageNumber": "after", "separator": "^t"}]'
fresh toc-requests --sample
before=$(stories)
app --method ui.dialog.open '{"id": "cmd:toc.generate"}' >/dev/null
[ "$(app --method ui.inspect | jq '.dialog.fields.hasToc')" = false ] || fail "the sample has no table of contents"
set_field included "$toc_rows"
app --method ui.dialog.confirm >/dev/null
[ "$(stories)" = $((before + 1)) ] || fail "the table of contents made $(($(stories) - before)) stories"
document toc-by-requests
quit

fresh toc-person --sample
pick_menu Rodove "Table of Contents…"
wait_for "toc_other:Headline"
# The row is picked by a click in the list right of the style's name, as a
# person clicks a row, not only on its letters.
read -r hx hy < <(jq -r '.widgets["toc_other:Headline"] | "\((.[0] + 180) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/inspect.json")
xdotool mousemove --window "$wid" "$hx" "$hy" sleep 0.2 click 1
until_ui '.dialog.fields.other == "Headline"' || fail "a click right of Headline's name picked $(jq -c .dialog.fields.other "$t/now.json")"
click toc_add
until_ui '.dialog.fields.included | length == 1' || fail "Add gave $(jq -c .dialog.fields.included "$t/now.json")"
shot toc-dialog
click dialog_ok
until_ui '.dialog == null' || fail "OK left the Table of Contents open"
document toc-by-person
same_documents toc-by-requests toc-by-person "the table of contents made by X input differs from the requests'"
app --method ui.dialog.open '{"id": "cmd:toc.generate"}' >/dev/null
[ "$(app --method ui.inspect | jq -c '[.dialog.fields.hasToc, .dialog.fields.replace, (.dialog.fields.included | length)]')" = '[true,true,1]' ] ||
  fail "reopened: $(app --method ui.inspect | jq -c .dialog.fields)"
shot toc-dialog-reopened
app --method ui.dialog.cancel >/dev/null
quit
ok "a table of contents from Headline made by X input equals ui.dialog.set + confirm, and reopens with its row"

# --- A dialog taller than the window: its body scrolls, its buttons stay -------------
# The same table at level 2, once by requests and once by real X input in a
# window too short for the dialog: the wheel over the body brings the
# level's list into view, where xdotool clicks it at ui.inspect's place.
level2_rows='[{"style": "Headline", "level": 2, "entryStyle": "", "pageNumber": "after", "separator": "^t"}]'
fresh toc-level-requests --sample
app --method ui.dialog.open '{"id": "cmd:toc.generate"}' >/dev/null
set_field included "$level2_rows"
app --method ui.dialog.confirm >/dev/null
document toc-level-by-requests
quit

fresh toc-level-person --sample
# The interface at twice its size leaves the window 450 points tall, too
# short for the dialog; ui.inspect's points are then two pixels each.
app --method engine.execute '{"command": "window.uiScale", "params": {"scale": 2}}' >/dev/null
until_ui '.window[1] <= 460' || fail "the window is $(jq -c .window "$t/now.json") points at twice the size"
height=$(jq '.window[1]' "$t/now.json")
click_scaled() {
  local at
  at=$(widget "$1")
  [ -n "$at" ] || fail "no widget $1 in ui.inspect: $(jq -c '.widgets | keys' "$t/inspect.json")"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $((${at% *} * 2)) $((${at#* } * 2)) sleep 0.2 click 1
  sleep 0.5
}
app --method ui.dialog.open '{"id": "cmd:toc.generate"}' >/dev/null
wait_for "toc_other:Headline"
click_scaled "toc_other:Headline"
click_scaled toc_add
until_ui '.dialog.fields.included | length == 1' || fail "Add gave $(jq -c .dialog.fields.included "$t/now.json")"
rect_of() { app --method ui.inspect | jq -c --arg n "$1" '.widgets[$n]'; }
body=$(rect_of dialog_body)
[ "$body" != null ] || fail "the dialog has no body area"
body_top=$(jq -n "$body | .[1]") body_bottom=$(jq -n "$body | .[1] + .[3]")
ok_bottom=$(rect_of dialog_ok | jq '.[1] + .[3]')
[ "$(jq -n "$ok_bottom <= $height")" = true ] || fail "OK ends at $ok_bottom, below the $height-point window"
# Scrolled out of view, the level has no place to aim at: its rectangle is
# empty, on the body's lower edge. In view, what shows of it lies inside
# the body.
[ "$(rect_of toc_level | jq ".[3] == 0 and .[1] > $body_top")" = true ] ||
  fail "the level is not out of view below the body unscrolled: $(rect_of toc_level)"
in_body=".[3] >= 12 and .[1] >= $body_top and .[1] + .[3] <= $body_bottom"
shot toc-dialog-short-window
# Near the body's lower left corner, below the lists (which scroll
# themselves), in pixels.
at=$(jq -rn "$body | \"\((.[0] + 10) * 2 | floor) \((.[1] + .[3] - 10) * 2 | floor)\"")
for _ in $(seq 1 20); do
  [ "$(rect_of toc_level | jq "$in_body")" = true ] && break
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 5
  sleep 0.2
done
[ "$(rect_of toc_level | jq "$in_body")" = true ] || fail "the wheel did not bring the level into view: $(rect_of toc_level)"
shot toc-dialog-scrolled
click_scaled toc_level
wait_for toc_level_1
click_scaled toc_level_1
until_ui '.dialog.fields.included[0].level == 2' || fail "the level clicked gave $(jq -c .dialog.fields.included "$t/now.json")"
click_scaled dialog_ok
until_ui '.dialog == null' || fail "OK left the Table of Contents open"
document toc-level-by-person
same_documents toc-level-by-requests toc-level-by-person "the table made in the scrolled dialog differs from the requests'"
quit
ok "in a window too short for it the contents dialog scrolls under the wheel, OK stays on screen, and a level picked there equals the request's"

# --- Step and Repeat ---------------------------------------------------------------
fresh step-requests --sample
select_first_text_frame
count=$(items)
app --method ui.dialog.open '{"id": "cmd:edit.stepAndRepeat", "fields": {"count": "3", "preview": true}}' >/dev/null
# The preview runs in the frame after the request.
for _ in $(seq 1 50); do [ "$(items)" = $((count + 3)) ] && break; sleep 0.1; done
[ "$(items)" = $((count + 3)) ] || fail "the preview shows $(items) items, not $((count + 3))"
app --method ui.dialog.cancel >/dev/null
[ "$(items)" = "$count" ] || fail "Cancel left $(items) items"
app --method ui.dialog.open '{"id": "cmd:edit.stepAndRepeat"}' >/dev/null
set_field count '"3"'
app --method ui.dialog.confirm >/dev/null
[ "$(items)" = $((count + 3)) ] || fail "OK made $(items) items"
document step-by-requests
quit

fresh step-person --sample
select_first_text_frame
app --method ui.dialog.open '{"id": "cmd:edit.stepAndRepeat"}' >/dev/null
wait_for dialog_count
retype dialog_count 3
click dialog_ok
until_ui '.dialog == null' || fail "OK left Step and Repeat open"
document step-by-person
same_documents step-by-requests step-by-person "Step and Repeat by X input differs from the requests'"
quit
ok "Step and Repeat of 3: $count items after Cancel, $((count + 3)) after OK, by requests and by X input alike"

# --- Footnote Options and Text Frame Options, one program -------------------------
# parity NAME KIND KEY VALUE [KEY VALUE...]: the dialog's fields set and
# confirmed by requests, undone, then typed and confirmed by X input; both
# documents must be the same (the person's is kept).
parity() {
  local name=$1 kind=$2
  shift 2
  app --method ui.dialog.open "{\"id\": \"$kind\"}" >/dev/null
  local args=("$@")
  for ((i = 0; i < ${#args[@]}; i += 2)); do set_field "${args[i]}" "\"${args[i + 1]}\""; done
  app --method ui.dialog.confirm >/dev/null
  document "$name-by-requests"
  app --method engine.execute '{"command": "edit.undo"}' >/dev/null
  app --method ui.dialog.open "{\"id\": \"$kind\"}" >/dev/null
  wait_for "dialog_${args[0]}"
  for ((i = 0; i < ${#args[@]}; i += 2)); do retype "dialog_${args[i]}" "${args[i + 1]}"; done
  shot "$name"
  click dialog_ok
  until_ui '.dialog == null' || fail "OK left $kind open"
  document "$name-by-person"
  same_documents "$name-by-requests" "$name-by-person" "$kind by X input differs from the requests'"
}
fresh options --sample
parity footnote-options footnoteOptions startAt 3 separator "^m"
app --method ui.dialog.open '{"id": "footnoteOptions"}' >/dev/null
[ "$(app --method ui.inspect | jq -c '[.dialog.fields.startAt, .dialog.fields.separator]')" = '[3,"^m"]' ] ||
  fail "footnote options reopened with $(app --method ui.inspect | jq -c '[.dialog.fields.startAt, .dialog.fields.separator]')"
app --method ui.dialog.cancel >/dev/null
ok "footnote start 3 and separator ^m by X input equal the requests' and come back"

app --method engine.execute '{"command": "edit.undo"}' >/dev/null
select_first_text_frame
parity text-frame-options textFrameOptions columns 2 gutter 2p
ok "Text Frame Options (2 columns, 2p gutter) by X input equal the requests'"

# The control bar's Columns field for the selected text frame, typed.
app --method ui.set '{"controlBar": true}' >/dev/null
wait_for ccols
[ "$(app --method ui.inspect | jq -r '.widgetValues.ccols')" = 2 ] ||
  fail "the Columns field shows $(app --method ui.inspect | jq -c '.widgetValues.ccols')"
# The text of a narrow spin field lies at its right end, past its arrows.
app --method ui.inspect | jq -r '.widgets.ccols | "\((.[0] + .[2] - 6) | floor) \((.[1] + .[3] / 2) | floor)"' >"$t/at"
# shellcheck disable=SC2046
xdotool mousemove --window "$wid" $(cat "$t/at") sleep 0.2 click 1
sleep 0.3
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 30 "3"
xdotool key --window "$wid" Return
until_ui '.widgetValues.ccols == "3"' || fail "the Columns field shows $(jq -c '.widgetValues.ccols' "$t/now.json") after typing 3"
shot control-bar-columns
ok "the control bar's Columns field shows the frame's 2 and sets 3"

# While text is edited, the font and paragraph controls fill the bar.
story=$(app --method document.inspect | jq "[.spreads[].items[] | select(.kind == \"<text frame>\")][0].story")
app --method engine.execute "{\"command\": \"text.select\", \"params\": {\"story\": $story, \"anchor\": 0, \"focus\": 3}}" >/dev/null
wait_for cb_font_family
wait_for cb_paragraph_style
shot control-bar-text
ok "the control bar shows the font family and style, alignments, paragraph style and Hyphenate for selected text"

# Find/Replace Font with its replacement rows.
app --method ui.dialog.open '{"id": "findFont", "fields": {"toFamily": "Inter"}}' >/dev/null
wait_for dialog_toStyle
click dialog_toStyle
shot find-font
xdotool key --window "$wid" Escape
sleep 0.3
[ "$(app --method ui.inspect | jq -r '.dialog.id')" = findFont ] || fail "Escape over the style list closed Find/Replace Font"
# The family list opened by a click, its first family highlighted by Down
# and Enter: the family is picked, and the dialog stays open for its own
# OK.
click dialog_toFamily
until_ui '.widgetStates["font_picker.search"] // [] | index("focused")' || fail "the family list did not take the keys"
key Down
key Return
until_ui '(.widgets["font_picker.search"] == null) and (.dialog == null or (.dialog.fields.toFamily | type) == "string")' ||
  fail "Enter in the family list left $(jq -c '[.dialog.id, .dialog.fields.toFamily]' "$t/now.json")"
[ "$(jq -r '.dialog.id' "$t/now.json")" = findFont ] || fail "Enter in the family list confirmed Find/Replace Font"
app --method ui.dialog.cancel >/dev/null
quit
ok "Find/Replace Font lists the replacement family's styles; Escape over the list keeps the dialog; Enter in the family list picks the family only"

# --- Margins and Columns previewed, against the command line's render ---------------
margins='{"margins": {"top": 72, "bottom": 72, "inside": 72, "outside": 72}, "columns": 2, "gutter": 12, "adjustLayout": true}'
"$cli" run --sample --cmd "layout.marginsAndColumns=$margins" --export "$t/work/cli-margins.png" >/dev/null 2>&1
fresh margins --sample
top_margin() { app --method document.inspect | jq '.spreads[0].pages[0].margins.top'; }
render() { app --method ui.render "{\"page\": 0, \"bleed\": true, \"path\": \"$t/work/$1.png\"}" >/dev/null; }
ae() { compare -metric AE "$t/work/$1.png" "$t/work/$2.png" null: 2>&1 || true; }
render before
document margins-before
app --method ui.dialog.open '{"id": "marginsAndColumns", "fields": {"target": "all", "adjustLayout": true}}' >/dev/null
for key in marginTop marginBottom marginInside marginOutside; do set_field $key '"6p"'; done
set_field columns '"2"'
set_field gutter '"1p"'
wait_for dialog_preview
click dialog_preview
until_ui '.dialog.fields.preview == true' || fail "the click did not tick Preview"
for _ in $(seq 1 50); do [ "$(top_margin)" = 72 ] && break; sleep 0.1; done
[ "$(top_margin)" = 72 ] || fail "the preview shows a top margin of $(top_margin)"
render preview
[ "$(ae preview cli-margins)" = 0 ] || fail "the preview's render differs from the command line's: AE $(ae preview cli-margins)"
[ "$(ae before preview)" != 0 ] || fail "the preview changed nothing on the page"
shot margins-preview
xdotool key --window "$wid" Escape
until_ui '.dialog == null' || fail "Escape left Margins and Columns open"
render after-escape
[ "$(ae before after-escape)" = 0 ] || fail "Escape left the page changed: AE $(ae before after-escape)"
document margins-escaped
same_documents margins-before margins-escaped "Escape after the preview changed the document"
app --method ui.dialog.open '{"id": "marginsAndColumns", "fields": {"target": "all", "adjustLayout": true, "preview": true}}' >/dev/null
for key in marginTop marginBottom marginInside marginOutside; do set_field $key '"6p"'; done
set_field columns '"2"'
set_field gutter '"1p"'
sleep 0.3
app --method ui.dialog.confirm >/dev/null
render ok
[ "$(ae ok cli-margins)" = 0 ] || fail "after OK the render differs from the command line's: AE $(ae ok cli-margins)"
app --method engine.execute '{"command": "edit.undo"}' >/dev/null
document margins-undone
same_documents margins-before margins-undone "one undo after OK did not bring the document back"
quit
ok "a previewed Margins and Columns renders as the command line does (AE 0); Escape restores it; OK is one undo step"

# --- Generate QR Code by X input, read back from ui.render --------------------------
fresh qr
app --method engine.execute '{"command": "file.new", "params": {"pages": 1}}' >/dev/null
app --method ui.dialog.open '{"id": "qrCode"}' >/dev/null
wait_for dialog_content
retype dialog_content "https://omvex.example/q/7"
shot qr-dialog
click dialog_ok
until_ui '.dialog == null' || fail "OK left Generate QR Code open"
app --method ui.render "{\"page\": 0, \"scale\": 2, \"path\": \"$t/work/qr.png\"}" >/dev/null
decoded=$(zbarimg --raw -q "$t/work/qr.png" 2>/dev/null || true)
[ "$decoded" = "https://omvex.example/q/7" ] || fail "zbarimg read \"$decoded\" from the rendered page"
ok "a QR code made by X input decodes from ui.render to the URL typed"

# --- Find/Change with a GREP pattern, Change All by ui.click, then exported ----------
app --method engine.execute '{"command": "frame.create", "params": {"rect": [72, 300, 400, 360], "content": "text", "text": "Notes on the Grid"}}' >/dev/null
app --method ui.dialog.open '{"id": "findChange", "fields": {"find": "(\\w+) on the (\\w+)", "change": "$2 $1", "grep": true}}' >/dev/null
wait_for dialog_change_all
at=$(widget dialog_change_all)
app --method ui.click "{\"x\": ${at% *}, \"y\": ${at#* }}" >/dev/null
until_ui '.dialog.fields.status == "1 replacement(s) made"' || fail "Change All said $(jq -c .dialog.fields.status "$t/now.json")"
app --method ui.dialog.cancel >/dev/null
app app.exportPdf "{\"path\": \"$t/work/changed.pdf\"}" >/dev/null
pdftotext "$t/work/changed.pdf" - | grep -q "Grid Notes" || fail "the exported PDF lacks Grid Notes: $(pdftotext "$t/work/changed.pdf" - | head -5)"
quit
ok "Change All by ui.click: 1 replacement(s) made, and pdftotext of the export shows Grid Notes"

