#!/usr/bin/env bash
# A picture of Folvane's window, title bar included, browsing a small folder that this script makes:
# starts it in a private display, types the folder's path into the location box, waits until the list
# shows it and the picture stops changing, saves BUILD/screenshot-window.png and closes the window.
#   tools/screenshot.sh [BUILD]        (BUILD defaults to build)
# FOLVANE_SCREENSHOT_KEYS: keys pressed in the list before the picture is taken (ctrl+shift+6: the
# details view), and FOLVANE_SCREENSHOT_NAME the picture's name in BUILD (screenshot-window.png).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
out="$build/${FOLVANE_SCREENSHOT_NAME:-screenshot-window.png}"

if [ -z "${FOLVANE_IN_DISPLAY:-}" ]; then
  cmake --build "$build" --target Folvane folvane_ui_probe >/dev/null
  FOLVANE_IN_DISPLAY=1 exec "$here/with-display.sh" "$0" "$build"
fi

export FOLVANE_BUILD_DIR="$build"
probe="$build/tests/ui/folvane_ui_probe.exe"
# Probes whose output goes through a file: the Wine server that a first run starts keeps a pipe open.
facts=$(mktemp)
trap 'rm -f "$facts"' EXIT
ask() { "$here/wine-run.sh" "$probe" "$@" >"$facts" 2>/dev/null </dev/null; }
fact() { sed -n "s/^$1=//p" "$facts" | tr -d '\r'; }
# Runs the command until it succeeds, for at most $1 tenths of a second.
until_ok() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  echo "screenshot: gave up waiting for: $*" >&2
  return 1
}

# The folder shown: a few folders and files of kinds the shell has icons for.
demo="$build/wine-96/drive_c/folvane-demo"
ask desktop # makes the prefix if there is none yet
rm -rf "$demo"
mkdir -p "$demo"/{Documents,Music,Photos,Projects,Reports}
printf 'Folvane\n' >"$demo/readme.txt"
printf 'a,b\n1,2\n' >"$demo/figures.csv"
printf '<html></html>\n' >"$demo/index.html"
printf '[folvane]\n' >"$demo/settings.ini"
cp "$build/Folvane.exe" "$demo/Folvane.exe"

"$here/wine-run.sh" "$build/Folvane.exe" >/dev/null 2>&1 &
pid=$!
until_ok 600 ask list "My Computer"
window=$(xdotool search --onlyvisible --class folvane.exe | head -n 1)

ask combo
read -r l t r b <<<"$(fact edit)"
xdotool mousemove --sync $(((l + r) / 2)) $(((t + b) / 2)) click 1
xdotool key ctrl+a
xdotool type --delay 30 'C:\folvane-demo'
xdotool key Return
until_ok 200 bash -c '[ "$(xdotool getwindowname '"$window"')" = "C:\\folvane-demo" ]'
until_ok 200 ask list "settings.ini"
# The focus to the list, by a click on its empty part, so no caret blinks in the location box; then
# the pointer off the window, so no hover shows.
ask list "settings.ini"
read -r l t r b <<<"$(fact rect)"
xdotool mousemove --sync $((l + 300)) $((b + 80)) click 1
for key in ${FOLVANE_SCREENSHOT_KEYS:-}; do xdotool key "$key"; done
xdotool mousemove 1200 1000

# The frame that the window manager put around the window: the top-level ancestor of Wine's window.
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
frame=$(printf '0x%x' "$window")
while :; do
  parent=$(xwininfo -tree -id "$frame" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -z "$parent" ] || [ "$parent" = "$root" ] && break
  frame=$parent
done

# Painting is done when two pictures in a row are the same.
previous=$(mktemp --suffix=.png)
trap 'rm -f "$facts" "$previous"' EXIT
import -window "$frame" "$previous"
for _ in $(seq 20); do
  sleep 0.3
  import -window "$frame" "$out"
  cmp -s "$previous" "$out" && break
  cp "$out" "$previous"
done

xdotool windowactivate --sync "$window" key alt+F4
status=0
wait $pid || status=$?
rm -rf "$demo"
echo "screenshot: $out (Folvane ended with $status)"
exit $status
