#!/usr/bin/env bash
# Drives the real quillery window under a private X server (Xvfb on a free
# display, openbox where a window manager matters) with xdotool, and checks
# what a person would see. One case per run:
#
#   window_test.sh QUILLERY_BINARY CASE
#
# Cases: hints, geometry, hotkey, capture, pasteboard, fonts, app, list, keys, theme, settings, actions,
# action-editor, editor, find, chrome, palette, versions, workspace, no-display, app-failure. Prints one "ok"/"FAIL" line per check and "N passed, N failed"; exit status 0 when all
# passed. A failed case keeps its work folder (logs, screenshots) for a look.
#
# The window answers on its own time (a frame, a worker thread, the window
# manager), so every check waits for what it reads: `check WHAT COMMAND...`
# runs COMMAND until it succeeds, for at most WAIT seconds. A new check is
# written as a command that reads the state once (log_has, clipboard_is, a
# test of xprop's output, ...); never read at once after a key press.
set -u
APP=$(readlink -f "$1")
CASE=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillery-window-$CASE-XXXXXX")
cd "$WORK" || exit 1
PASS=0
FAIL=0
# The bound of every wait, in seconds: generous, since a loaded machine may
# take seconds for what an idle one does at once; a wait that is met ends early.
WAIT=${WINDOW_TEST_WAIT:-20}
ok() { PASS=$((PASS + 1)); echo "ok   - $*"; }
bad() { FAIL=$((FAIL + 1)); echo "FAIL - $*"; }
# wait_for [-t SECONDS] COMMAND...: runs COMMAND every 50 ms until it succeeds
# (status 0) or SECONDS (default WAIT) have passed (status 1).
wait_for() {
  local seconds=$WAIT
  if [ "$1" = -t ]; then seconds=$2; shift 2; fi
  local end=$((SECONDS + seconds))
  while :; do
    "$@" && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
  done
}
# check WHAT COMMAND...: one "ok"/"FAIL" line for COMMAND succeeding within the bound.
check() { local what=$1; shift; if wait_for "$@"; then ok "$what"; else bad "$what"; fi; }
# log_has FILE REGEX [COUNT]: FILE holds at least COUNT (default 1) lines matching REGEX.
log_has() { [ "$(grep -cE "$2" "$1" 2>/dev/null)" -ge "${3:-1}" ]; }
# click_button TEXT: a click on the main window's text button TEXT where the
# test hooks last reported it ("BUTTON TEXT at X,Y"); fails while none was.
click_button() {
  local at
  at=$(grep -F "BUTTON $1 at " "$LOG" 2>/dev/null | tail -1 | sed 's/.* at //')
  [ -n "$at" ] || return 1
  xdo mousemove --window "$MAIN" "${at%,*}" "${at#*,}" click 1
}
# clipboard_is TEXT: the CLIPBOARD selection holds exactly TEXT now.
clipboard_is() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
# drawn WINDOW PNG MIN: a screenshot of WINDOW into PNG shows more than MIN
# colours in the central panel (so something was drawn there); COLOURS gets the count.
COLOURS=0
drawn() {
  import -window "$1" "$2" 2>/dev/null || return 1
  COLOURS=$(convert "$2" -crop 600x200+330+60 -format %k info: 2>/dev/null) || return 1
  [ "$COLOURS" -gt "$3" ]
}
finish() {
  echo "$PASS passed, $FAIL failed"
  if [ "$FAIL" -eq 0 ] && [ "$PASS" -gt 0 ]; then
    KEEP=
    exit 0
  fi
  echo "work folder: $WORK"
  # What the app said, for a run whose folder is gone with its machine.
  if [ -n "${LOG:-}" ] && [ -s "$LOG" ]; then
    echo "--- the last lines of $LOG"
    tail -n 40 "$LOG"
  fi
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
  read -r -t "$WAIT" display <&5 || { bad "Xvfb started"; finish; }
  export DISPLAY=:$display
}

start_wm() {
  # openbox owns the WM_S0 selection once it manages the screen. On a loaded
  # machine a first start may not get there: it is started once more.
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  local try
  for try in 1 2; do
    openbox --sm-disable >>wm.log 2>&1 &
    WM_PID=$!
    wait_for wm_running && return 0
    kill "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
  done
  bad "openbox started ($(tail -n 5 wm.log | tr '\n' ' '))"
}

# start_app LOG: the window with test hooks and a private data folder; MAIN
# gets its window once it is ready and mapped.
start_app() {
  LOG=$1
  QUILLERY_DATA_DIR="$WORK/data" QUILLERY_TEST_HOOKS=1 "$APP" >"$LOG" 2>&1 &
  APP_PID=$!
  wait_for log_has "$LOG" '^READY' || { bad "window ready ($LOG: $(tr '\n' ' ' <"$LOG"))"; finish; }
  find_main() { MAIN=$(xdo search --name '^Quillery$' | head -1); [ -n "$MAIN" ]; }
  wait_for find_main || { bad "main window titled Quillery"; finish; }
}

stop_app() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
}

