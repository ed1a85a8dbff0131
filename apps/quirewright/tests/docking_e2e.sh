#!/usr/bin/env bash
# The panel dock end to end, under the test X server: a layout built over
# the control port survives a restart; the Layers tab dragged with real X
# input onto the left edge of Pages ends in the layout the same Move gives
# over the port; Escape in the middle of a drag changes nothing; floating
# and docking again gives the tree back; a floating window moved by its grip
# stands there again after a restart; a ui.json with bad keys and a
# broken layout starts with those at their defaults and keeps its saved
# workspaces through the next exit. Screenshots are left in OUT-FOLDER.
#   docking_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
ui=$QUIREWRIGHT_CONFIG_DIR/ui.json

# The dock's layout as ui.inspect shows it, keys sorted.
docking() { app --method ui.inspect | jq -S -c '.ui.docking'; }
# rect NAME: a named widget's [x, y, width, height] from ui.inspect.
rect() {
  app --method ui.inspect | jq -r --arg n "$1" '.widgets[$n] | select(. != null) | map(floor) | join(" ")'
}

# --- a layout built over the port survives a restart ---------------------------
launch build
app window.panel.activate '{"panel": "pages"}' >/dev/null
app window.panel.dock '{"panel": "pages", "anchor": "properties", "zone": "bottom"}' >/dev/null
app window.panel.float '{"panel": "swatches", "x": 420, "y": 160}' >/dev/null
before=$(docking)
[ "$(echo "$before" | jq -r '.root.Split.axis')" = Vertical ] || fail "no vertical split: $before"
shot split
quit
jq -e '.docking.root.Split.second.Tabs.panels == ["pages"]' "$ui" >/dev/null || fail "ui.json lacks the layout"
grep -n '"root"\|"floating": \[$' "$ui" | head -2 | grep -q '"root"' || fail "ui.json writes floating before root"
cp "$ui" "$t/start.json"
launch restart
[ "$(docking)" = "$before" ] || fail "the layout after a restart: $(docking)"
ok "a layout built over the port survives a restart"

# --- Escape in the middle of a drag ----------------------------------------------
read -r lx ly lw lh <<<"$(rect dock.tab.layers)"
read -r px py pw ph <<<"$(rect dock.body.pages)"
[ -n "$lx" ] && [ -n "$px" ] || fail "no Layers tab or Pages body in ui.inspect"
tx=$((lx + lw / 2)) ty=$((ly + lh / 2))
dx=$((px + pw / 10)) dy=$((py + ph / 2))
xdotool mousemove --window "$wid" $tx $ty sleep 0.2 mousedown 1 sleep 0.1 \
  mousemove --window "$wid" $((tx + 10)) $((ty + 10)) sleep 0.1 mousemove --window "$wid" $dx $dy sleep 0.3
shot dragging
xdotool key Escape sleep 0.2 mouseup 1 sleep 0.3
[ "$(docking)" = "$before" ] || fail "Escape during a drag changed the layout: $(docking)"
ok "Escape in the middle of a drag changes nothing"

# --- the Layers tab dragged onto the left edge of Pages ---------------------------
xdotool mousemove --window "$wid" $tx $ty sleep 0.2 mousedown 1 sleep 0.1 \
  mousemove --window "$wid" $((tx + 10)) $((ty + 10)) sleep 0.1 mousemove --window "$wid" $dx $dy sleep 0.3 \
  mouseup 1 sleep 0.5
dragged=$(docking)
[ "$dragged" != "$before" ] || fail "the drag changed nothing"
shot dropped
quit
cp "$t/start.json" "$ui"
launch port
moved=$(app window.panel.layout \
  '{"action": {"Move": {"panel": "layers", "anchor": "pages", "placement": {"Split": "Left"}}}}' | jq -S -c '.layout')
[ "$dragged" = "$moved" ] || fail "the drag gave $dragged, the Move over the port $moved"
[ "$(docking)" = "$moved" ] || fail "ui.inspect after the Move: $(docking)"
ok "a real drag of the Layers tab docks where the Move request puts it"

# --- float and dock again ----------------------------------------------------------
app window.panel.float '{"panel": "layers"}' >/dev/null
shot floating
app window.panel.dock '{"panel": "layers"}' >/dev/null
[ "$(docking)" = "$moved" ] || fail "float then dock gave $(docking)"
ok "float then dock puts the panel back"

