#!/usr/bin/env bash
# The Stroke and Effects panels in Arabic, under the test X server: their
# rows read from the right (the label column at the panel's right edge, the
# cap choices in their own order, the blend list right of the opacity
# field, each drop-down's chevron at its left), and a weight, a cap and an
# arrowhead chosen and an opacity typed with real X input at the rectangles
# ui.inspect gives end in the same document as the requests they stand for.
#   object_panels_arabic_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
in_arabic

# A new page with one frame, selected.
one_frame() {
  while [ "$(app --method ui.inspect | jq '.documents | length')" != 0 ]; do
    app file.close '{}' >/dev/null 2>&1 || break
  done
  app file.new '{"width": 612, "height": 792}' >/dev/null
  a=$(app frame.create '{"rect": [72, 72, 172, 122]}' | jq .id)
  app selection.set "{\"ids\": [$a]}" >/dev/null
}
# The document as both runs compare it.
document() { app --method document.inspect | jq -S 'del(.. | .uid?, .generation?, .modified?)'; }
# A panel opened and drawn.
open_panel() {
  app window.panel "{\"panel\": \"$1\"}" >/dev/null
  until_ui ".widgets[\"$2\"] != null" || fail "the $1 panel shows no $2"
}

start person
wait_window
one_frame

# --- Stroke ---------------------------------------------------------------------
open_panel stroke sw
shot stroke-ar
app --method ui.inspect >"$t/stroke.json"
# The label column stands at the panel's right edge: the weight field (60
# wide), the cap choices, the type list (140 wide) and the colour chip all
# end where it begins; the cap choices keep their order from Butt to
# Projecting.
jq -e '.widgets as $w | ($w.sw[0] + $w.sw[2]) as $edge |
       ([$w.stype, $w.stroke_cap_projecting, $w.spick] | all(((.[0] + .[2]) - $edge | fabs) < 1)) and
       $w.stype[0] < $w.sw[0] and $w.stroke_cap_butt[0] < $w.stroke_cap_projecting[0]' "$t/stroke.json" >/dev/null ||
  fail "the Stroke panel's rows are not mirrored: $(jq -c '[.widgets.sw, .widgets.stype, .widgets.stroke_cap_projecting, .widgets.spick]' "$t/stroke.json")"
type_into sw "2"
click stroke_cap_round
click end
click end:triangle
ok "the Stroke panel reads from the right; a weight, a cap and an arrowhead set by real X input"

# --- Effects --------------------------------------------------------------------
open_panel effects eop
shot effects-ar
app --method ui.inspect >"$t/effects.json"
jq -e '.widgets.blend[0] > .widgets.eop[0] and .widgets.drop_shadow[0] + .widgets.drop_shadow[2] > .widgets.blend[0] + .widgets.blend[2] - 1' \
  "$t/effects.json" >/dev/null || fail "the Effects rows are not mirrored: $(jq -c '[.widgets.blend, .widgets.eop, .widgets.drop_shadow]' "$t/effects.json")"
type_into eop "35"
document >"$t/by-person.json"
ok "the Effects panel reads from the right; an opacity typed by real X input"
quit

start requests
wait_window
one_frame
app object.stroke '{"weight": 2}' >/dev/null
app object.stroke '{"cap": "round"}' >/dev/null
app object.stroke '{"end": "triangle"}' >/dev/null
app object.opacity '{"opacity": 0.35}' >/dev/null
document >"$t/by-requests.json"
diff "$t/by-requests.json" "$t/by-person.json" >&2 || fail "the mirrored panels' edits differ from the requests"
ok "in Arabic, the Stroke and Effects edits made by real X input equal object.stroke and object.opacity"
quit
