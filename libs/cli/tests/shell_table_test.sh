#!/usr/bin/env bash
# Table commands end to end: a text frame on the sample, a table with a
# header row filled cell by cell with Tab (table.nextCell), sorted by its
# amounts and its header merged; the PDF checked with qpdf and pdftotext,
# table.get's answer with jq.
#   shell_table_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

cells=()
for text in Amount Note 10 ten 9 nine 1,200 many; do
  cells+=(--cmd "text.insert={\"text\":\"$text\"}" --cmd table.nextCell)
done
"$cli" run --sample --cmd 'frame.create={"rect":[300,400,580,700],"content":"text"}' \
  --cmd 'table.insert={"rows":3,"cols":2,"headerRows":1}' "${cells[@]}" \
  --cmd 'table.sortRows={"column":0}' --cmd 'table.merge={"rows":[0,0],"cols":[0,1]}' \
  --cmd 'table.get' --export out.pdf >out 2>err
status=$?
check "table run: exit 0" test $status -eq 0
check "table run: a table in the new story" grep -q '^{"story":[0-9]*,"table":[0-9]*}$' out
check "table run: Tab past the last cell adds a row" grep -qx '{"col":0,"row":4}' out
# The row Tab added is empty and sorts first.
check "table run: four body rows sorted" grep -qx '{"sorted":4}' out
tail -n 1 out >table.json
check "table.get: the header spans both columns" \
  test "$(jq '.cells[0].colSpan' table.json 2>/dev/null)" = 2
check "table.get: one header row" test "$(jq '.headerRows' table.json 2>/dev/null)" = 1
check "table.get: amounts in numeric order" \
  test "$(jq -c '[.cells[] | select(.col == 0 and .row > 0 and .text != "") | .text]' table.json 2>/dev/null)" = '["9","10","1,200"]'
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "table run: qpdf --check" qpdf_ok out.pdf
# The frame's area of the first page alone, so the sample's own text stays out.
pdftotext -layout -f 1 -l 1 -x 300 -y 400 -W 280 -H 300 out.pdf out.txt 2>/dev/null
order=$(grep -oE '(^| )(9|10|1,200)( |$)' out.txt | tr -d ' ' | tr '\n' ' ')
check "pdftotext: 9, 10, 1,200 in that order" test "$order" = "9 10 1,200 "
check "pdftotext: the header text" grep -q "Amount" out.txt

# A drag with no cells selected is a text drag: text.placeCaret at the
# start, text.extendTo at the drop point, whose answer comes back.
"$cli" run --sample --cmd 'frame.create={"rect":[300,400,580,700],"content":"text"}' \
  --cmd 'text.insert={"text":"Some words to drag over"}' \
  --cmd 'table.dropCells={"frame":"$0.id","from":[302,405],"to":[560,405]}' >out 2>err
check "text drag: exit 0" test $? -eq 0
check "text drag: text.extendTo's answer" test "$(tail -n 1 out | jq -c '[.cell, .pos]' 2>/dev/null)" = '[null,23]'

# Refusals stop the run with the command's message and write nothing.
"$cli" run --sample --cmd 'table.merge' --export bad.pdf >out 2>err
check "no table: exit 1" test $? -eq 1
check "no table: message" grep -qF 'command `table.merge` is not available right now' err
check "no table: no PDF" test ! -e bad.pdf
"$cli" run --sample --cmd 'frame.create={"rect":[300,400,580,700],"content":"text"}' \
  --cmd 'table.insert={"rows":2,"cols":2}' --cmd 'table.get={"rows":[0,4]}' >out 2>err
check "out of bounds: message" grep -qF 'cell range out of bounds (2×2 table)' err
finish
