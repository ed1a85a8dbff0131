#!/usr/bin/env bash
# Path commands end to end: a one-frame page outlined (no font and no text
# left in the PDF, the page drawn as before), shapes combined by the
# pathfinder, a compound path released, anchors edited and type set on a
# path; each PDF checked with qpdf.
#   shell_paths_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

frame='frame.create={"rect":[72,72,500,200],"content":"text","caret":false,"text":"Outlined words, set large enough to see"}'
"$cli" run --cmd 'file.new={}' --cmd "$frame" --export plain.pdf >out 2>err
check "plain page: exit 0" test $? -eq 0
"$cli" run --cmd 'file.new={}' --cmd "$frame" --cmd 'type.createOutlines={}' --export outlined.pdf >out 2>err
status=$?
check "outlined page: exit 0" test $status -eq 0
check "outlined page: one replacement" grep -qE '^\{"ids":\[[0-9]+\]\}$' out
check "outlined page: qpdf --check" qpdf_ok outlined.pdf
check "plain page: has a font" test "$(pdffonts plain.pdf 2>/dev/null | tail -n +3 | wc -l)" -ge 1
check "outlined page: no font" test "$(pdffonts outlined.pdf 2>/dev/null | tail -n +3 | wc -l)" -eq 0
check "plain page: has the text" grep -q "Outlined" <(pdftotext plain.pdf - 2>/dev/null)
check "outlined page: no text" test -z "$(pdftotext outlined.pdf - 2>/dev/null | tr -d '[:space:]\f')"
pdftoppm -r 72 -png -singlefile plain.pdf plain >/dev/null 2>&1
pdftoppm -r 72 -png -singlefile outlined.pdf outlined >/dev/null 2>&1
within_one_percent() {
  local differing total
  test -s plain.png && test -s outlined.png || return 1
  differing=$(compare -metric AE -fuzz 10% plain.png outlined.png null: 2>&1 >/dev/null)
  total=$(identify -format '%[fx:w*h]' plain.png)
  echo "differing pixels: $differing of $total"
  awk -v d="$differing" -v t="$total" 'BEGIN { exit !(d ~ /^[0-9.e+]+$/ && t > 0 && d + 0 <= t * 0.01) }'
}
check "outlined page: drawn within 1 % of the plain page" within_one_percent

# The pathfinder: a rectangle minus a circle in front of it, exported.
"$cli" run --cmd 'file.new={}' --cmd 'frame.create={"rect":[72,72,272,272],"content":"unassigned"}' \
  --cmd 'frame.create={"rect":[172,172,372,372],"shape":"ellipse","content":"unassigned"}' \
  --cmd 'edit.selectAll={}' --cmd 'object.pathfinder={"op":"subtract"}' --export subtract.pdf >out 2>err
status=$?
check "pathfinder: exit 0" test $status -eq 0
check "pathfinder: the back shape kept" grep -qE '^\{"id":[0-9]+\}$' out
check "pathfinder: qpdf --check" qpdf_ok subtract.pdf
"$cli" run --cmd 'file.new={}' --cmd 'frame.create={"rect":[72,72,172,172],"content":"unassigned"}' \
  --cmd 'frame.create={"rect":[300,300,400,400],"content":"unassigned"}' \
  --cmd 'edit.selectAll={}' --cmd 'object.pathfinder={"op":"intersect"}' --export none.pdf >out 2>err
check "pathfinder apart: refused" grep -qF "the shapes don't overlap: nothing is left" err
check "pathfinder apart: no PDF" test ! -e none.pdf

# A compound path made and released, an anchor added and a line split.
"$cli" run --cmd 'file.new={}' --cmd 'frame.create={"rect":[72,72,372,372],"content":"unassigned"}' \
  --cmd 'frame.create={"rect":[122,122,322,322],"shape":"ellipse","content":"unassigned"}' \
  --cmd 'edit.selectAll={}' --cmd 'object.makeCompoundPath={}' --cmd 'object.releaseCompoundPath={}' \
  --cmd 'path.addAnchor={"id":"$1.id","at":[222,72]}' --cmd 'line.create={"a":[72,500],"b":[372,500]}' \
  --cmd 'path.split={"id":"$7.id","at":[200,500]}' --export paths.pdf >out 2>err
status=$?
check "path edits: exit 0" test $status -eq 0
check "path edits: release gives two ids" grep -qE '^\{"ids":\[[0-9]+,[0-9]+\]\}$' out
check "path edits: anchor added" grep -qE '^\{"anchor":[0-9]+,"subpath":0\}$' out
check "path edits: qpdf --check" qpdf_ok paths.pdf

# Type on a path: the text is drawn along the line (as glyph outlines).
"$cli" run --cmd 'file.new={}' --cmd 'line.create={"a":[72,300],"b":[500,300]}' --export line.pdf >/dev/null 2>&1
"$cli" run --cmd 'file.new={}' --cmd 'line.create={"a":[72,300],"b":[500,300]}' \
  --cmd 'type.onPath={"id":"$1.id","text":"Along the line"}' --cmd 'type.pathOptions={"start":20}' \
  --export onpath.pdf >out 2>err
status=$?
check "type on a path: exit 0" test $status -eq 0
check "type on a path: options" grep -qx '{"align":"baseline","end":null,"flip":false,"start":20.0}' out
check "type on a path: qpdf --check" qpdf_ok onpath.pdf
text_drawn() {
  pdftoppm -r 72 -png -singlefile line.pdf line >/dev/null 2>&1
  pdftoppm -r 72 -png -singlefile onpath.pdf onpath >/dev/null 2>&1
  test -s line.png && test -s onpath.png || return 1
  local differing
  differing=$(compare -metric AE -fuzz 10% line.png onpath.png null: 2>&1 >/dev/null)
  echo "pixels the text adds: $differing"
  awk -v d="$differing" 'BEGIN { exit !(d ~ /^[0-9.e+]+$/ && d + 0 > 100) }'
}
check "type on a path: the text is drawn" text_drawn
finish
