#!/usr/bin/env bash
# A designer's hands on a laptop's screen (1280 × 800 or 1366 × 768), with
# real X input: a value typed in one field of a linked group (Text Wrap's
# offsets, the flex layout's spacing, the document's margins, the Margins
# and Columns dialog) and Tab through the group leaves the typed value in
# every field, in one undo step; a Tab through fields left as they were
# (the stroke's weight, the corner size, Text Frame Options' insets) writes
# nothing, and a value typed in one of them stands in its field alone, in
# one undo step.
#   linked_fields_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
launch linked

key() { xdotool key --window "$wid" "$@"; sleep 0.3; }
values() {
  app --method ui.inspect >"$t/now.json"
  local n out=()
  for n in "$@"; do out+=("$(jq -r --arg n "$n" '.widgetValues[$n] // "-"' "$t/now.json")"); done
  echo "${out[*]}"
}
# group NAME TYPED SHOWN FIELD...: TYPED in the first field, then Tab
# through all of them and once more; each field must show SHOWN as soon as
# the first is left, and the whole is one undo step.
group() {
  local name=$1 typed=$2 shown=$3
  shift 3
  local steps want=() f
  for f in "$@"; do want+=("$shown"); done
  steps=$(undo_steps)
  click "$1"
  xdotool type --window "$wid" --delay 40 "$typed"
  key Tab
  [ "$(values "$@")" = "${want[*]}" ] || fail "$name: after $typed and Tab the fields show $(values "$@") $(jq -c .widgetValues "$t/now.json")"
  for f in "$@"; do key Tab; done
  [ "$(values "$@")" = "${want[*]}" ] || fail "$name: after Tab through the group the fields show $(values "$@")"
  (($(undo_steps) == steps + 1)) ||
    fail "$name: $typed and Tab through the group made $(($(undo_steps) - steps)) undo steps: $(app document.history | jq -c '.undo[-4:]')"
  shot "$name"
  key Escape
}

app file.new '{}' >/dev/null
frame=$(app frame.create '{"rect": [72, 72, 300, 200]}' | jq -r '.id')
app --method ui.tool.select '{"tool": "selection"}' >/dev/null

# --- Text Wrap's offsets, linked as four equal offsets are ------------------------
app selection.set "{\"ids\": [$frame]}" >/dev/null
app object.textWrap '{"mode": "boundingBox", "offset": [6, 6, 6, 6]}' >/dev/null
app --method ui.set '{"panel": "textWrap"}' >/dev/null
wait_for wo0
group text-wrap 9 9p0 wo0 wo1 wo2 wo3
app --method ui.set '{"panel": null}' >/dev/null
ok "Text Wrap: 9 in Top and Tab through the offsets leaves 9p0 in all four, in one undo step"

# --- the flex layout's spacing, linked from the start -----------------------------
container=$(app flex.convert "{\"ids\": [$frame]}" | jq -r '.id')
app selection.set "{\"ids\": [$container]}" >/dev/null
app --method ui.set '{"panel": "flexLayout"}' >/dev/null
wait_for flex_padding0
group flex-spacing 9000pt 666p8 flex_padding0 flex_padding1 flex_padding2 flex_padding3
app --method ui.set '{"panel": null}' >/dev/null
ok "Flex spacing: 9000pt in Top (held to 8000 pt, 666p8) and Tab through the four leaves 666p8 in each, in one undo step"

# --- the document's margins in Properties, once linked ----------------------------
app edit.deselectAll '{}' >/dev/null
wait_for margins_link
click margins_link
group margins 4 4p0 Top Bottom Outside Inside
ok "Properties margins linked: 4 in Top and Tab through the four leaves 4p0 in each, in one undo step"

# --- the Margins and Columns dialog, linked ---------------------------------------
app --method ui.dialog.open '{"id": "marginsAndColumns"}' >/dev/null
wait_for dialog_link
click dialog_link
click dialog_marginTop
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 40 5p
for _ in 1 2 3 4; do key Tab; done
app --method ui.inspect >"$t/now.json"
jq -e '[.dialog.fields.marginTop, .dialog.fields.marginBottom, .dialog.fields.marginInside, .dialog.fields.marginOutside]
       | unique | length == 1 and (.[0] | test("^5p"))' "$t/now.json" >/dev/null ||
  fail "Margins and Columns: 5p in Top and Tab through the margins leaves $(jq -c '[.dialog.fields.marginTop, .dialog.fields.marginBottom, .dialog.fields.marginInside, .dialog.fields.marginOutside]' "$t/now.json")"
