#!/usr/bin/env bash
# The plug-in under the stand-in host against the real Windows svn client and
# a web server (Apache httpd, tests/fixtures/serve-httpd.sh) over https with
# a self-signed certificate, under Wine: the certificate question (Yes, No,
# Cancel), what Yes leaves for the next start, a changed certificate, logins
# by realm and a redirect to another server. Every row runs under an English
# (code page 1252) and a Japanese (932) Wine locale.
#
#   real-client-https.sh VANTEL SVN_DIR FIXTURES RUNNER...
#
# VANTEL is vantel.exe with the plug-in beside it, SVN_DIR the folder of the
# real svn.exe and svnadmin.exe, FIXTURES tests/fixtures, RUNNER the Wine
# wrapper. A row marked "xfail REASON" counts as passed while it fails and
# fails the run once it passes (see real-client.sh).
set -uo pipefail
vantel=$1
svn_dir=$2
fixtures=$3
shift 3
runner=("$@")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-real-https.XXXXXX")
cleanup() {
  [ -s "$tmp/httpd/httpd.pid" ] && kill "$(cat "$tmp/httpd/httpd.pid")" 2>/dev/null
  sleep 0.2
  rm -rf "$tmp"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$tmp/httpd" "$tmp/start"
svnadmin create "$tmp/alpha"
svnadmin create "$tmp/beta"
printf 'hello\n' > "$tmp/readme.txt"
svn import --quiet -m "trunk" "$tmp/readme.txt" "file://$tmp/alpha/trunk/readme.txt"
svn mkdir --quiet -m "trunk" "file://$tmp/beta/trunk"
read -r main tls other _ < <(printf 'alpha alice s3cret-Pw\nbeta bob b3ta-Pw\n' |
  "$fixtures/serve-httpd.sh" "$tmp/httpd" "$tmp/alpha" "$tmp/beta") || { echo "FAIL: no httpd"; exit 1; }
server=https://127.0.0.1:$tls
seen="$tmp/httpd/seen.log"

# svn.exe keeps its configuration, its accepted certificates and remembered
# logins under the prefix's APPDATA; each locale starts without them.
export WINEPREFIX="${QP_WINEPREFIX:-${TMPDIR:-/tmp}/quillpost-wine-$(id -u)}"
profile() { printf '%s' "$WINEPREFIX/drive_c/users"; }
forget_svn_config() { rm -rf "$(profile)"/*/AppData/Roaming/Subversion; }
session_folders() { find "$(profile)" -maxdepth 6 -type d -name 'quillpost-svn-*' 2>/dev/null; }
stored_certificates() { find "$(profile)" -path '*Subversion/auth/svn.ssl.server/*' -type f 2>/dev/null | wc -l; }

# A new self-signed certificate for the same name, taken up by httpd (a
# graceful restart keeps its ports): waited for until the server shows it
# on three connections in a row, since the old generation of its children
# may still take one for a while on a loaded machine.
served_fingerprint() {
  openssl s_client -connect "127.0.0.1:$tls" </dev/null 2>/dev/null |
    openssl x509 -noout -fingerprint -sha1 2>/dev/null | sed 's/^[^=]*=//' | tr 'A-F' 'a-f'
}
change_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=127.0.0.1/O=Quillpost Test" \
    -keyout "$tmp/httpd/key.pem" -out "$tmp/httpd/cert.pem" 2>/dev/null
  chmod a+r "$tmp/httpd/key.pem" "$tmp/httpd/cert.pem"
  kill -USR1 "$(cat "$tmp/httpd/httpd.pid")"
  local new seen=0 i
  new=$(fingerprint)
  for i in $(seq 1 150); do
    if [ "$(served_fingerprint)" = "$new" ]; then
      seen=$((seen + 1))
      [ "$seen" -ge 3 ] && return 0
    else
      seen=0
    fi
    sleep 0.2
  done
  echo "the server did not take up its new certificate" >&2
}
fingerprint() {  # of the certificate httpd serves, as svn writes it (SHA-1, lower case)
  openssl x509 -in "$tmp/httpd/cert.pem" -noout -fingerprint -sha1 | sed 's/^[^=]*=//' | tr 'A-F' 'a-f'
}

. "$(dirname "${BASH_SOURCE[0]}")/rows.sh"

# vantel LOCALE < commands: one batch run of the stand-in (its commands on
# standard input, where a password may be); output in $out and $err.
vantel() {
  LANG=$1 LC_ALL=$1 WINEPATH="$(winpath "$svn_dir")" \
    "${runner[@]}" "$vantel" "$(winpath "$tmp/start")" >"$tmp/out" 2>"$tmp/err"
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

questions() { grep -c "^message	サーバー証明書の確認	547\$" <<<"$out"; }
answered() { [ "$(questions)" = 1 ] && has_line "$(printf 'answer\t%s' "$1")"; }
opened() { has_line "$server/open/trunk" && grep -qE "^-	6	1	[^	]+	readme.txt\$" <<<"$out"; }

# The box's lines, each with what svn said of the certificate.
box_shows_certificate() {
  local fp
  fp=$(fingerprint)
  has_line "サーバー: $server" && has_line "サブジェクト: 127.0.0.1" &&
    grep -q "^発行者: .*Quillpost Test" <<<"$out" && grep -q "^有効期間: ..*" <<<"$out" &&
    grep -qix "フィンガープリント: $fp" <<<"$out" &&
    has_line "問題: 信頼された認証局が発行したものではありません (unknown-ca)"
}

rows() {
  local loc=$1 cp=$2
  forget_svn_config

  vantel "$loc" <<<"open $server/open/trunk; pwd"
  row "$cp" "no answer held rejects the certificate (Cancel)" pass "$(answered cancel && ! has_line "$server/open/trunk" &&
    [ "$(stored_certificates)" = 0 ]; echo $?)"

  vantel "$loc" <<<"answer no; open $server/open/trunk; pwd; ls"
  row "$cp" "the certificate box shows server, subject, issuer, validity, fingerprint and failure" pass \
    "$(box_shows_certificate; echo $?)"
  row "$cp" "No opens the repository for this session" pass "$(answered no && opened && [ "$(stored_certificates)" = 0 ]; echo $?)"
  vantel "$loc" <<<"answer cancel; open $server/open/trunk; pwd"
  row "$cp" "after No, a new start asks again" pass "$(answered cancel && ! has_line "$server/open/trunk"; echo $?)"

  vantel "$loc" <<<"answer no; login alice s3cret-Pw; open $server/alpha/trunk; pwd"
  row "$cp" "after No, a login names the realm" pass "$(answered no && has_line "$server/alpha/trunk" &&
    [ "$(grep -cE "^login	$server	[^	]*	Alpha\$" <<<"$out")" = 1 ] && [ "$(grep -c '^login' <<<"$out")" = 1 ]; echo $?)"

  vantel "$loc" <<<"answer yes; open $server/open/trunk; pwd; ls"
  row "$cp" "Yes opens the repository and svn stores the certificate" pass "$(answered yes && opened &&
    [ "$(stored_certificates)" = 1 ]; echo $?)"
  vantel "$loc" <<<"open $server/open/trunk; pwd; ls"
  row "$cp" "after Yes, a new start opens without a question" pass "$([ "$(questions)" = 0 ] && opened; echo $?)"

  # A login per realm: each repository's own login, each asked once by the
  # plug-in (a first open of a place without one lets the plug-in open the
  # others; the stand-in's own checkout knows no realm).
  vantel "$loc" <<<"open $server/open/trunk; login alice s3cret-Pw; open $server/alpha/trunk; pwd; login bob b3ta-Pw; open $server/beta/trunk; pwd"
  row "$cp" "each realm asks for its own login" pass "$(has_line "$server/alpha/trunk" && has_line "$server/beta/trunk" &&
    [ "$(grep -cE "^login	$server	[^	]*	Alpha\$" <<<"$out")" = 1 ] &&
    [ "$(grep -cE "^login	$server	[^	]*	Beta\$" <<<"$out")" = 1 ] && [ "$(questions)" = 0 ]; echo $?)"

  # A wrong password: the prompt comes again, saying so.
  vantel "$loc" <<<"login alice wrong; open $server/alpha/trunk; pwd"
  row "$cp" "a refused password is asked again, saying so" pass "$(grep -qE "^login-refused	$server	" <<<"$out" &&
    ! has_line "$server/alpha/trunk"; echo $?)"

  change_certificate
  vantel "$loc" <<<"open $server/open/trunk; pwd"
  row "$cp" "a changed certificate asks again" pass "$(answered cancel && ! has_line "$server/open/trunk"; echo $?)"

  # Accepted for this session, then changed while the host runs: the second
  # open (another place on the server) must ask again. The about box after
  # the first open says, once printed, that the open is over.
  forget_svn_config
  # The wait is long: on a loaded machine the first open (a question, the
  # pin, the listing) can take past a minute, and a certificate changed
  # before it ends would be the one the question shows.
  vantel "$loc" < <(echo "answer no; open $server/open/trunk; about"
    for _ in $(seq 1 600); do [ "$(grep -c '^end$' "$tmp/out" 2>/dev/null)" -ge 2 ] && break; sleep 0.5; done
    session_folders > "$tmp/session-folders"
    change_certificate
    echo "answer cancel; open $server/movedopen/trunk; pwd")
  row "$cp" "after No, the session's second open ran" pass "$(has_line "$(printf 'answer\tno')" &&
    [ "$(grep -c '^end$' <<<"$out")" -ge 2 ]; echo $?)"
  row "$cp" "after No, a certificate changed during the session asks again" pass "$([ "$(questions)" = 2 ]; echo $?)"
  row "$cp" "the session's certificate folder is in the profile's temporary folder until the host ends" pass \
    "$(grep -q . "$tmp/session-folders" && [ -z "$(session_folders)" ]; echo $?)"

  # /away answers 301 to /alpha on the other server: the login is asked for
  # the server it lands on, and the first one never sees the password.
  : > "$seen"
  vantel "$loc" <<<"open http://127.0.0.1:$main/open/trunk; login alice s3cret-Pw; open http://127.0.0.1:$main/away/trunk; pwd"
  row "$cp" "a redirect to another server asks the login for that server alone" pass \
    "$(has_line "http://127.0.0.1:$other/alpha/trunk" &&
      [ "$(grep -cE "^login	http://127.0.0.1:$other	[^	]*	Alpha\$" <<<"$out")" = 1 ] &&
      [ "$(grep -c '^login' <<<"$out")" = 1 ] && ! grep -q "^$main .*Basic" "$seen"; echo $?)"

  row "$cp" "no password is in a file of the Windows profile" pass \
    "$(! grep -rqF -e s3cret-Pw -e b3ta-Pw "$(profile)"; echo $?)"
}

rows en_US.UTF-8 1252
rows ja_JP.UTF-8 932

rows_summary
