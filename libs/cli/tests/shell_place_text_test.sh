#!/usr/bin/env bash
# Placing text files end to end: a Word document made by python-docx and a
# plain text file placed into the sample on page 2 and into a new frame,
# the PDF checked with qpdf and pdftotext; a long file autoflowed onto new
# pages; a linked text file changed on
# disk is reloaded by "links.update", the sample's pictures copied out and
# linked to the copies; an image name is refused and nothing
# is written.
#   shell_place_text_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

/usr/bin/python3 - <<'PY'
import docx
d = docx.Document()
d.add_heading("Placed Quarterly Findings", level=1)
d.add_paragraph("Marmalade ledger reconciled without errors.")
d.save("t.docx")
PY
check "fixture: t.docx written" test -s t.docx
printf 'Plain text line from a file\n' >t.txt

# The first placement selects its new frame: deselect, so the second one
# makes a frame of its own.
"$cli" run --sample --cmd 'file.place={"path":"t.docx","page":2}' --cmd 'edit.deselectAll={}' \
  --cmd 'file.place={"path":"t.txt","rect":[36,36,300,200],"link":true}' --export t.pdf >out 2>err
status=$?
check "place run: exit 0" test $status -eq 0
check "place run: result with story and warnings" grep -q '^{"overset":false,"pagesAdded":0,"story":[0-9]*,"warnings":\[' out
check "place run: the heading's colour named as not imported" \
  grep -qF '"warnings":["Text colours in the Word file were not imported."]' out
check "place run: qpdf --check" qpdf_ok t.pdf
page2=$(pdftotext -f 2 -l 2 t.pdf - 2>/dev/null)
check "place run: heading on page 2" grep -q 'Quarterly Findings' <<<"$page2"
check "place run: body on page 2" grep -q 'Marmalade ledger reconciled' <<<"$page2"
page1=$(pdftotext -f 1 -l 1 t.pdf - 2>/dev/null)
check "place run: plain text on page 1" grep -q 'Plain text line from a file' <<<"$page1"

# A long file placed with autoflow runs on over new pages to its end.
for i in $(seq 1 400); do echo "Paragraph $i of the long placed file, running on over new pages."; done >long.txt
echo 'Closing paragraph of the long file.' >>long.txt
"$cli" run --sample --cmd 'file.place={"path":"long.txt","page":4,"autoflow":true}' --export long.pdf >out 2>err
check "autoflow: pages added, nothing overset" grep -Eq '^\{"overset":false,"pagesAdded":[1-9][0-9]*,' out
added=$(grep -o '"pagesAdded":[0-9]*' out | grep -o '[0-9]*$')
check "autoflow: pdfinfo $((4 + added)) pages" grep -Eq "^Pages: +$((4 + added))\$" <<<"$(pdfinfo long.pdf 2>/dev/null)"
check "autoflow: the last paragraph is in the PDF" grep -q 'Closing paragraph of the long file' <<<"$(pdftotext long.pdf - 2>/dev/null)"

# A linked file changed after the document was saved: the update brings
# the new text in, and a second update finds nothing to do.
"$cli" run --sample --cmd 'file.place={"path":"t.txt","rect":[36,36,300,200],"link":true}' \
  --cmd 'file.saveAs={"path":"linked.quirewright"}' >out 2>err
printf 'Revised line after the update\n' >t.txt
"$cli" run --in linked.quirewright --cmd 'links.update={}' --cmd 'links.update={}' --export linked.pdf >out 2>err
status=$?
check "links.update: exit 0" test $status -eq 0
check "links.update: one story reloaded" grep -qx '{"updated":1,"warnings":\[\]}' out
check "links.update: then nothing to do" grep -qx '{"updated":0}' out
check "links.update: qpdf --check" qpdf_ok linked.pdf
page1=$(pdftotext -f 1 -l 1 linked.pdf - 2>/dev/null)
check "links.update: new text on page 1" grep -q 'Revised line after the update' <<<"$page1"
check "links.update: old text gone" test "$(grep -c 'Plain text line from a file' <<<"$page1")" = 0

# The sample's pictures copied into a folder and linked there; a copy
# changed on disk is reloaded by the next update.
"$cli" run --sample --cmd 'links.copyTo={"dir":"copies"}' --cmd 'file.saveAs={"path":"copied.quirewright"}' \
  >out 2>err
check "links.copyTo: two files" grep -qx '{"copied":2}' out
check "links.copyTo: real PNGs" test "$(file -b copies/*.png | grep -c '^PNG image data')" = 2
cp copies/dusk-cover.png copies/hills.png
"$cli" run --in copied.quirewright --cmd 'links.update={}' --export copied.pdf >out 2>err
check "links.copyTo: changed copy reloaded" grep -qx '{"updated":1,"warnings":\[\]}' out
check "links.copyTo: qpdf --check" qpdf_ok copied.pdf
"$cli" run --sample --cmd 'links.copyTo={"dir":"copied.quirewright"}' >out 2>err
check "links.copyTo: a file as the folder refused" grep -qx 'omlayout-cli: copied.quirewright: output path is not a directory' err

