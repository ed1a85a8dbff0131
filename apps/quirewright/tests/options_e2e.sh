#!/usr/bin/env bash
# Style options, shortcuts and preferences end to end, under the test X
# server: a paragraph style made in Paragraph Style Options by real X input
# (name, Indents and Spacing, Left Indent 12 pt, OK) has the same styles in
# document.inspect as one made by ui.dialog requests; a character style
# that would be based on its own child comes back with the engine's error;
# Ctrl+Shift+K recorded in Keyboard Shortcuts names the command that also
# has it, a recorded shortcut is saved and works after a restart; a UI size
# of 150 confirmed in Preferences reaches ui.json as 1.5, and an empty
# confirm leaves the preferences alone. The dialog is looked at in English
# and Arabic, where Preferences read from the right and a size typed into
# a mirrored field equals the control request's.
#   options_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

styles() { app --method document.inspect | jq -S '.paragraphStyles' >"$t/$1.json"; }
clear_field() {
  sleep 0.3
  xdotool key --window "$wid" End
  xdotool key --window "$wid" --delay 30 --repeat 24 BackSpace
  sleep 0.2
}
new_document() { app --method engine.execute '{"command": "file.new", "params": {}}' >/dev/null; }

# --- a paragraph style by requests and by a person ---------------------------------
launch requests
new_document
app --method ui.dialog.open '{"id": "paragraphStyleOptions", "fields": {"new": true}}' >/dev/null
app --method ui.dialog.set '{"field": "rename", "value": "Lead"}' >/dev/null
app --method ui.dialog.set '{"field": "p.leftIndent", "value": 12}' >/dev/null
app --method ui.dialog.confirm >/dev/null
styles by-requests
jq -e 'tostring | test("Lead")' "$t/by-requests.json" >/dev/null ||
  fail "the requests made no style Lead with a left indent of 12"
quit

launch person
new_document
app --method ui.dialog.open '{"id": "paragraphStyleOptions", "fields": {"new": true}}' >/dev/null
wait_for dialog_rename
shot paragraph-style-general
click dialog_rename
clear_field
xdotool type --window "$wid" --delay 30 "Lead"
click dialog_section_indents
wait_for dialog_p.leftIndent
click dialog_p.leftIndent
clear_field
xdotool type --window "$wid" --delay 30 "12pt"
xdotool key --window "$wid" Tab
until_ui '.dialog.fields["p.leftIndent"] == 12' ||
  fail "typing gave p.leftIndent $(app --method ui.inspect | jq -c '.dialog.fields["p.leftIndent"]')"
shot paragraph-style-indents
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left the dialog open"
styles by-person
diff "$t/by-requests.json" "$t/by-person.json" >&2 || fail "the person's style differs from the requests'"
ok "a paragraph style made by real X input equals the one made by ui.dialog requests"

# A cycle refused by the engine puts the dialog back on General with the reason.
app --method engine.execute '{"command": "style.character.create", "params": {"name": "A"}}' >/dev/null
app --method engine.execute '{"command": "style.character.create", "params": {"name": "B", "basedOn": "A"}}' >/dev/null
app --method ui.dialog.open '{"id": "characterStyleOptions", "fields": {"name": "A", "basedOn": "B", "section": "chars"}}' >/dev/null
if app --method ui.dialog.confirm >"$t/cycle.txt" 2>&1; then fail "a based-on cycle was accepted"; fi
[ "$(app --method ui.inspect | jq -r '.dialog.fields.section')" = general ] || fail "the refused dialog is not on General"
app --method ui.inspect | jq -r '.dialog.fields.status' | grep -q cycle || fail "no cycle in the status: $(cat "$t/cycle.txt")"
ok "a character-style cycle reopens with the engine's error"
app --method ui.dialog.cancel >/dev/null

app --method engine.execute '{"command": "app.language", "params": {"lang": "ar"}}' >/dev/null || true
app --method ui.dialog.open '{"id": "paragraphStyleOptions", "fields": {"name": "Lead", "section": "indents"}}' >/dev/null
sleep 0.8
shot paragraph-style-indents-ar
app --method ui.dialog.cancel >/dev/null

# In Arabic the Preferences page reads from the right: the section list at
# the right, a row's first field right of its second. A size typed there by
# real X input reaches the document as the control request's does.
x_of() { app --method ui.inspect | jq --arg n "$1" '.widgets[$n][0]'; }
superscript() { app --method engine.execute '{"command": "document.preferences", "params": {}}' | jq -c '.advancedType'; }
new_document
app --method ui.dialog.open '{"id": "preferences", "fields": {"section": "advancedType"}}' >/dev/null
app --method ui.dialog.set '{"field": "adv.superscriptSize", "value": "40"}' >/dev/null
app --method ui.dialog.confirm >/dev/null
by_request=$(superscript)
new_document
app --method ui.dialog.open '{"id": "preferences", "fields": {"section": "advancedType"}}' >/dev/null
wait_for dialog_adv.superscriptSize
sleep 0.5
size_x=$(x_of dialog_adv.superscriptSize) position_x=$(x_of dialog_adv.superscriptPosition) list_x=$(x_of dialog_section_general)
[ "$(jq -n "$size_x > $position_x and $list_x > $size_x")" = true ] ||
  fail "Arabic Preferences not mirrored: size at $size_x, position at $position_x, section list at $list_x"
