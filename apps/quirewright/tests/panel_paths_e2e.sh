#!/usr/bin/env bash
# A person's first page, by real X input in the language given: a page
# from the start page's A4 preset; a text frame drawn with the type tool
# chosen in the tools panel, typed into, the typing undone by Ctrl+Z and
# redone by Ctrl+Shift+Z; Escape back to the selection tool with the frame
# selected; a swatch clicked in the Swatches panel fills it and the panel's
# menu makes a colour group; a paragraph style made by the Paragraph
# Styles panel's button, renamed in its options opened from the row's
# menu and applied by a click on its row; a character style made by its
# panel's button and applied by a click on its row; the frame renamed in the Layers
# panel by a double click on its row and a name typed; a page added by
# the Pages panel's button and two more from a thumbnail's menu; the
# control bar shown from the Window menu and a position typed into its X
# field (Ctrl+Z while it is typed into taking back its text alone), then
# undone by Ctrl+Z. The keys typed into the panels and dialogs
# never reach the story or the tools.
#   panel_paths_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch panels
window_size=$(app --method ui.inspect | jq -c .window)
items() { app document.inspect | jq -c "[.spreads[].items[]]"; }
item() { app document.inspect | jq -c --argjson f "$frame" "[.spreads[].items[] | select(.id == \$f)][0]"; }
# story_is TEXT: waits until the frame's story holds TEXT.
story_is() {
  until_story "$story" ".text == $(jq -Rn --arg s "$1" '$s')" ||
    fail "the story holds $(jq -c .text "$t/story.json") where \"$1\" was due"
}

# new_style_row ICON PREFIX: opens a style panel by its icon and makes a
# style by its new button (PREFIX + "s.new"); `made` is the new row's widget
# (PREFIX + "." + its name).
new_style_row() {
  click_shown "$1"
  until_ui ".widgets[\"$2s.new\"] != null" || fail "the panel of $2s.new did not open from its icon"
  local before
  before=$(jq -c --arg p "$2." '[.widgets | keys[] | select(startswith($p))]' "$t/now.json")
  click_shown "$2s.new"
  until_ui "[.widgets | keys[] | select(startswith(\"$2.\"))] | length > ($before | length)" || fail "the panel's new style button made no style"
  made=$(jq -r --arg p "$2." --argjson b "$before" '[.widgets | keys[] | select(startswith($p))] - $b | .[0]' "$t/now.json")
}
# selection_style_is KEY NAME: waits until the selection's KEY
# (paragraphStyle or characterStyle) is NAME.
selection_style_is() {
  local now
  for _ in $(seq 1 600); do
    now=$(app type.selectionAttrs '{}' | jq -r ".$1")
    [ "$now" = "$2" ] && return 0
    sleep 0.05
  done
  fail "a click on the row of $2 left the frame's text in $now"
}

# --- a page from the start page ------------------------------------------------------------
# On a short screen the presets stand below the window's foot, and the
# start page scrolls to them.
wheel_to welcome.preset.A4
click_shown welcome.preset.A4
until_ui '(.documents | length) == 1 and .canvasRect != null' || fail "the A4 preset opened no document"
[ "$(app document.inspect | jq '.settings.pageWidth | round')" = 595 ] || fail "the A4 preset made a page $(app document.inspect | jq .settings.pageWidth) wide"
ok "the start page's A4 preset opens an A4 page ($window_size, $language)"

# --- a text frame drawn and typed into, the typing undone and redone by keys ---------------------
click_shown tool_type
until_ui '.tool == "type"' || fail "a click on the type tool chose $(jq -r .tool "$t/now.json")"
drag_on_page 100 100 400 300
until_released
frame=$(items | jq '.[0].id')
story=$(items | jq '.[0].story')
[ "$frame" != null ] || fail "the drag drew no frame"
text="Grüße aus Köln"
typed "$text"
story_is "$text"
steps=$(undo_steps)
press ctrl+z
story_is ""
[ "$(items | jq length)" = 1 ] || fail "Ctrl+Z undid the frame with the typing"
press ctrl+shift+z
story_is "$text"
[ "$(undo_steps)" = "$steps" ] || fail "Ctrl+Shift+Z left $(undo_steps) undo steps where $steps were"
press Escape
until_ui '.tool == "selection"' || fail "Escape left the tool $(jq -r .tool "$t/now.json")"
until_doc ".selection.items == [$frame]" || fail "Escape left the selection $(app document.inspect | jq -c .selection)"
shot typed-frame
ok "a frame drawn with the type tool takes \"$text\"; Ctrl+Z and Ctrl+Shift+Z undo and redo it; Escape selects the frame"

# --- the Swatches panel: a swatch clicked, a colour group from its menu -------------------------------
cyan="C=100 M=0 Y=0 K=0"
click_shown icon_swatches
click_shown "swatch_row:$cyan"
until_doc "[.spreads[].items[] | select(.id == $frame)][0].fill == \"$cyan\"" || fail "the swatch clicked filled the frame with $(item | jq -c .fill)"
click_shown swatches_menu
click_shown swatches_menu.newGroup
until_ui '[.widgets | keys[] | select(startswith("swatch_group:"))] | length == 1' || fail "the panel menu's New Color Group made no group"
shot swatches
ok "the Swatches panel: a swatch clicked fills the frame, its menu's New Color Group makes a group"

