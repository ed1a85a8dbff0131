#!/usr/bin/env bash
# Tables of contents end to end: the sample's headlines listed on page 1
# with their page, the PDF checked with qpdf and pdftotext; a style the
# document lacks stops the run and writes nothing.
#   shell_toc_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --sample --cmd 'toc.generate={"styles":["Headline"],"page":1}' --export toc.pdf >out 2>err
status=$?
check "toc run: exit 0" test $status -eq 0
check "toc run: result" grep -q '^{"entries":1,"story":[0-9]*}$' out
check "toc run: qpdf --check" qpdf_ok toc.pdf
page1=$(pdftotext -f 1 -l 1 toc.pdf - 2>/dev/null)
check "toc run: title on page 1" grep -qx 'Contents' <<<"$page1"
check "toc run: headline with its page 2" grep -Eq '^Notes on the Grid[ .]*2$' <<<"$page1"

"$cli" run --sample --cmd 'toc.generate={"styles":["Headline"]}' --cmd 'toc.update={}' \
  --cmd 'toc.entries={"styles":["Headline"]}' --export again.pdf >out 2>err
check "update: same story rewritten" test "$(grep -c '^{"entries":1,"story":' out)" = 2
check "entries: listing" grep -qF '[{"level":1,"page":"2","text":"Notes on the Grid"}]' out

"$cli" run --sample --cmd 'toc.generate={"styles":["No Such Style"]}' --export bad.pdf >out 2>err
status=$?
check "missing style: exit 1" test $status -eq 1
check "missing style: message" grep -qF 'invalid parameters for `toc.generate`: `styles[0]`: no paragraph style `No Such Style`' err
check "missing style: no PDF" test ! -e bad.pdf
finish
