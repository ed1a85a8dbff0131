#!/usr/bin/env bash
# The interactive commands end to end: hyperlinks from a frame to a web
# address, a mail address, a page and an address the PDF must not carry,
# and a bookmark; a multi-state object; form fields and a button; an
# article and a page transition; the XML structure; the exported PDFs
# read with qpdf and pdftotext, the answers with jq.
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

# Two frames become a multi-state object showing its second state: only
# that state's text is in the PDF.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,300,150],"content":"text","text":"Closed lid"}' \
  --cmd frame.create='{"rect":[72,72,300,150],"content":"text","text":"Open lid"}' \
  --cmd states.create='{"ids":["$0.id","$1.id"]}' --cmd states.show='{"id":"$2.id","index":1}' \
  --cmd states.list='{"id":"$2.id"}' --export states.pdf >out 2>err
status=$?
check "states run: exit 0" test $status -eq 0
check "states.list: two states, the second shows" q '. == {"active":1,"states":["State 1","State 2"]}' "$(sed -n 5p out)"
check "states: qpdf --check" qpdf_ok states.pdf
text=$(pdftotext states.pdf - 2>/dev/null)
check "states: the shown state's text" grep -q "Open lid" <<<"$text"
check "states: not the hidden one" test "$(grep -c "Closed lid" <<<"$text")" = 0

# One form field of each kind and a button: the PDF's fields by type and name.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,200,100]}' --cmd frame.create='{"rect":[72,110,200,140]}' \
  --cmd frame.create='{"rect":[72,150,200,180]}' --cmd frame.create='{"rect":[72,190,200,260]}' \
  --cmd frame.create='{"rect":[72,270,200,300]}' --cmd frame.create='{"rect":[300,72,400,100]}' \
  --cmd form.set='{"ids":["$0.id"],"value":"Tom"}' --cmd form.set='{"ids":["$1.id"],"kind":"checkBox"}' \
  --cmd form.set='{"ids":["$2.id"],"kind":"comboBox","options":["a","b"]}' \
  --cmd form.set='{"ids":["$3.id"],"kind":"listBox","options":["x","y"]}' \
  --cmd form.set='{"ids":["$4.id"],"kind":"signature"}' \
  --cmd button.set='{"ids":["$5.id"],"action":"url","url":"https://example.org/"}' \
  --cmd form.list --cmd button.list --export forms.pdf >out 2>err
status=$?
check "forms run: exit 0" test $status -eq 0
check "form.list: five generated names" \
  q '[.[].name] == ["Text Field 1","Check Box 1","Combo Box 1","List Box 1","Signature 1"]' "$(sed -n 13p out)"
check "button.list: the url action" q '.[0].action == {"kind":"goToUrl","url":"https://example.org/"}' "$(sed -n 14p out)"
check "forms: qpdf --check" qpdf_ok forms.pdf
fields=$(qpdf --json forms.pdf 2>/dev/null | jq -r '.. | objects | select(has("/FT")) | ."/FT" + "=" + ."/T"' | sort | tr '\n' ' ')
check "forms: five field kinds in the PDF" \
  test "$fields" = "/Btn=u:Check Box 1 /Ch=u:Combo Box 1 /Ch=u:List Box 1 /Sig=u:Signature 1 /Tx=u:Text Field 1 "

# An article's reading order and a transition set through page 2 (its
# duration held at 60 seconds): the pages of that spread carry /Trans.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,200,100],"content":"text","text":"One"}' \
  --cmd frame.create='{"rect":[72,110,200,140],"content":"text","text":"Two"}' \
  --cmd article.new='{"name":"Story","ids":["$1.id","$0.id"]}' --cmd article.list \
  --cmd page.transition='{"pages":[2],"kind":"push","duration":90}' --cmd page.transitions \
  --export trans.pdf >out 2>err
status=$?
check "transition run: exit 0" test $status -eq 0
check "article.list: the order given" q '.[0].name == "Story" and (.[0].items | length == 2) and .[0].export' "$(sed -n 4p out)"
check "page.transitions: spread 1, 60 seconds" q '. == [{"duration":60.0,"horizontal":false,"kind":"push","spread":1}]' \
  "$(sed -n 6p out)"
check "transition: qpdf --check" qpdf_ok trans.pdf
trans=$(qpdf --json trans.pdf 2>/dev/null | jq -c '[.. | objects | select(has("/Trans")) | ."/Trans" | {D: ."/D", S: ."/S"}] | unique')
check "transition: /Trans /D 60 /S /Push" test "$trans" = '[{"D":60,"S":"/Push"}]'

# A DTD declaring book, chapter and 9x: three elements, two tags, the
# root named book; a frame tagged chapter is the structure's element.
"$cli" run --sample --cmd frame.create='{"rect":[72,72,200,100],"content":"text","text":"Once upon a time"}' \
  --cmd xml.loadDtd='{"text":"<!ELEMENT book (chapter+)><!ELEMENT chapter (#PCDATA)><!ELEMENT 9x EMPTY>"}' \
  --cmd xml.tag='{"tag":"chapter","ids":["$0.id"]}' --cmd xml.tags --cmd xml.structure --export xml.pdf >out 2>err
status=$?
check "xml run: exit 0" test $status -eq 0
check "xml.loadDtd: three elements" grep -qx '{"elements":3}' out
check "xml.tags: book and chapter, root book" q '.root == "book" and ([.tags[].name] == ["book","chapter"]) and .dtd' \
  "$(grep '"tags"' out)"
check "xml.structure: the tagged frame" \
  q '.elements == [{"id":.elements[0].id,"kind":"text","tag":"chapter","text":"Once upon a time"}]' "$(grep '"elements":\[' out)"
"$cli" run --sample --cmd xml.tag='{"tag":"a b","ids":[25]}' --export bad.pdf >out 2>err
check "xml.tag: a name with a space is refused" grep -qF '`a b` isn'"'"'t a valid XML name' err

"$cli" run --sample --cmd hyperlink.create='{"ids":[25]}' --export bad.pdf >out 2>err
check "no destination: message" grep -qF 'invalid parameters for `hyperlink.create`: give `url`, `email` or `page`' err
check "no destination: no PDF" test ! -e bad.pdf
finish
