#include "runner/TunnelEnvironment.h"

#include <cstddef>

#include "frame/CodePage.h"
#include "frame/Platform.h"

namespace qp {
namespace {

// Each system's file below provides these: the variable's value (UTF-8),
// answering false when it is not set; the text of a file (empty when it
// cannot be read); svn's configuration files in the order svn reads them;
// whether the system's ssh shares connections; whether the system's
// variable names ignore case.
bool EnvironmentValue(const char* Name, std::string& Value);
std::string FileText(const std::string& Path);
std::vector<std::string> SvnConfigFiles();
bool SshSharesConnections();
bool NamesIgnoreCase();
// This process's environment entries, and their order for a child.
std::vector<std::string> CurrentEntries();
void SortForChild(std::vector<std::string>& Entries);

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "runner/Windows/TunnelEnvironment.inc"
#else
#include "runner/Unix/TunnelEnvironment.inc"
#endif

namespace qp {
namespace {

// svn's own "ssh" entry when the configuration names none, and the one that
// older configuration files wrote out.
constexpr std::string_view kDefaultSshTunnel = "$SVN_SSH ssh -q -o ControlMaster=no --";
constexpr std::string_view kOlderDefaultSshTunnel = "$SVN_SSH ssh -q --";
constexpr std::string_view kSvnSshReference = "$SVN_SSH";

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r'; }

char Lower(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

std::string Lowered(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out) C = Lower(C);
  return Out;
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Runs of blanks as one space, none at either end: svn splits the tunnel's
// command at blanks, so two spellings that differ only there are one command.
std::string Collapsed(std::string_view Text) {
  std::string Out;
  for (char C : Trimmed(Text)) {
    if (IsBlank(C)) {
      if (Out.back() != ' ') Out += ' ';
    } else {
      Out += C;
    }
  }
  return Out;
}

// The value an entry of that name has in the end: the last one given.
std::vector<std::pair<std::string, std::string>> Effective(
    const std::vector<std::pair<std::string, std::string>>& Entries) {
  std::vector<std::pair<std::string, std::string>> Last;
  for (const auto& Entry : Entries) {
    const std::string Name = Lowered(Entry.first);
    bool Replaced = false;
    for (auto& Known : Last)
      if (Known.first == Name) {
        Known.second = Entry.second;
        Replaced = true;
      }
    if (!Replaced) Last.emplace_back(Name, Entry.second);
  }
  return Last;
}

bool ReadsSvnSsh(const std::string& Value) {
  return Value.compare(0, kSvnSshReference.size(), kSvnSshReference) == 0 &&
         (Value.size() == kSvnSshReference.size() || Value[kSvnSshReference.size()] == ' ');
}

// The user left svn's tunnel as it comes: SVN_SSH is not set, the "ssh"
// entry is svn's own, and no entry of theirs reads SVN_SSH (setting it would
// change their tunnel too).
bool TunnelAsItComes(const TTunnelFacts& Facts) {
  if (Facts.SvnSshSet) return false;
  for (const auto& Entry : Effective(Facts.Tunnels)) {
    const std::string Value = Collapsed(Entry.second);
    const bool Default = Value == kDefaultSshTunnel || Value == kOlderDefaultSshTunnel;
    if ((Entry.first == "ssh" || ReadsSvnSsh(Value)) && !Default) return false;
  }
  return true;
}

// Where the first word of a tunnel's command ends, read as svn reads it
// (blanks part words; a word may be quoted with " or '; a backslash keeps a
// blank or a quote in the word).
std::size_t FirstWordEnd(std::string_view Command, std::size_t& Begin) {
  std::size_t At = 0;
  while (At < Command.size() && (Command[At] == ' ' || Command[At] == '\t')) ++At;
  Begin = At;
  const char Quote = At < Command.size() && (Command[At] == '"' || Command[At] == '\'') ? Command[At] : 0;
  if (Quote) ++At;
  for (; At < Command.size(); ++At) {
    const char C = Command[At];
    const char Next = At + 1 < Command.size() ? Command[At + 1] : 0;
    if (C == '\\' && (Next == ' ' || Next == '\t' || Next == '"' || Next == '\'')) {
      ++At;
      continue;
    }
    if (Quote ? C == Quote : (C == ' ' || C == '\t')) return Quote ? At + 1 : At;
  }
  return At;
}

// The program a tunnel's command starts, by its file name without folder,
// quotes or ".exe", in lower case: "plink" for C:\PuTTY\plink.exe.
std::string ProgramName(std::string_view Command) {
  std::size_t Begin = 0;
  const std::size_t End = FirstWordEnd(Command, Begin);
  std::string Word;  // quotes and escapes dropped; either separator ends a folder
  for (std::size_t I = Begin; I < End; ++I) {
    const char C = Command[I];
    if (C == '\\' || C == '/') {
      Word += '/';
    } else if (C != '"' && C != '\'') {
      Word += C;
    }
  }
  const std::size_t Slash = Word.find_last_of('/');
  std::string Name = Lowered(Slash == std::string::npos ? Word : Word.substr(Slash + 1));
  if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".exe") == 0) Name.resize(Name.size() - 4);
  return Name;
}

bool HasWord(const std::string& Command, std::string_view Word) {
  const std::string Spaced = " " + Collapsed(Command) + " ";
  return Spaced.find(" " + std::string(Word) + " ") != std::string::npos;
}

// The user's plink or TortoisePlink command with -batch after the program,
// where it could not ask: empty when nothing is to change.
std::string PlinkWithoutQuestions(const TTunnelFacts& Facts, TRunKind Kind) {
  if (!Facts.SvnSshSet || HasWord(Facts.SvnSsh, "-batch")) return {};
  const std::string Program = ProgramName(Facts.SvnSsh);
  const bool CannotAsk = Program == "plink" || (Program == "tortoiseplink" && Kind != TRunKind::Attended);
  if (!CannotAsk) return {};
  std::size_t Begin = 0;
  const std::size_t End = FirstWordEnd(Facts.SvnSsh, Begin);
  return Facts.SvnSsh.substr(0, End) + " -batch" + Facts.SvnSsh.substr(End);
}

// Our tunnel for a child of Kind (see the header): svn's own, with ssh's
// error lines kept and its questions where nobody answers left out.
std::string OurTunnel(const TTunnelFacts& Facts, TRunKind Kind) {
  // As in svn's own: a run never becomes a shared connection's master (svn
  // would wait for it, or end it with the run), but uses one that is there.
  std::string Command = "ssh -o LogLevel=ERROR -o ControlMaster=no";
  if (Kind != TRunKind::Attended || !Facts.GraphicalAskpass) Command += " -o BatchMode=yes";
  // ssh tries a shared connection before it connects; with none, a proxy
  // command that fails at once ends it before anything reaches the server.
  if (Kind == TRunKind::Background && Facts.SharesConnections) Command += " -o ProxyCommand=false";
  return Command + " --";
}

}  // namespace

std::vector<TEnvironmentSetting> TunnelSettings(const TTunnelFacts& Facts, TRunKind Kind) {
  std::vector<TEnvironmentSetting> Settings;
  // ssh's graphical helper is a question too: never in a run nobody answers,
  // whatever the tunnel.
  if (Kind != TRunKind::Attended) Settings.push_back({"SSH_ASKPASS_REQUIRE", "never"});
  if (TunnelAsItComes(Facts)) {
    Settings.push_back({"SVN_SSH", OurTunnel(Facts, Kind)});
  } else {
    std::string Plink = PlinkWithoutQuestions(Facts, Kind);
    if (!Plink.empty()) Settings.push_back({"SVN_SSH", std::move(Plink)});
  }
  return Settings;
}

bool BackgroundRunReaches(const TTunnelFacts& Facts, std::u16string_view Url) {
  const std::size_t Colon = Url.find(u"://");
  if (Colon == std::u16string_view::npos) return true;
  std::string Scheme;
  for (char16_t C : Url.substr(0, Colon)) Scheme += C < 0x80 ? Lower(char(C)) : '?';
  if (Scheme.compare(0, 4, "svn+") != 0) return true;
  return Scheme == "svn+ssh" && Facts.SharesConnections && TunnelAsItComes(Facts);
}

std::vector<std::pair<std::string, std::string>> TunnelEntries(std::string_view ConfigText) {
  std::vector<std::pair<std::string, std::string>> Entries;
  if (ConfigText.substr(0, 3) == "\xEF\xBB\xBF") ConfigText.remove_prefix(3);
  bool InTunnels = false;
  bool Continues = false;  // the line before was an entry of [tunnels]: an indented line goes on with it
  while (!ConfigText.empty()) {
    const std::size_t End = ConfigText.find('\n');
    std::string_view Line = ConfigText.substr(0, End);
    ConfigText.remove_prefix(End == std::string_view::npos ? ConfigText.size() : End + 1);
    if (Trimmed(Line).empty() || Line.front() == '#') {
      Continues = Continues && !Trimmed(Line).empty();
      continue;
    }
    if (IsBlank(Line.front())) {
      if (Continues) Entries.back().second += " " + std::string(Trimmed(Line));
      continue;
    }
    Continues = false;
    if (Line.front() == '[') {
      const std::size_t Close = Line.find(']');
      InTunnels = Close != std::string_view::npos && Lowered(Trimmed(Line.substr(1, Close - 1))) == "tunnels";
      continue;
    }
    const std::size_t Mark = Line.find_first_of(":=");
    if (!InTunnels || Mark == std::string_view::npos) continue;
    Entries.emplace_back(Lowered(Trimmed(Line.substr(0, Mark))), std::string(Trimmed(Line.substr(Mark + 1))));
    Continues = true;
  }
  return Entries;
}

TTunnelFacts CurrentTunnelFacts() {
  TTunnelFacts Facts;
  Facts.SvnSshSet = EnvironmentValue("SVN_SSH", Facts.SvnSsh);
  std::string Helper, Display, Require;
  const bool Shown = (EnvironmentValue("DISPLAY", Display) && !Display.empty()) ||
                     (EnvironmentValue("WAYLAND_DISPLAY", Display) && !Display.empty());
  const bool Forced = EnvironmentValue("SSH_ASKPASS_REQUIRE", Require) && Lowered(Require) == "force";
  const bool Never = Lowered(Require) == "never";
  Facts.GraphicalAskpass = EnvironmentValue("SSH_ASKPASS", Helper) && !Helper.empty() && (Shown || Forced) && !Never;
  for (const std::string& File : SvnConfigFiles())
    for (auto& Entry : TunnelEntries(FileText(File))) Facts.Tunnels.push_back(std::move(Entry));
  Facts.SharesConnections = SshSharesConnections();
  return Facts;
}

std::vector<std::string> WithSettings(std::vector<std::string> Entries,
                                      const std::vector<TEnvironmentSetting>& Settings) {
  const auto NameOf = [](std::string_view Entry) {
    // Windows keeps per-drive folders as "=C:=C:\..."; their name begins with the "=".
    const std::size_t Equals = Entry.find('=', Entry.empty() ? 0 : 1);
    std::string Name(Entry.substr(0, Equals));
    return NamesIgnoreCase() ? Lowered(Name) : Name;
  };
  for (const TEnvironmentSetting& Setting : Settings) {
    const std::string Wanted = NamesIgnoreCase() ? Lowered(Setting.Name) : Setting.Name;
    std::string Entry = Setting.Name + "=" + Setting.Value;
    bool Replaced = false;
    for (std::string& Known : Entries)
      if (NameOf(Known) == Wanted) {
        Known = Replaced ? std::string() : Entry;
        Replaced = true;
      }
    if (!Replaced) Entries.push_back(std::move(Entry));
  }
  std::vector<std::string> Kept;
  for (std::string& Entry : Entries)
    if (!Entry.empty()) Kept.push_back(std::move(Entry));
  return Kept;
}

std::vector<TEnvironmentSetting> CurrentTunnelSettings(TRunKind Kind) {
  return TunnelSettings(CurrentTunnelFacts(), Kind);
}

}  // namespace qp

namespace qp {

std::vector<std::string> ChildEnvironment(TRunKind Kind) {
  std::vector<std::string> Entries = WithSettings(CurrentEntries(), CurrentTunnelSettings(Kind));
  SortForChild(Entries);
  return Entries;
}

std::u16string EnvironmentBlock(const std::vector<std::string>& Entries) {
  std::u16string Block;
  for (const std::string& Entry : Entries) {
    Block += Utf8ToWide(Entry);
    Block += u'\0';
  }
  Block += u'\0';
  return Block;
}

}  // namespace qp
