#!/usr/bin/env bash
# An exhibition catalogue made in French on a 1366 x 768 screen, with real
# X input: four pages in two columns from the New Document dialog, a folio
# with the page number marker typed on the parent spread, three paragraphs
# typed as one undo step, a drop cap and a paragraph style made from it, a
# table of works with a header row, a pull quote the body wraps round, a
# picture and its caption grouped, the title's character style, and the
# PDF checked by qpdf, pdftotext and pdffonts.
#   french_catalogue_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
in_language fr
launch catalogue

double_click() {
  xdotool mousemove --window "$wid" $(widget "$1") sleep 0.2 click --repeat 2 --delay 80 1
  sleep 0.8
}
# open_from_icon ICON WIDGET: the panel of the icon shown, by a click on the
# icon unless the widget is already drawn (a second click closes it).
open_from_icon() {
  [ -n "$(widget "$2")" ] || click "$1"
  wait_for "$2"
}
attrs() { app type.selectionAttrs '{}'; }
# ink X0 Y0 X1 Y1: how many pixels of a window screenshot's box are dark,
# as glyphs are on a white page.
ink() {
  app --method ui.screenshot "{\"path\": \"$t/work/ink.png\"}" >/dev/null
  convert "$t/work/ink.png" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" -colorspace Gray -threshold 50% -format '%[fx:round(w*h*(1-mean))]' info:
}

# --- four pages in two columns from the New Document dialog ----------------------
xdotool mousemove --window "$wid" 600 400 sleep 0.2
key ctrl+n
until_ui '.dialog.id == "newDocument"' || fail "Ctrl+N opened $(jq -c .dialog "$t/now.json")"
click dialog_pages
key ctrl+a
typed 4
click dialog_columns
key ctrl+a
typed 2
click dialog_primaryTextFrame
until_ui '(.dialog.fields.pages | tostring) == "4" and (.dialog.fields.columns | tostring) == "2" and .dialog.fields.primaryTextFrame' ||
  fail "the dialog holds $(jq -c .dialog.fields "$t/now.json") after 4 pages, 2 columns and the primary frame"
click dialog_ok
until_doc '[.spreads[].pages[]?] | length == 4' || fail "the new document has not four pages"
app document.inspect >"$t/doc.json"
body=$(jq -r '.spreads[0].items[0].story' "$t/doc.json")
jq -e '.spreads[0].items[0].columns == 2' "$t/doc.json" >/dev/null || fail "the primary frame has $(jq -c '.spreads[0].items[0].columns' "$t/doc.json") columns"
ok "four pages with a primary text frame in two columns from the New Document dialog"

# --- the folio on the parent spread ----------------------------------------------
click docktab_pages
wait_for pages.parent.A
double_click pages.parent.A
click tool_type
# The left page of the parent spread, at its foot.
drag_on_page -560 746 -380 770
folio=$(app document.inspect | jq -r '.selection.text.story // empty')
[ -n "$folio" ] || fail "the drag on the parent spread made no text frame: $(app document.inspect | jq -c .selection)"
click "menu:Type"
xdotool mousemove --window "$wid" $(widget "menu:Type/Insert Special Character") sleep 0.6
xdotool mousemove --window "$wid" $(widget "menu:Type/Insert Special Character/Markers") sleep 0.6
click "menu:Type/Insert Special Character/Markers/Current Page Number"
typed " · Lumières du Nord"
until_story "$folio" '(.text | sub("\n+$"; "")) == "\ue000 · Lumières du Nord"' || fail "the folio reads $(jq -r .text "$t/story.json" | od -c | head -2)"
# What was typed on the parent is drawn there as it is typed.
dark=$(ink "$x0" "$y0" "$x1" "$y1")
((dark > 40)) || fail "the folio typed on the parent spread is not drawn ($dark dark pixels in its frame)"
shot parent-folio
ok "a folio with the page number marker typed on the parent spread, drawn as typed"

# --- the body text typed in its two columns --------------------------------------
double_click pages.page.0
read -r x y < <(screen_point 120 60)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
[ "$(app document.inspect | jq -r '.selection.text.story')" = "$body" ] || fail "the click in the primary frame placed no caret in it"
empty=$(serialized)
steps=$(app document.history | jq '.undo | length')
title="Lumières du Nord"
lead="Quarante œuvres venues de collections privées, de Boudin à Monet."
walk="Le parcours suit la côte, d’Honfleur à Fécamp, jusqu’aux falaises."
typed "$title"
key Return
typed "$lead"
key Return
typed "$walk"
text=$title$'\n'$lead$'\n'$walk
until_story "$body" "(.text | sub(\"\\n+\$\"; \"\")) == $(jq -n --arg s "$text" '$s')" || fail "the body reads $(jq -r .text "$t/story.json")"
# Three paragraphs typed with Return between them are one undo step, which
# Ctrl+Z takes back whole and Ctrl+Shift+Z brings back byte for byte.
app document.history | jq -e --argjson n "$steps" '.undo[-1] == "Type" and (.undo | length) == $n + 1' >/dev/null ||
  fail "typing three paragraphs left the steps $(app document.history | jq -c '.undo[-6:]')"
