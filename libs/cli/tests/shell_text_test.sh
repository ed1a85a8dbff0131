#!/usr/bin/env bash
# Text editing through the run sub-command: a story of the sample found in
# its serialised document, a range selected and typed over, the PDF checked
# with qpdf and pdftotext.
#   shell_text_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

# The id of the sample's story that starts with the headline.
story=$(sample_story_starting_with "Notes on the Grid")
check "the headline story is found" test -n "$story"

# story.get reports the story; the headline is the first 17 bytes.
"$cli" run --sample --cmd "story.get={\"story\":$story}" >got 2>err
check "story.get: exit 0" test $? -eq 0
check "story.get: the headline text" grep -q '"text":"Notes on the Grid' got

"$cli" run --sample --cmd "text.select={\"story\":$story,\"anchor\":0,\"focus\":17}" \
  --cmd 'text.insert={"text":"Grid Notes"}' --cmd "story.get={\"story\":$story}" --export out.pdf >typed 2>err
status=$?
check "typing: exit 0" test $status -eq 0
check "typing: text.insert reports the caret" grep -qx '{"pos":10}' typed
check "typing: the story holds the new headline" grep -q '"text":"Grid Notes' typed
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "typing: qpdf --check" qpdf_ok out.pdf
pdftotext out.pdf out.txt 2>/dev/null
check "typing: pdftotext shows the new headline" grep -q "Grid Notes" out.txt
check "typing: the old headline is gone" test "$(grep -c 'Notes on the Grid' out.txt)" = 0

# find.find reports the headline; its story and offsets, taken as $0.0
# references, select it; typing replaces it.
"$cli" run --sample --cmd 'find.find={"find":"Notes on the Grid"}' \
  --cmd 'text.select={"story":"$0.0.story","anchor":"$0.0.start","focus":"$0.0.end"}' \
  --cmd 'text.insert={"text":"Grid Notes"}' --export found.pdf >found 2>err
status=$?
check "find: exit 0" test $status -eq 0
check "find: the match of the headline" grep -q "\"start\":0,\"story\":$story,\"text\":\"Notes on the Grid\"" found
check "find: qpdf --check" qpdf_ok found.pdf
pdftotext found.pdf found.txt 2>/dev/null
check "find: pdftotext shows the new headline" grep -q "Grid Notes" found.txt
check "find: the old headline is gone" test "$(grep -c 'Notes on the Grid' found.txt)" = 0

# A bad GREP stops the run with its message.
"$cli" run --sample --cmd 'find.find={"find":"(","grep":true}' >out 2>err
check "bad GREP: exit status 1" test $? -eq 1
check "bad GREP: the message" grep -q "bad GREP: " err

# Formatting: the selected headline takes a size; the selection query
# reports it, and the PDF still checks.
"$cli" run --sample --cmd "text.select={\"story\":$story,\"anchor\":0,\"focus\":17}" \
  --cmd 'type.char={"attrs":{"size":30,"underline":true}}' --cmd 'type.alignCenter={}' \
  --cmd 'type.selectionAttrs={}' --export styled.pdf >styled 2>err
status=$?
check "type.char: exit 0" test $status -eq 0
check "type.selectionAttrs: the new size" grep -q '"size":30' styled
check "type.selectionAttrs: the selected text" grep -q '"selectedText":"Notes on the Grid"' styled
check "type.selectionAttrs: centred" grep -q '"align":"center"' styled
check "type.char: qpdf --check" qpdf_ok styled.pdf

# $N references: the length story.replaceRange reports feeds the next range.
"$cli" run --sample --cmd "story.replaceRange={\"story\":$story,\"start\":0,\"end\":0,\"text\":\"Draft: \"}" \
  --cmd "story.replaceRange={\"story\":$story,\"start\":\"\$0.length\",\"end\":\"\$0.length\",\"text\":\" (end)\"}" \
  --cmd "story.get={\"story\":$story}" >ranged 2>err
check "replaceRange: exit 0" test $? -eq 0
check "replaceRange: prefix and suffix" grep -q '"text":"Draft: Notes on the Grid.* (end)"' ranged

# A failing command stops the run with its message.
"$cli" run --sample --cmd 'text.insert={"text":"x"}' >out 2>err
check "no caret: exit status 1" test $? -eq 1
check "no caret: the refusal" grep -q "no text insertion point" err
# Jump lines: an article threaded from page 1 to page 5 of a 280 × 430 mm
# newspaper, a frame over its page-1 frame with the next page number and
# one over its page-5 frame with the previous; the continuation moved to
# page 6 is followed.
article=$(python3 -c "print(' '.join(['Tityre, tu patulae recubans sub tegmine fagi silvestrem tenui musam meditaris avena.'] * 60))")
"$cli" run --cmd layout.documentSetup='{"width":793.7,"height":1218.9,"pages":6,"facingPages":false}' \
  --cmd frame.create="{\"spread\":0,\"rect\":[60,60,730,1150],\"content\":\"text\",\"text\":\"$article\"}" \
  --cmd 'frame.create={"spread":4,"rect":[60,60,730,1150],"content":"text"}' \
  --cmd 'text.thread={"from":"$1.id","to":"$2.id"}' \
  --cmd 'frame.create={"spread":0,"rect":[400,1120,730,1150],"content":"text","text":"Fortsetzung auf Seite \uE007"}' \
  --cmd 'frame.create={"spread":4,"rect":[60,40,400,75],"content":"text","text":"Fortsetzung von Seite \uE008"}' \
  --export jump.pdf --cmd 'transform.move={"ids":["$2.id"],"dx":0,"dy":0,"toSpread":{"kind":"doc","index":5}}' \
  --export moved.pdf >out 2>err
check "jump lines: exit 0" test $? -eq 0
check "jump lines: the next page" grep -qx "Fortsetzung auf Seite 5" <(pdftotext -f 1 -l 1 jump.pdf - 2>/dev/null)
check "jump lines: the previous page" grep -qx "Fortsetzung von Seite 1" <(pdftotext -f 5 -l 5 jump.pdf - 2>/dev/null)
check "jump lines: the moved continuation" grep -qx "Fortsetzung auf Seite 6" <(pdftotext -f 1 -l 1 moved.pdf - 2>/dev/null)
check "jump lines: its frame's own page" grep -qx "Fortsetzung von Seite 5" <(pdftotext -f 5 -l 5 moved.pdf - 2>/dev/null)
finish
