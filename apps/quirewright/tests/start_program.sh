# Sourced by the end-to-end tests, which set $qw, $cli and $out (the
# folder for screenshots) from their arguments first. $here is the
# tests' folder.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# running PID: whether a started process is still this script's own child.
. "$here/../../../tools/child-process.sh"

# begin_run: an empty out folder, a private temporary folder $t (removed
# at exit, after the programs in $pids are ended), fail and ok, a private
# home and configuration folder, the start folder $t/work, and the window
# manager.
begin_run() {
  if [ -n "${out:-}" ]; then rm -rf "$out" && mkdir -p "$out"; fi
  t=$(mktemp -d)
  pids=()
  # The name each program was started under (start NAME), by process.
  declare -gA started_as=()
  trap end_run EXIT
  export HOME=$t/home XDG_DATA_HOME=$t/home/.local/share QUIREWRIGHT_CONFIG_DIR=$t/config
  export QUIREWRIGHT_NO_FILE_CHOOSER=1
  mkdir -p "$HOME" "$t/work"
  cd "$t/work"
  # On a loaded machine openbox now and then ends at its start; it is
  # started again, up to three times, and its own words are shown when it
  # never stays up.
  # The languages' letters on keys of their own, before any program reads
  # the keyboard: typed, they reach a busy program as "a" does.
  /usr/bin/python3 "$here/keyboard_letters.py" || fail "the keyboard's letters could not be bound"
  local attempt
  for attempt in 1 2 3; do
    start_window_manager && return 0
  done
  cat "$t/wm.err" >&2
  fail "the window manager ended at its start"
}
# start_window_manager: openbox, waited for until it manages windows; false
# when it ended first.
start_window_manager() {
  openbox >/dev/null 2>"$t/wm.err" &
  local wm=$!
  pids+=($wm)
  # A window mapped while openbox is still starting can be lost between
  # the two: openbox never maps it and SDL waits for it for ever. Programs
  # start once openbox has named its check window on the root, the last
  # thing it does before it manages windows.
  for _ in $(seq 1 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    running "$wm" || return 1
    sleep 0.05
  done
  fail "the window manager did not start"
}
end_run() {
  local status=$?
  # A failed script shows what the programs it started said and how they
  # ended, before their folder goes: a failure on a CI machine can then be
  # read from the test's output alone.
  ((status == 0)) || show_programs "$status"
  for p in "${pids[@]}"; do running "$p" && kill "$p" 2>/dev/null || true; done
  # A program told to end still writes its files on the way out: wait a
  # little for it before the folder goes.
  for p in "${pids[@]}"; do
    for _ in $(seq 1 100); do running "$p" || break; sleep 0.05; done
  done
  # A sanitizer's report in a started program's standard error (a sanitized
  # build's) fails the run and is shown: the file goes with the folder, and
  # a report written while the program ends follows the script's last check.
  local report=0 err
  for err in "$t"/*.err; do
    if [ -f "$err" ] && grep -q -e '^WARNING: ThreadSanitizer' -e '^==[0-9]*==ERROR: ' -e ': runtime error: ' "$err"; then
      echo "sanitizer report in $(basename "$err"):" >&2
      cat "$err" >&2
      report=1
    fi
  done
  rm -rf "$t"
  if ((report)); then exit 1; fi
}
# show_programs STATUS: for each program the script started, whether it
# still runs or how it ended, and the last lines of its standard error
# (its log lines among them); then the other error files kept in $t (the
# window manager's, a program started without `start`).
show_programs() {
  local p s name shown=" " err
  echo "--- the script ended with status $1 at $(date -u +%H:%M:%S.%3N) UTC; the programs it started:" >&2
  for p in "${pids[@]}"; do
    name=${started_as[$p]:-}
    [ -n "$name" ] || continue
    if running "$p"; then
      echo "--- $name (process $p): still running" >&2
    else
      s=0
      wait "$p" 2>/dev/null || s=$?
      if ((s == 127)); then
        echo "--- $name (process $p): ended; the script took its exit status" >&2
      elif ((s > 128)); then
        echo "--- $name (process $p): ended by signal $(kill -l $((s - 128)) 2>/dev/null || echo $((s - 128)))" >&2
      else
        echo "--- $name (process $p): ended with exit status $s" >&2
      fi
    fi
    tail_of "$t/$name.err"
    shown+="$name.err "
  done
  for err in "$t"/*.err; do
    [ -s "$err" ] && [[ $shown != *" $(basename "$err") "* ]] || continue
    echo "--- $(basename "$err"):" >&2
    tail_of "$err"
  done
}
# tail_of FILE: its last 40 lines, indented, to standard error.
tail_of() {
  if [ -s "$1" ]; then
    tail -n 40 "$1" | sed 's/^/    /' >&2
  else
    echo "    (no error output)" >&2
  fi
}
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok   $*"; }

# start NAME [ARGS...] starts the program ($qw) with a control port of the
# system's choice, its standard error in $t/NAME.err, and sets $port and
# $pid once the port is printed: the port that program reports, the last
# it printed, which every request then goes to. A loaded machine may take
# a minute to start it.
start() {
  local name=$1
  shift
  "$qw" --control 0 "$@" 2>"$t/$name.err" &
  pid=$!
  pids+=($pid)
  started_as[$pid]=$name
  for _ in $(seq 1 1200); do
    # The error file is made by the started program's shell, which may not
    # have run yet on a loaded machine.
    port=$(sed -n 's/^quirewright: control server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$t/$name.err" 2>/dev/null |
      tail -1 || true)
    [ -n "$port" ] && return 0
    running "$pid" || { cat "$t/$name.err" >&2; fail "$name: the program ended"; }
    sleep 0.05
  done
  cat "$t/$name.err" >&2
  # Where it waits, where a debugger is installed.
  if command -v gdb >/dev/null; then gdb -batch -p "$pid" -ex "thread apply all bt" 2>/dev/null | grep '^#' >&2 || true; fi
  fail "$name: no control port printed"
}

# find_window waits for the started program's window and sets $wid.
find_window() {
  wid=$(xdotool search --sync --name '^Omvex Rodove$' | head -1)
}
# window_origin sets $wx and $wy to the screen point of the window's ($wid)
# inner top left: the window manager's frame around it is not part of it.
window_origin() {
  read -r wx wy < <(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | paste -sd ' ')
}

# wait_window waits for the started program's window ($wid) and for its
# first frame to be inspectable; launch NAME [ARGS...] starts the program
# without its splash and waits so.
wait_window() {
  find_window
  for _ in $(seq 1 300); do
    [ -n "$(app --method ui.inspect | jq -r '.window[0] // empty')" ] && break
    sleep 0.1
  done
}
launch() {
  OM_NO_SPLASH=1 start "$@"
  wait_window
}
# wait_for NAME waits until the named widget is drawn, for up to 30 s.
wait_for() {
  for _ in $(seq 1 300); do
    [ -n "$(widget "$1")" ] && return 0
    sleep 0.1
  done
  fail "no widget $1 in ui.inspect: $(jq -c '.widgets | keys' "$t/inspect.json")"
}

# recovered_one NAME WHAT starts the program again as NAME and checks that
# it offers back exactly one unsaved document holding one object, then ends
# it; WHAT begins each failure's words.
recovered_one() {
  launch "$1"
  app --method ui.inspect >"$t/after.json"
  [ "$(jq '.documents | length' "$t/after.json")" = 1 ] ||
    fail "$2: reopened $(jq -c '.documents' "$t/after.json")"
  jq -e '.status | startswith("Recovered 1 unsaved document")' "$t/after.json" >/dev/null ||
    fail "$2: the status line says $(jq -c .status "$t/after.json")"
  local items
  items=$(app document.inspect | jq '[.spreads[].items[]] | length')
  [ "$items" = 1 ] || fail "$2: the recovered document holds $items objects, not the one made"
  quit
}

# The running program ($port, window $wid) asked and driven: app runs the
# command line's client; quit ends it; shot NAME keeps a screenshot, written
# in the start folder (requests may write nowhere else), in the out folder
# $out; widget NAME gives the centre of a named widget in window points from
# ui.inspect; click NAME is a real X click there.
#
# On a loaded machine a request can come before the program takes
# connections, or the program can close a connection it waited on too long
# for its first line; the client then cannot connect, or says the
# operation may have completed. A request that never reached the program
# is sent again, and so is a read whose answer was lost (app_reads), every
# half second for up to 30 s; a command that may have run is never sent
# twice, its failure is the caller's.
app() {
  local err out= status=1
  err=$(mktemp "$t/app.XXXXXX")
  for _ in $(seq 1 60); do
    out=$("$cli" app --port "$port" "$@" 2>"$err") && status=0 || status=$?
    ((status == 0)) && break
    if grep -q "^omlayout-cli: cannot connect to the Omvex Rodove app" "$err" ||
      { app_reads "$@" && grep -q "operation may have completed" "$err"; }; then
      sleep 0.5
      continue
    fi
    break
  done
  [ -n "$out" ] && printf '%s\n' "$out"
  cat "$err" >&2
  rm -f "$err"
  return "$status"
}
# app_reads ARGS...: whether the request only reads (ui.inspect,
# document.inspect, document.history, a screenshot), and so may be sent
# again when its answer was lost.
app_reads() {
  local method=$1
  [ "$1" = --method ] && method=${2:-}
  case $method in
    ui.inspect | document.inspect | document.history | ui.screenshot) return 0 ;;
  esac
  return 1
}
# story_text ID: the text of story ID; serialized: the SHA-256 of the active
# document as it would be saved, to compare it before and after; doc_json:
# the active document's document.json as its file holds it; undo_steps:
# the length of the active document's undo list.
story_text() { app story.get "{\"story\": $1}" | jq -r .text; }
serialized() { app file.serialize '{}' | jq -r .base64 | sha256sum; }
doc_json() {
  app file.serialize '{}' | jq -r .base64 | base64 -d >"$t/doc.zip"
  unzip -p "$t/doc.zip" document.json
}
undo_steps() { app document.history | jq '.undo | length'; }
quit() {
  app --method app.quit '{"discard": true}' >/dev/null || true
  wait "$pid" || true
}
shot() {
  app --method ui.screenshot "{\"path\": \"$t/work/$1.png\"}" >/dev/null
  [ -s "$t/work/$1.png" ] || fail "no screenshot $1"
  cp "$t/work/$1.png" "$out/$1.png"
}
widget() {
  app --method ui.inspect >"$t/inspect.json"
  jq -r --arg n "$1" '.widgets[$n] | select(. != null) | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' \
    "$t/inspect.json"
}
# click NAME [BUTTON]: button 1 unless given (3 for a right click).
click() {
  local at
  at=$(widget "$1")
  [ -n "$at" ] || fail "no widget $1 in ui.inspect: $(jq -c '.widgets | keys' "$t/inspect.json")"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at sleep 0.2 click "${2:-1}"
  sleep 0.5
}
# drag_document: a new document with the rectangle frame tool chosen, what
# ui.inspect then reports kept in $t/ui.json, ready for a drag on its canvas.
drag_document() {
  app file.new '{}' >/dev/null
  app --method ui.tool.select '{"tool": "rectangleFrame"}' >/dev/null
  app --method ui.inspect >"$t/ui.json"
}
# until_released waits until a drag begun after drag_document has ended:
# the tool draws its frame into the document while the button is held and
# puts the step on the undo list only at the release, so a frame in the
# document is not yet the finished one (a slow program answers a request
# between the last move and the release).
until_released() {
  for _ in $(seq 1 600); do
    [ "$(app document.history | jq '.undo | length')" -gt 0 ] && return 0
    sleep 0.05
  done
  fail "the drag never ended: no step on the undo list"
}
# fresh NAME ARGS...: the program launched with a configuration folder of
# its own, so one run's dock or unsaved work does not carry into the next.
fresh() {
  export QUIREWRIGHT_CONFIG_DIR=$t/config-$1
  mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
  launch "$@"
}

# in_language CODE: the programs started next show their interface in that
# language (their configuration folder's stored interface state says so);
# in_arabic in Arabic.
in_language() {
  mkdir -p "$QUIREWRIGHT_CONFIG_DIR"
  printf '{\n  "language": "%s"\n}' "$1" >"$QUIREWRIGHT_CONFIG_DIR/ui.json"
}
in_arabic() { in_language ar; }

# screen_point X Y: the window point of a point of the first spread in view.
screen_point() {
  app --method ui.inspect | jq -r --argjson x "$1" --argjson y "$2" \
    '"\((.canvasRect[0] + ($x - .view.origin[0]) * .view.zoom) | round) \((.canvasRect[1] + ($y - .view.origin[1]) * .view.zoom) | round)"'
}

# caret_in_new_frame: the active document gets an empty text frame, its id
# in $frame, with the caret in it.
caret_in_new_frame() {
  frame=$(app frame.create '{"rect": [72, 72, 400, 200]}' | jq -r '.id')
  app text.placeCaret "{\"frame\": $frame, \"point\": [80, 80]}" >/dev/null
}

# type_into NAME TEXT clicks the named field, selects its text and types
# TEXT over it with real X input, then Enter (TEXT may begin with "-").
# key KEYS... presses keys in the program's window and lets it take them;
# typed TEXT types the text there, a character each 40 ms.
key() { xdotool key --window "$wid" "$@"; sleep 0.4; }
typed() { xdotool type --window "$wid" --delay 40 -- "$1"; sleep 0.3; }

# drag X0 Y0 X1 Y1: a real press at the first window point, a move through
# the middle and a release at the second.
drag() {
  xdotool mousemove --window "$wid" "$1" "$2" sleep 0.2 mousedown 1 mousemove --window "$wid" $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
    sleep 0.1 mousemove --window "$wid" "$3" "$4" sleep 0.2 mouseup 1
  sleep 0.5
}

# drag_on_page X0 Y0 X1 Y1 drags with real input from one point of the
# first spread in view to another; the window points stay in $x0 $y0 $x1
# $y1.
drag_on_page() {
  read -r x0 y0 < <(screen_point "$1" "$2")
  read -r x1 y1 < <(screen_point "$3" "$4")
  drag "$x0" "$y0" "$x1" "$y1"
}

type_into() {
  click "$1"
  xdotool key --window "$wid" ctrl+a
  xdotool type --window "$wid" --delay 30 -- "$2"
  wait_typed "$1" "$2"
  xdotool key --window "$wid" Return
  sleep 0.5
}

# wait_typed NAME TEXT waits until the named field shows TEXT: the program
# reads typed keys a frame at a time, so the last ones may come a while
# after xdotool has sent them. A field that reports no value passes at once.
wait_typed() {
  until_ui "(.widgetValues[\"$1\"] // \"$2\") == \"$2\"" ||
    fail "the field $1 shows $(jq -c ".widgetValues[\"$1\"]" "$t/now.json") after typing $2"
}

# thin_controls AREA: the controls that the ui.inspect kept in $t/now.json
# records inside the named widget AREA (a panel's body or window) and that
# show there less than 4 points high or wide, one a line with its
# rectangle; the dock's own parts, panel bodies and the controls not shown
# left out.
thin_controls() {
  jq -r --arg a "$1" '.widgets[$a] as $b | .notShown as $hidden | .widgets | to_entries[] | .key as $k
      | select(.value[0] >= $b[0] and .value[1] >= $b[1] and .value[0] + .value[2] <= $b[0] + $b[2] + 0.5
               and .value[1] + .value[3] <= $b[1] + $b[3] + 0.5 and (.key | test("^(dock\\.|panel_body|panel_flyout$)") | not)
               and (($hidden // []) | index($k)) == null and .value[2] >= 1 and .value[3] >= 0 and (.value[2] < 4 or .value[3] < 4))
      | "\(.key) \(.value | map(floor))"' "$t/now.json"
}
# fills_the_screen AREA: whether the named widget takes the window's whole
# height (less the bars), so that it scrolls what it does not show.
fills_the_screen() {
  jq -e --arg a "$1" '.widgets[$a][3] + 30 >= .window[1] - 100' "$t/now.json" >/dev/null
}

# until_ui TEST polls ui.inspect (kept in $t/now.json) until the jq test
# holds, for up to 30 s; fails (status 1) if it never does.
until_ui() {
  for _ in $(seq 1 600); do
    app --method ui.inspect >"$t/now.json"
    jq -e "$1" "$t/now.json" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# until_doc TEST: polls document.inspect until the jq test holds, up to 30 s.
until_doc() {
  for _ in $(seq 1 600); do
    app document.inspect | jq -e "$1" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# until_story ID TEST polls story.get of story ID (kept in $t/story.json)
# until the jq test holds, for up to 30 s: a busy program takes the keys
# typed a frame at a time, so the last ones come a while after xdotool
# has sent them.
until_story() {
  for _ in $(seq 1 600); do
    app story.get "{\"story\": $1}" >"$t/story.json"
    jq -e "$2" "$t/story.json" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# until_holds TEST COMMAND...: runs the command (its output kept in
# $t/held.json) until the jq test holds on what it prints, for up to 30 s;
# fails (status 1) if it never does.
until_holds() {
  local test=$1
  shift
  for _ in $(seq 1 600); do
    "$@" >"$t/held.json"
    jq -e "$test" "$t/held.json" >/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# press KEYS...: real key presses in the program's window, nothing waited
# for (the caller waits on what they do).
press() { xdotool key --window "$wid" "$@"; }
# focused_widgets: the widgets that ui.inspect (kept in $t/now.json) says
# hold the keyboard focus.
focused_widgets() { jq -c '[.widgetStates | to_entries[] | select(.value | index("focused")) | .key]' "$t/now.json"; }
# click_shown NAME [BUTTON]: waits until the named widget is drawn where it
# shows (not in notShown), then a real click at its centre.
click_shown() {
  until_ui "(.widgets[\"$1\"] != null) and ((.notShown // []) | index(\"$1\") == null)" ||
    fail "no widget $1 shown: $(jq -c '.widgets | keys' "$t/now.json")"
  local at
  at=$(jq -r --arg n "$1" '.widgets[$n] | "\((.[0] + .[2] / 2) | floor) \((.[1] + .[3] / 2) | floor)"' "$t/now.json")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at sleep 0.2 click "${2:-1}"
}
# pick_menu MENU ENTRY...: the menu bar's MENU (its name in ui.inspect,
# the same in every language) opened by a real click, then each entry in
# turn (a submenu, then its entry) clicked once it shows.
pick_menu() {
  local path="menu:$1"
  shift
  click_shown "$path"
  for entry in "$@"; do
    path="$path/$entry"
    click_shown "$path"
  done
}
# type_field NAME TEXT: a real click on the named field, Ctrl+A and TEXT
# typed over what it held, waited for until the field shows it.
type_field() {
  click_shown "$1"
  until_ui ".widgetStates[\"$1\"] // [] | index(\"focused\")" || fail "a click on $1 left the focus on $(focused_widgets)"
  press ctrl+a
  xdotool type --window "$wid" --delay 40 -- "$2"
  wait_typed "$1" "$2"
}
# dialog_fits WHAT: the open dialog's controls, in the ui.inspect kept in
# $t/now.json, each stand whole within the window, and no two of them
# overlap (a field's own step buttons and a list's entries aside).
dialog_fits() {
  app --method ui.inspect >"$t/now.json"
  local cut covered
  cut=$(jq -r '.window as [$w, $h] | .notShown as $hidden | .widgets | to_entries[]
      | .key as $k | select(($k | startswith("dialog_")) and (($hidden // []) | index($k)) == null)
      | select(.value[0] < 0 or .value[1] < 0 or .value[0] + .value[2] > $w + 0.5 or .value[1] + .value[3] > $h + 0.5)
      | "\(.key) \(.value | map(floor))"' "$t/now.json")
  [ -z "$cut" ] || fail "$1: controls cut by the window's $(jq -c .window "$t/now.json") edge: $cut"
  covered=$(jq -r '.notShown as $hidden | [.widgets | to_entries[]
      | .key as $k | select(($k | test("^dialog_")) and ($k | test("^dialog_(body|section_body)$") | not)
               and (($hidden // []) | index($k)) == null and .value[2] >= 1 and .value[3] >= 1)] as $all
      | [$all[] as $a | $all[] as $b | select($a.key < $b.key)
         | select(($b.key | startswith($a.key + ".")) | not) | select(($b.key | startswith($a.key + "_")) | not)
         | select(($a.key | startswith($b.key + ".")) | not) | select(($a.key | startswith($b.key + "_")) | not)
         | select($a.value[0] + 0.5 < $b.value[0] + $b.value[2] and $b.value[0] + 0.5 < $a.value[0] + $a.value[2]
                  and $a.value[1] + 0.5 < $b.value[1] + $b.value[3] and $b.value[1] + 0.5 < $a.value[1] + $a.value[3])
         | "\($a.key) \($a.value | map(floor)) over \($b.key) \($b.value | map(floor))"] | .[]' "$t/now.json")
  [ -z "$covered" ] || fail "$1: controls that overlap: $covered"
}
# wheel_to NAME: the wheel turned down, a notch at a time over the middle
# of the window's height in the named widget's column, until that widget
# shows (its rectangle inside the window and not in notShown); each notch
# waited for until what the window shows has moved (a widget wholly out of
# view keeps its place at the edge it is beyond).
wheel_to() {
  local x y drawn
  for _ in $(seq 1 40); do
    app --method ui.inspect >"$t/now.json"
    jq -e --arg n "$1" '.widgets[$n] as $r | $r != null and ((.notShown // []) | index($n)) == null
        and $r[3] >= 1 and $r[1] + $r[3] <= .window[1]' "$t/now.json" >/dev/null && return 0
    read -r x y < <(jq -r --arg n "$1" '"\((.widgets[$n][0] + .widgets[$n][2] / 2) | floor) \(.window[1] / 2 | floor)"' "$t/now.json")
    drawn=$(jq -c '.widgets' "$t/now.json" | sha256sum)
    xdotool mousemove --window "$wid" "$x" "$y" click 5
    until_drawn_differs "$drawn" || fail "a turn of the wheel moved nothing, and $1 does not show"
  done
  fail "$1 never showed: $(jq -c --arg n "$1" '.widgets[$n]' "$t/now.json")"
}
# until_drawn_differs SUM polls ui.inspect (kept in $t/now.json) until the
# widgets' rectangles are no longer those whose SHA-256 is SUM, for up to
# 30 s; fails (status 1) if they never change.
until_drawn_differs() {
  for _ in $(seq 1 600); do
    app --method ui.inspect >"$t/now.json"
    [ "$(jq -c '.widgets' "$t/now.json" | sha256sum)" != "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
