#!/usr/bin/env bash
# Drives the real quillery window under a private X server (Xvfb on a free
# display, openbox where a window manager matters) with xdotool, and checks
# what a person would see. One case per run:
#
#   window_test.sh QUILLERY_BINARY CASE
#
# Cases: hints, geometry, hotkey, pasteboard, fonts, no-display, app-failure. Prints one
# "ok"/"FAIL" line per check and "N passed, N failed"; exit status 0 when all
# passed. A failed case keeps its work folder (logs, screenshots) for a look.
set -u
APP=$(readlink -f "$1")
CASE=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillery-window-$CASE-XXXXXX")
cd "$WORK" || exit 1
PASS=0
FAIL=0
ok() { PASS=$((PASS + 1)); echo "ok   - $*"; }
bad() { FAIL=$((FAIL + 1)); echo "FAIL - $*"; }
check() { local what=$1; shift; if "$@"; then ok "$what"; else bad "$what"; fi; }
# wait_for FILE REGEX [SECONDS]
wait_for() {
  local i
  for ((i = 0; i < ${3:-10} * 20; i++)); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
finish() {
  echo "$PASS passed, $FAIL failed"
  if [ "$FAIL" -eq 0 ] && [ "$PASS" -gt 0 ]; then
    KEEP=
    exit 0
  fi
  echo "work folder: $WORK"
  exit 1
}

XVFB_PID= WM_PID= APP_PID= KEEP=1
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  cd / && [ -z "$KEEP" ] && rm -rf "$WORK"
}
trap cleanup EXIT

start_x() {
  command -v Xvfb >/dev/null || { bad "Xvfb is installed (scripts/install-deps)"; finish; }
  exec 5< <(exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>xvfb.err)
  XVFB_PID=$!
  local display
  read -r -t 10 display <&5 || { bad "Xvfb started"; finish; }
  export DISPLAY=:$display
}

start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  # openbox owns the WM_S0 selection once it manages the screen.
  local i
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  bad "openbox started"
}

# start_app LOG: the window with test hooks and a private data folder.
start_app() {
  LOG=$1
  QUILLERY_DATA_DIR="$WORK/data" QUILLERY_TEST_HOOKS=1 "$APP" >"$LOG" 2>&1 &
  APP_PID=$!
  wait_for "$LOG" '^READY' 15 || { bad "window ready ($LOG: $(tr '\n' ' ' <"$LOG"))"; finish; }
  MAIN=$(xdo search --name '^Quillery$' | head -1)
}

stop_app() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
}

# xdotool, never waiting long: a --sync that is not met must fail, not hang.
xdo() { timeout 5 xdotool "$@"; }
key() { xdo key --clearmodifiers "$@"; }

case "$CASE" in
no-display)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QUILLERY_DATA_DIR="$WORK/data" "$APP" 2>&1 >/dev/null)
  status=$?
  check "no display: status 1" test "$status" -eq 1
  check "no display: a clear message ($out)" bash -c "[[ '$out' == 'quillery: cannot open the window: '*DISPLAY* ]]"
  ;;

app-failure)
  start_x
  out=$(QUILLERY_DATA_DIR="$WORK/data" QUILLERY_TEST_HOOKS=fail-creation timeout 20 "$APP" 2>&1 >/dev/null)
  status=$?
  check "a failed app creator: status 1" test "$status" -eq 1
  check "a failed app creator: its message ($out)" \
    test "$out" = "quillery: app creation error: failing as the test hooks ask"
  check "no window left behind" bash -c "! xdotool search --name '^Quillery$' >/dev/null"
  ;;

hints)
  start_x
  start_app app.log
  check "main window titled Quillery" test -n "$MAIN"
  xwininfo -id "$MAIN" >info.txt
  check "inner size 1280x820" bash -c "grep -q 'Width: 1280' info.txt && grep -q 'Height: 820' info.txt"
  xprop -id "$MAIN" WM_NORMAL_HINTS WM_CLASS >props.txt
  check "minimum size 620x420 in WM_NORMAL_HINTS" grep -q 'minimum size: 620 by 420' props.txt
  check "WM_CLASS quillery" grep -q 'WM_CLASS(STRING) = "quillery", "quillery"' props.txt
  ;;

