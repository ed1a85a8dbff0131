#!/usr/bin/env bash
# The dialog pages and lists end to end, under the test X server: a nested
# style added in Paragraph Style Options by a real click on "New Nested
# Style" is one rule in the dialog's fields and, after OK, the same style
# as one made by ui.dialog requests; Color Settings' OK draws the canvas's
# page image again with the new CMYK working space, and again with the old
# one; Preferences lists 17 sections with a document and 11 without; two
# Dictionary lines typed with Enter between them keep the dialog open and
# reach the spelling words. The pages are looked at in English and Arabic.
#   attribute_editors_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

# The paragraph styles with their attributes, as the document file keeps them.
styles() {
  app file.saveACopy "{\"path\": \"$t/work/$1.qwd\"}" >/dev/null
  unzip -p "$t/work/$1.qwd" document.json | jq -S '.styles.paragraph' >"$t/$1.json"
}
# A document with two character styles of its own, so a new rule has one
# to take.
prepare() {
  app file.new '{}' >/dev/null
  app style.character.create '{"name": "Emphasis"}' >/dev/null
  app style.character.create '{"name": "Strong"}' >/dev/null
}
field() { app --method ui.inspect | jq -c ".dialog.fields[\"$1\"]"; }
# arabic_shot NAME DIALOG WIDGET: the dialog opened in Arabic, looked at
# once WIDGET is drawn, and the language set back.
arabic_shot() {
  app --method engine.execute '{"command": "app.language", "params": {"lang": "ar"}}' >/dev/null || true
  app --method ui.dialog.open "$2" >/dev/null
  wait_for "$3"
  sleep 0.3
  shot "$1"
  app --method ui.dialog.cancel >/dev/null
  app --method engine.execute '{"command": "app.language", "params": {"lang": ""}}' >/dev/null || true
}
sections() { app --method ui.inspect | jq '[.widgets | keys[] | select(startswith("dialog_section_"))] | length'; }

# Unsaved documents are kept for recovery at each exit and reopened at the
# next start: Preferences without a document comes first.
# --- Preferences: its sections, and Dictionary lines typed with Enter --------------
launch preferences
app --method ui.dialog.open '{"id": "preferences"}' >/dev/null
wait_for dialog_section_general
[ "$(sections)" = 11 ] || fail "Preferences without a document lists $(sections) sections"
app --method ui.dialog.cancel >/dev/null
app file.new '{}' >/dev/null
app --method ui.dialog.open '{"id": "preferences"}' >/dev/null
wait_for dialog_section_general
[ "$(sections)" = 17 ] || fail "Preferences with a document lists $(sections) sections"
ok "Preferences lists 11 sections without a document and 17 with one"
click dialog_section_dictionary
wait_for dialog_userWords
click dialog_userWords
xdotool key --window "$wid" ctrl+End
xdotool type --window "$wid" --delay 30 "quirewrighter"
xdotool key --window "$wid" Return
xdotool type --window "$wid" --delay 30 "omvexish"
# The last keys may reach the field a moment after xdotool ends on a busy
# machine: wait for the second line before looking.
until_ui '(.dialog.fields.userWords // "") | split("\n") | any(. == "omvexish")' || true
[ "$(app --method ui.inspect | jq -r '.dialog.id // empty')" = preferences ] || fail "Enter in the word list closed Preferences"
app --method ui.inspect | jq -r '.dialog.fields.userWords' | grep -qx omvexish ||
  fail "the typed lines: $(field userWords)"
shot preferences-dictionary
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left Preferences open: $(app --method ui.inspect | jq -c '.dialog.fields.status')"
app spelling.words '{}' | jq -e 'index("quirewrighter") != null and index("omvexish") != null' >/dev/null ||
  fail "the spelling words: $(app spelling.words '{}' | jq -c .)"
ok "two Dictionary lines typed with Enter between keep the dialog open and reach the spelling words"

arabic_shot preferences-dictionary-ar '{"id": "preferences", "fields": {"section": "dictionary"}}' dialog_userWords
quit

