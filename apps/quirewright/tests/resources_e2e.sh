#!/usr/bin/env bash
# What the program costs the machine: its peak resident memory with the
# sample magazine open and drawn, and the processor time of an idle window
# whose text caret blinks. Both are the program's own figures from /proc.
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
kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$pid/status"; }

# --- the peak with the sample open ----------------------------------------------
launch sample --sample
until_drawn
# The render worker's threads and the pictures' decoding settle after the
# first picture; the peak is read once they have.
sleep 3
peak=$(kib VmHWM)
[ -n "$peak" ] || fail "no VmHWM in /proc/$pid/status"
[ -n "${out:-}" ] && echo "$peak" >"$out/peak-kib.txt"
# About 173 MiB on either back end when this was written (about 98 of them
# files mapped: the software driver's LLVM, the program's code and the
# libraries), reached when the widget fonts are built again once the font
# scan ends; 184-187 before the raster threads gave their tile bytes back,
# Vulkan staged a page's image through its kept staging memory and the
# canvas let the storage of a lone picture go; 200 before the widget fonts
# were built from only the fallback faces they take glyphs from and the
# glyph atlases were held one byte a pixel, 245 before the interface's fonts
# were read in place and placed pictures held only at the size drawn, 400
# before that.
hold [ "$peak" -le $((185 * 1024)) ] || fail "with the sample open the program's peak was $((peak / 1024)) MiB (VmHWM)"
ok "peak resident with the sample open: $((peak / 1024)) MiB"
quit

# --- a blinking caret in an idle window ---------------------------------------------
launch caret
app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 372, 272], "content": "text"}' | jq .id)
app text.placeCaret "{\"frame\": $frame, \"point\": [80, 80]}" >/dev/null
app text.insert '{"text": "Blinking"}' >/dev/null
until_drawn
# Four seconds after a view is drawn whole the window wakes once to let go
# of the drawing caches it no longer shows (a frame of its own): the
# windows below start after it, so that they count only what blinking
# costs.
sleep 5
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
counter() { app --method ui.inspect | jq -r ".perf.$1"; }
# Two windows of 5 s, the better kept: a start-up thread still finishing
# (the font scan) may spend the first.
idle_ms=1000000
for _ in 1 2; do
  frames=$(counter frames) blinks=$(counter blinks)
  before=$(cpu_ticks)
  sleep 5
  after=$(cpu_ticks)
  ms=$(((after - before) * 1000 / ticks_per_second))
  [ "$ms" -lt "$idle_ms" ] && idle_ms=$ms
  # The caret turned on and off about eight times in 5 s, each without a
  # frame: the frames counted are the inspection's own.
  blinked=$(($(counter blinks) - blinks)) framed=$(($(counter frames) - frames))
  hold [ "$blinked" -ge 5 ] || fail "in 5 s the caret blinked $blinked times"
  hold [ "$framed" -le 3 ] || fail "in 5 s of blinking the window built $framed frames"
done
[ -n "${out:-}" ] && echo "$idle_ms" >"$out/caret-idle-ms.txt"
# About 10 ms in 5 s on a quiet machine (a blink costs 1.6 ms); a whole
# frame a blink cost about 650 ms. The bound is 150 ms, where a machine with
# every core busy has read the same idle work as 50 ms and more: the
# processor time of a waiting program grows with the load around it, and
# 150 still fails a window that builds frames to blink.
hold [ "$idle_ms" -lt 150 ] || fail "idle for 5 s with a blinking caret the program used $idle_ms ms of processor time"
ok "idle with a blinking caret: $idle_ms ms of processor time in 5 s, $blinked blinks, $framed frames"
quit
