#!/usr/bin/env bash
# The print, booklet, preflight and media commands end to end: a dry run, a job handed to a
# stub spooler on the search path, the printer list, and a booklet of the
# sample checked with qpdf, pdfinfo and pdftotext.
#   shell_output_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

# Stub spooler tools: lp keeps its arguments and the job, lpstat answers as
# CUPS does.
mkdir bin
cat >bin/lp <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$work/lp.args"
cat >"$work/job.pdf"
echo "request id is office-7 (0 file(s))"
STUB
cat >bin/lpstat <<'STUB'
#!/bin/sh
case "$*" in
  "-p -d") printf 'printer office is idle.\nprinter lab is idle.\nsystem default destination: lab\n' ;;
  "-e") printf 'lab\noffice\nremote\n' ;;
esac
STUB
chmod +x bin/lp bin/lpstat

"$cli" run --sample --cmd 'file.print={"dryRun":true,"copies":2}' >out 2>err
check "dry run: exit 0" test $? -eq 0
check "dry run: the command line" grep -q '"command":\["lp","-n","2","-t","[^"]*","-o","collate=true","-o","print-scaling=auto-fit"\],"copies":2,"pages":4,"printer":null' out
check "dry run: nothing submitted" test ! -e job.pdf

PATH="$work/bin:$PATH" "$cli" run --sample --cmd 'file.print={"printer":"office","pages":"2-3"}' \
  --cmd 'file.printers={}' >out 2>err
check "print: exit 0" test $? -eq 0
check "print: result" grep -q '"pages":2,"printer":"office"}' out
check "print: lp got the printer" grep -qx 'office' lp.args
check "print: job is a clean PDF" qpdf_ok job.pdf
check "print: two pages reached the spooler" test "$(qpdf --show-npages job.pdf 2>/dev/null)" = 2
check "print: bytes are the job's" grep -q "\"bytes\":$(stat -c %s job.pdf)," out
check "printers: lpstat's list" grep -qx '{"default":"lab","printers":\["office","lab","remote"\]}' out

PATH=/nonexistent "$cli" run --sample --cmd 'file.print={}' >out 2>err
check "print without lp: the spooler is not available" grep -q 'invalid parameters for `file.print`: the print spooler is not available: ' err

# Booklet: the sample's four pages saddle-stitched are sides (4, 1), (2, 3).
"$cli" run --sample --cmd 'file.printBooklet={"path":"booklet.pdf","spaceBetween":12}' --export pages.pdf >out 2>err
check "booklet: exit 0" test $? -eq 0
check "booklet: result" grep -q '"path":"booklet.pdf","sheets":2,' out
check "booklet: qpdf --check" qpdf_ok booklet.pdf
check "booklet: two sheet sides" test "$(qpdf --show-npages booklet.pdf 2>/dev/null)" = 2
check "booklet: sides are two pages and the gap wide" grep -q 'Page size: *1236 x 792 pts' <(pdfinfo booklet.pdf 2>/dev/null)
words() { pdftotext -f "$2" -l "$2" "$1" - 2>/dev/null | tr -s ' \n' '\n' | grep -E '^[[:alpha:]]{4,}$' | sort -u; }
page_in_side() { test -n "$(comm -12 <(words pages.pdf "$1") <(words booklet.pdf "$2"))"; }
check "booklet: page 1 on side 1" page_in_side 1 1
check "booklet: page 2 on side 2" page_in_side 2 2

# Preflight of the sample: a clean report with its counts.
"$cli" run --sample --cmd 'preflight.run={"minPpi":150}' >out 2>err
check "preflight: exit 0" test $? -eq 0
check "preflight: counts and issues" grep -qE '^\{"errors":[0-9]+,"issues":\[.*\],"warnings":[0-9]+\}$' out

# Media options need a video or sound: the sample has none, so the selected
# frames are refused and nothing changes.
"$cli" run --sample --cmd 'edit.selectAll={}' --cmd 'media.options={"loop":true}' >out 2>err
check "media options: refused without media" grep -q 'invalid parameters for `media.options`: select a video or sound' err
finish
