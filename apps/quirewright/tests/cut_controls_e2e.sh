#!/usr/bin/env bash
# Controls that ran long in a language, by real X input on a laptop's
# screen, where the layout walk cannot tick a box or type a note: the Pen
# tool's flyout opened by a right click shows each tool's name whole; a
# note typed into the Notes panel and added by its button gets a card
# whose buttons stand inside the panel; a hyperlink made from a typed
# address gets a row whose Delete stands whole beside its name; the Links
# panel shows a picture's status and uses whole, also at 900 × 600; Step
# and Repeat with its grid box ticked by a click keeps OK and Cancel whole,
# before any other input reaches the program.
#   cut_controls_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch cut --sample

# inside A B: whether widget A lies within widget B (a point of slack),
# as the ui.inspect in $t/now.json records them, A not hidden there.
inside() {
  jq -e --arg a "$1" --arg b "$2" '.widgets[$a] as $i | .widgets[$b] as $o | ($i != null and $o != null)
      and ((.notShown // []) | index($a)) == null
      and $i[0] >= $o[0] - 1 and $i[1] >= $o[1] - 1
      and $i[0] + $i[2] <= $o[0] + $o[2] + 1 and $i[1] + $i[3] <= $o[1] + $o[3] + 1' "$t/now.json" >/dev/null
}
rect_of() { jq -c --arg n "$1" '.widgets[$n] | map(floor)' "$t/now.json"; }
# within_window NAME: the widget whole inside the window.
within_window() {
  jq -e --arg n "$1" '.widgets[$n] as $r | $r != null and $r[0] >= 0 and $r[1] >= 0
      and $r[0] + $r[2] <= .window[0] and $r[1] + $r[3] <= .window[1]' "$t/now.json" >/dev/null
}

# --- the Pen tool's flyout ----------------------------------------------------------
wait_for tool_pen
click tool_pen 3
until_ui '.widgets["flyout_tool_convertDirection"] != null' || fail "a right click on the Pen tool opened no flyout"
shot pen-flyout
rows=(flyout_tool_pen flyout_tool_addAnchor flyout_tool_deleteAnchor flyout_tool_convertDirection)
widths=$(jq -r '[.widgets["flyout_tool_pen", "flyout_tool_addAnchor", "flyout_tool_deleteAnchor",
    "flyout_tool_convertDirection"][2] | floor] | unique | map(tostring) | join(" ")' "$t/now.json")
[[ $widths != *" "* ]] || fail "the flyout's rows are of different widths: $widths"
((widths >= 210)) || fail "the flyout's rows are $widths points wide, under 210"
for row in "${rows[@]}"; do within_window "$row" || fail "$row stands outside the window: $(rect_of "$row")"; done
# "Перетворити напрямну точку" beside "Shift+C" needs more than 210 points.
[ "$language" != uk ] || ((widths > 210)) || fail "the Ukrainian flyout stayed 210 wide, its longest name cut"
key Escape
until_ui '.widgets["flyout_tool_convertDirection"] == null' || fail "Escape left the flyout open"
ok "the Pen tool's flyout opens by a right click, its rows $widths points wide, inside the window"

# --- a note typed into the Notes panel ----------------------------------------------
# The caret in the story on page 2, where the note is anchored.
app text.select '{"story": 38, "anchor": 4, "focus": 4}' >/dev/null
click icon_notes
until_ui '.widgets["panel_body:notes"] != null' || fail "the Notes icon opened no panel"
click notes_text
note="Vérifier la légende et le crédit de la photo avant l'envoi des épreuves"
xdotool type --window "$wid" --delay 40 -- "$note"
sleep 0.5
click notes_new
until_ui '[.widgets | keys[] | select(startswith("notes_delete_"))] | length > 0' || fail "the Notes panel shows no card"
shot notes-card
body=panel_body:notes
# The card's frame runs along the panel's inside with 6 points of margin
# within it: a button that ends nearer the edge is cut there (as ui.inspect
# records what shows of it, a cut "Видалити" ended at the edge itself).
for button in $(jq -r '.widgets | keys[] | select(startswith("notes_go_to_") or startswith("notes_convert_")
    or startswith("notes_delete_"))' "$t/now.json"); do
  inside "$button" "$body" || fail "$button $(rect_of "$button") runs past the Notes panel $(rect_of "$body")"
  jq -e --arg a "$button" --arg b "$body" '.widgets[$a][0] + .widgets[$a][2] <= .widgets[$b][0] + .widgets[$b][2] - 6 + 0.5' \
    "$t/now.json" >/dev/null || fail "$button $(rect_of "$button") runs into the card's margin in $(rect_of "$body")"
done
ok "a typed note gets a card whose Go To, Convert and Delete stand inside the panel"
click icon_notes
until_ui '.widgets["panel_body:notes"] == null' || key Escape

# --- a hyperlink made from a typed address ------------------------------------------
app text.select '{"story": 38, "anchor": 10, "focus": 30}' >/dev/null
click icon_hyperlinks
until_ui '.widgets["panel_body:hyperlinks"] != null' || fail "the Hyperlinks icon opened no panel"
# An address longer than the panel is wide, with nowhere to break: the
# link is named by it.
type_into new_hyperlink_url "https://example.com/printemps/recettes-d-automne-et-soupes-du-marche"
click hyperlinks_new
until_ui '.widgets["hyperlink_delete:0"] != null' || fail "New made no hyperlink row"
# The pointer off the panel, so no tooltip stands over the row.
xdotool mousemove --window "$wid" 400 400
sleep 0.5
app --method ui.inspect >"$t/now.json"
shot hyperlink-row
body=panel_body:hyperlinks
for w in hyperlink:0 hyperlink_delete:0 new_hyperlink_url hyperlinks_new; do
  inside "$w" "$body" || fail "$w $(rect_of "$w") runs past the Hyperlinks panel $(rect_of "$body")"
done
jq -e '.widgets["hyperlink:0"] as $a | .widgets["hyperlink_delete:0"] as $b
    | ($a[0] + $a[2] <= $b[0] + 0.5) or ($a[1] + $a[3] <= $b[1] + 0.5)' "$t/now.json" >/dev/null ||
  fail "the link's name $(rect_of hyperlink:0) runs under Delete $(rect_of hyperlink_delete:0)"
ok "a hyperlink from a typed address gets a row, its name and Delete whole inside the panel"
click icon_hyperlinks
until_ui '.widgets["panel_body:hyperlinks"] == null' || key Escape

# --- a picture used three times in the Links panel ---------------------------------
# 300 pixels across 200 points: 108 ppi, on page 1 three times, so its row
# reads "1 · 108 ppi (+2)", the longest use text a page of one digit gives.
/usr/bin/convert -size 300x200 xc:'#3070b0' "$t/work/wide.png"
app file.place "{\"path\": \"$t/work/wide.png\", \"x\": 60, \"y\": 60, \"width\": 200}" >/dev/null
app edit.duplicate '{}' >/dev/null
app edit.duplicate '{}' >/dev/null
# links_cells_whole WHAT: with the Links panel open by a click on its icon,
# each row's status and use stand whole inside the panel, clear of its
# edge (ui.inspect records what shows of a cell, so a cut one ends at the
# edge itself); then the panel is closed again.
links_cells_whole() {
  click icon_links
  until_ui '.widgets["panel_body:links"] != null and ([.widgets | keys[] | select(startswith("link_row"))] | length > 0)' ||
    fail "$1: the Links icon opened no panel with rows"
  xdotool mousemove --window "$wid" 400 400
  sleep 0.5
  app --method ui.inspect >"$t/now.json"
  shot "links-$1"
  local body=panel_body:links cell
  jq -e '.widgets | keys | any(startswith("link_row") and endswith("_use:1 \u00b7 108 ppi (+2)"))' "$t/now.json" >/dev/null ||
    fail "$1: no row shows 1 · 108 ppi (+2): $(jq -c '[.widgets | keys[] | select(contains("_use:"))]' "$t/now.json")"
  while IFS= read -r cell; do
    inside "$cell" "$body" || fail "$1: $cell $(rect_of "$cell") runs past the Links panel $(rect_of "$body")"
    jq -e --arg a "$cell" --arg b "$body" '.widgets[$a][0] + .widgets[$a][2] <= .widgets[$b][0] + .widgets[$b][2] - 2' \
      "$t/now.json" >/dev/null || fail "$1: $cell $(rect_of "$cell") is cut at the Links panel's edge $(rect_of "$body")"
  done < <(jq -r '.widgets | keys[] | select(startswith("link_row") and (contains("_use:") or contains("_status:")))' "$t/now.json")
  click icon_links
  until_ui '.widgets["panel_body:links"] == null' || key Escape
  ok "$1: the Links panel shows each link's status and its use text 1 · 108 ppi (+2) whole"
}
links_cells_whole "$(jq -r '.window | map(tostring) | join("x")' "$t/now.json")"

# --- Step and Repeat with its grid box ticked ---------------------------------------
app selection.set '{"ids": [43]}' >/dev/null
click menu:Edit
app --method ui.inspect >"$t/inspect.json"
entry=$(jq -r '.widgets | keys[] | select(startswith("menu:Edit/Step and Repeat"))' "$t/inspect.json" | head -1)
[ -n "$entry" ] || fail "the Edit menu has no Step and Repeat entry"
click "$entry"
until_ui '.widgets["dialog_grid"] != null' || fail "Step and Repeat did not open"
click dialog_grid
# The dialog fits its new rows in the frames after the click, with no
# other input: the screen as the X server holds it, then what was drawn.
sleep 1.5
import -window root "$out/step-and-repeat-grid-x.png" 2>/dev/null || true
app --method ui.inspect >"$t/now.json"
jq -e '.dialog.fields.grid == true' "$t/now.json" >/dev/null || fail "the click did not tick the grid box"
for w in dialog_ok dialog_cancel dialog_grid; do
  within_window "$w" || fail "$w stands outside the window: $(rect_of "$w")"
  jq -e --arg n "$w" '((.notShown // []) | index($n)) == null and .widgets[$n][3] >= 18' "$t/now.json" >/dev/null ||
    fail "$w is cut off once the grid box is ticked: $(rect_of "$w")"
done
jq -e '.widgets["dialog_ok"][1] >= .widgets["dialog_grid"][1] + .widgets["dialog_grid"][3]' "$t/now.json" >/dev/null ||
  fail "OK $(rect_of dialog_ok) stands over the grid's rows $(rect_of dialog_grid)"
shot step-and-repeat-grid
click dialog_cancel
until_ui '.dialog == null' || fail "Cancel left Step and Repeat open"
ok "Step and Repeat with the grid box ticked keeps OK and Cancel whole"

# --- at 900 × 600: check boxes and the sections' "more" rows ---------------------------
app --method ui.resize '{"width": 900, "height": 600}' >/dev/null
until_ui '.window == [900, 600]' || fail "the window is $(jq -c .window "$t/now.json"), not 900 × 600"
# shown_check_boxes_inside: every check box shown in a panel lies whole
# inside that panel's body, its label on one line or, where the line would
# run past the body, on two (a point of slack).
shown_check_boxes_inside() {
  jq -e '. as $u | [.widgetRoles | to_entries[] | select(.value == "check box") | .key
      | select(((($u.notShown // []) | index(.)) == null) and $u.widgets[.] != null and $u.widgets[.][3] > 0)] as $boxes
    | [$u.widgets | to_entries[] | select(.key | startswith("panel_body:")) | .value] as $bodies
    | all($boxes[]; $u.widgets[.] as $r
        | [$bodies[] | select($r[0] >= .[0] - 1 and $r[0] <= .[0] + .[2] and $r[1] >= .[1] - 1 and $r[1] <= .[1] + .[3])] as $in
        | ($in | length) == 0 or any($in[]; $r[0] + $r[2] <= .[0] + .[2] + 1 and $r[1] + $r[3] <= .[1] + .[3] + 1))' \
    "$t/now.json" >/dev/null
}
app text.select '{"story": 38, "anchor": 4, "focus": 4}' >/dev/null
for panel in paragraph trackChanges; do
  app window.panel "{\"panel\": \"$panel\"}" >/dev/null
  until_ui ".widgets[\"panel_body:$panel\"] != null" || fail "the $panel panel did not open"
  sleep 0.5
  app --method ui.inspect >"$t/now.json"
  shot "check-boxes-$panel-900x600"
  shown_check_boxes_inside || fail "a check box runs past the $panel panel at 900 × 600: $(jq -c '. as $u
    | [.widgetRoles | to_entries[] | select(.value == "check box") | .key | {(.): $u.widgets[.]}]' "$t/now.json")"
done
ok "at 900 × 600 each check box of the Paragraph and Track Changes panels stands whole inside its panel"
links_cells_whole 900x600

# Each "more" row's button is named by its row's top edge; a real click on
# Transform's, the first, opens the Info panel.
app selection.set '{"ids": [43]}' >/dev/null
app window.panel '{"panel": "properties"}' >/dev/null
until_ui '[.widgets | to_entries[] | select((.key | test("more:[0-9]+$")) and .value[3] > 0)] | length > 0' ||
  fail "the Properties panel shows no \"more\" row: $(jq -c '[.widgets | keys[] | select(test("more"))]' "$t/now.json")"
jq -e '[.widgets | to_entries[] | select((.key | test("more:[0-9]+$")) and .value[3] > 0)]
    | all(.[]; (.key | capture("more:(?<top>[0-9]+)$").top | tonumber) == (.value[1] | floor)
        and .value[2] == 26 and .value[3] == 14)' "$t/now.json" >/dev/null ||
  fail "a \"more\" row is not named by its top edge: $(jq -c '[.widgets | to_entries[] | select(.key | test("more:"))]' "$t/now.json")"
first_more=$(jq -r '[.widgets | to_entries[] | select((.key | test("more:[0-9]+$")) and .value[3] > 0)]
    | sort_by(.value[1]) | .[0].key' "$t/now.json")
[ "$(jq -r --arg n "$first_more" '.widgetLabels[$n]' "$t/now.json")" != null ] || fail "$first_more has no name"
click "$first_more"
until_ui '.widgets["panel_body:info"] != null' || fail "a click on $first_more opened no Info panel"
shot more-opens-info-900x600
ok "the \"more\" rows are named by their top edges ($first_more first) and a click on Transform's opens Info"
quit
