#!/usr/bin/env bash
# Builds a Windows svn.exe (32-bit, one file, only system DLLs, https by
# OpenSSL and serf) and svnadmin.exe from Debian's source packages with the
# mingw-w64 cross compiler, for the Windows tests under Wine: they run the
# DLL against the real client, not only the double.
#
#   scripts/build-svn-win32.sh               prints the folder of the English svn.exe
#   scripts/build-svn-win32.sh --translated  prints the folder of the translated one
#
# Both are one build with gettext's libintl compiled in: the English folder
# holds svn.exe alone, so it finds no message catalogs and speaks English;
# the translated one is bin/svn.exe with the catalogs in share/locale beside
# bin, where svn.exe looks for them (../share/locale from its own folder),
# and speaks the language of the Windows user.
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

case "${1:-}" in
  "") variant=english ;;
  --translated) variant=translated/bin ;;
  *) echo "usage: $0 [--translated]" >&2; exit 2 ;;
esac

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

if [ -x "$dest/english/svn.exe" ] && [ -x "$dest/translated/bin/svnadmin.exe" ]; then
  echo "$dest/$variant"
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
fetch openssl
fetch libserf-dev   # the source package serf (its name alone is another package's binary)
fetch gettext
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

# OpenSSL: only its two static libraries, no asm (Debian's patches make its
# x86 asm position-independent ELF code, which the COFF assembler refuses).
# Its configuration folder is the usual one of a 32-bit program; svn.exe
# needs none.
build_openssl() {
  cd "$(src openssl)"
  perl Configure mingw --prefix="$prefix" --libdir=lib --openssldir="C:/Program Files (x86)/Common Files/SSL" \
    no-asm no-shared no-tests no-dso no-engine no-module no-ui-console
  make -j"$jobs" build_libs
  make install_dev
}

