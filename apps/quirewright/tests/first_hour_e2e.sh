#!/usr/bin/env bash
# A designer's first hour, end to end under the test X server with real X
# input: the sample's cover shows its pictures from a fresh start and
# Preferences says the view in force; "Can't Open the File" and "Can't Place
# the File" say why; an IDML package without its pictures names them and
# marks them; Save, Save As and Export PDF… > OK without file dialogs
# do their work or say why not; a file dialog (a stand-in zenity that takes
# its time) leaves the window drawing and answering; a Step and Repeat count
# and a font size the fields cannot take are refused or brought into range
# aloud; Ctrl+Home and Ctrl+End move the caret, Shift+wheel scrolls
# sideways; the first click on the menu bar after another window had the
# focus opens the menu; the Vertical Justification list is as wide as its longest entry;
# the Arabic document tab; the display version from --version, the package
# version on the log's first line.
#   first_hour_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run

status() { app --method ui.inspect | jq -r '.status'; }
new_document() { app --method engine.execute '{"command": "file.new", "params": {}}' >/dev/null; }
# retype NAME TEXT: as type_into, for a text that may begin with "-" (which
# xdotool type would read as an option).
retype() {
  click "$1"
  sleep 0.2
  xdotool key --window "$wid" End
  xdotool key --window "$wid" --delay 30 --repeat 16 BackSpace
  local text=$2
  if [ "${text#-}" != "$text" ]; then
    xdotool key --window "$wid" minus
    text=${text#-}
  fi
  xdotool type --window "$wid" --delay 30 "$text"
  wait_typed "$1" "$2"
  xdotool key --window "$wid" Return
  sleep 0.5
}
# The standard deviation of a crop of a screenshot (0 for a flat colour).
spread_of() { convert "$1" -crop "$2" -colorspace gray -format '%[fx:standard_deviation]' info:; }

# --- pictures from a fresh start -----------------------------------------------------
fresh sample --sample
until_ui '.canvasRect != null' || fail "no canvas"
[ "$(jq -r '.ui.displayQuality' "$t/now.json")" = high ] || fail "a fresh start shows $(jq -r '.ui.displayQuality' "$t/now.json")"
sleep 1
shot sample-cover
# The cover's page stands whole in the middle of the canvas; a third of the
# way down it holds the photograph.
read -r px py pw ph < <(jq -r '.canvasRect | "\(.[0] + .[2] / 2 - 60 | floor) \(.[1] + .[3] / 3 | floor) 120 120"' "$t/now.json")
spread=$(spread_of "$out/sample-cover.png" "${pw}x${ph}+${px}+${py}")
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the sample's cover is flat (deviation $spread): $out/sample-cover.png"
# Preferences shows the view in force.
app --method ui.dialog.open '{"id": "preferences"}' >/dev/null
[ "$(app --method ui.inspect | jq -r '.dialog.fields.displayQuality')" = high ] || fail "Preferences shows another view"
app --method ui.dialog.cancel >/dev/null
quit
ok "a fresh start shows the sample's pictures (deviation $spread) and Preferences says High Quality"

# --- alerts that say why -------------------------------------------------------------
: >"$t/work/empty.idml"
fresh alert "$t/work/empty.idml"
wait_for dialog_message
app --method ui.inspect >"$t/alert.json"
jq -e '.dialog.fields.title == "Can'"'"'t Open the File" and (.dialog.fields.message | length > 10)' "$t/alert.json" >/dev/null ||
  fail "the alert: $(jq -c '.dialog' "$t/alert.json")"
jq -e '.widgets.dialog_message[2] > 100' "$t/alert.json" >/dev/null || fail "the alert's reason is not drawn"
shot alert-open
click dialog_ok
[ "$(app --method ui.inspect | jq '.dialog')" = null ] || fail "OK left the alert open"
quit
ok "Can't Open the File says: $(jq -r '.dialog.fields.message' "$t/alert.json")"

# --- an IDML package without its pictures --------------------------------------------
# Its Import Warnings name both missing links, and the canvas marks each
# picture with a light grey box and its diagonals.
python3 "$here/../../../libs/idml/tests/data/idml_real_fixtures.py" "$t/work" missing_link.idml
fresh links "$t/work/missing_link.idml"
wait_for dialog_message
app --method ui.inspect >"$t/links.json"
for name in gone1 gone2; do
  jq -e --arg n "linked file \`/Volumes/Work/Links/$name.jpg\` not found" \
    '.dialog.fields.title == "Import Warnings" and (.dialog.fields.message | contains($n))' "$t/links.json" >/dev/null ||
    fail "Import Warnings do not name $name: $(jq -c '.dialog' "$t/links.json")"
done
shot import-warnings
click dialog_ok
sleep 1
shot missing-pictures
grey=$(convert "$out/missing-pictures.png" -fill black +opaque "#e4e4e4" -fill white -opaque "#e4e4e4" \
  -format '%[fx:round(mean * w * h)]' info:)
# Two boxes of 300 pt at the view's zoom (above a half): tens of thousands
# of pixels.
[ "$grey" -gt 20000 ] || fail "the missing pictures are not marked ($grey grey pixels): $out/missing-pictures.png"
quit
ok "a package without its pictures names both links and marks them ($grey grey pixels)"

# --- file actions without file dialogs -----------------------------------------------
fresh actions
new_document
xdotool mousemove --window "$wid" 800 500 click 1
# The status is read until it says so: a loaded machine can take longer
# than a fixed pause to handle the keys.
xdotool key --window "$wid" ctrl+s
until_ui '(.status // "") | contains("no file dialogs")' || fail "Save of an untitled document said \"$(status)\""
xdotool key --window "$wid" ctrl+shift+s
until_ui '(.status // "") | startswith("Save As: ") and contains("no file dialogs")' || fail "Save As said \"$(status)\""
# A document with a file of its own: Export PDF… > OK writes next to it.
app file.saveAs "{\"path\": \"$t/work/Leaflet.quirewright\"}" >/dev/null
app --method ui.dialog.open '{"id": "pdfExport"}' >/dev/null
wait_for dialog_ok
shot export-pdf
click dialog_ok
for _ in $(seq 1 100); do [ -s "$t/work/Leaflet.pdf" ] && break; sleep 0.1; done
[ "$(head -c 5 "$t/work/Leaflet.pdf" 2>/dev/null)" = "%PDF-" ] || fail "Export PDF > OK wrote no Leaflet.pdf: \"$(status)\""
quit
ok "without file dialogs Save and Save As say why, Export PDF writes next to the document"

# --- a file dialog beside the interface ----------------------------------------------
: >"$t/work/empty.jpg"
mkdir -p "$t/bin"
cat >"$t/bin/zenity" <<EOF
#!/bin/sh
sleep 3
echo "$t/work/empty.jpg"
EOF
chmod +x "$t/bin/zenity"
unset QUIREWRIGHT_NO_FILE_CHOOSER
PATH="$t/bin:$PATH" fresh chooser
export QUIREWRIGHT_NO_FILE_CHOOSER=1
new_document
xdotool mousemove --window "$wid" 800 500 click 1
xdotool key --window "$wid" ctrl+d
sleep 0.5
# While zenity runs, the window answers and draws.
app --method ui.screenshot "{\"path\": \"$t/work/during.png\"}" >/dev/null || fail "no screenshot while the dialog is open"
[ -s "$t/work/during.png" ] || fail "the window did not draw while the file dialog was open"
until_ui '.dialog.fields.title == "Can'"'"'t Place the File"' || fail "the chosen empty JPEG gave no alert: $(jq -c .dialog "$t/now.json")"
jq -e '.dialog.fields.message | length > 5' "$t/now.json" >/dev/null || fail "the place alert has no reason"
shot alert-place
quit
ok "the file dialog ran beside the window; Can't Place the File says: $(jq -r '.dialog.fields.message' "$t/now.json")"

# --- numbers a field cannot take -----------------------------------------------------
fresh numbers
new_document
app frame.create '{"rect": [72, 72, 200, 200]}' >/dev/null
app --method engine.execute '{"command": "edit.selectAll", "params": {}}' >/dev/null
app --method ui.dialog.open '{"id": "cmd:edit.stepAndRepeat"}' >/dev/null
wait_for dialog_count
for typed in -5 abc; do
  retype dialog_count "$typed"
  click dialog_ok
  app --method ui.inspect >"$t/sr.json"
  jq -e --arg t "$typed" '.dialog.id == "cmd:edit.stepAndRepeat" and .dialog.fields.count == $t' "$t/sr.json" >/dev/null ||
    fail "a count of $typed: $(jq -c '.dialog' "$t/sr.json")"
  jq -e '.dialog.fields.status | startswith("Count takes a whole number from 1 to 1000")' "$t/sr.json" >/dev/null ||
    fail "a count of $typed said $(jq -c '.dialog.fields.status' "$t/sr.json")"
done
shot step-and-repeat-refused
app --method ui.dialog.cancel >/dev/null
# A font size below the least is brought to it, and said so.
caret_in_new_frame
app text.insert '{"text": "Sized"}' >/dev/null
app --method engine.execute '{"command": "text.selectAll", "params": {}}' >/dev/null 2>&1 || true
wait_for csize
# The status is read once the typed size has reached it: on a loaded
# machine that takes longer than typing does.
retype csize -5
until_ui '.status == "Font Size takes 0.1 pt to 1296 pt: -5 became 0.1 pt"' ||
  fail "a font size of -5 said \"$(status)\""
until_ui '.widgetValues.csize == "0.1 pt"' ||
  fail "the size field shows $(app --method ui.inspect | jq -c '.widgetValues.csize')"
retype csize 1e308
until_ui '.status | startswith("Font Size takes 0.1 pt to 1296 pt, not")' ||
  fail "a font size of 1e308 said \"$(status)\""
shot font-size-refused
quit
ok "a count of -5 or abc and a size of -5 or 1e308 are refused or brought into range aloud"

# --- keys and wheels -----------------------------------------------------------------
fresh hands
new_document
caret_in_new_frame
app tool.select '{"tool": "type"}' >/dev/null
app text.insert '{"text": "First line of the story\nSecond line here"}' >/dev/null
caret() { app --method document.inspect | jq -r '.selection.text.focus // .textSelection.focus // empty'; }
start=$(caret)
xdotool mousemove --window "$wid" 800 500
xdotool key --window "$wid" ctrl+Home
sleep 0.4
home=$(caret)
xdotool key --window "$wid" ctrl+End
sleep 0.4
end=$(caret)
[ "$home" != "$start" ] && [ "$end" != "$home" ] || fail "Ctrl+Home and Ctrl+End left the caret at $start ($home, $end)"
app --method engine.execute '{"command": "text.exitToFrame", "params": {}}' >/dev/null 2>&1 || true
app --method ui.inspect >"$t/before-wheel.json"
xdotool mousemove --window "$wid" 700 500 keydown shift click 5 click 5 keyup shift
sleep 0.5
app --method ui.inspect >"$t/after-wheel.json"
dx=$(jq -n --slurpfile a "$t/before-wheel.json" --slurpfile b "$t/after-wheel.json" '$b[0].view.origin[0] - $a[0].view.origin[0]')
dy=$(jq -n --slurpfile a "$t/before-wheel.json" --slurpfile b "$t/after-wheel.json" '$b[0].view.origin[1] - $a[0].view.origin[1]')
awk -v x="$dx" -v y="$dy" 'BEGIN { exit !(x != 0 && y == 0) }' || fail "Shift+wheel moved the view by $dx, $dy"
quit
ok "Ctrl+Home and Ctrl+End move the caret ($start → $home → $end); Shift+wheel scrolls sideways by $dx"

# --- the first click on the menu bar from another window ----------------------------
# Another X client's window takes the focus (xmessage, over the canvas, not
# over the menu bar), the pointer works in it; then one real click on the
# View title, as a person coming back to the program would: the menu opens
# on that click. Each time in three ways: a click in the other window, the
# pointer over the program's canvas, the focus alone.
if command -v xmessage >/dev/null; then
  fresh menu-focus
  new_document
  read -r wx wy < <(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | paste -sd ' ')
  read -r vx vy <<<"$(widget menu:View)"
  # Whether the View menu is open: its entries are drawn in the frames the
  # screenshot waits for.
  view_open() {
    app --method ui.screenshot "{\"path\": \"$t/work/menu-focus.png\"}" >/dev/null
    app --method ui.inspect | jq '[.widgets | keys[] | select(startswith("menu:View/"))] | length > 0'
  }
  for way in click pointer focus; do
    # Closed first, by a click on the pasteboard.
    if [ "$(view_open)" = true ]; then
      xdotool mousemove --sync $((wx + 150)) $((wy + 700)) click 1
      sleep 0.5
    fi
    [ "$(view_open)" = false ] || fail "the View menu stayed open"
    xmessage -geometry 300x100+600+500 "another program" 2>/dev/null &
    other=$!
    pids+=($other)
    other_wid=$(xdotool search --sync --name '^xmessage$' | head -1)
    for _ in $(seq 1 50); do
      [ "$(xdotool getwindowfocus)" = "$other_wid" ] && break
      xdotool windowactivate "$other_wid" 2>/dev/null || true
      sleep 0.1
    done
    [ "$(xdotool getwindowfocus)" = "$other_wid" ] || fail "the other window did not take the focus"
    case $way in
      click) xdotool mousemove --sync 700 550 click 1 ;;
      pointer) xdotool mousemove --sync 700 400 ;;
    esac
    sleep 0.4
    xdotool mousemove --sync $((wx + vx)) $((wy + vy)) sleep 0.2 click 1
    sleep 0.6
    [ "$(view_open)" = true ] || { shot "menu-from-$way"; fail "the first click on View after another window ($way) did not open it"; }
    running "$other" && kill "$other" 2>/dev/null || true
    wait "$other" 2>/dev/null || true
  done
  shot menu-after-another-window
  quit
  ok "the first click on the View title after another window had the focus opens the menu (a click there, the pointer, the focus alone)"
