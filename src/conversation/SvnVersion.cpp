#include "conversation/SvnVersion.h"

#include <cstdint>

#include "frame/AnsiString.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"

namespace qp {
namespace {

bool gNewEnough = false;  // a client new enough, or one that does not say, was found

// The decimal number at Text's front, consumed; -1 when none.
long TakeNumber(std::string_view& Text) {
  long Number = -1;
  while (!Text.empty() && Text.front() >= '0' && Text.front() <= '9' && Number < 100000) {
    Number = (Number < 0 ? 0 : Number * 10) + (Text.front() - '0');
    Text.remove_prefix(1);
  }
  return Number;
}

}  // namespace

bool VersionAtLeast(std::string_view VersionText, int Major, int Minor) {
  std::string_view Text = VersionText;
  const long Found = TakeNumber(Text);
  if (Found < 0 || Text.empty() || Text.front() != '.') return true;
  Text.remove_prefix(1);
  const long FoundMinor = TakeNumber(Text);
  if (FoundMinor < 0) return true;
  return Found != Major ? Found > Major : FoundMinor >= Minor;
}

void ForgetSvnVersion() { gNewEnough = false; }

bool SvnTakesPasswordFromStdin(std::string& Version) {
  if (gNewEnough) return true;
  AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  const bool Started = RunProcess(u"svn --version --quiet", TempFolder(), {}, Output, Errors, ExitCode);
  if (!Started || ExitCode == kCancelledExitCode) return true;
  // A client that does not say its version is taken at its word: the login
  // run fails on its own terms if it must.
  if (ExitCode != 0) return gNewEnough = true;
  std::string_view Text = Output.View();
  Version.assign(Text.substr(0, Text.find_first_of("\r\n")));
  gNewEnough = VersionAtLeast(Version, 1, 10);
  return gNewEnough;
}

}  // namespace qp
