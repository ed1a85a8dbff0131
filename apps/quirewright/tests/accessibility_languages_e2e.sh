#!/usr/bin/env bash
# What a screen reader hears in the interface's languages, read from the
# accessibility bus on a private D-Bus session: the widgets' descriptions
# and their actions' names in English, German and Japanese, the sample
# open (accessibility_languages.py).
#   accessibility_languages_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI TABLES
set -euo pipefail
qw=$1 cli=$2 tables=$3
if [ -z "${QW_PRIVATE_SESSION:-}" ]; then
  QW_PRIVATE_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

launch languages
app file.newSample '{}' >/dev/null
/usr/bin/python3 -B "$here/accessibility_languages.py" "$cli" "$port" "$tables" de ja
quit
