#!/usr/bin/env bash
# A half-opaque process-colour square with a soft drop shadow over a spot
# red square: the page image (`--export x.png`, which the desktop canvas
# draws through the same renderer) and the PDF rasterised by pdftoppm show
# the same colours, the blend of the two squares and the shadow's soft
# edge alike, pixel for pixel within a small tolerance.
#   shell_transparency_output_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"
cd "$work"

# The steps, one --cmd a line, shared with the desktop's canvas test.
steps=()
while IFS= read -r step; do steps+=(--cmd "$step"); done <"$(dirname "$0")/blend_over_spot.steps"
"$cli" run "${steps[@]}" \
  --export page.png --export page.pdf >run.out 2>run.err
check "exported" test $? -eq 0
pdftoppm -r 72 -f 1 -l 1 page.pdf pdf >/dev/null 2>&1
for ppm in pdf*.ppm; do mv "$ppm" pdf.ppm; done
check "the PDF is rasterised" test -s pdf.ppm

check "page image and PDF agree" python3 - <<'PY'
from pixels import read_png, read_ppm

w, h, png = read_png("page.png")
pw, ph, pdf = read_ppm("pdf.ppm")
assert (w, h) == (pw, ph) == (612, 792), (w, h, pw, ph)
at = lambda img, x, y: img[y * w + x]
# The blend, the two colours alone and the shadow's fall-off below the
# square, in both.
for x, y in ((150, 150), (250, 250), (350, 350), (300, 405), (300, 412), (300, 420), (300, 440)):
    a, b = at(png, x, y), at(pdf, x, y)
    assert max(abs(p - q) for p, q in zip(a, b)) <= 6, ((x, y), a, b)
mix, red, leaf = at(png, 250, 250), at(png, 150, 150), at(png, 350, 350)
assert mix[1] < leaf[1] - 60 and mix[0] > leaf[0] - 30 and red[0] > 200 and red[1] < 60, (mix, red, leaf)
fall = [at(png, 300, y)[0] for y in (402, 409, 416, 423, 430)]
assert fall == sorted(fall) and fall[0] < 215 and fall[-1] > 240, fall
# Everywhere else too, but for the anti-aliased edges of the squares.
edges = {99, 100, 101, 199, 200, 201, 299, 300, 301, 399, 400, 401}
off = [(x, y) for y in range(h) for x in range(w)
       if max(abs(p - q) for p, q in zip(png[y * w + x], pdf[y * w + x])) > 8 and x not in edges and y not in edges]
assert not off, off[:10]
PY
finish
