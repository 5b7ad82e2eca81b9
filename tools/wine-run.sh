#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix inside the build folder, so test runs never
# touch ~/.wine and start from the same state. One prefix per DPI, made once (under a lock, since CTest
# runs tests in parallel); FOLVANE_DPI picks it (96 by default).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${FOLVANE_BUILD_DIR:-$here/../build}
dpi=${FOLVANE_DPI:-96}
export WINEPREFIX="$build/wine-$dpi"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$build"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.folvane-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    # The registry reaches disk only when the server exits.
    wineserver -w
    touch "$WINEPREFIX/.folvane-ready"
  fi
  # A program that finds no Wine server starts one, and the server and the services it starts keep
  # that program's standard output open. CTest reads a test's output until it closes, so each test
  # lasted until its server had ended, some 3 s after the program, and the next one started the
  # server and the services again: about 4 s a test. A server started here, with nothing of ours
  # open, serves the programs that follow and ends 30 s after the last; the first program, with no
  # output, starts its services. The start fails when a server is up already.
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$build/.wine-$dpi.lock"
exec wine "$@"
