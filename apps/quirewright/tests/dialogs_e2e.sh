#!/usr/bin/env bash
# Dialogs end to end, under the test X server: a New Document dialog filled
# and confirmed by ui.dialog requests, and the same dialog filled and
# confirmed by real X input at the places ui.inspect gives, end in the same
# document; a width that is no length makes none; the dialog is looked at
# in English and in Arabic (right to left, 380 points wide).
#   dialogs_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
. "$here/start_program.sh"
begin_run
export OM_NO_SPLASH=1
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

wait_window() {
  wid=$(xdotool search --sync --name '^Omvex Rodove$' | head -1)
  for _ in $(seq 1 50); do
    [ -n "$(app --method ui.inspect | jq -r '.window[0] // empty')" ] && break
    sleep 0.1
  done
}
# The document as the engine reports it, keys sorted.
document() { app --method document.inspect | jq -S . >"$t/$1.json"; }

# --- by control requests ---------------------------------------------------------
start requests
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
app --method ui.dialog.set '{"field": "width", "value": "abc"}' >/dev/null
if app --method ui.dialog.confirm >"$t/refused.txt" 2>&1; then fail "a width of abc made a document"; fi
grep -q "Enter a valid width value" "$t/refused.txt" || fail "the refusal: $(cat "$t/refused.txt")"
[ "$(app --method ui.inspect | jq '.documents | length')" = 0 ] || fail "a width of abc made a document"
[ "$(app --method ui.inspect | jq -r '.dialog.fields.status')" = "Enter a valid width value, e.g. 12 or 12 mm." ] ||
  fail "the dialog did not come back with its status"
ok "a width of abc makes no document and keeps the dialog"
app --method ui.dialog.set '{"field": "width", "value": "100p0"}' >/dev/null
app --method ui.dialog.confirm >/dev/null
[ "$(app --method document.inspect | jq '.pageWidth')" = 1200 ] || fail "pageWidth after the requests"
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "the dialog stayed open"
document by-requests
ok "ui.dialog requests make a 1200-point-wide document"
quit

# --- by a person's clicks and keys ---------------------------------------------------
start person
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
sleep 0.5
shot new-document
click dialog_width
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 30 "100p0"
sleep 0.3
[ "$(app --method ui.inspect | jq -r '.dialog.fields.width')" = 100p0 ] ||
  fail "typing gave width $(app --method ui.inspect | jq -c '.dialog.fields.width')"
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left the dialog open"
document by-person
diff "$t/by-requests.json" "$t/by-person.json" >&2 || fail "the person's document differs from the requests'"
ok "real X input ends in the same document as the requests"
quit

# --- in Arabic -------------------------------------------------------------------------
printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
start arabic
wait_window
app --method ui.dialog.open '{"id": "newDocument"}' >/dev/null
sleep 0.5
shot new-document-ar
width=$(app --method ui.inspect | jq '.widgets.dialog_ok')
[ "$width" != null ] || fail "no OK button in Arabic"
quit
ok "New Document in Arabic"
