#!/usr/bin/env bash
# Data merge end to end: a template saved with a <<Name>> field, a QR frame
# and a hyperlink frame, merged with people.csv; the PDF has one page per
# record, shows each name, carries each record's link, and zbarimg reads each
# QR value from the rendered pages; the same people as an .xlsx workbook
# merge alike. Then the XML export of a tagged frame passes xmllint.
#   shell_data_merge_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

cat >people.csv <<'CSV'
Name,#Code,Site
Ann Arbor,ANN-1,https://ann.example.org
Bo Berg,BO-2,https://bo.example.org
"Cole, Cyd",CY-3,mailto:cyd@example.org
CSV

"$cli" run --cmd 'file.new={"facingPages":false,"pages":1}' \
  --cmd 'frame.create={"rect":[72,72,540,200],"content":"text","text":"Dear "}' \
  --cmd 'frame.create={"rect":[72,300,272,500],"content":"unassigned"}' \
  --cmd 'data.source.select={"path":"people.csv"}' \
  --cmd 'data.placeholder.add={"field":"Name","story":"$1.story","at":5}' \
  --cmd 'data.placeholder.add={"field":"Code","item":"$2.id"}' \
  --cmd 'data.placeholder.add={"field":"Site","role":"hyperlink","item":"$1.id"}' \
  --cmd 'file.saveAs={"path":"template.quirewright"}' >out 2>err
check "template: exit 0" test $? -eq 0
check "template: three fields read" grep -q '"records":3' out
check "template: saved" test -s template.quirewright

"$cli" run --in template.quirewright --cmd 'data.merge={"path":"people.csv"}' --export merged.pdf >out 2>err
check "merge: exit 0" test $? -eq 0
check "merge: result" grep -qx '{"missingImages":\[\],"oversetStories":0,"pages":3,"records":3,"warnings":\[\]}' out
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "merge: qpdf --check" qpdf_ok merged.pdf
check "merge: pages = records" test "$(pdfinfo merged.pdf 2>/dev/null | awk '/^Pages:/ {print $2}')" = 3
text=$(pdftotext merged.pdf - 2>/dev/null)
for name in "Dear Ann Arbor" "Dear Bo Berg" "Dear Cole, Cyd"; do
  check "merge: pdftotext shows $name" grep -qF "$name" <<<"$text"
done
urls=$(pdfinfo -url merged.pdf 2>/dev/null)
for url in https://ann.example.org https://bo.example.org mailto:cyd@example.org; do
  check "merge: link $url" grep -qF "$url" <<<"$urls"
done
pdftoppm -r 100 -png merged.pdf page >/dev/null 2>&1
codes=$(for f in page*.png; do zbarimg -q --raw "$f" 2>/dev/null; done)
check "merge: zbarimg reads the three QR values" test "$(tr '\n' ' ' <<<"$codes")" = "ANN-1 BO-2 CY-3 "

# The same people as a workbook made by LibreOffice merge alike.
soffice -env:UserInstallation="file://$work/lo" --headless --convert-to xlsx --outdir . people.csv >/dev/null 2>&1
check "xlsx: converted" test -s people.xlsx
"$cli" run --in template.quirewright --cmd 'data.merge={"path":"people.xlsx"}' --export book.pdf >out 2>err
check "xlsx merge: exit 0" test $? -eq 0
check "xlsx merge: the same text" test "$(pdftotext book.pdf - 2>/dev/null)" = "$text"

# A failing merge adds no document and writes nothing.
"$cli" run --in template.quirewright --cmd 'data.merge={"path":"missing.csv"}' --export bad.pdf >out 2>err
check "missing data: exit 1" test $? -eq 1
check "missing data: message" grep -qF 'invalid parameters for `data.merge`: missing.csv: the file is missing' err
check "missing data: no PDF" test ! -e bad.pdf

# XML export of a tagged frame, checked by xmllint.
"$cli" run --in template.quirewright --cmd 'xml.tag={"tag":"letter","ids":[7]}' \
  --cmd 'file.exportXml={"path":"letter.xml"}' >out 2>err
check "xml export: exit 0" test $? -eq 0
check "xml export: xmllint --noout" xmllint --noout letter.xml
check "xml export: the letter element" grep -qF '<letter>Dear &lt;&lt;Name&gt;&gt;</letter>' letter.xml
finish