geometry)
  start_x
  start_wm
  start_app app1.log
  xdo windowmove --sync "$MAIN" 137 91
  xdo windowsize --sync "$MAIN" 1000 700
  sleep 0.3
  before=$(xwininfo -id "$MAIN" | grep -E 'Absolute upper-left|Width|Height' | tr -s ' ')
  # Closed the way a person closes it: the window manager's close.
  xdo windowactivate --sync "$MAIN"
  key alt+F4
  for ((i = 0; i < 100; i++)); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.05; done
  check "closed by the window manager" bash -c "! kill -0 $APP_PID 2>/dev/null"
  wait "$APP_PID"
  check "exit status 0 after a close" test $? -eq 0
  APP_PID=
  check "state kept in the data folder" grep -q 'Size=1000,700' data/window.ini
  start_app app2.log
  after=$(xwininfo -id "$MAIN" | grep -E 'Absolute upper-left|Width|Height' | tr -s ' ')
  check "comes back where it was ($after)" test "$before" = "$after"
  ;;

hotkey)
  start_x
  start_wm
  start_app app.log
  check "hotkey registered" grep -q '^HOTKEY registered' app.log
  check "no capture window yet" bash -c "! xdotool search --onlyvisible --name '^Quick Capture$' >/dev/null"
  xdo key super+shift+2
  check "the hotkey opens the capture window" wait_for app.log '^CAPTURE opened' 5
  CAP=$(xdo search --sync --onlyvisible --name '^Quick Capture$' | head -1)
  check "a second OS window titled Quick Capture" bash -c "xwininfo -name 'Quick Capture' | grep -q 'Map State: IsViewable'"
  check "always on top" bash -c "xprop -id $CAP _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
  import -window root capture.png
  # Escape in the capture window hides it; the hotkey shows the same window again.
  xdo windowactivate --sync "$CAP"
  key Escape
  check "Escape closes it" wait_for app.log '^CAPTURE closed' 5
  xdo key super+shift+2
  for ((i = 0; i < 100; i++)); do [ "$(grep -c '^CAPTURE opened' app.log)" -ge 2 ] && break; sleep 0.05; done
  again=$(xdo search --sync --onlyvisible --name '^Quick Capture$' | head -1)
  check "the same window opens again" test "$again" = "$CAP"
  # A second window process cannot take the same combination: it runs without it.
  QUILLERY_DATA_DIR="$WORK/data2" QUILLERY_TEST_HOOKS=1 "$APP" >app2.log 2>&1 &
  OTHER=$!
  wait_for app2.log '^READY' 15
  check "a held combination leaves the window without a hotkey" grep -q '^HOTKEY none' app2.log
  kill "$OTHER"; wait "$OTHER" 2>/dev/null
  ;;

pasteboard)
  start_x
  start_app app.log
  xdo mousemove --window "$MAIN" 640 400
  key F5
  wait_for app.log '^PASTEBOARD set' 5
  check "set from a worker thread, read by xclip" \
    test "$(timeout 5 xclip -o -selection clipboard)" = quillery-from-worker
  printf 'from-xclip' | xclip -i -selection clipboard
  key F6
  check "set by xclip, read by the app" wait_for app.log '^PASTEBOARD read: from-xclip$' 5
  key F5
  wait_for app.log '^PASTEBOARD set' 5
  stop_app
  check "the text stays after the window has gone" \
    test "$(timeout 5 xclip -o -selection clipboard)" = quillery-from-worker
  ;;

fonts)
  start_x
  start_app app.log
  xdo mousemove --window "$MAIN" 640 400
  key F2
  key F7
  check "no missing glyphs in any text family" wait_for app.log '^GLYPHS missing=0$' 5
  sleep 0.3
  import -window "$MAIN" fonts.png
  check "screenshot taken" test -s fonts.png
  # The sample is drawn: the central panel is no longer one flat colour.
  colours=$(convert fonts.png -crop 600x200+330+60 -format %k info:)
  check "the sample shows on screen ($colours colours)" test "$colours" -gt 20
  # Zoom: the atlas is rebuilt between frames and the zoom stops at 2.0.
  key F3 F3 F3
  check "zoom in, up to 2.0" wait_for app.log '^ZOOM 2.00$' 5
  check "zoom 1.5 on the way" grep -q '^ZOOM 1.50$' app.log
  key F7
  check "no missing glyphs after the rebuild" test "$(grep -c '^GLYPHS missing=0$' app.log)" -eq 2
  sleep 0.3
  import -window "$MAIN" zoomed.png
  zoomed=$(convert zoomed.png -crop 600x200+330+60 -format %k info:)
  check "the zoomed sample is drawn ($zoomed colours)" test "$zoomed" -gt 20
  ;;

*)
  bad "unknown case $CASE"
  ;;
esac
finish
