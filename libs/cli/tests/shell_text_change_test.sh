#!/usr/bin/env bash
# Text services and type transformations through the run sub-command: a
# GREP change of the sample's headline, a change of case, italic, tracked
# changes, a linked story and a spelling check; the PDFs checked with qpdf,
# pdftotext and pdffonts.
#   shell_text_change_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

# "$$" stands for one "$" on the command line: the groups trade places.
"$cli" run --sample --cmd 'find.change={"find":"(\\w+) on the (\\w+)","grep":true,"change":"$$2 $$1"}' \
  --export changed.pdf >changed 2>err
check "find.change: exit 0" test $? -eq 0
check "find.change: one replacement" grep -qx '{"count":1}' changed
check "find.change: qpdf --check" qpdf_ok changed.pdf
pdftotext changed.pdf changed.txt 2>/dev/null
check "find.change: pdftotext shows the swapped headline" grep -qx "Grid Notes" changed.txt
check "find.change: the old headline is gone" test "$(grep -c 'Notes on the Grid' changed.txt)" = 0

# find.next selects the headline; upper case and italic act on the
# selection, italic keeping the headline's weight.
"$cli" run --sample --cmd 'find.next={"find":"Notes on the Grid"}' --cmd 'type.changeCase={"case":"upper"}' \
  --cmd 'type.italic={"on":true}' --cmd 'type.selectionAttrs={}' --export upper.pdf >upper 2>err
check "changeCase: exit 0" test $? -eq 0
check "find.next: the match is reported" grep -q '"end":17,"start":0' upper
check "type.italic: the family's bold italic face" grep -q '"fontStyle":"Bold Italic"' upper
check "changeCase: qpdf --check" qpdf_ok upper.pdf
pdftotext upper.pdf upper.txt 2>/dev/null
check "changeCase: pdftotext shows the upper-case headline" grep -q "NOTES ON THE GRID" upper.txt
check "type.italic: the bold italic face is embedded" sh -c "pdffonts upper.pdf | grep -q 'SourceSerif4-BoldIt'"

# Tracked typing rejected: the document reads as before.
"$cli" run --sample --cmd 'changes.track={"on":true}' --cmd 'find.next={"find":"Notes on the Grid"}' \
  --cmd 'text.insert={"text":"Draft"}' --cmd 'changes.list={}' --cmd 'changes.rejectAll={}' \
  --export rejected.pdf >rejected 2>err
check "changes: exit 0" test $? -eq 0
check "changes: the deletion is listed" grep -q '"kind":"deleted","start":0,"story":[0-9]*,"text":"Notes on the Grid"' rejected
check "changes: the insertion is listed" grep -q '"kind":"inserted","start":17,"story":[0-9]*,"text":"Draft"' rejected
check "changes: rejectAll settles both" grep -qx '{"changes":2}' rejected
pdftotext rejected.pdf rejected.txt 2>/dev/null
check "changes: the headline is back" grep -qx "Notes on the Grid" rejected.txt
check "changes: the typed text is gone" test "$(grep -c 'Draft' rejected.txt)" = 0

# A linked copy of the headline's story follows its parent once updated:
# both show the new headline.
"$cli" run --sample --cmd 'find.next={"find":"Notes on the Grid"}' \
  --cmd 'story.placeAndLink={"story":"$0.story","rect":[40,600,400,700]}' \
  --cmd 'story.replaceRange={"story":"$0.story","start":0,"end":17,"text":"Grid Notes"}' \
  --cmd 'story.links={}' --cmd 'story.updateLink={}' --export linked.pdf >linked 2>err
check "story links: exit 0" test $? -eq 0
check "story links: the copy is out of date after the edit" grep -q '"outOfDate":true' linked
check "story links: one copy updated" grep -qx '{"updated":1}' linked
check "story links: qpdf --check" qpdf_ok linked.pdf
pdftotext linked.pdf linked.txt 2>/dev/null
check "story links: parent and copy show the new headline" test "$(grep -cx 'Grid Notes' linked.txt)" = 2

# Spelling: the sample's own name is no English word; an unknown story id
# is refused by name.
"$cli" run --sample --cmd 'spelling.check={"suggestions":false}' >spelled 2>err
check "spelling: exit 0" test $? -eq 0
check "spelling: the product name is reported" grep -q '"word":"Rodove"' spelled
"$cli" run --sample --cmd 'spelling.check={"story":999999}' >spelled 2>err
check "spelling: an unknown story is refused" test $? -ne 0
check "spelling: an unknown story is refused" grep -q 'spelling.check`: no such story' err
finish
