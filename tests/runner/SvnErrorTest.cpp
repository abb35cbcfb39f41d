// svn's error lines read by their codes: the texts below are what svn 1.14
// writes for each case (svnserve, file://, HTTP with mod_dav_svn), and what
// the Windows client writes for the same cases over its sockets.
#include <gtest/gtest.h>

#include "conversation/SvnError.h"
#include "conversation/SvnVersion.h"

namespace qp {
namespace {

// One row pairs a raw error text with the two verdicts drawn from it. They are kept apart because
// neither follows from the other: TFailureCause::Unknown stands with true for E155007 and with
// false for a bare "Segmentation fault".
struct TCauseCase {
  const char* Name;
  // Standard error as captured, with LF or CR LF line ends and with lines that are not svn's own,
  // such as ssh's, so the readers must cope with all of these.
  const char* ErrorOutput;
  TFailureCause Cause;
  // True where the answer concerns the folder asked for: denied, absent or no working copy.
  // Refused connections, failed logins, certificate errors and failed tunnels give false, since
  // they say nothing about whether the folder exists.
  bool NoDirectory;
};

const TCauseCase kCases[] = {
    {"svnserve stopped",
     "svn: E170013: Unable to connect to a repository at URL 'svn://127.0.0.1:39123/repo'\n"
     "svn: E000111: Can't connect to host '127.0.0.1': Connection refused\n",
     TFailureCause::CannotConnect, false},
    {"http server stopped",
     "svn: E170013: Unable to connect to a repository at URL 'http://127.0.0.1:1/x'\n"
     "svn: E000111: Error running context: Connection refused\n",
     TFailureCause::CannotConnect, false},
    {"unknown host", "svn: E170013: Unable to connect to a repository at URL 'svn://nonexistent.invalid/x'\n"
                     "svn: E670002: Unknown hostname 'nonexistent.invalid'\n",
     TFailureCause::CannotConnect, false},
    {"Windows: refused", "svn: E170013: Unable to connect to a repository at URL 'svn://h/r'\r\n"
                         "svn: E730061: Can't connect to host 'h': No connection could be made\r\n",
     TFailureCause::CannotConnect, false},
    {"Windows: unknown host", "svn: E170013: Unable to connect to a repository at URL 'svn://h/r'\r\n"
                              "svn: E731001: No such host is known.\r\n",
     TFailureCause::CannotConnect, false},
    {"svnserve: no login given", "svn: E170013: Unable to connect to a repository at URL 'svn://h/repo/dir'\n"
                                 "svn: E170001: Can't get username or password\n",
     TFailureCause::LoginFailed, false},
    {"svnserve: wrong password", "svn: E170013: Unable to connect to a repository at URL 'svn://h/repo/dir'\n"
                                 "svn: E170001: Authentication error from server: Password incorrect\n",
     TFailureCause::LoginFailed, false},
    {"http: wrong password", "svn: E170013: Unable to connect to a repository at URL 'http://h/auth/dir'\n"
                             "svn: E215004: No more credentials or we tried too many times.\n"
                             "Authentication failed\n",
     TFailureCause::LoginFailed, false},
    {"svnserve: authz denies the folder", "svn: E170001: Authorization failed\n", TFailureCause::AccessDenied, true},
    {"http: authz denies the folder", "svn: E170013: Unable to connect to a repository at URL 'http://h/auth/secret'\n"
                                      "svn: E175013: Access to '/auth/secret' forbidden\n",
     TFailureCause::AccessDenied, true},
    {"http: above the repositories", "svn: E170013: Unable to connect to a repository at URL 'http://h/svn'\n"
                                     "svn: E175013: Access to '/svn' forbidden\n",
     TFailureCause::AccessDenied, true},
    {"missing folder", "svn: warning: W160013: Path '/nope' not found\n"
                       "svn: E200009: Could not list all targets because some targets don't exist\n",
     TFailureCause::NoSuchPath, true},
    {"missing file", "svn: warning: W160013: File not found: revision 3, path '/dir/nope.txt'\n"
                     "svn: E200009: Could not cat all targets because some targets don't exist\n"
                     "svn: E200009: Illegal target for the requested operation\n",
     TFailureCause::NoSuchPath, true},
    {"svnserve: above the repository", "svn: E170013: Unable to connect to a repository at URL 'svn://h:1'\n"
                                       "svn: E210005: No repository found in 'svn://h:1'\n",
     TFailureCause::NoSuchPath, true},
    {"file: above the repository", "svn: E170013: Unable to connect to a repository at URL 'file:///tmp/x'\n"
                                   "svn: E180001: Unable to open repository 'file:///tmp/x'\n",
     TFailureCause::NoSuchPath, true},
    {"http: no repository server", "svn: E170013: Unable to connect to a repository at URL 'http://h'\n"
                                   "svn: E175003: The server at 'http://h' does not support the HTTP/DAV protocol\n",
     TFailureCause::NoSuchPath, true},
    {"http: no repository of that name", "svn: E170013: Unable to connect to a repository at URL 'http://h/svn/no'\n"
                                         "svn: E000002: Could not find the requested SVN filesystem\n",
     TFailureCause::NoSuchPath, true},
    {"certificate", "svn: E170013: Unable to connect to a repository at URL 'https://h/r'\n"
                    "svn: E230001: Server SSL certificate verification failed: issuer is not trusted\n",
     TFailureCause::Certificate, false},
    {"not a working copy", "svn: E155007: '/tmp' is not a working copy\n", TFailureCause::Unknown, true},
    {"above a server's root (svn:/)", "svn: E155007: '/tmp/svn:' is not a working copy\n", TFailureCause::Unknown,
     true},
    // ssh ended in svn's tunnel: what svn 1.14 and OpenSSH 9 write when ssh
    // may not ask (BatchMode) for a passphrase, a password or a new host key.
    {"svn+ssh: no usable key", "root@127.0.0.1: Permission denied (publickey,password).\n"
                               "svn: E170013: Unable to connect to a repository at URL 'svn+ssh://h/repo'\n"
                               "svn: E210002: To better debug SSH connection problems, remove the -q option\n"
                               "svn: E210002: Network connection closed unexpectedly\n",
     TFailureCause::TunnelFailed, false},
    {"svn+NAME: unknown host key, ssh quiet", "svn: E170013: Unable to connect to a repository at URL 'svn+qp://h/r'\n"
                                              "svn: E210002: Network connection closed unexpectedly\n",
     TFailureCause::TunnelFailed, false},
    {"a tunnel that ends mid-run, no URL named", "Host key verification failed.\r\n"
                                                 "svn: E210002: Network connection closed unexpectedly\r\n",
     TFailureCause::TunnelFailed, false},
    {"svnserve that closed: no tunnel", "svn: E170013: Unable to connect to a repository at URL 'svn://h/r'\n"
                                        "svn: E210002: Network connection closed unexpectedly\n",
     TFailureCause::CannotConnect, false},
    {"svn+ssh: the path is missing, not the tunnel", "svn: warning: W160013: URL 'svn+ssh://h/r/x' non-existent\n"
                                                     "svn: E200009: Could not list all targets\n",
     TFailureCause::NoSuchPath, true},
    {"no codes at all", "Segmentation fault\n", TFailureCause::Unknown, false},
    {"nothing", "", TFailureCause::Unknown, false},
    // A code must be six digits and a colon at the line's start.
    {"a code inside a text", "note: svn: E000111: quoted\nsvn: E17001: short\n", TFailureCause::Unknown, false},
};

// Both functions get the same untouched text and are checked separately, so a new row must state
// both answers. The checks are EXPECT, not ASSERT, so one wrong row does not hide those after it.
TEST(SvnError, TheCodesNameTheCause) {
  for (const TCauseCase& C : kCases) {
    // The trace lasts for one turn of the loop and puts the row's name into a failure message,
    // which would otherwise show only the differing values.
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(CauseOfSvnError(C.ErrorOutput), C.Cause);
    EXPECT_EQ(NamesNoDirectory(C.ErrorOutput), C.NoDirectory);
  }
}

// Selection starts at lines that begin with "svn: " and a full code, and a line without a code is
// kept when it follows a coded one, as "Authentication failed" does after E215004. With MaxLines
// 2, "svn: E1: x" is passed over because its code is too short, the E200009 lines a and b are
// taken, and c is cut off.
TEST(SvnError, TheFirstCodedLinesAsSvnWroteThem) {
  const struct {
    const char* Name;
    const char* ErrorOutput;
    // The limit also holds for the fallback without coded lines: with 2, the empty first line is
    // skipped and does not count, two lines are returned and "third" is dropped.
    std::size_t MaxLines;
    // Each expected line ends in CR LF, whatever the input used and even where its last line had
    // no end; empty input gives an empty text, not a lone line end.
    const char* Lines;
  } Cases[] = {
      {"two lines, LF", "svn: E170013: Unable to connect\nsvn: E000111: Connection refused\n", 4,
       "svn: E170013: Unable to connect\r\nsvn: E000111: Connection refused\r\n"},
      {"CR LF, no final line end", "svn: E170013: a\r\nsvn: E000111: b", 4, "svn: E170013: a\r\nsvn: E000111: b\r\n"},
      {"a message that goes on in a line of its own",
       "svn: E170013: Unable\nsvn: E215004: No more credentials.\nAuthentication failed\n", 4,
       "svn: E170013: Unable\r\nsvn: E215004: No more credentials.\r\nAuthentication failed\r\n"},
      {"at most MaxLines", "svn: E1: x\nsvn: E200009: a\nsvn: E200009: b\nsvn: E200009: c\n", 2,
       "svn: E200009: a\r\nsvn: E200009: b\r\n"},
      {"lines before svn's are not its own", "Password for 'alice': svn: E170013: x\nsvn: E170001: y\n", 4,
       "svn: E170001: y\r\n"},
      {"warnings count", "svn: warning: W160013: Path '/x' not found\nsvn: E200009: Could not list\n", 4,
       "svn: warning: W160013: Path '/x' not found\r\nsvn: E200009: Could not list\r\n"},
      {"no coded line: the first lines", "\nSegmentation fault\ncore dumped\nthird\n", 2,
       "Segmentation fault\r\ncore dumped\r\n"},
      {"nothing", "", 4, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(SvnErrorLines(C.ErrorOutput, C.MaxLines), C.Lines);
  }
}

// In the first row ssh wrote three lines and svn two. The first "Permission denied, please try
// again." is dropped, the other two keep their order, and svn's two follow, making four. Where ssh
// wrote nothing, svn's lines stand alone with no gap before them. In the last row the prompt
// shares its line with E170013, so that line does not begin as svn's own, and only the E170001
// line remains.
TEST(SvnError, ATunnelsFailureShowsTheTunnelsLastTwoLinesFirst) {
  const struct {
    const char* Name;
    const char* ErrorOutput;
    // The whole text expected, with LF turned into CR LF for the tunnel's lines as well as for
    // svn's.
    const char* Details;
  } Cases[] = {
      {"ssh's three lines: its last two",
       "Permission denied, please try again.\nPermission denied, please try again.\n"
       "u@h: Permission denied (publickey,password).\n"
       "svn: E170013: Unable to connect to a repository at URL 'svn+ssh://h/r'\n"
       "svn: E210002: Network connection closed unexpectedly\n",
       "Permission denied, please try again.\r\nu@h: Permission denied (publickey,password).\r\n"
       "svn: E170013: Unable to connect to a repository at URL 'svn+ssh://h/r'\r\n"
       "svn: E210002: Network connection closed unexpectedly\r\n"},
      {"ssh said nothing", "svn: E170013: x 'svn+ssh://h/r'\nsvn: E210002: closed\n",
       "svn: E170013: x 'svn+ssh://h/r'\r\nsvn: E210002: closed\r\n"},
      {"not a tunnel's failure: svn's lines alone", "Password for 'alice': svn: E170013: x\nsvn: E170001: y\n",
       "svn: E170001: y\r\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(SvnFailureDetails(C.ErrorOutput), C.Details);
  }
}

TEST(SvnVersion, LoginsNeedOneDotTen) {
  const struct {
    const char* Text;
    // True for "garbage" and for an empty text too: a version that cannot be read counts as new
    // enough, so only a version known to be older is turned down.
    bool AtLeast;
  } Cases[] = {
      {"1.14.2", true}, {"1.10.0", true}, {"2.0.0", true},    {"1.9.7 (r1807118)", false},
      {"1.8", false},   {"0.99", false},  {"garbage", true},  {"", true},
  };
  for (const auto& C : Cases) EXPECT_EQ(VersionAtLeast(C.Text, 1, 10), C.AtLeast) << C.Text;
}

}  // namespace
}  // namespace qp
