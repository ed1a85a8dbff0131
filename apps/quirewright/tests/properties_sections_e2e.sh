#!/usr/bin/env bash
# The Properties panel's sections end to end, under the test X server: the
# appearance rows (corner size, opacity, stroke weight and type), the Text
# Frame columns, "Create Flex Rodove" on two frames, the text style picked
# from its face and the text stroke weight and "Stroke Behind Fill", each
# edited with real X input, end in the same document as the control
# requests they stand for, in English and in Arabic. A placed PNG used at
# 120 and at 300 ppi is listed amber in the Links panel, and a linked file
# that is gone shows in Preflight, whose row selects its frame. The
# sections are looked at in both languages.
#   properties_sections_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

# reveal NAME scrolls the panel under the pointer until the named widget
# lies inside the window. One scrolled out of the panel's view has an
# empty rectangle on the edge it is past: below the window's middle, the
# panel is scrolled down to it, above, up.
reveal() {
  local y h height
  for _ in $(seq 1 40); do
    app --method ui.inspect >"$t/inspect.json"
    read -r y h height < <(jq -r --arg n "$1" '"\(.widgets[$n][1] // -1) \(.widgets[$n][3] // 0) \(.window[1])"' \
      "$t/inspect.json")
    [ "$y" = -1 ] && fail "no widget $1 in ui.inspect: $(jq -c ".widgets | keys" "$t/inspect.json")"
    if jq -en "$h == 0" >/dev/null; then
      xdotool mousemove --window "$wid" 1300 500 click "$(jq -n "if $y > $height / 2 then 5 else 4 end")"
    elif jq -en "$y + $h > $height - 40" >/dev/null; then
      xdotool mousemove --window "$wid" 1300 500 click 5
    elif jq -en "$y < 120" >/dev/null; then
      xdotool mousemove --window "$wid" 1300 500 click 4
    else
      return 0
    fi
    sleep 0.15
  done
  fail "$1 stays out of the window"
}
type_revealed() {
  reveal "$1"
  type_into "$1" "$2"
}
press() {
  reveal "$1"
  click "$1"
}
shown() { app --method ui.inspect | jq -r --arg n "$1" '.widgetValues[$n] // empty'; }
# The whole document record as saved (document.inspect leaves out strokes,
# corners and frame options), and what document.inspect says of it.
snapshot() {
  app file.save "{\"path\": \"$t/work/snapshot.rodove\"}" >/dev/null
  unzip -p "$t/work/snapshot.rodove" document.json | jq -S 'del(.. | .uid?, .generation?, .modified?, .created?)' >"$1"
  app --method document.inspect | jq -S 'del(.. | .uid?, .generation?, .modified?, .path?, .title?, .dirty?)' >"$1.inspect"
}

# The document both runs start from: a rectangle, a text frame with a
# word in it, two frames to put in a flex container and a paragraph style.
setup() {
  app file.new '{"width": 612, "height": 792}' >/dev/null
  a=$(app frame.create '{"rect": [72, 72, 172, 122]}' | jq .id)
  tf=$(app frame.create '{"rect": [72, 300, 372, 500], "content": "text"}' | jq .id)
  b=$(app frame.create '{"rect": [400, 72, 450, 122]}' | jq .id)
  c=$(app frame.create '{"rect": [460, 72, 510, 122]}' | jq .id)
  app style.paragraph.create '{"name": "Body"}' >/dev/null
  app text.placeCaret "{\"frame\": $tf, \"point\": [80, 310]}" >/dev/null
  app text.insert '{"text": "Styled"}' >/dev/null
  story=$(app type.selectionAttrs '{}' | jq .story)
  app selection.set "{\"ids\": [$a]}" >/dev/null
}
select_text() { app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 6}" >/dev/null; }

# The edits by a person, and shots of each mode (SUFFIX names them).
by_person() {
  local suffix=$1
  app window.panel '{"panel": "properties"}' >/dev/null
  setup
  wait_for fillchip
  shot "appearance$suffix"
  type_revealed corner 6
  type_revealed opacity 40
  type_revealed properties_sw 3
  press stroketype
  press stroketype:dashed
  [ "$(shown opacity)" = "40%" ] || fail "the opacity field shows $(shown opacity)"
  [ "$(shown properties_sw)" = "3 pt" ] || fail "the stroke weight field shows $(shown properties_sw)"
  shot "appearance-edited$suffix"

  app selection.set "{\"ids\": [$tf]}" >/dev/null
  wait_for tfcols
  type_revealed tfcols 3
  reveal textstyle_face
  shot "text-frame$suffix"

  app selection.set "{\"ids\": [$b, $c]}" >/dev/null
  wait_for properties_flex_create
  press properties_flex_create
  sleep 0.3

  select_text
  wait_for tsw
  press textstyle_face
  press textstyle:Body
  type_revealed tsw 2
  press stroke_behind_fill
  reveal textstyle_face
  shot "text$suffix"
  snapshot "$t/person$suffix.json"
}

