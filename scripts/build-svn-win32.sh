#!/usr/bin/env bash
# Builds a Windows svn.exe (32-bit, one file, only system DLLs) from Debian's
# source packages with the mingw-w64 cross compiler, for the Windows tests
# under Wine: they run the DLL against the real client, not only the double.
#
#   scripts/build-svn-win32.sh        prints the folder that holds svn.exe
#
# The result is cached outside the build trees, in
# ${QP_SVN_WIN32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillpost}/svn-win32-VERSION-HASH,
# HASH taken from this script, so a changed script builds anew and an unchanged
# one only checks the cache. A lock lets several callers at once wait for one
# build; the build runs in a temporary folder beside the cache and is renamed
# into place only when whole, so a failed build leaves nothing behind.
#
# Needs deb-src entries for apt and the tools scripts/install-deps.sh installs.
set -euo pipefail

svn_version=1.14.2
target=i686-w64-mingw32
cc="$target-gcc-win32"         # the win32-threads flavour: no winpthread DLL
jobs="$(nproc 2>/dev/null || echo 4)"

script="$(readlink -f "${BASH_SOURCE[0]}")"
hash="$(sha256sum "$script" | cut -c1-12)"
cache_root="${QP_SVN_WIN32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillpost}"
dest="$cache_root/svn-win32-$svn_version-$hash"

mkdir -p "$cache_root"
exec 9>"$cache_root/svn-win32.lock"   # closed when this script ends
flock 9

if [ -x "$dest/svn.exe" ]; then
  echo "$dest"
  exit 0
fi

say() { echo "build-svn-win32: $*" >&2; }

if ! apt-cache showsrc subversion 2>/dev/null | grep -q "^Version: $svn_version"; then
  say "apt knows no source package of subversion $svn_version (deb-src entries: scripts/install-deps.sh)"
  exit 1
fi

work="$(mktemp -d "$cache_root/.svn-win32-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
prefix="$work/prefix"
mkdir -p "$work/src" "$prefix/lib" "$prefix/include"

# Runs one step in a subshell that stops at its first failing command (not
# in a condition, where bash would ignore -e), its output in the log; on
# failure shows the log's end.
step() {  # description command...
  local what="$1" rc
  shift
  say "$what"
  set +e
  ( set -e; "$@" ) >>"$log" 2>&1
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    say "failed: $what (last lines of the log follow)"
    tail -40 "$log" >&2
    exit 1
  fi
}

# Downloads and unpacks one source package, newest version first. A version
# the index lists can be gone from its archive (the security archive has
# answered 404 for superseded files), so older ones are tried in turn.
fetch() {  # package [version-prefix]
  local pkg="$1" want="${2:-}" v
  for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -Vru); do
    case "$v" in "$want"*) ;; *) continue ;; esac
    if (cd "$work/src" && apt-get source -qq "$pkg=$v") >>"$log" 2>&1; then
      return 0
    fi
    say "$pkg $v could not be fetched, trying an older version"
  done
  say "no version of $pkg could be fetched"
  tail -20 "$log" >&2
  exit 1
}

say "fetching sources into $work/src"
fetch zlib
fetch expat
fetch apr
fetch apr-util
fetch sqlite3
fetch subversion "$svn_version"
src() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

export CC="$cc" AR="$target-ar" RANLIB="$target-ranlib"
host_flags=(--host="$target" --prefix="$prefix" --enable-static --disable-shared)

