#!/usr/bin/env bash
# A document past the size whose own save its open refused, saved and
# opened again as a person does: a merge of 6,500 eleven-frame letters
# (made with the command line; its pretty text was some 280 MB) opened
# from its file, a frame drawn by real X input, saved with Ctrl+S, the
# program ended and started again with the file: the saved letters open,
# with the frame, and "Can't Open the File" never shows. Then a frame
# drawn, no input for one recovery interval and a little more, kill -9,
# and a start without the file: the recovered copy of the letters is
# reopened, not listed and dropped.
#   large_document_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI [OUT]
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=${3:-}
. "$(dirname "$0")/start_program.sh"
begin_run

records=6500
letters=$t/work/letters.quirewright
{
  echo 'F0,F1,F2,F3,F4,F5,F6'
  seq 0 $((records - 1)) | awk '{ printf "N%d,S%d,%d,T,A,B,C\n", $1, $1 % 997, $1 % 100 }'
} >"$t/people.csv"
{
  echo "data.source.select {\"path\": \"$t/people.csv\", \"name\": \"people.csv\"}"
  echo 'frame.create {"rect": [72,40,540,80], "content": "text", "text": "Annual meeting of the members"}'
  for i in 0 1 2 3 4 5 6; do
    top=$((100 + 60 * i))
    echo "frame.create {\"rect\": [72,$top,540,$((top + 40))], \"content\": \"text\", \"text\": \"Field $i: \"}"
    echo "data.placeholder.add {\"field\": \"F$i\", \"story\": \"\$last.story\", \"at\": 9}"
  done
  echo 'frame.create {"rect": [72,540,540,580], "content": "text", "text": "The meeting begins at ten in the great hall."}'
  echo 'frame.create {"rect": [60,30,552,762]}'
  echo 'frame.create {"rect": [66,36,546,756]}'
} >"$t/template.qws"
"$cli" script "$t/template.qws" --save "$t/template.quirewright" >/dev/null || fail "the template was not made"
echo "data.merge {\"path\": \"$t/people.csv\"}" >"$t/merge.qws"
"$cli" script "$t/merge.qws" --in "$t/template.quirewright" --save "$letters" >/dev/null || fail "the merge was not saved"
ok "$records letters merged and saved with the command line: $(stat -c %s "$letters") bytes"

# frame_by_x: a frame drawn with the rectangle frame tool by real X input
# on the canvas of the document shown.
frame_by_x() {
  app --method ui.tool.select '{"tool": "rectangleFrame"}' >/dev/null
  app --method ui.inspect >"$t/ui.json"
  window_origin
  read -r x0 y0 x1 y1 < <(jq -r '.canvasRect | "\((.[0] + 200) | floor) \((.[1] + 150) | floor) \((.[0] + 320) | floor) \((.[1] + 260) | floor)"' "$t/ui.json")
  xdotool mousemove --sync $((wx + x0)) $((wy + y0)) mousedown 1 sleep 0.1 \
    mousemove --sync $((wx + (x0 + x1) / 2)) $((wy + (y0 + y1) / 2)) sleep 0.1 \
    mousemove --sync $((wx + x1)) $((wy + y1)) sleep 0.1 mouseup 1
}
# the_letters WHAT: the document shown is the letters, one page a record
# and 11 objects a page, plus `extra` frames; no alert is shown.
the_letters() {
  app --method ui.inspect >"$t/inspect.json"
  [ "$(jq -c '.dialog' "$t/inspect.json")" = null ] ||
    { shot "alert-$2"; fail "$1: $(jq -c '.dialog.fields' "$t/inspect.json")"; }
  app document.inspect >"$t/doc.json"
  [ "$(jq '.pageCount' "$t/doc.json")" = $records ] || fail "$1: $(jq '.pageCount' "$t/doc.json") pages"
  local items
  items=$(jq '[.spreads[].items[]] | length' "$t/doc.json")
  [ "$items" = $((records * 11 + extra)) ] || fail "$1: $items objects, not $((records * 11 + extra))"
}

export QUIREWRIGHT_CONFIG_DIR=$t/config-save
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
printf '{"recoveryMinutes": 0}\n' >"$QUIREWRIGHT_CONFIG_DIR/prefs.json"
launch opened "$letters"
extra=0
the_letters "the letters opened" opened
frame_by_x
until_ui '.documents[0].dirty' || fail "the frame drawn left the letters unchanged"
before=$(stat -c %Y.%s "$letters")
sleep 1
key ctrl+s
until_ui '.documents[0].dirty | not' || fail "Ctrl+S left the letters unsaved: $(jq -c .status "$t/now.json")"
[ "$(stat -c %Y.%s "$letters")" != "$before" ] || fail "Ctrl+S did not write the file"
shot saved
quit
launch reopened "$letters"
extra=1
the_letters "the saved letters opened again" reopened
shot reopened
ok "a frame drawn by X input, Ctrl+S, started again with the file: the letters and the frame, no alert"

# --- unsaved work on the letters, kill -9, the recovered copy reopened -------
export QUIREWRIGHT_CONFIG_DIR=$t/config-recover
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
printf '{"recoveryMinutes": 0}\n' >"$QUIREWRIGHT_CONFIG_DIR/prefs.json"
launch edited "$letters"
frame_by_x
until_ui '.documents[0].dirty' || fail "the second frame drawn left the letters unchanged"
# The recovery check every 5 s; a copy of the letters takes a few more.
kept=0
for _ in $(seq 1 60); do
  kept=$(find "$QUIREWRIGHT_CONFIG_DIR/Recovery" -type f -name '*.quirewright' 2>/dev/null | wc -l)
  [ "$kept" -gt 0 ] && break
  sleep 1
done
[ "$kept" -gt 0 ] || fail "no recovery copy of the letters was written"
sleep 3
running "$pid" || fail "the program ended while it kept the letters"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
launch recovered
app --method ui.inspect >"$t/after.json"
jq -e '.status | startswith("Recovered 1 unsaved document")' "$t/after.json" >/dev/null ||
  fail "the status line says $(jq -c .status "$t/after.json")"
extra=2
the_letters "the recovered letters" recovered
quit
ok "the letters edited, kill -9, started again: the recovered copy with both frames reopened"
