#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in a Wine prefix of the build's
# own (so a test run never touches the user's). Used as CMake's emulator.
#
# Wine's debugger is switched off: a program that crashes (the tests' svn
# double does so on purpose) then ends with its exception code, as on a
# Windows machine without a debugger, instead of waiting in winedbg.
set -euo pipefail
export WINEDEBUG=-all
export WINEPREFIX="${QP_WINEPREFIX:-${TMPDIR:-/tmp}/quillpost-wine-$(id -u)}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if [ ! -d "$WINEPREFIX" ]; then
  # A first start creates the prefix; a later wine call would do it too, but
  # within a test's time limit (scripts/test.sh prepares it beforehand).
  timeout 600 wineboot -i </dev/null >/dev/null 2>&1 || true
fi
# The prefix's server and Wine's own processes (services, the desktop) are
# never started by the program below: they would inherit its standard error
# (Wine hands it to every process it starts) and hold the test's output open
# for as long as they run, for other tests' programs too, so the test would
# not end. When no server runs, one is started here with nothing for its
# streams, then the system's processes from wineboot; the lock lets one
# caller at a time look, so a second one waits for the first one's boot.
# Neither gets the lock's descriptor, or the lock would last as long as they.
# The server stays 10 s after its last program, so one test's programs in a
# row share it.
exec 8>"$WINEPREFIX.server-lock"
flock 8
if wineserver -p10 </dev/null >/dev/null 2>&1 8>&-; then
  timeout 300 wineboot </dev/null >/dev/null 2>&1 8>&- || true
fi
exec 8>&-
exec wine "$@"
