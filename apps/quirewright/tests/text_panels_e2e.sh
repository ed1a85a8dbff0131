#!/usr/bin/env bash
# The table, glyphs and scripts panels end to end, under the test X
# server: a fresh ui.json ("{}") is written back whole at exit with the keys in order and the two
# sample scripts, and an empty script list stays empty; with the caret in a
# table, "Row ↓" and "Alternating Row Fills" clicked with real X input and a
# glyph cell clicked in the Glyphs panel leave the document that the same
# engine commands make; the sample script "Number the pages" run from the
# Scripts panel numbers the page, as the exported PDF shows; a workspace
# row and a zoom preset chosen from the bars' menus take effect.
# Screenshots are left in OUT-FOLDER.
#   text_panels_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
ui=$QUIREWRIGHT_CONFIG_DIR/ui.json

# Polls a command's answer until the jq test holds.
until_cmd() {
  local id=$1 params=$2 test=$3
  for _ in $(seq 1 100); do
    app "$id" "$params" >"$t/now.json"
    jq -e "$test" "$t/now.json" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# show PANEL WIDGET: brings the panel forward and waits for one of its widgets.
show() {
  app window.panel.activate "{\"panel\": \"$1\"}" >/dev/null
  until_ui ".widgets[\"$2\"] != null" || fail "the $1 panel shows no $2: $(jq -c '.widgets | keys' "$t/now.json")"
}

# --- interface state defaults ------------------------------------------------------
echo '{}' >"$ui"
launch defaults
quit
expected='["brightness","screenMode","frameEdges","rulers","guides","baselineGrid","documentGrid","textThreads",
"hiddenCharacters","taggedFrames","hiddenMenuItems","showFullMenus","scripts","tagMarkers","hiddenPanels",
"colorSettings","proofColors","proofSetup","dynamicSpelling","storyEditorSize","language","flattener","pdfExport",
"displayQuality","uiScale","richBlack","overprintPreview","shortcuts","controlBar","toolsDoubleColumn","dockTab",
"openPanel","floating","dockExpanded","units","workspace","customWorkspaces","refPoint","alignTo","textStyleTab",
"guidesLocked","smartGuides","snapToGuides","snapToDocumentGrid","alignEdges","alignCenters","smartDimensions",
"smartSpacing","snapZone","formattingAffectsText","taskBar","taskBarPin","about","omvexReduceMotion","pendingUrls"]'
keys=$(jq -c 'keys_unsorted' "$ui")
[ "$keys" = "$(echo "$expected" | jq -c .)" ] || fail "ui.json keys from {}: $keys"
jq -e '.brightness == "MediumLight" and .screenMode == "preview" and .displayQuality == "high"
       and ([.scripts[][0]] == ["Number the pages", "Two-column grid"]) and .pdfExport.preset == "Desktop Printing"' \
  "$ui" >/dev/null || fail "ui.json from {} lacks a default: $(jq -c '{brightness, screenMode, displayQuality}' "$ui")"
echo '{"scripts": []}' >"$ui"
launch empty-scripts
quit
jq -e '.scripts == []' "$ui" >/dev/null || fail "an empty script list came back as $(jq -c .scripts "$ui")"
ok "{} as ui.json is written back as the default record; \"scripts\": [] stays empty"

# --- the table and glyphs panels with real X input ------------------------------------
rm -f "$ui"
launch panels
fills='{"first": 1, "firstColor": "[Black]", "firstTint": 0.1, "next": 1, "nextColor": "[None]"}'
# A 3 × 2 table with the caret in its first cell, which holds "first".
table_document() {
  app file.new '{}' >/dev/null
  app frame.create '{"rect": [72, 72, 400, 300], "content": "text", "text": "T"}' >/dev/null
  # The new table takes the caret into its first cell.
  app table.insert '{"rows": 3, "cols": 2}' >/dev/null
  app text.insert '{"text": "first"}' >/dev/null
  app table.get '{}' >/dev/null || fail "the caret is not in the table"
}
# The document without its identities, and the table.
shape() {
  app document.inspect | jq -S 'del(.. | .id?, .uid?, .story?, .generation?, .path?, .title?)' >"$t/$1-doc.json"
  app table.get '{}' | jq -S 'del(.table, .story)' >"$t/$1-table.json"
}

table_document
show table table_row_down
shot table-panel
click table_row_down
until_cmd table.get '{}' '[.cells[] | select(.row == 1 and .col == 0) | .text] == ["first"]' ||
  fail "Row ↓ did not move the row: $(jq -c '[.cells[].text]' "$t/now.json")"
