#!/usr/bin/env bash
# Text styled as a person styles it, by real X input in the language
# given: a frame drawn with the type tool and typed into; a word selected
# by a drag across it takes a size and a leading typed into the Character
# panel's fields and a language picked from its list, which shows each
# name whole; a word selected by Shift+arrows is centred and then set
# right by the Paragraph panel's buttons; a line selected by Shift+End
# takes a font found by the control bar's font search, a size typed into
# the bar's size field and a paragraph style picked from its style box;
# Find/Change opened by Ctrl+F, typed into at once and after Tab, run by
# Change All, then undone; the view zoomed by Ctrl+= and Ctrl+-, by View > Zoom In and
# fitted by Ctrl+0. Only the selected text takes each change, and the keys
# typed into a field never reach the story.
#   text_paths_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch text
window_size=$(app --method ui.inspect | jq -c .window)
app file.new '{}' >/dev/null
app style.paragraph.create '{"name": "Body"}' >/dev/null
until_ui '.canvasRect != null' || fail "the new document shows no canvas"

selection() { app document.inspect | jq -c '.selection.text | [.anchor, .focus]'; }
# The story as its file holds it: the text, the paragraphs' records and
# the character runs with their overrides; until_story_record TEST waits
# until the jq test holds on it (kept in $t/held.json).
story_record() { doc_json | jq -c --arg s "$story" '.stories[$s]'; }
until_story_record() { until_holds "$1" story_record; }
text_is() {
  until_story "$story" ".text == $(jq -Rn --arg s "$1" '$s')" ||
    fail "the story holds $(jq -c .text "$t/story.json") where \"$1\" was due"
}

# --- a frame drawn with the type tool and typed into --------------------------------------
click_shown tool_type
until_ui '.tool == "type"' || fail "a click on the type tool chose $(jq -r .tool "$t/now.json")"
drag_on_page 100 100 400 300
until_released
story=$(app document.inspect | jq '.spreads[0].items[0].story')
[ "$story" != null ] || fail "the drag drew no text frame"
first="Alpha beta gamma delta"
second="Second paragraph here"
typed "$first"
press Return
typed "$second"
text=$(printf '%s\n%s' "$first" "$second")
text_is "$text"
ok "a frame drawn with the type tool takes two typed paragraphs ($window_size, $language)"

