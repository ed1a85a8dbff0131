#!/usr/bin/env bash
# The data merge and interactive panels end to end, under the test X server:
# a three-row source linked over the control port, its field placed at the
# caret by a real click on "Insert field", the preview stepped through the
# records by real clicks and the merged document's PDF read by pdftotext; a
# condition applied by a click on its name and hidden by its eye is gone
# from the exported text; a hyperlink, a bookmark and a Fade transition made
# in their panels reach the interactive PDF, which qpdf checks.
#   interactive_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run

launch interactive
# story_text: the first story's first characters, from document.inspect.
story_text() { app --method document.inspect | jq -r '[.. | objects | select(has("preview")) | .preview][0] // ""'; }

# --- data merge: link, place, preview, merge -----------------------------------
app file.new '{}' >/dev/null
printf 'Name,City\nAda,London\nGrace,Arlington\nEdsger,Nuenen\n' >"$t/work/people.csv"
app data.source.select "{\"path\": \"$t/work/people.csv\"}" >/dev/null
caret_in_new_frame
# Tall enough that Merge, under the merge options, is in view for a real click.
app window.panel.float '{"panel": "dataMerge", "x": 420, "y": 120, "height": 560}' >/dev/null
wait_for "dm_field:City"
click "dm_field:Name"
[ "$(app data.fields | jq -r '.[] | select(.name == "Name") | .uses')" = 1 ] || fail "Insert field placed no placeholder"
click "dm_field:City"
[[ "$(story_text)" == *"<<Name>><<City>>"* ]] || fail "a second field does not follow the first: $(story_text)"
ok "Insert field by a real click places the field at the caret, and the next one after it"
click dm_preview
[[ "$(story_text)" == *Ada* ]] || fail "the preview does not show record 1: $(story_text)"
click record_next
[[ "$(story_text)" == *Grace* ]] || fail "Next does not show record 2: $(story_text)"
click record_last
[[ "$(story_text)" == *Edsger* ]] || fail "Last does not show record 3: $(story_text)"
ok "Preview, Next and Last show records 1, 2 and 3"
shot data-merge
click dm_preview
click dm_merge
app file.exportPdf "{\"path\": \"$t/work/merged.pdf\"}" >/dev/null
qpdf --check "$t/work/merged.pdf" >/dev/null || fail "the merged PDF does not pass qpdf --check"
merged=$(pdftotext "$t/work/merged.pdf" -)
for name in AdaLondon GraceArlington EdsgerNuenen; do
  grep -q "$name" <<<"$merged" || fail "the merged document lacks $name: $merged"
done
ok "Create Merged Document gives a document with the three records"
app window.panel.close '{"panel": "dataMerge"}' >/dev/null || true

# --- conditional text: applied and hidden by clicks ----------------------------
app file.new '{}' >/dev/null
caret_in_new_frame
app text.insert '{"text": "Keep this. Secret words."}' >/dev/null
story=$(app --method document.inspect | jq -r '[.. | objects | select(has("preview")) | .id][0]')
app condition.new '{"name": "Draft"}' >/dev/null
app text.select "{\"story\": $story, \"anchor\": 11, \"focus\": 24}" >/dev/null
app window.panel.float '{"panel": "conditions", "x": 420, "y": 120}' >/dev/null
wait_for "cond_name:Draft"
click "cond_name:Draft"
click "cond_eye:Draft"
shot conditions
app file.exportPdf "{\"path\": \"$t/work/conditions.pdf\"}" >/dev/null
text=$(pdftotext "$t/work/conditions.pdf" -)
grep -q "Keep this" <<<"$text" || fail "the visible text is missing: $text"
! grep -q "Secret" <<<"$text" || fail "the hidden condition's text is still exported: $text"
ok "a condition applied and hidden by clicks leaves the exported text"
app window.panel.close '{"panel": "conditions"}' >/dev/null || true

# --- hyperlinks, bookmarks and transitions in interactive PDF ------------------
app file.new '{"pages": 2}' >/dev/null
app frame.create '{"rect": [72, 72, 200, 120]}' >/dev/null
app window.panel.float '{"panel": "hyperlinks", "x": 420, "y": 120}' >/dev/null
wait_for hyperlinks_new
[ "$(jq -r '.widgetValues.new_hyperlink_url' "$t/inspect.json")" = "https://" ] || fail "the URL field does not show https://"
click hyperlinks_new
[ "$(app hyperlink.list | jq 'length')" = 1 ] || fail "New made no hyperlink"
app window.panel.close '{"panel": "hyperlinks"}' >/dev/null || true
app window.panel.float '{"panel": "bookmarks", "x": 420, "y": 120}' >/dev/null
wait_for bookmarks_new
click bookmarks_new
[ "$(app bookmark.list | jq 'length')" = 1 ] || fail "New Bookmark for This Page made no bookmark"
app window.panel.close '{"panel": "bookmarks"}' >/dev/null || true
app page.transition '{"spread": 0, "kind": "fade", "duration": 1.0, "horizontal": false}' >/dev/null
app file.exportPdf "{\"path\": \"$t/work/interactive.pdf\"}" >/dev/null
qpdf --check "$t/work/interactive.pdf" >/dev/null || fail "the interactive PDF does not pass qpdf --check"
qpdf --qdf --object-streams=disable "$t/work/interactive.pdf" "$t/work/qdf.pdf"
grep -aq "/URI" "$t/work/qdf.pdf" || fail "no /URI link in the PDF"
grep -aq "/Outlines" "$t/work/qdf.pdf" || fail "no outline in the PDF"
grep -aq "/Trans" "$t/work/qdf.pdf" || fail "no /Trans in the PDF"
ok "the hyperlink, bookmark and Fade transition reach the PDF"