# xdotool, never waiting long: a --sync that is not met must fail, not hang.
xdo() { timeout 5 xdotool "$@"; }
key() { xdo key --clearmodifiers "$@"; }
# The geometry lines of xwininfo for WINDOW, spaces squeezed.
geometry() { xwininfo -id "$1" | grep -E 'Absolute upper-left|Width|Height' | tr -s ' '; }
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
# ipc MEMBERS [SECONDS]: sends one request (MEMBERS: its JSON members after
# the token) straight to the running window's loopback port and prints the
# reply line read within SECONDS (default 10). No process starts on the way,
# so the time is the window's alone.
ipc() {
  local port token reply
  port=$(grep -o '"port":[0-9]*' "$WORK/data/ipc.json" 2>/dev/null | cut -d: -f2)
  token=$(grep -o '"token":"[^"]*"' "$WORK/data/ipc.json" 2>/dev/null | cut -d'"' -f4)
  [ -n "$port" ] || return 1
  { exec 6<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
  printf '{"token":"%s",%s}\n' "$token" "$1" >&6
  if ! read -r -t "${2:-10}" reply <&6; then exec 6>&-; return 1; fi
  exec 6>&-
  printf '%s\n' "$reply"
}
# settle: two requests answered by the window's main loop, so that the keys
# sent before them have been handled and keys typed next reach the field they
# focused (in one slow frame they would all go to the field that had the focus).
settle() { ipc '"cmd":"current"' >/dev/null && ipc '"cmd":"current"' >/dev/null; }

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
  check "inner size 1280x820" bash -c "xwininfo -id $MAIN | grep -q 'Width: 1280' && xwininfo -id $MAIN | grep -q 'Height: 820'"
  check "minimum size 620x420 in WM_NORMAL_HINTS" bash -c "xprop -id $MAIN WM_NORMAL_HINTS | grep -q 'minimum size: 620 by 420'"
  check "WM_CLASS quillery" bash -c "xprop -id $MAIN WM_CLASS | grep -q 'WM_CLASS(STRING) = \"quillery\", \"quillery\"'"
  ;;

geometry)
  start_x
  start_wm
  start_app app1.log
  xdo windowmove --sync "$MAIN" 137 91
  xdo windowsize --sync "$MAIN" 1000 700
  check "moved and resized" bash -c "xwininfo -id $MAIN | grep -q 'Width: 1000' && xwininfo -id $MAIN | grep -q 'Height: 700'"
  # The window manager may still adjust the frame: wait until two readings agree.
  before=
  settled() { local now; now=$(geometry "$MAIN"); [ -n "$now" ] && [ "$now" = "$before" ] && return 0; before=$now; sleep 0.2; return 1; }
  wait_for settled
  # Closed the way a person closes it: the window manager's close.
  xdo windowactivate --sync "$MAIN"
  key alt+F4
  check "closed by the window manager" app_gone
  # A window still open is not waited for without end.
  app_gone || kill -KILL "$APP_PID" 2>/dev/null
  wait "$APP_PID"
  status=$?
  check "exit status 0 after a close" test "$status" -eq 0
  APP_PID=
  check "state kept in the data folder" grep -q 'Size=1000,700' data/window.ini
  start_app app2.log
  came_back() { after=$(geometry "$MAIN"); [ "$before" = "$after" ]; }
  after=
  check "comes back where it was" came_back
  [ "$before" = "$after" ] || echo "     before: $before; after: $after"
  ;;

hotkey)
  start_x
  start_wm
  start_app app.log
  check "hotkey registered" log_has app.log '^HOTKEY registered'
  check "no capture window yet" bash -c "! xdotool search --onlyvisible --name '^Quick Capture$' >/dev/null"
  xdo key super+shift+2
  check "the hotkey opens the capture window" log_has app.log '^CAPTURE opened'
  find_capture() { CAP=$(xdo search --onlyvisible --name '^Quick Capture$' | head -1); [ -n "$CAP" ]; }
  CAP=
  check "a second OS window titled Quick Capture" bash -c "xwininfo -name 'Quick Capture' | grep -q 'Map State: IsViewable'"
  wait_for find_capture
  check "always on top" bash -c "xprop -id '$CAP' _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
  import -window root capture.png
  # Escape in the capture window hides it; the hotkey shows the same window again.
  xdo windowactivate --sync "$CAP"
  key Escape
  check "Escape closes it" log_has app.log '^CAPTURE closed'
  xdo key super+shift+2
  check "the hotkey opens it again" log_has app.log '^CAPTURE opened' 2
  same_capture() { [ "$(xdo search --onlyvisible --name '^Quick Capture$' | head -1)" = "$CAP" ]; }
  check "the same window opens again" same_capture
  # A second window process cannot take the same combination: it runs without it.
  QUILLERY_DATA_DIR="$WORK/data2" QUILLERY_TEST_HOOKS=1 "$APP" >app2.log 2>&1 &
  OTHER=$!
  check "a second window process starts" log_has app2.log '^READY'
  check "a held combination leaves the window without a hotkey" log_has app2.log '^HOTKEY none'
  kill "$OTHER"; wait "$OTHER" 2>/dev/null
  ;;

pasteboard)
  start_x
  start_app app.log
  xdo mousemove --window "$MAIN" 640 400
  key F5
  check "the worker says it set the text" log_has app.log '^PASTEBOARD set' 1
  check "set from a worker thread, read by xclip" clipboard_is quillery-from-worker
  # xclip returns before its server owns the selection: wait until it does.
  printf 'from-xclip' | xclip -i -selection clipboard 2>>xclip.err
  check "set by xclip" clipboard_is from-xclip
  key F6
  check "set by xclip, read by the app" log_has app.log '^PASTEBOARD read: from-xclip$'
  key F5
  check "set again from the worker" log_has app.log '^PASTEBOARD set' 2
  check "the app's text replaced xclip's" clipboard_is quillery-from-worker
  stop_app
  check "the text stays after the window has gone" clipboard_is quillery-from-worker
  ;;

fonts)
  start_x
  start_app app.log
  xdo mousemove --window "$MAIN" 640 400
  key F2
  key F7
  check "no missing glyphs in any text family" log_has app.log '^GLYPHS missing=0$' 1
  # The sample is drawn: the central panel is no longer one flat colour.
  check "the sample shows on screen" drawn "$MAIN" fonts.png 20
  echo "     $COLOURS colours"
  # Zoom: the atlas is rebuilt between frames and the zoom stops at 2.0.
  key F3 F3 F3
  check "zoom in, up to 2.0" log_has app.log '^ZOOM 2.00$'
  check "zoom 1.5 on the way" log_has app.log '^ZOOM 1.50$'
  key F7
  check "no missing glyphs after the rebuild" log_has app.log '^GLYPHS missing=0$' 2
  check "the zoomed sample is drawn" drawn "$MAIN" zoomed.png 20
  echo "     $COLOURS colours"
  ;;

