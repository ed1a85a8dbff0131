#!/usr/bin/env bash
# EPUB, HTML and PowerPoint exports through the run sub-command: the sample
# written as a reflowable and a fixed-layout EPUB (epubcheck, xmllint), an
# HTML page (xmllint) and slides (LibreOffice to PDF, pdftotext, Python's
# zipfile and ElementTree, fontTools on the embedded fonts).
#   shell_publication_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
# The Debian Python, which has fontTools.
py=/usr/bin/python3

"$cli" run --sample --export s.epub --export s.pptx --export page.html >ran 2>err
check "run: exit 0" test $? -eq 0
check "run: the EPUB is reported" grep -q "wrote s.epub" err
check "run: the slides are reported" grep -q "wrote s.pptx (4 slides" err

check "run: the page is reported" grep -q "wrote page.html" err
# The swatch table's header fill and alternating rows are not in the
# stylesheet: both exports say so.
fills='warning: cell fills of 1 table(s) are not exported: text coloured to stand on a fill (such as white header text) may not show'
check "run: the EPUB names the table fills it leaves out" grep -qxF "$fills" <(sed -n '/wrote s.epub/,/wrote s.pptx/p' err)
check "run: so does the page" grep -qxF "$fills" <(sed -n '/wrote page.html/,$p' err)

"$cli" run --sample --cmd 'file.exportFixedEpub={"path":"fixed.epub"}' >ran2 2>err2
check "fixed: exit 0" test $? -eq 0
check "fixed: pages reported" grep -q '"pages":4' ran2
unzip -p fixed.epub OEBPS/page2.xhtml >page2.xhtml
check "fixed: the page's text layer" grep -q '<div class="t">.*Notes on the Grid' page2.xhtml

epubcheck_ok() { java -jar /usr/share/java/epubcheck.jar "$1" 2>&1 | grep -q "No errors or warnings detected."; }
check "epub: epubcheck, no error or warning" epubcheck_ok s.epub
check "fixed epub: epubcheck, no error or warning" epubcheck_ok fixed.epub
mimetype_first() { unzip -Z1 "$1" | head -1 | grep -qx mimetype; }
check "epub: mimetype first" mimetype_first s.epub
dated_1980() { zipinfo -l "$1" >listing && ! tail -n +3 listing | head -n -1 | grep -v '80-Jan-01'; }
check "epub: entries dated 1980-01-01" dated_1980 s.epub
xml_parts_ok() {
  local f parts
  parts=$(unzip -Z1 "$1" | grep -E '\.(xhtml|opf)$') || return 1
  for f in $parts; do
    unzip -p "$1" "$f" >part.xml && xmllint --noout part.xml || return 1
  done
}
check "epub: xmllint on every XHTML and OPF part" xml_parts_ok s.epub
check "fixed epub: xmllint on every XHTML and OPF part" xml_parts_ok fixed.epub
html_ok() { ! xmllint --html --noout page.html 2>&1 | grep -v "Tag \(section\|figure\|aside\|nav\) invalid" | grep -q "error"; }
check "html: xmllint --html" html_ok
check "html: the headline" grep -q "Notes on the Grid" page.html

check "pptx: every relationship target and content type" $py - <<'PY'
import posixpath, sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile("s.pptx")
names = set(z.namelist())
ns = "{http://schemas.openxmlformats.org/package/2006/content-types}"
types = ET.fromstring(z.read("[Content_Types].xml"))
defaults = {e.get("Extension") for e in types.iter(ns + "Default")}
overrides = {e.get("PartName") for e in types.iter(ns + "Override")}
for n in names:
    if "/" + n not in overrides and n.rsplit(".", 1)[-1] not in defaults:
        sys.exit("no content type: " + n)
    if n.endswith(".rels"):
        base = posixpath.dirname(posixpath.dirname(n))
        for r in ET.fromstring(z.read(n)):
            if posixpath.normpath(posixpath.join(base, r.get("Target"))) not in names:
                sys.exit("missing target: " + r.get("Target"))
PY
check "pptx: fontTools opens each embedded font" $py - <<'PY'
import io, struct, sys, zipfile
from fontTools.ttLib import TTFont
z = zipfile.ZipFile("s.pptx")
fonts = [n for n in z.namelist() if n.endswith(".fntdata")]
for n in fonts:
    blob = z.read(n)
    size, data_size = struct.unpack("<II", blob[:8])
    assert size == len(blob)
    TTFont(io.BytesIO(blob[size - data_size:]))
sys.exit(0 if fonts else "no embedded font")
PY
timeout 300 soffice -env:UserInstallation=file://$work/lo --headless --convert-to pdf --outdir "$work" s.pptx >/dev/null 2>&1
check "pptx: LibreOffice makes a PDF" test -f s.pdf
check "pptx: one page per slide" bash -c "pdfinfo s.pdf | grep -Eq '^Pages: +4$'"
pdftotext s.pdf s.txt 2>/dev/null
check "pptx: the frames' text" grep -q "Notes on the Grid" s.txt
finish
