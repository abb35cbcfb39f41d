// TunnelEnvironment.h - what a child svn's environment tells the ssh of its
// tunnel (svn+ssh://), so that ssh never waits for an answer nobody can give
// and never sends a password nobody typed.
//
// svn starts the tunnel of an svn+NAME:// URL from its configuration's
// [tunnels] section; the entry "ssh" is "$SVN_SSH ssh -q -o ControlMaster=no
// --" when the user wrote none: SVN_SSH's value when that variable is set,
// else the rest.
// Any entry may begin with "$VARIABLE" in the same way. Our children have no
// terminal (a session of their own), so ssh there can ask only through a
// graphical helper (SSH_ASKPASS); without one it sends empty passwords, which
// the server counts as failed logins.
//
// So where the user left the tunnel as it comes (no SVN_SSH, no entry of
// their own that reads SVN_SSH), a child gets SVN_SSH set to our tunnel: ssh
// with its error lines kept (LogLevel=ERROR, where -q would drop the very line
// that says why it failed) and, unless someone can answer, BatchMode=yes: no
// question at all, no password sent. A user's own SVN_SSH or tunnel entry is
// theirs and stays, with one exception: a plink or TortoisePlink named in
// SVN_SSH gets -batch wherever it could not ask (plink never can here: its
// console has no window; TortoisePlink asks in windows of its own, except in
// the background).
//
// Single-threaded, like every call into the module.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qp {

enum class TRunKind {
  // The plug-in's own runs, for what the user waits for: ssh may ask through
  // a graphical helper when there is one, else it never asks.
  Attended,
  // Runs nobody answers (the stand-in host's own checkout): ssh never asks
  // (SSH_ASKPASS_REQUIRE=never, BatchMode=yes). Like every run of ours it
  // starts no shared connection (ControlMaster=no, as svn's own tunnel) but
  // uses one that is there.
  Unattended,
  // Work the user did not ask for (listing ahead): as Unattended, and where
  // the system's ssh can share connections, only over a connection ssh
  // already shares: without one it ends at once, before it reaches the
  // server, so such work never costs a login.
  Background,
};

// What decides the tunnel: the user's environment and svn's configuration.
struct TTunnelFacts {
  bool SvnSshSet = false;
  std::string SvnSsh;  // UTF-8
  // svn's [tunnels] entries, name and value, as the configuration files give
  // them (the system's first, the user's after: a later one of a name wins).
  std::vector<std::pair<std::string, std::string>> Tunnels;
  // ssh finds a graphical helper to ask with: SSH_ASKPASS set, and a display
  // (DISPLAY or WAYLAND_DISPLAY) or SSH_ASKPASS_REQUIRE=force.
  bool GraphicalAskpass = false;
  // Whether the system's ssh can share connections (ControlMaster): not the
  // Windows port.
  bool SharesConnections = true;
};

// A variable for the child's environment, UTF-8.
struct TEnvironmentSetting {
  std::string Name, Value;
};

// The variables to set in the environment of a child svn of Kind.
std::vector<TEnvironmentSetting> TunnelSettings(const TTunnelFacts& Facts, TRunKind Kind);

// Whether a background run over Url costs no login: a URL without a tunnel,
// or svn+ssh:// over our own tunnel on a system whose ssh shares connections
// (the run then rides on a shared connection or does nothing). Over any other
// tunnel nothing is run in the background.
bool BackgroundRunReaches(const TTunnelFacts& Facts, std::u16string_view Url);

// svn's [tunnels] entries of one configuration file's text, in file order.
std::vector<std::pair<std::string, std::string>> TunnelEntries(std::string_view ConfigText);

// The facts as this process finds them now: its environment and svn's
// configuration files (POSIX: /etc/subversion/config, then
// $HOME/.subversion/config; Windows: the common and the user's application
// data folders' Subversion\config; the registry's settings are not read).
TTunnelFacts CurrentTunnelFacts();

// An environment's entries ("NAME=VALUE", UTF-8) with Settings applied: the
// entry of a setting's name replaced (a second one of it dropped), the others
// kept in their order, a new one at the end. Names compare as the system
// compares them (Windows: ignoring case).
std::vector<std::string> WithSettings(std::vector<std::string> Entries,
                                      const std::vector<TEnvironmentSetting>& Settings);

// TunnelSettings(CurrentTunnelFacts(), Kind).
std::vector<TEnvironmentSetting> CurrentTunnelSettings(TRunKind Kind);

// This process's environment with CurrentTunnelSettings(Kind) applied: the
// environment of a child svn of Kind (UTF-8 entries; on Windows sorted by
// name, as the system keeps a block).
std::vector<std::string> ChildEnvironment(TRunKind Kind);

// Entries as a Windows environment block: each ended by a zero, one more
// zero at the end (CREATE_UNICODE_ENVIRONMENT).
std::u16string EnvironmentBlock(const std::vector<std::string>& Entries);

}  // namespace qp
