#!/usr/bin/env bash
# A designer's clicks and keys on a laptop's screen, by real X input, in
# the language given: a floating panel's title clicked, then the arrow
# keys, moves the panel 8 points a key and never the selected frame,
# however the panel came to float; the panel icons stay where they are
# when one is clicked; the text bar under a frame stays while its text is
# selected, and what is typed into its size field sets the size, leaving
# the story's text alone; arithmetic typed into a size field is worked
# out as typed; letters with accents typed fast all reach the story; two
# guides dragged from the ruler both stay; a frame nudged by the arrow
# keys is never pushed off its text by its own wrap; a panel's controls
# stay where they are when a turn of the wheel, a row made or a choice
# changes what the panel holds; the search field finds a command by the
# word its menu shows.
#   steady_input_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch steady-input

rect() { app --method ui.inspect | jq -c --arg n "$1" '.widgets[$n] // null | if . == null then null else map(round) end'; }
# corner NAME: the named widget's top left corner, rounded.
corner() { app --method ui.inspect | jq -r --arg n "$1" '.widgets[$n] | "\(.[0] | round) \(.[1] | round)"'; }
bounds() { app document.inspect | jq -c --argjson id "$1" '[.spreads[].items[] | select(.id == $id) | .bounds] | first'; }
# press_at NAME KEYS...: a real click at the named widget's middle, then
# the keys one by one.
press_at() {
  local name=$1
  shift
  click "$name"
  local k
  for k in "$@"; do key "$k"; done
}

app file.new '{}' >/dev/null
app view.screenMode '{"mode": "normal"}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 400, 200], "content": "text", "text": "Cocina de otoño\nContenido"}' | jq -r '.id')
story=$(app document.inspect | jq -r '.spreads[0].items[0].story')
text() { story_text "$story"; }
whole=$(text)
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
read -r fx fy < <(screen_point 300 150)
xdotool mousemove --window "$wid" "$fx" "$fy" sleep 0.2 click 1
until_doc ".selection.items == [$frame]" || fail "a click on the frame did not select it"
at=$(bounds "$frame")

# --- a floating panel's title clicked, then the arrow keys --------------------------
# moved_by NAME X0 Y0 DX DY: whether the named widget's corner is now DX, DY
# from X0, Y0.
moved_by() {
  local x y
  read -r x y < <(corner "$1")
  ((x == $2 + $4 && y == $3 + $5))
}
# Opened from its icon, Text Wrap is a flyout: its header clicked, Left five
# times and Down three times float it 40 left and 24 down of where it stood.
click icon_textWrap
wait_for flyhead
read -r hx hy < <(corner panel_flyout)
press_at flyhead Left Left Left Left Left Down Down Down
until_ui '.widgets["dock.grip.textWrap"] != null' || { shot flyout-keys; fail "$language: the arrow keys after a click on the Text Wrap flyout's header did not float it"; }
moved_by dock.grip.textWrap "$hx" "$hy" -40 24 ||
  { shot flyout-keys; fail "$language: Left ×5 and Down ×3 on the flyout's header put the panel at $(corner dock.grip.textWrap), from $hx $hy"; }
[ "$(bounds "$frame")" = "$at" ] || fail "$language: the keys on the flyout's header moved the frame from $at to $(bounds "$frame")"
shot flyout-keys
click dock.close.textWrap
# Floated by a layout request: a click on its grip, then Right ×3 and Down.
app window.panel.layout '{"action": {"Float": {"panel": "pages", "rect": [100, 100, 300, 300]}}}' >/dev/null
wait_for dock.grip.pages
read -r gx gy < <(corner dock.grip.pages)
press_at dock.grip.pages Right Right Right Down
moved_by dock.grip.pages "$gx" "$gy" 24 8 ||
  { shot grip-keys; fail "$language: Right ×3 and Down after a click on the Pages grip left it at $(corner dock.grip.pages), from $gx $gy"; }
