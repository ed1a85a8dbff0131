#!/usr/bin/env bash
# Dialogs end to end, under the test X server: a New Document dialog filled
# and confirmed by ui.dialog requests, and the same dialog filled and
# confirmed by real X input at the places ui.inspect gives, end in the same
# document; a width that is no length makes none; the dialog is looked at
# in English and in Arabic (right to left, 380 points wide). Margins and
# Columns previewed by a real click and cancelled by Escape leaves the
# document as it was, a command sent while it previews survives the
# cancel, and OK pressed by real X input ends where ui.dialog.confirm does.
# In Paragraph Rules, "(Text Color)" chosen by a click is stored and shown
# again on reopening.
# A command's form, opened by its shortcut, takes a count typed and a
# parent page picked from the document's; a width picked from the values
# its command suggests is typed over with a length; a variable is picked
# from the document's; the form is looked at in German and in French.
#   dialogs_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

# The document as the engine reports it, keys sorted.
document() { app --method document.inspect | jq -S . >"$t/$1.json"; }

# The focused text field emptied by keys.
clear_field() {
  sleep 0.3
  xdotool key --window "$wid" End
  xdotool key --window "$wid" --delay 30 --repeat 12 BackSpace
  sleep 0.2
}

# --- by control requests ---------------------------------------------------------
start requests
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
app --method ui.dialog.set '{"field": "width", "value": "abc"}' >/dev/null
if app --method ui.dialog.confirm >"$t/refused.txt" 2>&1; then fail "a width of abc made a document"; fi
grep -q "Enter a valid width value" "$t/refused.txt" || fail "the refusal: $(cat "$t/refused.txt")"
[ "$(app --method ui.inspect | jq '.documents | length')" = 0 ] || fail "a width of abc made a document"
[ "$(app --method ui.inspect | jq -r '.dialog.fields.status')" = "Enter a valid width value, e.g. 12 or 12 mm." ] ||
  fail "the dialog did not come back with its status"
ok "a width of abc makes no document and keeps the dialog"
app --method ui.dialog.set '{"field": "width", "value": "100p0"}' >/dev/null
app --method ui.dialog.confirm >/dev/null
[ "$(app --method document.inspect | jq '.settings.pageWidth')" = 1200 ] || fail "pageWidth after the requests"
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "the dialog stayed open"
document by-requests
ok "ui.dialog requests make a 1200-point-wide document"
quit

# --- by a person's clicks and keys ---------------------------------------------------
start person
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
sleep 0.5
shot new-document
click dialog_width
clear_field
xdotool type --window "$wid" --delay 30 "100p0"
# On a loaded machine the program may take a while to read every key.
until_ui '.dialog.fields.width == "100p0"' ||
  fail "typing gave width $(app --method ui.inspect | jq -c '.dialog.fields.width')"
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left the dialog open"
document by-person
diff "$t/by-requests.json" "$t/by-person.json" >&2 || fail "the person's document differs from the requests'"
ok "real X input ends in the same document as the requests"
quit

# --- Margins and Columns with a live preview ------------------------------------------
top_margin() { app --method document.inspect | jq '.spreads[0].pages[0].margins.top'; }
start margins
wait_window
app --method engine.execute '{"command": "file.new", "params": {"pages": 2}}' >/dev/null
sleep 0.5
document before-margins
app --method ui.dialog.open '{"id": "marginsAndColumns"}' >/dev/null
app --method ui.dialog.set '{"field": "marginTop", "value": "6p"}' >/dev/null
sleep 0.5
click dialog_preview
[ "$(top_margin)" = 72 ] || fail "the preview shows a top margin of $(top_margin)"
# Four equal margins open with the link off: the bottom keeps its value.
[ "$(app --method document.inspect | jq '.spreads[0].pages[0].margins.bottom')" = \
  "$(jq '.spreads[0].pages[0].margins.bottom' "$t/before-margins.json")" ] ||
  fail "the unlinked bottom margin followed the top one"
shot margins-preview
xdotool key --window "$wid" Escape
sleep 0.5
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "Escape left Margins and Columns open"
document after-cancel
diff "$t/before-margins.json" "$t/after-cancel.json" >&2 || fail "Escape after a preview changed the document"
ok "a previewed Margins and Columns cancelled by Escape leaves the document as it was"