by_requests() {
  setup
  app object.cornerOptions '{"shape": "rounded", "size": 6}' >/dev/null
  app object.opacity '{"opacity": 0.4}' >/dev/null
  app object.stroke '{"weight": 3}' >/dev/null
  app object.stroke '{"type": {"kind": "dashed", "pattern": [12, 4]}}' >/dev/null
  app selection.set "{\"ids\": [$tf]}" >/dev/null
  app object.textFrameOptions '{"columns": 3}' >/dev/null
  app selection.set "{\"ids\": [$b, $c]}" >/dev/null
  app flex.add '{}' >/dev/null
  select_text
  app style.paragraph.apply '{"name": "Body", "clearOverrides": false}' >/dev/null
  app type.char '{"attrs": {"strokeWeight": 2}}' >/dev/null
  app type.char '{"attrs": {"strokeBehindFill": true}}' >/dev/null
  snapshot "$t/requests.json"
}

compare_runs() {
  diff "$t/requests.json" "$1" >&2 || fail "the edits by X input ($2) differ from the control requests"
  diff "$t/requests.json.inspect" "$1.inspect" >&2 || fail "document.inspect differs after the edits by X input ($2)"
  # The two frames are now the children of one container.
  jq -e --argjson b "$b" --argjson c "$c" '[.. | objects | select(.kind? == "<group>") | [.children[].id]] |
      any(. == [$b, $c])' "$1.inspect" >/dev/null || fail "Create Flex Rodove on two frames made no container"
}

launch requests
by_requests
quit

launch english
by_person ""
compare_runs "$t/person.json" English
ok "corner, opacity, stroke, columns, flex, text style and text stroke typed and clicked equal their requests"

# --- Links and Preflight ------------------------------------------------------------
# One picture, 120 pixels square at 120 ppi, shown an inch wide on page 3
# and 0.4 inches wide on page 4; a second picture whose file goes away.
convert -size 120x120 xc:'#3070c0' -units PixelsPerInch -density 120 "$t/work/dot.png"
convert -size 60x60 xc:'#c03030' "$t/work/gone.png"
app file.new '{"width": 612, "height": 792, "pages": 4, "facingPages": false}' >/dev/null
for spec in "2 144 dot" "3 100.8 dot" "1 132 gone"; do
  read -r spread edge name <<<"$spec"
  f=$(app frame.create "{\"rect\": [72, 72, $edge, $edge], \"spread\": $spread}" | jq .id)
  app file.place "{\"path\": \"$t/work/$name.png\", \"frame\": $f}" >/dev/null
  app object.fit '{"mode": "fitProportionally"}' >/dev/null
done
gone=$f
rm "$t/work/gone.png"
app selection.set '{"ids": []}' >/dev/null
app window.panel '{"panel": "links"}' >/dev/null
use="link_row0_use:3 · 120 ppi (+1)"
wait_for "$use"
shot links
read -r x y w h < <(jq -r --arg n "$use" '.widgets[$n] | map(floor) | join(" ")' "$t/inspect.json")
amber=$(convert "$out/links.png" -crop "${w}x${h}+${x}+${y}" -fuzz 12% -fill black +opaque '#e8b32c' \
  -fill white -opaque '#e8b32c' -format '%[fx:mean]' info:)
jq -en "$amber > 0.02" >/dev/null || fail "the use cell of the picture at 120 ppi is not amber ($amber)"
ok "a PNG used on two pages at 120 and 300 ppi lists \"3 · 120 ppi (+1)\" in amber"

row=$(app preflight.run '{}' | jq --argjson id "$gone" '[.issues[] | .kind == "missingLink" and .item == $id] | index(true)')
[ "$row" != null ] || fail "preflight.run does not report the missing link"
app window.panel '{"panel": "preflight"}' >/dev/null
wait_for "preflight_row$row"
shot preflight
click "preflight_row$row"
[ "$(app --method document.inspect | jq -c .selection.items)" = "[$gone]" ] ||
  fail "the missing link's row selected $(app --method document.inspect | jq -c .selection)"
ok "a linked file that is gone shows in Preflight and its row selects the frame"
quit

printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
launch arabic
by_person "-ar"
compare_runs "$t/person-ar.json" Arabic
quit
ok "the sections in Arabic, their edits equal to the requests"
