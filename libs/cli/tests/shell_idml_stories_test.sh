#!/usr/bin/env bash
# Imported IDML text end to end: the sample exported as IDML and opened
# again prints the same text (pdftotext of both PDFs), and a small package
# whose story flows from a frame on its second page to one on its first
# follows the NextTextFrame order and keeps its embedded picture.
#   shell_idml_stories_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
fixtures="$(cd "$(dirname "$0")/../../idml/tests/data" && pwd)/idml_fixtures.py"
cd "$work"
python3 "$fixtures" . threads.idml
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --sample --export sample.idml --export sample.pdf >/dev/null 2>&1
"$cli" run --in sample.idml --export again.pdf >out 2>err
check "round trip: exit 0" test $? -eq 0
check "round trip: no warnings" bash -c '! grep -qv "^wrote " err'
check "round trip: qpdf --check" qpdf_ok again.pdf
pdftotext -layout sample.pdf sample.txt 2>/dev/null
pdftotext -layout again.pdf again.txt 2>/dev/null
check "round trip: the sample has text" test "$(wc -w <sample.txt)" -gt 100
check "round trip: pdftotext agrees" cmp -s sample.txt again.txt
check "round trip: same images" \
  test "$(pdfimages -list sample.pdf 2>/dev/null | wc -l)" = "$(pdfimages -list again.pdf 2>/dev/null | wc -l)"

"$cli" run --in threads.idml --export t.pdf >out 2>err
check "threads: exit 0" test $? -eq 0
check "threads: qpdf --check" qpdf_ok t.pdf
check "threads: page 1 shows the second paragraph" \
  grep -q 'Omega second' <(pdftotext -f 1 -l 1 t.pdf - 2>/dev/null)
check "threads: page 2 shows the first paragraph" \
  grep -q 'Alpha first' <(pdftotext -f 2 -l 2 t.pdf - 2>/dev/null)
check "threads: page 1 holds no first paragraph" \
  bash -c '! pdftotext -f 1 -l 1 t.pdf - 2>/dev/null | grep -q "Alpha first"'
check "threads: the picture is embedded" \
  test "$(pdfimages -list t.pdf 2>/dev/null | awk 'NR>2 && $4==4 && $5==4' | wc -l)" -ge 1
finish
