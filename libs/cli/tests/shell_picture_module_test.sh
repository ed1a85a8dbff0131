#!/usr/bin/env bash
# The picture module (librsvg and poppler) and the PDF object module (qpdf)
# are opened only by runs that need them, from the program's own folder: a
# plain export maps none of those libraries; a program moved elsewhere looks
# for the modules beside itself, says clearly when one is missing or
# damaged, and still does everything else.
#   shell_picture_module_test.sh PATH-TO-quirewright-cli PATH-TO-PICTURE-MODULE PATH-TO-PDF-OBJECT-MODULE
set -u
source "$(dirname "$0")/shell_support.sh"
module=$2
objects=$3
cd "$work"

cat >pic.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="120" height="80" fill="#c03"/></svg>
SVG
python3 - <<'PY'
page = b"<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]/Contents 4 0 R>>"
content = b"1 0 0 rg 0 0 200 100 re f"
objects = [b"<</Type/Catalog/Pages 2 0 R>>", b"<</Type/Pages/Kids[3 0 R]/Count 1>>", page,
           b"<</Length %d>>stream\n" % len(content) + content + b"\nendstream"]
out, offsets = bytearray(b"%PDF-1.7\n"), []
for n, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f\r\n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n\r\n" % o for o in offsets)
out += b"trailer\n<</Size %d/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("page.pdf", "wb").write(out)
PY

# Which files the dynamic loader opened (its own report on standard error).
loaded() { grep -E "file=[^ ]*$1[^ ]* \[0\]; +(needed|dynamically)" "$2" >/dev/null; }
not_loaded() { ! loaded "$@"; }

LD_DEBUG=files "$cli" run --sample --export plain.pdf >out 2>err
check "plain export: exit 0" test $? -eq 0
check "plain export: librsvg not loaded" not_loaded librsvg err
check "plain export: poppler not loaded" not_loaded libpoppler err
check "plain export: the module not opened" not_loaded qw_vector_pictures err
check "plain export: qpdf not loaded" not_loaded libqpdf err
check "plain export: the PDF object module not opened" not_loaded qw_pdf_objects err

LD_DEBUG=files "$cli" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' \
  --cmd 'file.place={"path":"page.pdf","x":72,"y":300}' --export placed.pdf --export placed.png >out 2>err
check "placed svg and pdf: exit 0" test $? -eq 0
check "placed: the module opened by its absolute path" \
  grep -qF "file=$(realpath "$module") [0];  dynamically loaded by" err
check "placed: librsvg loaded" loaded librsvg err
check "placed: the PDF object module opened by its absolute path" \
  grep -qF "file=$(realpath "$objects") [0];  dynamically loaded by" err
check "placed: qpdf loaded" loaded libqpdf err
check "placed: no warning" test "$(cat out err | grep -c "can.t")" -eq 0

# A damaged module beside the moved program is refused with the reason
# ($expected, then a colon); a good copy put there is the one opened.
#   damaged_then_restored LABEL MODULE-FILE GOOD-COPY FILE-TO-PLACE
damaged_then_restored() {
  local label=$1 file=moved/lib/$2 copy=$3 place="file.place={\"path\":\"$4\",\"x\":72,\"y\":72}"
  echo "not a module" >"$file"
  "$moved" run --sample --cmd "$place" >out 2>err
  check "damaged $label: placing $4 fails with the reason" grep -qF "$expected:" err
  cp "$copy" "$file"
  LD_DEBUG=files "$moved" run --sample --cmd "$place" --export "moved-$4.pdf" >out 2>err
  check "$label beside the moved program: exit 0" test $? -eq 0
  check "$label beside the moved program: that copy is opened" \
    grep -qF "file=$work/$file [0];  dynamically loaded by" err
}

# The program moved: it looks for the modules at ../../lib from its folder.
# The PDF object module goes beside it first, so that what follows is the
# picture module's absence alone.
mkdir -p moved/bin/cli moved/lib
objcopy --strip-debug "$cli" moved/bin/cli/quirewright-cli
cp "$objects" moved/lib/qw_pdf_objects.so
moved=moved/bin/cli/quirewright-cli
expected="the picture module $work/moved/lib/qw_vector_pictures.so cannot be used"

"$moved" run --sample --export moved-plain.pdf >out 2>err
check "no module: a plain export still works" test -s moved-plain.pdf
"$moved" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' >out 2>err
check "no module: placing an SVG fails" test $? -ne 0
check "no module: the error names the module and why" grep -qF "$expected: $work/moved/lib/qw_vector_pictures.so: cannot open shared object file" err
"$moved" run --sample --cmd 'file.place={"path":"page.pdf","x":72,"y":72}' --export moved-pdf.pdf --export moved-pdf.png >out 2>err
check "no module: a placed PDF still exports to PDF and PNG" test -s moved-pdf.pdf -a -s moved-pdf.png
check "no module: the preview's failure is logged" grep -qF "$expected" err

damaged_then_restored "picture module" qw_vector_pictures.so "$module" pic.svg


# Then the PDF object module missing, the picture module beside the program.
rm moved/lib/qw_pdf_objects.so
expected="the PDF object module $work/moved/lib/qw_pdf_objects.so cannot be used"
"$moved" run --sample --export moved-plain2.pdf >out 2>err
check "no PDF object module: a plain export still works" test -s moved-plain2.pdf
"$moved" run --sample --cmd 'file.place={"path":"page.pdf","x":72,"y":72}' >out 2>err
check "no PDF object module: placing a PDF fails" test $? -ne 0
check "no PDF object module: the error names the module and why" \
  grep -qF "$expected: $work/moved/lib/qw_pdf_objects.so: cannot open shared object file" err
"$moved" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' --export moved-svg2.pdf >out 2>err
check "no PDF object module: a placed SVG still exports" test -s moved-svg2.pdf
damaged_then_restored "PDF object module" qw_pdf_objects.so "$objects" page.pdf
finish
