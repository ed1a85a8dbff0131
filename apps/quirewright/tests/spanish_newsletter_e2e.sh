#!/usr/bin/env bash
# A club's four-page newsletter made in Spanish on a 1366 x 768 screen,
# with real X input: the New Document dialog (Ctrl+N) with the A4 preset,
# four pages and primary text frames, a heading typed into the first
# frame, Fill with Placeholder Text, which keeps the heading and threads its
# sentences on through the four frames, and the dialog opened again with
# the values it was last given.
#   spanish_newsletter_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
in_language es
launch newsletter

# --- four pages with primary text frames from the New Document dialog -------------
xdotool mousemove --window "$wid" 600 400 sleep 0.2
key ctrl+n
until_ui '.dialog.id == "newDocument"' || fail "Ctrl+N opened $(jq -c .dialog "$t/now.json")"
# A4 from the list writes its size and the other lengths in millimetres.
click dialog_preset
wait_for dialog_preset_5
click dialog_preset_5
until_ui '.dialog.fields.preset == "A4"' || fail "A4 picked from the list left $(jq -c .dialog.fields "$t/now.json")"
jq -e '.dialog.fields | .width == "210 mm" and .height == "297 mm" and .marginTop == "12.7 mm" and .gutter == "4.233 mm"' \
  "$t/now.json" >/dev/null || fail "A4 picked from the list reads $(jq -c .dialog.fields "$t/now.json")"
click dialog_pages
key ctrl+a
typed 4
click dialog_primaryTextFrame
until_ui '(.dialog.fields.pages | tostring) == "4" and .dialog.fields.primaryTextFrame == true' ||
  fail "the dialog holds $(jq -c .dialog.fields "$t/now.json") after 4 typed and the primary frame checked"
click dialog_ok
until_doc '[.spreads[].pages[]?] | length == 4' || fail "the new document has not four pages"
app document.inspect >"$t/doc.json"
story=$(jq -r '[.spreads[].items[]? | select(.story != null) | .story] | unique | if length == 1 then .[0] else empty end' "$t/doc.json")
[ -n "$story" ] || fail "the four primary frames are not one story: $(jq -c '[.spreads[].items[]? | .story]' "$t/doc.json")"
# Made from the A4 preset, the document measures in millimetres, as the
# start page's A4 card makes it.
until_ui '.widgetValues.width == "210 mm" and .widgetValues.height == "297 mm"' ||
  fail "the A4 document measures $(jq -c '[.widgetValues.width, .widgetValues.height]' "$t/now.json")"
ok "the New Document dialog makes four A4 pages in millimetres of threaded primary text frames"

# --- the heading kept by Fill with Placeholder Text --------------------------------
click tool_type
read -r x y < <(screen_point 200 200)
xdotool mousemove --window "$wid" "$x" "$y" sleep 0.2 click 1
sleep 0.5
typed "Boletín del Club Alpino"
key Return
until_story "$story" '.text == "Boletín del Club Alpino\n"' || fail "the heading reads $(jq -c .text "$t/story.json")"
# The Properties panel's quick actions stand at its foot, brought up by the wheel.
wait_for csize
for _ in $(seq 1 60); do
  app --method ui.inspect >"$t/now.json"
  jq -e '(.notShown | index("quick_placeholder")) == null and .widgets.quick_placeholder[3] > 10' "$t/now.json" >/dev/null && break
  xdotool mousemove --window "$wid" $(widget csize) click 5
  sleep 0.2
done
click quick_placeholder
until_story "$story" '(.text | length) > 5000' || true
jq -e '.text | startswith("Boletín del Club Alpino\nOvid ellum quisque")' "$t/story.json" >/dev/null ||
  fail "after Fill with Placeholder Text the story begins $(jq -c '.text[0:60]' "$t/story.json")"
jq -e '(.text | length) > 5000 and .overset == null' "$t/story.json" >/dev/null ||
  fail "the placeholder did not fill the four frames: $(jq -c '{length: (.text | length), overset}' "$t/story.json")"
shot newsletter
ok "Fill with Placeholder Text keeps the heading typed and fills the four threaded frames after it"

# --- New Document opens with the values it was last given --------------------------
key Escape
key Escape
xdotool mousemove --window "$wid" 600 400 sleep 0.2
key ctrl+n
until_ui '.dialog.id == "newDocument"' || fail "Ctrl+N opened $(jq -c .dialog "$t/now.json")"
jq -e '.dialog.fields | .preset == "A4" and .width == "210 mm" and (.pages | tostring) == "4" and .primaryTextFrame == true' \
  "$t/now.json" >/dev/null || fail "New Document opened again with $(jq -c .dialog.fields "$t/now.json")"
shot new-document-again
key Escape
ok "New Document opens again with the A4 size, four pages and the primary text frame it was last given"
quit
