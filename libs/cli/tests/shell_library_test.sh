#!/usr/bin/env bash
# Object libraries and layout pages end to end: the sample's headline frame
# added to a new library file, the file checked with Python's JSON tools and
# written back byte for byte, the item placed into a new document; a page
# of a saved sample placed into a new document. PDFs checked with qpdf and
# pdftotext.
#   shell_library_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
has_headline() { pdftotext "$1" - 2>/dev/null | grep -q "Notes on the Grid"; }

# The frame of the sample's headline.
"$cli" run --sample --cmd file.serialize >serialized.json 2>err
frame=$(python3 - <<'PY'
import base64, io, json, zipfile
package = zipfile.ZipFile(io.BytesIO(base64.b64decode(json.load(open("serialized.json"))["base64"])))
stories = json.loads(package.read("document.json"))["stories"]
print(next(s["frames"][0] for s in stories.values() if s["text"].startswith("Notes on the Grid")))
PY
)
check "the headline frame is found" test -n "$frame"

# A new library file with the headline frame, taken from a document with a
# data source.
printf 'name,email\nAnn Secret,ann@example.com\n' >people.csv
"$cli" run --sample --cmd 'data.source.select={"path":"people.csv"}' --cmd 'library.new={"path":"parts.qwlib"}' \
  --cmd "selection.set={\"ids\":[$frame]}" --cmd 'library.add={"description":"the headline"}' \
  --cmd library.list >out 2>err
check "add: exit 0" test $? -eq 0
check "add: the new item's index" grep -qx '{"index":0}' out
check "add: listed with its kind as name" grep -qx '\[{"description":"the headline","index":0,"name":"<text frame>"}\]' out
json_tool_ok() { python3 -m json.tool "$1" >/dev/null 2>&1; }
check "file: python3 -m json.tool reads it" json_tool_ok parts.qwlib
check "file: no merge rows in the item's snippet" python3 - parts.qwlib <<'PY'
import base64, io, json, sys, zipfile
library = json.load(open(sys.argv[1]))
assert [sorted(item) for item in library["items"]] == [["description", "name", "snippet"]], library
package = zipfile.ZipFile(io.BytesIO(base64.b64decode(library["items"][0]["snippet"])))
assert package.namelist()[0] == "mimetype"
merge = json.loads(package.read("document.json")).get("dataMerge") or {}
assert not merge.get("sources") and not merge.get("placeholders"), merge
for name in package.namelist():
    assert b"Ann Secret" not in package.read(name), name
PY

# Read and written again (an item added and removed): the same bytes.
cp parts.qwlib before.qwlib
"$cli" run --sample --cmd 'library.open={"path":"parts.qwlib"}' --cmd "selection.set={\"ids\":[$frame]}" \
  --cmd library.add --cmd 'library.remove={"index":1}' >out 2>err
check "round trip: exit 0" test $? -eq 0
check "round trip: byte-identical" cmp -s before.qwlib parts.qwlib

# The item placed into a new document.
"$cli" run --cmd 'library.open={"path":"parts.qwlib"}' --cmd 'library.place={"index":0,"x":72,"y":72}' \
  --export item.pdf >out 2>err
check "place: exit 0" test $? -eq 0
check "place: the placed ids" grep -qE '^\{"ids":\[[0-9]+\]\}$' out
check "place: qpdf --check" qpdf_ok item.pdf
check "place: pdftotext shows the headline" has_headline item.pdf

# Page 3 of the saved sample (the right-hand page of a spread) placed into
# a one-page document: its objects as one group, at their place on the page.
"$cli" run --sample --cmd 'file.saveAs={"path":"sample.quirewright"}' >out 2>err
check "layout page: the sample is saved" test -s sample.quirewright
"$cli" run --cmd 'file.place={"path":"sample.quirewright","layoutPage":3}' --export page.pdf >out 2>err
check "layout page: exit 0" test $? -eq 0
check "layout page: a group of the page's objects" grep -qE '^\{"id":[0-9]+,"items":([2-9]|[1-9][0-9]+)\}$' out
check "layout page: qpdf --check" qpdf_ok page.pdf
check "layout page: pdftotext shows the page's text on the page" \
  grep -q "Every page begins as an empty" <(pdftotext page.pdf - 2>/dev/null)
"$cli" run --cmd 'file.place={"path":"sample.quirewright","layoutPage":9}' >out 2>err
check "layout page: a missing page is refused" grep -qF 'invalid parameters for `file.place`: the document has 4 page(s)' err
finish
