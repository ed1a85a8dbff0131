#!/usr/bin/env bash
# The run and script sub-commands end to end: files checked with the tools
# their users trust (qpdf, pdfinfo, identify).
#   shell_run_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
format_of() { identify -format '%m' "$1" 2>/dev/null; }

# The main job: a PDF, one page as JPEG at scale 2, every page as PNG.
"$cli" run --sample --export s.pdf --page 1 --scale 2 --export p.jpg --all-pages d >out 2>err
status=$?
check "main job: exit 0" test $status -eq 0
check "main job: nothing on stdout" test ! -s out
check "main job: qpdf --check" qpdf_ok s.pdf
pages=$(pdfinfo s.pdf 2>/dev/null | awk '/^Pages:/ {print $2}')
reported=$(sed -n 's/^wrote s\.pdf (\([0-9]*\) pages, [0-9]* bytes)$/\1/p' err)
check "main job: pdfinfo pages = reported pages" test -n "$pages" -a "$pages" = "$reported"
check "main job: one PNG per page" test "$(ls d | wc -l)" = "$pages"
check "main job: p.jpg is a JPEG" test "$(format_of p.jpg)" = JPEG
check "main job: d/page-001.png is a PNG" test "$(format_of d/page-001.png)" = PNG
check "main job: last page name" test -f "$(printf 'd/page-%03d.png' "$pages")"
check "main job: image lines" grep -q '^wrote p\.jpg ([0-9]*×[0-9]*, [0-9.]* ms, [0-9]* glyphs)$' err
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
# --all-pages draws at the current scale too; --page does not apply to it.
check "main job: p.jpg is page 2 at the same scale" test "$(size_of p.jpg)" = "$(size_of d/page-002.png)"
"$cli" run --sample --page 1 --export one.png 2>/dev/null
w1=$(identify -format '%w' one.png); w2=$(identify -format '%w' p.jpg)
check "main job: --scale 2 doubles the page width" test "$w2" -ge $((w1 * 2 - 2)) -a "$w2" -le $((w1 * 2 + 2))

# One table: arguments | exit status | text the error line holds (empty: none).
while IFS='|' read -r args want_status want_err; do
  [ -z "$args" ] && continue
  eval "set -- $args"
  "$cli" run "$@" >out 2>err
  status=$?
  ok=1
  [ "$status" = "$want_status" ] || ok=0
  if [ -n "$want_err" ]; then grep -qF -- "omlayout-cli: $want_err" err || ok=0; else [ ! -s err ] || grep -qv '^omlayout-cli:' err || ok=0; fi
  check "run $args → $want_status ${want_err}" test $ok -eq 1
done <<'TABLE'
--page 2|1|--page has no --export or --all-pages after it
--export a.png --scale 2|1|--scale has no --export or --all-pages after it
--sample --page|1|--page has no --export or --all-pages after it
--sample --page 9999 --export far.png|1|no such page
--sample --page -1 --export neg.png|1|bad --page
--sample --scale nan --export nan.png|1|bad --scale
--sample --scale inf --export inf.png|1|bad --scale
--sample --scale 0 --export zero.png|1|bad --scale
--pdf-options '[1]' --export a.pdf|1|--pdf-options: expected a JSON object
--cmd prefs.set=|1|--cmd prefs.set: missing JSON after `=`
--cmd '{"id": "prefs.set"}'|1|--cmd: missing `command` (--cmd takes ID, ID=JSON, ID JSON or one script step
--cmd '{"command": "no.such"}'|1|unknown command `no.such`
--cmd 'prefs.set {"polygonSides": 7}'|0|
--cmd '{"command": "prefs.set", "params": {"polygonSides": 7}}'|0|
--cmd no.such|1|unknown command `no.such`
--cmd 'prefs.set={"polygonSides": "$5.x"}'|1|--cmd prefs.set: `$5.x`: step 5 hasn't run (only 0 have)
sample.pdf|1|unknown option sample.pdf
--sample --page +0 --export first.png|0|
--sample --export upper.PDF|0|
--sample --export upper.JPG|0|
--sample --pdf-options '{"path": "elsewhere.pdf"}' --export real.pdf|0|
--sample --pdf-options '{"nonsense": 1}' --pdf-options null --export reset.pdf|0|
TABLE

check "--page +0 writes the first page" test "$(format_of first.png)" = PNG
check ".PDF is a PDF, never PNG bytes" qpdf_ok upper.PDF
check ".JPG is a JPEG" test "$(format_of upper.JPG)" = JPEG
check "the export name overrides a path in the PDF options" test -f real.pdf -a ! -e elsewhere.pdf
check "--pdf-options null resets" qpdf_ok reset.pdf

# --cmd before any document creates a blank one; results are compact lines
# and "$N" reaches earlier results.
"$cli" run --cmd prefs.set --cmd 'prefs.set={"polygonSides": "$0.polygonSides"}' >out 2>err
check "--cmd: exit 0" test $? -eq 0
check "--cmd: one compact line per result" test "$(wc -l <out)" -eq 2 -a "$(grep -c ': ' out)" -eq 0
check "--cmd: the reference took the earlier value" test "$(sed -n 1p out)" = "$(sed -n 2p out)"

# The script sub-command exports after a successful script.
printf 'prefs.set\nprefs.set {"polygonSides": "$0.polygonSides"}\n' >steps.txt
"$cli" script steps.txt --sample --export script.PDF --export script.png --save script.quirewright >out 2>err
check "script: exit 0" test $? -eq 0
check "script: report" grep -q '"completed": 2' out
check "script: PDF export" qpdf_ok script.PDF
check "script: page image" test "$(format_of script.png)" = PNG
check "script: saved" test -s script.quirewright

finish