app --method ui.dialog.open '{"id": "marginsAndColumns", "fields": {"preview": true}}' >/dev/null
app --method ui.dialog.set '{"field": "marginTop", "value": "8p"}' >/dev/null
sleep 0.5
[ "$(top_margin)" = 96 ] || fail "the preview opened by a request shows $(top_margin)"
app --method engine.execute '{"command": "frame.create", "params": {"rect": [100, 100, 200, 200]}}' >/dev/null
sleep 0.5
[ "$(top_margin)" = 96 ] || fail "the preview did not come back after the command"
app --method ui.dialog.cancel >/dev/null
[ "$(top_margin)" = 36 ] || fail "Cancel left a top margin of $(top_margin)"
[ "$(app --method document.inspect | jq '.spreads[0].items | length')" = 1 ] ||
  fail "the frame made while previewing was lost on Cancel"
ok "a command sent while previewing survives Cancel"

app --method ui.dialog.open '{"id": "marginsAndColumns"}' >/dev/null
app --method ui.dialog.set '{"field": "marginTop", "value": "5p"}' >/dev/null
sleep 0.3
app --method ui.dialog.confirm >/dev/null
document margins-by-requests
app --method engine.execute '{"command": "edit.undo"}' >/dev/null
app --method ui.dialog.open '{"id": "marginsAndColumns"}' >/dev/null
sleep 0.5
click dialog_marginTop
clear_field
xdotool type --window "$wid" --delay 30 "5p"
until_ui '.dialog.fields.marginTop == "5p"' ||
  fail "typing gave a top margin of $(jq -c '.dialog.fields.marginTop' "$t/now.json")"
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left Margins and Columns open"
document margins-by-person
diff "$t/margins-by-requests.json" "$t/margins-by-person.json" >&2 || fail "OK by X input differs from ui.dialog.confirm"
[ "$(top_margin)" = 60 ] || fail "OK set a top margin of $(top_margin)"
ok "Margins and Columns confirmed by real X input ends as ui.dialog.confirm does"
quit

# --- Paragraph Rules: the text's own colour chosen by a click -------------------------
# "(Text Color)", the list's first entry, is the colour a new rule has; chosen
# by a real click it is stored and shown again when the dialog reopens, where
# OK was refused with "no swatch `Text Color`".
start rules
wait_window
app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 300, 200], "content": "text", "text": "Ruled"}' | jq -r '.id')
story=$(app document.inspect | jq --argjson f "$frame" '[.spreads[].items[] | select(.id == $f)][0].story')
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 5}" >/dev/null
app type.para '{"attrs": {"ruleAbove": {"on": true, "color": "[Black]"}}}' >/dev/null
rule_color() { app type.selectionAttrs '{}' | jq -r '.para.ruleAbove.color'; }
[ "$(rule_color)" = "[Black]" ] || fail "the rule above starts in $(rule_color)"
app app.paragraphRulesDialog '{}' >/dev/null
until_ui '.widgets["dialog_ruleAbove.color"]' || fail "no rule colour list in Paragraph Rules"
click dialog_ruleAbove.color
until_ui '.widgets["dialog_ruleAbove.color_0"]' || fail "the rule colour list did not open"
click dialog_ruleAbove.color_0
until_ui '.dialog.fields["ruleAbove.color"] == "Text Color"' ||
  fail "the click chose $(jq -c '.dialog.fields["ruleAbove.color"]' "$t/now.json")"
click dialog_ok
until_ui '.dialog == null' || fail "OK left Paragraph Rules open: $(jq -c '{dialog: .dialog.fields, status}' "$t/now.json")"
[ "$(rule_color)" = "Text Color" ] || fail "OK stored the rule colour $(rule_color): $(jq -c .status "$t/now.json")"
app app.paragraphRulesDialog '{}' >/dev/null
until_ui '.widgetValues["dialog_ruleAbove.color"] == "(Text Color)"' ||
  fail "reopened, the rule colour shows $(jq -c '.widgetValues["dialog_ruleAbove.color"]' "$t/now.json")"
shot paragraph-rules-text-color
ok "(Text Color) chosen by a click in Paragraph Rules is stored and shown on reopening"
quit

