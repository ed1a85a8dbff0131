#!/usr/bin/env bash
# The object commands end to end: a frame made in the sample, rotated,
# repeated three times and aligned to the page's left edge; the PDF checked
# with qpdf and its paths read back with pdfminer.
#   shell_object_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

"$cli" run --sample --cmd frame.create='{"rect":[72,72,272,172]}' --cmd transform.rotate='{"angle":30}' \
  --cmd edit.stepAndRepeat='{"count":3,"dx":20}' --export out.pdf >out 2>err
status=$?
check "repeat run: exit 0" test $status -eq 0
check "repeat run: three new ids" grep -qE '^\{"created":3,"ids":\[[0-9]+,[0-9]+,[0-9]+\]\}$' out
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "repeat run: qpdf --check" qpdf_ok out.pdf

"$cli" run --sample --cmd 'frame.create={"rect":[72,72,272,172],"content":"unassigned"}' \
  --cmd 'transform.rotate={"angle":30}' --cmd 'edit.stepAndRepeat={"count":3,"dx":20}' \
  --cmd 'object.align={"edge":"left","to":"page"}' --export aligned.pdf >out 2>err
status=$?
check "align run: exit 0" test $status -eq 0
check "align run: qpdf --check" qpdf_ok aligned.pdf
# Each rotated rectangle is one closed path of four corners; all four start
# at the page's left edge.
rotated_at_left_edge() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from pdfminer.high_level import extract_pages
from pdfminer.layout import LTCurve

def curves(o):
    if isinstance(o, LTCurve):
        yield o
    for child in getattr(o, "_objs", None) or []:
        yield from curves(child)

page = next(iter(extract_pages(sys.argv[1], page_numbers=[0])))
found = 0
for c in curves(page):
    pts = c.pts
    edges = zip(pts, pts[1:] + pts[:1])
    tilted = any(abs(a[0] - b[0]) > 1e-3 and abs(a[1] - b[1]) > 1e-3 for a, b in edges)
    if tilted and abs(min(p[0] for p in pts)) <= 0.05:
        found += 1
sys.exit(0 if found == 4 else 1)
PY
}
check "align run: four rotated rectangles at the left edge" rotated_at_left_edge aligned.pdf

# A stroke tint of 1.5 and a shadow opacity of 5 are refused by name; at
# their bounds the PDF is written.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,272,172]}' --cmd object.stroke='{"tint":1.5,"weight":4}' \
  --export unclamped.pdf >out 2>err
check "tint 1.5: refused" grep -qF '`tint` must be from 0 to 1, not 1.5' err
"$cli" run --sample --cmd frame.create='{"rect":[72,72,272,172]}' --cmd object.dropShadow='{"on":true,"opacity":5}' \
  --export unclamped.pdf >out 2>err
check "opacity 5: refused" grep -qF '`opacity` must be from 0 to 1, not 5' err
"$cli" run --sample --cmd frame.create='{"rect":[72,72,272,172]}' --cmd object.stroke='{"tint":1,"weight":4}' \
  --cmd object.dropShadow='{"on":true,"opacity":1}' --export bounds.pdf >out 2>err
status=$?
check "bounds run: exit 0" test $status -eq 0
check "bounds run: qpdf --check" qpdf_ok bounds.pdf

# A refusal stops the run with the command's message and writes nothing.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,272,172]}' --cmd edit.stepAndRepeat='{"count":1001}' \
  --export bad.pdf >out 2>err
check "count 1001: refused" grep -qF 'invalid parameters for `edit.stepAndRepeat`: `count` must be between 1 and 1000' err
check "count 1001: no PDF" test ! -e bad.pdf
finish
