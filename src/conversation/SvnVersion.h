// SvnVersion.h - whether the svn client found can take a login from us.
//
// A login goes to svn with --password-from-stdin, which came with Subversion
// 1.10. The version is asked ("svn --version --quiet") only when a login is
// needed, so no other run costs more. A client new enough is remembered for
// the module's lifetime; one too old is asked again the next time, since the
// user may have installed a newer one meanwhile.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// True when the svn found takes --password-from-stdin, and also when its
// version cannot be learnt (the run then fails on its own terms). Version
// receives the version svn reported, when it was asked.
bool SvnTakesPasswordFromStdin(std::string& Version);

// Forgets what was learnt of the client (module unload).
void ForgetSvnVersion();

// True when VersionText ("1.14.2", "1.9.7 (r1807118)") reads as a version of
// at least Major.Minor, and when it does not read as a version at all.
bool VersionAtLeast(std::string_view VersionText, int Major, int Minor);

}  // namespace qp
