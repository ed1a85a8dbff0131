#!/usr/bin/env bash
# Text export through the run sub-command: the sample's headline story,
# selected by its text, written as RTF, plain text and tagged text; the RTF
# read by unrtf, the PDF of the same run checked with qpdf and pdftotext.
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

# Without a text target the command is refused with its message.
"$cli" run --sample --cmd 'file.exportText={}' >out 2>err
check "no target: exit status 1" test $? -eq 1
check "no target: the refusal" grep -q "edit text or select a text frame" err
finish
