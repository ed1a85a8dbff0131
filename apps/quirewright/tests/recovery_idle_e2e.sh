#!/usr/bin/env bash
# Recovery while the program sits idle: a frame drawn by real X input
# (xdotool), then no input and no control connection at all for one
# recovery interval and a little more, then kill -9. Started again with the
# same configuration folder, the program reopens the document with the
# frame. The loop waits for the recovery check, not for input, so an idle
# program still keeps its unsaved work. Last, a saved file edited and
# killed, started again with that file to open: one document, the
# recovered copy with the edit.
#   recovery_idle_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI [RUNS]
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 runs=${3:-3}
. "$(dirname "$0")/start_program.sh"
begin_run

# The shortest interval the preference allows: 5 seconds.
interval=5
for run in $(seq 1 "$runs"); do
  export QUIREWRIGHT_CONFIG_DIR=$t/config-$run
  mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
  printf '{"recoveryMinutes": 0}\n' >"$QUIREWRIGHT_CONFIG_DIR/prefs.json"
  launch "edit-$run"
  drag_document
  window_origin
  read -r x0 y0 x1 y1 < <(jq -r '.canvasRect | "\((.[0] + 200) | floor) \((.[1] + 150) | floor) \((.[0] + 320) | floor) \((.[1] + 260) | floor)"' "$t/ui.json")
  # The last control connection has closed; from here on only X input.
  xdotool mousemove --sync $((wx + x0)) $((wy + y0)) mousedown 1 sleep 0.1 \
    mousemove --sync $((wx + (x0 + x1) / 2)) $((wy + (y0 + y1) / 2)) sleep 0.1 \
    mousemove --sync $((wx + x1)) $((wy + y1)) sleep 0.1 mouseup 1
  sleep $((interval + 3))
  kept=$(find "$QUIREWRIGHT_CONFIG_DIR/Recovery" -type f ! -name '*lock*' 2>/dev/null | wc -l)
  running "$pid" || fail "run $run: the program ended while it sat idle"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  [ "$kept" -gt 0 ] || fail "run $run: after $((interval + 3)) s idle the recovery folder held: $(ls -A "$QUIREWRIGHT_CONFIG_DIR/Recovery" 2>/dev/null | paste -sd ' ')"

  recovered_one "recovered-$run" "run $run"
  ok "run $run: the frame drawn by X input, $((interval + 3)) s idle, kill -9: recovered at the next start"
done

# --- a saved file, edited, kill -9, started again with the file ---------------
export QUIREWRIGHT_CONFIG_DIR=$t/config-file
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
printf '{"recoveryMinutes": 0}\n' >"$QUIREWRIGHT_CONFIG_DIR/prefs.json"
launch edit-file
drag_document
app file.save "{\"path\": \"$t/work/poster.quirewright\"}" >/dev/null
window_origin
read -r x0 y0 x1 y1 < <(jq -r '.canvasRect | "\((.[0] + 200) | floor) \((.[1] + 150) | floor) \((.[0] + 320) | floor) \((.[1] + 260) | floor)"' "$t/ui.json")
xdotool mousemove --sync $((wx + x0)) $((wy + y0)) mousedown 1 sleep 0.1 \
  mousemove --sync $((wx + x1)) $((wy + y1)) sleep 0.1 mouseup 1
sleep $((interval + 3))
running "$pid" || fail "the program ended while it sat idle with the edited file"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
launch reopened-file "$t/work/poster.quirewright"
app --method ui.inspect >"$t/after.json"
[ "$(jq -c '[.documents[] | .title]' "$t/after.json")" = '["poster.quirewright"]' ] ||
  fail "the recovered copy and the file opened as $(jq -c '.documents' "$t/after.json")"
jq -e '.documents[0].dirty' "$t/after.json" >/dev/null || fail "the one document is not the recovered copy"
items=$(app document.inspect | jq '[.spreads[].items[]] | length')
[ "$items" = 1 ] || fail "the document shown holds $items objects, not the recovered frame"
quit
ok "a saved file edited, kill -9, started with the file: one document, the recovered copy with the edit"