app)
  # The window on the App, reached from outside as a script or an agent would.
  start_x
  start_wm
  start_app app.log
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  check "the URL command reports the open draft" report_has '"saved":false'
  mcp_report() {
    printf '%s\n' \
      '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"1"}}}' \
      '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
      '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_current_draft","arguments":{}}}' |
      timeout 10 "$APP" mcp 2>/dev/null | grep '"id":2'
  }
  mcp_has() { mcp_report | grep -q -- "$1"; }
  check "the MCP tool get_current_draft answers" mcp_has 'quillery://open?uuid='
  # Typed text lands in the library by the autosave.
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  xdo type --delay 20 'Typed into the window'
  typed_row() { [ "$(sqlite3 "$db" "SELECT count(*) FROM drafts WHERE content = 'Typed into the window'" 2>/dev/null)" = 1 ]; }
  check "typed text is a row within about 1.5 s" wait_for -t 3 typed_row
  check "the report shows the typed text" report_has '"content":"Typed into the window"'
  # Another process changes the clean open draft: the window takes it in.
  sqlite3 -cmd '.timeout 5000' "$db" "UPDATE drafts SET content = 'Changed outside', modified_at = modified_at + 1 WHERE content = 'Typed into the window'"
  check "an outside change shows in the report within about 2 s" wait_for -t 4 report_has '"content":"Changed outside"'
  # A second start brings the first to the front and ends at once.
  timeout 10 "$APP" >second.log 2>&1
  check "a second quillery exits 0" test "$?" -eq 0
  check "only one main window" test "$(xdo search --name '^Quillery$' | wc -l)" -eq 1
  # Closing the window writes "last_seen" and removes the rendezvous file.
  xdo windowactivate --sync "$MAIN"
  key alt+F4
  check "closed by the window manager" app_gone
  # A window still open is not waited for without end.
  app_gone || kill -KILL "$APP_PID" 2>/dev/null
  wait "$APP_PID"
  APP_PID=
  check "last_seen written" bash -c "sqlite3 '$db' \"SELECT value FROM settings WHERE key = 'last_seen'\" | grep -Eq '^[0-9]+$'"
  check "ipc.json removed" test ! -e "$WORK/data/ipc.json"
  # With the hotkey off in the settings, the combination opens nothing.
  sqlite3 "$db" "UPDATE settings SET value = json_set(value, '$.hotkey', json('false')) WHERE key = 'ui_settings'"
  start_app app2.log
  xdo key super+shift+2
  sleep 1
  check "hotkey off: no Quick Capture" bash -c "! xdotool search --onlyvisible --name '^Quick Capture$' >/dev/null"
  check "hotkey off: nothing registered" bash -c "! grep -q '^HOTKEY registered' app2.log"
  ;;

capture)
  # Quick capture end to end: typed text stored by Ctrl+Enter, Escape drops,
  # and a library locked by another process for longer than the store's
  # 5-second wait keeps the capture until it can be stored.
  start_x
  start_wm
  start_app app.log
  db="$WORK/data/drafts.sqlite"
  rows() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM drafts WHERE content = '$1' AND folder = 0" 2>/dev/null; }
  rows_are() { [ "$(rows "$1")" = "$2" ]; }
  find_capture() { CAP=$(xdo search --onlyvisible --name '^Quick Capture$' | head -1); [ -n "$CAP" ]; }
  # open_capture N: the hotkey opens the window for the Nth time, focused.
  open_capture() {
    xdo key super+shift+2
    wait_for log_has app.log '^CAPTURE opened' "$1" || bad "capture window opened ($1)"
    CAP=
    wait_for find_capture || bad "capture window found ($1)"
    xdo windowactivate --sync "$CAP"
  }
  open_capture 1
  check "inner size 520x320" bash -c "xwininfo -id '$CAP' | grep -q 'Width: 520' && xwininfo -id '$CAP' | grep -q 'Height: 320'"
  check "always on top" bash -c "xprop -id '$CAP' _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
  xdo type --delay 20 'hello'
  key ctrl+Return
  check "Ctrl+Enter closes the window" log_has app.log '^CAPTURE closed' 1
  check "and stores an Inbox draft hello" rows_are hello 1
  import -window root stored.png

  open_capture 2
  xdo type --delay 20 'dropped'
  key Escape
  check "Escape closes the window" log_has app.log '^CAPTURE closed' 2
  sleep 1
  check "without storing" rows_are dropped 0

  # Another process holds the write lock for 12 s.
  sqlite3 -cmd '.timeout 5000' "$db" 'BEGIN IMMEDIATE;' '.shell sleep 12' 'COMMIT;' 2>locker.err &
  LOCKER=$!
  locked() { ! sqlite3 "$db" 'BEGIN IMMEDIATE; ROLLBACK;' 2>/dev/null; }
  wait_for locked || bad "the other process holds the lock"
  open_capture 3
  xdo type --delay 20 'under lock'
  key ctrl+Return
  port=$(jq -r .port "$WORK/data/ipc.json")
  token=$(jq -r .token "$WORK/data/ipc.json")
  # One IPC `current` request, answered within a second.
  current() {
    timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && printf '%s\n' '{\"token\":\"$token\",\"cmd\":\"current\"}' >&3 && head -1 <&3" |
      grep -q '"ok":true'
  }
  slow=0 asked=0 early=0 since=$SECONDS
  while kill -0 "$LOCKER" 2>/dev/null; do
    asked=$((asked + 1))
    current || slow=$((slow + 1))
    # Well inside the 12 s the capture must still be open.
    if [ $((SECONDS - since)) -lt 10 ] && [ "$(grep -cE '^CAPTURE closed' app.log)" -ne 2 ]; then early=1; fi
    sleep 0.5
  done
  wait "$LOCKER"
  check "the main window answered all $asked current requests within a second" test "$slow" -eq 0
  check "the capture window stayed open while the lock was held" test "$early" -eq 0
  check "stored once the lock is gone" rows_are 'under lock' 1
  check "and then the window closes" log_has app.log '^CAPTURE closed' 3
  sleep 1
  check "stored exactly once" rows_are 'under lock' 1
  ;;

