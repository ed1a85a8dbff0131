#!/usr/bin/env bash
# A portfolio of six 1024 x 768 pages made in French, exported from the
# desktop's File menu by real X input: the interactive PDF and both EPUBs,
# each file named in the save dialog with keys. The parent page holds
# "Page suivante" and "Page précédente" buttons, page 1 a text link to a
# web address and one to a mail address, page 2 an object of two states,
# page 3 a frame linked to page 5. Read back, each file holds what the
# command line's export of the same document holds: the PDF a link
# annotation for every button on every page it stands on and for the
# links (qpdf --json), the fixed-layout EPUB an <a> for each, the
# reflowable one its text links; both say the text is French; what a file
# cannot hold (the second state) is named in the status line.
#   interactive_exports_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export GSETTINGS_BACKEND=memory
# The save dialogs are the system's (zenity), answered with keys.
unset QUIREWRIGHT_NO_FILE_CHOOSER
in_language fr
launch portfolio

# --- the portfolio ---------------------------------------------------------------
app file.new '{"width": 1024, "height": 768, "pages": 6, "facingPages": false, "title": "Portfolio",
               "language": "French"}' >/dev/null
parent='{"kind": "parent", "index": 0}'
next=$(app frame.create "{\"spread\": $parent, \"rect\": [824, 690, 984, 730], \"content\": \"text\",
                          \"text\": \"Page suivante\"}" | jq -r .id)
back=$(app frame.create "{\"spread\": $parent, \"rect\": [40, 690, 200, 730], \"content\": \"text\",
                          \"text\": \"Page précédente\"}" | jq -r .id)
app button.set "{\"ids\": [$next], \"action\": \"nextPage\"}" >/dev/null
app button.set "{\"ids\": [$back], \"action\": \"previousPage\"}" >/dev/null
# Spread n (from 0) holds page n + 1, each at the spread's origin.
spread() { printf '{"kind": "doc", "index": %s}' "$1"; }
intro=$(app frame.create "{\"spread\": $(spread 0), \"rect\": [72, 72, 700, 200], \"content\": \"text\",
        \"text\": \"Voyez notre atelier en ligne ou écrivez-nous pour un rendez-vous.\"}" | jq -r .id)
story=$(app document.inspect | jq -r --argjson f "$intro" '[.spreads[0].items[] | select(.id == $f)][0].story')
text="Voyez notre atelier en ligne ou écrivez-nous pour un rendez-vous."
at() { python3 -c 'import sys; t=sys.argv[1].encode(); w=sys.argv[2].encode(); s=t.index(w); print(s, s+len(w))' "$text" "$1"; }
read -r a z < <(at "notre atelier")
app text.select "{\"story\": $story, \"anchor\": $a, \"focus\": $z}" >/dev/null
app hyperlink.create '{"url": "https://atelier.example.org/", "name": "Atelier"}' >/dev/null
read -r a z < <(at "écrivez-nous")
app text.select "{\"story\": $story, \"anchor\": $a, \"focus\": $z}" >/dev/null
app hyperlink.create '{"email": "atelier@example.org", "name": "Écrire"}' >/dev/null
closed=$(app frame.create "{\"spread\": $(spread 1), \"rect\": [72, 72, 472, 372], \"content\": \"text\",
         \"text\": \"Couvercle fermé\"}" | jq -r .id)
open=$(app frame.create "{\"spread\": $(spread 1), \"rect\": [72, 72, 472, 372], \"content\": \"text\",
       \"text\": \"Couvercle ouvert\"}" | jq -r .id)
app states.create "{\"ids\": [$closed, $open]}" >/dev/null
work=$(app frame.create "{\"spread\": $(spread 2), \"rect\": [72, 72, 472, 372], \"content\": \"text\",
       \"text\": \"Voir la série complète\"}" | jq -r .id)
app hyperlink.create "{\"page\": 5, \"ids\": [$work], \"name\": \"Série\"}" >/dev/null
app edit.deselectAll '{}' >/dev/null
# The command line's exports of the same document, to compare with.
app file.exportPdf "{\"path\": \"$t/work/cli.pdf\"}" >"$t/cli-pdf.json"
app file.exportEpub "{\"path\": \"$t/work/cli.epub\", \"cover\": true}" >"$t/cli-epub.json"
app file.exportFixedEpub "{\"path\": \"$t/work/cli-fixed.epub\"}" >"$t/cli-fixed.json"
ok "a portfolio of six pages with parent buttons, links and two states"