# --- a command's form --------------------------------------------------------------------
start form
wait_window
app --method engine.execute '{"command": "file.new", "params": {"pages": 1}}' >/dev/null
sleep 0.5
xdotool key --window "$wid" ctrl+shift+p
until_ui '.dialog.id == "cmd:layout.pages.insert"' || fail "Ctrl+Shift+P opened $(jq -c .dialog "$t/now.json")"
sleep 0.3
shot form-insert-pages
click dialog_count
clear_field
xdotool type --window "$wid" --delay 30 "2"
until_ui '.dialog.fields.count == "2"' || fail "typing gave a count of $(jq -c '.dialog.fields.count' "$t/now.json")"
click dialog_parent
click "dialog_parent_[None]"
until_ui '.dialog.fields.parent == "[None]"' || fail "picking [None] gave $(jq -c '.dialog.fields.parent' "$t/now.json")"
click dialog_parent
shot form-parent-list
click dialog_parent_A
until_ui '.dialog.fields.parent == "A"' || fail "picking A-Parent gave $(jq -c '.dialog.fields.parent' "$t/now.json")"
[ "$(jq -r '.dialog.fields.count' "$t/now.json")" = 2 ] || fail "picking a parent changed the count"
[ "$(jq -r '.widgetValues.dialog_parent' "$t/now.json")" = A-Parent ] ||
  fail "the parent shows $(jq -c '.widgetValues.dialog_parent' "$t/now.json")"
click dialog_ok
until_ui '.dialog == null' || fail "OK left the form open: $(jq -c .dialog "$t/now.json")"
[ "$(app --method document.inspect | jq '[.spreads[].pages[]] | length')" = 3 ] || fail "Insert Pages made no two pages"
[ "$(app --method document.inspect | jq -r '[.spreads[].pages[]][1].parent')" = A-Parent ] ||
  fail "the pages inserted have no parent A: $(app --method document.inspect | jq -c '[.spreads[].pages[].parent]')"
ok "Insert Pages' form takes a count typed and a parent picked from the document's"

app --method ui.dialog.open '{"id": "cmd:flex.set"}' >/dev/null
sleep 0.5
click dialog_width_suggested
click dialog_width_suggested_auto
until_ui '.dialog.fields.width == "auto"' || fail "picking auto gave $(jq -c '.dialog.fields.width' "$t/now.json")"
click dialog_width
clear_field
xdotool type --window "$wid" --delay 30 "2in"
until_ui '.dialog.fields.width == "2in"' || fail "typing over auto gave $(jq -c '.dialog.fields.width' "$t/now.json")"
shot form-flex
app --method ui.dialog.cancel >/dev/null
ok "a width picked from the suggested values is typed over with a length"

app --method ui.dialog.open '{"id": "cmd:variables.insert"}' >/dev/null
sleep 0.5
[ "$(app --method ui.inspect | jq -r '.dialog.fields.name')" = "Chapter Number" ] ||
  fail "Insert Variable opened without the document's first variable"
click dialog_name
click "dialog_name_Running Header"
until_ui '.dialog.fields.name == "Running Header"' || fail "picking a variable gave $(jq -c '.dialog.fields.name' "$t/now.json")"
app --method ui.dialog.cancel >/dev/null
ok "Insert Variable's name is picked from the document's variables"
quit

for language in de fr; do
  in_language $language
  start form-$language
  wait_window
  app --method engine.execute '{"command": "file.new", "params": {"pages": 2}}' >/dev/null
  app --method ui.dialog.open '{"id": "cmd:layout.section"}' >/dev/null
  sleep 0.5
  shot form-section-$language
  app --method ui.dialog.open '{"id": "cmd:layout.pages.insert"}' >/dev/null
  sleep 0.5
  shot form-insert-pages-$language
  [ "$(app --method ui.inspect | jq '.widgets.dialog_parent')" != null ] || fail "no parent field in $language"
  quit
done
rm -f "$QUIREWRIGHT_CONFIG_DIR/ui.json"
ok "the forms in German and French"

# --- in Arabic -------------------------------------------------------------------------
printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
start arabic
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
sleep 0.5
shot new-document-ar
width=$(app --method ui.inspect | jq '.widgets.dialog_ok')
[ "$width" != null ] || fail "no OK button in Arabic"
quit
ok "New Document in Arabic"