full=$(serialized)
key ctrl+z
[ "$(story_text "$body")" = "" ] || fail "Ctrl+Z after typing the body left $(story_text "$body")"
[ "$(serialized)" = "$empty" ] || fail "Ctrl+Z after typing the body did not give back the document as it was"
key ctrl+shift+z
[ "$(serialized)" = "$full" ] || fail "Ctrl+Shift+Z did not bring back the typed body as it was"
ok "three paragraphs typed with Return between them, one undo step"

# --- a drop cap, and a paragraph style made from it ------------------------------
read -r x y < <(screen_point 90 60)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
[ "$(app document.inspect | jq -r '.selection.text.anchor')" -gt 17 ] || fail "the click on the lead paragraph put the caret at $(app document.inspect | jq -c .selection.text)"
open_from_icon icon_paragraph ppdl
type_into ppdl 3
type_into ppdc 1
attrs | jq -e '.para.dropCapLines == 3 and .para.dropCapChars == 1' >/dev/null ||
  fail "the drop cap fields set $(attrs | jq -c '[.para.dropCapLines, .para.dropCapChars]')"
open_from_icon icon_paragraphStyles pstyles.new
click pstyles.new
wait_for "pstyle.Style de paragraphe 1"
app document.inspect | jq -e '.paragraphStyles | index("Style de paragraphe 1")' >/dev/null ||
  fail "the new paragraph style is not in the document: $(app document.inspect | jq -c .paragraphStyles)"
# The style made from the selection holds its drop cap: the third
# paragraph, clicked into, takes it from the panel's list.
read -r x y < <(screen_point 150 86)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
open_from_icon icon_paragraphStyles "pstyle.Style de paragraphe 1"
click "pstyle.Style de paragraphe 1"
attrs | jq -e '.paragraphStyle == "Style de paragraphe 1" and .para.dropCapLines == 3 and .para.dropCapChars == 1' >/dev/null ||
  fail "the style clicked gave the third paragraph $(attrs | jq -c '{paragraphStyle, l: .para.dropCapLines, c: .para.dropCapChars}')"
shot drop-caps
ok "a drop cap set in the Paragraph panel, a paragraph style made from it and applied to the next paragraph"

# --- the table of works, its header row first ------------------------------------
# The keys are the style list's after a click on its row: a click in the
# text gives them back to the story.
read -r x y < <(screen_point 150 86)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
key ctrl+End
key Return
# The table's paragraph in the basic style, without the drop cap.
open_from_icon icon_paragraphStyles "pstyle.[Basic Paragraph]"
click "pstyle.[Basic Paragraph]"
attrs | jq -e '.paragraphStyle == "[Basic Paragraph]" and .para.dropCapLines == 0' >/dev/null ||
  fail "the basic style clicked left $(attrs | jq -c '{paragraphStyle, l: .para.dropCapLines}')"
click "menu:Table"
click "menu:Table/Create Table…"
until_ui '.dialog.id == "insertTable"' || fail "Créer un tableau… opened $(jq -c .dialog "$t/now.json")"
for field in headerRows:1 bodyRows:2 columns:3; do
  click "dialog_${field%%:*}"
  key ctrl+a
  typed "${field#*:}"
done
until_ui '(.dialog.fields.headerRows | tostring) == "1" and (.dialog.fields.bodyRows | tostring) == "2" and (.dialog.fields.columns | tostring) == "3"' ||
  fail "the table dialog holds $(jq -c .dialog.fields "$t/now.json") after 1, 2 and 3 typed"
click dialog_ok
until_ui '.dialog == null' || fail "the table dialog stayed open"
works=("Œuvre" "Artiste" "Année" "La Plage de Trouville" "Eugène Boudin" "1865" "La Falaise d’Aval" "Gustave Courbet" "1869")
for cell in "${works[@]}"; do
  typed "$cell"
  [ "$cell" = "${works[-1]}" ] || key Tab
