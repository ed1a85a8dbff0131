#!/usr/bin/env bash
# A restaurant's menu made in French on a 1366 x 768 screen, with real X
# input: an A4 page from the start page, a title typed (one undo step) and
# set at 28 pt in the Properties panel, a price table made from the Table
# menu, filled cell by cell with Tab (a cell's typing an undo step), its
# cells copied, pasted and cut, the
# title coloured from the Swatches panel, and Ctrl+S without file dialogs.
#   french_menu_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
in_language fr
launch menu


# --- an A4 page from the start page -------------------------------------------------
wait_for welcome.preset.A4
click welcome.preset.A4
until_doc '.settings.pageWidth > 595 and .settings.pageWidth < 596' || fail "the A4 card made no A4 page"

# --- the title typed and set at 28 pt ---------------------------------------------
click tool_type
drag_on_page 60 70 530 140
empty=$(serialized)
typed "La Table du Marché"
title=$(app document.inspect | jq -r '.selection.text.story')
[ "$(story_text "$title")" = "La Table du Marché" ] || fail "the title reads $(story_text "$title")"
# The title typed is one undo step, which Ctrl+Z and Ctrl+Shift+Z take
# back and bring again byte for byte.
app document.history | jq -e '.undo[-1] == "Type" and .undo[-2] != "Type"' >/dev/null ||
  fail "typing the title left the steps $(app document.history | jq -c '.undo[-4:]')"
full=$(serialized)
key ctrl+z
[ "$(story_text "$title")" = "" ] || fail "Ctrl+Z after typing the title left $(story_text "$title")"
[ "$(serialized)" = "$empty" ] || fail "Ctrl+Z after typing the title did not give back the document as it was"
key ctrl+shift+z
[ "$(story_text "$title")" = "La Table du Marché" ] || fail "Ctrl+Shift+Z brought back $(story_text "$title")"
[ "$(serialized)" = "$full" ] || fail "Ctrl+Shift+Z did not bring back the typed document as it was"
key ctrl+a
wait_for csize
click csize
key ctrl+a
typed 28
key Return
until_ui '.widgetValues.csize == "28 pt"' || fail "the size field shows $(jq -c .widgetValues.csize "$t/now.json") after 28 typed"
[ "$(story_text "$title")" = "La Table du Marché" ] || fail "setting the size changed the title to $(story_text "$title")"
ok "an A4 page from the start page, its title typed and set at 28 pt"

# --- the price table ----------------------------------------------------------------
click tool_type
drag_on_page 60 180 530 670
typed "Menu du jour"
key Return
body=$(app document.inspect | jq -r '.selection.text.story')
[ "$body" != "$title" ] || fail "the second drag made no frame of its own"
click "menu:Table"
click "menu:Table/Create Table…"
until_ui '.dialog.id == "insertTable"' || fail "Créer un tableau… opened $(jq -c .dialog "$t/now.json")"
click dialog_bodyRows
key ctrl+a
typed 3
click dialog_columns
key ctrl+a
typed 2
until_ui '(.dialog.fields.bodyRows | tostring) == "3" and (.dialog.fields.columns | tostring) == "2"' ||
  fail "the table dialog holds $(jq -c .dialog.fields "$t/now.json") after 3 and 2 typed"
click dialog_ok
until_ui '.dialog == null' || fail "the table dialog stayed open"
for cell in "Plat" "Prix" "Soupe à l'oignon" "9,50 €" "Bœuf bourguignon" "18,00 €"; do
  typed "$cell"
  key Tab
done
app table.get '{}' >"$t/table.json" || fail "the caret left the table"
cells=$(jq -c '[.cells[]?.text // empty] // .' "$t/table.json")
# The apostrophe typed stands as a typographer's one.
for cell in "Plat" "Prix" "Soupe à l’oignon" "9,50 €" "Bœuf bourguignon" "18,00 €"; do
  grep -qF "$cell" "$t/table.json" || fail "the table lacks \"$cell\": $cells"
done
# Each cell's typing is an undo step of its own, which the Tab after it
# ends; the Tab in the last cell adds a row, a step too. Ctrl+Z takes back
# the row, then the last cell's text alone, then the one before;
# Ctrl+Shift+Z brings all three back.
# The table named: the caret leaves it when the row it stands in goes.
table_now() { app table.get "$(jq -c '{story, table}' "$t/table.json")"; }
rows() { table_now | jq '.rows | length'; }
app document.history | jq -e '.undo[-7:] == ["Type", "Type", "Type", "Type", "Type", "Type", "Type"] and .undo[-8] != "Type"' >/dev/null ||
  fail "six cells typed and a row added by Tab left the steps $(app document.history | jq -c '.undo[-9:]')"
