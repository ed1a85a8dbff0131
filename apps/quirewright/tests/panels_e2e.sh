#!/usr/bin/env bash
# The pages and layers panels end to end, under the test X server: in a
# six-page document with the parents A-Parent and B-Facing, the row of B
# dragged with real X input onto the third page's thumbnail leaves the
# document that applying B to that page over the control port gives; the
# Layers panel's eye and new-layer button pressed with real X input leave
# the document that layer.set and layer.new give; a page's thumbnail cut
# from a screenshot matches the command line's render of that page at the
# thumbnail's scale, also after an edit; a frame marked nonprinting and one
# on a layer that does not print are drawn in the thumbnail, as on the
# canvas. Screenshots are left in OUT-FOLDER.
#   panels_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run

launch panels

# The same document twice: the first edited by hand, the second over the port.
make_document() {
  app file.new '{"pages": 6, "facingPages": true}' >/dev/null
  app layout.parents.new '{"prefix": "B", "name": "Facing"}' >/dev/null
}
# The pages and layers as document.inspect shows them.
pages_of() { app document.inspect | jq -S -c '[.spreads[] | .pages[] | {parent, side}]'; }
layers_of() { app document.inspect | jq -S -c '[.layers[] | {name, visible, locked}]'; }

make_document
app window.panel.activate '{"panel": "pages"}' >/dev/null
wait_for pages.parent.B
wait_for pages.page.2
read -r bx by <<<"$(widget pages.parent.B)"
read -r px py <<<"$(widget pages.page.2)"
xdotool mousemove --window "$wid" "$bx" "$by" sleep 0.2 mousedown 1 sleep 0.1
for s in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid" $((bx + (px - bx) * s / 6)) $((by + (py - by) * s / 6)) sleep 0.05
done
shot page-drag
xdotool sleep 0.2 mouseup 1 sleep 0.5
by_hand=""
for _ in $(seq 1 100); do
  by_hand=$(pages_of)
  [ "$(echo "$by_hand" | jq -r '.[2].parent // empty')" != "" ] &&
    [ "$(echo "$by_hand" | jq -r '.[2].parent')" != "$(echo "$by_hand" | jq -r '.[3].parent')" ] && break
  sleep 0.05
done
shot page-dropped
make_document
app layout.pages.applyParent '{"pages": [2], "parent": "B"}' >/dev/null
by_request=$(pages_of)
[ "$by_hand" = "$by_request" ] || fail "the drag gave $by_hand, the request $by_request"
ok "B dragged onto the third page leaves the document layout.pages.applyParent gives"

# A double click on B's row edits the parents; a click on the fourth page's
# thumbnail leaves them and shows that page, not the first spread.
read -r bx by <<<"$(widget pages.parent.B)"
shown=$(jq -c .view.origin "$t/inspect.json")
xdotool mousemove --window "$wid" "$bx" "$by" sleep 0.2 click --repeat 2 --delay 80 1
# The canvas turns to the parent spreads.
until_ui ".view.origin != $shown" || fail "a double click on B's row did not show the parent spreads"
click pages.page.3
until_ui '.currentPage == 3' || fail "a click on the fourth page left parent editing showing page index $(jq .currentPage "$t/now.json")"
ok "a page clicked to leave parent editing is the page shown"

# --- layers -------------------------------------------------------------------------
app file.activate '{"index": 0}' >/dev/null
app window.panel.activate '{"panel": "layers"}' >/dev/null
wait_for layers.new
layer=$(app document.inspect | jq -r '.layers[0].id')
wait_for "layers.eye.$layer"
click "layers.eye.$layer"
click layers.new
by_hand=""
for _ in $(seq 1 100); do
  by_hand=$(layers_of)
  [ "$(echo "$by_hand" | jq length)" = 2 ] && break
  sleep 0.05
