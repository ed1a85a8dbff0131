#!/usr/bin/env bash
# Closing the window as the window manager asks (WM_DELETE_WINDOW, sent with
# python3-xlib) while two documents hold unsaved work: the program asks
# about the first, then the second, and closes after both answers; a
# cancelled question keeps the window and goes back to the document that
# was active. The questions are answered with real keys (xdotool).
#   desktop_quit.sh QUIREWRIGHT QUIREWRIGHT-CLI
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2
. "$(dirname "$0")/start_program.sh"
begin_run
start quit
wait_window

delete_window() {
  # The system Python, whose python3-xlib the package list installs.
  /usr/bin/python3 - "$wid" <<'EOF'
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object("window", int(sys.argv[1]))
event = protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
                                     data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
w.send_event(event, event_mask=X.NoEventMask)
# A round trip, not a flush: the server drops what it has not read from a
# client that has gone, and a busy server may not have read the message
# before this script ends.
d.sync()
EOF
}
# asked TITLE: waits until the unsaved-changes question about TITLE is open.
asked() {
  for _ in $(seq 1 100); do
    app --method ui.inspect >"$t/ui.json"
    if [ "$(jq -r '.dialog.id // ""' "$t/ui.json")" = closeDocument ] &&
      [ "$(jq -r '.dialog.fields.title' "$t/ui.json")" = "$1" ] &&
      [ "$(jq -r '.dialog.fields.quitting' "$t/ui.json")" = true ]; then
      return 0
    fi
    sleep 0.05
  done
  fail "no question about $1: $(jq -c '{dialog, documents, activeDocument}' "$t/ui.json")"
}
press() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$1"
}

for i in 1 2; do
  app file.new '{}' >/dev/null
  app frame.create "{\"rect\": [$((40 * i)), 40, 200, 200]}" >/dev/null
done
app --method ui.inspect >"$t/ui.json"
first=$(jq -r '.documents[0].title' "$t/ui.json")
second=$(jq -r '.documents[1].title' "$t/ui.json")
[ "$(jq '[.documents[] | select(.dirty)] | length' "$t/ui.json")" = 2 ] || fail "two unsaved documents: $(jq -c .documents "$t/ui.json")"
[ "$(jq .activeDocument "$t/ui.json")" = 1 ] || fail "the second document is active"

# Cancelled: the window stays, the second document is active again.
delete_window
asked "$first"
[ "$(jq .activeDocument "$t/ui.json")" = 0 ] || fail "the document asked about is shown"
press Escape
for _ in $(seq 1 100); do
  app --method ui.inspect >"$t/ui.json"
  [ "$(jq -r '.dialog // "none"' "$t/ui.json")" = none ] && break
  sleep 0.05
done
[ "$(jq -r '.dialog // "none"' "$t/ui.json")" = none ] || fail "the question stayed after Escape"
sleep 0.2
running "$pid" || fail "the window closed after a cancel"
app --method ui.inspect >"$t/ui.json"
[ "$(jq .activeDocument "$t/ui.json")" = 1 ] || fail "cancel re-activates the document active before: $(jq .activeDocument "$t/ui.json")"
[ "$(jq '.documents | length' "$t/ui.json")" = 2 ] || fail "a document closed on cancel"
ok "WM_DELETE_WINDOW asks about $first; Escape keeps the window and re-activates $second"

# Answered twice (Don't Save, Ctrl+D): the window closes.
delete_window
asked "$first"
press ctrl+d
asked "$second"
press ctrl+d
status=0
for _ in $(seq 1 100); do
  running "$pid" || break
  sleep 0.05
done
running "$pid" && fail "the window stayed open after both answers"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status: $(tail -5 "$t/quit.err")"
ok "asked about $first, then $second; closed after both answers with status 0"

# A termination signal (kill, Ctrl+C) with unsaved work, even with the
# question about it open: the program ends without asking, and the next
# start offers the work back. A program started in the background of a
# script ignores SIGINT, as the shell leaves it: started with it at its
# default, as from a terminal.
printf '#!/bin/sh\nexec env --default-signal=INT "%s" "$@"\n' "$qw" >"$t/qw-int"
chmod +x "$t/qw-int"
program=$qw
for sig in TERM INT; do
  [ "$sig" = INT ] && qw=$t/qw-int
  export QUIREWRIGHT_CONFIG_DIR=$t/config-$sig
  launch "signal-$sig"
  qw=$program
  app file.new '{}' >/dev/null
  app frame.create '{"rect": [40, 40, 200, 200]}' >/dev/null
  if [ "$sig" = INT ]; then
    delete_window
    app --method ui.inspect >"$t/ui.json"
    title=$(jq -r '.documents[0].title' "$t/ui.json")
    asked "$title"
  fi
  kill -"$sig" "$pid"
  for _ in $(seq 1 200); do
    running "$pid" || break
    sleep 0.05
  done
  running "$pid" && fail "SIG$sig: the program is still running 10 s after it"
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "SIG$sig: exit status $status: $(tail -5 "$t/signal-$sig.err")"
  recovered_one "after-$sig" "SIG$sig"
  ok "SIG$sig with unsaved work: ended at once with status 0, the work offered back at the next start"
done
