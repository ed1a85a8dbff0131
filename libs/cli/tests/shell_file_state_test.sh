#!/usr/bin/env bash
# The file-state commands end to end: a copy saved beside the run and the
# serialized bytes are both packages that open with a stored "mimetype"
# (read with zipinfo), the copy leaves the document unsaved and without a
# path, the styles a text file would bring are listed, and a copy into a
# missing folder fails and writes nothing.
#   shell_file_state_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

"$cli" run --sample --cmd frame.create='{"rect":[72,72,200,100]}' \
  --cmd file.saveACopy="{\"path\":\"$work/copy.quirewright\"}" --cmd file.serialize --cmd document.inspect \
  --cmd file.presets >out 2>err
status=$?
check "file run: exit 0" test $status -eq 0
check "saveACopy: path and size" \
  q ".path == \"$work/copy.quirewright\" and .bytes == $(stat -c %s copy.quirewright 2>/dev/null || echo -1)" "$(sed -n 2p out)"
first_entry() { zipinfo -1 "$1" 2>/dev/null | head -1; }
stored_mimetype() { zipinfo -v "$1" 2>/dev/null | sed -n '/^  mimetype$/,/compression method/p' | grep -q 'none (stored)'; }
check "saveACopy: the package opens with mimetype" test "$(first_entry copy.quirewright)" = mimetype
check "saveACopy: mimetype stored" stored_mimetype copy.quirewright
sed -n 3p out | jq -r .base64 | base64 -d >serialized.zip 2>/dev/null
check "serialize: bytes match" test "$(sed -n 3p out | jq .bytes)" = "$(stat -c %s serialized.zip)"
check "serialize: the package opens with mimetype" test "$(first_entry serialized.zip)" = mimetype
check "serialize: mimetype stored" stored_mimetype serialized.zip
check "serialize: the package holds the document" grep -qx document.json <(zipinfo -1 serialized.zip 2>/dev/null)
check "saveACopy: the document stays unsaved, without a path" q '.dirty == true and .path == null' "$(sed -n 4p out)"
check "presets: 17, A4 in millimetres" \
  q 'length == 17 and (.[] | select(.name == "A4") | .width == 595.2755905511812 and .units == "millimeters")' \
  "$(sed -n 5p out)"

# The styles a tagged text file brings; Body is also a paragraph style of
# the sample, so it is a conflict.
printf '<ASCII-UNIX>\n<ParaStyle:Body>Hi <CharStyle:Aside>there<CharStyle:>\n<ParaStyle:Fresh>More\n' >notes.txt
"$cli" run --sample --cmd place.styles="{\"path\":\"$work/notes.txt\"}" >out 2>err
check "place.styles: names and conflicts" \
  q '. == {"character":["Aside"],"conflicts":["Body"],"paragraph":["Body","Fresh"]}' "$(sed -n 1p out)"

"$cli" run --sample --cmd file.saveACopy="{\"path\":\"$work/missing/copy.quirewright\"}" >out 2>err
status=$?
check "copy into a missing folder: exit 1" test $status -eq 1
check "copy into a missing folder: nothing written" test ! -e missing
finish
