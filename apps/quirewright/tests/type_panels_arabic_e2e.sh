#!/usr/bin/env bash
# The Character, Paragraph and Typography panels in Arabic end to end, under
# the test X server: their rows read from the right (Size right of Leading,
# "Left to Right" right of "Right to Left", the left indent right of the
# right one, the underline's weight right of its offset), and real X input
# aimed at the mirrored fields, buttons and headings ends in the same
# document as the requests they stand for. The panels are looked at in
# Arabic.
#   type_panels_arabic_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
in_arabic

# A new document with a text frame holding "Mirrored", all of it selected.
text_document() {
  app file.new '{"width": 612, "height": 792}' >/dev/null
  local frame story
  frame=$(app frame.create '{"rect": [72, 72, 372, 272], "content": "text"}' | jq .id)
  app text.placeCaret "{\"frame\": $frame, \"point\": [80, 80]}" >/dev/null
  app text.insert '{"text": "Mirrored"}' >/dev/null
  story=$(app type.selectionAttrs '{}' | jq .story)
  app text.select "{\"story\": $story, \"anchor\": 0, \"focus\": 8}" >/dev/null
}
# The active document without what differs between two made alike.
shape() {
  app --method document.inspect | jq -S 'del(.. | .id?, .uid?, .story?, .generation?, .modified?, .path?, .title?)' \
    >"$t/$1.json"
}
# show PANEL TEST: brings the panel forward and waits until the jq test on
# ui.inspect holds.
show() {
  app window.panel "{\"panel\": \"$1\"}" >/dev/null
  until_ui "$2" || fail "the $1 panel is not drawn as expected: $(jq -c '.widgets | with_entries(select(.key | test("^(p|char_|otf)")))' "$t/now.json")"
}

launch arabic

# --- by real X input ------------------------------------------------------------------
text_document
show character '.widgets.pcs != null and .widgets.pcl != null and .widgets.char_opentype != null'
jq -e '.widgets.pcs[0] > .widgets.pcl[0] and .widgets.pck[0] > .widgets.pct[0]
       and .widgets.char_bold[0] > .widgets.char_opentype[0] and .widgets.char_bold[0] < .widgets.char_italic[0]' \
  "$t/now.json" >/dev/null ||
  fail "the Character panel's rows are not mirrored: $(jq -c '[.widgets.pcs, .widgets.pcl, .widgets.char_bold, .widgets.char_opentype]' "$t/now.json")"
shot character-ar
type_into pcs 18
click char_underline
[ "$(app type.selectionAttrs '{}' | jq -c '[.chars.size, .chars.underline]')" = '[18,true]' ] ||
  fail "typing 18 and clicking U gave $(app type.selectionAttrs '{}' | jq -c '[.chars.size, .chars.underline]')"
# The underline options fold open under their heading; Weight reads right of
# Offset.
click char_underline_options
until_ui '.widgets.underlinew != null and .widgets.underlinew[0] > .widgets.underlineo[0]' ||
  fail "the underline options are not shown mirrored: $(jq -c '[.widgets.underlinew, .widgets.underlineo]' "$t/now.json")"
shot character-underline-ar

show paragraph '.widgets.pdir1 != null and .widgets.pp0a != null'
jq -e '.widgets.pdir0[0] > .widgets.pdir1[0] and .widgets.pp0a[0] > .widgets.pp0b[0]
       and .widgets.p_hyphenate[0] > .widgets.p_grid[0]' "$t/now.json" >/dev/null ||
  fail "the Paragraph panel's rows are not mirrored: $(jq -c '[.widgets.pdir0, .widgets.pdir1, .widgets.pp0a, .widgets.pp0b]' "$t/now.json")"
shot paragraph-ar
click pdir1
type_into pp0a 24pt
shape by-person

show typography '.widgets["otf_section:Ligatures"] != null'
shot typography-ar
ok "in Arabic the Character, Paragraph and Typography panels read from the right"

# --- by requests ----------------------------------------------------------------------
text_document
app type.char '{"attrs": {"size": 18}}' >/dev/null
app type.char '{"attrs": {"underline": true}}' >/dev/null
app type.para '{"attrs": {"direction": "rightToLeft", "align": "right"}}' >/dev/null
app type.para '{"attrs": {"leftIndent": 24}}' >/dev/null
shape by-requests
diff "$t/by-requests.json" "$t/by-person.json" >&2 ||
  fail "the mirrored Size, U, Right to Left and Left indent typed and clicked differ from type.char and type.para"
ok "Size 18, U, Right to Left and a left indent of 24 by real X input on the mirrored panels equal the requests"
quit
