#!/usr/bin/env bash
# The picture module (librsvg and poppler) is opened only by runs that read
# or draw a placed SVG or PDF page, from the program's own folder: a plain
# export maps neither library; a program moved elsewhere looks for the
# module beside itself, says clearly when it is missing or damaged, and
# still does everything else.
#   shell_picture_module_test.sh PATH-TO-quirewright-cli PATH-TO-MODULE
set -u
source "$(dirname "$0")/shell_support.sh"
module=$2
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

LD_DEBUG=files "$cli" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' \
  --cmd 'file.place={"path":"page.pdf","x":72,"y":300}' --export placed.pdf --export placed.png >out 2>err
check "placed svg and pdf: exit 0" test $? -eq 0
check "placed: the module opened by its absolute path" \
  grep -qF "file=$(realpath "$module") [0];  dynamically loaded by" err
check "placed: librsvg loaded" loaded librsvg err
check "placed: no warning" test "$(cat out err | grep -c "can.t")" -eq 0

# The program moved: it looks for the module at ../../lib from its folder.
mkdir -p moved/bin/cli moved/lib
objcopy --strip-debug "$cli" moved/bin/cli/quirewright-cli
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

echo "not a module" >moved/lib/qw_vector_pictures.so
"$moved" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' >out 2>err
check "damaged module: placing an SVG fails with the reason" grep -qF "$expected:" err

cp "$module" moved/lib/qw_vector_pictures.so
LD_DEBUG=files "$moved" run --sample --cmd 'file.place={"path":"pic.svg","x":72,"y":72}' --export moved-svg.pdf >out 2>err
check "module beside the moved program: exit 0" test $? -eq 0
check "module beside the moved program: that copy is opened" \
  grep -qF "file=$work/moved/lib/qw_vector_pictures.so [0];  dynamically loaded by" err
finish