# --- a text field made in the Buttons and Forms panel reaches the AcroForm ----
app file.new '{}' >/dev/null
app frame.create '{"rect": [72, 72, 200, 100]}' >/dev/null
app form.set '{"kind": "textField", "name": "signup"}' >/dev/null
app file.exportPdf "{\"path\": \"$t/work/form.pdf\"}" >/dev/null
qpdf --check "$t/work/form.pdf" >/dev/null || fail "the form PDF does not pass qpdf --check"
[ "$(qpdf --json "$t/work/form.pdf" | jq '.acroform.fields | length')" -ge 1 ] || fail "no AcroForm field in the PDF"
ok "a text field is an AcroForm field"

# --- tags: XML export checked by xmllint; Validate agrees with it -------------
app file.new '{}' >/dev/null
caret_in_new_frame
app text.insert '{"text": "Tagged words"}' >/dev/null
app xml.newTag '{"name": "para"}' >/dev/null
app selection.set "{\"ids\": [$frame]}" >/dev/null
app window.panel.float '{"panel": "tags", "x": 420, "y": 120}' >/dev/null
wait_for "tag:para"
click "tag:para"
app app.exportXml "{\"path\": \"$t/work/tagged.xml\"}" >/dev/null
xmllint --noout "$t/work/tagged.xml" || fail "the exported XML does not pass xmllint"
root=$(xmllint --xpath 'name(/*)' "$t/work/tagged.xml")
printf '<!ELEMENT %s (para)*>\n<!ELEMENT para (#PCDATA)>\n' "$root" >"$t/work/valid.dtd"
printf '<!ELEMENT %s (figure)*>\n<!ELEMENT figure EMPTY>\n' "$root" >"$t/work/invalid.dtd"
for dtd in valid invalid; do
  app xml.loadDtd "{\"path\": \"$t/work/$dtd.dtd\"}" >/dev/null
  ours=$(app xml.validate '{}' | jq '.problems | length')
  # Compared without the standalone declaration: with it xmllint also asks
  # element content declared in an external DTD to hold no white space, a
  # rule of standalone documents, not of the content models compared here.
  sed 's/ standalone="yes"//' "$t/work/tagged.xml" >"$t/work/lint.xml"
  if xmllint --noout --dtdvalid "$t/work/$dtd.dtd" "$t/work/lint.xml" 2>/dev/null; then theirs=0; else theirs=1; fi
  [ "$([ "$ours" -gt 0 ] && echo 1 || echo 0)" = "$theirs" ] || fail "Validate and xmllint disagree on the $dtd DTD ($ours problems)"
done
ok "the exported XML passes xmllint and Validate agrees with xmllint --dtdvalid"
app window.panel.close '{"panel": "tags"}' >/dev/null || true

# --- track changes: Accept All keeps the inserted text -------------------------
app file.new '{}' >/dev/null
caret_in_new_frame
app changes.track '{"on": true}' >/dev/null
app text.insert '{"text": "Inserted while tracking"}' >/dev/null
app window.panel.float '{"panel": "trackChanges", "x": 420, "y": 120}' >/dev/null
wait_for changes_accept_all
click changes_accept_all
[ "$(app changes.list | jq 'length')" = 0 ] || fail "Accept All left changes"
[[ "$(story_text)" == *"Inserted while tracking"* ]] || fail "Accept All lost the inserted text: $(story_text)"
ok "Accept All keeps the inserted text"
app window.panel.close '{"panel": "trackChanges"}' >/dev/null || true

# --- media: a placed sound takes Loop from the panel ----------------------------
app file.new '{}' >/dev/null
python3 - "$t/work/tone.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", (i % 40 - 20) * 800) for i in range(4000)))
PY
app file.place "{\"path\": \"$t/work/tone.wav\"}" >/dev/null
app window.panel.float '{"panel": "media", "x": 420, "y": 120}' >/dev/null
wait_for media_loop
click media_loop
[ "$(app media.get | jq -r '.loop')" = true ] || fail "Loop was not set: $(app media.get)"
ok "a placed sound takes Loop from the panel"

quit