list)
  # The draft list driven by keys and the pointer; results read through the
  # URL command's report of the open draft, sqlite3 and xclip.
  start_x
  start_wm
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  "$APP" new 'Zebra crossing' --tag 'roads, travel/city' >/dev/null
  "$APP" new 'Quokka in the archive' >/dev/null
  "$APP" new 'Flagged and pinned' --flag --tag 'one, two, three, four, five, six, seven' >/dev/null
  "$APP" new 'Alpha note' >/dev/null
  sqlite3 "$db" "UPDATE drafts SET folder = 1 WHERE content LIKE 'Quokka%'; UPDATE drafts SET pinned = 1 WHERE content LIKE 'Flagged%'"
  start_app app.log
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  xdo windowactivate --sync "$MAIN"
  settle
  key ctrl+shift+f
  settle
  xdo type --delay 30 'zebra'
  key Return
  check "search, Enter: the matching draft opens" report_has '"content":"Zebra crossing"'
  key ctrl+4
  key ctrl+shift+f
  settle
  xdo type --delay 30 'quokka'
  key Return
  check "in All also an archived draft" report_has '"content":"Quokka in the archive"'
  # Back to the Inbox without a search: Escape in the field empties it.
  key ctrl+shift+f
  sleep 0.3
  key Escape
  key ctrl+1
  sleep 0.5
  # Rows with flag, pin, date and chips, for a person to look at
  # (WINDOW_TEST_SHOTS=folder keeps a copy).
  import -window "$MAIN" rows.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp rows.png "$WINDOW_TEST_SHOTS/list-rows.png"
  # The first row: a right-click, then "Copy link", the seventh entry of the
  # menu (below the separator).
  first_uuid=$(sqlite3 "$db" "SELECT uuid FROM drafts WHERE folder = 0 ORDER BY pinned DESC, modified_at DESC LIMIT 1")
  xdo mousemove --window "$MAIN" 120 200 click 3
  sleep 0.5
  import -window "$MAIN" menu.png
  xdo mousemove_relative 20 133 click 1
  check "Copy link puts the first row's link on the pasteboard" clipboard_is "quillery://open?uuid=$first_uuid"
  # The panel's edge dragged to 600: the width stops at 560, stored on release.
  width() { sqlite3 "$db" "SELECT json_extract(value, '$.list_width') FROM settings WHERE key = 'ui_settings'" 2>/dev/null; }
  xdo mousemove --window "$MAIN" 297 500
  sleep 0.2
  xdo mousedown 1
  sleep 0.2
  for x in 350 450 550 600; do xdo mousemove --window "$MAIN" "$x" 500; sleep 0.1; done
  sleep 0.3
  check "not stored during the drag" bash -c "[ \"\$(sqlite3 '$db' \"SELECT ifnull(json_extract(value, '\$.list_width'), 300) FROM settings WHERE key = 'ui_settings'\")\" != 560 ]"
  xdo mouseup 1
  width_is() { [ "$(width)" = "$1" ] || [ "$(width)" = "$1.0" ]; }
  check "list_width 560 after the release" width_is 560
  ;;

keys)
  # Keyboard shortcuts of the main window, read back from the library.
  start_x
  start_wm
  start_app app.log
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  setting() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT json_extract(value, '\$.$1') FROM settings WHERE key = 'ui_settings'" 2>/dev/null; }
  zoom_near() { awk -v z="$(setting zoom)" -v t="$1" 'BEGIN { d = z - t; exit !(z != "" && d < 0.01 && d > -0.01) }'; }
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  folder_of() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT folder FROM drafts WHERE content = '$1'" 2>/dev/null; }
  folder_is() { [ "$(folder_of "$1")" = "$2" ]; }
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  key ctrl+equal ctrl+equal ctrl+equal
  check "Ctrl+= three times stores a zoom of 1.3" zoom_near 1.3
  key ctrl+0
  check "Ctrl+0 stores 1.0" zoom_near 1.0
  key ctrl+alt+1
  check "Ctrl+Alt+1 stores show_list false" bash -c "[ \"\$(sqlite3 '$db' \"SELECT json_extract(value, '\\\$.show_list') FROM settings WHERE key = 'ui_settings'\")\" = 0 ]"
  key ctrl+alt+1
  # Ctrl+Backspace deletes a word in the editor; the draft stays where it is.
  xdo mousemove --window "$MAIN" 640 400 click 1
  xdo type --delay 20 'Kept words gone'
  key ctrl+BackSpace
  check "Ctrl+Backspace deletes a word" wait_for -t 5 report_has '"content":"Kept words "'
  check "and the draft stays in the inbox" wait_for -t 5 folder_is 'Kept words ' 0
  # Ctrl+E archives a typed draft and starts a new empty one.
  key ctrl+e
  check "Ctrl+E archives the typed draft" folder_is 'Kept words ' 1
  check "and a new empty draft is open" report_has '"content":""'
  # Ctrl+Shift+Backspace moves the open draft to the trash.
  xdo type --delay 20 'To the trash'
  check "typed text is stored" wait_for -t 5 folder_is 'To the trash' 0
  key ctrl+shift+BackSpace
  check "Ctrl+Shift+Backspace moves it to the trash" folder_is 'To the trash' 2
  ;;

actions)
  # Actions run by their shortcuts on a worker: the window keeps answering
  # while a step sleeps, typing during a run is kept, a prompt answers Enter.
  start_x
  start_wm
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  "$APP" new 'seed' >/dev/null
  act() {  # uuid name shortcut steps-json
    printf "('%s', '{\"uuid\":\"%s\",\"name\":\"%s\",\"description\":\"\",\"icon\":\"zap\",\"color\":0,\"shortcut\":\"%s\",\"confirm\":false,\"after_success\":\"nothing\",\"notify\":false,\"steps\":%s}')" "$1" "$1" "$2" "$3" "$4"
  }
  sqlite3 "$db" "INSERT INTO actions(uuid, json) VALUES
    $(act 0b7e2c1a-1111-4111-8111-000000000001 Slow cmd+shift+j '[{"type":"shell","command":"sleep 3; echo replaced","output":"replace_draft"}]'),
    $(act 0b7e2c1a-1111-4111-8111-000000000002 Second cmd+shift+u '[{"type":"shell","command":"sleep 3; echo second","output":"replace_draft"}]'),
    $(act 0b7e2c1a-1111-4111-8111-000000000003 Ask cmd+shift+y '[{"type":"prompt","title":"Go on?","buttons":["Go"]},{"type":"shell","command":"echo prompted","output":"replace_draft"}]')"
  start_app app.log
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  # A second, or WINDOW_TEST_QUICK seconds for a slower (sanitized) build.
  quick=${WINDOW_TEST_QUICK:-1}
  quick_report() { ipc '"cmd":"current"' "$quick" >/dev/null; }
  versions_like() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM versions WHERE content LIKE '$1'")" -ge 1 ]; }
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  xdo type --delay 20 'hello'
  key ctrl+shift+j
  sleep 1
  if quick_report; then ok "the window answers within $quick s while the step sleeps"; else bad "the window answers within $quick s while the step sleeps"; fi
  check "the run replaces the draft" report_has '"content":"replaced'
  # A second run; typing during it stays, the run's text goes to the versions.
  key ctrl+shift+u
  check "the second run starts" log_has app.log '^ACTION started' 2
  xdo type --delay 20 ' mine'
  sleep 4
  check "typing during the run is kept" report_has 'mine'
  check "the run's text is among the draft's versions" versions_like 'second%'
  # A prompt step: Enter answers it and the run goes on.
  key ctrl+shift+y
  check "the prompt step shows its dialog" log_has app.log '^PROMPT opened'
  import -window "$MAIN" prompt.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp prompt.png "$WINDOW_TEST_SHOTS/actions-prompt.png"
  key Return
  check "a prompt answered with Enter lets the run finish" report_has '"content":"prompted'
  ;;

