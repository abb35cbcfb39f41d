// SvnWebServer.h - Apache httpd with mod_dav_svn on 127.0.0.1 for tests,
// started by tests/fixtures/serve-httpd.sh with a configuration of its own
// (never the system's service), over http and https with a self-signed
// certificate, two repositories behind two realms, moved locations and a
// location that answers 500. Every request is logged with its Authorization
// header, so a test can tell which server a password reached.
//
// POSIX only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/SvnRepo.h"

namespace qptest {

struct TWebLogin {
  std::string Realm;  // "alpha" or "beta"
  std::string User, Password;
};

class TSvnWebServer {
 public:
  // Serves the two repositories (filled by the caller before or after) with
  // these logins. Raises std::runtime_error when httpd does not start.
  explicit TSvnWebServer(const std::vector<TWebLogin>& Logins);
  // Stops httpd and waits until it has gone.
  ~TSvnWebServer();
  TSvnWebServer(const TSvnWebServer&) = delete;
  TSvnWebServer& operator=(const TSvnWebServer&) = delete;

  TSvnRepo& Alpha() { return FAlpha; }
  TSvnRepo& Beta() { return FBeta; }

  // "http://127.0.0.1:PORT" of the main server, and of the other one (which
  // /away leads to); Tls: the https ports instead.
  std::string Main(bool Tls) const;
  std::string Other(bool Tls) const;
  // Gives the https ports a new self-signed certificate (another key, the
  // same names) and restarts httpd on the same ports; returns once both
  // https ports show it.
  void NewCertificate();
  // The request log so far: "PORT METHOD PATH STATUS AUTHORIZATION" lines.
  std::string SeenLog() const;
  const std::string& Folder() const { return FFolder; }

  // The Authorization header a login sends ("Basic " + base64 of user:password).
  static std::string BasicAuthorization(std::string_view User, std::string_view Password);

 private:
  TSvnRepo FAlpha, FBeta;
  std::string FFolder;
  int FPorts[4] = {0, 0, 0, 0};  // main, main https, other, other https
  int FPid = -1;
};

}  // namespace qptest
