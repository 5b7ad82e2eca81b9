#!/usr/bin/env bash
# Starts Folvane under Wine. With no display, starts it in a private Xvfb display instead, saves a
# screenshot once it has drawn, closes it and says where the picture is.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
exe="$build/Folvane.exe"
if [ -n "${DISPLAY:-}" ]; then exec "$here/wine-run.sh" "$exe"; fi
FOLVANE_BUILD_DIR=$(cd "$build" && pwd) "$here/with-display.sh" bash -c '
  set -eu
  "'"$here"'/wine-run.sh" "'"$exe"'" & pid=$!
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --class folvane.exe 2>/dev/null | head -n 1) && [ -n "$w" ] && break
    sleep 0.2
  done
  sleep 2
  import -window root "'"$build"'/screenshot.png"
  xdotool windowactivate --sync "$w" key alt+F4 || true
  wait $pid
  echo "Folvane ran in a virtual display (exit code $?); its window is in '"$build"'/screenshot.png"
'