editor)
  # The editor's text area: typing with the list aid, a long draft opened
  # over IPC taking keys at its end, and a screenshot of the highlighting.
  start_x
  start_wm
  start_app app.log
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  content_is() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM drafts WHERE content = '$1'" 2>/dev/null)" = 1 ]; }
  xdo windowactivate --sync "$MAIN"
  xdo type --delay 30 -- '- a'
  key Return
  xdo type --delay 30 b
  check "typed '- a', Return, 'b' is stored as two list items" wait_for -t 5 content_is $'- a\n- b'
  # A 400,000-character draft, opened over IPC, takes typed keys at its end.
  ipc_open() { [[ "$(ipc "\"cmd\":\"open\",\"uuid\":\"$1\"")" == *'"ok":true'* ]]; }
  report_has_i() { report | grep -qi -- "$1"; }
  long=$(head -c 400000 < <(yes 'A line of the long draft with **bold** and `code` #tag'))
  uuid=$(printf '%s' "$long" | "$APP" new 2>/dev/null | grep -Eo '[0-9A-Fa-f-]{36}' | head -1)
  check "the long draft was stored ($uuid)" test -n "$uuid"
  check "the long draft is opened over IPC" ipc_open "$uuid"
  check "the long draft is open" wait_for report_has_i "$uuid"
  xdo windowactivate --sync "$MAIN"
  xdo type --delay 50 'ZQX'
  long_typed() { report_has_i "$uuid" && report_has 'ZQX"'; }
  check "typed keys land at the long draft's end, as the report shows" wait_for long_typed
  stored_long() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT length(content) FROM drafts WHERE upper(uuid) = upper('$uuid') AND content LIKE '%ZQX'" 2>/dev/null)" = 400003 ]; }
  check "and are stored by the autosave" wait_for -t 5 stored_long
  # The highlighting, for a look: headings, code on its inset, a tinted match.
  sample=$'# Heading one\n\nPlain text with **bold**, *italic*, `code` and a match.\n\n## Heading two\n\n- [ ] a task #tag\n> a quote\n\n```\ncode block\n```\n'
  uuid2=$(printf '%s' "$sample" | "$APP" new 2>/dev/null | grep -Eo '[0-9A-Fa-f-]{36}' | head -1)
  # Asked again until it shows: a slow build may still be busy with the long draft.
  open_sample() { ipc_open "$uuid2" && report_has_i "$uuid2"; }
  check "the sample is open" open_sample
  xdo windowactivate --sync "$MAIN"
  key ctrl+f
  xdo type --delay 30 match
  sleep 1
  import -window "$MAIN" editor.png 2>/dev/null
  check "a screenshot of the highlighting" test -s editor.png
  ;;

chrome)
  # The editor's chrome: a tag added through the tag bar's field by keyboard,
  # links clicked in the preview reaching the system opener (a stand-in
  # xdg-open first on PATH records its arguments), and screenshots of the
  # strips and the split view.
  start_x
  start_wm
  mkdir -p bin
  printf '#!/bin/sh\nfor a in "$@"; do printf "ARG %%s\\n" "$a"; done >> "%s"\n' "$WORK/opened.txt" > bin/xdg-open
  chmod +x bin/xdg-open
  export PATH="$WORK/bin:$PATH"
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  "$APP" new --tag work 'Another draft' >/dev/null 2>&1
  start_app app.log
  tags_of() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT group_concat(t.tag) FROM drafts d JOIN tags t ON t.draft_uuid = d.uuid WHERE d.content = '$1'" 2>/dev/null; }
  tags_are() { [ "$(tags_of "$1")" = "$2" ]; }
  content_is() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM drafts WHERE content = '$1'" 2>/dev/null)" = 1 ]; }
  xdo windowactivate --sync "$MAIN"
  xdo type --delay 30 'Tagged here'
  check "the typed title is stored" content_is 'Tagged here'
  key ctrl+shift+t
  xdo type --delay 60 wo
  key Return
  check "Ctrl+Shift+T, 'wo' and Return store the tag 'work'" tags_are 'Tagged here' work
  import -window "$MAIN" strips.png 2>/dev/null
  check "a screenshot of the strips" test -s strips.png
  # A new draft of links, shown in the split view, then in the preview alone.
  report_has() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null | grep -q -- "$1"; }
  key ctrl+n
  check "a new draft is open" report_has '"content":""'
  url="https://example.com/$(printf 'a%.0s' $(seq 1 90))"
  xdo type --delay 20 "$url"
  key Return Return
  xdo type --delay 30 '[dash](-x) and a [[Wiki link]]'
  # 140 typed characters are 140 frames: on a loaded machine the window may
  # still be taking them when xdotool is done, so this wait is twice the rest.
  check "the links draft is stored" -t $((WAIT * 2)) content_is "$url"$'\n\n[dash](-x) and a [[Wiki link]]'
  key ctrl+alt+p
  check "the split view is shown" log_has app.log '^VIEW split'
  wait_for drawn "$MAIN" split.png 10
  check "a screenshot of the split view" test -s split.png
  key ctrl+alt+p
  check "the preview alone is shown" log_has app.log '^VIEW preview'
  key ctrl+alt+1
  list_hidden() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT json_extract(value, '\$.show_list') FROM settings WHERE key = 'ui_settings'" 2>/dev/null)" = 0 ]; }
  check "Ctrl+Alt+1 hides the list" list_hidden
  wait_for drawn "$MAIN" preview.png 10
  # With the list hidden the column starts 140 points in; the URL's row is
  # its first, the row of "dash" (a link to "-x") the second. The "-x" link
  # is clicked first: were it handed over, it would come before the URL.
  xdo mousemove --window "$MAIN" 150 105 click 1
  xdo mousemove --window "$MAIN" 400 77 click 1
  check "a click on the URL hands exactly it to the opener" log_has opened.txt "^ARG $url\$"
  opened_once() { [ "$(wc -l < opened.txt)" = 1 ]; }
  check "as one argument, and the link to -x is not handed over" opened_once
  ;;

