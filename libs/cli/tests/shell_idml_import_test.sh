#!/usr/bin/env bash
# The IDML import end to end: a minimal package written with Python's
# zipfile opened with `run --in` and exported as PDF (pdfinfo, qpdf), the
# sample exported as IDML and opened again with its pages, and a file that
# is no package refused with the reader's message.
#   shell_idml_import_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
fixtures="$(cd "$(dirname "$0")/../../idml/tests/data" && pwd)/idml_fixtures.py"
cd "$work"
python3 "$fixtures" . min.idml notzip.idml
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --in min.idml --export min.pdf >out 2>err
check "min: exit 0" test $? -eq 0
pdfinfo min.pdf >info 2>/dev/null
check "min: pdfinfo one page" grep -Eq '^Pages: +1$' info
check "min: pdfinfo A4 page size" grep -Eq '^Page size: +595 x 842 pts' info
check "min: qpdf --check" qpdf_ok min.pdf

"$cli" run --sample --export sample.idml --export sample.pdf >/dev/null 2>&1
"$cli" run --in sample.idml --cmd document.inspect='{}' --export again.pdf >inspect.json 2>err
check "sample: reopened" test $? -eq 0
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/{print $2}'; }
sizes() { pdfinfo -f 1 -l 99 "$1" 2>/dev/null | grep -E '^Page +[0-9]+ size' | sed 's/ *(.*//'; }
check "sample: same page count" test "$(pages sample.pdf)" = "$(pages again.pdf)"
check "sample: same page sizes" test "$(sizes sample.pdf)" = "$(sizes again.pdf)"
check "sample: qpdf --check" qpdf_ok again.pdf
check "sample: inspect shows the pages" \
  python3 -c 'import json,sys; d=json.load(open("inspect.json")); sys.exit(d["pageCount"]<1)'

"$cli" run --in notzip.idml --export bad.pdf >out 2>err
check "not a zip: refused" test $? -ne 0
check "not a zip: reader's message" grep -q 'not an IDML package: ' err
check "not a zip: nothing written" test ! -e bad.pdf
finish