# --- exported from the File menu ---------------------------------------------------
# export ITEM FILE: the File menu's item clicked, then the save dialog's
# name field given the file's whole path with keys, and Enter; waits for
# the file.
export_from_menu() {
  key Escape
  click "menu:File"
  click "menu:File/$1"
  local dialog=
  for _ in $(seq 1 300); do
    dialog=$(xdotool search --sync --onlyvisible --class zenity 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "$1 opened no save dialog"
  sleep 1
  # GTK takes only keys the server sends to its focused window.
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 30 -- "$t/work/$2"
  sleep 0.5
  import -window root "$out/save-dialog-$2.png"
  xdotool key Return
  for _ in $(seq 1 600); do
    [ -s "$t/work/$2" ] && break
    sleep 0.1
  done
  [ -s "$t/work/$2" ] || fail "$1 wrote no $2"
  sleep 1
  app --method ui.inspect >"$t/after-$2.json"
  jq -r '.widgetValues.status_message // ""' "$t/after-$2.json" >"$t/status-$2.txt"
}
export_from_menu "Export PDF (Interactive)…" desk.pdf
shot pdf-exported
export_from_menu "Export EPUB…" desk.epub
export_from_menu "Export EPUB (Fixed Rodove)…" desk-fixed.epub
shot epubs-exported
ok "the interactive PDF and both EPUBs exported from the File menu"

# --- read back --------------------------------------------------------------------
# links PDF: each page's link annotations, "page: target page or address".
links() {
  qpdf --json "$1" | python3 -c '
import json, sys
d = json.load(sys.stdin)
objs = d.get("qpdf", [{}, {}])[1] if "qpdf" in d else d["objects"]
def get(ref):
    return objs.get("obj:" + ref, objs.get(ref, {})).get("value", objs.get(ref))
pages = [p["object"] for p in d["pages"]]
for n, ref in enumerate(pages, 1):
    page = get(ref)
    for a in page.get("/Annots", []):
        ann = get(a) if isinstance(a, str) else a
        if ann.get("/Subtype") != "/Link": continue
        act = ann.get("/A", {})
        if isinstance(act, str): act = get(act)
        if "/URI" in act: print(n, act["/URI"][2:] if act["/URI"].startswith("u:") else act["/URI"])
        dest = ann.get("/Dest") or act.get("/D")
        if dest: print(n, "page", pages.index(dest[0]) + 1)
' | LC_ALL=C sort
}
links "$t/work/desk.pdf" >"$t/desk-links.txt"
links "$t/work/cli.pdf" >"$t/cli-links.txt"
expected="1 mailto:atelier@example.org
1 https://atelier.example.org/
1 page 2
2 page 1
2 page 3
3 page 2
3 page 4
3 page 5
4 page 3
4 page 5
5 page 4
5 page 6
6 page 5"
[ "$(cat "$t/desk-links.txt")" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "the desktop's PDF links: $(cat "$t/desk-links.txt")"
cmp -s "$t/desk-links.txt" "$t/cli-links.txt" || fail "the command line's PDF links differ: $(cat "$t/cli-links.txt")"
for f in desk.pdf desk.epub desk-fixed.epub; do
  grep -qF "$f: " "$t/status-$f.txt" && grep -qF "object states" "$t/status-$f.txt" ||
    fail "the status line after $f names no state: $(cat "$t/status-$f.txt")"
done
jq -e '.warnings | map(select(startswith("object states"))) | length == 1' "$t/cli-pdf.json" >/dev/null ||
  fail "the command line's PDF warnings: $(jq -c .warnings "$t/cli-pdf.json")"
ok "the PDF: a button link on every page it stands on, the text links and the page link, as from the command line"

for f in desk-fixed cli-fixed; do
  for n in 1 2 3 4 5 6; do
    unzip -p "$t/work/$f.epub" "OEBPS/page$n.xhtml" | grep -ao '<a href="[^"]*"' | sed "s/^/$n /"
  done >"$t/$f-links.txt"
  unzip -p "$t/work/$f.epub" OEBPS/page1.xhtml | grep -q 'xml:lang="fr" lang="fr"' || fail "$f: page 1 is not French"
  unzip -p "$t/work/$f.epub" OEBPS/content.opf | grep -q '<dc:language>fr</dc:language>' || fail "$f: the book is not French"
done
fixed_expected='1 <a href="https://atelier.example.org/"
1 <a href="mailto:atelier@example.org"
1 <a href="page2.xhtml"
2 <a href="page3.xhtml"
2 <a href="page1.xhtml"
3 <a href="page5.xhtml"
3 <a href="page4.xhtml"
3 <a href="page2.xhtml"
4 <a href="page5.xhtml"
4 <a href="page3.xhtml"
5 <a href="page6.xhtml"
5 <a href="page4.xhtml"
6 <a href="page5.xhtml"'
[ "$(sort "$t/desk-fixed-links.txt")" = "$(sort <<<"$fixed_expected")" ] ||
  fail "the desktop's fixed-layout links: $(cat "$t/desk-fixed-links.txt")"
cmp -s "$t/desk-fixed-links.txt" "$t/cli-fixed-links.txt" || fail "the command line's fixed-layout links differ"
unzip -p "$t/work/desk-fixed.epub" OEBPS/page1.xhtml | grep -q 'Page suivante' || fail "page 1's text layer lacks the parent's button"
for f in desk cli; do
  unzip -p "$t/work/$f.epub" OEBPS/content.xhtml >"$t/$f-content.xhtml"
  grep -q '<a href="https://atelier.example.org/">notre atelier</a>' "$t/$f-content.xhtml" || fail "$f.epub: no web link"
  grep -q '<a href="mailto:atelier@example.org">écrivez-nous</a>' "$t/$f-content.xhtml" || fail "$f.epub: no mail link"
  grep -q 'lang="fr"' "$t/$f-content.xhtml" || fail "$f.epub: the chapter is not French"
  unzip -p "$t/work/$f.epub" OEBPS/content.opf | grep -q '<dc:language>fr</dc:language>' || fail "$f.epub: not French"
done
ok "the EPUBs: the fixed layout's links on every page, the reflowable one's text links, French, as from the command line"
jar=/usr/share/java/epubcheck.jar
if [ -f "$jar" ] && command -v java >/dev/null; then
  for f in desk desk-fixed; do
    java -jar "$jar" "$t/work/$f.epub" >"$t/check.txt" 2>&1 || { cat "$t/check.txt" >&2; fail "epubcheck refuses $f.epub"; }
    grep -q "No errors or warnings detected" "$t/check.txt" || { cat "$t/check.txt" >&2; fail "epubcheck warns of $f.epub"; }
  done
  ok "epubcheck: no errors or warnings in either EPUB"
fi
for f in desk.pdf desk.epub desk-fixed.epub; do echo "status after $f: $(cat "$t/status-$f.txt")"; done
quit