action-editor)
  # The "Edit action" window: a new action from the command palette gets a
  # name and a Message step from Add step, and Save stores it in the group
  # the panel shows; then an action row's menu duplicates it.
  start_x
  start_wm
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  "$APP" new 'seed' >/dev/null
  start_app app.log
  sql() { sqlite3 -cmd '.timeout 5000' "$db" "$1"; }
  count_is() { [ "$(sql "$1")" = "$2" ]; }
  xdo windowactivate --sync "$MAIN"
  key ctrl+k
  xdo type --delay 50 'New action'
  key Return
  check "the palette's New action opens the editor" log_has app.log '^ACTION EDITOR opened'
  check "a new action starts without steps" log_has app.log '^ACTION EDITOR name=New action steps=0'
  # The window's inside is 620 x 640; with its title and padding it is
  # centred in the 1280 x 820 content area at (315, 62).
  name_greeting() {
    xdo mousemove --window "$MAIN" 585 121 click 1
    key ctrl+a
    xdo type --delay 50 'Greeting'
    wait_for -t 3 log_has app.log '^ACTION EDITOR name=Greeting steps=0'
  }
  check "the Name field takes the typing" wait_for name_greeting
  # Add step, then "Message", the eighth entry of its menu. A menu takes a
  # frame to show, longer on a loaded machine: each try closes what the last
  # one left open (a click on an empty spot; Escape would undo the typing of
  # a field still active) and gives the menu more time.
  pause=0.3
  add_message() {
    xdo mousemove --window "$MAIN" 800 600 click 1
    xdo mousemove --window "$MAIN" 401 333 click 1
    sleep "$pause"
    xdo mousemove --window "$MAIN" 438 489 click 1
    pause=$(awk "BEGIN { print $pause + 0.5 }")
    wait_for -t 3 log_has app.log '^ACTION EDITOR name=Greeting steps=1'
  }
  check "Add step > Message adds a step" wait_for add_message
  import -window "$MAIN" action-editor.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp action-editor.png "$WINDOW_TEST_SHOTS/action-editor.png"
  click_button Save
  check "Save closes the editor" log_has app.log '^ACTION EDITOR closed'
  check "Save stores the action with its Message step" count_is \
    "SELECT count(*) FROM actions WHERE json_extract(json, '$.name') = 'Greeting'
       AND json_extract(json, '$.steps[0].type') = 'message' AND json_extract(json, '$.steps[0].template') = 'Done'" 1
  check "the action joins the group the panel shows" count_is \
    "SELECT count(*) FROM action_groups g, actions a WHERE json_extract(g.json, '$.name') = 'Basics'
       AND json_extract(a.json, '$.name') = 'Greeting' AND instr(g.json, a.uuid) > 0" 1
  # The filter leaves one row; its menu's third entry is Duplicate.
  xdo mousemove --window "$MAIN" 1160 129 click 1
  xdo type --delay 50 'Greeting'
  pause=0.3
  duplicate() {
    xdo mousemove --window "$MAIN" 1150 700 click 1
    xdo mousemove --window "$MAIN" 1150 176 click 3
    sleep "$pause"
    xdo mousemove --window "$MAIN" 1198 238 click 1
    pause=$(awk "BEGIN { print $pause + 0.5 }")
    wait_for -t 3 count_is "SELECT count(*) FROM actions WHERE json_extract(json, '$.name') = 'Greeting copy'" 1
  }
  check "Duplicate from the row's menu stores \"Greeting copy\"" wait_for duplicate
  check "the copy joins the shown group" count_is \
    "SELECT count(*) FROM action_groups g, actions a WHERE json_extract(g.json, '$.name') = 'Basics'
       AND json_extract(a.json, '$.name') = 'Greeting copy' AND instr(g.json, a.uuid) > 0" 1
  # "Export group…" from the Basics chip's menu, through the real zenity:
  # once into an empty folder, then over the file it wrote.
  mkdir -p out
  zenity_shown() { ZEN=$(xdo search --onlyvisible --class zenity | head -1); [ -n "$ZEN" ]; }
  zenity_gone() { ! xdo search --onlyvisible --class zenity >/dev/null; }
  pause=0.3
  export_to() {  # PATH: the chip's menu, its third entry, the path typed into the dialog
    zenity_shown || {
      xdo windowactivate --sync "$MAIN"
      xdo mousemove --window "$MAIN" 1150 700 click 1
      xdo mousemove --window "$MAIN" 1072 101 click 3
      sleep "$pause"
      xdo mousemove --window "$MAIN" 1130 158 click 1
      pause=$(awk "BEGIN { print $pause + 0.5 }")
      wait_for -t 10 zenity_shown || return 1
    }
    xdo windowactivate --sync "$ZEN"
    key ctrl+a
    xdo type --delay 30 "$1"
    key Return
  }
  # A path typed while the chooser still completes an earlier one may not
  # take: typed again while the dialog stays.
  export_new() { export_to "$1" && wait_for -t 5 zenity_gone; }
  check "Export group… shows the save dialog" wait_for export_new "$WORK/out/basics.json"
  check "the export writes the chosen file" test -s out/basics.json
  check "the dialog closes" zenity_gone
  check "the file holds the group and its actions" bash -c \
    "grep -q '\"name\": \"Basics\"' out/basics.json && grep -q '\"name\": \"Greeting\"' out/basics.json"
  inode=$(stat -c %i out/basics.json)
  check "a second export shows the dialog" wait_for export_to "$WORK/out/basics.json"
  # The overwrite question answers Replace to Alt+R.
  replaced() { key alt+r; sleep 0.3; [ "$(stat -c %i out/basics.json 2>/dev/null)" != "$inode" ]; }
  check "the file is replaced through a new file" wait_for replaced
  check "no other file is left in the folder" test "$(ls -A out)" = basics.json
  ;;

