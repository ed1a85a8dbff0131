#!/usr/bin/env bash
# Numbers of a list that goes on from story to story, as the canvas draws
# them: two captions numbered "Рис. ^#. " in one list, the first empty, so
# that the second shows 1; text typed into the first with real keys numbers
# it 1 and the second 2, and the canvas shows the second's new number at
# once: its picture is the one a redraw of the whole page gives. A PDF
# exported then reads both numbers.
#   list_numbers_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch numbers

app file.new '{}' >/dev/null
app --method ui.set '{"zoom": 1}' >/dev/null
app list.define '{"name": "Figures", "continueAcrossStories": true}' >/dev/null
numbered='{"attrs": {"listType": "numbers", "listName": "Figures", "numberExpression": "Рис. ^#. "}}'
first=$(app frame.create '{"rect": [72, 72, 400, 100], "content": "text"}' | jq -r '.id')
app text.placeCaret "{\"frame\": $first, \"point\": [80, 80]}" >/dev/null
app type.para "$numbered" >/dev/null
second=$(app frame.create '{"rect": [72, 160, 400, 188], "content": "text", "text": "Schema"}' | jq -r '.id')
app text.placeCaret "{\"frame\": $second, \"point\": [80, 170]}" >/dev/null
app type.para "$numbered" >/dev/null
app edit.deselectAll '{}' >/dev/null
sleep 1

# The type tool's click into the first caption, then keys.
app --method ui.tool.select '{"tool": "type"}' >/dev/null
read -r x y < <(screen_point 120 86)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
typed "Karte"
until_doc "[.stories[] | select(.preview == \"Karte\")] | length == 1" || fail "the first caption does not read Karte"
sleep 2
shot typed
# The whole page drawn again: a layer hidden and shown.
layer=$(app document.inspect | jq -r '.layers[0].id')
app layer.set "{\"id\": $layer, \"visible\": false}" >/dev/null
sleep 1
app layer.set "{\"id\": $layer, \"visible\": true}" >/dev/null
sleep 2
shot redrawn
read -r x0 y0 < <(screen_point 72 160)
read -r x1 y1 < <(screen_point 400 188)
crop="$((x1 - x0))x$((y1 - y0))+$x0+$y0"
convert "$out/typed.png" -crop "$crop" +repage "$t/typed-caption.png"
convert "$out/redrawn.png" -crop "$crop" +repage "$t/redrawn-caption.png"
differ=$(compare -metric AE "$t/typed-caption.png" "$t/redrawn-caption.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the second caption drew another number than a redraw of the page: $differ pixels differ"
ok "the second caption shows its new number at once"
app file.exportPdf "{\"path\": \"$t/work/numbers.pdf\"}" >/dev/null
text=$(pdftotext "$t/work/numbers.pdf" - | tr -s ' \n' ' ')
grep -q "Рис. 1. Karte" <<<"$text" || fail "the PDF reads $text"
grep -q "Рис. 2. Schema" <<<"$text" || fail "the PDF reads $text"
ok "the PDF exported then reads Рис. 1. and Рис. 2."
quit
