#!/usr/bin/env bash
# Runs the interface demo under its own X server and checks its screenshot:
# a PNG of the window's size (800x600 points at one pixel per point) with
# more than a blank window in it.
# Usage: run_demo.sh WITH_DISPLAY OUT.png DEMO-COMMAND...
set -euo pipefail
with_display=$1 out=$2
shift 2
rm -f "$out"
"$with_display" -a -s "-screen 0 1024x768x24" "$@" "$out"
size=$(identify -format '%wx%h' "$out")
[ "$size" = 800x600 ] || { echo "screenshot is $size, not 800x600" >&2; exit 1; }
colours=$(identify -format '%k' "$out")
[ "$colours" -gt 50 ] || { echo "screenshot has only $colours colours" >&2; exit 1; }
echo "uikit demo: $out $size, $colours colours"
