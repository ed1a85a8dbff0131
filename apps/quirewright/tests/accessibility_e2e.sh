#!/usr/bin/env bash
# The interface as a screen reader meets it, under the test X server with
# a private D-Bus session and the accessibility bus it starts: a client of
# the bus (pyatspi) finds the window, the menu bar and the File menu's
# entries, presses New Document… and finds the dialog, reads and sets
# fields and focuses a panel button, each checked against ui.inspect and
# document.inspect, walks the tree with panels and a style dialog open for
# list items outside lists, values without bounds and names that repeat a
# value or a dialog, and opens and closes a second window, hearing the
# windows activated and deactivated (accessibility_client.py); nothing it
# asked made GLib or ATK print a warning. Without a session bus in the
# environment the program publishes nothing, as the other scripts see it.
#   accessibility_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI
set -euo pipefail
qw=$1 cli=$2
if [ -z "${QW_PRIVATE_SESSION:-}" ]; then
  # The session ends, and the accessibility bus with it, when the script does.
  QW_PRIVATE_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

launch access
grep -q "publishing the interface on the accessibility bus" "$QUIREWRIGHT_CONFIG_DIR/logs/quirewright.log" ||
  fail "the program did not publish on the accessibility bus: $(cat "$t/access.err")"
# The system's own Python, for which Debian installs the bus's bindings.
/usr/bin/python3 -B "$here/accessibility_client.py" "$cli" "$port"
quit
# Nothing the bus's readers asked made the toolkits below complain (a
# range asked of a field that had none printed an Atk-CRITICAL each time).
if grep -E '(GLib|GLib-GObject|Atk|atk-bridge|dbind)-(CRITICAL|WARNING) \*\*' "$t/access.err" >"$t/complaints"; then
  fail "the program's standard error under the walk: $(sort "$t/complaints" | uniq -c | sort -rn | head -5)"
fi
ok "no GLib or ATK warnings on the program's standard error under the walk"

# Without a session bus the program runs as before and publishes nothing.
unset DBUS_SESSION_BUS_ADDRESS
export QUIREWRIGHT_CONFIG_DIR=$t/config-without
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
launch without
[ "$(app --method ui.inspect | jq -r '.widgetRoles["menu:File"]')" = menu ] || fail "no File menu without a bus"
! grep -q "accessibility bus" "$QUIREWRIGHT_CONFIG_DIR/logs/quirewright.log" || fail "published without a bus"
quit
ok "without a session bus nothing is published, and ui.inspect still lists roles"
