/*
 * Gives a test its own temporary folder with a scenario file and a call log, and names both in
 * environment variables next to a changed PATH. Calls reads the log back into one record per run,
 * and CallLines flattens those records to text. The environment belongs to the whole process, so
 * doubles and scoped variables that overlap must end in reverse order of their making, or an older
 * value is put back too early. The free functions at the end build XML and escaped text.
 */
#include "support/SvnDouble.h"

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "svn-double/Pattern.h"

#if defined(_WIN32)
#include "support/Windows/SvnDoubleEnv.inc"
#define QP_SVN_PROGRAM_NAME "svn.exe"
#else
#include "support/Unix/SvnDoubleEnv.inc"
#define QP_SVN_PROGRAM_NAME "svn"
#endif

namespace qptest {

namespace {

std::atomic<unsigned> gSerial{0};

// Expects a hex digit and checks nothing. Setting bit 0x20 folds capitals to small letters, so 'A'
// and 'a' both give 10.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Undoes the log's escapes (\xHH).
std::string Unescape(std::string_view Text) {
  std::string Out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // Needs both digits to be present; an escape cut off by the end of the text is copied as it
    // stands. "\x41" gives 4 * 16 + 1 = 65, the letter A.
    if (Text[i] == '\\' && i + 3 < Text.size() && Text[i + 1] == 'x') {
      Out.push_back(char(HexValue(Text[i + 2]) * 16 + HexValue(Text[i + 3])));
      i += 3;
    } else {
      Out.push_back(Text[i]);
    }
  }
  return Out;
}

void WriteWhole(const std::string& Path, std::string_view Text) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Text.data(), std::streamsize(Text.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers opening and
  // writing.
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

}  // namespace

TSvnDouble::TSvnDouble() {
  namespace fs = std::filesystem;
  fs::path Base = fs::temp_directory_path();
  for (;;) {
    fs::path Candidate =
        Base / ("qp-svn-double-" + std::to_string(ProcessNumber()) + "-" + std::to_string(gSerial++));
    std::error_code Ec;
    // An existing folder makes this return false with Ec clear, and the loop tries the next serial
    // number. Only a real error leaves Ec set and throws.
    if (fs::create_directory(Candidate, Ec)) {
      FFolder = Candidate.string();
      break;
    }
    if (Ec) throw std::runtime_error("cannot make a folder for the svn double");
  }
  FScenario = PathIn("scenario.txt");
  FLog = PathIn("calls.log");
  WriteWhole(FScenario, "");
  WriteWhole(FLog, "");

  // The old values must be read before WithSvn, which builds the new PATH from FOldPath.
  FHadPath = GetVariable("PATH", FOldPath);
  FHadScenario = GetVariable("QP_SVN_DOUBLE_SCENARIO", FOldScenario);
  FHadLog = GetVariable("QP_SVN_DOUBLE_LOG", FOldLog);
  WithSvn();
  SetVariable("QP_SVN_DOUBLE_SCENARIO", FScenario);
  SetVariable("QP_SVN_DOUBLE_LOG", FLog);
}

TSvnDouble::~TSvnDouble() {
  RestoreVariable("PATH", FHadPath, FOldPath);
  RestoreVariable("QP_SVN_DOUBLE_SCENARIO", FHadScenario, FOldScenario);
  RestoreVariable("QP_SVN_DOUBLE_LOG", FHadLog, FOldLog);
  std::error_code Ec;
  // The Ec form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(FFolder, Ec);
}

void TSvnDouble::Scenario(std::string_view Text) { WriteWhole(FScenario, Text); }

void TSvnDouble::WithoutSvn() {
  std::error_code Ec;
  std::filesystem::create_directories(PathIn("no-svn"), Ec);
  // PATH becomes this one empty folder, so an installed svn is not found through it either.
  SetVariable("PATH", PathIn("no-svn"));
}

TScopedVariable::TScopedVariable(const char* Name, const char* Value) : FName(Name) {
  FHad = GetVariable(Name, FOld);
  // A null Value takes the same route as the destructor does for a variable that did not exist
  // before.
  RestoreVariable(Name, Value != nullptr, Value ? Value : "");
}

TScopedVariable::~TScopedVariable() { RestoreVariable(FName, FHad, FOld); }

void TSvnDouble::WithBrokenSvn() {
  std::error_code Ec;
  const std::filesystem::path Folder = PathIn("broken-svn");
  std::filesystem::create_directories(Folder, Ec);
  const std::filesystem::path Program = Folder / QP_SVN_PROGRAM_NAME;
  WriteWhole(Program.string(), "not a program\n");
  // Without execute permission a POSIX path search would pass over the file, and the test would
  // see a missing program instead of one that fails to start.
  std::filesystem::permissions(Program, std::filesystem::perms::owner_all, Ec);
  SetVariable("PATH", Folder.string());
}

// Starts from the saved PATH, not the current one, so it undoes WithoutSvn and WithBrokenSvn and
// repeated calls do not lengthen the list. The program folder comes first, ahead of any installed
// svn.
void TSvnDouble::WithSvn() { SetVariable("PATH", ProgramFolder() + kPathListSeparator + FOldPath); }

void TSvnDouble::ClearCalls() { WriteWhole(FLog, ""); }

std::string TSvnDouble::PathIn(std::string_view Name) const {
  return (std::filesystem::path(FFolder) / std::string(Name)).string();
}

std::vector<TSvnCall> TSvnDouble::Calls() const {
  std::vector<TSvnCall> Calls;
  std::ifstream In(FLog, std::ios::binary);
  for (std::string Line; std::getline(In, Line);) {
    std::size_t Blank = Line.find(' ');
    std::string Key = Line.substr(0, Blank);
    // A line without a blank is all key, with an empty value.
    std::string Value = Blank == std::string::npos ? std::string() : Unescape(std::string_view(Line).substr(Blank + 1));
    if (Key == "run") {
      Calls.emplace_back();
      Calls.back().Pid = std::strtoul(Value.c_str(), nullptr, 10);
    } else if (Calls.empty()) {
      // Lines before the first "run" belong to no call and are dropped.
      continue;
    } else if (Key == "cwd") {
      Calls.back().Folder = Value;
    } else if (Key == "cmdline") {
      Calls.back().CommandLine = Value;
    } else if (Key == "arg") {
      Calls.back().Args.push_back(Value);
    } else if (Key == "stdin") {
      // Set even for an empty value, which tells empty input from no input line at all. Several
      // stdin lines are joined in log order.
      Calls.back().ReadInput = true;
      Calls.back().Input += Value;
    }
  }
  return Calls;
}

std::vector<std::string> TSvnDouble::CallLines() const {
  std::vector<std::string> Lines;
  for (const TSvnCall& Call : Calls()) {
    std::string Line;
    // Arguments are joined without quoting, so one that holds a blank looks like two here; Args in
    // Calls keeps them apart.
    for (const auto& Arg : Call.Args) Line += (Line.empty() ? "" : " ") + Arg;
    Lines.push_back(Line);
  }
  return Lines;
}

std::string TSvnDouble::Pattern(std::uint64_t Offset, std::size_t Length) {
  std::string Out(Length, '\0');
  svndouble::FillPattern(Offset, Out.data(), Length);
  return Out;
}

namespace {

std::string XmlEscaped(std::string_view Text) {
  std::string Out;
  for (char c : Text) {
    if (c == '&') Out += "&amp;";
    else if (c == '<') Out += "&lt;";
    else if (c == '>') Out += "&gt;";
    else if (c == '"') Out += "&quot;";
    else Out.push_back(c);
  }
  return Out;
}

}  // namespace

std::string XmlListing(const std::vector<TXmlList>& Lists) {
  std::string X = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lists>\n";
  for (const TXmlList& L : Lists) {
    X += "<list\n   path=\"" + XmlEscaped(L.Path) + "\">\n";
    for (const TXmlEntry& E : L.Entries) {
      X += std::string("<entry\n   kind=\"") + (E.Directory ? "dir" : "file") + "\">\n";
      X += "<name>" + XmlEscaped(E.Name) + "</name>\n";
      if (!E.Directory) X += "<size>" + std::to_string(E.Size) + "</size>\n";
      X += "<commit\n   revision=\"" + std::to_string(E.Revision) + "\">\n";
      if (!E.Author.empty()) X += "<author>" + XmlEscaped(E.Author) + "</author>\n";
      // Date goes in unescaped, here and in the lock below, so it must hold no XML special
      // characters.
      if (!E.Date.empty()) X += "<date>" + E.Date + "</date>\n";
      X += "</commit>\n";
      if (!E.LockOwner.empty())
        X += "<lock>\n<token>opaquelocktoken:0</token>\n<owner>" + XmlEscaped(E.LockOwner) +
             "</owner>\n<created>" + E.Date + "</created>\n</lock>\n";
      X += "</entry>\n";
    }
    X += "</list>\n";
  }
  return X + "</lists>\n";
}

std::string XmlInfo(const std::string& Kind, const std::string& Url) {
  // The same URL serves as the entry's address and as the repository root.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<info>\n<entry\n   kind=\"" + Kind +
         "\"\n   path=\".\"\n   revision=\"7\">\n<url>" + XmlEscaped(Url) +
         "</url>\n<repository>\n<root>" + XmlEscaped(Url) + "</root>\n</repository>\n</entry>\n</info>\n";
}

std::string ScenarioText(std::string_view Bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string Out;
  for (char c : Bytes) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and index outside kHex. 0xE9 gives
    // 14 and 9, written as \xE9.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') Out += "\\\\";
    else if (c == '\n') Out += "\\n";
    else if (u >= 0x20 && u < 0x7F) Out.push_back(c);
    else {
      Out += "\\x";
      Out.push_back(kHex[u >> 4]);
      Out.push_back(kHex[u & 15]);
    }
  }
  return Out;
}

}  // namespace qptest