click dialog_adv.superscriptSize
clear_field
xdotool type --window "$wid" --delay 30 "40"
xdotool key --window "$wid" Tab
until_ui '.dialog.fields["adv.superscriptSize"] == "40"' ||
  fail "typing in Arabic gave $(app --method ui.inspect | jq -c '.dialog.fields["adv.superscriptSize"]')"
shot preferences-advanced-type-ar
click dialog_ok
[ "$(superscript)" = "$by_request" ] || fail "typed in Arabic: $(superscript); by request: $by_request"
jq -e '.superscriptSize == 40' <<<"$by_request" >/dev/null || fail "the request stored $by_request"
ok "Arabic Preferences read from the right, and a size typed at its rectangle equals the request's"
app --method ui.dialog.open '{"id": "colorSettings"}' >/dev/null
sleep 0.8
shot color-settings-ar
app --method ui.dialog.cancel >/dev/null
app --method ui.dialog.open '{"id": "characterStyleOptions", "fields": {"new": true, "section": "openType"}}' >/dev/null
sleep 0.8
shot character-style-opentype-ar
app --method ui.dialog.cancel >/dev/null
app --method engine.execute '{"command": "app.language", "params": {"lang": ""}}' >/dev/null || true
quit

# --- a shortcut recorded, saved and used after a restart ----------------------------
launch shortcuts
app --method ui.dialog.open '{"id": "keyboardShortcuts", "fields": {"query": "keyboard shortcuts"}}' >/dev/null
wait_for dialog_shortcut_app.keyboardShortcuts
click dialog_shortcut_app.keyboardShortcuts
xdotool key --window "$wid" ctrl+shift+k
sleep 0.5
[ "$(app --method ui.inspect | jq -r '.ui.shortcuts["app.keyboardShortcuts"]')" = Cmd+Shift+K ] ||
  fail "Ctrl+Shift+K recorded $(app --method ui.inspect | jq -c '.ui.shortcuts')"
app --method ui.inspect | jq -r '.dialog.fields.message' | grep -q "^Also used by: .*type.allCaps" ||
  fail "the message: $(app --method ui.inspect | jq -c '.dialog.fields.message')"
shot keyboard-shortcuts
click dialog_shortcut_default_app.keyboardShortcuts
[ "$(app --method ui.inspect | jq -r '.ui.shortcuts["app.keyboardShortcuts"] // "none"')" = none ] ||
  fail "Default left an override"
ok "Ctrl+Shift+K records Cmd+Shift+K with the command that also has it; Default removes it"
click dialog_shortcut_app.keyboardShortcuts
xdotool key --window "$wid" ctrl+alt+shift+y
sleep 0.5
app --method ui.dialog.cancel >/dev/null
quit
grep -q 'Cmd+Alt+Shift+Y' "$QUIREWRIGHT_CONFIG_DIR/ui.json" || fail "the shortcut is not in ui.json"
launch shortcuts-again
# A loaded machine may map and focus the new window after its first frame:
# the key is pressed again while no dialog has opened (a dialog up takes it).
opened=no
for _ in 1 2 3; do
  xdotool key --window "$wid" ctrl+alt+shift+y
  until_ui '.dialog.id == "keyboardShortcuts"' && { opened=yes; break; }
done
[ "$opened" = yes ] || fail "the recorded shortcut did not open Keyboard Shortcuts after a restart"
ok "a recorded shortcut is saved and used after a restart"
app --method ui.dialog.cancel >/dev/null

# --- Preferences ----------------------------------------------------------------------
new_document
app --method engine.execute '{"command": "prefs.set", "params": {}}' | jq -S . >"$t/prefs-before.json"
app --method ui.dialog.open '{"id": "preferences"}' >/dev/null
app --method ui.dialog.confirm >/dev/null
app --method engine.execute '{"command": "prefs.set", "params": {}}' | jq -S . >"$t/prefs-after.json"
diff "$t/prefs-before.json" "$t/prefs-after.json" >&2 || fail "an empty Preferences confirm changed the preferences"
ok "an empty Preferences confirm leaves the preferences alone"
app --method ui.dialog.open '{"id": "preferences", "fields": {"section": "interface", "uiScale": 150}}' >/dev/null
sleep 0.5
shot preferences-interface
app --method ui.dialog.confirm >/dev/null
quit
jq -e '.uiScale == 1.5' "$QUIREWRIGHT_CONFIG_DIR/ui.json" >/dev/null || fail "uiScale in ui.json: $(jq .uiScale "$QUIREWRIGHT_CONFIG_DIR/ui.json")"
ok "a UI size of 150 reaches ui.json as 1.5"
