#!/usr/bin/env bash
# Text export through the run sub-command: the sample's headline story,
# selected by its text, written as RTF, plain text and tagged text; the RTF
# read by unrtf, the PDF of the same run checked with qpdf and pdftotext;
# the warnings naming the footnote and the table the formats leave out.
#   shell_export_text_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

story=$(sample_story_starting_with "Notes on the Grid")
check "the headline story is found" test -n "$story"

"$cli" run --sample --cmd "text.select={\"story\":$story,\"anchor\":0,\"focus\":0}" \
  --cmd 'file.exportText={"path":"story.rtf"}' \
  --cmd 'file.exportText={"path":"story.txt"}' \
  --cmd 'file.exportText={"path":"story.tag","format":"tagged"}' \
  --export out.pdf >ran 2>err
check "export: exit 0" test $? -eq 0
check "export: the result names the file" grep -q '"path":"story.rtf"' ran
check "rtf: the header" grep -q '^{\\rtf1\\ansi' story.rtf
unrtf --text story.rtf >unrtf.txt 2>/dev/null
check "rtf: unrtf shows the headline" grep -q "Notes on the Grid" unrtf.txt
check "txt: the headline" grep -q "^Notes on the Grid" story.txt
check "tagged: the header" grep -q "^<ASCII-WIN>" story.tag
check "tagged: the headline" grep -q "Notes on the Grid" story.tag
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "pdf: qpdf --check" qpdf_ok out.pdf
pdftotext out.pdf out.txt 2>/dev/null
check "pdf: pdftotext shows the exported headline" grep -q "Notes on the Grid" out.txt

# The article (with its footnote) and the page-4 story (with the swatch
# table): what each format leaves out is named in the result's warnings.
"$cli" run --sample --cmd file.serialize >serialized.json 2>/dev/null
/usr/bin/python3 - serialized.json >ids <<'PY'
import base64, io, json, sys, zipfile
package = zipfile.ZipFile(io.BytesIO(base64.b64decode(json.load(open(sys.argv[1]))["base64"])))
stories = json.loads(package.read("document.json"))["stories"]
print(next(key for key, s in stories.items() if s.get("notes")))
print(next(key for key, s in stories.items() if s.get("tables")))
PY
article=$(sed -n 1p ids)
table_story=$(sed -n 2p ids)
check "the article and the table's story are found" test -n "$article" -a -n "$table_story"
"$cli" run --sample --cmd "text.select={\"story\":$article,\"anchor\":0,\"focus\":0}" \
  --cmd 'file.exportText={"path":"article.txt"}' \
  --cmd 'file.exportText={"path":"article.rtf"}' \
  --cmd "file.exportText={\"story\":$table_story,\"format\":\"tagged\"}" \
  --cmd "file.exportText={\"story\":$table_story}" >ran 2>err
check "warnings run: exit 0" test $? -eq 0
check "warnings run: four results (text.select answers null)" test "$(wc -l <ran)" -eq 4
footnotes='"Footnotes were not exported (1 in the story)."'
tables='"Tables were not exported (1 in the story): tagged text holds the story'"'"'s text only."'
check "txt: the footnote is named" test "$(sed -n 1p ran | jq -c .warnings)" = "[$footnotes]"
styles='"Paragraph styles were not exported (2 in the story): each paragraph keeps their formatting as its own."'
check "rtf: the footnote and the paragraph styles are named" test "$(sed -n 2p ran | jq -c .warnings)" = "[$footnotes,$styles]"
check "tagged: the table is named" test "$(sed -n 3p ran | jq -c .warnings)" = "[$tables]"
check "txt of the table's story: nothing left out" test "$(sed -n 4p ran | jq -c .warnings)" = "[]"
check "txt: the table's cells as text" grep -q 'Ink Plum' <<<"$(sed -n 4p ran | jq -r .text)"
check "txt: the footnote's text is not in the file" bash -c '! grep -q "no stock assets" article.txt'

# Without a text target the command is refused with its message.
"$cli" run --sample --cmd 'file.exportText={}' >out 2>err
check "no target: exit status 1" test $? -eq 1
check "no target: the refusal" grep -q "edit text or select a text frame" err
# A story id alone is no target either: the command runs only while text is
# edited or a text frame is selected, and then exports the story it names.
"$cli" run --sample --cmd "file.exportText={\"story\":$article}" >out 2>err
check "story alone: exit status 1" test $? -eq 1
check "story alone: the refusal" grep -q "edit text or select a text frame" err
check "story alone: no result" test ! -s out
finish
