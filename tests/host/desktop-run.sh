#!/usr/bin/env bash
# Runs a command under a virtual X display with a Wine prefix of its own.
# Wine binds its desktop to the display of the first program that starts its
# server, so a prefix shared with display-less runs would show no windows; the
# prefix's server is ended afterwards so that the next run binds to its own
# display. Usage: desktop-run.sh COMMAND [ARG...]
set -uo pipefail
# Beside the prefix the other Wine runs use, so a build-local prefix gets a
# build-local desktop prefix.
base="${QP_WINEPREFIX:-${TMPDIR:-/tmp}/quillpost-wine-$(id -u)}"
export QP_WINEPREFIX="${QP_DESKTOP_WINEPREFIX:-${base}-desktop}"
xvfb-run -a "$@"
status=$?
WINEPREFIX="$QP_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
exit $status
