# Sourced by the shell tests: $cli is the program under test, $work a
# fresh folder removed at exit, `check NAME COMMAND...` counts failures and
# `finish` ends with the verdict.
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
finish() { exit $((failures > 0)); }