find)
  # The editor pane by keyboard alone: find, Escape, typing over the match;
  # the task and duplicate shortcuts; screenshots of the find strip and the
  # split view.
  start_x
  start_wm
  start_app app.log
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  content_is() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM drafts WHERE content = '$1'" 2>/dev/null)" = 1 ]; }
  xdo windowactivate --sync "$MAIN"
  xdo type --delay 30 'alpha beta gamma'
  key ctrl+f
  check "Ctrl+F opens the find strip" log_has app.log '^FIND opened'
  xdo type --delay 30 BETA
  key Escape
  check "Escape closes it" log_has app.log '^FIND closed'
  xdo type --delay 30 X
  check "'BETA' found, Escape, 'X' typed over it" wait_for -t 5 content_is 'alpha X gamma'
  key ctrl+End Return
  xdo type --delay 30 a
  key ctrl+Return
  key ctrl+d
  check "Ctrl+Enter and Ctrl+D give the task line twice" wait_for -t 5 content_is $'alpha X gamma\n- [ ] a\n- [ ] a'
  key ctrl+alt+f
  xdo type --delay 30 a
  sleep 1
  import -window "$MAIN" find.png 2>/dev/null
  check "a screenshot of the find strip with both rows" test -s find.png
  key Escape
  key ctrl+alt+p
  sleep 1
  import -window "$MAIN" split.png 2>/dev/null
  check "a screenshot of the split view" test -s split.png
  ;;

theme)
  # An installed theme chosen in the settings paints the editor area; an
  # unreadable entry beside it is dropped, not the whole list.
  start_x
  mkdir -p "$WORK/data"
  QUILLERY_DATA_DIR="$WORK/data" "$APP" new "seed" >/dev/null 2>&1
  db="$WORK/data/drafts.sqlite"
  themes='[{"slug":"pub.ext","theme":"blue","name":"Blue","extension":"Ext","publisher":"Pub","colors":{"editorBackground":"#2e4a7d","editorForeground":"#ffffff"}},{"slug":"broken"}]'
  sqlite3 "$db" "INSERT OR REPLACE INTO settings(key, value) VALUES ('vsc_themes', '$themes'), ('theme', 'vsc:pub.ext/blue')"
  start_app app.log
  editor_blue() {
    import -window "$MAIN" theme.png 2>/dev/null || return 1
    [ "$(convert theme.png -crop 1x1+640+700 -format '%[hex:p{0,0}]' info: 2>/dev/null)" = 2E4A7D ]
  }
  check "the editor area paints #2e4a7d" editor_blue
  ;;

