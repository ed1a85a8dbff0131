#!/usr/bin/env bash
# IDML files that show one layout fault each of real files, opened with
# `run --in` and exported as PDF: an anchored picture with its caption,
# numbering set by a based-on style, cross-references to numbered headings,
# words of two sizes and a text stroke under a root style, a figure whose
# wrap pushes the text after its anchor aside, figures whose wraps push
# another frame's text aside, captions too tall for their
# frames in a substitute face, paragraph rules, fonts that are not
# installed, effects, text beside a wrapped picture, a picture with no
# frame, text frames anchored on their own, a custom position from an
# object style, numbered captions smaller than their style, a label with a
# character style of its own, an empty paragraph larger than its neighbours and a style naming a font no text
# uses. Each is exported as IDML and opened again, and must compose the
# same (every word within 0.01 pt).
#   shell_idml_layout_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
data="$(cd "$(dirname "$0")/../../idml/tests/data" && pwd)"
cd "$work"
python3 "$data/idml_layout_fixtures.py" .
qpdf_ok() { qpdf --check "$1" >/dev/null 2>&1; }
text_of() { pdftotext -layout "$1" - 2>/dev/null; }

# Words with their boxes: "word x0 y0 x1 y1" a line, in reading order.
words() {
  pdftotext -bbox "$1" - 2>/dev/null | python3 -c '
import re, sys
for m in re.finditer(r"<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>", sys.stdin.read()):
    print(m.group(5), *m.group(1, 2, 3, 4))'
}
same_words() {
  python3 - "$1" "$2" <<'PY'
import sys
a = [l.split() for l in open(sys.argv[1])]
b = [l.split() for l in open(sys.argv[2])]
if len(a) != len(b) or not a:
    sys.exit(f"{len(a)} words against {len(b)}")
for x, y in zip(a, b):
    if x[0] != y[0] or any(abs(float(p) - float(q)) > 0.01 for p, q in zip(x[1:], y[1:])):
        sys.exit(f"{x} against {y}")
PY
}

for f in anchored_group anchored_custom numbering rules fonts effects text_path wrap_justified spread_image \
         anchored_frames anchored_style anchored_wrap anchored_wrap_style anchored_wrap_across drop_cap drop_cap_ink xrefs caption_fit mixed_sizes text_stroke caption_numbering caption_label_style empty_paragraph unused_font; do
  "$cli" run --in "$f.idml" --export "$f.pdf" --export "$f.again.idml" >"$f.out" 2>"$f.err"
  check "$f: exported" test $? -eq 0
  check "$f: qpdf --check" qpdf_ok "$f.pdf"
  "$cli" run --in "$f.again.idml" --export "$f.again.pdf" >/dev/null 2>&1
  words "$f.pdf" >"$f.words"
  words "$f.again.pdf" >"$f.again.words"
  if [ -s "$f.words" ]; then
    check "$f: our IDML opens to the same composition" same_words "$f.words" "$f.again.words"
  fi
done

check "anchored group: the caption is printed" grep -q 'Figure 1 Coffee grinder' <(text_of anchored_group.pdf)
check "anchored group: the picture is printed" \
  test "$(pdfimages -list anchored_group.pdf 2>/dev/null | awk 'NR>2 && $4==4 && $5==4' | wc -l)" -ge 1
check "anchored group: the caption stays through our IDML" grep -q 'Figure 1 Coffee grinder' <(text_of anchored_group.again.pdf)
check "anchored group: the caption stands below the text before it" python3 - <<'PY'
words = [l.split() for l in open("anchored_group.words")]
before = next(w for w in words if w[0] == "Before")
figure = next(w for w in words if w[0] == "Figure")
after = next(w for w in words if w[0] == "After")
assert float(before[4]) < float(figure[2]) < float(after[2]), (before, figure, after)
PY

