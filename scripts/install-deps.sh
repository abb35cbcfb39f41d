#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need, from Debian's packages.
# Idempotent: when every package is present it only checks and returns in a second or two.
set -euo pipefail

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 && exec sudo -E bash "$0" "$@"
    echo "install-deps: run as root (or install sudo)" >&2
    exit 1
  fi
}

native=(cmake g++ make ninja-build googletest libgtest-dev libgmock-dev subversion
        locales tmux libreadline-dev valgrind clang libclang-rt-14-dev
        g++-mingw-w64-i686 mingw-w64-i686-dev xvfb xauth procps
        zip unzip python3)  # the last three: the release zip and its check
foreign=(wine wine32:i386)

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
  if ! grep -qx i386 <<<"$foreign_archs"; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests run with a Japanese locale as well as C.UTF-8 (the host's users are
# Japanese), and with a German one, whose thousands separator is a full stop.
locales=$(locale -a 2>/dev/null || true)  # read whole, as above
for loc in ja_JP de_DE; do
  if ! grep -qiE "^$loc\.utf-?8\$" <<<"$locales"; then
    need_root "$@"
    sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >> /etc/locale.gen
    locale-gen >/dev/null
  fi
done
echo "install-deps: all present"
