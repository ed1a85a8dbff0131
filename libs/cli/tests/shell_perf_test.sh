#!/usr/bin/env bash
# perf as a user runs it: the shape of its table and the pictures it can
# leave behind; never its times.
#   shell_perf_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"

QUIREWRIGHT_PERF_DUMP="$work/dump/new" "$cli" perf --pages 20 --runs 1 >"$work/out" 2>"$work/err"
status=$?
check "perf: exit 0 without --strict" test $status -eq 0
check "perf: load line" grep -Eq '^[0-9]+ cores( \(of [0-9]+\))?, load average ([0-9]+\.[0-9]|\?), render threads [0-9]+$' "$work/out"
check "perf: header" grep -q '^Omvex Rodove performance budgets — synthetic: 20 pages, 200 text frames in 4 threaded stories, 1000k chars, 500 images (25 assets), 20 gradients (built in [0-9]* ms)$' "$work/out"
rows=$(grep -Ec '^  .* +[0-9]+\.[0-9]{2} ms ' "$work/out")
check "perf: 15 rows" test "$rows" -eq 15
check "perf: 15 progress lines" test "$(grep -c '^  … ' "$work/err")" -eq 15
check "perf: the PDF export row" grep -q '^  PDF export 20 pages ' "$work/out"
check "perf: last row is the one-story book's keystroke" \
  sh -c "grep -E '^  .* +[0-9]+\.[0-9]{2} ms ' '$work/out' | tail -1 | grep -q '^  keystroke in a one-story book (20 pages): '"
for name in fit zoom-25 zoom-100 zoom-400; do
  check "perf: $name.png is 2880×1800" test "$(identify -format '%m %wx%h' "$work/dump/new/$name.png" 2>/dev/null)" = "PNG 2880x1800"
done

# bench times a real document: the sample, saved first.
"$cli" run --sample --export "$work/sample.quirewright" 2>/dev/null
"$cli" bench "$work/sample.quirewright" --runs +1 >"$work/out" 2>"$work/err"
status=$?
check "bench: exit 0" test $status -eq 0
check "bench: opened line names the file as given" grep -Eq "^$work/sample.quirewright: [0-9]+ pages, [0-9]+ stories, [0-9]+ assets \(opened in [0-9]+ ms\)$" "$work/out"
check "bench: the same table" test "$(grep -Ec '^  .* +[0-9]+\.[0-9]{2} ms ' "$work/out")" -ge 12
"$cli" bench "$work/no-such.quirewright" >"$work/out" 2>"$work/err"
check "bench: a missing file fails after the load line" test $? -eq 1 -a "$(wc -l <"$work/out")" -ge 1
check "bench: the engine's error" grep -q "^omlayout-cli: .*no-such.quirewright" "$work/err"

"$cli" perf --fast >"$work/out" 2>"$work/err"
check "perf: unknown option, nothing printed" test $? -eq 1 -a ! -s "$work/out"
check "perf: unknown option text" test "$(cat "$work/err")" = 'omlayout-cli: unknown perf option `--fast`'

finish