done
app table.get '{}' >"$t/table.json" || fail "the caret left the table"
jq -e '.headerRows == 1 and (.rows | length) == 3' "$t/table.json" >/dev/null ||
  fail "the table has $(jq -c '{headerRows, rows: (.rows | length)}' "$t/table.json")"
for i in "${!works[@]}"; do
  [ "$(jq -r --argjson r $((i / 3)) --argjson c $((i % 3)) '.cells[] | select(.row == $r and .col == $c) | .text' "$t/table.json")" = "${works[$i]}" ] ||
    fail "cell $i reads $(jq -c --argjson r $((i / 3)) --argjson c $((i % 3)) '.cells[] | select(.row == $r and .col == $c)' "$t/table.json"), not ${works[$i]}"
done
shot table
ok "a table of works with a header row from the Table menu, filled cell by cell with Tab"

# --- a pull quote with a text wrap ----------------------------------------------
key Escape
key Escape
click tool_rectangleFrame
drag_on_page 36 66 300 100
quote=$(app document.inspect | jq -r '.selection.items[0] // empty')
[ -n "$quote" ] || fail "the frame tool's drag selected nothing"
# The type tool's click in the empty frame makes it a text frame.
click tool_type
xdotool mousemove --window "$wid" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) sleep 0.2 click 1
until_doc ".selection.text.frame == $quote and .selection.text.story != null" || true
quote_story=$(app document.inspect | jq -r --argjson f "$quote" 'select(.selection.text.frame == $f) | .selection.text.story')
[ -n "$quote_story" ] || fail "the type tool's click in the empty frame gave $(app document.inspect | jq -c .selection)"
typed "« La lumière change à chaque heure. »"
until_story "$quote_story" '(.text | sub("\n+$"; "")) == "« La lumière change à chaque heure. »"' || fail "the pull quote reads $(jq -r .text "$t/story.json")"
key Escape
open_from_icon icon_textWrap wrapmode1
click wrapmode1
type_into wo0 1p0
until_ui '[.widgetValues.wo0, .widgetValues.wo1, .widgetValues.wo2, .widgetValues.wo3] == ["1p0", "1p0", "1p0", "1p0"]' ||
  fail "the linked wrap offsets show $(jq -c '[.widgetValues.wo0, .widgetValues.wo1, .widgetValues.wo2, .widgetValues.wo3]' "$t/now.json")"
doc_json | jq -e --argjson id "$quote" '[.. | objects | select(.id? == $id)][0].wrap | .mode == "boundingBox" and .offsets == [12, 12, 12, 12]' >/dev/null ||
  fail "the pull quote's wrap is $(doc_json | jq -c --argjson id "$quote" '[.. | objects | select(.id? == $id)][0].wrap')"
app document.history | jq -e '.undo[-2:] == ["Text Wrap", "Text Wrap"]' >/dev/null ||
  fail "the wrap and its offset left the steps $(app document.history | jq -c '.undo[-4:]')"
shot pull-quote
ok "a pull quote typed into a frame drawn over the body, the body wrapped round it by 1p0"

# --- a picture with its caption, grouped -----------------------------------------
convert -size 400x300 gradient:'#f4c26b-#3b6e9e' -fill '#fff3d6' -draw 'circle 300,90 330,90' "$t/work/soleil.png"
key Escape
key Escape
click tool_rectangleFrame
drag_on_page 312 40 576 238
picture=$(app document.inspect | jq -r '.selection.items[0] // empty')
[ -n "$picture" ] || fail "the frame tool's drag selected nothing"
# No file dialogs in this session: the picture goes into the selected frame
# by the command File › Place runs.
app file.place "{\"path\": \"$t/work/soleil.png\", \"frame\": $picture}" >/dev/null
click tool_type
# The picture's middle, for the click that selects it below.
picture_x=$(((x0 + x1) / 2)) picture_y=$(((y0 + y1) / 2))
drag_on_page 312 246 576 276
caption=$(app document.inspect | jq -r '.selection.text.frame // empty')
[ -n "$caption" ] && [ "$caption" != "$picture" ] || fail "the caption's drag made no frame: $(app document.inspect | jq -c .selection)"
typed "Claude Monet, Impression, 1872"
key Escape
key Escape
# The selection tool: the picture, Shift and the caption, Ctrl+G.
click tool_selection
xdotool mousemove --window "$wid" "$picture_x" "$picture_y" sleep 0.2 click 1 sleep 0.3 \
  keydown shift mousemove --window "$wid" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) sleep 0.2 click 1 sleep 0.2 keyup shift