else
  echo "skip the menu bar after another window: no xmessage"
fi

# --- Text Frame Options' list --------------------------------------------------------
fresh frame-options
new_document
app frame.create '{"rect": [72, 72, 200, 200], "content": "text"}' >/dev/null
app --method ui.dialog.open '{"id": "textFrameOptions"}' >/dev/null
wait_for dialog_verticalJustification
w=$(app --method ui.inspect | jq '.widgets.dialog_verticalJustification[2]')
[ "$w" -gt 40 ] || fail "the Vertical Justification list is $w points wide"
click dialog_verticalJustification
shot vertical-justification-open
click dialog_verticalJustification_bottom
[ "$(app --method ui.inspect | jq -r '.dialog.fields.verticalJustification')" = bottom ] || fail "Bottom was not chosen"
app --method ui.dialog.cancel >/dev/null
quit
ok "the Vertical Justification list is $w points wide"

# --- the Arabic document tab ---------------------------------------------------------
export QUIREWRIGHT_CONFIG_DIR=$t/config-arabic
in_arabic
launch arabic
new_document
shot arabic-tab
quit
ok "the Arabic document tab: $out/arabic-tab.png"

# --- the versions ----------------------------------------------------------------------
version=$("$qw" --version | head -1)
fresh version
quit
log=$(find "$t" -name '*.log' -path '*quirewright*' | head -1)
[ -n "$log" ] || log=$(find "$t" -name '*.log' | head -1)
first=$(head -1 "$log")
case "$version" in
  *"Omvex Rodove 0.8.1"*) ;;
  *) fail "--version says \"$version\", not the display version 0.8.1" ;;
esac
# The line that announces the log file names the version --version and
# About name.
case "$first" in
  *"Omvex Rodove 0.8.1, log file "*) ;;
  *) fail "the log begins \"$first\", not with the version 0.8.1 --version and About name" ;;
esac
# With the back-end variable unset the start-up choice is logged as the
# back end chosen, with the variable that would override it.
grep -q -E "graphics: (Vulkan|OpenGL) \(QUIREWRIGHT_GPU_BACKEND overrides\)$" "$log" ||
  fail "the log's graphics line: $(grep 'graphics:' "$log")"
ok "one version: $version; $(grep -o 'graphics: .*' "$log" | head -1)"
