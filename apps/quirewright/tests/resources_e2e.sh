#!/usr/bin/env bash
# What the program costs the machine: its peak resident memory with the
# sample magazine open and drawn, the program's own figure from /proc.
#   resources_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI [OUT]
set -euo pipefail
qw=$1 cli=$2 out=${3:-}
. "$(dirname "$0")/start_program.sh"
begin_run
# Under a sanitizer the figures are the sanitizer's: they are reported, not
# held.
sanitized=${ASAN_OPTIONS:-}${TSAN_OPTIONS:-}${UBSAN_OPTIONS:-}
hold() { [ -n "$sanitized" ] || "$@"; }

# Until the canvas has drawn the page image of the document in view.
until_drawn() {
  for _ in $(seq 1 100); do
    [ "$(app --method ui.inspect | jq '.perf.renderMs > 0')" = true ] && return 0
    sleep 0.1
  done
  fail "the canvas drew no page"
}
kib() { sed -n "s/^$1: *\([0-9]*\) kB$/\1/p" "/proc/$pid/status"; }

# --- the peak with the sample open ----------------------------------------------
launch sample --sample
until_drawn
# The render worker's threads and the pictures' decoding settle after the
# first picture; the peak is read once they have.
sleep 3
peak=$(kib VmHWM)
[ -n "$peak" ] || fail "no VmHWM in /proc/$pid/status"
[ -n "${out:-}" ] && echo "$peak" >"$out/peak-kib.txt"
# About 245 MiB when this was written (about 100 of them the software GL
# driver's libraries), 400 before.
hold [ "$peak" -le $((320 * 1024)) ] || fail "with the sample open the program's peak was $((peak / 1024)) MiB (VmHWM)"
ok "peak resident with the sample open: $((peak / 1024)) MiB"
quit

