#!/usr/bin/env bash
# The menus and shortcuts end to end, under the test X server: the menu
# tables and the catalogue as control clients read them, a menu opened and
# an entry chosen with real X clicks at the places ui.inspect gives, the
# same entry by ui.menu.invoke, a shortcut typed with xdotool and sent with
# ui.key, Quick Apply from Ctrl+Return, workspaces, and the bar in Arabic.
# Screenshots are left in OUT-FOLDER to be looked at.
#   menus_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

inspect() { app --method ui.inspect; }
# The active document as the engine describes it.
document() { app --method document.inspect; }
dialog() { inspect | jq -r '.dialog.id // "none"'; }

OM_NO_SPLASH=1 start menus
find_window
for _ in $(seq 1 50); do
  [ -n "$(inspect | jq -r '.window[0] // empty')" ] && break
  sleep 0.1
done

# --- the tables and the catalogue ---------------------------------------------
[ "$(app --method ui.menu.list | jq -c '[.[] | .[1] | length]')" = "[29,57,23,141,119,33,70,72,10]" ] ||
  fail "ui.menu.list: $(app --method ui.menu.list | jq -c '[.[] | [.[0], (.[1] | length)]]')"
app --method engine.commands >"$t/commands.json"
[ "$(jq '[.[-135:][] | select(.ui == true)] | length' "$t/commands.json")" = 135 ] || fail "the catalogue's last 135 rows"
[ "$(jq '[.[] | select(.ui == true)] | length' "$t/commands.json")" = 135 ] || fail "135 interface actions"
ok "nine menus of 29, 57, 23, 141, 119, 33, 70, 72 and 10 entries; 135 interface actions last in the catalogue"

# --- a menu entry by real clicks and by ui.menu.invoke ------------------------
app file.new '{}' >/dev/null
sleep 0.5
rulers() { inspect | jq -r '.ui.rulers'; }
before=$(rulers)
click menu:View
shot view-menu
click "menu:View/Show/Hide Rulers"
[ "$(rulers)" != "$before" ] || fail "the View menu's Show/Hide Rulers clicked left rulers at $before"
app --method ui.menu.invoke '{"command": "view.rulers"}' >/dev/null
[ "$(rulers)" = "$before" ] || fail "ui.menu.invoke view.rulers did not switch the rulers back"
ok "Show/Hide Rulers chosen in the View menu with X clicks and by ui.menu.invoke"

# The same document by real input and by control requests: pages inserted,
# undone with Ctrl+Z and redone from the Edit menu, first typed and clicked
# with xdotool, then in a second document by ui.menu.invoke.
redo=$(jq -r '.[] | select(.id == "edit.redo") | .label' "$t/commands.json")
app layout.pages.insert '{"count": 2}' >/dev/null
xdotool key --window "$wid" ctrl+z
sleep 0.3
click menu:Edit
click "menu:Edit/$redo"
xdotool key --window "$wid" ctrl+z
sleep 0.3
document >"$t/by-x.json"
app file.new '{}' >/dev/null
sleep 0.3
app layout.pages.insert '{"count": 2}' >/dev/null
app --method ui.menu.invoke '{"command": "edit.undo"}' >/dev/null
app --method ui.menu.invoke '{"command": "edit.redo"}' >/dev/null
app --method ui.menu.invoke '{"command": "edit.undo"}' >/dev/null
sleep 0.3
document >"$t/by-requests.json"
[ "$(jq .pageCount "$t/by-x.json")" = 1 ] || fail "real input left $(jq .pageCount "$t/by-x.json") pages"
diff <(jq -S 'del(.title)' "$t/by-x.json") <(jq -S 'del(.title)' "$t/by-requests.json") >&2 ||
  fail "real input and control requests made different documents"
ok "Ctrl+Z typed and Edit > $redo clicked end in the same document as ui.menu.invoke"

# --- Quick Apply ---------------------------------------------------------------
app view.zoom '{"zoom": 3}' >/dev/null
xdotool key --window "$wid" ctrl+Return
sleep 0.5
shot quick-apply-open
xdotool type --window "$wid" --delay 30 "fit page"
sleep 0.3
shot quick-apply-typed
xdotool key --window "$wid" Return
sleep 0.5
zoom=$(inspect | jq '.view.zoom')
[ "$(echo "$zoom < 3" | bc)" = 1 ] || fail "Quick Apply's fit page left the zoom at $zoom"
[ "$(inspect | jq -r '.view.fitted')" = true ] || fail "Quick Apply's fit page did not fit the view"
ok "Ctrl+Return opened Quick Apply, \"fit page\" and Return ran view.fitPage"

# --- workspaces ----------------------------------------------------------------
app window.workspace '{"name": "Typography"}' >/dev/null
[ "$(inspect | jq -r '.ui.workspace')" = Typography ] || fail "window.workspace Typography"
[ "$(inspect | jq -r '.ui.openPanel')" = paragraphStyles ] || fail "Typography opens the paragraph styles"
app window.newWorkspace '{"name": " Mine "}' >/dev/null
app window.workspace '{"name": "Essentials"}' >/dev/null
app window.workspace '{"name": "Mine"}' >/dev/null
[ "$(inspect | jq -r '.ui.openPanel')" = paragraphStyles ] || fail "the saved workspace was not applied"
app window.resetWorkspace '{}' >/dev/null
[ "$(inspect | jq -r '.ui.workspace')" = Mine ] || fail "window.resetWorkspace"
app window.deleteWorkspace '{"name": "Mine"}' >/dev/null
[ "$(inspect | jq -r '.ui.workspace')" = Essentials ] || fail "window.deleteWorkspace"
[ "$(inspect | jq '.ui.customWorkspaces | length')" = 0 ] || fail "the saved workspace stays"
ok "a saved workspace applied, reset and deleted"

# --- the bar in Arabic ---------------------------------------------------------
app app.language '{"lang": "ar"}' >/dev/null
sleep 0.5
inspect >"$t/inspect.json"
first=$(jq -r '.widgets | to_entries | map(select(.key | test("^menu:[A-Za-z]+$"))) | min_by(.value[0]) | .key' "$t/inspect.json")
[ "$first" = menu:Help ] || fail "in Arabic the bar starts with $first"
shot arabic-bar
ok "in Arabic the menu bar starts with Help"
# The entries of an open menu are shaped (joined letters, looked at in the
# screenshot) and still chosen by real clicks: Edit > Interface Language >
# English switches back.
click menu:Edit
click "menu:Edit/Interface Language"
shot arabic-menu
click "menu:Edit/Interface Language/English"
[ "$(inspect | jq -r '.ui.language')" = "" ] || fail "English clicked in the Arabic menu left $(inspect | jq -r '.ui.language')"
ok "in Arabic, Edit > Interface Language > English clicked with xdotool switches back"

# --- a dialog from a shortcut and from the menu ----------------------------------
xdotool key --window "$wid" ctrl+j
for _ in $(seq 1 50); do [ "$(dialog)" = goToPage ] && break; sleep 0.1; done
[ "$(dialog)" = goToPage ] || fail "xdotool ctrl+j opened $(dialog)"
[ "$(app --method ui.menu.invoke '{"command": "view.goToPage"}' | jq -r .dialog)" = goToPage ] ||
  fail "ui.menu.invoke view.goToPage"
ok "Go to Page from Ctrl+J typed and from ui.menu.invoke"
app --method app.quit '{"discard": true}' >/dev/null || true
wait "$pid" || true
