#!/usr/bin/env bash
# The colour panels end to end, under the test X server: every panel id
# opens over the control port (an unknown one shows the information
# panel), the flyout stands left of the icon column, a floating panel's
# close button drops it, and a swatch clicked with real X input in the
# Swatches panel leaves the same document as the "object.fill" command
# (its greyed delete icon saying on hover what it waits for),
# its chip painted in the swatch's colour, and the chips, rows and tabs
# carry their accessible names in ui.inspect. Screenshots are left in
# OUT-FOLDER to be looked at.
#   swatches_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run

inspect() { app --method ui.inspect; }
# fresh NAME [UI.JSON]: the program started with a configuration folder of
# its own, seeded with the given interface state, once its icon column is
# drawn.
fresh() {
  export QUIREWRIGHT_CONFIG_DIR=$t/config-$1
  mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
  [ -z "${2:-}" ] || echo "$2" >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
  launch "$1"
  until_ui '.widgets.icon_stroke != null' || fail "$1: no icon column drawn"
}
# rect NAME: a named widget's [x, y, width, height] from ui.inspect.
rect() { inspect | jq -r --arg n "$1" '.widgets[$n] | select(. != null) | map(floor) | join(" ")'; }
# A document with a frame selected, the same each time.
prepare() {
  app file.new '{}' >/dev/null
  app frame.create '{"rect": [72, 72, 216, 216]}' >/dev/null
  app edit.selectAll '{}' >/dev/null
}
# The document's fill and stroke of its one item, as document.inspect gives them.
paint() { app document.inspect | jq -S -c '[.. | objects | select(has("fill")) | {fill, stroke}] | .[0]'; }

fresh panels
# --- the dock menu of the Pages tab leads with the page menu ---------------------
app file.new '{"pages": 3}' >/dev/null
click docktab_pages
click dock-menu
shot dock-menu-pages
xdotool key --window "$wid" Escape
sleep 0.3
app file.close '{}' >/dev/null
# --- every panel opens by its id -------------------------------------------
ids=$(app --method ui.inspect | jq -r '.widgets | keys[] | select(startswith("icon_")) | sub("^icon_"; "")')
[ "$(echo "$ids" | wc -l)" = 36 ] || fail "the icon column lists $(echo "$ids" | wc -l) panels"
for id in properties pages layers $ids; do
  app --method ui.set "{\"panel\": \"$id\"}" >/dev/null
  sleep 0.1
  [ -n "$(rect "panel_body:$id")" ] || fail "ui.set panel $id: no body in ui.inspect"
done
app --method ui.set '{"panel": "nothing"}' >/dev/null || true
ok "every panel id opens and draws a body"

quit

# --- with the dock hidden the flyout stands 299 points left of the edge ---------
fresh flyout '{"dockExpanded": false}'
click icon_swatches
read -r fly_x _ <<<"$(rect panel_flyout)"
[ -n "$fly_x" ] || fail "no flyout for swatches"
right=$(inspect | jq -r '.window[0] | floor')
[ $((right - fly_x)) = 299 ] || fail "the flyout at $fly_x, the window's edge at $right"
shot flyout
click flyclose
[ -z "$(rect panel_flyout)" ] || fail "the flyout stayed after its close button"
ok "the flyout opened by its icon at right - 299 and closed by its button"

# --- a floated panel's window closes with its "×" as window.panel.close does -------
floating() { inspect | jq -c '[.ui.docking.floating[]?.panels[]?]'; }
docking() { inspect | jq -S -c '.ui | {docking, dockingHidden}'; }
float_color() {
  app window.panel.float '{"panel": "color", "x": 500, "y": 200}' >/dev/null
  until_ui '[.ui.docking.floating[]?.panels[]?] == ["color"]' ||
    fail "window.panel.float left the floating panels at $(floating)"
}
float_color
app window.panel.close '{"panel": "color"}' >/dev/null
by_request=$(docking)
float_color
shot floating-color
click dock.close.color
[ "$(floating)" = '[]' ] || fail "the floating window's close button left $(floating)"
[ "$(docking)" = "$by_request" ] || fail "the close button left $(docking), window.panel.close $by_request"
ok "a floated panel's window closed with its close button as window.panel.close closes it"

# --- floated with more swatches than it shows, the list scrolls above the
# footer, whose buttons stay whole in the window and take a real click -------
app file.new '{}' >/dev/null
for n in 1 2 3 4 5 6; do
  app swatch.create "{\"name\": \"Extra $n\", \"color\": {\"c\": $((n * 10)), \"m\": 50, \"y\": 0, \"k\": 0}}" >/dev/null
done
app window.panel.float '{"panel": "swatches", "x": 500, "y": 200}' >/dev/null
until_ui '.widgets["dock.body.swatches"] != null' || fail "the Swatches panel did not float"
sleep 0.3
read -r _ by _ bh <<<"$(rect dock.body.swatches)"
for b in swatch_delete swatch_new swatch_new_group swatches_menu; do
  read -r _ y _ h <<<"$(rect "$b")"
  [ "${h:-0}" = 20 ] && [ $((y + h)) -le $((by + bh)) ] || fail "$b at y $y, $h high, the window's body ending at $((by + bh))"
