#!/usr/bin/env bash
# Text services end to end: the headline of the sample selected, linked to
# a web address, given an endnote and a bookmark; then a footnote, an
# editorial note, a text variable and a cross-reference at its end; a
# frame threaded with autoflow, a condition and placeholder text. The PDFs
# are read with pdfinfo, pdftotext and qpdf, the answers with jq.
#   shell_textservices_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

# The id of the sample's story that starts with the headline.
story=$(sample_story_starting_with "Notes on the Grid")
check "the headline story is found" test -n "$story"
headline="text.select={\"story\":$story,\"anchor\":0,\"focus\":17}"

# The link, the endnote (its frame on a new fifth page) and the bookmark;
# a javascript: address made the same way is stored but never exported.
"$cli" run --sample --cmd "$headline" --cmd 'hyperlink.create={"url":"https://example.org/grid"}' \
  --cmd 'endnote.insert={"text":"See the grid."}' --cmd 'bookmark.add={"name":"Feature","page":2}' \
  --cmd "$headline" --cmd 'hyperlink.create={"url":"javascript:alert(1)"}' --cmd endnote.list \
  --export out.pdf >out 2>err
status=$?
check "notes run: exit 0" test $status -eq 0
check "endnote.insert: a new frame" q '.frame > 0 and .id == 1' "$(sed -n 2p out)"
check "endnote.list: number 1" q '. == [{"id":1,"number":1,"story":'"$story"',"text":"See the grid."}]' "$(sed -n 5p out)"
qpdf --check out.pdf >/dev/null 2>&1
check "notes: qpdf --check" test $? -eq 0
check "notes: pdfinfo counts 5 pages" grep -qE '^Pages: +5$' <(pdfinfo out.pdf 2>/dev/null)
check "notes: page 5 shows the endnote" grep -q "See the grid." <(pdftotext -f 5 out.pdf - 2>/dev/null)
qpdf --json out.pdf >out.json 2>/dev/null
uris=$(jq -r '.. | objects | ."/URI"? // empty' out.json | sort | tr '\n' ' ')
check "notes: only the web address as /URI" test "$uris" = "u:https://example.org/grid "
check "notes: the bookmark in the outline" grep -q '"/Title": "u:Feature"' out.json
check "notes: the javascript: link is reported" grep -qF 'javascript:alert(1)' err

# In the first words of the article (the headline's frame has no room for
# a note below its last line): a footnote, back to its reference, an
# editorial note, a variable and a cross-reference to the headline's
# paragraph.
body=$(sample_story_starting_with "A good layout")
"$cli" run --sample --cmd "text.select={\"story\":$body,\"anchor\":16,\"focus\":16}" \
  --cmd 'footnote.insert={"text":"A grid footnote."}' --cmd footnote.goToReference \
  --cmd 'note.new={"text":"check","author":"Ed"}' --cmd 'variables.define={"name":"Issue","text":" Spring"}' \
  --cmd 'variables.insert={"name":"Issue"}' --cmd 'xref.insert={"paragraph":"Notes on the Grid","format":"Page Number"}' \
  --cmd xref.list --cmd note.list --cmd "footnote.list={\"story\":$body}" --export refs.pdf >out 2>err
status=$?
check "references run: exit 0" test $status -eq 0
check "xref.list: the headline's page" q '.[0].text == "page 2" and .[0].format == "Page Number"' "$(sed -n 7p out)"
check "note.list: the note and its author" q '.[0].author == "Ed" and .[0].text == "check"' "$(sed -n 8p out)"
check "footnote.list: the footnote" q '.[0].text == "A grid footnote." and .[0].index == 0' "$(sed -n 9p out)"
qpdf --check refs.pdf >/dev/null 2>&1
check "references: qpdf --check" test $? -eq 0
text=$(pdftotext -f 2 -l 2 refs.pdf - 2>/dev/null)
check "references: the footnote text on page 2" grep -q "A grid footnote." <<<"$text"
check "references: the variable and the cross-reference" grep -q "Spring.*page 2" <<<"$text"
check "references: no note text printed" test "$(grep -c 'check' <<<"$text")" = 0

# A long text frame threaded into a new frame with autoflow, text frames
# found, a condition on the headline, placeholder text in a new frame.
long=$(printf 'word %.0s' $(seq 3000))
"$cli" run --sample --cmd "frame.create={\"rect\":[72,72,300,200],\"content\":\"text\",\"text\":\"$long\"}" \
  --cmd 'text.thread={"from":"$0.id","rect":[72,300,300,400],"autoflow":true}' \
  --cmd 'find.objects={"kind":"text","select":false}' --cmd 'condition.new={"name":"Draft","color":[300,-5,12.9]}' \
  --cmd "$headline" --cmd 'condition.apply={"name":"Draft"}' --cmd condition.list \
  --cmd 'frame.create={"rect":[320,72,560,300],"content":"text"}' --cmd 'type.fillWithPlaceholder={"frame":"$7.id"}' \
  --cmd 'story.get={"frame":"$7.id"}' --export flow.pdf >out 2>err
status=$?
check "threads run: exit 0" test $status -eq 0
thread=$(grep '"pagesAdded"' out)
check "text.thread: pages added until nothing is overset" q '.overset == false and .pagesAdded > 0' "$thread"
added=$(jq -r .pagesAdded <<<"$thread")
check "threads: pdfinfo counts the added pages" grep -qE "^Pages: +$((4 + added))\$" <(pdfinfo flow.pdf 2>/dev/null)
# The new pages follow page 1, where the story's first frame is.
check "threads: the last new page holds the story's end" \
  grep -q "word" <(pdftotext -f $((1 + added)) -l $((1 + added)) flow.pdf - 2>/dev/null)
check "find.objects: the new frames among the text frames" q '(.ids | length) > 3' "$(grep '"ids"' out)"
check "condition.list: the colour clamped" q '. == [{"color":[255,0,12],"name":"Draft","visible":true}]' "$(grep '"Draft","visible"' out)"
check "placeholder: whole sentences up to a full stop" \
  q '(.text | startswith("Ovid ellum")) and (.text | endswith(".")) and .overset == null and .lines > 0' "$(grep '"paragraphs"' out)"
qpdf --check flow.pdf >/dev/null 2>&1
check "threads: qpdf --check" test $? -eq 0

"$cli" run --sample --cmd 'endnote.edit={"id":1}' --export bad.pdf >out 2>err
check "endnote.edit without story: message" grep -qF 'invalid parameters for `endnote`: `story` required' err
check "endnote.edit without story: no PDF" test ! -e bad.pdf
finish