shot margins-dialog
steps=$(undo_steps)
app --method ui.dialog.confirm '{}' >/dev/null
(($(undo_steps) == steps + 1)) || fail "Margins and Columns: OK made $(($(undo_steps) - steps)) undo steps"
ok "Margins and Columns linked: 5p in Top and Tab through the margins leaves it in all four; OK is one undo step"

# --- fields left as they were write nothing ---------------------------------------
# The stroke's weight and the corner size in Properties, then Text Frame
# Options' insets: Tab through them changes nothing.
text=$(app frame.create '{"rect": [72, 320, 300, 420], "content": "text", "text": "Inset"}' | jq -r '.id')
app selection.set "{\"ids\": [$text]}" >/dev/null
app object.stroke '{"weight": 1}' >/dev/null
wait_for corner
steps=$(undo_steps)
click corner
for _ in 1 2 3 4 5; do key Tab; done
key Escape
(($(undo_steps) == steps)) || fail "Tab through the corner size and the fields after it wrote $(app document.history | jq -c '.undo[-3:]')"
app --method ui.dialog.open '{"id": "textFrameOptions"}' >/dev/null
wait_for dialog_insetTop
click dialog_insetTop
for _ in 1 2 3 4; do key Tab; done
app --method ui.dialog.confirm '{}' >/dev/null
(($(undo_steps) == steps)) ||
  fail "Text Frame Options with its insets left as they were wrote $(app document.history | jq -c '.undo[-3:]')"
ok "Tab through the corner size and Text Frame Options' insets left as they were writes nothing"

# --- a value typed in a group without a link --------------------------------------
# The stroke's weight, then the corner size, typed and Tab through the
# fields after it: the typed value stands in its field, the others keep
# theirs, and each is one undo step. Text Frame Options' Top inset typed
# and Tab through the other three: OK is one step, which sets the top alone.
typed_alone() {
  local name=$1 field=$2 typed=$3 shown=$4 steps
  shift 4
  steps=$(undo_steps)
  local before
  before=$(values "$@")
  # The Tabs before scrolled the panel: the wheel brings its top back.
  local bx by
  read -r bx by < <(widget panel_body:properties)
  xdotool mousemove --window "$wid" "$bx" "$by" click --repeat 10 --delay 30 4
  until_ui ".widgets[\"$field\"][3] >= 16" || fail "$name: the field $field stays out of view: $(jq -c ".widgets[\"$field\"]" "$t/now.json")"
  click "$field"
  xdotool key --window "$wid" ctrl+a
  xdotool type --window "$wid" --delay 40 "$typed"
  for _ in 1 2 3; do key Tab; done
  [ "$(values "$field")" = "$shown" ] || fail "$name: after $typed and Tab the field shows $(values "$field")"
  [ "$(values "$@")" = "$before" ] || fail "$name: after $typed and Tab the fields after it went from $before to $(values "$@")"
  (($(undo_steps) == steps + 1)) ||
    fail "$name: $typed and Tab made $(($(undo_steps) - steps)) undo steps: $(app document.history | jq -c '.undo[-4:]')"
  shot "$name"
  key Escape
}
typed_alone stroke-weight properties_sw 3 "3 pt" corner
typed_alone corner-size corner 4 "4 pt" properties_sw
ok "the stroke's weight and the corner size typed and Tab through the fields after them: each its own value and one undo step"
steps=$(undo_steps)
app --method ui.dialog.open '{"id": "textFrameOptions"}' >/dev/null
wait_for dialog_insetTop
click dialog_insetTop
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" --delay 40 1p
for _ in 1 2 3 4; do key Tab; done
insets() { app --method ui.inspect | jq -c '[.dialog.fields.insetTop, .dialog.fields.insetBottom, .dialog.fields.insetLeft, .dialog.fields.insetRight]'; }
shown=$(insets)
jq -e '.[0] | test("^1p")' <<<"$shown" >/dev/null || fail "Text Frame Options: 1p in Top and Tab through the insets shows $shown"
shot insets-dialog
app --method ui.dialog.confirm '{}' >/dev/null
(($(undo_steps) == steps + 1)) || fail "Text Frame Options: OK after the Top inset typed made $(($(undo_steps) - steps)) undo steps"
app --method ui.dialog.open '{"id": "textFrameOptions"}' >/dev/null
wait_for dialog_insetTop
jq -e '(.[0] | test("^1p0?$")) and (.[1:] | unique | length == 1) and (.[1] | test("^0"))' <<<"$(insets)" >/dev/null ||
  fail "Text Frame Options: the Top inset typed set the insets $(insets)"
app --method ui.dialog.cancel '{}' >/dev/null
ok "Text Frame Options: 1p in Top and Tab through the insets sets the top alone, in one undo step"
quit
