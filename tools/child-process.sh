# Sourced by the scripts that start processes and end them later
# (tools/with-display, the desktop program's end-to-end scripts).
#
# running PID: whether PID is a process this shell started that has not
# ended. Bash takes an ended child's status at once, and its number is then
# free: on a busy machine, where the numbers come round in a minute or two,
# it soon belongs to another process, another test's or another user's,
# and the tests may run as root. So a remembered number is asked about, or
# signalled, only while it is still this shell's own child.
running() {
  local stat state parent
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  # The fields after the command name, which may hold spaces and brackets.
  read -r state parent _ <<<"${stat##*) }"
  [ "$parent" = "$$" ] && [ "$state" != Z ]
}