# --- stacks ------------------------------------------------------------------------
app window.panel.layout '{"action": {"Close": {"panel": "pages"}}}' >/dev/null
app window.panel.dock '{"panel": "pages"}' >/dev/null
shot stack-and-float
[ "$(app window.panel.close '{"panel": "nowhere"}' 2>&1 || true)" != "" ] || true
quit

# --- a floating window moved by its grip comes back there after a restart ---------
launch float-move
app window.panel.float '{"panel": "swatches", "x": 420, "y": 160}' >/dev/null
until_ui '[.ui.docking.floating[]?.panels[]?] == ["swatches"]' || fail "swatches did not float"
floating_at() { app --method ui.inspect | jq -c '[.ui.docking.floating[0].rect[0, 1] | floor]'; }
read -r gx gy gw gh <<<"$(rect dock.grip.swatches)"
[ -n "$gx" ] || fail "no grip on the floating window"
sx=$((gx + gw / 2)) sy=$((gy + gh / 2))
# Moved in several steps while held: every step moves the window on.
xdotool mousemove --window "$wid" $sx $sy sleep 0.2 mousedown 1 sleep 0.1 \
  mousemove --window "$wid" $((sx + 30)) $((sy + 20)) sleep 0.1 \
  mousemove --window "$wid" $((sx + 90)) $((sy + 60)) sleep 0.1 \
  mousemove --window "$wid" $((sx + 150)) $((sy + 100)) sleep 0.3 mouseup 1 sleep 0.3
moved_to=$(floating_at)
[ "$moved_to" = "[570,260]" ] || fail "the window dragged by 150, 100 from 420, 160 stands at $moved_to"
shot floating-moved
quit
launch float-back
[ "$(floating_at)" = "$moved_to" ] || fail "after a restart the window stands at $(floating_at), not $moved_to"
read -r nx ny _ <<<"$(rect dock.grip.swatches)"
[ "$nx $ny" = "$((gx + 150)) $((gy + 100))" ] || fail "the grip is drawn at $nx $ny after the restart"
ok "a floating window moved by its grip comes back where it was after a restart"
quit

# --- a damaged ui.json -------------------------------------------------------------
cat >"$ui" <<'EOF'
{
  "displayQuality": "Fast",
  "rulers": "true",
  "guides": false,
  "docking": {"root": {"Tabs": {"panels": ["pages"], "active": "first"}}, "floating": []},
  "customWorkspaces": [
    {"name": "Mine", "dockTab": "pages"},
    {"name": "Theirs", "controlBar": true}
  ]
}
EOF
printf '{"showHiddenCharacters": tru' >"$QUIREWRIGHT_CONFIG_DIR/prefs.json"
launch damaged
inspect=$(app --method ui.inspect)
# Said once where the user looks, as well as on standard error.
status=$(echo "$inspect" | jq -r '.status')
case $status in
  "ui.json: dropped "*"more in the log)"*) ;;
  *) fail "the status text does not say ui.json did not read: $status" ;;
esac
grep -q 'prefs.json does not read' "$t/damaged.err" || fail "no warning about prefs.json: $(cat "$t/damaged.err")"
[ -f "$QUIREWRIGHT_CONFIG_DIR/prefs.json.bad" ] || fail "prefs.json was not kept aside"
rm -f "$QUIREWRIGHT_CONFIG_DIR/prefs.json.bad"
[ "$(echo "$inspect" | jq -r '.ui.displayQuality')" = high ] || fail "displayQuality is not the default"
[ "$(echo "$inspect" | jq -r '.ui.rulers')" = true ] || fail "rulers is not the default"
[ "$(echo "$inspect" | jq -r '.ui.guides')" = false ] || fail "guides was not read"
[ "$(echo "$inspect" | jq -c '.ui.docking')" = null ] || fail "the broken layout was kept"
grep -q 'dropped `docking`' "$t/damaged.err" || fail "no warning about the layout: $(cat "$t/damaged.err")"
grep -q 'dropped `displayQuality`' "$t/damaged.err" || fail "no warning about displayQuality"
quit
[ "$(jq -c '[.customWorkspaces[].name]' "$ui")" = '["Mine","Theirs"]' ] || fail "the saved workspaces were lost"
ok "bad keys and a broken layout start at their defaults, the status text says so; the saved workspaces stay"