# A broken image: refused with the reason, no PDF.
printf 'GIF89a' >pic.gif
"$cli" run --sample --cmd 'file.place={"path":"pic.gif"}' --export bad.pdf >out 2>err
status=$?
check "image: exit 1" test $status -eq 1
check "image: message" grep -qF 'invalid parameters for `file.place`: unsupported or corrupt image' err
check "image: no PDF" test ! -e bad.pdf
# A broken Word file: the import's message, no PDF.
printf 'not a zip' >broken.docx
"$cli" run --sample --cmd 'file.place={"path":"broken.docx"}' --export bad.pdf >out 2>err
check "broken docx: import message" grep -qF "invalid parameters for \`file.place\`: can't read the file" err
check "broken docx: no PDF" test ! -e bad.pdf
# t.docx with another body, its main part written under `main`.
cat >with_body.py <<'PY'
import zipfile
def with_body(src, body, name, main="word/document.xml"):
    document = src.read("word/document.xml").decode()
    start, end = document.index("<w:body>") + len("<w:body>"), document.index("<w:sectPr")
    document = document[:start] + body + document[end:]
    with zipfile.ZipFile(name, "w") as out:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "word/document.xml":
                out.writestr(main, document)
            elif item.filename in ("[Content_Types].xml", "_rels/.rels"):
                out.writestr(item.filename, data.decode().replace("/word/document.xml", "/" + main)
                             .replace('"word/document.xml"', '"' + main + '"'))
            else:
                out.writestr(item, data)
PY
# A Word file as its author wrote it: a content control inside a
# paragraph, an endnote, a comment and a text box. The control's text is
# placed; the answer names what was left out, by kind and count.
/usr/bin/python3 - <<'PY'
import zipfile
from with_body import with_body
src = zipfile.ZipFile("t.docx")
body = ('<w:p><w:r><w:t xml:space="preserve">Before </w:t></w:r><w:sdt><w:sdtContent><w:r><w:t>Quillwort</w:t>'
        '</w:r></w:sdtContent></w:sdt><w:r><w:t xml:space="preserve"> after</w:t></w:r>'
        '<w:r><w:endnoteReference w:id="2"/></w:r><w:r><w:endnoteReference w:id="3"/></w:r>'
        '<w:r><w:commentReference w:id="0"/></w:r>'
        '<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>Boxwood</w:t></w:r></w:p>'
        '</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>')
for name, main in (("authored.docx", "word/document.xml"), ("elsewhere.docx", "word/main.xml")):
    with_body(src, body, name, main)
PY
"$cli" run --sample --cmd 'file.place={"path":"authored.docx","page":2}' --export authored.pdf >out 2>err
check "authored docx: placed" test $? -eq 0
check "authored docx: what was left out is named" \
  grep -qF '"2 endnotes, 1 comment and 1 text box were not placed"' out
check "authored docx: the content control's text is placed, the text box's is not" python3 - <<'PY'
import subprocess
text = subprocess.run(["pdftotext", "-f", "2", "-l", "2", "authored.pdf", "-"], capture_output=True,
                      text=True).stdout
assert "Quillwort" in text and "Boxwood" not in text, text
PY
"$cli" run --sample --cmd 'file.place={"path":"elsewhere.docx"}' >out 2>err
check "main part elsewhere: refused" test $? -eq 1
check "main part elsewhere: the package's own name for it is said" \
  grep -qF 'the package names its main part elsewhere (`word/main.xml`)' err
# A Word drop cap (a framed paragraph of its letter, dropCap "drop", then
# the paragraph it begins) placed in an A4 frame: the PDF's text reads the
# word whole, where pdftotext read "D" and "rop cap." as two lines.
/usr/bin/python3 - <<'PY'
import zipfile
from with_body import with_body
src = zipfile.ZipFile("t.docx")
body = ('<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>'
        '<w:spacing w:after="0" w:line="827" w:lineRule="exact"/></w:pPr>'
        '<w:r><w:rPr><w:position w:val="-9"/><w:sz w:val="100"/></w:rPr><w:t>D</w:t></w:r></w:p>'
        '<w:p><w:r><w:t xml:space="preserve">rop cap. The paragraph the letter begins runs on over the three '
        'lines the drop cap stands beside and a little further.</w:t></w:r></w:p>')
with_body(src, body, "drop_cap.docx")
PY
"$cli" run --cmd 'file.new={"preset":"A4"}' --cmd 'frame.create={"rect":[57,57,538,785],"content":"text","caret":true}' \
  --cmd 'file.place={"path":"drop_cap.docx"}' --export drop_cap.pdf >out 2>err
check "drop cap docx: placed" test $? -eq 0
check "drop cap docx: the PDF reads the word whole" grep -q '^Drop cap\. The paragraph' \
  <<<"$(pdftotext drop_cap.pdf - 2>/dev/null)"
finish
