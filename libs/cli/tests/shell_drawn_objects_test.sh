#!/usr/bin/env bash
# Objects the program draws, end to end: QR codes of every kind exported to
# PDF and PNG decode with zbarimg to their exact payload; a formula's SVG
# passes xmllint and renders with rsvg-convert; a placed formula, a flex
# container and a live caption export to a PDF that qpdf accepts.
#   shell_drawn_objects_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

decodes_to() {  # FILE PAYLOAD
  [ "$(zbarimg --raw -q "$1" 2>/dev/null)" = "$2" ]
}

qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

# The code is its dark modules alone: on the cover's dark sky zbarimg needs
# the code's own square (cut out at 2× scale), quiet zone included. It sits
# below the issue line, whose rule would cross the quiet zone higher up.
"$cli" run --sample --cmd object.qrCode='{"content":"https://example.org","rect":[72,120,216,264]}' \
  --scale 2 --export page.png >out 2>err
check "qr png: exit 0" test $? -eq 0
check "qr png: result" grep -qF '"content":"https://example.org"' out
convert page.png -crop 288x288+144+240 code.png 2>/dev/null
check "qr png: zbarimg reads the address" decodes_to code.png "https://example.org"

n=0
while IFS='|' read -r params payload; do
  n=$((n + 1))
  # A paper-filled frame behind the code, as a page under a code would be.
  "$cli" run --sample --cmd frame.create='{"rect":[60,60,300,300]}' --cmd object.fill='{"swatch":"[Paper]"}' \
    --cmd object.qrCode="$params" --export "qr$n.pdf" >out 2>err
  check "qr $n: exit 0" test $? -eq 0
  check "qr $n: qpdf --check" qpdf_ok "qr$n.pdf"
  pdftoppm -r 150 -f 1 -l 1 -png "qr$n.pdf" "qr$n" >/dev/null 2>&1
  check "qr $n: zbarimg reads $payload" decodes_to "$(ls qr$n-*1.png | head -1)" "$payload"
done <<'CASES'
{"type":"text","content":"  hello world  ","rect":[72,72,288,288]}|hello world
{"type":"sms","number":"+1 555 0100","message":"on my way","rect":[72,72,288,288]}|SMSTO:+1 555 0100:on my way
{"type":"email","to":"a;b@example.org","subject":"Hi: there","rect":[72,72,288,288]}|MATMSG:TO:a\;b@example.org;SUB:Hi\: there;BODY:;;
{"type":"vcard","name":"Doe, Jane","phone":"1","org":"  ","rect":[72,72,288,288]}|MECARD:N:Doe\, Jane;TEL:1;;
CASES

"$cli" run --sample --cmd object.qrCode='{"type":"URL","content":"x","rect":[0,0,9,9]}' --export bad.pdf >out 2>err
check "qr URL: refused" grep -qF 'unknown type `URL` (url, text, sms, email, vcard)' err
check "qr URL: no PDF" test ! -e bad.pdf

"$cli" run --sample --cmd math.svg='{"latex":"x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a} < \\text{a & b}"}' >out 2>err
check "math.svg: exit 0" test $? -eq 0
jq -r .svg out >formula.svg 2>/dev/null
check "math.svg: xmllint --noout" xmllint --noout formula.svg
check "math.svg: rsvg-convert renders" rsvg-convert -o formula.png formula.svg
check "math.svg: a PNG" test "$(identify -format %m formula.png 2>/dev/null)" = PNG
"$cli" run --sample --cmd math.svg='{"latex":"x","size":-3}' >out 2>err
check "math.svg size -3: refused" grep -qF '`size` must be more than 0' err

"$cli" run --sample --cmd math.insert='{"latex":"\\sum_{i=1}^n i^2","x":72,"y":72}' \
  --cmd frame.create='{"rect":[72,300,132,340]}' --cmd frame.create='{"rect":[200,300,260,340]}' \
  --cmd flex.add='{}' --cmd object.caption='{"text":"{label}","live":true}' \
  --cmd object.label='{"label":"flex row"}' --export objects.pdf >out 2>err
check "objects: exit 0" test $? -eq 0
check "objects: qpdf --check" qpdf_ok objects.pdf
check "objects: flex container made" grep -q '^{"id":[0-9]*}$' out
finish