# serf: its build wants scons; its sources compile as they are, with the
# defines its Windows build sets (SSPI for Negotiate logins).
build_serf() {
  local dir c obj
  dir="$(src serf)"
  mkdir -p "$dir/win32-obj" "$prefix/include/serf-1"
  for c in "$dir"/*.c "$dir"/buckets/*.c "$dir"/auth/*.c; do
    obj="$dir/win32-obj/$(basename "$(dirname "$c")")-$(basename "${c%.c}").o"
    "$CC" -O2 -DWIN32 -DWIN32_LEAN_AND_MEAN -DNOUSER -DNOGDI -DNONLS -DNOCRYPT -DSERF_HAVE_SSPI \
      -DAPR_DECLARE_STATIC -DAPU_DECLARE_STATIC -I"$dir" -I"$prefix/include" -I"$prefix/include/apr-1" \
      -c "$c" -o "$obj" &
  done
  wait
  [ "$(ls "$dir"/win32-obj/*.o | wc -l)" -eq "$(ls "$dir"/*.c "$dir"/buckets/*.c "$dir"/auth/*.c | wc -l)" ]
  "$AR" rcs "$prefix/lib/libserf-1.a" "$dir"/win32-obj/*.o
  cp "$dir"/serf.h "$dir"/serf_bucket_*.h "$prefix/include/serf-1/"
}

# libintl alone, from gettext's runtime half, without iconv: svn asks for its
# messages in UTF-8, which its catalogs hold. The unpacked tree's generated
# files are made newer than their sources first, or make would run autoconf.
build_intl() {
  local dir stamp
  dir="$(src gettext)"
  stamp="@$(date +%s)"
  find "$dir" \( -name aclocal.m4 -o -name configure -o -name Makefile.in -o -name config.h.in \) \
    -exec touch -d "$stamp" {} +
  cd "$dir/gettext-runtime"
  ./configure "${host_flags[@]}" --disable-java --disable-csharp --disable-libasprintf --disable-c++ \
    --disable-openmp --disable-curses --disable-acl --disable-xattr --with-included-gettext \
    --without-libiconv-prefix --enable-threads=windows --disable-dependency-tracking am_cv_func_iconv=no
  make -j"$jobs" -C intl
  make -C intl install
  rm -f "$prefix/lib/libintl.la"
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
# separator, null device and catalogs' folder of Windows in its generated
# private config; https by serf, messages by libintl.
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
    --with-serf="$prefix" --enable-nls --without-sasl --without-berkeley-db --without-gpg-agent \
    --without-gnome-keyring --without-kwallet --without-libmagic --without-swig --without-jdk \
    --without-doxygen --disable-javahl --without-apxs --disable-keychain \
    CPPFLAGS="-DAPU_DECLARE_STATIC -I$prefix/include" LDFLAGS="-L$prefix/lib" \
    LIBS="-lssl -lcrypto -lintl -lshfolder -lole32 -luuid -lcrypt32 -lversion -lsecur32 -lshell32 -ladvapi32 -lws2_32 -lrpcrt4 -lmswsock -lgdi32"
  local f
  for f in subversion/svn_private_config.h subversion/svn_private_config.h.tmp; do
    [ -f "$f" ] || continue
    sed -i -e "s|^#define SVN_PATH_LOCAL_SEPARATOR '/'|#define SVN_PATH_LOCAL_SEPARATOR '\\\\\\\\'|" \
           -e 's|^#define SVN_NULL_DEVICE_NAME "/dev/null"|#define SVN_NULL_DEVICE_NAME "nul"\n#define SVN_LOCALE_RELATIVE_PATH "../share/locale"|' "$f"
  done
  grep -q '^#define SVN_NULL_DEVICE_NAME "nul"' subversion/svn_private_config.h
  grep -q '^#define ENABLE_NLS 1' subversion/svn_private_config.h
  grep -q '^#define SVN_LIBSVN_RA_LINKS_RA_SERF' subversion/svn_private_config.h
  # The amalgamation is compiled in: no sqlite library to link.
  # svnadmin too, for the stand-in host's scratch repository (its first open
  # of an https URL): svn.exe's file:// access has compiled its libraries.
  make -j"$jobs" SVN_SQLITE_LIBS= subversion/svn/svn.exe subversion/svnadmin/svnadmin.exe
  mkdir -p "$work/out/english" "$work/out/translated/bin"
  for f in svn svnadmin; do
    "$target-strip" -o "$work/out/english/$f.exe" "subversion/$f/$f.exe"
    cp "$work/out/english/$f.exe" "$work/out/translated/bin/"
  done
}

# The message catalogs of the translated folder, compiled with the build
# machine's msgfmt.
build_catalogs() {
  local po lang
  for po in "$(src subversion)"/subversion/po/*.po; do
    lang="$(basename "${po%.po}")"
    mkdir -p "$work/out/translated/share/locale/$lang/LC_MESSAGES"
    msgfmt -c -o "$work/out/translated/share/locale/$lang/LC_MESSAGES/subversion.mo" "$po"
  done
  [ -s "$work/out/translated/share/locale/ja/LC_MESSAGES/subversion.mo" ]
}

step "zlib" build_zlib
step "expat" build_expat
step "apr" build_apr
step "apr-util" build_apr_util
step "openssl" build_openssl
step "serf" build_serf
step "libintl" build_intl
step "sqlite amalgamation" build_sqlite_amalgamation
step "subversion $svn_version (svn.exe)" build_svn
step "message catalogs" build_catalogs

# Only system DLLs: the tests copy nothing else beside them.
if "$target-objdump" -p "$work/out/english/svn.exe" "$work/out/english/svnadmin.exe" | sed -n 's/^\s*DLL Name: //p' |
     grep -viE '^(advapi32|kernel32|msvcrt|mswsock|ole32|rpcrt4|shell32|shfolder|version|ws2_32|crypt32|secur32|user32|gdi32|bcrypt)\.dll$'; then
  say "svn.exe or svnadmin.exe needs a DLL that is not part of Windows (listed above)"
  exit 1
fi

mv -T "$work/out" "$dest"
# Builds of an older script are of no more use.
find "$cache_root" -mindepth 1 -maxdepth 1 -type d -name "svn-win32-*" ! -path "$dest" -exec rm -rf {} +
say "built $dest/english/svn.exe and $dest/translated/bin/svn.exe"
echo "$dest/$variant"
