// SvnPlace.h - the one notion of a place on an svn server: the key of every
// table the module keeps about servers (held logins, realms, certificates
// trusted for the session, places that answered at their own URL).
//
// A place is made once from a URL, and nothing else parses a URL to decide
// who gets a password. Who may get what:
// - a login goes only to the places where svn exited 0 with it, to the
//   folders below them and to nothing above, never to a place whose realm is
//   known to be another one;
// - over http and https, a login goes only to a place that a run without a
//   login showed to answer at its own URL (a server may redirect any path to
//   another server, and svn would hand the login on);
// - a certificate accepted for the session holds for its server (scheme,
//   host, port) and only while the server shows that same certificate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qp {

class TSvnPlace {
 public:
  // The place Url names: scheme and host in lower case, the port the URL
  // names or the scheme's default (svn 3690, http 80, https 443, svn+ssh 22:
  // the ssh port, since that is the server the tunnel reaches), and the path
  // after them with its percent escapes decoded and without a final "/". A
  // user name in the URL is no part of it. None for a URL that names no
  // server of these schemes (file://, another scheme, no host, a port that
  // is not a number), and for one holding a line break or a zero anywhere or
  // a "." or ".." segment in its path: a server reads those as another path
  // than the one compared here.
  static std::optional<TSvnPlace> FromUrl(std::u16string_view Url);

  const std::string& Scheme() const { return FScheme; }
  // "scheme://host:port", as the login prompt names the server.
  std::u16string Server() const;
  // The decoded path, "" at the server's root, else beginning with "/".
  const std::string& Path() const { return FPath; }

  // The one rule for "below": the same server, and the same path or one
  // that goes on from it after a "/".
  bool IsAtOrBelow(const TSvnPlace& Above) const;
  bool SameServer(const TSvnPlace& Other) const;
  bool operator==(const TSvnPlace& Other) const { return SameServer(Other) && FPath == Other.FPath; }

  // http or https: svn follows a server's redirects there.
  bool IsWeb() const { return FScheme == "http" || FScheme == "https"; }

 private:
  std::string FScheme, FHost, FPort, FPath;
};

// The server of Url as TSvnPlace::Server gives it; empty when Url names no
// place.
std::u16string ServerOfUrl(std::u16string_view Url);

// The user name that Url names before its host ("svn://dave@host/"), empty
// when it names none.
std::u16string UserOfUrl(std::u16string_view Url);

}  // namespace qp
