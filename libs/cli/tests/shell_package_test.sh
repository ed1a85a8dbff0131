#!/usr/bin/env bash
# The package and links commands end to end: the sample with a placed photo
# packaged into a folder, its document and IDML checked by unzip, the
# packaged document reopened with its links "ok", the package PDF's fonts
# by pdffonts, and the links listed and refused through the program.
#   shell_package_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

write_png photo.png 40 30

"$cli" run --sample --cmd 'file.place={"path":"photo.png","x":72,"y":72}' --cmd 'font.list={}' \
  --cmd 'file.package={"dir":"pkg","pdf":true}' >out 2>err
check "package: exit 0" test $? -eq 0
doc=$(ls pkg/*.quirewright 2>/dev/null | head -1)
idml=$(ls pkg/*.idml 2>/dev/null | head -1)
pdf=$(ls pkg/*.pdf 2>/dev/null | head -1)
check "package: the document, IDML, PDF and report" test -n "$doc" -a -n "$idml" -a -n "$pdf" -a -f pkg/Instructions.txt
check "package: the photo in Links" cmp -s photo.png pkg/Links/photo.png
check "package: unzip -t of the document" unzip -tq "$doc"
check "package: unzip -t of the IDML" unzip -tq "$idml"
check "package: result lists the report last" grep -q '"pkg/Instructions.txt"\],"report":"Package report: ' out
check "package: no temporary file left" test -z "$(find pkg -name '.quirewright-package-*')"

# Reopened from the package, every link is found and unchanged.
"$cli" run --cmd "file.open={\"path\":\"$doc\"}" --cmd 'links.list={}' >links 2>err
check "reopened: exit 0" test $? -eq 0
check "reopened: the photo links into Links" grep -q '"path":"pkg/Links/photo.png","pixels":\[40,30\],"status":"ok"' links
check "reopened: no link is other than ok" test -z "$(grep -oE '"status":"[a-zA-Z]+"' links | grep -v '"status":"ok"')"

# The PDF's fonts are the fonts "font.list" names (spaces dropped, as
# PostScript names have them), each embedded.
pdffonts "$pdf" >fonts.txt 2>/dev/null
fonts=$(cat fonts.txt)
check "pdf: pdffonts reads it" test -n "$fonts"
listed_fonts_in_pdf() {
  python3 - "$1" "$2" <<'PY'
import json, sys
fonts = open(sys.argv[2]).read()
listed = next(json.loads(l) for l in open(sys.argv[1]) if l.startswith("["))
absent = [f["family"] for f in listed if not f["missing"] and f["family"].replace(" ", "") not in fonts]
if absent:
    print("  not in the PDF:", absent)
sys.exit(1 if absent or not listed else 0)
PY
}
check "pdf: every listed font is in the PDF" listed_fonts_in_pdf out fonts.txt
check "pdf: every font embedded" test -z "$(awk 'NR > 2 && $(NF-4) != "yes"' <<<"$fonts")"
for font in pkg/Document\ Fonts/*; do
  [ -e "$font" ] || continue
  check "pdf: packaged $(basename "$font") is in the PDF" grep -qi -- "$(basename "${font%.*}" | tr -d ' ')" <<<"$fonts"
done

# A link planted for the Links folder stops the package; nothing lands
# beyond it.
mkdir -p planted elsewhere && ln -s ../elsewhere planted/Links
"$cli" run --sample --cmd 'file.place={"path":"photo.png","x":72,"y":72}' \
  --cmd 'file.package={"dir":"planted"}' >out 2>err
check "planted link: refused" grep -q 'planted/Links: refusing a redirected output directory' err
check "planted link: nothing written through it" test -z "$(ls elsewhere)"

"$cli" run --sample --cmd 'links.goTo={"story":"5"}' >out 2>err
check "links.goTo: an id that is a string is refused by name" grep -q 'invalid parameters for `links.goTo`: `story` must be a non-negative integer' err
finish