# --- the Paragraph Styles panel: a style made, renamed from its row's menu and applied ------------------
new_style_row icon_paragraphStyles pstyle
click_shown "$made" 3
click_shown style_menu.paragraphStyleOptions
until_ui '.dialog.id == "paragraphStyleOptions"' || fail "the row's menu opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Paragraph Style Options"
type_field dialog_rename "Fließtext"
press Return
until_ui '.dialog == null and .widgets["pstyle.Fließtext"] != null' || fail "the style was not renamed: $(jq -c '[.dialog.id, (.widgets | keys[] | select(startswith("pstyle.")))]' "$t/now.json")"
app document.inspect | jq -e '.paragraphStyles | index("Fließtext")' >/dev/null || fail "the document's styles: $(app document.inspect | jq -c .paragraphStyles)"
click_shown "pstyle.Fließtext"
# With the frame selected, its text takes the style.
selection_style_is paragraphStyle Fließtext
story_is "$text"
shot paragraph-styles
ok "the Paragraph Styles panel: a style made by its button, renamed in its options from the row's menu, applied by a click"

# --- the Character Styles panel: a style made by its button and applied by a click on its row --------------
new_style_row icon_characterStyles cstyle
click_shown "$made"
selection_style_is characterStyle "${made#cstyle.}"
story_is "$text"
ok "the Character Styles panel: a style made by its button and applied by a click on its row"

# --- the Layers panel: the frame renamed by a double click on its row ------------------------------------
click_shown docktab_layers
until_ui ".widgets[\"layers.item.$frame\"] != null" || fail "the Layers panel shows no row for the frame"
click_shown layers.new
until_doc '.layers | length == 2' || fail "the Layers panel's new layer button made $(app document.inspect | jq '.layers | length') layers"
until_ui ".widgets[\"layers.item.$frame\"] != null" || fail "the frame's row went with the new layer"
at=$(jq -r --arg n "layers.item.$frame" '.widgets[$n] | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $at sleep 0.2 click --repeat 2 --delay 80 1
until_ui '.widgetStates["layers.rename"] // [] | index("focused")' || fail "a double click on the frame's row opened no name field: $(focused_widgets)"
press ctrl+a
xdotool type --window "$wid" --delay 40 "Überschrift"
wait_typed layers.rename "Überschrift"
press Return
until_doc "[.spreads[].items[] | select(.id == $frame)][0].name == \"Überschrift\"" || fail "the frame is named $(item | jq -c .name)"
story_is "$text"
[ "$(app --method ui.inspect | jq -r .tool)" = selection ] || fail "the name typed chose the tool $(jq -r .tool "$t/now.json")"
shot layers
ok "the Layers panel: a new layer by its button, the frame renamed by a double click and a name typed"

# --- the Pages panel: a page by its button, two more from a thumbnail's menu ------------------------
click_shown docktab_pages
click_shown pages.new
until_doc '.pageCount == 2' || fail "the Pages panel's new page button left $(app document.inspect | jq .pageCount) pages"
click_shown pages.page.1 3
click_shown "page_menu.Insert Pages…"
until_ui '.dialog.id == "cmd:layout.pages.insert"' || fail "the thumbnail's Insert Pages… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Insert Pages"
type_field dialog_count 2
press Return
until_doc '.pageCount == 4' || fail "Insert Pages from the thumbnail's menu left $(app document.inspect | jq .pageCount) pages"
shot pages
ok "the Pages panel: a page by its button, two from a thumbnail's Insert Pages… typed and confirmed by Enter"

# --- the control bar from the Window menu, its X field typed, Ctrl+Z -----------------------------------
pick_menu Window Control
until_ui '.ui.controlBar == true and .widgets.cx != null' || fail "Window > Control showed no control bar"
x_before=$(item | jq -c '.bounds[0]')
# Ctrl+Z in a field takes back what was typed there, never a step of the
# document.
steps=$(undo_steps)
type_field cx 9p
press ctrl+z
until_ui '.widgetValues.cx != "9p"' || fail "Ctrl+Z in the X field left it showing 9p"
[ "$(undo_steps)" = "$steps" ] || fail "Ctrl+Z in the X field undid a step of the document"
type_field cx 12p
press Return
until_doc "[.spreads[].items[] | select(.id == $frame)][0].bounds[0] == 144" || fail "12p typed into X put the frame at $(item | jq -c .bounds)"
story_is "$text"
shot control-bar
press ctrl+z
until_doc "[.spreads[].items[] | select(.id == $frame)][0].bounds[0] == $x_before" || fail "Ctrl+Z after the X field left the frame at $(item | jq -c .bounds)"
story_is "$text"
ok "Window > Control: Ctrl+Z in the X field takes back its text, 12p typed and Enter move the frame, Ctrl+Z then moves it back"
quit
