#!/usr/bin/env bash
# Runs a command with a private X display (Xvfb and a small window manager, so that windows get real
# title bars), unless FOLVANE_USE_DISPLAY=1 asks to use the current one.
set -eu
if [ "${FOLVANE_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
n=${FOLVANE_DISPLAY_NUMBER:-}
if [ -z "$n" ]; then
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
fi
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wm=
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 0.3; fi
status=0
"$@" || status=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null || true
exit $status
