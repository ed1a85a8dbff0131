#!/usr/bin/env bash
# The layout commands end to end: pages inserted into the sample, one page
# given the A4 size and the numbering restarted, then the PDF checked with
# qpdf and pdfinfo.
#   shell_layout_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

"$cli" run --sample --export before.pdf >/dev/null 2>&1
before=$(qpdf --show-npages before.pdf 2>/dev/null)
check "sample: page count read" test -n "$before"

"$cli" run --sample --cmd layout.pages.insert='{"count":2}' \
  --cmd layout.pageSize='{"pages":[2],"preset":"A4"}' \
  --cmd layout.section='{"page":1,"style":"lowerRoman"}' --export out.pdf >out 2>err
status=$?
check "layout run: exit 0" test $status -eq 0
check "layout run: insert result" grep -qx "{\"pages\":2,\"total\":$((before + 2))}" out
check "layout run: page size result" grep -qx '{"pages":1}' out
check "layout run: section names begin in lower roman" grep -q '^{"names":\["i","ii","iii",' out
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "layout run: qpdf --check" qpdf_ok out.pdf
check "layout run: two more pages" test "$(qpdf --show-npages out.pdf 2>/dev/null)" = $((before + 2))
sizes=$(pdfinfo -f 1 -l 9 out.pdf 2>/dev/null)
check "layout run: page 2 is A4" grep -q '^Page    2 size: *595.276 x 841.89 pts' <<<"$sizes"
check "layout run: page 1 keeps its size" grep -q '^Page    1 size: *612 x 792 pts' <<<"$sizes"
check "layout run: page 3 keeps its size" grep -q '^Page    3 size: *612 x 792 pts' <<<"$sizes"

# The document set-up, a grid of guides and an alternate layout: every
# page copied after the last at the tablet size.
"$cli" run --sample --cmd layout.documentSetup='{"pages":2}' \
  --cmd layout.createGuides='{"rows":3,"columns":2}' \
  --cmd guide.list='{}' \
  --cmd layout.createAlternate='{"name":"Tablet","width":768,"height":1024}' --export alt.pdf >out 2>err
status=$?
check "alternate run: exit 0" test $status -eq 0
check "alternate run: setup result" grep -q '^{"binding":"leftToRight",.*"pages":2,' out
check "alternate run: six guides" grep -qx '{"guides":6}' out
check "alternate run: guide list has the six" test "$(grep '^\[' out | grep -o '"orientation":"[a-z]*"' | sort | uniq -c | tr -s ' ')" = \
  "$(printf ' 4 "orientation":"horizontal"\n 2 "orientation":"vertical"')"
check "alternate run: alternate result" grep -qx '{"firstPage":3,"pages":2}' out
check "alternate run: qpdf --check" qpdf_ok alt.pdf
check "alternate run: four pages" test "$(qpdf --show-npages alt.pdf 2>/dev/null)" = 4
sizes=$(pdfinfo -f 1 -l 4 alt.pdf 2>/dev/null)
check "alternate run: page 1 keeps its size" grep -q '^Page    1 size: *612 x 792 pts' <<<"$sizes"
check "alternate run: page 3 at the new size" grep -q '^Page    3 size: *768 x 1024 pts' <<<"$sizes"
check "alternate run: page 4 at the new size" grep -q '^Page    4 size: *768 x 1024 pts' <<<"$sizes"
first_words=$(pdftotext -f 1 -l 1 alt.pdf - 2>/dev/null | tr -s ' \n' ' ' | cut -c1-40)
check "alternate run: page 1 has text" test -n "$(tr -d ' ' <<<"$first_words")"
check "alternate run: the copy shows page 1's text" \
  grep -qF "$(head -c 20 <<<"$first_words")" <(pdftotext -f 3 -l 3 alt.pdf - 2>/dev/null | tr -s ' \n' ' ')

"$cli" run --sample --cmd layout.documentSetup='{"width":0}' --export zero.pdf >out 2>err
check "zero width: refused" grep -qF 'invalid parameters for `layout.documentSetup`: page size out of range (0 < size ≤ 216 in)' err
check "zero width: no PDF" test ! -e zero.pdf

# Refusals stop the run with the command's message and write nothing.
"$cli" run --sample --cmd layout.pageSize='{"pages":[2],"preset":"B4"}' --export bad.pdf >out 2>err
status=$?
check "B4: exit 1" test $status -eq 1
check "B4: message" grep -qF 'invalid parameters for `layout.pageSize`: no preset `B4`' err
check "B4: no PDF" test ! -e bad.pdf
"$cli" run --sample --cmd layout.pages.delete="{\"pages\":[$(seq -s, 0 $((before - 1)))]}" --export none.pdf >out 2>err
check "delete every page: refused" grep -qF 'a document needs at least one page' err
check "delete every page: no PDF" test ! -e none.pdf
finish
