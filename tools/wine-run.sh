#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix inside the build folder, so test runs never
# touch ~/.wine and start from the same state. One prefix per DPI, made once (under a lock, since CTest
# runs tests in parallel); FOLVANE_DPI picks it (96 by default).
#
# A test (FOLVANE_TEST_SLOT=1, which the test programs' CTest commands set) runs in a slot of
# tools/test-slot.sh, with a display and prefixes of its own; its prefixes are then the slot's. A test
# that needs a fixture made on the Unix side names it in FOLVANE_FIXTURES ("hostile": the tree of
# tools/make-hostile-fixture.sh), and it is made in the prefix first, once while it stays intact.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${FOLVANE_BUILD_DIR:-$here/../build}
if [ "${FOLVANE_TEST_SLOT:-0}" = 1 ] && [ -z "${FOLVANE_SLOT_DIR:-}" ]; then
  exec "$here/test-slot.sh" "$0" "$@"
fi
dpi=${FOLVANE_DPI:-96}
prefixes=${FOLVANE_SLOT_DIR:-$build}
export WINEPREFIX="$prefixes/wine-$dpi"
export WINEDEBUG=${WINEDEBUG:--all}
# No add-on installer: the Gecko and Mono prompts (and their downloads) come from appwiz.cpl, which
# mshtml and mscoree start when they find no Gecko or Mono. Only the installer is left out: leaving out
# mshtml itself, as this did before, also lost what its registration puts in the registry, the .txt
# association with Notepad among it, and a text file opened from the list failed with "Bad EXE format".
addons_off=appwiz.cpl=
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-$addons_off}
# What the set-up below makes of a prefix, named in its marker; a prefix whose marker names an older
# set-up (an empty one: made with mshtml left out) is brought up to date in place.
setup=2
mkdir -p "$prefixes"
(
  flock 9
  marker="$WINEPREFIX/.folvane-ready"
  # A prefix half made (a full disk, say) is told and not marked ready: every program would fail to
  # start in it with nothing said (wine exits with 53), and the next run makes it again.
  unmade() {
    echo "wine-run.sh: the Wine prefix $WINEPREFIX could not be made; space left there:" >&2
    df -h "$prefixes" >&2 || true
    exit 1
  }
  if [ "$(cat "$marker" 2>/dev/null)" != "$setup" ]; then
    if [ -f "$marker" ]; then
      # Runs wine.inf again, which registers every DLL it names: mshtml's associations come back and
      # whatever the tests left in the prefix stays.
      WINEDLLOVERRIDES=$addons_off wineboot -u >/dev/null 2>&1 || true
    else
      rm -rf "$WINEPREFIX"
      WINEDLLOVERRIDES=$addons_off wineboot -i >/dev/null 2>&1 || true
    fi
    [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] || unmade
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || unmade
    # The registry reaches disk only when the server exits.
    wineserver -w
    echo "$setup" >"$marker" || unmade
  fi
  # A program that finds no Wine server starts one, and the server and the services it starts keep
  # that program's standard output open. CTest reads a test's output until it closes, so each test
  # lasted until its server had ended, some 3 s after the program, and the next one started the
  # server and the services again: about 4 s a test. A server started here, with nothing of ours
  # open, serves the programs that follow and ends 30 s after the last; the first program, with no
  # output, starts its services. The start fails when a server is up already.
  # In a test's slot the server stays until the slot's keeper ends it (tools/test-slot.sh), and it
  # and its services run in a session of their own: started inside one test's process group, they
  # stayed in it, and tests there ended by a SIGTERM after they had passed.
  persist=-p30
  [ -n "${FOLVANE_SLOT_DIR:-}" ] && persist=-p
  if setsid --wait wineserver "$persist" </dev/null >/dev/null 2>&1 9>&-; then
    setsid --wait wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
  case " ${FOLVANE_FIXTURES:-} " in
    *" hostile "*) "$here/make-hostile-fixture.sh" "$WINEPREFIX" 9>&- ;;
  esac
) 9>"$prefixes/.wine-$dpi.lock"
exec wine "$@"
