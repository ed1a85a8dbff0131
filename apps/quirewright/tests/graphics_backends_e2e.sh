#!/usr/bin/env bash
# The graphics back ends end to end: the sample's cover drawn by Vulkan
# (Mesa's software driver) and by OpenGL agrees within a small tolerance;
# the adapter line names the back end really drawing; a Vulkan device the
# driver refuses (QUIREWRIGHT_VULKAN_REFUSE_DEVICE, for tests) leaves the
# start to OpenGL with the record gpu.json gives; a start that never showed
# two frames makes the next one fall back and say so in the status bar;
# two failed back ends start over with Vulkan; and the back-end variable
# turns the fall-back off.
#   graphics_backends_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
unset QUIREWRIGHT_GPU_BACKEND QUIREWRIGHT_VULKAN_REFUSE_DEVICE

quit_cleanly() {
  app --method app.quit '{"discard": true}' >/dev/null
  wait "$pid" || fail "exit status $?"
}
gpu() { jq -c "$1" "$QUIREWRIGHT_CONFIG_DIR/gpu.json"; }
# record TRYING FAILED: gpu.json as the running version writes it.
record() {
  jq -n --arg v "$version" --argjson t "$1" --argjson f "$2" '{version: $v, trying: $t, failed: $f}' \
    >"$QUIREWRIGHT_CONFIG_DIR/gpu.json"
}
# confirmed: waits until the start is confirmed by its frames.
confirmed() {
  for _ in $(seq 1 100); do
    [ "$(gpu .trying 2>/dev/null)" = null ] && return 0
    sleep 0.05
  done
  fail "the start was never confirmed: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
}
status_text() { app --method ui.inspect | jq -r '.status // ""'; }

# --- the cover from each back end ---------------------------------------------
vulkan_in_build=1
for backend in vulkan gl; do
  fresh "$backend" --sample
  adapter=$(grep -o 'graphics: .* on [A-Za-z]* (.*' "$t/$backend.err" | head -1)
  case $backend in
    vulkan) name=Vulkan ;;
    gl) name=Gl ;;
  esac
  if [ "$backend" = vulkan ] && grep -q "graphics: Vulkan cannot start" "$t/$backend.err"; then
    # A build or machine without Vulkan: the window draws with OpenGL.
    grep -q "on Gl (" <<<"$adapter" || fail "no OpenGL after Vulkan failed: $(cat "$t/$backend.err")"
    vulkan_in_build=0
    ok "no Vulkan here: $(grep -o 'graphics: Vulkan cannot start.*' "$t/$backend.err")"
  else
    grep -q " on $name (" <<<"$adapter" || fail "$backend: adapter line $adapter"
  fi
  if [ "$backend" = vulkan ]; then
    confirmed
    [ "$(gpu .failed)" = '[]' ] || fail "$backend: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
  fi
  app edit.deselectAll '{}' >/dev/null
  shot "cover-$backend"
  quit_cleanly
  ok "$backend draws the sample: $adapter"
  # From here on the variable chooses: OpenGL for the second round.
  export QUIREWRIGHT_GPU_BACKEND=gl
done
unset QUIREWRIGHT_GPU_BACKEND
# The package version the running program writes into its record (the
# display version --version prints plays no part there).
version=$(jq -r .version "$t/config-vulkan/gpu.json")
[ -n "$version" ] && [ "$version" != "$("$qw" --version | head -1 | sed 's/.* //')" ] ||
  fail "gpu.json's version is the display version: $(cat "$t/config-vulkan/gpu.json")"
