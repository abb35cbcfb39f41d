#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need, from Debian's packages.
# Idempotent: when every package is present it only checks and returns in a second or two.
#
#   scripts/install-deps.sh          everything (the tests, CI, the release)
#   scripts/install-deps.sh --demo   only what scripts/demo.sh needs: the
#                                    Linux build of the stand-in host and
#                                    the plug-in, and svn with svnserve
set -euo pipefail

only_demo=false
case "${1:-}" in
  "") ;;
  --demo) only_demo=true ;;
  -h|--help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 && exec sudo -E bash "$0" "$@"
    echo "install-deps: run as root (or install sudo)" >&2
    exit 1
  fi
}

# The demo's: the compilers and CMake, the XML and line-editing libraries
# the plug-in and the shell link, and svn (svnadmin and svnserve with it).
demo=(cmake make gcc g++ libexpat1-dev libreadline-dev subversion)
native=("${demo[@]}" ninja-build googletest libgtest-dev libgmock-dev
        locales tmux valgrind clang libclang-rt-14-dev
        g++-mingw-w64-i686 mingw-w64-i686-dev xvfb xauth procps
        zip unzip python3   # the release zip and its check
        dpkg-dev autoconf automake libtool tcl perl gettext  # scripts/build-svn-win32.sh (msgfmt: its catalogs), scripts/fetch-expat.sh
        apache2 apache2-utils libapache2-mod-svn openssl  # the tests' own web server (http, https)
        openssh-server openssh-client)  # the tests' own sshd (svn+ssh)
foreign=(wine wine32:i386)
if $only_demo; then
  native=("${demo[@]}")
  foreign=()
fi

missing=()
for p in "${native[@]}" "${foreign[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  need_root "$@"
  export DEBIAN_FRONTEND=noninteractive
  # Read whole before grep -q, which leaves at its first match: under pipefail
  # a writer still writing into the pipe it left would fail the check by chance.
  foreign_archs=$(dpkg --print-foreign-architectures)
  if [ ${#foreign[@]} -gt 0 ] && ! grep -qx i386 <<<"$foreign_archs"; then
    dpkg --add-architecture i386
  fi
  echo "install-deps: installing ${missing[*]}" >&2
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if $only_demo; then
  echo "install-deps: all the demo needs is present"
  exit 0
fi

# scripts/build-svn-win32.sh and scripts/fetch-expat.sh (the Windows build's
# configure) take Debian's source packages: apt needs deb-src entries, here
# the machine's own Debian deb entries as deb-src.
subversion_src=$(apt-cache showsrc subversion 2>/dev/null || true)  # read whole, as above
if ! grep -q '^Version:' <<<"$subversion_src"; then
  need_root "$@"
  src_list=/etc/apt/sources.list.d/quillpost-deb-src
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list.sources" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done >"$src_list.sources"
  [ -s "$src_list.sources" ] || rm -f "$src_list.sources"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$src_list.list"
    [ -s "$src_list.list" ] || rm -f "$src_list.list"
  fi
  apt-get update -qq
fi

# The tests run with a Japanese locale as well as C.UTF-8 (the host's users are
# Japanese), with a German one, whose thousands separator is a full stop, and
# with French and German ones under which svn speaks those languages.
# The real-client tests run Wine under English and Japanese locales (Wine takes
# its code page from them, and its file names' bytes from the Linux locale).
locales=$(locale -a 2>/dev/null || true)  # read whole, as above
for loc in ja_JP de_DE fr_FR en_US; do
  if ! grep -qiE "^$loc\.utf-?8\$" <<<"$locales"; then
    need_root "$@"
    sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >> /etc/locale.gen
    locale-gen >/dev/null
  fi
done
echo "install-deps: all present"
