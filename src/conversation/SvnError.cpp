#include "conversation/SvnError.h"

#include <initializer_list>
#include <vector>

namespace qp {
namespace {

// A line's code: "E170013" of "svn: E170013: ...", "W160013" of
// "svn: warning: W160013: ...", else empty.
std::string_view CodeOf(std::string_view Line) {
  constexpr std::string_view kPrefix = "svn: ";
  constexpr std::string_view kWarning = "warning: ";
  if (Line.substr(0, kPrefix.size()) != kPrefix) return {};
  Line.remove_prefix(kPrefix.size());
  if (Line.substr(0, kWarning.size()) == kWarning) Line.remove_prefix(kWarning.size());
  if (Line.size() < 8 || (Line[0] != 'E' && Line[0] != 'W') || Line[7] != ':') return {};
  for (std::size_t i = 1; i < 7; ++i)
    if (Line[i] < '0' || Line[i] > '9') return {};
  return Line.substr(0, 7);
}

// The codes of svn's lines, warnings as their error (W160013 as E160013).
std::vector<std::string> CodesOf(std::string_view ErrorOutput) {
  std::vector<std::string> Codes;
  for (std::string_view Line : LinesOf(ErrorOutput)) {
    std::string_view Code = CodeOf(Line);
    if (Code.empty()) continue;
    Codes.emplace_back(Code);
    Codes.back()[0] = 'E';
  }
  return Codes;
}

bool HasAny(const std::vector<std::string>& Codes, std::initializer_list<std::string_view> Wanted) {
  for (const std::string& Code : Codes)
    for (std::string_view W : Wanted)
      if (Code == W) return true;
  return false;
}

// E170013 "Unable to connect to a repository": the session could not be
// opened. An authorization error (E170001) under it is a login the server
// refused; on its own, a path the logged-in user may not read.
constexpr std::string_view kUnableToConnect = "E170013";
constexpr std::string_view kAuthorizationFailed = "E170001";

const std::initializer_list<std::string_view> kCertificate = {
    "E230001",  // the server's certificate is not trusted
};
const std::initializer_list<std::string_view> kLogin = {
    "E215004",  // no more credentials, or too many tries
};
const std::initializer_list<std::string_view> kAccessDenied = {
    "E175013",  // HTTP 403: access forbidden
    "E220000",  // the repository's root is not readable
    "E220001",  // the item is not readable
};
// Connection errors: the system's error numbers as svn writes them, POSIX
// errno as E000nnn, Windows sockets as E72nnnn/E73nnnn, name look-ups as E670nnn.
const std::initializer_list<std::string_view> kConnect = {
    "E000101", "E000104", "E000110", "E000111", "E000113",  // ENETUNREACH ECONNRESET ETIMEDOUT ECONNREFUSED EHOSTUNREACH
    "E730051", "E730054", "E730060", "E730061", "E730065",  // the same from Windows sockets
    "E670002", "E670003", "E670008",                        // unknown host name, look-up failed for now, no address
    "E731001", "E731004",                                   // Windows: no such host, no address
    "E175012",                                              // HTTP: the connection timed out
    "E210002",                                              // svn protocol: the connection closed unexpectedly
    "E120108",                                              // HTTP: the server closed the connection
};
const std::initializer_list<std::string_view> kNoDirectory = {
    "E160013",  // path not found (also as warning W160013)
    "E170000",  // a URL that names no repository
    "E180001",  // file://: no repository there
    "E210005",  // svn://: no repository found
    "E175007",  // HTTP 404: path not found
    "E175003",  // HTTP: the server is no repository server there
    "E000002",  // HTTP: no repository of that name
};

// svn's tunnel ended: the connection closed unexpectedly.
constexpr std::string_view kConnectionClosed = "E210002";

// The lines before svn's first line: what the tunnel's program (ssh) wrote
// before it ended, svn writing only once it has.
std::vector<std::string_view> TunnelLinesOf(std::string_view ErrorOutput) {
  std::vector<std::string_view> Lines;
  for (std::string_view Line : LinesOf(ErrorOutput)) {
    if (Line.substr(0, 5) == "svn: ") break;
    if (!Line.empty()) Lines.push_back(Line);
  }
  return Lines;
}

bool NamesTunnelUrl(std::string_view ErrorOutput) {
  for (std::string_view Line : LinesOf(ErrorOutput))
    if (Line.substr(0, 5) == "svn: " && Line.find("'svn+") != std::string_view::npos) return true;
  return false;
}

bool TunnelFailed(const std::vector<std::string>& Codes, std::string_view ErrorOutput) {
  return HasAny(Codes, {kConnectionClosed}) &&
         (NamesTunnelUrl(ErrorOutput) || !TunnelLinesOf(ErrorOutput).empty());
}

}  // namespace

std::vector<std::string_view> LinesOf(std::string_view Text) {
  std::vector<std::string_view> Lines;
  while (!Text.empty()) {
    std::size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Lines.push_back(Line);
    if (End == std::string_view::npos) break;
    Text.remove_prefix(End + 1);
  }
  return Lines;
}

TFailureCause CauseOfSvnError(std::string_view ErrorOutput) {
  const std::vector<std::string> Codes = CodesOf(ErrorOutput);
  if (HasAny(Codes, kCertificate)) return TFailureCause::Certificate;
  if (HasAny(Codes, kLogin)) return TFailureCause::LoginFailed;
  if (HasAny(Codes, {kAuthorizationFailed}))
    return HasAny(Codes, {kUnableToConnect}) ? TFailureCause::LoginFailed : TFailureCause::AccessDenied;
  if (HasAny(Codes, kAccessDenied)) return TFailureCause::AccessDenied;
  if (TunnelFailed(Codes, ErrorOutput)) return TFailureCause::TunnelFailed;
  if (HasAny(Codes, kConnect)) return TFailureCause::CannotConnect;
  if (HasAny(Codes, kNoDirectory)) return TFailureCause::NoSuchPath;
  // "Illegal target" comes with the warning that tells why; alone it still
  // means the path is not what the listing showed.
  if (HasAny(Codes, {"E200009"})) return TFailureCause::NoSuchPath;
  return TFailureCause::Unknown;
}

bool NamesNoDirectory(std::string_view ErrorOutput) {
  const TFailureCause Cause = CauseOfSvnError(ErrorOutput);
  if (Cause == TFailureCause::NoSuchPath || Cause == TFailureCause::AccessDenied) return true;
  // Above a server's root the parent URL is cut inside "scheme://" ("svn:/"),
  // which svn takes for a local folder that is no working copy.
  return Cause == TFailureCause::Unknown && HasAny(CodesOf(ErrorOutput), {"E155007"});
}

std::string SvnErrorLines(std::string_view ErrorOutput, std::size_t MaxLines) {
  std::string Lines;
  std::size_t Taken = 0;
  bool Continues = false;  // the line before carried a code: text without one belongs to it
  for (std::string_view Line : LinesOf(ErrorOutput)) {
    const bool Coded = !CodeOf(Line).empty();
    if (Coded ? Taken == MaxLines : !Continues || Line.empty()) {
      Continues = false;
      if (Coded) break;
      continue;
    }
    if (Coded) ++Taken;
    Continues = true;
    Lines.append(Line);
    Lines.append("\r\n");
  }
  if (Taken > 0) return Lines;
  // No line with a code (not svn's usual words): its first lines as they are.
  for (std::string_view Line : LinesOf(ErrorOutput)) {
    if (Line.empty()) continue;
    if (Taken++ == MaxLines) break;
    Lines.append(Line);
    Lines.append("\r\n");
  }
  return Lines;
}

std::string SvnFailureDetails(std::string_view ErrorOutput) {
  std::string Details;
  if (CauseOfSvnError(ErrorOutput) == TFailureCause::TunnelFailed) {
    // The last two: ssh's last words say why it ended.
    constexpr std::size_t kMostTunnelLines = 2;
    const std::vector<std::string_view> Lines = TunnelLinesOf(ErrorOutput);
    const std::size_t First = Lines.size() > kMostTunnelLines ? Lines.size() - kMostTunnelLines : 0;
    for (std::size_t I = First; I < Lines.size(); ++I) {
      Details.append(Lines[I]);
      Details.append("\r\n");
    }
  }
  return Details + SvnErrorLines(ErrorOutput);
}

}  // namespace qp