settings)
  # The Settings window's Sync & Backup tab, opened by the palette's "Sync
  # folder now" with no folder set: a typed folder starts nothing until Enter;
  # after Enter the library's drafts appear there as Markdown files; "Choose…"
  # runs zenity (a fake first on PATH that logs its arguments and cancels).
  start_x
  start_wm
  mkdir -p "$WORK/data" "$WORK/bin" "$WORK/sync"
  QUILLERY_DATA_DIR="$WORK/data" "$APP" new "Seed draft for the folder" >/dev/null 2>&1
  printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a" >>"%s/zenity.log"; done\nexit 1\n' "$WORK" >"$WORK/bin/zenity"
  chmod +x "$WORK/bin/zenity"
  export PATH="$WORK/bin:$PATH"
  start_app app.log
  db="$WORK/data/drafts.sqlite"
  sync_folder() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT json_extract(value, '\$.sync_folder') FROM settings WHERE key = 'ui_settings'" 2>/dev/null; }
  sync_folder_is() { [ "$(sync_folder)" = "$1" ]; }
  no_markdown() { ! ls "$WORK/sync"/*.md >/dev/null 2>&1; }
  has_markdown() { ls "$WORK/sync"/*.md >/dev/null 2>&1; }
  zenity_asked() { grep -qx -- '--file-selection' "$WORK/zenity.log" && grep -qx -- '--directory' "$WORK/zenity.log"; }
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  key ctrl+k
  settle
  xdo type --delay 20 'Sync folder now'
  key Return
  check "the palette's \"Sync folder now\" opens Settings" log_has app.log '^SETTINGS opened'
  # Tab gives the keyboard to the tab's first field, the Folder field.
  settle
  key Tab
  settle
  xdo type --delay 20 "$WORK/sync"
  sleep 2
  check "a typed folder is not stored before Enter" sync_folder_is ""
  check "and no sync ran on it" no_markdown
  key Return
  check "Enter stores the folder" sync_folder_is "$WORK/sync"
  check "and the drafts appear there as Markdown files" has_markdown
  # From the field the keyboard moves right to "Choose…" and presses it.
  key Right
  key space
  check "Choose… runs zenity with --file-selection and --directory as separate arguments" zenity_asked
  check "a cancelled picker leaves the folder" sync_folder_is "$WORK/sync"
  ;;

palette)
  # The command palette and URL commands over IPC: a draft created by
  # `quillery url`, a draft opened by Ctrl+K, its title and Enter, and the
  # Trash emptied by "Empty Trash…" and Enter on the question.
  start_x
  start_wm
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  "$APP" new 'Meeting agenda for Monday' >/dev/null
  "$APP" new 'Old shopping list' >/dev/null
  "$APP" new 'Old phone numbers' >/dev/null
  sqlite3 "$db" "UPDATE drafts SET folder = 2 WHERE content LIKE 'Old %'"
  start_app app.log
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  rows_like() { sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM drafts WHERE content LIKE '$1'" 2>/dev/null; }
  rows_like_are() { [ "$(rows_like "$1")" = "$2" ]; }
  trashed_are() { [ "$(sqlite3 -cmd '.timeout 5000' "$db" 'SELECT count(*) FROM drafts WHERE folder = 2' 2>/dev/null)" = "$1" ]; }
  created=$(timeout 20 "$APP" url 'quillery://create?text=Made%20over%20IPC' 2>&1)
  created_ok() { [[ "$created" == *'"ok":true'* ]]; }
  check "create over IPC is answered by the window ($created)" created_ok
  check "and stores the draft" rows_like_are 'Made over IPC' 1
  check "the report shows the new draft open" report_has '"content":"Made over IPC"'
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  key ctrl+k
  check "Ctrl+K opens the palette" log_has app.log '^PALETTE opened'
  xdo type --delay 30 'Meeting agenda'
  # Enter takes the first row: wait until the draft rows answer this query.
  check "the palette lists the draft" log_has app.log '^PALETTE drafts [1-9][0-9]* for Meeting agenda$'
  import -window "$MAIN" palette.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp palette.png "$WINDOW_TEST_SHOTS/palette.png"
  key Return
  check "Enter closes the palette" log_has app.log '^PALETTE closed'
  check "and opens the draft" report_has '"content":"Meeting agenda for Monday"'
  key ctrl+k
  check "the palette opens again" log_has app.log '^PALETTE opened' 2
  xdo type --delay 30 'Empty Trash'
  check "no draft row for the command's words" log_has app.log '^PALETTE drafts 0 for Empty Trash$'
  key Return
  check "\"Empty Trash…\" asks first" log_has app.log '^QUESTION opened'
  import -window "$MAIN" question.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp question.png "$WINDOW_TEST_SHOTS/palette-question.png"
  check "nothing deleted before the answer" trashed_are 2
  key Return
  check "Enter answers the question" log_has app.log '^QUESTION closed'
  check "and the trashed drafts are deleted" trashed_are 0
  check "the others stay" rows_like_are 'Meeting agenda for Monday' 1
  ;;

versions)
  # Version history: Ctrl+Shift+H and "Restore this version" put the
  # version's text into the editor; the replaced text stays as a sealed
  # version and the restored one is the newest.
  start_x
  start_wm
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  # Stored with its first version; then changed by another process, which
  # writes no version.
  uuid=$("$APP" new 'The version to restore' 2>/dev/null | grep -Eo '[0-9A-Fa-f-]{36}' | head -1)
  sqlite3 "$db" "UPDATE drafts SET content = 'The text of today' WHERE uuid = '$uuid'"
  start_app app.log
  report() { timeout 10 "$APP" url 'quillery://getCurrentDraft' 2>/dev/null; }
  report_has() { report | grep -q -- "$1"; }
  check "the draft was stored ($uuid)" test -n "$uuid"
  timeout 20 "$APP" url "quillery://open?uuid=$uuid" >/dev/null 2>&1
  check "the draft is open" report_has '"content":"The text of today"'
  xdo windowactivate --sync "$MAIN"
  key ctrl+shift+h
  check "Ctrl+Shift+H opens Version history" log_has app.log '^VERSIONS opened'
  check "its \"Restore this version\" is drawn" log_has app.log '^BUTTON Restore this version at '
  import -window "$MAIN" versions.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp versions.png "$WINDOW_TEST_SHOTS/versions.png"
  click_button 'Restore this version'
  check "a click on \"Restore this version\" closes the window" log_has app.log '^VERSIONS closed'
  check "and puts the version's text into the editor" report_has '"content":"The version to restore"'
  sealed_row() {
    [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM versions WHERE draft_uuid = '$uuid' AND content = 'The text of today' AND sealed = 1")" = 1 ]
  }
  newest_row() {
    [ "$(sqlite3 -cmd '.timeout 5000' "$db" "SELECT content FROM versions WHERE draft_uuid = '$uuid' ORDER BY created_at DESC, id DESC LIMIT 1")" = 'The version to restore' ]
  }
  check "the replaced text is a sealed version" sealed_row
  check "the restored text is the newest version" newest_row
  ;;

workspace)
  # The palette's "New workspace…" and the editor's "Save & load" store a
  # workspace named "New workspace".
  start_x
  start_wm
  start_app app.log
  export QUILLERY_DATA_DIR="$WORK/data"
  db="$WORK/data/drafts.sqlite"
  stored_workspaces() {
    sqlite3 -cmd '.timeout 5000' "$db" "SELECT count(*) FROM workspaces WHERE json_extract(json, '\$.name') = 'New workspace'" 2>/dev/null
  }
  stored_workspaces_are() { [ "$(stored_workspaces)" = "$1" ]; }
  xdo windowactivate --sync "$MAIN"
  xdo mousemove --window "$MAIN" 640 400 click 1
  key ctrl+k
  check "Ctrl+K opens the palette" log_has app.log '^PALETTE opened'
  xdo type --delay 30 'New workspace'
  check "no draft row for the command's words" log_has app.log '^PALETTE drafts 0 for New workspace$'
  key Return
  check "\"New workspace…\" opens the workspace editor" log_has app.log '^WORKSPACE opened'
  check "its \"Save & load\" is drawn" log_has app.log '^BUTTON Save & load at '
  import -window "$MAIN" workspace.png
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp workspace.png "$WINDOW_TEST_SHOTS/workspace.png"
  check "nothing stored before the click" stored_workspaces_are 0
  # The 13 rows are taller than the sheet's first height: the wheel over the
  # sheet scrolls the button into view, and the hooks report it moved.
  xdo mousemove --window "$MAIN" 640 450 click --repeat 8 --delay 50 5
  # Moved, and no longer moving: the wheel's steps have all been drawn.
  button_at() { grep -F "BUTTON $1 at " app.log | tail -1; }
  scrolled() {
    local before
    log_has app.log '^BUTTON Save & load at ' 2 || return 1
    before=$(button_at 'Save & load'); sleep 0.3; [ "$(button_at 'Save & load')" = "$before" ]
  }
  check "scrolled into view" scrolled
  click_button 'Save & load'
  check "a click on \"Save & load\" closes the editor" log_has app.log '^WORKSPACE closed'
  check "and stores the workspace \"New workspace\"" stored_workspaces_are 1
  ;;

*)
  bad "unknown case $CASE"
  ;;
esac
finish
