#!/usr/bin/env bash
# The font family picker, the story editor and the split view end to end,
# under the test X server, driven with real X input: a family searched for
# in the Character panel's picker and taken with Enter leaves the document
# that "type.char" with that family gives over the control port, and a
# star reaches prefs.json; typing in the story editor leaves the story that
# "text.insert" gives; the split view's right pane, pressed, zooms alone.
# Screenshots are left in OUT-FOLDER.
#   text_views_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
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

# --- the story editor ---------------------------------------------------------------
text_document
app app.storyEditor '{}' >/dev/null
wait_for story_editor.text
until_ui '.widgetValues["story_editor.title"] == "Story Editor — 3 words"' ||
  fail "the story editor's title reads $(jq -c '.widgetValues["story_editor.title"]' "$t/now.json")"
click story_editor.text
xdotool key End
xdotool type --delay 60 " again"
for _ in $(seq 1 100); do
  [ "$(app document.inspect | jq -r '[.stories[].preview] | join("|")')" = "Hello big world again" ] && break
  sleep 0.05
done
shot story-editor
# The story editor leaves the layout's caret where it was; text.insert
# types at it, so the caret is left out of the comparison.
text_shape() { shape | jq -S 'del(.. | .anchor?, .focus?)'; }
by_hand=$(text_shape)
[ "$(app document.inspect | jq -r '[.stories[].preview] | join("|")')" = "Hello big world again" ] ||
  fail "typing in the story editor left $(app document.inspect | jq -c '[.stories[].preview]')"
until_ui '.widgetValues["story_editor.title"] == "Story Editor — 4 words"' || fail "the title did not count the new word"
app app.storyEditor '{}' >/dev/null
text_document
app text.insert '{"text": " again"}' >/dev/null
by_request=$(text_shape)
[ "$by_hand" = "$by_request" ] || fail "the story editor and text.insert differ: $(diff <(echo "$by_hand") <(echo "$by_request") | head -20)"
ok "typing in the story editor leaves the story text.insert gives"

# --- the split view --------------------------------------------------------------------
app window.split '{"on": true}' >/dev/null
until_ui '.canvasRect != null and .view != null' || fail "no canvas after the split"
sleep 0.5
main_zoom=$(jq -r '.view.zoom' "$t/now.json")
# The right pane's middle: past the left pane (the live one) and the gap.
read -r rx ry <<<"$(jq -r '.canvasRect | "\((.[0] + .[2] * 1.5 + 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")"
read -r lx ly <<<"$(jq -r '.canvasRect | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")"
xdotool mousemove --window "$wid" "$rx" "$ry" sleep 0.2 click 1 sleep 0.3
until_ui ".canvasRect[0] > $lx" || fail "pressing the right pane left the keyboard with $(jq -c .canvasRect "$t/now.json")"
xdotool key ctrl+equal sleep 0.5
until_ui ".view.zoom > $main_zoom" || fail "the right pane did not zoom: $(jq -c .view "$t/now.json")"
second_zoom=$(jq -r '.view.zoom' "$t/now.json")
sleep 0.5
shot split-view
xdotool mousemove --window "$wid" "$lx" "$ly" sleep 0.2 click 1 sleep 0.3
until_ui ".canvasRect[0] < $lx" || fail "pressing the left pane did not take the keyboard back"
[ "$(jq -r '.view.zoom' "$t/now.json")" = "$main_zoom" ] ||
  fail "the left pane zoomed with the right one: $(jq -r '.view.zoom' "$t/now.json") against $main_zoom"
ok "the split view's right pane zooms alone ($main_zoom, $second_zoom)"
app window.split '{"on": false}' >/dev/null

quit
jq -e '.favoriteFonts == ["DejaVu Serif"]' "$QUIREWRIGHT_CONFIG_DIR/prefs.json" >/dev/null ||
  fail "prefs.json holds $(jq -c .favoriteFonts "$QUIREWRIGHT_CONFIG_DIR/prefs.json")"
ok "the favourites are in prefs.json"
