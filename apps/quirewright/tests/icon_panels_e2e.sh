#!/usr/bin/env bash
# Every panel opened from its icon on a laptop's screen, by real clicks:
# it stands within the window, its footer's buttons and its fields high
# and wide enough to press (or in its body's scroll area where it takes
# the window's height), the sample showing. One language a run, so the
# languages whose labels run longest run beside English.
#   icon_panels_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
read -r screen_w screen_h < <(xwininfo -root | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd ' ')
launch icons --sample

key() { xdotool key --window "$wid" "$@"; sleep 0.3; }

[ "$language" = en ] || app app.language "{\"lang\": \"$language\"}" >/dev/null
until_ui "[.widgets | keys[] | select(startswith(\"icon_\"))] | length >= 36" || true
app --method ui.inspect | jq -r '.widgets | keys[] | select(startswith("icon_")) | ltrimstr("icon_")' >"$t/panels"
[ "$(wc -l <"$t/panels")" -ge 36 ] || fail "the icon column shows $(wc -l <"$t/panels") icons"
while read -r panel; do
  click "icon_$panel"
  until_ui ".widgets[\"panel_body:$panel\"] != null" || fail "$language: $panel did not open from its icon"
  sleep 0.5
  app --method ui.inspect >"$t/now.json"
  jq -e '.widgets.panel_flyout as $b | $b[0] >= 0 and $b[1] >= 0 and
      $b[0] + $b[2] <= .window[0] + 1 and $b[1] + $b[3] <= .window[1] + 1' "$t/now.json" >/dev/null ||
    fail "$language: $panel opened from its icon at $(jq -c .widgets.panel_flyout "$t/now.json") in a $(jq -c .window "$t/now.json") window"
  thin=$(thin_controls panel_flyout)
  [ -z "$thin" ] || fills_the_screen panel_flyout ||
    { shot "thin-flyout-$language-$panel"; fail "$language: $panel opened from its icon shows controls without room: $thin"; }
  shot "icon-$language-$panel"
  click "icon_$panel"
  until_ui ".widgets[\"panel_body:$panel\"] == null" || key Escape
done <"$t/panels"
ok "$language: every panel opened from its icon stands within the ${screen_w}x$screen_h screen with its controls high and wide enough to use"
quit