cell() { table_now | jq -r --argjson r "$1" --argjson c "$2" '.cells[] | select(.row == $r and .col == $c) | .text'; }
key ctrl+z
[ "$(rows)" = 3 ] && [ "$(cell 2 1)" = "18,00 €" ] || fail "Ctrl+Z after the Tab in the last cell left $(rows) rows and $(cell 2 1)"
key ctrl+z
[ "$(cell 2 1)" = "" ] && [ "$(cell 2 0)" = "Bœuf bourguignon" ] ||
  fail "Ctrl+Z on the last cell typed left $(table_now | jq -c '[.cells[] | .text]')"
key ctrl+z
[ "$(cell 2 0)" = "" ] && [ "$(cell 1 1)" = "9,50 €" ] ||
  fail "Ctrl+Z on the cell before left $(table_now | jq -c '[.cells[] | .text]')"
key ctrl+shift+z
key ctrl+shift+z
key ctrl+shift+z
[ "$(cell 2 0)" = "Bœuf bourguignon" ] && [ "$(cell 2 1)" = "18,00 €" ] && [ "$(rows)" = 4 ] ||
  fail "Ctrl+Shift+Z three times brought back $(rows) rows and $(table_now | jq -c '[.cells[] | .text]')"
shot table
ok "a table from the Table menu, filled cell by cell with Tab, each cell's typing an undo step"

# --- cells copied, pasted and cut ---------------------------------------------------
# Two rows of cells copied with Ctrl+C go into the empty last row with
# Ctrl+V; Ctrl+X then empties that row and leaves it in the table, and
# Ctrl+V at a caret in its first cell fills it again.
app table.select '{"rows": [1, 2], "cols": [0, 1]}' >/dev/null
key ctrl+c
app table.select '{"rows": [3, 3], "cols": [0, 0]}' >/dev/null
key ctrl+v
[ "$(cell 3 0)" = "Soupe à l’oignon" ] && [ "$(cell 3 1)" = "9,50 €" ] ||
  fail "the copied cells pasted into the last row gave $(app table.get '{}' | jq -c '[.cells[] | .text]')"
[ "$(cell 4 0)" = "" ] || fail "the paste ran past the table"
app table.select '{"rows": [3, 3], "cols": [0, 1]}' >/dev/null
key ctrl+x
[ "$(cell 3 0)" = "" ] && [ "$(cell 3 1)" = "" ] && [ "$(cell 1 1)" = "9,50 €" ] ||
  fail "Ctrl+X on the last row left $(app table.get '{}' | jq -c '[.cells[] | .text]')"
[ "$(app table.get '{}' | jq '.rows | length')" = 4 ] || fail "Ctrl+X took rows out of the table"
# Tab from the cell before puts the caret in the emptied row's first cell;
# Ctrl+V there fills the row with the cut cells again, where it set a
# table inside the cell.
app table.select '{"rows": [2, 2], "cols": [1, 1]}' >/dev/null
key Tab
until_doc '.selection.cells == null and .selection.text.cell.row == 3 and .selection.text.cell.col == 0' ||
  fail "Tab from the last cell but two left the selection $(app document.inspect | jq -c .selection)"
key ctrl+v
[ "$(cell 3 0)" = "Soupe à l’oignon" ] && [ "$(cell 3 1)" = "9,50 €" ] ||
  fail "the cut cells pasted at a caret in a cell gave $(app table.get '{}' | jq -c '[.cells[] | .text]')"
shot cells-pasted
ok "table cells copied, pasted into cells and at a caret in a cell, and cut with the keys"

# --- the title coloured -------------------------------------------------------------
app text.select "{\"story\": $title, \"anchor\": 0, \"focus\": 19}" >/dev/null
click icon_swatches
wait_for swatches_format_text
click swatches_format_text
click "swatch_row:C=15 M=100 Y=100 K=0"
until_doc '.selection.text != null' || fail "the swatch click lost the text selection"
app document.history | jq -e '.undo[-1] == "Character Formatting"' >/dev/null ||
  fail "the swatch click on the selected title left $(app document.history | jq -c '.undo[-1:]')"
shot menu
ok "the title coloured from the Swatches panel"

# --- Ctrl+S without file dialogs says why in French ---------------------------------
click canvas
key Escape
key ctrl+s
until_ui '.widgetValues.status_message != null' || fail "Ctrl+S left no message on the status line"
jq -e '.widgetValues.status_message | startswith("Enregistrer sous\u00a0: cette session") and (contains("this run") | not)' \
  "$t/now.json" >/dev/null || fail "Ctrl+S without file dialogs says $(jq -c .widgetValues.status_message "$t/now.json")"
shot save-as
ok "Ctrl+S without file dialogs says why in French on the status line"
quit
