# Sourced by the end-to-end tests: start NAME [ARGS...] starts the program
# ($qw) with a control port of the system's choice, its standard error in
# $t/NAME.err, and sets $port and $pid once the port is printed.
start() {
  local name=$1
  shift
  "$qw" --control 0 "$@" 2>"$t/$name.err" &
  pid=$!
  pids+=($pid)
  for _ in $(seq 1 600); do
    port=$(sed -n 's/^quirewright: control server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$t/$name.err")
    [ -n "$port" ] && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$t/$name.err" >&2; fail "$name: the program ended"; }
    sleep 0.05
  done
  cat "$t/$name.err" >&2
  fail "$name: no control port printed"
}
