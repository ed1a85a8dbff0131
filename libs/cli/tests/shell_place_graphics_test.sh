#!/usr/bin/env bash
# Placing graphics end to end: a 600 × 400 PNG and the trim box of a PDF
# page placed into the sample, the exported PDF read back with pdfimages,
# pdfinfo and qpdf.
#   shell_place_graphics_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

write_png photo.png 600 400

python3 - <<'PY'
def write_pdf(name, objects):
    """A PDF of the numbered objects (1 the catalog) with a cross-reference table."""
    out = b"%PDF-1.5\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(name, "wb").write(out)

# One page: media 600 × 800, crop 500 × 700, trim 400 × 600, a filled square.
content = b"0 0 1 rg 100 100 200 200 re f"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [10 20 510 720] "
    b"/TrimBox [50 60 450 660] /Resources << >> /Contents 4 0 R >>",
    b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
]
write_pdf("boxes.pdf", objects)

# Two layers: "Base" shown, "Notes" hidden by default.
objects = [
    b"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D << /OFF [5 0 R] >> >> >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    b"<< /Type /OCG /Name (Base) >>",
    b"<< /Type /OCG /Name (Notes) >>",
]
write_pdf("layers.pdf", objects)
PY

qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --sample --cmd 'file.place={"path":"photo.png","x":72,"y":72}' --export out.pdf >out 2>err
status=$?
check "png: exit 0" test $status -eq 0
check "png: result names the frame and the asset" grep -qE '^\{"asset":[0-9]+,"id":[0-9]+\}$' out
check "png: qpdf --check" qpdf_ok out.pdf
images=$(pdfimages -list out.pdf 2>/dev/null)
check "png: pdfimages lists the 600 x 400 image" grep -qE '^ +[0-9]+ +[0-9]+ +image +600 +400 ' <<<"$images"

# The trim box of the PDF page: the frame is the trim box at the scale that
# makes the visible (crop) box 100 points wide, both boxes as pdfinfo reads them.
boxes=$(pdfinfo -box boxes.pdf 2>/dev/null)
expected=$(awk '/^CropBox:/ {cw = $4 - $2} /^TrimBox:/ {tw = $4 - $2; th = $5 - $3}
  END {if (cw > 0) printf "%.2f %.2f", tw * 100 / cw, th * 100 / cw}' <<<"$boxes")
check "pdf: pdfinfo reads the crop and trim boxes" test "$expected" = "80.00 120.00"
"$cli" run --sample --cmd 'file.place={"path":"boxes.pdf","x":0,"y":0,"width":100,"pdfCrop":"trim"}' \
  --cmd document.inspect --export pdf.pdf >out 2>err
status=$?
check "pdf: exit 0" test $status -eq 0
id=$(sed -n 1p out | jq -r .id)
size=$(sed -n 2p out | jq -r --argjson id "$id" \
  '.spreads[0].items[] | select(.id == $id) | .bounds | "\((.[2] - .[0]) * 100 | round / 100) \((.[3] - .[1]) * 100 | round / 100)"')
check "pdf: the frame is the trim box at the placed scale" test "$(awk '{printf "%.2f %.2f", $1, $2}' <<<"$size")" = "$expected"
check "pdf: qpdf --check" qpdf_ok pdf.pdf
check "pdf: the page is embedded as a form" grep -q "/Subtype */Form" <(qpdf --qdf --object-streams=disable pdf.pdf - 2>/dev/null)

"$cli" run --sample --cmd 'file.place={"path":"boxes.pdf","pdfPage":3}' >out 2>err
check "pdf: a missing page is refused" grep -qF 'invalid parameters for `file.place`: the PDF has 1 page(s)' err

# The layers of a placed PDF, named as qpdf reads its /OCGs.
"$cli" run --sample --cmd 'file.place={"path":"layers.pdf","x":10,"y":10}' --cmd 'object.pdfLayers={}' \
  --cmd 'object.layerOptions={"hidden":["Base"]}' --cmd 'object.pdfLayers={}' --export layers-out.pdf >out 2>err
status=$?
check "layers: exit 0" test $status -eq 0
ocgs=$(qpdf --json layers.pdf 2>/dev/null | jq -r '.qpdf[1] as $o | $o["obj:1 0 R"].value["/OCProperties"]["/OCGs"][] | $o["obj:" + .].value["/Name"] | sub("^u:"; "")' | paste -sd,)
check "layers: qpdf reads the two groups" test "$ocgs" = "Base,Notes"
check "layers: names and defaults as qpdf has them" test "$(sed -n 2p out | jq -r '[.[].name] | join(",")')" = "$ocgs"
check "layers: defaults" test "$(sed -n 2p out | jq -c '[.[].visible]')" = "[true,false]"
check "layers: hiding Base shows Notes" test "$(sed -n 4p out | jq -c '[.[].visible]')" = "[false,true]"
check "layers: export passes qpdf --check" qpdf_ok layers-out.pdf

# A snippet of the whole first spread, taken from a document with a data
# source: a package whose first entry is "mimetype", stored, and without
# the merge rows.
printf 'name,email\nAnn Secret,ann@example.com\n' >people.csv
"$cli" run --sample --cmd 'data.source.select={"path":"people.csv"}' --cmd 'edit.selectAll={}' \
  --cmd 'snippet.export={"path":"spread.quirewright"}' >out 2>err
status=$?
check "snippet: exit 0" test $status -eq 0
check "snippet: result names the file" grep -qE '^\{"bytes":[0-9]+,"items":[1-9][0-9]*,"path":"spread.quirewright"\}$' out
entries=$(zipinfo -v spread.quirewright 2>/dev/null)
check "snippet: mimetype is the first entry" test "$(zipinfo -1 spread.quirewright 2>/dev/null | head -1)" = mimetype
check "snippet: mimetype is stored" grep -q "compression method: *none (stored)" <<<"$(sed -n '/^Central directory entry #1:/,/^Central directory entry #2:/p' <<<"$entries")"
check "snippet: no merge rows inside" python3 - spread.quirewright <<'PY'
import json, sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
document = json.loads(package.read("document.json"))
merge = document.get("dataMerge") or document.get("data_merge") or {}
assert not merge.get("sources") and not merge.get("placeholders"), merge
for name in package.namelist():
    assert b"Ann Secret" not in package.read(name), name
PY
"$cli" run --sample --cmd 'snippet.place={"path":"spread.quirewright","x":20,"y":30}' --export snippet.pdf >out 2>err
status=$?
check "snippet: placed back" test $status -eq 0
check "snippet: placed ids" grep -qE '^\{"ids":\[[0-9]' out
check "snippet: qpdf --check" qpdf_ok snippet.pdf

"$cli" run --sample --cmd 'file.place={"path":"tune.mp3"}' >out 2>err
check "missing file: refused" test -s err
finish
