#!/usr/bin/env bash
# Books end to end: two chapters saved from the sample, a book made of
# them, numbered on through the book; the second chapter's PDF then shows
# its pages numbered after the first chapter's (pdftotext, qpdf). A chapter
# that does not load is listed with its reason.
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

rm a.quirewright
"$cli" run --sample --cmd 'book.open={"path":"b.qwbook"}' --cmd 'book.list={}' >out 2>err
check "missing chapter: listed with its error" grep -q '"error":"[^"]*a.quirewright' out
"$cli" run --sample --cmd 'book.open={"path":"b.qwbook"}' --cmd 'book.paginate={}' >out 2>err
status=$?
check "missing chapter: paginate refused" test $status -eq 1
check "missing chapter: chapter 2 kept" test -s b.quirewright
finish