# --- a drag selects, the Character panel's size and leading style it ----------------------
# From the first line's start to past its second word.
drag_on_page 101 107 170 107
read -r anchor focus < <(app document.inspect | jq -r '.selection.text | "\(.anchor) \(.focus)"')
((anchor == 0 && focus > 0 && focus < ${#first})) || fail "the drag across the first line selected $anchor to $focus"
click_shown icon_character
type_field pcs 18
press Return
until_story_record ".chars[0] == {\"len\": $focus, \"style\": \"[None]\", \"over\": {\"size\": 18}}" ||
  fail "18 typed into the size field gave the runs $(jq -c .chars "$t/held.json") (selection 0 to $focus)"
type_field pcl 30
press Return
until_story_record ".chars[0].len == $focus and .chars[0].over.leading.value == 30 and .chars[0].over.size == 18 and (.chars[1].over == null)" ||
  fail "30 typed into the leading field gave the runs $(jq -c .chars "$t/held.json")"
[ "$(selection)" = "[0,$focus]" ] || fail "the panel's fields left the selection $(selection)"
text_is "$text"
shot character-panel
ok "a drag selects the first $focus characters; the Character panel's size and leading typed style them alone"

# --- the Character panel's language list shows each name whole and sets the one clicked ---
# An entry is as wide as the list, unless its name is wider: then the list
# cut it at its edge.
click_shown char_language
until_ui '.widgets["language:German: Swiss 2006 Reform"] != null' || fail "a click on the language field opened no list"
widths=$(jq -c '[.widgets | to_entries[] | select(.key | startswith("language:")) | .value[2] | floor] | unique' "$t/now.json")
[ "$(jq length <<<"$widths")" = 1 ] || fail "the language list cuts the names wider than it: entries $widths wide"
click_shown "language:German: Swiss 2006 Reform"
until_story_record '.chars[0].over.language == "German: Swiss 2006 Reform" and (.chars[1].over.language == null)' ||
  fail "a click on German: Swiss 2006 Reform gave the runs $(jq -c .chars "$t/held.json")"
text_is "$text"
ok "the Character panel's language list shows each name whole; the name clicked sets the selection's language"

# --- Shift+arrows select, the Paragraph panel's buttons align -----------------------------
# The keys go back to the story after Enter in a panel's field.
press ctrl+End
for _ in 1 2 3 4; do press shift+Left; done
until_doc ".selection.text.anchor == ${#text} and .selection.text.focus == $((${#text} - 4))" ||
  fail "Ctrl+End and Shift+Left four times selected $(selection)"
click_shown icon_paragraph
click_shown ppalign1
until_story_record '.paras[1].para.align == "center" and .paras[0].para.align == null' ||
  fail "the centre button gave the paragraphs $(jq -c .paras "$t/held.json")"
click_shown ppalign2
until_story_record '.paras[1].para.align == "right" and .paras[0].para.align == null' ||
  fail "the right button gave the paragraphs $(jq -c .paras "$t/held.json")"
until_ui '.widgetStates.ppalign2 // [] | index("checked")' || fail "the right button is not shown on: $(jq -c .widgetStates.ppalign2 "$t/now.json")"
text_is "$text"
shot paragraph-panel
ok "Shift+Left selects the last word; the Paragraph panel's centre and right buttons align its paragraph alone"

# --- the control bar with text selected ----------------------------------------------------
pick_menu Window Control
until_ui '.ui.controlBar == true and .widgets.cb_font_family != null' || fail "Window > Control showed no control bar for the text"
# The bar's size field is listed apart from the Properties panel's, which
# has the same id: with both shown, each has its own place.
until_ui '.widgets.ctl_csize != null and .widgets.csize != null' ||
  fail "with the bar and the Properties panel shown, ui.inspect lists the size fields $(jq -c '{ctl_csize: .widgets.ctl_csize, csize: .widgets.csize}' "$t/now.json")"
[ "$(jq -c '.widgets.ctl_csize' "$t/now.json")" != "$(jq -c '.widgets.csize' "$t/now.json")" ] ||
  fail "the bar's and the panel's size fields are listed at one place: $(jq -c .widgets.csize "$t/now.json")"
press ctrl+Home
press shift+End
until_doc ".selection.text.anchor == 0 and .selection.text.focus == ${#first}" || fail "Ctrl+Home and Shift+End selected $(selection)"
click_shown cb_font_family
until_ui '.widgetStates["font_picker.search"] // [] | index("focused")' ||
  fail "the font list opened with the focus on $(focused_widgets)"
typed JetBrains
until_ui '.widgets["font_picker.row.JetBrains Mono"] != null and .widgets["font_picker.row.Source Serif 4"] == null' ||
  fail "JetBrains typed into the font search lists $(jq -c '[.widgets | keys[] | select(startswith("font_picker.row."))]' "$t/now.json")"
click_shown "font_picker.row.JetBrains Mono"
until_story_record ".chars[0].len == $focus and .chars[0].over.fontFamily == \"JetBrains Mono\" and
    ([.chars[] | .len] | add) == ${#text} and ([.chars[] | select(.over.fontFamily == \"JetBrains Mono\") | .len] | add) == ${#first}" ||
  fail "the font picked gave the runs $(jq -c .chars "$t/held.json")"
text_is "$text"
type_field ctl_csize 24
press Return
until_story_record "([.chars[] | select(.over.size == 24) | .len] | add) == ${#first} and (.chars[-1].over.size == null)" ||
  fail "24 typed into the bar's size field gave the runs $(jq -c .chars "$t/held.json")"
click_shown cb_paragraph_style
until_ui '[.widgetLabels | to_entries[] | select((.key | startswith("cb_paragraph_style:")) and .value == "Body")] | length == 1' ||
  fail "the bar's style box lists $(jq -c '[.widgetLabels | to_entries[] | select(.key | startswith("cb_paragraph_style:")) | .value]' "$t/now.json")"
body=$(jq -r '.widgetLabels | to_entries[] | select((.key | startswith("cb_paragraph_style:")) and .value == "Body") | .key' "$t/now.json")
click_shown "$body"
until_story_record '.paras[0].style == "Body" and .paras[1].style == "[Basic Paragraph]"' ||
  fail "Body picked from the bar's style box gave the paragraphs $(jq -c .paras "$t/held.json")"
until_ui '.widgetValues.cb_paragraph_style | startswith("Body")' || fail "the bar's style box shows $(jq -c .widgetValues.cb_paragraph_style "$t/now.json")"
text_is "$text"
shot control-bar
ok "Shift+End selects the first line; the bar's font search, size field and style box style it alone"

# --- Find/Change typed into and run --------------------------------------------------------
steps=$(undo_steps)
press ctrl+f
until_ui '.dialog.id == "findChange"' || fail "Ctrl+F opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Find/Change"
# The keys typed at once go to Find what, Tab takes them on to Change to.
typed gamma
until_ui '.dialog.fields.find == "gamma"' || fail "gamma typed after Ctrl+F gave Find what $(jq -c .dialog.fields.find "$t/now.json") (the focus on $(focused_widgets))"
press Tab
until_ui '.widgetStates.dialog_change // [] | index("focused")' || fail "Tab left the focus on $(focused_widgets)"
typed Gamma
until_ui '.dialog.fields.change == "Gamma"' || fail "Gamma typed after Tab gave Change to $(jq -c .dialog.fields.change "$t/now.json")"
shot find-change
click_shown dialog_change_all
text_is "${text/gamma/Gamma}"
until_ui '.dialog.id == "findChange" and (.dialog.fields.status // "") != ""' || fail "Change All left no count in the dialog: $(jq -c .dialog "$t/now.json")"
[ "$(undo_steps)" = $((steps + 1)) ] || fail "Change All left $(undo_steps) undo steps where $((steps + 1)) were due"
press Escape
until_ui '.dialog == null' || fail "Escape left Find/Change open"
text_is "${text/gamma/Gamma}"
press ctrl+z
text_is "$text"
ok "Find/Change from Ctrl+F takes gamma typed at once and Gamma after Tab; Change All replaces it, and Ctrl+Z takes it back"

# --- the zoom by keys and by the View menu ----------------------------------------------------
zoom() { app --method ui.inspect | jq '.view.zoom'; }
# until_zoom TEST: waits until the view's zoom, as $z, passes the jq test.
until_zoom() {
  until_ui ".view.zoom as \$z | $1" || fail "the zoom is $(jq .view.zoom "$t/now.json") where $1 was due"
}
z0=$(zoom)
press ctrl+equal
until_zoom "\$z > $z0"
z1=$(zoom)
press ctrl+minus
until_zoom "\$z < $z1"
z2=$(zoom)
pick_menu View "Zoom In"
until_zoom "\$z > $z2"
# Ctrl+0 fits the page: the whole of it stands in the canvas.
press ctrl+0
until_ui '.canvasRect as [$x, $y, $w, $h] | .view as $v
    | ($x + (0 - $v.origin[0]) * $v.zoom) >= $x - 0.5 and ($y + (0 - $v.origin[1]) * $v.zoom) >= $y - 0.5
      and ($x + (595.28 - $v.origin[0]) * $v.zoom) <= $x + $w + 0.5 and ($y + (841.89 - $v.origin[1]) * $v.zoom) <= $y + $h + 0.5' ||
  fail "Ctrl+0 left the view $(jq -c '{view, canvasRect}' "$t/now.json"), the page not whole in it"
text_is "$text"
[ "$(app --method ui.inspect | jq -r .tool)" = type ] || fail "the zoom keys chose the tool $(jq -r .tool "$t/now.json")"
shot zoomed
ok "Ctrl+= and Ctrl+- zoom in and out, View > Zoom In zooms in, Ctrl+0 fits the page; the story keeps its text"
quit
