#!/usr/bin/env bash
# What a new user meets first, as a shell sees it: every sub-command's own
# --help, one set of web addresses wherever they are shown, export names
# whose ending nothing exports, parameters a command does not list (run,
# script and the MCP server's execute), a package whose document.json is
# damaged or cut short, and a file that is not a PDF given to validate-pdf.
#   shell_first_use_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"
q() { jq -e "$1" "$2" >/dev/null 2>&1; }
absent() { test ! -e "$1"; }
no_match() { ! grep -q "$@"; }

# ---- help ----

for sub in run script app mcp commands describe perf bench validate-pdf; do
  for flag in --help -h; do
    "$cli" "$sub" "$flag" </dev/null >out 2>err
    status=$?
    check "$sub $flag: exit 0" test $status -eq 0
    check "$sub $flag: its own usage first" test "$(head -1 out | cut -d' ' -f1-3)" = "usage: omlayout-cli $sub"
    check "$sub $flag: nothing on stderr" test ! -s err
  done
done
"$cli" run --help >run_help
check "run --help: points to the script format" grep -q 'omlayout-cli script --help' run_help
check "run --help: does not repeat it" no_match 'Script text, one step per line' run_help
check "run --help: names the endings it exports" grep -q '\.quirewright (a save), .png, .jpg or .jpeg' run_help
"$cli" script --help >script_help
check "script --help: the script format" grep -q '^Script text, one step per line:' script_help
"$cli" --help >help
check "--help: names the sub-commands' own help" grep -q 'omlayout-cli SUB-COMMAND --help' help
# Help after an option that takes a value is that value.
"$cli" run --in --help >out 2>err
check "run --in --help: the file to open, exit 1" test $? -eq 1 -a ! -s out
"$cli" app --method --help 7 >out 2>err
check "app --method --help: a request, not the usage" test $? -eq 1 -a ! -s out

# ---- one set of web addresses ----

"$cli" links >links.txt
"$cli" --version >version.txt
"$cli" run --cmd app.links >app_links.json
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}' |
  "$cli" mcp 2>/dev/null >mcp.json
