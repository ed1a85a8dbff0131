#!/usr/bin/env bash
# The style, swatch and colour commands end to end: a text frame given a
# paragraph style whose text colour is a new swatch, checked with qpdf,
# pdftotext and the page's content stream; swatches saved to an .ase file
# read back by an independent decoder (ase-utils) and by swatch.load; and
# styles, swatches and definitions kept by saving and reopening.
#   shell_style_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
here=$(cd "$(dirname "$0")" && pwd)
cd "$work"
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }

"$cli" run --cmd frame.create='{"rect":[72,72,400,200],"content":"text","text":"Hello"}' \
  --cmd swatch.create='{"name":"Brand","color":"#336699"}' \
  --cmd style.paragraph.create='{"name":"Body","chars":{"fill":"Brand"}}' \
  --cmd style.paragraph.apply='{"name":"Body"}' --export out.pdf >out 2>err
status=$?
check "styled frame: exit 0" test $status -eq 0
check "styled frame: swatch result" grep -qx '{"name":"Brand"}' out
check "styled frame: style result" grep -qx '{"name":"Body"}' out
check "styled frame: qpdf --check" qpdf_ok out.pdf
check "styled frame: text" grep -qx Hello <(pdftotext out.pdf - 2>/dev/null)
# The text is painted in #336699: 0.2 0.4 0.6 as the fill colour.
qpdf --qdf --object-streams=disable out.pdf plain.pdf >/dev/null 2>&1
check "styled frame: text in the swatch colour" grep -aqE '^0\.2 0\.4 0\.6 (rg|scn|sc)$' plain.pdf

# A style based on itself is refused and nothing is exported.
"$cli" run --sample --cmd style.character.create='{"name":"A"}' \
  --cmd style.character.edit='{"name":"A","basedOn":"A"}' --export bad.pdf >out 2>err
check "cycle: refused" grep -qF 'invalid parameters for `style.character.edit`: based-on would create a cycle' err
check "cycle: no PDF" test ! -e bad.pdf

"$cli" run --sample --cmd swatch.create='{"name":"Brand","color":"#336699"}' \
  --cmd swatch.create='{"name":"Ink","color":{"c":10,"m":20,"y":30,"k":40},"spot":true}' \
  --cmd swatch.create='{"name":"Grey","color":{"model":"gray","k":0.75}}' \
  --cmd swatch.newColorGroup='{"name":"Corporate","swatches":["Brand"]}' \
  --cmd style.character.create='{"name":"Em","chars":{"fill":"Brand"}}' \
  --cmd style.exportTag='{"style":"Em","character":true,"tag":"em"}' \
  --cmd strokeStyle.new='{"name":"Rails","bands":[[0,0.3],[0.6,0.4]]}' \
  --cmd list.define='{"name":"Steps","continueAcrossStories":false}' \
  --cmd style.compositeFont.set='{"name":"Mixed","entries":[{"family":"DejaVu Sans"}]}' \
  --cmd ink.options='{"ink":"Ink","toProcess":true}' \
  --cmd swatch.save='{"path":"brand.ase","names":["Brand","Ink","Grey"]}' \
  --cmd file.saveAs='{"path":"doc.qwd"}' >out 2>err
status=$?
check "swatch file: exit 0" test $status -eq 0
check "swatch file: written" grep -qE '^\{"bytes":[0-9]+,"path":"brand.ase"\}$' out

if command -v node >/dev/null && [ -d "$here/ase/node_modules/ase-utils" ]; then
  node "$here/ase/decode.js" brand.ase >decoded 2>&1
  check "ase-utils: Brand" grep -qx '{"name":"Brand","model":"RGB","color":\[0.2,0.4,0.6\],"type":"normal"}' decoded
  check "ase-utils: Ink" grep -qx '{"name":"Ink","model":"CMYK","color":\[0.1,0.2,0.3,0.4\],"type":"spot"}' decoded
  check "ase-utils: Grey" grep -qx '{"name":"Grey","model":"Gray","color":\[0.25\],"type":"normal"}' decoded
  check "ase-utils: three colours" test "$(wc -l <decoded)" -eq 3
else
  echo "skip ase-utils: Node.js or its package is missing (run: cd $here/ase && npm ci)"
fi

b64=$(base64 -w0 brand.ase)
"$cli" run --sample --cmd swatch.load="{\"base64\":\"$b64\"}" --cmd swatch.load="{\"path\":\"brand.ase\",\"replace\":true}" \
  >out 2>err
check "swatch load: added into the sample" grep -qx '{"added":3,"replaced":0}' out
check "swatch load: replaced again" grep -qx '{"added":0,"replaced":3}' out

"$cli" run --in doc.qwd --cmd style.list --cmd strokeStyle.list --cmd style.compositeFont.list --cmd ink.list \
  --cmd list.define='{"name":"Steps"}' --cmd style.exportTag='{"style":"Em","character":true}' \
  --cmd swatch.save='{"names":["Brand","Ink","Grey"]}' >out 2>err
check "reopened: list" grep -qx '{"lists":\[{"continueAcrossStories":false,"name":"Steps"}\]}' out
check "reopened: export tag" grep -qx '{"class":"","tag":"em"}' out
check "reopened: the same swatches" grep -qx "{\"base64\":\"$b64\"}" out
"$cli" run --in doc.qwd --cmd swatch.newColorGroup='{"name":"Corporate"}' >out 2>err
check "reopened: colour group" grep -qF 'a group named `Corporate` exists' err
"$cli" run --in doc.qwd --cmd style.list --cmd strokeStyle.list --cmd style.compositeFont.list --cmd ink.list \
  --cmd swatch.delete='{"name":"[Black]"}' >out 2>err
check "reopened: character style" grep -qF '"Em"],"object"' out
check "reopened: stroke style" grep -qx '\[{"kind":{"bands":\[\[0.0,0.3\],\[0.6,0.4\]\],"kind":"stripes"},"name":"Rails"}\]' out
check "reopened: composite font" grep -q '"name":"Mixed"' out
check "reopened: ink to process" grep -qx '{"allToProcess":false,"inks":\[{"alias":null,"name":"Ink","process":true}\]}' out
check "reopened: special swatch kept" grep -qF 'special swatches can'"'"'t be deleted' err
finish
