/*
 * Runs one Apache httpd process for tests through a shell script and keeps what is needed to reach
 * it: four ports and a process id. The constructor starts the server and fills both; the URL
 * methods only format the ports, while the destructor and the certificate change signal the
 * process. Files in the server's folder carry the rest: the pid, the error text, the request log
 * and the certificate.
 */
#include "support/SvnWebServer.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qptest {

namespace {

// A file that cannot be opened gives an empty string, which the destructor's wait relies on once
// the pid file is gone.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string RepoPath(const TSvnRepo& Repo) { return Repo.FileUrl().substr(std::string("file://").size()); }

}  // namespace

// The server's folder lies inside the first repository's, so both repositories must exist before
// this body runs, as member construction ensures.
TSvnWebServer::TSvnWebServer(const std::vector<TWebLogin>& Logins) {
  FFolder = FAlpha.Folder() + "/httpd";
  TSvnRepo::Run({"mkdir", "-p", FFolder});
  // The logins reach the script on its standard input, from a file that is
  // gone before the server answers anything.
  const std::string Users = FFolder + "/logins";
  {
    // The inner block closes the stream, so the logins are written out before the script reads
    // them.
    std::ofstream Out(Users);
    for (const TWebLogin& L : Logins) Out << L.Realm << ' ' << L.User << ' ' << L.Password << '\n';
  }
  std::string Ports;
  // After -c, sh takes the next word as $0: here the script, with the folder and both repository
  // paths as $1 to $3. $4 only feeds the redirection.
  const int Code = TSvnRepo::Run({"sh", "-c", "exec \"$0\" \"$1\" \"$2\" \"$3\" < \"$4\"",
                                  std::string(QP_FIXTURES_DIR) + "/serve-httpd.sh", FFolder, RepoPath(FAlpha),
                                  RepoPath(FBeta), Users},
                                 &Ports);
  ::unlink(Users.c_str());
  std::istringstream In(Ports);
  // Fewer than four numbers leave the stream failed, which the next check reports like a bad exit
  // code.
  In >> FPorts[0] >> FPorts[1] >> FPorts[2] >> FPorts[3];
  if (Code != 0 || !In) throw std::runtime_error("httpd did not start: " + ReadAll(FFolder + "/error.log"));
  FPid = std::atoi(ReadAll(FFolder + "/httpd.pid").c_str());
}

TSvnWebServer::~TSvnWebServer() {
  // The wait below gives up after 100 pauses of 50 ms, about 5 seconds.
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  // httpd ends its workers first; its pid file goes when it is done.
  for (int i = 0; i < 100 && ::kill(FPid, 0) == 0 && !ReadAll(FFolder + "/httpd.pid").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void TSvnWebServer::NewCertificate() {
  const int Made = TSvnRepo::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                                  "/CN=127.0.0.1/O=Quillpost Test", "-keyout", FFolder + "/key.pem", "-out",
                                  FFolder + "/cert.pem"});
  if (Made != 0) throw std::runtime_error("openssl could not make a certificate");
  std::string Wanted;
  TSvnRepo::Run({"openssl", "x509", "-noout", "-fingerprint", "-sha1", "-in", FFolder + "/cert.pem"}, &Wanted);
  ::kill(FPid, SIGHUP);  // a restart: the same ports, the files read again
  // Indexes 1 and 3 are the https ports. The restart is asynchronous, so each is polled until its
  // fingerprint matches the new file's.
  for (const int Port : {FPorts[1], FPorts[3]}) {
    // Empty input makes s_client quit after the handshake instead of waiting.
    const std::string Shown = "openssl s_client -connect 127.0.0.1:" + std::to_string(Port) +
                              " </dev/null 2>/dev/null | openssl x509 -noout -fingerprint -sha1";
    std::string Seen;
    for (int i = 0; i < 200 && Seen != Wanted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Seen.clear();
      TSvnRepo::Run({"sh", "-c", Shown}, &Seen);
    }
    if (Seen != Wanted) throw std::runtime_error("httpd did not take the new certificate");
  }
}

std::string TSvnWebServer::Main(bool Tls) const {
  return std::string(Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPorts[Tls ? 1 : 0]);
}

std::string TSvnWebServer::Other(bool Tls) const {
  return std::string(Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPorts[Tls ? 3 : 2]);
}

std::string TSvnWebServer::SeenLog() const { return ReadAll(FFolder + "/seen.log"); }

std::string TSvnWebServer::BasicAuthorization(std::string_view User, std::string_view Password) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string Plain = std::string(User) + ":" + std::string(Password);
  std::string Out = "Basic ";
  // Three bytes become four digits of 6 bits: "a:b" gives 24, 19, 41, 34, so "YTpi"; the shorter
  // "a:" gives "YTo=".
  for (std::size_t i = 0; i < Plain.size(); i += 3) {
    // Without the unsigned char cast, a UTF-8 byte could sign-extend and spoil the other bits.
    unsigned Bits = unsigned(static_cast<unsigned char>(Plain[i])) << 16;
    if (i + 1 < Plain.size()) Bits |= unsigned(static_cast<unsigned char>(Plain[i + 1])) << 8;
    if (i + 2 < Plain.size()) Bits |= unsigned(static_cast<unsigned char>(Plain[i + 2]));
    Out += kDigits[(Bits >> 18) & 63];
    Out += kDigits[(Bits >> 12) & 63];
    Out += i + 1 < Plain.size() ? kDigits[(Bits >> 6) & 63] : '=';
    Out += i + 2 < Plain.size() ? kDigits[Bits & 63] : '=';
  }
  return Out;
}

}  // namespace qptest