done
shot layers
app file.activate '{"index": 1}' >/dev/null
layer=$(app document.inspect | jq -r '.layers[0].id')
app layer.set "{\"id\": $layer, \"visible\": false}" >/dev/null
app layer.new '{}' >/dev/null
by_request=$(layers_of)
[ "$by_hand" = "$by_request" ] || fail "the clicks gave $by_hand, the requests $by_request"
ok "the eye and the new-layer button leave the document layer.set and layer.new give"
# --- thumbnails against the command line's render -------------------------------------
# The second page of a document without parents (no badge) holds a black
# ellipse; the view stays on the first page, so the second is not tinted.
app file.new '{"pages": 3}' >/dev/null
app layout.pages.applyParent '{"pages": [0, 1, 2], "parent": null}' >/dev/null
app frame.create '{"spread": 1, "rect": [100, 150, 500, 600], "shape": "ellipse", "content": "unassigned"}' >/dev/null
app object.fill '{"swatch": "[Black]"}' >/dev/null
app window.panel.activate '{"panel": "pages"}' >/dev/null
# compare_thumbnail NAME: the thumbnail of page 1 against the saved document's render.
compare_thumbnail() {
  app file.save "{\"path\": \"$t/work/$1.quirewright\"}" >/dev/null
  sleep 1.5
  wait_for pages.page.1
  shot "$1-panel"
  read -r x y w h <<<"$(jq -r '.widgets["pages.page.1"] | "\(.[0] | ceil + 1) \(.[1] | ceil + 1) \(.[2] | floor - 2) \(.[3] | floor - 2)"' "$t/inspect.json")"
  height=$(app document.inspect | jq -r '.spreads[1].pages[0].bounds | .[3] - .[1]')
  scale=$(awk "BEGIN { print 37 / $height }")
  "$cli" run --in "$t/work/$1.quirewright" --page 1 --scale "$scale" --export "$t/work/$1-cli.png" >/dev/null
  /usr/bin/convert "$t/work/$1-panel.png" -crop "${w}x${h}+${x}+${y}" +repage "$t/work/$1-cut.png"
  /usr/bin/convert "$t/work/$1-cli.png" -background white -flatten -resize "$((w + 2))x$((h + 2))!" \
    -crop "${w}x${h}+1+1" +repage "$t/work/$1-cli-cut.png"
  cp "$t/work/$1-cut.png" "$t/work/$1-cli-cut.png" "$out/"
  differ=$(compare -metric AE -fuzz 2% "$t/work/$1-cut.png" "$t/work/$1-cli-cut.png" null: 2>&1 || true)
  # The shapes' edges are smoothed a little differently at this size.
  [ "${differ%%.*}" -le $((w * h / 6)) ] 2>/dev/null ||
    fail "$1: the thumbnail differs from the command line's render in $differ of $((w * h)) pixels"
  ok "$1: the thumbnail matches the command line's render ($differ of $((w * h)) pixels past 2%)"
}
compare_thumbnail thumbnail
app frame.create '{"spread": 1, "rect": [50, 50, 250, 250], "content": "unassigned"}' >/dev/null
app object.fill '{"swatch": "[Black]"}' >/dev/null
compare_thumbnail thumbnail-edited
changed=$(compare -metric AE -fuzz 2% "$t/work/thumbnail-cut.png" "$t/work/thumbnail-edited-cut.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt $((w * h / 20)) ] 2>/dev/null || fail "the edit did not reach the thumbnail ($changed pixels changed)"

# --- what does not print is still in the thumbnails ------------------------------
# The second page's left half holds a black frame marked nonprinting, its
# right half one on a layer that does not print: the canvas shows both, and
# so does the thumbnail of the Pages panel, opened with a real click on its
# tab.
app file.new '{"pages": 3}' >/dev/null
app layout.pages.applyParent '{"pages": [0, 1, 2], "parent": null}' >/dev/null
read -r pw ph <<<"$(app document.inspect | jq -r '.spreads[1].pages[0].bounds | "\(.[2] - .[0]) \(.[3] - .[1])"')"
app frame.create "{\"spread\": 1, \"rect\": [0, 0, $((${pw%.*} / 2)), ${ph%.*}], \"content\": \"unassigned\"}" >/dev/null
app object.fill '{"swatch": "[Black]"}' >/dev/null
app object.attributes '{"nonprinting": true}' >/dev/null
layer=$(app layer.new '{}' | jq -r .id)
app layer.set "{\"id\": $layer, \"printable\": false}" >/dev/null
app frame.create "{\"spread\": 1, \"rect\": [$((${pw%.*} / 2)), 0, ${pw%.*}, ${ph%.*}], \"content\": \"unassigned\"}" >/dev/null
app object.fill '{"swatch": "[Black]"}' >/dev/null
app document.inspect | jq -e "[.spreads[1].items[] | select(.layer == $layer)] | length == 1" >/dev/null ||
  fail "the second frame is not on the new layer: $(app document.inspect | jq -c '[.spreads[1].items[] | {id, layer}]')"
app window.panel.activate '{"panel": "layers"}' >/dev/null
wait_for dock.tab.pages
click dock.tab.pages
wait_for pages.page.1
# half_mean SIDE: the mean brightness (0 black, 1 white) of that half of
# the second page's thumbnail in a fresh screenshot.
half_mean() {
  read -r x y w h <<<"$(jq -r '.widgets["pages.page.1"] | "\(.[0] | ceil + 1) \(.[1] | ceil + 1) \(.[2] | floor - 2) \(.[3] | floor - 2)"' "$t/inspect.json")"
  local half=$((w / 2)) from=$x
  [ "$1" = left ] || from=$((x + w - w / 2))
  /usr/bin/convert "$t/work/nonprinting-panel.png" -crop "$((half - 2))x$((h - 2))+$((from + 1))+$((y + 1))" +repage \
    -colorspace gray -format '%[fx:mean]' info:
}
dark=""
for _ in $(seq 1 60); do
  shot nonprinting-panel
  widget pages.page.1 >/dev/null
  left=$(half_mean left) right=$(half_mean right)
  if awk "BEGIN { exit !($left < 0.3 && $right < 0.3) }"; then dark=yes; break; fi
  sleep 0.5
done
[ -n "$dark" ] || fail "the thumbnail leaves out what does not print: its left half (a nonprinting frame) has the mean brightness $left, its right half (a layer that does not print) $right"
ok "a nonprinting frame and a layer that does not print are drawn in the page's thumbnail ($left, $right)"
quit
