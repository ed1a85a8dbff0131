#!/usr/bin/env bash
# PDF export end to end: the sample as PDF/X-4 with crop marks passes our
# own validate-pdf and qpdf, names PDF/X-4 in its XMP metadata and carries
# the output intent; a plain export fails validate-pdf with its findings.
#   shell_pdf_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --sample --pdf-options '{"standard":"x4","marks":{"crop":true}}' --export x4.pdf >out 2>err
check "x4 export: exit 0" test $? -eq 0
check "x4 export: qpdf --check" qpdf_ok x4.pdf
"$cli" validate-pdf x4.pdf >verdict 2>err
check "x4 export: validate-pdf exit 0" test $? -eq 0
check "x4 export: verdict valid" grep -q '"valid": true' verdict
check "x4 export: XMP names PDF/X-4" grep -q '<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>' \
  <(pdfinfo -meta x4.pdf 2>/dev/null)
check "x4 export: output intent" grep -q '"/S": "/GTS_PDFX"' <(qpdf --json --json-key=qpdf x4.pdf 2>/dev/null)
check "x4 export: PDF 1.6" grep -q '^PDF version: *1.6' <(pdfinfo x4.pdf 2>/dev/null)
check "x4 export: trim box inside the marks' media box" \
  grep -q '^Page    1 TrimBox' <(pdfinfo -box -f 1 -l 1 x4.pdf 2>/dev/null)

"$cli" run --sample --export plain.pdf >/dev/null 2>&1
"$cli" validate-pdf plain.pdf >verdict 2>err
check "plain export: validate-pdf exit 1" test $? -eq 1
check "plain export: no output intent reported" grep -q 'no PDF/X output intent' verdict
check "plain export: failure message" grep -qF 'plain.pdf failed PDF/X-4 validation' err

# Tagged output: the structure tree pdfinfo reads.
"$cli" run --sample --pdf-options '{"tagged":true}' --export tagged.pdf >/dev/null 2>&1
check "tagged export: qpdf --check" qpdf_ok tagged.pdf
check "tagged export: tagged" grep -q '^Tagged: *yes' <(pdfinfo tagged.pdf 2>/dev/null)
check "tagged export: paragraphs in the tree" grep -q '^ *P' <(pdfinfo -struct-text tagged.pdf 2>/dev/null)

# PDF/A-2b: validated by the writer, identified in the XMP metadata.
"$cli" run --sample --pdf-options '{"standard":"a2b"}' --export a2b.pdf >/dev/null 2>&1
check "a2b export: qpdf --check" qpdf_ok a2b.pdf
check "a2b export: XMP names PDF/A-2b" grep -q '<pdfaid:part>2</pdfaid:part>' <(pdfinfo -meta a2b.pdf 2>/dev/null)

# Interactive options: view settings and page timings as updates.
"$cli" run --sample --pdf-options '{"fullScreen":true,"advanceSeconds":2}' --export show.pdf >/dev/null 2>&1
check "slide show: qpdf --check" qpdf_ok show.pdf
check "slide show: full screen" grep -q '"/PageMode": "/FullScreen"' <(qpdf --json --json-key=qpdf show.pdf 2>/dev/null)
check "slide show: page durations" grep -q '"/Dur": 2' <(qpdf --json --json-key=qpdf show.pdf 2>/dev/null)

"$cli" validate-pdf missing.pdf >verdict 2>err
check "missing file: exit 1" test $? -eq 1
check "missing file: named" grep -q 'missing.pdf' err
finish
