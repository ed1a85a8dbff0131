#!/usr/bin/env bash
# Driving the desktop program as another process does: exports written
# from the interface and checked by qpdf, pdftotext and ImageMagick.
#   control_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI SDK-FOLDER OUT-FOLDER
# Runs inside xvfb-run; the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 sdk=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
. "$here/start_program.sh"
begin_run
export OM_NO_SPLASH=1

start control --sample

# --- exports from the interface ------------------------------------------------
app app.exportPdf "{\"path\": \"$t/work/sample.pdf\"}" >"$t/pdf.json"
qpdf --check "$t/work/sample.pdf" >/dev/null || fail "qpdf --check: $(cat "$t/pdf.json")"
[ "$(jq .bytes "$t/pdf.json")" = "$(stat -c %s "$t/work/sample.pdf")" ] || fail "bytes: $(cat "$t/pdf.json")"
pdftotext "$t/work/sample.pdf" "$t/work/sample.txt"; tr -s " \n" "  " <"$t/work/sample.txt" | grep -q "empty field of possibility" || { head -c 600 "$t/work/sample.txt" >&2; fail "pdftotext lacks the sample's text"; }
ok "app.exportPdf: qpdf --check passes, pdftotext shows the sample's text, $(jq .bytes "$t/pdf.json") bytes"

app app.exportPng "{\"path\": \"$t/work/page.png\", \"page\": 0}" >/dev/null
[ "$(identify -format %wx%h "$t/work/page.png")" = 1224x1584 ] || fail "app.exportPng size"
ok "app.exportPng is 1224x1584"

# A refused export leaves the file that is there as it was.
cp "$t/work/sample.pdf" "$t/work/before.pdf"
if app app.exportPdf "{\"path\": \"$t/work/sample.pdf\", \"pages\": 99}" >/dev/null 2>&1; then
  fail "an export of page 99 succeeded"
fi
cmp -s "$t/work/sample.pdf" "$t/work/before.pdf" || fail "a failed export changed the file"
ok "a failed export leaves the existing file untouched"

app --method app.quit '{"discard": true}' >/dev/null
wait "$pid" || fail "exit status $?"
echo "control end to end: all checks passed"
