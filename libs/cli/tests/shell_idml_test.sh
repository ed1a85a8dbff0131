#!/usr/bin/env bash
# The IDML export end to end: the sample written as a package, checked with
# zipinfo (entry order, the stored mimetype first, the dates), xmllint on
# every part, a second export compared byte for byte, and a reader of its
# own (Python zipfile and ElementTree) compared with document.inspect and
# the saved document.
#   shell_idml_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
reader="$(cd "$(dirname "$0")" && pwd)/idml_reader_check.py"
cd "$work"

"$cli" run --sample --cmd document.inspect='{}' --export doc.idml --export doc.quirewright >inspect.json 2>err
status=$?
check "export: exit 0" test $status -eq 0
check "export: reported" grep -q '^wrote doc.idml ([0-9]* bytes)$' err

zipinfo -1 doc.idml >names 2>/dev/null
head -7 names >fixed
printf '%s\n' mimetype META-INF/container.xml designmap.xml Resources/Graphic.xml Resources/Fonts.xml \
  Resources/Styles.xml Resources/Preferences.xml >expected
check "zipinfo: the fixed entries first, in order" cmp -s fixed expected
order_ok() {
  # Parent spreads, then spreads, then stories, each group together.
  tail -n +8 names | sed 's|/.*||' | uniq | tr '\n' ' ' | grep -qx 'MasterSpreads Spreads Stories '
}
check "zipinfo: parent spreads, spreads, stories" order_ok
zipinfo -v doc.idml >details 2>/dev/null
first_entry() { awk '/^Central directory entry #1:/{on=1} /^Central directory entry #2:/{on=0} on' details; }
check "zipinfo: mimetype stored" grep -q 'compression method: *none (stored)' <(first_entry)
check "zipinfo: mimetype without extra field" grep -q 'length of extra field: *0 bytes' <(first_entry)
check "zipinfo: mimetype is 43 bytes" grep -q 'uncompressed size: *43 bytes' <(first_entry)
entries=$(grep -c '^Central directory entry' details)
check "zipinfo: the package has entries" test "$entries" -gt 7
check "zipinfo: every entry dated 1980-01-01 00:00" \
  test "$(grep -c 'file last modified on (DOS date/time): *1980 Jan 1 00:00:00' details)" = "$entries"
check "zipinfo: no extra fields" test "$(grep -c 'length of extra field: *0 bytes' details)" = "$entries"
check "zipinfo: no data descriptors" test "$(grep -c 'extended local header: *no' details)" = "$entries"

mkdir parts && (cd parts && unzip -q ../doc.idml)
lint_all() {
  local bad=0 f
  while read -r f; do
    case "$f" in *.xml) xmllint --noout "parts/$f" 2>/dev/null || { echo "  not well-formed: $f"; bad=1; } ;; esac
  done <names
  return $bad
}
check "xmllint: every part" lint_all

"$cli" run --sample --export again.idml >/dev/null 2>&1
check "second export: byte-identical" cmp -s doc.idml again.idml
check "reader: pages, stories, frame chains and style names match" \
  python3 "$reader" doc.idml inspect.json doc.quirewright

"$cli" run --sample --cmd file.exportIdml='{"embedImages":false}' >out 2>err
check "query without a path: base64 answer" grep -q '"base64":"UEsDB' out
finish