click table_alt_rows
until_cmd table.get '{}' '.options.altRows != null' || fail "Alternating Row Fills did not switch on"

show glyphs glyph_search
click glyph_search
xdotool type --delay 50 'U+0041'
sleep 0.5
# "U+0041" shows + 0 1 4 A U: A is the fifth cell of the grid's first row.
read -r gx gy gw gh < <(app --method ui.inspect | jq -r '.widgets.glyph_grid | map(floor) | join(" ")')
[ -n "$gx" ] || fail "no glyph grid in ui.inspect"
xdotool mousemove --window "$wid" $((gx + 4 * 30 + 15)) $((gy + 15)) sleep 0.2 click 1
until_cmd table.get '{}' '[.cells[].text | select(endswith("A"))] | length == 1' ||
  fail "the glyph cell did not insert A: $(jq -c '[.cells[].text]' "$t/now.json")"
shot glyphs-panel
shape by-hand

table_document
app table.moveRow '{"from": 0, "to": 1}' >/dev/null
app table.options "{\"altRows\": $fills}" >/dev/null
app text.insert '{"text": "A", "raw": true}' >/dev/null
shape by-command
for part in doc table; do
  if ! diff "$t/by-hand-$part.json" "$t/by-command-$part.json" >/dev/null; then
    diff "$t/by-hand-$part.json" "$t/by-command-$part.json" >&2 || true
    fail "the clicks in the table and glyphs panels left another $part than the commands"
  fi
done
ok "Row ↓, Alternating Row Fills and a glyph cell clicked with xdotool end as the engine commands do"

# --- a sample script run from the Scripts panel ---------------------------------------
app file.new '{}' >/dev/null
show scripts scripts_run
click scripts_run
until_ui '.status == "Number the pages: 3 step(s) done"' || fail "the run said: $(jq -c .status "$t/now.json")"
shot scripts-panel
app file.exportPdf "{\"path\": \"$t/work/numbered.pdf\"}" >/dev/null
pdftotext "$t/work/numbered.pdf" - | grep -qx '1' || fail "the exported page shows no page number"
ok "Number the pages run from the Scripts panel: 3 step(s) done, and the PDF shows the number"

# --- the bars' workspace and zoom menus -----------------------------------------------
click app_workspace
until_ui '.widgets.workspace_row_1 != null' || fail "the workspace menu did not open"
click workspace_row_1
until_ui '.ui.workspace == "Book"' || fail "the Book row left the workspace $(jq -c .ui.workspace "$t/now.json")"
click status_zoom
until_ui '.widgets["zoom_preset_200%"] != null' || fail "the zoom menu did not open"
shot zoom-menu
click 'zoom_preset_200%'
until_ui '.view.zoom == 2' || fail "the 200% preset left the zoom at $(jq -c .view.zoom "$t/now.json")"
ok "a workspace row and the 200% preset, clicked with xdotool, reach ui.inspect"

# The status bar's page list and spread steps: each brings its page into view.
app file.new '{"pages": 3, "facingPages": false}' >/dev/null
until_ui '.widgetValues.status_page == "1"' || fail "the status bar shows page $(jq -c .widgetValues.status_page "$t/now.json")"
click status_page
until_ui '.widgets.page_list_2 != null' || fail "the page list did not open"
shot page-list
click page_list_2
until_ui '.widgetValues.status_page == "3"' || fail "the third row left page $(jq -c .widgetValues.status_page "$t/now.json") in view"
click status_prev
until_ui '.widgetValues.status_page == "2"' || fail "Previous Spread left page $(jq -c .widgetValues.status_page "$t/now.json") in view"
click status_first
until_ui '.widgetValues.status_page == "1"' || fail "First Spread left page $(jq -c .widgetValues.status_page "$t/now.json") in view"
ok "the page list's third row, then Previous and First Spread, clicked with xdotool, bring pages 3, 2 and 1 into view"

# --- Object Layer Options, opened over the port and clicked -----------------------------
app --method ui.dialog.open '{"id": "layerOptions", "fields": {"layers": [{"name": "Text"}, {"name": "Art"}]}}' \
  >/dev/null
until_ui '.widgets.dialog_layer_1 != null' || fail "Object Layer Options shows no layer rows"
click dialog_layer_1
until_ui '.dialog.fields.layers[1].visible == false' || fail "the Art box did not switch: $(jq -c .dialog "$t/now.json")"
shot layer-options
app --method ui.dialog.cancel >/dev/null
ok "Object Layer Options lists the layers, and a click switches one off"
quit