# --- a nested style by requests and by a click ---------------------------------------
launch requests
prepare
second=$(app --method document.inspect | jq -r '.characterStyles[1]')
app --method ui.dialog.open '{"id": "paragraphStyleOptions", "fields": {"new": true, "rename": "Nest"}}' >/dev/null
app --method ui.dialog.set "$(jq -nc --arg s "$second" \
  '{field: "p.nestedStyles", value: [{style: $s, through: true, count: 1, until: {kind: "words"}}]}')" >/dev/null
app --method ui.dialog.confirm >/dev/null
styles by-requests
jq -e --arg s "$second" '.[] | select(.name == "Nest") | .para.nestedStyles[0].style == $s' "$t/by-requests.json" \
  >/dev/null || fail "the requests made no style Nest with a nested style of $second: $(cat "$t/by-requests.json")"
quit

launch person
prepare
app --method ui.dialog.open '{"id": "paragraphStyleOptions", "fields": {"new": true, "rename": "Nest"}}' >/dev/null
wait_for dialog_section_nested
click dialog_section_nested
wait_for dialog_newNestedStyle
[ "$(field p.nestedStyles)" = null ] || fail "a new style starts with the rules $(field p.nestedStyles)"
click dialog_newNestedStyle
rules=$(field p.nestedStyles)
[ "$(jq length <<<"$rules")" = 1 ] || fail "one click added $rules"
jq -e --arg s "$second" '.[0] | .style == $s and .until.kind == "words" and .count == 1 and .through' <<<"$rules" \
  >/dev/null || fail "the new rule is $rules, not $second through one word"
shot nested-styles
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left the dialog open"
styles by-person
diff "$t/by-requests.json" "$t/by-person.json" >&2 || fail "the clicked style differs from the requests'"
ok "New Nested Style clicked adds one rule ($second, words) and OK makes the style the requests make"

arabic_shot nested-styles-ar '{"id": "paragraphStyleOptions", "fields": {"name": "Nest", "section": "nested"}}' \
  dialog_newNestedStyle
quit

# --- Color Settings draws the page again --------------------------------------------
# A cyan square in view: its screen colour depends on the CMYK working space.
canvas_shot() {
  sleep 0.3
  app --method ui.screenshot "{\"path\": \"$t/work/$1.png\"}" >/dev/null
  read -r x y w h <<<"$(app --method ui.inspect | jq -r '.canvasRect | map(floor) | join(" ")')"
  convert "$t/work/$1.png" -crop "${w}x${h}+${x}+${y}" +repage "$t/work/$1-canvas.png"
  cp "$t/work/$1.png" "$out/$1.png"
}
cmyk_space() {
  app --method ui.dialog.open '{"id": "colorSettings"}' >/dev/null
  app --method ui.dialog.set "$(jq -nc --arg c "$1" '{field: "cmyk", value: $c}')" >/dev/null
  app --method ui.dialog.confirm >/dev/null
}
launch colours
app file.new '{}' >/dev/null
square=$(app frame.create '{"rect": [72, 72, 360, 360]}' | jq '.id')
app object.fill "{\"swatch\": \"C=100 M=0 Y=0 K=0\", \"ids\": [$square]}" >/dev/null
app edit.deselectAll '{}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
generic=$(app --method ui.dialog.open '{"id": "colorSettings"}' | jq -r '.fields.cmyk')
app --method ui.dialog.cancel >/dev/null
canvas_shot cmyk-generic
cmyk_space "Device CMYK (uncalibrated)"
canvas_shot cmyk-device
changed=$(compare -metric AE "$t/work/cmyk-generic-canvas.png" "$t/work/cmyk-device-canvas.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 10000 ] || fail "the canvas after a new CMYK working space differs in $changed pixels only"
cmyk_space "$generic"
canvas_shot cmyk-generic-again
back=$(compare -metric AE "$t/work/cmyk-generic-canvas.png" "$t/work/cmyk-generic-again-canvas.png" null: 2>&1 || true)
[ "$back" = 0 ] || fail "the canvas back on $generic differs from before in $back pixels"
ok "Color Settings' OK redraws the canvas ($changed pixels changed with Device CMYK, none once back)"
quit
