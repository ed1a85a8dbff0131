#!/usr/bin/env bash
# The inspection commands end to end: a text frame added to the sample, the
# document described, listed and its history read, a tool chosen; the
# description is read with jq and compared with the exported PDF (qpdf,
# pdftotext).
#   shell_document_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

"$cli" run --sample --cmd frame.create='{"rect":[72,72,400,300],"content":"text","text":"Cats and dogs"}' \
  --cmd tool.select='{"tool":"directSelection"}' --cmd document.inspect --cmd document.list \
  --cmd document.history --cmd tool.list --cmd app.links --export out.pdf >out 2>err
status=$?
check "inspect run: exit 0" test $status -eq 0
sed -n 3p out >inspect.json
sed -n 4p out >list.json
sed -n 5p out >history.json
sed -n 6p out >tools.json
sed -n 7p out >links.json
q() { jq -e "$1" "$2" >/dev/null 2>&1; }
check "inspect: valid JSON" q . inspect.json
check "inspect: dirty and undoable after the edit" q '.dirty == true and .canUndo == true and .path == null' inspect.json
check "inspect: the chosen tool" q '.tool == "directSelection"' inspect.json
check "inspect: keys in ascending order" q 'keys_unsorted == (keys_unsorted | sort)' inspect.json
check "inspect: page count matches the PDF" \
  test "$(jq .pageCount inspect.json)" = "$(qpdf --show-npages out.pdf 2>/dev/null)"
check "inspect: pages numbered across spreads" \
  q '[.spreads[].pages[].index] == [range(0; .pageCount)]' inspect.json
check "inspect: the new frame is a text frame on the first spread" \
  q '[.spreads[0].items[] | select(.kind == "<text frame>" and .bounds == [72,72,400,300])] | length == 1' inspect.json
check "inspect: its story previews the text and fits" \
  q '[.stories[] | select(.preview == "Cats and dogs" and .overset == false and .lines >= 1)] | length == 1' inspect.json
check "inspect: parents list item counts" q '.parents | all(.items | type == "number")' inspect.json
check "list: one active document, unsaved" q 'length == 1 and .[0].active and .[0].dirty and .[0].index == 0' list.json
check "history: the frame's label" q '.redo == [] and (.undo | length == 1)' history.json
check "tools: 22 groups, 3 empty" q 'length == 22 and ([.[] | select(length == 0)] | length == 3)' tools.json
check "links: five https addresses" q '[.[] | startswith("https://")] | length == 5 and all' links.json
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "inspect run: qpdf --check" qpdf_ok out.pdf
check "inspect run: the frame's text in the PDF" grep -q "Cats and dogs" <(pdftotext out.pdf - 2>/dev/null)

# The issue's index run: "Cats" selected in a new frame becomes an index
# marker, the index is generated and its entry reaches the PDF's text.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,400,300],"content":"text","text":"Cats"}' \
  --cmd text.select='{"story":"$0.story","focus":4}' --cmd index.addReference \
  --cmd index.addReference='{"topic":"Animals > > Pets"}' --cmd index.list --cmd index.generate \
  --cmd document.history --export index.pdf >out 2>err
status=$?
check "index run: exit 0" test $status -eq 0
check "index.list: two markers on page 1" \
  q '[.[] | {page, topics}] == [{"page":"1","topics":["Cats"]},{"page":"1","topics":["Animals","Pets"]}]' \
  <(sed -n 4p out)
check "index.generate: three entries" q '.entries == 3' <(sed -n 5p out)
check "history: the marker's label" q '.undo[1] == "New Page Reference…"' <(sed -n 6p out)
check "index: qpdf --check" qpdf_ok index.pdf
index_text=$(pdftotext -layout index.pdf - 2>/dev/null)
check "index: the entry with its page in the PDF" grep -qE '^ *Cats +1$|Cats {2}1' <<<"$index_text"
check "index: the nested entry" grep -q 'Pets' <<<"$index_text"

# Unknown tools are refused with the row's message and nothing is written.
"$cli" run --sample --cmd tool.select='{"tool":"lasso"}' --export bad.pdf >out 2>err
status=$?
check "lasso: exit 1" test $status -eq 1
check "lasso: message" grep -qF 'invalid parameters for `tool.select`: unknown tool `lasso`' err
check "lasso: no PDF" test ! -e bad.pdf
finish
