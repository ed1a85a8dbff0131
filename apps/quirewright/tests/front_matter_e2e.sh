#!/usr/bin/env bash
# The desktop program's front matter end to end, under the test X server:
# the start page with no document (a real click on the sample opens it),
# help.about opening the About box, its licences page reached and "Copy
# all" pressed by real X clicks at the places ui.inspect gives, the
# clipboard read back with xclip, the same in Arabic, and three frames of
# the start-up splash. Screenshots are left in OUT-FOLDER to be looked at.
#   front_matter_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"

# --- the start page and a real click on the sample ----------------------------
OM_NO_SPLASH=1 start english
find_window
for _ in $(seq 1 50); do
  [ -n "$(widget welcome.file.newSample)" ] && break
  sleep 0.1
done
for name in welcome.app.newDocumentDialog welcome.app.openDialog welcome.file.newSample welcome.help.discord \
  welcome.preset.Letter welcome.preset.Postcard; do
  [ -n "$(widget "$name")" ] || fail "the start page has no $name: $(jq -c '.widgets | keys' "$t/inspect.json")"
done
[ "$(jq '.documents | length' "$t/inspect.json")" = 0 ] || fail "a document is open at the start"
shot start-page
ok "with no document the start page shows New, Open, the sample and the print presets"
click welcome.file.newSample
for _ in $(seq 1 50); do
  [ "$(app --method ui.inspect | jq '.documents | length')" = 1 ] && break
  sleep 0.1
done
[ "$(app --method ui.inspect | jq -r '.documents[0].title')" = "Quarterly — Spring Issue" ] ||
  fail "the click on the sample: $(app --method ui.inspect | jq -c .documents)"
app document.inspect >/dev/null || fail "document.inspect after the click"
ok "an xdotool click on the sample opens it"

# --- help.about, the licences and Copy all -----------------------------------
[ "$(app help.about '{}')" = true ] || fail "help.about"
sleep 2.2  # the mark's reveal
[ "$(app --method ui.inspect | jq '.ui.about')" = true ] || fail "ui.inspect does not show the About box"
shot about
ok "help.about opens the About box"
click about_licences
shot licences
click om_licences_copy_all
xclip -o -selection clipboard >"$t/copied.txt" || fail "xclip could not read the clipboard"
[ "$(sed -n 1p "$t/copied.txt")" = LICENSE-MIT ] || fail "the clipboard after Copy all starts with: $(sed -n 1p "$t/copied.txt")"
grep -qx 'SDL2 (libsdl2-dev)' "$t/copied.txt" || fail "the copied notices lack SDL2"
ok "the licences page's Copy all fills the clipboard"
click about_close
[ "$(app --method ui.inspect | jq '.ui.about')" = false ] || fail "Close left the About box open"
quit

# --- the same in Arabic --------------------------------------------------------
printf '{\n  "language": "ar"\n}' >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
OM_NO_SPLASH=1 start arabic
find_window
app help.about '{}' >/dev/null
sleep 2.2
shot about-ar
click about_licences
shot licences-ar
ok "About and the licences in Arabic"
quit

# --- three frames of the splash --------------------------------------------------
rm -f "$QUIREWRIGHT_CONFIG_DIR/ui.json"
start splash
for at in 1 2 3; do
  shot "splash-$at"
  sleep 0.45
done
sleep 1.5
shot after-splash
quit
ok "splash frames taken"

# --- three files of the command line that cannot be opened, with the splash:
# the first alert ends the splash's first phase, so it is seen at once, and
# each file's alert follows when the one before is closed with OK ----------
echo "not a document" >"$t/work/one.quirewright"
printf 'PK\003\004junk' >"$t/work/two.idml"
: >"$t/work/three.quirewright"
start bad-files "$t/work/one.quirewright" "$t/work/two.idml" "$t/work/three.quirewright"
find_window
until_ui '.widgets.dialog_ok != null' || fail "no alert for the files that cannot be opened"
# The splash holds 1.4 s and fades over 0.35: kept on, it still covers the
# alert 0.6 s after the alert was first drawn.
sleep 0.6
shot bad-files-first
app --method ui.inspect >"$t/now.json"
read -r ox oy ow oh <<<"$(jq -r '.widgets.dialog_ok | map(floor) | join(" ")' "$t/now.json")"
read -r r g b <<<"$(convert "$out/bad-files-first.png" -crop "1x1+$((ox + ow / 2))+$((oy + 3))" -depth 8 txt: |
  tail -1 | grep -o '([0-9]*,[0-9]*,[0-9]*' | tr -d '(' | tr ',' ' ')"
[ "$b" -gt 150 ] && [ "$r" -lt 100 ] || fail "0.6 s after the alert was drawn its OK button reads ($r, $g, $b): the splash covers it"
for file in one.quirewright two.idml three.quirewright; do
  until_ui ".dialog.fields.file == \"$file\" and .widgets.dialog_ok != null" ||
    fail "the alert names $(jq -c '.dialog.fields.file' "$t/now.json"), not $file"
  jq -e '.dialog.fields.message | length > 0' "$t/now.json" >/dev/null || fail "the alert for $file gives no reason"
  click dialog_ok
done
until_ui '.dialog == null' || fail "an alert is left after the three: $(jq -c .dialog "$t/now.json")"
quit
ok "three files that cannot be opened: an alert each, in turn, the first seen at once over the splash"