link() { awk -v label="$1" 'index($0, label) == 1 { print $NF }' links.txt; }
check "links: five lines" test "$(wc -l <links.txt)" -eq 5
for pair in "discord:Discord" "website:Website" "appPage:App page" "github:GitHub" "issues:Issues"; do
  key=${pair%%:*}
  check "app.links $key is the links line" test "$(jq -r ".$key" app_links.json)" = "$(link "${pair#*:}")"
done
check "--version names the app page" test "$(sed -n 2p version.txt)" = "$(link 'App page')"
community="Community: $(link Discord)  ·  $(link 'App page')  ·  $(link 'App page')"
check "--help's community line" test "$(tail -1 help)" = "$community"
check "mcp: the website is the app page" test "$(jq -r '.result.serverInfo.websiteUrl' mcp.json)" = "$(link 'App page')"
instructions=$(jq -r '.result.instructions' mcp.json)
check "mcp: the instructions' links" grep -qF "Community: $(link Discord) (Discord), $(link 'App page') (app page)" <<<"$instructions"

# ---- export names ----

"$cli" run --sample --export first.pdf --export out.pfd >out 2>err
status=$?
check "run .pfd: exit 1" test $status -eq 1
check "run .pfd: names the endings known" test "$(cat err)" = \
  'omlayout-cli: out.pfd: can'"'"'t export files ending in `.pfd` (the endings known: .pdf, .epub, .pptx, .html, .idml, .quirewright, .png, .jpg, .jpeg)'
check "run .pfd: nothing written under that name" absent out.pfd
check "run .pfd: nor the export before it" absent first.pdf
"$cli" run --sample --export out.PDF --export page >out 2>err
check "run: .PDF and a name without an ending still export" test $? -eq 0 -a -s out.PDF -a -s page
check "run: .PDF is a PDF" test "$(head -c 5 out.PDF)" = "%PDF-"
: | "$cli" script --sample --export good.pdf --export out.tiff >out 2>err
status=$?
check "script .tiff: exit 1, no report" test $status -eq 1 -a ! -s out
check "script .tiff: the error" grep -q '^omlayout-cli: out.tiff: can.t export files ending in `.tiff`' err
check "script .tiff: nothing written" absent good.pdf

# ---- parameters a command does not take ----

refusal='invalid parameters for `file.exportPdf`: unknown parameter `standart`'
"$cli" run --sample --cmd 'file.exportPdf={"path":"t.pdf","standart":"x4"}' >out 2>err
status=$?
check "run --cmd: refused" test $status -ne 0
check "run --cmd: the key named" grep -qF "$refusal" err
check "run --cmd: nothing written" absent t.pdf
"$cli" run --sample --cmd 'file.exportPdf={"path":"t.pdf","standard":"x4","pages":"1"}' \
  --cmd 'frame.create={"rect":[72,72,200,200],"content":"text","text":"Hi"}' >out 2>err
check "run --cmd: listed names, no refusal" no_match 'unknown parameter' err
check "run --cmd: listed names, the PDF written" test -s t.pdf
"$cli" run --sample --pdf-options '{"standart":"x4"}' --export p.pdf >out 2>err
check "run --pdf-options: the key named" grep -qF 'unknown parameter `standart`' err
check "run --pdf-options: nothing written" absent p.pdf
"$cli" run --sample --pdf-options '{"advanceSeconds":1e40}' --export d.pdf >out 2>err
check "run --pdf-options: a page shown past an hour refused" grep -qF '`advanceSeconds` must be from 0 to 3600 s' err
check "run --pdf-options: no PDF with a 44-digit /Dur" absent d.pdf
printf '%s\n' '# one step' 'file.exportPdf {"path":"s.pdf","standart":"x4"}' | "$cli" script --sample >out 2>err
status=$?
check "script: refused" test $status -ne 0
check "script: the key named" grep -qF 'unknown parameter `standart`' err
check "script: nothing written" absent s.pdf
printf '%s\n' \
  '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}' \
  '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"execute","arguments":{"command":"file.exportPdf","params":{"path":"m.pdf","standart":"x4"}}}}' \
  '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"execute","arguments":{"command":"file.exportPdf","params":{"path":"m.pdf","standard":"x4"}}}}' \
  | "$cli" mcp --sample 2>/dev/null >mcp_calls.json
jq -s '.[] | select(.id == 2)' mcp_calls.json >call2.json
jq -s '.[] | select(.id == 3)' mcp_calls.json >call3.json
check "mcp execute: the key refused by name" \
  q '.result.isError == true and (.result.content[0].text | contains("unknown parameter `standart`"))' call2.json
check "mcp execute: listed names taken" q '.result.isError == false and (.result.content[0].text | fromjson | .path == "m.pdf")' call3.json

# ---- damaged packages ----

"$cli" run --sample --export s.quirewright >out 2>err
/usr/bin/python3 - <<'PY'
import struct, zipfile
# document.json stored, then one letter of it changed in the file itself, so
# that its bytes no longer match the checksum the headers give.
with zipfile.ZipFile("s.quirewright") as source, zipfile.ZipFile("damaged.quirewright", "w") as out:
    for info in source.infolist():
        data = source.read(info)
        if info.filename == "document.json":
            info.compress_type = zipfile.ZIP_STORED
        out.writestr(info, data)
raw = bytearray(open("damaged.quirewright", "rb").read())
entry = zipfile.ZipFile("damaged.quirewright").getinfo("document.json")
name_len, extra_len = struct.unpack("<HH", raw[entry.header_offset + 26:entry.header_offset + 30])
start = entry.header_offset + 30 + name_len + extra_len
at = raw.index(b"Quarterly", start)
raw[at + 8:at + 9] = b"x"
open("damaged.quirewright", "wb").write(raw)
PY
check "fixture: the damaged package" test -s damaged.quirewright
"$cli" run --in damaged.quirewright --export never.pdf >out 2>err
status=$?
check "damaged document.json: exit 1" test $status -eq 1
check "damaged document.json: named and how" grep -q 'document.json is damaged: its checksum does not match its contents' err
check "damaged document.json: not called missing" no_match 'missing document.json' err
check "damaged document.json: nothing exported" absent never.pdf
head -c 4000 s.quirewright >cut.quirewright
"$cli" run --in cut.quirewright >out 2>err
check "cut short: exit 1" test $? -eq 1
check "cut short: invalid Zip archive" grep -q 'invalid Zip archive' err

# ---- the sample's tables and decks ----

# Words placed by pdftotext: the first cell of the swatch table starts at
# the cell's inset (42 + 6), not 12 pt further in; "Backgrounds," keeps its
# own width instead of being spread over the column; the deck starts at
# its frame's edge (42).
"$cli" run --sample --export sample.pdf >/dev/null 2>&1
pdftotext -bbox sample.pdf bbox.html
word_box() {  # word_box PAGE WORD: xMin and width of the word's first use on the page
  /usr/bin/python3 - "$1" "$2" <<'PY'
import re, sys
page = re.findall(r"<page .*?</page>", open("bbox.html").read(), re.S)[int(sys.argv[1]) - 1]
for x0, x1, text in re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', page):
    if text == sys.argv[2]:
        print(round(float(x0), 1), round(float(x1) - float(x0), 1))
        break
PY
}
read -r swatch_x _ <<<"$(word_box 4 SWATCH)"
read -r _ backgrounds_w <<<"$(word_box 4 Backgrounds,)"
read -r deck_x _ <<<"$(word_box 2 A)"
check "sample: the table's first cell starts at its inset" test "$swatch_x" = 48.0
check "sample: a cell's word keeps its width" python3 -c "import sys; sys.exit(not float('$backgrounds_w') < 55)"
check "sample: the deck starts at its frame's edge" test "$deck_x" = 42.0
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
check "sample: qpdf --check" qpdf_ok sample.pdf

# ---- validate-pdf on a file that is not a PDF ----

printf 'Dear reader,\n' >letter.pdf
"$cli" validate-pdf letter.pdf >out 2>err
status=$?
check "validate-pdf letter: exit 1" test $status -eq 1
check "validate-pdf letter: not a PDF" test "$(cat err)" = "omlayout-cli: letter.pdf failed PDF/X-4 validation"
check "validate-pdf letter: one finding in the verdict" \
  q '.valid == false and .issues == ["not a PDF file (no %PDF- header in its first 1024 bytes)"]' out
"$cli" run --sample --export p.pdf >/dev/null 2>&1
"$cli" validate-pdf p.pdf >out 2>err
check "validate-pdf a PDF: judged by its rules" q '.valid == false and (.issues | length) > 0' out
check "validate-pdf a PDF: the rules' failure" grep -q 'failed PDF/X-4 validation' err
finish
