#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in a Wine prefix of the build's
# own (so a test run never touches the user's). Used as CMake's emulator.
set -euo pipefail
export WINEDEBUG=-all
export WINEPREFIX="${QP_WINEPREFIX:-${TMPDIR:-/tmp}/quillpost-wine-$(id -u)}"
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
exec wine "$@"
