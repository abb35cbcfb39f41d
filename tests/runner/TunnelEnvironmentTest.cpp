// What a child svn's environment tells the ssh of its tunnel: our tunnel only
// where the user left svn's as it comes, a question only where someone can
// answer, and a user's own SVN_SSH or tunnel kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/CodePage.h"
#include "runner/TunnelEnvironment.h"

namespace qp {
namespace {

constexpr const char* kNotSet = nullptr;

// What the settings hold for a name, or kNotSet.
const char* Setting(const std::vector<TEnvironmentSetting>& Settings, const std::string& Name) {
  for (const TEnvironmentSetting& S : Settings)
    if (S.Name == Name) return S.Value.c_str();
  return kNotSet;
}

void ExpectSetting(const std::vector<TEnvironmentSetting>& Settings, const char* Name, const char* Value) {
  const char* Got = Setting(Settings, Name);
  if (!Value) {
    EXPECT_EQ(Got, kNotSet) << Name << " = " << Got;
  } else {
    ASSERT_NE(Got, kNotSet) << Name;
    EXPECT_STREQ(Got, Value) << Name;
  }
}

TTunnelFacts Facts(const char* SvnSsh, std::vector<std::pair<std::string, std::string>> Tunnels,
                   bool Askpass = false) {
  TTunnelFacts F;
  F.SvnSshSet = SvnSsh != nullptr;
  F.SvnSsh = SvnSsh ? SvnSsh : "";
  F.Tunnels = std::move(Tunnels);
  F.GraphicalAskpass = Askpass;
  return F;
}

constexpr const char* kAttendedNoAsk = "ssh -o LogLevel=ERROR -o ControlMaster=no -o BatchMode=yes --";
constexpr const char* kAttendedAsk = "ssh -o LogLevel=ERROR -o ControlMaster=no --";
constexpr const char* kUnattended = kAttendedNoAsk;
constexpr const char* kBackground =
    "ssh -o LogLevel=ERROR -o ControlMaster=no -o BatchMode=yes -o ProxyCommand=false --";

TEST(TunnelEnvironment, OurTunnelOnlyWhereTheUserLeftSvnsAsItComes) {
  const struct {
    const char* Name;
    TTunnelFacts Facts;
    const char* Attended;
    const char* Unattended;
    const char* Background;
  } Cases[] = {
      {"nothing configured", Facts(kNotSet, {}), kAttendedNoAsk, kUnattended, kBackground},
      {"a graphical askpass: the user's runs may ask", Facts(kNotSet, {}, true), kAttendedAsk, kUnattended,
       kBackground},
      {"svn's own entry written out, other blanks",
       Facts(kNotSet, {{"ssh", " $SVN_SSH  ssh -q\t-o ControlMaster=no --"}}), kAttendedNoAsk, kUnattended,
       kBackground},
      {"an older svn's entry written out", Facts(kNotSet, {{"ssh", "$SVN_SSH ssh -q --"}}), kAttendedNoAsk,
       kUnattended, kBackground},
      {"other tunnels of the user's that do not read SVN_SSH",
       Facts(kNotSet, {{"qp", "ssh -F /etc/qp"}, {"rsh", "$RSH rsh"}}), kAttendedNoAsk, kUnattended, kBackground},
      {"the user's SVN_SSH stays", Facts("ssh -i key", {}), kNotSet, kNotSet, kNotSet},
      {"an SVN_SSH set empty is the user's too", Facts("", {}), kNotSet, kNotSet, kNotSet},
      {"the user's ssh entry stays", Facts(kNotSet, {{"ssh", "ssh -p 2222 --"}}), kNotSet, kNotSet, kNotSet},
      {"one reading SVN_SSH with another fallback", Facts(kNotSet, {{"ssh", "$SVN_SSH ssh -p 2222"}}), kNotSet,
       kNotSet, kNotSet},
      {"another tunnel reading SVN_SSH would change too", Facts(kNotSet, {{"corp", "$SVN_SSH ssh -F corp"}}),
       kNotSet, kNotSet, kNotSet},
      {"the user's file overrides the system's", Facts(kNotSet, {{"ssh", "ssh -p 1"}, {"SSH", "$SVN_SSH ssh -q --"}}),
       kAttendedNoAsk, kUnattended, kBackground},
      {"plink never asks: -batch after the program", Facts("C:\\PuTTY\\plink.exe -P 2222", {}),
       "C:\\PuTTY\\plink.exe -batch -P 2222", "C:\\PuTTY\\plink.exe -batch -P 2222",
       "C:\\PuTTY\\plink.exe -batch -P 2222"},
      {"a quoted TortoisePlink asks in its windows, never in the background",
       Facts("\"C:\\Program Files\\TortoiseSVN\\bin\\TortoisePlink.exe\" -l u", {}), kNotSet,
       "\"C:\\Program Files\\TortoiseSVN\\bin\\TortoisePlink.exe\" -batch -l u",
       "\"C:\\Program Files\\TortoiseSVN\\bin\\TortoisePlink.exe\" -batch -l u"},
      {"a plink that has -batch", Facts("plink -batch", {}), kNotSet, kNotSet, kNotSet},
      {"a blank kept in the word by a backslash", Facts("/opt/my\\ tools/plink", {}), "/opt/my\\ tools/plink -batch",
       "/opt/my\\ tools/plink -batch", "/opt/my\\ tools/plink -batch"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Attended = TunnelSettings(C.Facts, TRunKind::Attended);
    ExpectSetting(Attended, "SVN_SSH", C.Attended);
    ExpectSetting(Attended, "SSH_ASKPASS_REQUIRE", kNotSet);
    const auto Unattended = TunnelSettings(C.Facts, TRunKind::Unattended);
    ExpectSetting(Unattended, "SVN_SSH", C.Unattended);
    ExpectSetting(Unattended, "SSH_ASKPASS_REQUIRE", "never");  // whatever the tunnel
    const auto Background = TunnelSettings(C.Facts, TRunKind::Background);
    ExpectSetting(Background, "SVN_SSH", C.Background);
    ExpectSetting(Background, "SSH_ASKPASS_REQUIRE", "never");
  }
}

TEST(TunnelEnvironment, WithoutSharedConnectionsTheBackgroundRunsAsTheUnattended) {
  TTunnelFacts F = Facts(kNotSet, {});
  F.SharesConnections = false;
  ExpectSetting(TunnelSettings(F, TRunKind::Background), "SVN_SSH", kUnattended);
}

TEST(TunnelEnvironment, BackgroundRunsOnlyWhereTheyCostNoLogin) {
  const TTunnelFacts Ours = Facts(kNotSet, {});
  TTunnelFacts NoSharing = Ours;
  NoSharing.SharesConnections = false;
  const TTunnelFacts Users = Facts("ssh -i key", {});
  const struct {
    const char* Url;
    const TTunnelFacts& F;
    bool Reaches;
  } Cases[] = {
      {"svn://h/r", Users, true},         {"https://h/r", Users, true},      {"file:///r", Users, true},
      {"svn+ssh://h/r", Ours, true},      {"SVN+SSH://h/r", Ours, true},     {"svn+ssh://h/r", NoSharing, false},
      {"svn+ssh://h/r", Users, false},    {"svn+qp://h/r", Ours, false},     {"svn+://h/r", Ours, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(BackgroundRunReaches(C.F, Utf8ToWide(C.Url)), C.Reaches) << C.Url;
}

TEST(TunnelEnvironment, TheTunnelsSectionAsSvnReadsIt) {
  const std::string Config =
      "\xEF\xBB\xBF### ssh = $SVN_SSH ssh -q --\n"
      "[auth]\n"
      "ssh = not a tunnel\n"
      "[Tunnels]\n"
      "ssh = $SVN_SSH ssh\n"
      "   -q --\n"
      "qp: ssh -F /tmp/x\r\n"
      "# a comment\n"
      "\n"
      "  stray indented line\n"
      "[miscellany]\n"
      "global-ignores = *.o\n";
  const std::vector<std::pair<std::string, std::string>> Expected = {{"ssh", "$SVN_SSH ssh -q --"},
                                                                      {"qp", "ssh -F /tmp/x"}};
  EXPECT_EQ(TunnelEntries(Config), Expected);
  EXPECT_TRUE(TunnelEntries("").empty());
  EXPECT_TRUE(TunnelEntries("[tunnels\nssh = x\n").empty());
}

TEST(TunnelEnvironment, SettingsReplaceTheirNameAndKeepTheRest) {
  const std::vector<std::string> Entries = {"PATH=/bin", "SVN_SSH=old", "HOME=/h", "SVN_SSH=again"};
  const std::vector<std::string> Changed =
      WithSettings(Entries, {{"SVN_SSH", "new"}, {"SSH_ASKPASS_REQUIRE", "never"}});
  const std::vector<std::string> Expected = {"PATH=/bin", "SVN_SSH=new", "HOME=/h", "SSH_ASKPASS_REQUIRE=never"};
  EXPECT_EQ(Changed, Expected);
  EXPECT_EQ(WithSettings(Entries, {}), Entries);
}

}  // namespace
}  // namespace qp