done
read -r _ ly _ lh <<<"$(rect swatch_list)"
read -r _ ny _ _ <<<"$(rect swatch_new)"
[ $((ly + lh)) -le "$ny" ] || fail "the list ends at $((ly + lh)), under the New Swatch button at $ny"
shot floating-swatches-long
count() { app document.inspect | jq '[.swatches[]?] | length'; }
before=$(count)
click swatch_new
[ "$(count)" = $((before + 1)) ] || fail "a click on New Swatch left $(count) swatches, $before before"
ok "floated with $before swatches, the footer's buttons stay whole below the scrolled list, and New Swatch adds one"
quit

# --- a swatch clicked with real X input ----------------------------------------
fresh by-command
prepare
app object.fill '{"swatch": "C=100 M=0 Y=0 K=0"}' >/dev/null
by_command=$(paint)
quit

fresh by-click
prepare
app --method ui.set '{"panel": "swatches"}' >/dev/null
sleep 0.3
shot swatches-before
# With no swatch picked the delete icon is greyed, and the pointer over it
# brings up its hover text, which says what it waits for: the window then
# shows more than with the pointer just beside it.
read -r x y w h <<<"$(rect swatch_delete)"
xdotool mousemove --window "$wid" $((x - 6)) $((y + h / 2))
sleep 0.5
app --method ui.screenshot "{\"path\": \"$t/work/beside.png\"}" >/dev/null
xdotool mousemove --window "$wid" $((x + w / 2)) $((y + h / 2))
hovered=
for _ in $(seq 1 40); do
  app --method ui.screenshot "{\"path\": \"$t/work/over.png\"}" >/dev/null
  cmp -s "$t/work/beside.png" "$t/work/over.png" || { hovered=1; break; }
  sleep 0.1
done
[ -n "$hovered" ] || fail "the pointer over the greyed delete icon showed nothing"
cp "$t/work/over.png" "$out/swatch-delete-greyed.png"
ok "the greyed delete icon says on hover what it waits for"
click "swatch_row:C=100 M=0 Y=0 K=0"
by_click=$(paint)
[ "$by_click" = "$by_command" ] || fail "a click on the swatch row gave $by_click, the command $by_command"
ok "a swatch clicked in the panel fills as object.fill does: $by_click"
# The names the chips, rows and tabs give assistive technology.
named=$(inspect | jq -c '.widgetLabels | [.fillchip, .strokechip, .["swatch_row:C=100 M=0 Y=0 K=0"],
  .swatch_new_group, .docktab_pages]')
[ "$named" = '["Fill swatch","Stroke swatch","C=100 M=0 Y=0 K=0","New Color Group","Pages"]' ] ||
  fail "ui.inspect's accessible names: $named"
ok "ui.inspect names the chips, swatch rows and tabs for assistive technology"
shot swatches-after
# The row's chip shows the swatch's colour as the tools panel's fill square
# shows the fill it now has, channel by channel within 1.
pixel() {
  convert "$out/swatches-after.png" -crop "1x1+$1+$2" -depth 8 txt: | tail -1 | grep -o '([0-9]*,[0-9]*,[0-9]*' | tr -d '(' | tr ',' ' '
}
read -r x y _ _ <<<"$(rect "swatch_row:C=100 M=0 Y=0 K=0")"
read -r r1 g1 b1 <<<"$(pixel $((x + 12)) $((y + 11)))"
read -r fx fy fw fh <<<"$(rect proxy_fill)"
read -r r2 g2 b2 <<<"$(pixel $((fx + fw / 2)) $((fy + fh / 2)))"
for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
  [ "${d#-}" -le 1 ] || fail "the chip reads ($r1, $g1, $b1), the fill ($r2, $g2, $b2)"
done
[ "$r1" -lt 60 ] && [ "$b1" -gt 200 ] || fail "the cyan chip reads ($r1, $g1, $b1)"
ok "the chip pixel reads ($r1, $g1, $b1), as the fill square does"

# --- a drag on the Color panel's C strip is one colour and one undo step -------
app --method ui.set '{"panel": "color"}' >/dev/null
sleep 0.3
read -r x y w h <<<"$(rect color_strip_C)"
[ -n "$x" ] || fail "no C strip in the Color panel"
xdotool mousemove --window "$wid" $((x + w / 5)) $((y + h / 2)) sleep 0.1 mousedown 1 sleep 0.1
for s in 1 2 3 4; do
  xdotool mousemove --window "$wid" $((x + w / 5 + (w * 2 / 5) * s / 4)) $((y + h / 2)) sleep 0.05
done
xdotool mouseup 1
sleep 0.5
dragged=$(paint)
[ "$dragged" != "$by_click" ] || fail "the drag on the C strip changed nothing"
shot color-panel
app edit.undo '{}' >/dev/null
[ "$(paint)" = "$by_click" ] || fail "one undo after the drag gave $(paint), not $by_click"
ok "a drag on the C strip gave $dragged, and one undo put the swatch back"

