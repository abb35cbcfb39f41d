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
  timeout 600 wineboot -i >/dev/null 2>&1 || true
fi
exec wine "$@"
