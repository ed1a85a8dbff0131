#!/usr/bin/env bash
# The clipboard through the run sub-command: selected text copied and pasted
# at the end of its story, a selected frame copied and pasted as a new
# frame; the PDFs checked with qpdf and pdftotext.
#   shell_clipboard_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

# The headline story of the sample and its first frame.
"$cli" run --sample --cmd file.serialize >serialized.json 2>err
read -r story frame < <(python3 - <<'PY'
import base64, io, json, zipfile
package = zipfile.ZipFile(io.BytesIO(base64.b64decode(json.load(open("serialized.json"))["base64"])))
stories = json.loads(package.read("document.json"))["stories"]
key, s = next((k, s) for k, s in stories.items() if s["text"].startswith("Notes on the Grid"))
print(key, s["frames"][0])
PY
)
check "the headline story and frame are found" test -n "$story" -a -n "$frame"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
headlines() { pdftotext "$1" - 2>/dev/null | grep -o "Notes on the Grid" | wc -l; }

# Text: the headline copied, then pasted again in front of itself.
"$cli" run --sample --cmd "text.select={\"story\":$story,\"anchor\":0,\"focus\":17}" --cmd edit.copy \
  --cmd "text.select={\"story\":$story,\"anchor\":0,\"focus\":0}" --cmd edit.paste \
  --cmd "story.get={\"story\":$story}" --export text.pdf >text 2>err
check "text: exit 0" test $? -eq 0
check "text: copy answers the plain text" grep -qx '{"text":"Notes on the Grid"}' text
check "text: paste answers the caret" grep -qx '{"formatted":true,"pos":17}' text
check "text: qpdf --check" qpdf_ok text.pdf
check "text: the story holds the headline twice" grep -q '"text":"Notes on the GridNotes on the Grid"' text
pdftotext text.pdf text.txt 2>/dev/null
check "text: pdftotext shows the pasted headline" grep -q "Notes on the GridNotes" text.txt

# Objects: the headline's frame copied and pasted 12 pt right and down.
"$cli" run --sample --cmd "selection.set={\"ids\":[$frame]}" --cmd edit.copy --cmd edit.paste \
  --export objects.pdf >objects 2>err
check "objects: exit 0" test $? -eq 0
check "objects: paste answers the new id" grep -qE '^\{"ids":\[[0-9]+\]\}$' objects
check "objects: qpdf --check" qpdf_ok objects.pdf
check "objects: the pasted frame shows the headline" test "$(headlines objects.pdf)" -ge 2

# Nothing copied: paste stops the run with its message.
"$cli" run --sample --cmd edit.paste >out 2>err
check "empty clipboard: exit status 1" test $? -eq 1
check "empty clipboard: the message" grep -q "clipboard is empty" err
finish
