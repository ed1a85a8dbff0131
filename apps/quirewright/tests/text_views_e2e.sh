#!/usr/bin/env bash
# The font family picker, the story editor and the split view end to end,
# under the test X server, driven with real X input: a family searched for
# in the Character panel's picker and taken with Enter leaves the document
# that "type.char" with that family gives over the control port, and a
# star reaches prefs.json. Screenshots are left in OUT-FOLDER.
#   text_views_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
. "$here/start_program.sh"
begin_run
launch text_views

# One text frame, selected, whose story reads "Hello big world".
text_document() {
  app file.new '{}' >/dev/null
  app frame.create '{"rect": [72, 72, 400, 300], "content": "text", "text": "Hello big world"}' >/dev/null
}
# The document without its identities.
shape() { app document.inspect | jq -S 'del(.. | .id?, .uid?, .generation?, .path?, .title?)'; }
family_of() { app type.selectionAttrs '{}' | jq -r '.chars.fontFamily'; }

# --- the font family picker ----------------------------------------------------------
text_document
app window.panel.activate '{"panel": "character"}' >/dev/null
wait_for font_family
click font_family
wait_for font_picker.search
xdotool type --delay 40 "jetbrains mono"
until_ui '.widgetValues["font_picker.search"] == "jetbrains mono"' ||
  fail "the search field shows $(jq -c '.widgetValues["font_picker.search"]' "$t/now.json")"
shot font-picker
xdotool key Return
for _ in $(seq 1 100); do [ "$(family_of)" = "JetBrains Mono" ] && break; sleep 0.05; done
[ "$(family_of)" = "JetBrains Mono" ] || fail "Enter in the picker set the family $(family_of)"
style=$(app type.selectionAttrs '{}' | jq -r '.chars.fontStyle')
by_hand=$(shape)
text_document
app type.char "{\"attrs\": {\"fontFamily\": \"JetBrains Mono\", \"fontStyle\": \"$style\"}}" >/dev/null
by_request=$(shape)
[ "$by_hand" = "$by_request" ] || fail "the picker and type.char differ: $(diff <(echo "$by_hand") <(echo "$by_request") | head -20)"
ok "a family searched for and taken with Enter leaves the document type.char gives"

# A star: the favourites reach the preferences.
app file.activate '{"index": 0}' >/dev/null
click font_family
wait_for "font_picker.star.DejaVu Serif"
before=$(shape)
click "font_picker.star.DejaVu Serif"
sleep 0.3
shot font-picker-star
[ "$(shape)" = "$before" ] || fail "a star changed the document"
xdotool key Escape
ok "a star saves the family among the favourites without picking it"

quit
jq -e '.favoriteFonts == ["DejaVu Serif"]' "$QUIREWRIGHT_CONFIG_DIR/prefs.json" >/dev/null ||
  fail "prefs.json holds $(jq -c .favoriteFonts "$QUIREWRIGHT_CONFIG_DIR/prefs.json")"
ok "the favourites are in prefs.json"