sleep 0.5
app document.inspect | jq -e --argjson p "$picture" --argjson c "$caption" '(.selection.items | sort) == ([$p, $c] | sort)' >/dev/null ||
  fail "the picture and Shift and the caption selected $(app document.inspect | jq -c .selection)"
key ctrl+g
app document.history | jq -e '.undo[-1] == "Group"' >/dev/null || fail "Ctrl+G left $(app document.history | jq -c '.undo[-2:]')"
app document.inspect | jq -e --argjson p "$picture" --argjson c "$caption" \
  'any(.spreads[0].items[]; .children != null and ([.children[].id] | sort) == ([$p, $c] | sort))' >/dev/null ||
  fail "the group holds $(app document.inspect | jq -c '[.spreads[0].items[] | select(.children != null) | [.children[].id]]')"
shot picture-group
ok "a placed picture and its caption typed below it, grouped with Ctrl+G"

# --- the title set large, a character style made from it -----------------------
key Escape
click tool_type
read -r x y < <(screen_point 60 42)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
key Home
key shift+End
app document.inspect | jq -e --argjson s "$body" '.selection.text | .story == $s and ([.anchor, .focus] | sort) == [0, 17]' >/dev/null ||
  fail "Home and Shift+End on the title selected $(app document.inspect | jq -c .selection.text)"
click docktab_properties
wait_for csize
click csize
key ctrl+a
typed 24
key Return
until_ui '.widgetValues.csize == "24 pt"' || fail "the size field shows $(jq -c .widgetValues.csize "$t/now.json") after 24 typed"
[ "$(story_text "$body" | head -1)" = "Lumières du Nord" ] || fail "setting the size changed the title to $(story_text "$body" | head -1)"
open_from_icon icon_characterStyles cstyles.new
click cstyles.new
wait_for "cstyle.Style de caractère 1"
attrs | jq -e '.chars.size == 24' >/dev/null || fail "the title's size is $(attrs | jq -c .chars.size)"
doc_json | jq -e '[.. | objects | select(.name? == "Style de caractère 1")][0].chars.size == 24' >/dev/null ||
  fail "the character style made from the title holds $(doc_json | jq -c '[.. | objects | select(.name? == "Style de caractère 1")]')"
shot character-style
ok "the title set at 24 pt and a character style made from it"

# --- exported to PDF ------------------------------------------------------------
key Escape
key Escape
click "menu:File"
click "menu:File/Export PDF…"
until_ui '.dialog.id == "pdfExport"' || fail "Exporter au format PDF… opened $(jq -c .dialog "$t/now.json")"
click dialog_ok
until_ui '.widgetValues.status_message != null' || fail "the export's OK left no message"
jq -e '.widgetValues.status_message | startswith("Exporter au format PDF\u00a0: cette session")' "$t/now.json" >/dev/null ||
  fail "the export without file dialogs says $(jq -c .widgetValues.status_message "$t/now.json")"
# No file dialogs here: the file goes where the command the dialog runs is told.
app file.exportPdf "{\"path\": \"$t/work/catalogue.pdf\"}" >/dev/null
qpdf --check "$t/work/catalogue.pdf" >"$t/qpdf.txt" 2>&1 || { cat "$t/qpdf.txt" >&2; fail "qpdf finds the catalogue damaged"; }
[ "$(pdfinfo "$t/work/catalogue.pdf" | sed -n 's/^Pages: *//p')" = 4 ] || fail "the catalogue has not four pages"
pdftotext -layout "$t/work/catalogue.pdf" "$t/catalogue.txt"
for text in "Lumières du Nord" "œuvres venues" "Honfleur" "« La lumière change à chaque heure. »" \
  "Claude Monet, Impression, 1872" "Œuvre" "Eugène" "Courbet" "1869" "2 · Lumières du Nord" "4 · Lumières du Nord"; do
  grep -qF "$text" "$t/catalogue.txt" || fail "the catalogue's text lacks \"$text\": $(head -c 600 "$t/catalogue.txt")"
done
# The folio stands on the left pages alone: none reads 1 or 3.
! grep -qE '(^| )[13] · Lumières du Nord' "$t/catalogue.txt" || fail "a right page carries the left pages' folio"
pdffonts "$t/work/catalogue.pdf" | awk 'NR > 2 && $(NF - 4) != "yes" { bad = 1 } END { exit bad }' ||
  fail "a font is not embedded: $(pdffonts "$t/work/catalogue.pdf")"
ok "the catalogue exported to four pages of PDF with its text, table, caption, pull quote and folios"

quit