# zlib: the Debian tarball has no Windows makefile; its few sources compile as they are.
build_zlib() {
  local dir obj
  dir="$(src zlib)"
  mkdir -p "$dir/win32-obj"
  for c in "$dir"/*.c; do
    obj="$dir/win32-obj/$(basename "${c%.c}").o"
    "$CC" -O2 -c "$c" -o "$obj" &
  done
  wait
  "$AR" rcs "$prefix/lib/libz.a" "$dir"/win32-obj/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  [ -s "$prefix/lib/libz.a" ]
}

build_expat() {
  cd "$(src expat)/expat"
  ./buildconf.sh
  ./configure "${host_flags[@]}" --without-docbook --without-examples --without-tests --without-xmlwf
  make -j"$jobs" install
}

# apr's headers need four changes before mingw compiles them: winuser.h must
# stay in (the ole headers use its types), accctrl.h is included plainly (the
# guard trick around it breaks mingw's wtypes.h), and the interface-name code
# that only MSVC got is given to mingw too, with the header names in its case.
build_apr() {
  cd "$(src apr)"
  sed -i 's/^#ifndef NOUSER$/#if 0 \/* winuser.h is needed by the ole headers *\//' include/apr.h.in
  perl -0pi -e 's/#ifdef __wtypes_h__\n#include <accctrl.h>\n#else\n#define __wtypes_h__\n#include <accctrl.h>\n#undef __wtypes_h__\n#endif/#include <accctrl.h>/' \
    include/arch/win32/apr_private.h
  perl -0pi -e 's/#if defined\(HAVE_IF_INDEXTONAME\) && defined\(_MSC_VER\)\n#include <Iphlpapi.h>/#if defined(HAVE_IF_INDEXTONAME) && (defined(_MSC_VER) || defined(__MINGW32__))\n#ifndef NDIS_IF_MAX_STRING_SIZE\n#define NDIS_IF_MAX_STRING_SIZE 256\n#endif\n#include <iphlpapi.h>\n#include <netioapi.h>/' \
    include/arch/win32/apr_arch_misc.h
  sed -i 's/#if defined(HAVE_IF_INDEXTONAME) && defined(_MSC_VER)/#if defined(HAVE_IF_INDEXTONAME) \&\& (defined(_MSC_VER) || defined(__MINGW32__))/' \
    network_io/unix/sockaddr.c
  grep -q 'winuser.h is needed' include/apr.h.in
  grep -q '__MINGW32__' include/arch/win32/apr_arch_misc.h network_io/unix/sockaddr.c
  ./configure "${host_flags[@]}"
  make -j"$jobs"
  make install
}

build_apr_util() {
  cd "$(src apr-util)"
  ./configure "${host_flags[@]}" --with-apr="$prefix" --with-expat="$prefix" --with-dbm=sdbm \
    --without-crypto --without-openssl --without-nss --without-commoncrypto --without-ldap \
    --without-gdbm --without-ndbm --without-berkeley-db --without-pgsql --without-mysql \
    --without-sqlite3 --without-sqlite2 --without-oracle --without-odbc --without-iconv
  make -j"$jobs"
  make install
}

# sqlite: svn compiles the one-file amalgamation into its own library; the
# amalgamation is generated from the source tree by a native build (tcl).
build_sqlite_amalgamation() {
  local dir
  dir="$(src sqlite3)"
  mkdir -p "$dir/native" "$(src subversion)/sqlite-amalgamation"
  cd "$dir/native"
  CC=gcc ../configure --disable-tcl
  make -j"$jobs" sqlite3.c sqlite3.h
  cp sqlite3.c sqlite3.h ../src/sqlite3ext.h "$(src subversion)/sqlite-amalgamation/"
}

# svn: MSVC-only bits of its Windows code made portable (header case, an
# lvalue cast, an interface id mingw's uuid library lacks), and the path
# separator and null device of Windows in its generated private config.
build_svn() {
  cd "$(src subversion)"
  sed -i 's/#include <Ws2tcpip.h>/#include <ws2tcpip.h>/' \
    subversion/libsvn_subr/win32_xlate.c subversion/libsvn_subr/config_win.c
  perl -0pi -e 's/SVN_ERR\(svn_utf__win32_utf8_to_utf16\(&\(const WCHAR\*\)buffer, source,\n\s*prefix, result_pool\)\);/{\n      const WCHAR *converted;\n      SVN_ERR(svn_utf__win32_utf8_to_utf16(&converted, source,\n                                           prefix, result_pool));\n      buffer = (WCHAR *)converted;\n    }/' \
    subversion/libsvn_subr/io.c
  perl -0pi -e 's/#include <mlang.h>\n/#include <mlang.h>\nstatic const IID svn_iid_multi_language =\n  {0x275c23e1, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};\n#define IID_IMultiLanguage svn_iid_multi_language\n/' \
    subversion/libsvn_subr/win32_xlate.c
  grep -q 'const WCHAR \*converted' subversion/libsvn_subr/io.c
  grep -q svn_iid_multi_language subversion/libsvn_subr/win32_xlate.c
  CXX="$target-g++-win32" ./configure "${host_flags[@]}" --enable-all-static \
    --with-apr="$prefix" --with-apr-util="$prefix" --with-zlib="$prefix" \
    --with-expat="$prefix/include:$prefix/lib:expat" \
    --with-lz4=internal --with-utf8proc=internal \
    --without-serf --without-sasl --disable-nls --without-berkeley-db --without-gpg-agent \
    --without-gnome-keyring --without-kwallet --without-libmagic --without-swig --without-jdk \
    --without-doxygen --disable-javahl --without-apxs --disable-keychain \
    CPPFLAGS="-DAPU_DECLARE_STATIC -I$prefix/include" LDFLAGS="-L$prefix/lib" \
    LIBS="-lshfolder -lole32 -luuid -lcrypt32 -lversion -lsecur32 -lshell32 -ladvapi32 -lws2_32 -lrpcrt4 -lmswsock"
  local f
  for f in subversion/svn_private_config.h subversion/svn_private_config.h.tmp; do
    [ -f "$f" ] || continue
    sed -i -e "s|^#define SVN_PATH_LOCAL_SEPARATOR '/'|#define SVN_PATH_LOCAL_SEPARATOR '\\\\\\\\'|" \
           -e 's|^#define SVN_NULL_DEVICE_NAME "/dev/null"|#define SVN_NULL_DEVICE_NAME "nul"|' "$f"
  done
  grep -q '^#define SVN_NULL_DEVICE_NAME "nul"' subversion/svn_private_config.h
  # The amalgamation is compiled in: no sqlite library to link.
  make -j"$jobs" SVN_SQLITE_LIBS= subversion/svn/svn.exe
  mkdir -p "$work/out"
  "$target-strip" -o "$work/out/svn.exe" subversion/svn/svn.exe
}

step "zlib" build_zlib
step "expat" build_expat
step "apr" build_apr
step "apr-util" build_apr_util
step "sqlite amalgamation" build_sqlite_amalgamation
step "subversion $svn_version (svn.exe)" build_svn

# Only system DLLs: the tests copy nothing else beside it.
if "$target-objdump" -p "$work/out/svn.exe" | sed -n 's/^\s*DLL Name: //p' |
     grep -viE '^(advapi32|kernel32|msvcrt|mswsock|ole32|rpcrt4|shell32|shfolder|version|ws2_32|crypt32|secur32|user32)\.dll$'; then
  say "svn.exe needs a DLL that is not part of Windows (listed above)"
  exit 1
fi

mv -T "$work/out" "$dest"
# Builds of an older script are of no more use.
find "$cache_root" -mindepth 1 -maxdepth 1 -type d -name "svn-win32-*" ! -path "$dest" -exec rm -rf {} +
say "built $dest/svn.exe"
echo "$dest"
