#!/usr/bin/env bash
# Fetches the sources of expat, the XML parser the Windows DLL compiles in,
# from Debian's source package: the newest version apt's index lists, with
# Debian's patches (its security fixes among them) applied.
#
#   scripts/fetch-expat.sh        prints the folder that holds expat's lib/
#
# The Windows build runs it at configure time. The sources are cached outside
# the build trees, in
# ${QP_EXPAT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillpost}/expat-VERSION,
# so a build only asks apt's index (no network) while the newest version is
# already there; after `apt-get update` brings a newer one, the next configure
# fetches it. Older versions stay: a build folder configured with one keeps
# building until it is configured again. A lock lets several callers at once wait for one fetch; the
# fetch runs in a temporary folder beside the cache and is renamed into place
# only when whole, so a failed fetch leaves nothing behind.
#
# Needs deb-src entries for apt and dpkg-dev (scripts/install-deps.sh).
set -euo pipefail

cache_root="${QP_EXPAT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillpost}"
mkdir -p "$cache_root"
exec 9>"$cache_root/expat.lock"   # closed when this script ends
flock 9

say() { echo "fetch-expat: $*" >&2; }

versions="$(apt-cache showsrc expat 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru)"
if [ -z "$versions" ]; then
  say "apt knows no source package of expat (deb-src entries: scripts/install-deps.sh)"
  exit 1
fi

# Newest version first. A version the index lists can be gone from its
# archive (superseded files answer 404), so older ones are tried in turn.
for v in $versions; do
  dest="$cache_root/expat-$v"
  if [ -f "$dest/lib/xmlparse.c" ] && [ -f "$dest/lib/expat.h" ]; then
    echo "$dest"
    exit 0
  fi
  work="$(mktemp -d "$cache_root/.expat-fetch.XXXXXX")"
  if (cd "$work" && apt-get source -qq "expat=$v") >"$work.log" 2>&1; then
    tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'expat-[0-9]*' | head -1)"
    # The library's sources sit in expat/ of the upstream tree.
    if [ -n "$tree" ] && [ -f "$tree/expat/lib/xmlparse.c" ]; then
      mv -T "$tree/expat" "$dest"
      rm -rf "$work" "$work.log"
      say "fetched expat $v into $dest"
      echo "$dest"
      exit 0
    fi
  fi
  say "expat $v could not be fetched, trying an older version"
  tail -5 "$work.log" >&2 || true
  rm -rf "$work" "$work.log"
done
say "no version of expat could be fetched"
exit 1
