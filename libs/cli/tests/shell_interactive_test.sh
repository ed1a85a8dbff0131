#!/usr/bin/env bash
# The interactive commands end to end: hyperlinks from a frame to a web
# address, a mail address, a page and an address the PDF must not carry,
# and a bookmark; the exported PDF read with qpdf --json.
#   shell_interactive_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

"$cli" run --sample --cmd frame.create='{"rect":[72,72,400,300],"content":"text","text":"Cats"}' \
  --cmd hyperlink.create='{"url":"https://example.org/cats","ids":["$0.id"]}' \
  --cmd hyperlink.create='{"url":"javascript:alert(1)","ids":["$0.id"]}' \
  --cmd hyperlink.create='{"email":"cats@example.org","ids":["$0.id"]}' \
  --cmd hyperlink.create='{"page":2,"ids":["$0.id"]}' \
  --cmd bookmark.add='{"name":"Second page","page":2}' \
  --cmd hyperlink.list --cmd bookmark.list --export links.pdf >out 2>err
status=$?
check "links run: exit 0" test $status -eq 0
q() { jq -e "$1" >/dev/null 2>&1 <<<"$2"; }
check "hyperlink.list: four links, the address kept as given" \
  q 'length == 4 and .[1].dest == {"kind":"url","value":"javascript:alert(1)"} and .[3].name == "Page 2"' "$(sed -n 7p out)"
check "bookmark.list: page index 1" q '. == [{"name":"Second page","page":1}]' "$(sed -n 8p out)"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "links: qpdf --check" qpdf_ok links.pdf
qpdf --json links.pdf >links.json 2>/dev/null
uris=$(jq -r '.. | objects | ."/URI"? // empty' links.json | sort | tr '\n' ' ')
check "links: only the http and mailto addresses as /URI" test "$uris" = "u:https://example.org/cats u:mailto:cats@example.org "
check "links: the bookmark in the outline" grep -q '"/Title": "u:Second page"' links.json
check "links: the refused address is reported" grep -qF 'javascript:alert(1)' err

"$cli" run --sample --cmd hyperlink.create='{"ids":[1]}' --export bad.pdf >out 2>err
check "no destination: message" grep -qF 'invalid parameters for `hyperlink.create`: give `url`, `email` or `page`' err
check "no destination: no PDF" test ! -e bad.pdf
finish
