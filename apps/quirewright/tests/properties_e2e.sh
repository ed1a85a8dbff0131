#!/usr/bin/env bash
# The Properties and Character panels end to end, under the test X server:
# the Properties panel's title follows what is edited; a width typed with
# real X input into the panel's W field, with the proportions linked, ends
# in the same document as the "transform.set" it stands for; the Character
# panel's "U" underlines the selected text. The panels are looked at in each
# mode, in English and in Arabic, where the rows read from the right and a
# width typed into the mirrored W field equals the same request.
#   properties_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

# The Properties panel's title, as the widget list names it.
title() {
  sleep 0.4
  app --method ui.inspect | jq -r '.widgets | keys[] | select(startswith("properties_title:")) | ltrimstr("properties_title:")' | head -1
}
expect_title() {
  local got
  got=$(title)
  [ "$got" = "$1" ] || fail "title $got, wanted $1"
}
# The first item's size from document.inspect.
item_size() {
  app --method document.inspect | jq -r --argjson id "$1" \
    '[.. | objects | select(.id? == $id and has("bounds"))][0].bounds | "\(.[2] - .[0]) \(.[3] - .[1])"'
}

run_modes() {
  local suffix=$1
  app window.panel '{"panel": "properties"}' >/dev/null
  # A document recovered from an earlier run is closed first.
  while [ "$(app --method ui.inspect | jq '.documents | length')" != 0 ]; do
    app --method app.closeDocument '{"discard": true}' >/dev/null 2>&1 || app file.close '{}' >/dev/null 2>&1 || break
  done
  expect_title "No document open"
  shot "properties-none$suffix"
  app file.new '{"width": 612, "height": 792}' >/dev/null
  expect_title "No Selection"
  shot "properties-document$suffix"
  a=$(app frame.create '{"rect": [72, 72, 172, 122]}' | jq .id)
  b=$(app frame.create '{"rect": [200, 72, 300, 122]}' | jq .id)
  app selection.set "{\"ids\": [$a, $b]}" >/dev/null
  expect_title "Multiple Objects"
  shot "properties-multiple$suffix"
  app object.group '{}' >/dev/null
  expect_title "Group"
  shot "properties-group$suffix"
  app object.ungroup '{}' >/dev/null
}

start english
wait_window
run_modes ""
ok "the title follows the mode: none, document, several objects, a group"

# --- W typed with the link on --------------------------------------------------
app selection.set "{\"ids\": [$a]}" >/dev/null
expect_title "Rectangle"
click constrain_wh
type_into width "200pt"
[ "$(item_size "$a")" = "200 100" ] || fail "the frame is $(item_size "$a") after typing W 200 with the link on"
app --method document.inspect | jq -S . >"$t/by-person.json"
quit

start requests
wait_window
app file.new '{"width": 612, "height": 792}' >/dev/null
a=$(app frame.create '{"rect": [72, 72, 172, 122]}' | jq .id)
app frame.create '{"rect": [200, 72, 300, 122]}' >/dev/null
app selection.set "{\"ids\": [$a]}" >/dev/null
app transform.set '{"width": 200, "height": 100, "ref": 0}' >/dev/null
app --method document.inspect | jq -S . >"$t/by-requests.json"
diff <(jq 'del(.. | .uid?, .generation?, .modified?)' "$t/by-requests.json") \
  <(jq 'del(.. | .uid?, .generation?, .modified?)' "$t/by-person.json") >&2 ||
  fail "typing W 200 differs from transform.set"
ok "W 200 typed with the link on makes the 100 x 50 frame 200 x 100, as transform.set does"

# --- X and Y at each reference point ----------------------------------------------
# Points as the panel's pica fields show them ("9p2" for 110 points).
picas() { jq -rn --argjson v "$1" '"\(($v / 12) | floor)p\($v - (($v / 12) | floor) * 12)"'; }
r=$(app frame.create '{"rect": [10, 20, 110, 70]}' | jq .id)
app selection.set "{\"ids\": [$r]}" >/dev/null
read -r x0 y0 x1 y1 < <(app --method document.inspect |
  jq -r --argjson id "$r" '[.. | objects | select(.id? == $id and has("bounds"))][0].bounds | map(tostring) | join(" ")')
for ref in 0 4 8; do
  click "refpt$ref"
  col=$((ref % 3)) row=$((ref / 3))
  want_x=$(picas "$(jq -n "$x0 + $col * 0.5 * ($x1 - $x0)")")
  want_y=$(picas "$(jq -n "$y0 + $row * 0.5 * ($y1 - $y0)")")
  shown=$(app --method ui.inspect | jq -r '"\(.widgetValues.x) \(.widgetValues.y)"')
  [ "$shown" = "$want_x $want_y" ] || fail "reference point $ref shows $shown, document.inspect gives $want_x $want_y"
done
ok "the X and Y shown match document.inspect at the reference points 0, 4 and 8"

# --- the Character panel's U ------------------------------------------------------
t1=$(app frame.create '{"rect": [72, 300, 372, 500], "content": "text"}' | jq .id)
app text.placeCaret "{\"frame\": $t1, \"point\": [80, 310]}" >/dev/null
app text.insert '{"text": "Underlined"}' >/dev/null
story=$(app type.selectionAttrs '{}' | jq .story)
app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 10}" >/dev/null
expect_title "Characters"
shot "properties-text"
app window.panel '{"panel": "character"}' >/dev/null
sleep 0.5
shot "character"
click char_underline
[ "$(app type.selectionAttrs '{}' | jq .chars.underline)" = true ] || fail "U did not underline"
ok "the Character panel's U underlines the selected text"
quit

printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
start arabic
wait_window
run_modes "-ar"
ok "the Properties panel in Arabic"

# --- W typed into the mirrored field -------------------------------------------------
# In Arabic the transform rows read from the right. W and H are written in
# Arabic there, wider than the dock's two columns hold: W stands under X,
# its field ending no further right than X's (left of its wider label), and
# the link stands right of the fields, under the reference point. Real X input aimed at the
# mirrored field's rectangle ends in the same document as transform.set.
app selection.set "{\"ids\": [$a]}" >/dev/null
expect_title "Rectangle"
shot "properties-rectangle-ar"
app --method ui.inspect >"$t/inspect.json"
jq -e '.widgets as $w | $w.width[1] > $w.x[1] + $w.x[3] and $w.width[0] + $w.width[2] <= $w.x[0] + $w.x[2] + 0.5 and
       $w.constrain_wh[0] > $w.x[0] + $w.x[2]' "$t/inspect.json" >/dev/null ||
  fail "the transform rows are not mirrored: $(jq -c '[.widgets.x, .widgets.width, .widgets.constrain_wh]' "$t/inspect.json")"
click constrain_wh
type_into width "200pt"
app --method document.inspect | jq -S . >"$t/by-person-ar.json"
diff <(jq 'del(.. | .uid?, .generation?, .modified?)' "$t/by-requests.json") \
  <(jq 'del(.. | .uid?, .generation?, .modified?)' "$t/by-person-ar.json") >&2 ||
  fail "typing W 200 into the mirrored field differs from transform.set"
ok "in Arabic, W 200 typed into the mirrored field with the link on equals transform.set"
quit