if [ "$vulkan_in_build" = 1 ]; then
  # Both are 1440 × 900 screenshots of the same interface and page image;
  # the rasterisers may round an edge or a glyph's pixel differently.
  px=$(compare -metric AE -fuzz 2% "$out/cover-vulkan.png" "$out/cover-gl.png" null: 2>&1 || true)
  [ "${px%% *}" -lt 2000 ] 2>/dev/null || fail "the covers differ in $px pixels (fuzz 2%)"
  rmse=$(compare -metric RMSE "$out/cover-vulkan.png" "$out/cover-gl.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
  awk -v e="$rmse" 'BEGIN { exit !(e < 0.02) }' || fail "the covers' RMSE is $rmse"
  ok "the covers agree: $px pixels past 2%, RMSE $rmse"
fi

# --- a refused Vulkan device: OpenGL in the same start --------------------------
export QUIREWRIGHT_CONFIG_DIR=$t/config-refused
mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
QUIREWRIGHT_VULKAN_REFUSE_DEVICE=1 launch refused --sample
grep -q "graphics: Vulkan cannot start (.*); trying OpenGL" "$t/refused.err" || fail "no refusal line: $(cat "$t/refused.err")"
grep -q "graphics: .* on Gl (" "$t/refused.err" || fail "no OpenGL adapter line: $(cat "$t/refused.err")"
confirmed
[ "$(gpu .failed)" = '[]' ] || fail "a start that drew counts as failed: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
[ "$(app --method ui.inspect | jq '.documents | length')" = 1 ] || fail "the sample is not open"
shot refused
quit_cleanly
ok "a refused Vulkan device: the start draws with OpenGL, says so, and is confirmed"

# --- a start that never showed two frames ------------------------------------
# What a Vulkan start that died leaves: its mark.
record '"vulkan"' '[]'
launch died --sample
grep -q "graphics: the last start with Vulkan never showed a frame; trying OpenGL (failed so far: \[Vulkan\])" \
  "$t/died.err" || fail "no fall-back line: $(cat "$t/died.err")"
grep -q "graphics: .* on Gl (" "$t/died.err" || fail "not on OpenGL: $(cat "$t/died.err")"
until_ui '.status | startswith("Graphics: switched from Vulkan to OpenGL — the last start with Vulkan never showed a frame (set QUIREWRIGHT_GPU_BACKEND to choose).")' ||
  fail "no notice: $(jq -c .status "$t/now.json")"
confirmed
[ "$(gpu .failed)" = '["vulkan"]' ] || fail "record: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
quit_cleanly
ok "after a Vulkan start that died: OpenGL, the notice, failed [vulkan]"

# Once Vulkan has failed the next starts keep OpenGL, without a notice.
launch again
grep -q "graphics: .* on Gl (" "$t/again.err" || fail "not on OpenGL: $(cat "$t/again.err")"
[ "$(status_text)" = "" ] || fail "a notice without a fall-back: $(status_text)"
quit_cleanly
ok "later starts stay on OpenGL without a notice"

# Both have failed: the list starts over, with Vulkan.
record '"gl"' '["vulkan"]'
launch over
grep -q "graphics: the last start with OpenGL never showed a frame; trying Vulkan (failed so far: \[\])" "$t/over.err" ||
  fail "no start-over line: $(cat "$t/over.err")"
if [ "$vulkan_in_build" = 1 ]; then
  grep -q "graphics: .* on Vulkan (" "$t/over.err" || fail "not on Vulkan: $(cat "$t/over.err")"
  until_ui '.status | startswith("Graphics: switched from OpenGL to Vulkan — ")' || fail "no notice: $(jq -c .status "$t/now.json")"
fi
confirmed
[ "$(gpu .failed)" = '[]' ] || fail "record: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
quit_cleanly
ok "two failed back ends start over with Vulkan"

# --- the variable turns the fall-back off ------------------------------------
record '"vulkan"' '[]'
cp "$QUIREWRIGHT_CONFIG_DIR/gpu.json" "$t/before.json"
if [ "$vulkan_in_build" = 1 ]; then
  status=0
  QUIREWRIGHT_GPU_BACKEND=vulkan QUIREWRIGHT_VULKAN_REFUSE_DEVICE=1 timeout 60 "$qw" 2>"$t/off.err" || status=$?
  [ "$status" = 1 ] || fail "exit status $status: $(cat "$t/off.err")"
  grep -q "^Error: .*QUIREWRIGHT_VULKAN_REFUSE_DEVICE" "$t/off.err" || fail "no error line: $(cat "$t/off.err")"
fi
QUIREWRIGHT_GPU_BACKEND=gl launch chosen
grep -q "graphics: QUIREWRIGHT_GPU_BACKEND is set, the window toolkit picks the backend and the start-up fallback is off" \
  "$t/chosen.err" || fail "no override line: $(cat "$t/chosen.err")"
grep -q "graphics: .* on Gl (" "$t/chosen.err" || fail "not on OpenGL: $(cat "$t/chosen.err")"
quit_cleanly
cmp -s "$t/before.json" "$QUIREWRIGHT_CONFIG_DIR/gpu.json" || fail "gpu.json was touched: $(cat "$QUIREWRIGHT_CONFIG_DIR/gpu.json")"
ok "QUIREWRIGHT_GPU_BACKEND picks the back end, with no fall-back and no gpu.json"
