#!/usr/bin/env bash
# IDML files shaped as real ones were found written, opened with `run --in`
# and exported as PDF: pages that carry no bounds, notes anchored in the
# outside margin, a package cut short of its listed parts, pictures whose
# linked files are not there, pages with no geometry at all and a spread
# that counts pages it does not list.
#   shell_idml_real_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
data="$(cd "$(dirname "$0")/../../idml/tests/data" && pwd)"
cd "$work"
python3 "$data/idml_real_fixtures.py" .

# Words with their boxes and pages: "page word x0 y0 x1 y1" a line.
words() {
  pdftotext -bbox "$1" - 2>/dev/null | python3 -c '
import re, sys
page = 0
for line in sys.stdin:
    if "<page " in line:
        page += 1
    m = re.search(r"<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>", line)
    if m:
        print(page, m.group(5), *m.group(1, 2, 3, 4))'
}

for f in pages_without_bounds marginalia marginalia_across marginalia_margins truncated missing_link older_format counted_pages; do
  "$cli" run --in "$f.idml" --export "$f.pdf" >"$f.out" 2>"$f.err"
  check "$f: exported" test $? -eq 0
  words "$f.pdf" >"$f.words"
done

# Each page shows its own title near its top, and its red band: nothing of
# the upper half of a page is lost.
check "pages without bounds: each title on its page, near the top" python3 - <<'PY'
words = [l.split() for l in open("pages_without_bounds.words")]
at = {w[1]: (int(w[0]), float(w[3])) for w in words}
assert at.get("Leftmost", (0, 0))[0] == 1 and at["Leftmost"][1] < 60, at.get("Leftmost")
assert at.get("Rightmost", (0, 0))[0] == 2 and at["Rightmost"][1] < 60, at.get("Rightmost")
PY
pdftoppm -r 18 pages_without_bounds.pdf band >/dev/null 2>&1
check "pages without bounds: the red band tops both pages" python3 - <<'PY'
import glob
for name in sorted(glob.glob("band*.ppm")):
    data = open(name, "rb").read()
    parts = data.split(maxsplit=4)
    w = int(parts[1])
    px = parts[4]
    row = 3  # 3 px at 18 dpi: 12 pt below the page's top edge
    reds = sum(1 for x in range(w) if px[(row * w + x) * 3] > 200 and px[(row * w + x) * 3 + 1] < 80)
    assert reds > w * 0.8, (name, reds, w)
PY

# The notes sit in the outside margin beside the text: on the left page
# left of the text, on the right page right of it, never over a word, the
# left page's two alike wherever the authoring program laid them out.
check "marginalia: the notes beside the text, not over it" python3 - <<'PY'
words = [l.split() for l in open("marginalia.words")]
def box(w): return [float(v) for v in w[2:6]]
for page, note_word, outside in ((1, "Leftnote", "left"), (2, "Rightnote", "right")):
    note = [box(w) for w in words if int(w[0]) == page and w[1] == note_word]
    assert note, (page, "no note")
    body = [box(w) for w in words if int(w[0]) == page and w[1] not in (note_word, "words")]
    left, right = min(b[0] for b in body), max(b[2] for b in body)
    for n in note:
        if outside == "left":
            assert n[2] < left, (page, n, left)
        else:
            assert n[0] > right, (page, n, right)
assert len([w for w in words if w[1] == "Leftnote"]) == 2, "both notes of the left page"
PY

# Pages with neither bounds nor a transform lie side by side about the
# spine as their spreads' binding says: each shows its own body text and
# its side's footer from the parent, with its own page number.
check "older format: each page its own text and its parent's footer" python3 - <<'PY'
pages = {}
for w in (l.split() for l in open("older_format.words")):
    pages.setdefault(int(w[0]), []).append(w[1])
expected = {1: ["Firstpage", "words", "Rightfoot", "1"], 2: ["Secondpage", "words", "Leftfoot", "2"],
            3: ["Thirdpage", "words", "Rightfoot", "3"]}
assert pages == expected, pages
PY

# A spread that counts three pages and lists none has them, and its frame
# stands on the first.
check "counted pages: three pages, the text on the first" python3 - <<'PY'
words = [l.split() for l in open("counted_pages.words")]
assert [w[:2] for w in words] == [["1", "Counted"], ["1", "words"]], words
PY
check "counted pages: three pages exported" grep -q "wrote counted_pages.pdf (3 pages" counted_pages.err

# Notes of the "Marginalie" style in a frame across the spread: each goes by
# the page its anchor lands on, the left column's note in the left page's
# outside margin, the right column's in the right page's, and neither
# stands over a word of the text. The "Marginalnote" style's settings,
# written for a left-hand page, put its notes there too.
for f in marginalia_across marginalia_margins; do
check "$f: each note in its page's outside margin" python3 - "$f.words" <<'PY'
import sys
words = [l.split() for l in open(sys.argv[1])]
def box(w): return [float(v) for v in w[2:6]]
notes = {"Leftnote", "Rightnote", "words"}
for page, note_word, outside in ((1, "Leftnote", "left"), (2, "Rightnote", "right")):
    note = [box(w) for w in words if int(w[0]) == page and w[1] in notes]
    body = [box(w) for w in words if int(w[0]) == page and w[1] not in notes]
    assert note and body, (page, note, len(body))
    left, right = min(b[0] for b in body), max(b[2] for b in body)
    for n in note:
        assert (n[2] < left) if outside == "left" else (n[0] > right), (page, n, left, right)
    assert [w[1] for w in words if int(w[0]) == page and w[1] in notes][0] == note_word, page
PY
done

# A package cut short opens with what it holds and says what it lacks.
check "truncated: the missing parts are warned of" \
  test "$(grep -c 'listed in designmap.xml but missing from the package' truncated.err)" -eq 3
check "truncated: what is there is exported" grep -q Kept <(cut -d' ' -f2 truncated.words)

# Missing linked pictures are named on opening and marked in the PDF.
# Each is said once in the run: the export, which would say it in the same
# words, does not say it again.
for name in gone1 gone2; do
  check "missing link: $name named once, on opening" \
    test "$(grep -c "linked file \`/Volumes/Work/Links/$name.jpg\` not found; its frame shows a placeholder" missing_link.err)" -eq 1
done
"$cli" run --in missing_link.idml --export twice1.pdf --export twice2.pdf 2>twice.err >/dev/null
check "missing link: two exports, each link said once" test "$(grep -c 'gone1.jpg` not found' twice.err)" -eq 1
check "missing link: said before the export's report" \
  test "$(grep -n 'gone2.jpg' missing_link.err | cut -d: -f1)" -lt "$(grep -n '^wrote missing_link.pdf' missing_link.err | cut -d: -f1)"
pdftoppm -r 144 -gray missing_link.pdf gone >/dev/null 2>&1
check "missing link: a grey box with a cross where each picture was" python3 - <<'PY'
import glob
for name in sorted(glob.glob("gone*.pgm")):
    data = open(name, "rb").read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    px = parts[4]
    # The picture spans 300 pt from 196 pt down the page; a quarter of the
    # way down, the light grey fill and the two diagonals across it.
    y = (196 + 75) * 2
    row = px[y * w:(y + 1) * w]
    light = sum(1 for v in row if 215 <= v <= 240)
    dark = sum(1 for v in row if 120 <= v <= 180)
    assert light > 300 and dark >= 2, (name, light, dark)
PY
finish