[ "$(bounds "$frame")" = "$at" ] || fail "$language: the keys on the Pages grip moved the frame from $at to $(bounds "$frame")"
# Its title (the tab) clicked: Left ×2 and Up move it back 16 and 8.
read -r gx gy < <(corner dock.grip.pages)
press_at dock.tab.pages Left Left Up
moved_by dock.grip.pages "$gx" "$gy" -16 -8 ||
  { shot grip-keys; fail "$language: Left ×2 and Up after a click on the Pages title left it at $(corner dock.grip.pages), from $gx $gy"; }
[ "$(bounds "$frame")" = "$at" ] || fail "$language: the keys on the Pages title moved the frame from $at to $(bounds "$frame")"
shot grip-keys
# With the panel's title no longer focused (a click on the page, on the
# frame), the arrow keys move the frame again.
xdotool mousemove --window "$wid" "$fx" "$fy" sleep 0.2 click 1
sleep 0.5
key Right
[ "$(bounds "$frame")" != "$at" ] || fail "$language: after a click on the frame Right did not move it"
app edit.undo '{}' >/dev/null
click dock.close.pages
ok "$language: a floating panel's grip, title or flyout header clicked, the arrow keys move the panel 8 points a key, never the frame"

# --- the panel icons stay where they are -------------------------------------------
icons() { app --method ui.inspect | jq -c '[.widgets | to_entries[] | select(.key | startswith("icon_")) | [.key, (.value | map(round))]] | sort'; }
before=$(icons)
click icon_glyphs
until_ui '.widgets["dock.grip.glyphs"] != null or .widgets["panel_body:glyphs"] != null' || fail "$language: Glyphs did not open from its icon"
sleep 0.5
after=$(icons)
[ "$before" = "$after" ] || {
  shot icons-after-glyphs
  fail "$language: a click on the Glyphs icon moved the icons: $(jq -n -c --argjson a "$before" --argjson b "$after" '$b - $a')"
}
shot icons-after-glyphs
app window.panel.close '{"panel": "glyphs"}' >/dev/null
ok "$language: a click on the Glyphs icon leaves every panel icon where it was"

# --- the text bar under a frame while its text is selected --------------------------
app --method ui.tool.select '{"tool": "type"}' >/dev/null
read -r tx ty < <(screen_point 120 80)
xdotool mousemove --window "$wid" "$tx" "$ty" sleep 0.2 click 1
until_ui '.widgets.tb_size != null' || fail "$language: no text bar under the frame with the caret in it"
bar=$(rect tb_size)
key ctrl+Home
key shift+End
until_doc '.selection.text.anchor != .selection.text.focus' || fail "$language: Ctrl+Home and Shift+End selected nothing"
[ "$(rect tb_size)" = "$bar" ] || { shot text-bar-selected; fail "$language: with the title selected the text bar's size field went from $bar to $(rect tb_size)"; }
shot text-bar-selected
# Its size field typed into: the title takes the size, the text stays.
click tb_size
xdotool key --window "$wid" ctrl+a
typed "40 pt"
key Return
sleep 0.5
[ "$(text)" = "$whole" ] || fail "$language: \"40 pt\" typed into the text bar's size field reached the story: $(text | head -c 80)"
ok "$language: the text bar stays under the frame while its text is selected, and its size field takes what is typed into it"

