#!/usr/bin/env bash
# Books end to end: two chapters saved from the sample, a book made of
# them, numbered on through the book; the second chapter's PDF then shows
# its pages numbered after the first chapter's (pdftotext, qpdf). A chapter
# that does not load is listed with its reason. A book of a 3-page and a
# 4-page chapter exports as one 7-page PDF in book order.
#   shell_book_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --sample --cmd 'file.saveAs={"path":"a.quirewright"}' >/dev/null 2>&1
"$cli" run --sample --cmd 'file.saveAs={"path":"b.quirewright"}' >/dev/null 2>&1
check "chapters saved" test -s a.quirewright -a -s b.quirewright

"$cli" run --sample --cmd 'book.new={"path":"b.qwbook"}' --cmd 'book.add={"path":"a.quirewright"}' \
  --cmd 'book.add={"path":"b.quirewright"}' --cmd 'book.paginate={}' --cmd 'book.list={}' >out 2>err
status=$?
check "book run: exit 0" test $status -eq 0
check "book run: pages of both chapters" grep -q '^{"pages":[0-9]*}$' out
check "book run: listing" grep -qF '"firstPage":1,' out
check "book file written" grep -q '"styleSource": 0' b.qwbook

"$cli" run --in b.quirewright --export b.pdf >/dev/null 2>err
check "chapter 2: qpdf --check" qpdf_ok b.pdf
first=$(grep -o '^{"pages":[0-9]*}' out | grep -o '[0-9]*')
check "chapter 2: numbered on from chapter 1" test "$first" -gt 0
folio=$(pdftotext -f 2 -l 2 b.pdf - 2>/dev/null)
half=$((first / 2))
check "chapter 2: its second page shows page $((half + 2))" grep -q "^$((half + 2)) · " <<<"$folio"

"$cli" run --sample --cmd 'layout.pages.delete={"pages":[3]}' --cmd 'file.saveAs={"path":"three.quirewright"}' \
  >/dev/null 2>&1
"$cli" run --sample --cmd 'file.saveAs={"path":"four.quirewright"}' >/dev/null 2>&1
"$cli" run --sample --cmd 'book.new={"path":"seven.qwbook"}' --cmd 'book.add={"path":"three.quirewright"}' \
  --cmd 'book.add={"path":"four.quirewright"}' --cmd 'book.paginate={}' \
  --cmd 'book.exportPdf={"path":"book.pdf"}' >out 2>err
status=$?
check "book PDF: exit 0" test $status -eq 0
check "book PDF: result" grep -Eq '^\{"bytes":[0-9]+,"pages":7,"path":"book.pdf"\}$' out
check "book PDF: qpdf --check" qpdf_ok book.pdf
check "book PDF: pdfinfo 7 pages" grep -Eq '^Pages: +7$' <<<"$(pdfinfo book.pdf 2>/dev/null)"
folios=$(for p in 1 2 3 4 5 6 7; do pdftotext -f $p -l $p book.pdf - 2>/dev/null | grep -Eo '^[0-9]+ · QUARTERLY|· [0-9]+$'; done | tr '\n' '|')
check "book PDF: folios in book order ($folios)" test "$folios" = "2 · QUARTERLY|· 3|5 · QUARTERLY|· 6|7 · QUARTERLY|"
covers=$(for p in 1 2 3 4 5 6 7; do pdftotext -f $p -l $p book.pdf - 2>/dev/null | grep -c 'THE SPRING ISSUE · NO. 01'; done | tr -d '\n')
check "book PDF: chapter openings on pages 1 and 4 ($covers)" test "$covers" = 1001000
"$cli" run --sample --cmd 'book.open={"path":"seven.qwbook"}' --cmd 'book.exportPdf={}' >out 2>err
check "book PDF: base64 without a path" grep -Eq '^\{"base64":"JVBER[A-Za-z0-9+/=]*","bytes":[0-9]+,"pages":7\}$' out

rm a.quirewright
"$cli" run --sample --cmd 'book.open={"path":"b.qwbook"}' --cmd 'book.list={}' >out 2>err
check "missing chapter: listed with its error" grep -q '"error":"[^"]*a.quirewright' out
"$cli" run --sample --cmd 'book.open={"path":"b.qwbook"}' --cmd 'book.paginate={}' >out 2>err
status=$?
check "missing chapter: paginate refused" test $status -eq 1
check "missing chapter: chapter 2 kept" test -s b.quirewright
finish
