#!/usr/bin/env bash
# Runs one test process in a slot of its own: a private X display (Xvfb and a small window manager, so
# that windows get real title bars) and Wine prefixes that no other test process uses while it runs.
# Tests that take the keyboard focus can then run side by side: two processes on one display take the
# focus from each other, and two on one Wine server (one prefix) share its foreground window.
#
# A slot is taken by locking it: the first free one, or a new one when every slot is busy, so a build
# folder ends up with as many slots as tests ever ran at once (two under `ctest -j 2`). Its display and
# its Wine server stay up for the test processes that follow (a new Wine server and its services cost
# seconds a test); a keeper ends the display a minute after the slot was last used.
#
# A test's own programs (Folvane.exe started by a test, the probe of ui_test.py, through
# tools/wine-run.sh) find FOLVANE_SLOT_DIR set and stay in that slot. FOLVANE_USE_DISPLAY=1 keeps the
# current display (to watch a test), at the price of running tests one at a time (ctest -j 1).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${FOLVANE_SLOT_DIR:-}" ] && exec "$@"
build=${FOLVANE_BUILD_DIR:-$here/../build}
build=$(cd "$build" && pwd)
slots="$build/test-slots"
mkdir -p "$slots"

# ---- taking a slot: fd 9 holds its lock until this script ends ----
slot=
for pass in 1 2 3; do
  count=$(find "$slots" -maxdepth 1 -name '*.lock' | wc -l)
  # Existing slots first; the last pass makes a new one. The keeper holds a slot's lock for a moment
  # now and then, so a busy slot is looked at again before a new one is made.
  limit=$count
  [ "$pass" = 3 ] && limit=$((count + 8))
  for ((i = 0; i < limit; i++)); do
    exec 9>"$slots/$i.lock"
    if flock -n 9; then slot=$i; break 2; fi
    exec 9>&-
  done
  sleep 0.2
done
[ -n "$slot" ] || { echo "test-slot.sh: no slot free in $slots" >&2; exit 1; }
dir="$slots/$slot"
mkdir -p "$dir"

# ---- its display ----
display_up() {
  [ -f "$dir/display" ] || return 1
  read -r n xvfb <"$dir/display" || return 1
  kill -0 "$xvfb" 2>/dev/null && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1
}

start_display() {
  local n= xvfb
  # Xvfb picks a display number that no other server holds and writes it to the file: two slots
  # started at once never share one. Detached, with nothing of the test's open: CTest reads a test's
  # output until every copy of it is closed.
  rm -f "$dir/number"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" </dev/null >/dev/null 2>&1 9>&- &
  xvfb=$!
  for _ in $(seq 200); do
    n=$(cat "$dir/number" 2>/dev/null || true)
    [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || break
    n=
    sleep 0.05
  done
  if [ -z "$n" ]; then
    kill "$xvfb" 2>/dev/null || true
    echo "test-slot.sh: no X display could be started" >&2
    return 1
  fi
  echo "$n $xvfb" >"$dir/display"
  if command -v openbox >/dev/null; then
    DISPLAY=":$n" setsid openbox </dev/null >/dev/null 2>&1 9>&- &
    echo "$!" >"$dir/wm"
    # Ready when it has set its check window on the root.
    for _ in $(seq 100); do
      DISPLAY=":$n" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.05
    done
  fi
  start_keeper "$n" "$xvfb"
}

# Ends the slot's Wine servers, window manager and display once the slot has been free for a minute
# (longer than a Wine server stays after its last program), holding the slot's lock meanwhile so that
# no test takes it half ended.
start_keeper() {
  local n=$1 xvfb=$2
  setsid bash -c '
    dir=$1 lock=$2 xvfb=$3
    # A process id of a display gone may be another process'"'"'s by now (ids come round quickly on a
    # busy machine): only the display itself, and the window manager, are ever ended.
    is() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }
    while sleep 5; do
      # Gone, or replaced by another display of the slot.
      is "$xvfb" Xvfb && grep -q " $xvfb\$" "$dir/display" 2>/dev/null || exit 0
      idle=$(( $(date +%s) - $(stat -c %Y "$dir/used" 2>/dev/null || date +%s) ))
      [ "$idle" -ge 60 ] || continue
      (
        flock -n 8 || exit 1
        for prefix in "$dir"/wine-*; do
          [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
        done
        wm=$(cat "$dir/wm" 2>/dev/null)
        [ -n "$wm" ] && is "$wm" openbox && kill "$wm" 2>/dev/null
        is "$xvfb" Xvfb && kill "$xvfb" 2>/dev/null
        rm -f "$dir/display" "$dir/wm"
      ) 8>"$lock" 2>/dev/null && exit 0
      [ -d "$dir" ] || exit 0
    done' keeper "$dir" "$slots/$slot.lock" "$xvfb" </dev/null >/dev/null 2>&1 9>&- &
}

if [ "${FOLVANE_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
  :
else
  display_up || start_display
  read -r n _ <"$dir/display"
  export DISPLAY=":$n"
fi
export FOLVANE_SLOT_DIR="$dir"
touch "$dir/used"
# The test's output goes through a file: a program that the test's Wine starts and that stays (the
# desktop's explorer.exe, started by the first program that needs a window in a new Wine server)
# keeps the output it was given open, and CTest, reading a pipe to its end, would wait for it, up to
# the test's timeout. A killed test (a timeout) still shows what it wrote.
out=$(mktemp "$dir/output.XXXXXX")
show() {
  cat "$out"
  rm -f "$out"
  touch "$dir/used"
}
trap 'kill "$child" 2>/dev/null; show; exit 143' TERM INT
run_once() {
  status=0
  started=$(date +%s.%N)
  "$@" >"$out" 2>&1 9>&- &
  child=$!
  wait "$child" || status=$?
}
run_once "$@"
# A test program that fails without a word did not get as far as running a test: GoogleTest and
# ui_test.py say something first. It happened now and then within a second of the start (status 1
# after 0.05 to 0.2 s) on a machine busy with other slots, so such a start is tried once more; what
# the slot looked like then is told either way, the only trace to go on.
if [ "$status" != 0 ] && [ ! -s "$out" ]; then
  first="test-slot.sh: the first start ended with status $status and wrote nothing; started again"
  sleep 1
  run_once "$@"
  if [ -s "$out" ]; then echo "$first" >>"$out"; fi
fi
if [ "$status" != 0 ] && [ ! -s "$out" ]; then
  {
    printf 'test-slot.sh: "%s" ended with status %s after %.2f s and wrote nothing; ' "$*" "$status" \
      "$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
    printf 'slot %s, display %s %s; ' "$slot" "$DISPLAY" "$(xdpyinfo >/dev/null 2>&1 && echo up || echo down)"
    printf 'Wine servers on the machine: %s\n' "$(pgrep -f "wineserver" | wc -l)"
  } >>"$out"
fi
show
exit $status