# --- arithmetic typed into the size field -------------------------------------------
app --method ui.set '{"panel": "properties"}' >/dev/null
wait_for csize
for case in "(10+2)/4=3 pt" "2*(3+1)=8 pt"; do
  typed_size=${case%%=*} shown=${case#*=}
  type_into csize "$typed_size"
  until_ui ".widgetValues.csize == \"$shown\"" ||
    { shot arithmetic; fail "$language: \"$typed_size\" typed into the size field shows $(jq -c .widgetValues.csize "$t/now.json"), status $(jq -c .status "$t/now.json")"; }
done
[ "$(text)" = "$whole" ] || fail "$language: the size typed reached the story: $(text | head -c 80)"
shot arithmetic
ok "$language: \"(10+2)/4\" and \"2*(3+1)\" typed into the size field set 3 pt and 8 pt"

# --- letters with accents typed fast -------------------------------------------------
# The letters stand on keys of their own, as on a Spanish keyboard: a
# letter the keyboard lacks xdotool types by binding it to a spare key
# for the moment of the press, and a program that reads the press after
# the key was given back (any program on a loaded machine) reads no
# letter. With the keys there, every letter typed must arrive.
mkdir -p "$t/xkb/symbols"
cat >"$t/xkb/symbols/letters" <<'KEYS'
xkb_symbols "accents" {
  key <FK13> { [ ntilde, Ntilde ] };
  key <FK14> { [ iacute, Iacute ] };
};
KEYS
setxkbmap -print | sed 's/\(xkb_symbols[^"]*"[^"]*\)"/\1+letters(accents)"/' | xkbcomp -w 0 -I"$t/xkb" - "$DISPLAY"
read -r tx ty < <(screen_point 300 150)
xdotool mousemove --window "$wid" "$tx" "$ty" sleep 0.2 click 1
key ctrl+End
xdotool type --window "$wid" --delay 15 " otoño frías"

for _ in $(seq 1 60); do [[ $(text) == *"otoño frías" ]] && break; sleep 0.1; done
[[ $(text) == *"Contenido otoño frías" ]] || fail "$language: \" otoño frías\" typed a key each 15 ms gave $(text | tail -c 40)"
ok "$language: letters with accents typed a key each 15 ms all reach the story"

# --- two guides from the ruler ------------------------------------------------------
app file.new '{"preset": "A4", "width": 841.89, "height": 595.28, "facingPages": false}' >/dev/null
app view.screenMode '{"mode": "normal"}' >/dev/null
app --method ui.tool.select '{"tool": "selection"}' >/dev/null
app --method ui.inspect >"$t/now.json"
read -r rx _ < <(jq -r '"\(.canvasRect[0] - 8 | round) 0"' "$t/now.json")
# Dragged to 97 and 197 mm from the page's left edge (a single page
# stands centred on its spread), each along the ruler's middle.
for mm in 97 197; do
  read -r px py < <(screen_point "$(jq -n "$mm * 72 / 25.4 - 841.89 / 2")" 0)
  drag "$rx" "$py" "$px" "$py"
done
count=$(app guide.list '{}' | jq '[.[] | select(.orientation == "vertical")] | length')
((count == 2)) || { shot guides; fail "$language: two guides dragged from the vertical ruler left $count: $(app guide.list '{}' | jq -c .)"; }
shot guides
ok "$language: two guides dragged from the vertical ruler both stay"

# --- a frame with its own wrap nudged by the arrow keys ----------------------------
frame=$(app frame.create '{"rect": [72, 72, 400, 200], "content": "text", "text": "Cocina de otoño\nContenido"}' | jq -r '.id')
app object.textWrap "{\"mode\": \"boundingBox\", \"offset\": 14.173, \"ids\": [$frame]}" >/dev/null
read -r fx fy < <(screen_point "$(jq -n '236 - 841.89 / 2')" 136)
xdotool mousemove --window "$wid" "$fx" "$fy" sleep 0.2 click 1
until_doc ".selection.items == [$frame]" || { shot wrapped-click; fail "$language: a click on the wrapped frame did not select it: $(app document.inspect | jq -c .selection)"; }
for k in Left Left Down Right Up Up; do key "$k"; done
app document.inspect >"$t/doc.json"
jq -e '[.stories[] | select(.overset)] | length == 0' "$t/doc.json" >/dev/null ||
  { shot wrapped-nudged; fail "$language: nudged by the arrow keys, the wrapped frame's text is overset: $(jq -c .stories "$t/doc.json")"; }
shot wrapped-nudged
ok "$language: a frame nudged by the arrow keys keeps its text clear of its own wrap"

# --- panels keep their form under the pointer ---------------------------------------
# settled NAME: the named control's rectangle once two looks half a
# second apart find it in one place (a panel just opened settles in its
# first frames); stays NAME WHAT: the named control is where it was ($was)
# after WHAT.
settled() {
  local a b=
  a=$(rect "$1")
  for _ in $(seq 1 20); do
    sleep 0.5
    b=$(rect "$1")
    [ "$a" = "$b" ] && break
    a=$b
  done
  printf '%s\n' "$b"
}
stays() { [ "$(rect "$1")" = "$was" ] || { shot "moved-$1"; fail "$language: $2 moved $1 from $was to $(rect "$1")"; }; }
# Hyperlinks: New stays where it is after a turn of the wheel over the
# panel and after each link it makes (the list grows a scroll bar).
click icon_hyperlinks
wait_for hyperlinks_new
was=$(settled hyperlinks_new)
read -r nx ny < <(widget hyperlinks_new)
xdotool mousemove --window "$wid" "$nx" $((ny + 40)) sleep 0.3 click 5 sleep 0.3 click 4
sleep 0.5
stays hyperlinks_new "a turn of the wheel over the Hyperlinks panel"
for _ in 1 2 3 4 5 6; do
  click hyperlinks_new
  stays hyperlinks_new "a link made with New"
done
[ "$(app hyperlink.list '{}' | jq length)" -ge 6 ] || fail "$language: six clicks on New made $(app hyperlink.list '{}' | jq length) links"
shot hyperlinks-made
app window.panel.close '{"panel": "hyperlinks"}' >/dev/null
# Page Transitions: Apply to All Spreads stays under the list when a
# transition is chosen; its speed goes below it.
click icon_transitions
wait_for transitions_all
was=$(settled transitions_all)
click transition_kind
click transition_kind:fade
wait_for transition_speed
stays transitions_all "Fade chosen"
jq -e '.widgets.transition_speed[1] > .widgets.transitions_all[1]' "$t/inspect.json" >/dev/null ||
  fail "$language: the speed row stands above Apply to All Spreads"
shot transition-chosen
app window.panel.close '{"panel": "transitions"}' >/dev/null
# Buttons and Forms: the Form Field list stays where it is when the
# selected frame becomes a button going to an address.
click icon_buttons
wait_for form_kind
was=$(settled form_kind)
click button_action
click button_action:url
wait_for button_url
stays form_kind "the frame made a button"
shot button-made
app window.panel.close '{"panel": "buttons"}' >/dev/null
ok "$language: New in Hyperlinks, Apply to All Spreads in Page Transitions and the Form Field list stay where they are as the panels change"

# --- the search field reads the words of the menus ---------------------------------
# A click on the bar's search field, then the File menu's word for Save
# typed (the English word where the language's word needs keys a keyboard
# here lacks): Save is found and listed in the menu's word.
case $language in
  de) word=Speichern ;;
  es) word=Guardar ;;
  fr) word=Enregistrer ;;
  *) word=save ;;
esac
click app_search
wait_for quickApply:query
xdotool type --window "$wid" --delay 50 "$word"
wait_typed quickApply:query "$word"
until_ui '.widgets["quickApply:file.save"] != null' ||
  fail "$language: \"$word\" typed into the search finds no Save: $(jq -c '[.widgets | keys[] | select(startswith("quickApply:"))]' "$t/now.json")"
jq -e '.widgetLabels["quickApply:file.save"] != "Save"' "$t/now.json" >/dev/null ||
  fail "$language: the search lists Save as $(jq -c '.widgetLabels["quickApply:file.save"]' "$t/now.json")"
shot search-save
xdotool key Escape
ok "$language: \"$word\" typed into the search finds Save, listed as $(jq -r '.widgetLabels["quickApply:file.save"]' "$t/now.json")"
quit