check "numbering: first-level headings" grep -Eq '^ *1 Getting Started' <(text_of numbering.pdf)
check "numbering: second-level numbers read the first level" grep -q '1\.2 Power On/Off' <(text_of numbering.pdf)
check "numbering: a new first level starts the second again" grep -q '2\.1 Cleaning' <(text_of numbering.pdf)
check "numbering: kept through our IDML" grep -q '1\.2 Power On/Off' <(text_of numbering.again.pdf)

# The rule fixture drawn at 72 dpi: red pixels above the heading and blue
# ones below it.
pdftoppm -r 72 -f 1 -l 1 rules.pdf rules >/dev/null 2>&1
for png in rules*.ppm; do mv "$png" rules.ppm; done
check "rules: the rules are drawn" python3 - <<'PY'
data = open("rules.ppm", "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
def rows(test):
    return sorted({i // (3 * w) for i in range(0, len(pixels), 3) if test(*pixels[i:i + 3])})
red = rows(lambda r, g, b: r > 200 and g < 80 and b < 80)
blue = rows(lambda r, g, b: b > 150 and r < 80)
assert red and blue and red[-1] < blue[0], (red[:3], blue[:3])
assert 2 <= len(red) <= 6 and 2 <= len(blue) <= 5, (len(red), len(blue))
PY

"$cli" run --in fonts.idml --cmd preflight.run='{}' --export fonts2.pdf >preflight.json 2>fonts2.err
for family in "Imaginary Serif Pro" "Absent Condensed" "Nowhere Slab"; do
  check "fonts: preflight names $family" grep -q "Missing font: $family" preflight.json
  check "fonts: the export warns of $family" grep -q "$family" fonts2.err
done
check "fonts: an installed family is not reported" bash -c '! grep -q "Source Serif 4" preflight.json'

"$cli" run --in effects.idml --export effects.quirewright >/dev/null 2>&1
"$cli" run --in effects.again.idml --export effects.again.quirewright >/dev/null 2>&1
check "effects: kept through our IDML" python3 - <<'PY'
import json, zipfile
def effects(name):
    d = json.loads(zipfile.ZipFile(name).read("document.json"))
    return [item["effects"] for spread in d["spreads"] for item in spread["items"]]
a, b = effects("effects.quirewright"), effects("effects.again.quirewright")
assert len(a) == 6 and a == b, (a, b)
on = sorted(k for e in a for k, v in e.items() if isinstance(v, dict) and v.get("on"))
assert on == ["bevel", "gradientFeather", "innerGlow", "innerShadow", "outerGlow", "satin"], on
PY
check "effects: every effect is read, none reported as left out" bash -c '! grep -qi "not drawn\|not imported" effects.err'
# The gradient feather is drawn as a soft mask; the others as pictures, the
# outer glow alone under its object, which the PDF draws itself.
check "effects: drawn as pictures, and said so" grep -q '4 object(s) with soft effects' effects.err
check "effects: a glow alone drawn under its object, and said so" \
  grep -q '1 drop shadow(s) and outer glow(s) exported as images under their objects' effects.err

# Justified text beside the wrapped picture ends at the frame's right edge.
check "wrap: lines beside the picture are justified to the narrowed width" python3 - <<'PY'
words = [l.split() for l in open("wrap_justified.words")]
lines = {}
for w in words:
    lines.setdefault(round(float(w[4]), 1), []).append(w)
beside = [ws for y, ws in sorted(lines.items()) if float(ws[0][1]) > 250 and y < 200]
assert beside, "no lines beside the picture"
for ws in beside:
    right = max(float(w[3]) for w in ws)
    assert abs(right - 540) < 1.5, (ws[0][0], right)
PY

# Text on a path is drawn as glyph outlines along the curve.
pdftoppm -r 36 -gray -f 1 -l 1 text_path.pdf path >/dev/null 2>&1
for pgm in path*.pgm; do mv "$pgm" path.pgm; done
check "text on a path: drawn along the curve" python3 - <<'PY'
data = open("path.pgm", "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
dark = [i % w for i, v in enumerate(parts[4]) if v < 128]
assert len(dark) > 50 and max(dark) - min(dark) > w / 5, (len(dark), max(dark) - min(dark))
PY

# Text frames anchored in the text on their own, inline, custom-positioned
# and in a table cell, are printed with their stories, also through our
# IDML; the custom one's top-right corner is on the text frame's right
# edge, 6 pt below its anchor's baseline.
for words in "Inline frame words" "Custom frame words" "Cell frame words"; do
  check "anchored frames: '$words' printed" grep -q "$words" <(text_of anchored_frames.pdf)
  check "anchored frames: '$words' kept through our IDML" grep -q "$words" <(text_of anchored_frames.again.pdf)
done
check "anchored frames: no warnings" bash -c "! grep -qi warning anchored_frames.err"
check "anchored frames: the custom frame hangs from the frame's right edge" python3 - <<'PY'
words = [l.split() for l in open("anchored_frames.words")]
side = next(w for w in words if w[0] == "Side")
custom = next(w for w in words if w[0] == "Custom")
inline = next(w for w in words if w[0] == "Inline")
after = next(w for w in words if w[0] == "After")
assert 540 - 120 - 0.5 <= float(custom[1]) < 540 - 60, custom
assert float(custom[2]) > float(side[4]), (side, custom)
# The inline frame stands in its line, after the text before it.
assert float(inline[2]) < float(after[4]) and float(inline[1]) > 72 + 40, (inline, after)
PY

# The rectangle's style puts it 10 pt right of and 20 pt below the page's
# corner; the item's own setting gives only the offsets.
check "anchored style: the object style's custom position is used" python3 - <<'PY'
import glob, subprocess
from pixels import read_ppm
for name in ("anchored_style.pdf", "anchored_style.again.pdf"):
    subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", name, "style"], check=True)
    w, h, px = read_ppm(sorted(glob.glob("style*.ppm"))[-1])
    blue = [(i % w, i // w) for i, (r, g, b) in enumerate(px) if b > 150 and r < 80]
    xs, ys = [p[0] for p in blue], [p[1] for p in blue]
    assert blue and abs(min(xs) - 10) <= 1 and abs(max(xs) - 49) <= 1 and abs(min(ys) - 20) <= 1, (name, min(xs), max(xs), min(ys))
PY

# The six-line drop cap is drawn whole in the page image too, whose tiles
# each draw the lines they reach: its bottom, beside the fourth to sixth
# lines, is as dark there as in the PDF.
"$cli" run --in drop_cap.idml --export drop_cap.png >/dev/null 2>&1
pdftoppm -r 72 -f 1 -l 1 drop_cap.pdf drop_cap_pdf >/dev/null 2>&1
for ppm in drop_cap_pdf*.ppm; do mv "$ppm" drop_cap_pdf.ppm; done
check "drop cap: drawn whole in the page image" python3 - <<'PY'
from pixels import read_png, read_ppm
w, h, png = read_png("drop_cap.png")
pw, ph, pdf = read_ppm("drop_cap_pdf.ppm")
def dark_png(x, y): return png[y * w + x][0] < 128
def dark_pdf(x, y): return pdf[y * pw + x][0] < 128
box = [(x, y) for y in range(125, 155) for x in range(68, 114)]
a, b = sum(dark_png(*p) for p in box), sum(dark_pdf(*p) for p in box)
assert b > 100 and abs(a - b) < b / 5, (a, b)
PY

# A figure anchored at a custom place below its anchor line, with a
# jump-object wrap set on it or given by its object style: the lines after
# the anchor line, the heading among them, stand below the figure and its
# 6-pt offset, none over it.
for f in anchored_wrap anchored_wrap_style; do
  check "$f: the text jumps below the figure" python3 - "$f" <<'PY'
import glob, subprocess, sys
from pixels import read_ppm
name = sys.argv[1]
subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", name + ".pdf", name + "_fig"], check=True)
w, h, px = read_ppm(sorted(glob.glob(name + "_fig*.ppm"))[-1])
blue = [i // w for i, (r, g, b) in enumerate(px) if b > 150 and r < 80]
top, bottom = min(blue), max(blue) + 1
words = [l.split() for l in open(name + ".words")]
over = [x for x in words if float(x[4]) > top and float(x[2]) < bottom]
assert not over, (top, bottom, over[:3])
heading = next(x for x in words if x[0] == "Rules")
assert float(heading[2]) >= bottom + 6 - 0.5, (bottom, heading)
first = next(x for x in words if x[0] == "Anchor")
assert float(first[4]) <= top, (top, first)
PY
done
# The tint box's style makes it multiply: the PDF blends it so.
check "anchored wrap style: the style's blending mode is drawn" grep -aq "/BM */Multiply" <(qpdf --qdf --object-streams=disable anchored_wrap_style.pdf -)

# The six-line drop cap measured in the PDF: the red letter's ink runs
# from the first line's cap height to the sixth line's baseline (within
# the letter's overshoot), the six lines beside it start right of its
# ink, and the seventh at the column's edge again. Source Serif 4's
# ascender (1.036 em) and cap height (0.67 em) place the baselines and the
# cap height from the words' boxes.
check "drop cap: the letter stands on six lines, all six indented" python3 - <<'PY'
import glob, subprocess
from pixels import read_ppm
subprocess.run(["pdftoppm", "-r", "288", "-f", "1", "-l", "1", "drop_cap_ink.pdf", "dropink"], check=True)
w, h, px = read_ppm(sorted(glob.glob("dropink*.ppm"))[-1])
red = [(i % w, i // w) for i, (r, g, b) in enumerate(px) if r > 180 and g < 100 and b < 100]
assert red, "no red letter"
s = 72 / 288
ink_x1 = (max(x for x, _ in red) + 1) * s
ink_top, ink_bottom = min(y for _, y in red) * s, (max(y for _, y in red) + 1) * s
lines = {}
for word in (l.split() for l in open("drop_cap_ink.words")):
    # The first column's words; the letter's own box is no line.
    if float(word[1]) < 300 and float(word[4]) - float(word[2]) < 20:
        lines.setdefault(round(float(word[2]), 2), []).append(float(word[1]))
tops = sorted(lines)
assert len(tops) > 8, tops
body = tops[1:]  # the heading first
baseline = [t + 1.036 * 9.3 for t in body]
cap_top = baseline[0] - 0.67 * 9.3
assert abs(ink_top - cap_top) < 1.5, (ink_top, cap_top)
assert abs(ink_bottom - baseline[5]) < 1.5, (ink_bottom, baseline[5])
for t in body[:6]:
    assert min(lines[t]) > ink_x1, (t, min(lines[t]), ink_x1)
assert abs(min(lines[body[6]]) - 72) < 0.5, lines[body[6]]
PY

# Figures anchored in the left frame at custom places over the right
# frame, which holds another story: the right frame's heading and lines
# stand below the jump-object figure and its 6-pt offset, and beside the
# one wrapped by its shape (its bounding box) and its 6-pt offset; the left
# frame's own lines, beside the figures, stay where they are.
check "anchored wrap across: the other frame's text makes room for the figures" python3 - <<'PY'
import glob, subprocess
from pixels import read_ppm
subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "anchored_wrap_across.pdf", "across"], check=True)
w, h, px = read_ppm(sorted(glob.glob("across*.ppm"))[-1])
def box(test):
    at = [i for i, p in enumerate(px) if test(*p)]
    xs, ys = [i % w for i in at], [i // w for i in at]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1
blue = box(lambda r, g, b: b > 150 and r < 80)
red = box(lambda r, g, b: r > 150 and g < 80 and b < 80)
words = [l.split() for l in open("anchored_wrap_across.words")]
right = [x for x in words if float(x[1]) >= 311]
left = [x for x in words if float(x[3]) <= 301]
def beside(x, b):
    return float(x[4]) > b[1] and float(x[2]) < b[3]
assert not [x for x in right if beside(x, blue)], (blue, [x for x in right if beside(x, blue)][:3])
heading = next(x for x in right if x[0] == "Rules")
assert float(heading[2]) >= blue[3] + 6 - 0.5, (blue, heading)
by_red = [x for x in right if beside(x, red)]
assert by_red and all(float(x[1]) >= red[2] + 6 - 0.5 for x in by_red), (red, by_red[:3])
assert [x for x in left if beside(x, blue)] and [x for x in left if beside(x, red)], (blue, red)
PY

# Margin references to numbered headings, their hyperlinks naming the
# destination by Self, by kind and name, or by unique key alone: each finds
# its heading and shows its number, in the PDF, in xref.list and in our IDML.
check "cross-references: every one shows its heading's number" python3 - <<'PY'
import subprocess
text = "".join(subprocess.run(["pdftotext", "xrefs.pdf", "-"], capture_output=True, text=True).stdout.split())
assert "seeA1.1seeB1.2seeC1.3seeD1.2One-numberfunctions" in text, text
assert "??" not in text, text
PY
"$cli" run --in xrefs.idml --cmd xref.list='{}' >xrefs.list.json 2>/dev/null
check "cross-references: xref.list gives targets and texts" python3 - <<'PY'
import json
text = open("xrefs.list.json").read()
listed = json.JSONDecoder().raw_decode(text[text.index("["):])[0]
assert [x["text"] for x in listed] == ["1.1", "1.2", "1.3", "1.2 One-number functions"], listed
assert all(x["target"] != 0 for x in listed), listed
PY
check "cross-references: our IDML writes the texts shown" python3 - <<'PY'
import re, zipfile
z = zipfile.ZipFile("xrefs.again.idml")
stories = "".join(z.read(n).decode() for n in z.namelist() if n.startswith("Stories/"))
sources = re.findall(r"<CrossReferenceSource.*?</CrossReferenceSource>", stories, re.S)
texts = ["".join(re.findall(r"<Content>(.*?)</Content>", s)) for s in sources]
assert texts == ["1.1", "1.2", "1.3", "1.2 One-number functions"], texts
PY

# A root style's character and stroke alignment stay out of a style that
# names no parent, also through our IDML: the 72-pt words beside the
# 120-pt word stay where they were (the loop above compares the two
# compositions) and the 4-pt stroke is drawn 4 pt wide both times.
check "text stroke: 4 pt wide from the file and from our IDML" python3 - <<'PY'
import re, subprocess
for name in ("text_stroke.pdf", "text_stroke.again.pdf"):
    flat = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", name, "-"], capture_output=True).stdout
    widths = {float(w) for w in re.findall(rb"(?m)^([0-9.]+) w\b", flat)}
    assert widths == {4.0}, (name, widths)
PY

# 7-pt captions in 6.6-pt frames: the first baseline stands the face's
# ascent below the frame's top, and both the fallback face (for the face
# that is not installed) and the installed serif reach below the bottom,
# so neither frame gets a line. The open names both as overset, the first
# because of the substitution; the second, set in its own face, is named
# with what it does not show and not blamed on the substitution. The
# export, whose words are the same, does not say it again: once in the run.
check "caption fit: the substitution is named as the cause, once" \
  test "$(grep -c 'overset: font `Imaginary Caption Pro` is not installed' caption_fit.err)" -eq 1
check "caption fit: only the substituted caption is blamed" test "$(grep -c 'is overset: font' caption_fit.err)" -eq 1
check "caption fit: the other caption is named with what it does not show" \
  grep -Eq 'is overset: [0-9]+ characters of story [0-9]+ are not shown' caption_fit.err
# The open tells it among its warnings too (the desktop's Import Warnings).
"$cli" run --cmd file.openIdml='{"path": "caption_fit.idml"}' >open_caption_fit.json 2>/dev/null
check "caption fit: the open's warnings name the substitution as the cause" python3 - <<'PY'
import json
text = open("open_caption_fit.json").read()
result = json.JSONDecoder().raw_decode(text[text.index("{"):])[0]
overset = [w for w in result["warnings"] if "is overset" in w]
blamed = [w for w in overset if "font `Imaginary Caption Pro` is not installed" in w]
assert len(overset) == 2 and len(blamed) == 1, result["warnings"]
PY

# The labels are set in the captions' 7 pt: every caption fits its frame
# (each frame's story numbers from 1; "fi" is set as a ligature).
for n in 1 2 3; do
  check "numbered captions: caption $n printed with its label" grep -q "g\. 1 • Caption number $n" <(text_of caption_numbering.pdf)
done
check "numbered captions: the label's size is the text's" python3 - <<'PY'
words = [l.split() for l in open("caption_numbering.words")]
fig = next(w for w in words if w[0].endswith("g."))
cap = next(w for w in words if w[0] == "Caption")
assert abs((float(fig[4]) - float(fig[2])) - (float(cap[4]) - float(cap[2]))) < 0.2, (fig, cap)
PY

# A label whose character style gives 10 pt is set at 10 pt beside the
# caption's 7 pt, from the IDML, from our IDML and from our package.
"$cli" run --in caption_label_style.idml --export caption_label_style.quirewright >/dev/null 2>&1
"$cli" run --in caption_label_style.quirewright --export caption_label_style.saved.pdf >/dev/null 2>&1
words caption_label_style.saved.pdf >caption_label_style.saved.words
for f in caption_label_style caption_label_style.again caption_label_style.saved; do
  check "$f: the label is set in its character style's size" python3 - "$f.words" <<'PY'
import sys
words = [l.split() for l in open(sys.argv[1])]
fig = next(w for w in words if w[0].endswith("g."))
cap = next(w for w in words if w[0] == "Caption")
ratio = (float(fig[4]) - float(fig[2])) / (float(cap[4]) - float(cap[2]))
assert abs(ratio - 10 / 7) < 0.05, (fig, cap, ratio)
PY
done
check "label character style: our IDML names it" grep -q 'NumberingCharacterStyle type="object">CharacterStyle/Label<' \
  <(unzip -p caption_label_style.again.idml 'Resources/Styles.xml')

# The empty 14-pt paragraph keeps its line's height: auto leading of 14 pt
# and then of 12 pt lie between the two lines of text, also through our IDML
# (the loop above compares the two).
check "empty paragraph: its 14 pt are kept" python3 - <<'PY'
words = [l.split() for l in open("empty_paragraph.words")]
first = next(w for w in words if w[0] == "First")
after = next(w for w in words if w[0] == "After")
assert abs(float(after[4]) - float(first[4]) - (14 * 1.2 + 12 * 1.2)) < 0.05, (first, after)
PY

# A font that only a style names, with no character set in it, is not
# reported missing; the open's result lists the ones text uses.
check "unused font: no warning of a font no text uses" bash -c '! grep -q "Unused Nowhere Pro" unused_font.err'
"$cli" run --in unused_font.idml --cmd preflight.run='{}' >unused_preflight.json 2>/dev/null
check "unused font: preflight does not name it" bash -c '! grep -q "Unused Nowhere Pro" unused_preflight.json'
"$cli" run --cmd file.openIdml='{"path": "fonts.idml"}' >open_fonts.json 2>/dev/null
check "fonts: the open's result lists the missing fonts" python3 - <<'PY'
import json, re
text = open("open_fonts.json").read()
start = text.index("{")
result = json.JSONDecoder().raw_decode(text[start:])[0]
found = json.dumps(result)
for family in ("Imaginary Serif Pro", "Absent Condensed", "Nowhere Slab"):
    assert family in found, (family, found[:400])
assert "Source Serif 4" not in json.dumps(result.get("missingFonts", result)), found[:400]
PY

check "frameless image: printed" \
  test "$(pdfimages -list spread_image.pdf 2>/dev/null | awk 'NR>2 && $4==4 && $5==4' | wc -l)" -ge 1
finish
