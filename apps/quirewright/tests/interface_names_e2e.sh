#!/usr/bin/env bash
# The names ui.inspect lists are the interface's own, not the texts it
# shows: the same screens drawn in English and in Arabic (the welcome
# screen, the sample with its panels, the Swatches, Layers, Pages and
# Paragraph panels, the New Document and Preferences dialogs, a page's
# right-click menu) list the same names. A widget named after its
# translated caption would give a control client a name that holds in one
# language only.
#   interface_names_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI
set -euo pipefail
qw=$1 cli=$2 out=
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1

# names LANG SCREEN keeps the names listed once two reads a little apart
# agree (a panel or dialog just opened is drawn over a frame or two), one
# a line, in $t/LANG/SCREEN.
names() {
  mkdir -p "$t/$1"
  local last= now
  for _ in $(seq 1 30); do
    sleep 0.3
    now=$(app --method ui.inspect | jq -r '.widgets | keys[]')
    [ -n "$now" ] && [ "$now" = "$last" ] && break
    last=$now
  done
  printf '%s\n' "$now" >"$t/$1/$2"
}
# screens LANG: every screen drawn in LANG, each program with a
# configuration folder of its own.
screens() {
  local lang=$1
  export QUIREWRIGHT_CONFIG_DIR=$t/config-$lang-welcome
  [ "$lang" = ar ] && in_arabic
  launch "$lang-welcome"
  wait_for welcome.app.newDocumentDialog
  names "$lang" welcome
  quit

  export QUIREWRIGHT_CONFIG_DIR=$t/config-$lang-sample
  [ "$lang" = ar ] && in_arabic
  launch "$lang-sample" --sample
  names "$lang" sample
  for panel in swatches layers pages paragraph; do
    app window.panel.activate "{\"panel\": \"$panel\"}" >/dev/null
    wait_for "panel_body:$panel"
    names "$lang" "panel-$panel"
  done
  for dialog in newDocument preferences; do
    app --method ui.dialog.open "{\"id\": \"$dialog\"}" >/dev/null
    until_ui ".dialog.id == \"$dialog\"" || fail "$lang: the $dialog dialog did not open"
    names "$lang" "dialog-$dialog"
    app --method ui.dialog.cancel '{}' >/dev/null
    until_ui '.dialog == null' || fail "$lang: the $dialog dialog stayed open"
  done
  app window.panel.activate '{"panel": "pages"}' >/dev/null
  wait_for pages.page.0
  local at
  at=$(widget pages.page.0)
  app --method ui.click "{\"x\": ${at% *}, \"y\": ${at#* }, \"button\": \"right\"}" >/dev/null
  wait_for "page_menu.Duplicate Spread"
  names "$lang" menu-page
  quit
}

screens en
screens ar
for screen in "$t"/en/*; do
  screen=$(basename "$screen")
  [ "$(wc -l <"$t/en/$screen")" -gt 10 ] || fail "$screen: only $(wc -l <"$t/en/$screen") names listed"
  diff "$t/en/$screen" "$t/ar/$screen" >"$t/diff" ||
    fail "$screen: the names differ between English (<) and Arabic (>): $(cat "$t/diff")"
done
ok "the welcome screen, the sample's panels, two dialogs and a page's menu list the same names in English and Arabic"
