#!/usr/bin/env bash
# The dialogs a person opens from the menu bar, by real X input in the
# language given: each opened by a click on its menu and a click on its
# entry, its fields typed into after a click, confirmed by Enter or by a
# click on OK, or left by Escape. New Document (File) makes the document
# typed, Margins and Columns (Layout) sets the margins typed into two fields
# with Tab between them, Text Frame Options (Object) gives the frame
# selected by a click the columns typed, Preferences (Edit) keeps a
# pasteboard typed and shows it when Ctrl+K opens it again, and Escape
# after typing leaves the document as it was. Each dialog stands within the
# window with none of its controls cut or covered, and none of the keys
# typed reaches the canvas (the tool, the story and the undo list stay).
#   menu_dialogs_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER LANGUAGE
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3 language=$4
. "$(dirname "$0")/start_program.sh"
begin_run
in_language "$language"
launch dialogs
window_size=$(app --method ui.inspect | jq -c .window)

# --- New Document from the File menu -------------------------------------------------
pick_menu File "New Document…"
until_ui '.dialog.id == "newDocument"' || fail "File > New Document… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "New Document"
shot new-document
type_field dialog_width 40p
type_field dialog_pages 3
click_shown dialog_primaryTextFrame
until_ui '.dialog.fields.primaryTextFrame == true' ||
  fail "the click left Primary Text Frame at $(jq -c .dialog.fields.primaryTextFrame "$t/now.json")"
press Return
until_ui '.dialog == null and (.documents | length) == 1' ||
  fail "Enter in New Document left $(jq -c '{dialog, documents}' "$t/now.json")"
app document.inspect >"$t/doc.json"
jq -e '.pageCount == 3 and .settings.pageWidth == 480 and ([.spreads[].items[]] | length) == 3' "$t/doc.json" >/dev/null ||
  fail "New Document made $(jq -c '{pageCount, w: .settings.pageWidth, items: [.spreads[].items[]] | length}' "$t/doc.json")"
ok "File > New Document… typed into and confirmed by Enter makes three 40-pica pages with their text frames ($window_size, $language)"

# --- Margins and Columns from the Layout menu, two fields and Tab -----------------------
pick_menu Rodove "Margins and Columns…"
until_ui '.dialog.id == "marginsAndColumns"' || fail "Layout > Margins and Columns… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Margins and Columns"
shot margins
type_field dialog_marginTop 6p
# Tab takes the keys on to the bottom margin, its text selected.
press Tab
until_ui '.widgetStates.dialog_marginBottom | index("focused")' || fail "Tab left the focus on $(focused_widgets)"
typed 5p
until_ui '.dialog.fields.marginBottom == "5p"' ||
  fail "typing after Tab gave the bottom margin $(jq -c .dialog.fields.marginBottom "$t/now.json") (top $(jq -c .dialog.fields.marginTop "$t/now.json"))"
click_shown dialog_ok
until_ui '.dialog == null' || fail "OK left Margins and Columns open: $(jq -c .dialog "$t/now.json")"
margins=$(app document.inspect | jq -c '.spreads[0].pages[0].margins | [.top, .bottom]')
[ "$margins" = "[72,60]" ] || fail "Margins and Columns set the top and bottom margins to $margins"
ok "Layout > Margins and Columns…, top typed, Tab, bottom typed and OK clicked sets 6p and 5p"

# --- Escape after typing leaves the document --------------------------------------------
before=$(serialized)
steps=$(undo_steps)
pick_menu Rodove "Margins and Columns…"
until_ui '.dialog.id == "marginsAndColumns"' || fail "Margins and Columns did not open again"
type_field dialog_marginTop 9p
press Escape
until_ui '.dialog == null' || fail "Escape left Margins and Columns open"
[ "$(serialized)" = "$before" ] && [ "$(undo_steps)" = "$steps" ] || fail "Escape after typing changed the document"
ok "Escape after a margin typed leaves the document and its undo list as they were"

# --- Text Frame Options from the Object menu, for a frame selected by a click -----------------
# The first page's text frame, its story holding a word, clicked in its
# middle (the first page stands right of the spine).
frame=$(jq '.spreads[0].items[0].id' "$t/doc.json")
story=$(jq '.spreads[0].items[0].story' "$t/doc.json")
app story.setText "{\"story\": $story, \"text\": \"Spalten\"}" >/dev/null
read -r fx fy < <(screen_point 240 400)
xdotool mousemove --window "$wid" "$fx" "$fy" sleep 0.2 click 1
until_doc ".selection.items == [$frame]" || fail "a click on the frame selected $(app document.inspect | jq -c .selection)"
steps=$(undo_steps)
pick_menu Object "Text Frame Options…"
until_ui '.dialog.id == "textFrameOptions"' || fail "Object > Text Frame Options… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Text Frame Options"
shot text-frame-options
type_field dialog_columns 2
press Return
until_ui '.dialog == null' || fail "Enter left Text Frame Options open: $(jq -c .dialog "$t/now.json")"
columns=$(app document.inspect | jq --argjson f "$frame" '[.spreads[].items[] | select(.id == $f)][0].columns // empty')
[ "$columns" = 2 ] || fail "Text Frame Options gave the frame $columns columns"
[ "$(undo_steps)" = $((steps + 1)) ] || fail "Text Frame Options left $(undo_steps) undo steps where $((steps + 1)) were due"
[ "$(story_text "$story")" = Spalten ] || fail "the keys typed into the dialog reached the story: $(story_text "$story")"
[ "$(app --method ui.inspect | jq -r .tool)" = selection ] || fail "the keys typed into the dialog chose the tool $(jq -r .tool "$t/now.json")"
ok "Object > Text Frame Options… gives the frame clicked two columns; the keys reach the dialog alone"

# --- Preferences from the Edit menu -------------------------------------------------------
pick_menu Edit "Preferences…"
until_ui '.dialog.id == "preferences"' || fail "Edit > Preferences… opened $(jq -c .dialog "$t/now.json")"
dialog_fits "Preferences"
click_shown dialog_section_guides
until_ui '.dialog.fields.section == "guides" and .widgets["dialog_pasteboard.h"] != null' ||
  fail "the Guides section did not open: $(jq -c .dialog.fields.section "$t/now.json")"
dialog_fits "Preferences' Guides"
shot preferences-guides
type_field dialog_pasteboard.h 12p
press Return
until_ui '.dialog == null' || fail "Enter left Preferences open"
press ctrl+k
until_ui '.dialog.id == "preferences"' || fail "Ctrl+K opened $(jq -c .dialog "$t/now.json")"
click_shown dialog_section_guides
until_ui '.dialog.fields["pasteboard.h"] == "12p0"' ||
  fail "Preferences opened again show the pasteboard $(jq -c '.dialog.fields["pasteboard.h"]' "$t/now.json")"
press Escape
until_ui '.dialog == null' || fail "Escape left Preferences open"
ok "Edit > Preferences… keeps a pasteboard typed and confirmed by Enter"
quit