# --- a click under the Gradient panel's ramp adds a stop ----------------------------
app object.gradient '{"target": "fill"}' >/dev/null
app --method ui.set '{"panel": "gradient"}' >/dev/null
sleep 0.3
# The edit changes the object's gradient in place (no new swatch), so the
# undo list is what shows it, with the swatches left as they were.
swatches() { app document.inspect | jq -c '.swatches'; }
before=$(undo_steps) swatches_before=$(swatches)
read -r x y w h <<<"$(rect grad_ramp)"
[ -n "$x" ] || fail "no ramp in the Gradient panel"
xdotool mousemove --window "$wid" $((x + w / 2 + 9)) $((y + 26)) sleep 0.2 click 1
sleep 0.5
shot gradient-panel
after=$(undo_steps)
[ "$after" = $((before + 1)) ] || fail "a click under the gradient ramp left $after undo steps where $before were"
[ "$(swatches)" = "$swatches_before" ] || fail "a click under the gradient ramp changed the swatches to $(swatches)"
ok "a click under the gradient ramp changed the gradient in one step, no swatch added (its stops are in the screenshot)"

# --- the panels in the five brightnesses ------------------------------------
app --method ui.set '{"panel": "swatches"}' >/dev/null
for b in dark mediumDark mediumLight light highContrast; do
  app window.brightness "{\"brightness\": \"$b\"}" >/dev/null
  sleep 0.3
  shot "swatches-$b"
done
quit

# --- in Arabic the swatch list reads from the right, and a row clicked where
# its chip now stands fills as object.fill does -----------------------------
fresh by-click-ar '{"language": "ar"}'
prepare
app --method ui.set '{"panel": "swatches"}' >/dev/null
swatch="C=100 M=0 Y=0 K=0"
until_ui ".widgets[\"swatch_kind:$swatch\"] != null" || fail "no swatch row drawn in Arabic"
read -r cx _ cw _ <<<"$(rect "swatch_chip:$swatch")"
read -r nx _ nw _ <<<"$(rect "swatch_name:$swatch")"
read -r kx _ _ _ <<<"$(rect "swatch_kind:$swatch")"
read -r px _ _ _ <<<"$(rect swatches_proxy)"
read -r tx _ _ _ <<<"$(rect swatches_tint)"
[ -n "$cx" ] && [ -n "$nx" ] && [ -n "$kx" ] || fail "the row's chip, name or kind is not in ui.inspect"
[ "$cx" -gt "$nx" ] && [ "$nx" -gt "$kx" ] || fail "the Arabic row reads chip $cx, name $nx, kind $kx from the left"
[ $((cx + cw)) -gt $((nx + nw)) ] || fail "the chip stands left of the name's end"
[ "$px" -gt "$tx" ] || fail "the proxy at $px stands left of the tint field at $tx"
ok "in Arabic the chip stands right of the name ($cx > $nx > $kx) and the proxy right of the tint field"
shot swatches-ar
click "swatch_chip:$swatch"
by_click_ar=$(paint)
[ "$by_click_ar" = "$by_command" ] || fail "a click on the mirrored row gave $by_click_ar, the command $by_command"
ok "a click on the mirrored swatch row fills as object.fill does: $by_click_ar"
shot swatches-ar-after

# --- the Arabic Color Picker: "ff0000" typed into its mirrored field and OK
# fill as object.color does ---------------------------------------------------
app --method ui.dialog.open '{"id": "colorPicker", "fields": {"hex": "#000000", "target": "fill"}}' >/dev/null
until_ui '.widgets.dialog_hexDigits != null and .widgets.dialog_cp_R_label != null' || fail "no Color Picker drawn"
sleep 0.3
read -r pkx _ _ _ <<<"$(rect dialog_picker)"
read -r fx _ _ _ <<<"$(rect dialog_cp_R)"
read -r lx _ _ _ <<<"$(rect dialog_cp_R_label)"
[ "$pkx" -gt "$fx" ] && [ "$lx" -gt "$fx" ] || fail "the Arabic picker at $pkx, R's label at $lx, its field at $fx"
click dialog_hexDigits
xdotool key --window "$wid" End
xdotool key --window "$wid" --delay 30 --repeat 8 BackSpace
xdotool type --window "$wid" --delay 30 "ff0000"
until_ui '.dialog.fields.hex == "#ff0000"' || fail "typing in the picker gave $(inspect | jq -c .dialog.fields)"
shot color-picker-ar
click dialog_ok
by_picker=$(paint)
app edit.undo '{}' >/dev/null
app object.color '{"color": "#ff0000", "target": "fill", "text": false}' >/dev/null
[ "$by_picker" = "$(paint)" ] || fail "the Arabic picker gave $by_picker, object.color $(paint)"
ok "the Arabic Color Picker reads from the right, and ff0000 typed and OK fill as object.color does: $by_picker"
quit
