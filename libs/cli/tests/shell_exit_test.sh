#!/usr/bin/env bash
# The program's exit rules as a shell sees them.
#   shell_exit_test.sh PATH-TO-quirewright-cli
set -u
source "$(dirname "$0")/shell_support.sh"

"$cli" >"$work/out" 2>"$work/err"; status=$?
check "no arguments: exit 1" test $status -eq 1
check "no arguments: stdout empty" test ! -s "$work/out"
check "no arguments: help on stderr" grep -q '^usage: omlayout-cli run ' "$work/err"

"$cli" --help 2>"$work/err" | head -1 >"$work/out"; status=${PIPESTATUS[0]}
check "--help | head -1: exit 0" test $status -eq 0
check "--help | head -1: silent" test ! -s "$work/err"
check "--help | head -1: first line" grep -q '^usage: omlayout-cli run ' "$work/out"

# Enough output to outlast the pipe's buffer after the reader is gone.
"$cli" commands 2>"$work/err" | head -c 1 >/dev/null; status=${PIPESTATUS[0]}
check "commands | head -c 1: exit 0" test $status -eq 0
check "commands | head -c 1: silent" test ! -s "$work/err"

if [ -w /dev/full ]; then
  "$cli" --help >/dev/full 2>"$work/err"; status=$?
  check "--help >/dev/full: exit 1" test $status -eq 1
  check "--help >/dev/full: message" grep -q "^omlayout-cli: can't write to stdout: " "$work/err"
fi

"$cli" RUN >"$work/out" 2>"$work/err"; status=$?
check "RUN is not run" test $status -eq 1 -a ! -s "$work/out"

"$cli" describe >"$work/out" 2>"$work/err"; status=$?
check "describe alone: exit 1" test $status -eq 1
check "describe alone: one error line" test "$(cat "$work/err")" = "omlayout-cli: usage: omlayout-cli describe COMMAND"

finish
