// A stand-in for the `svn` client in tests. It records how it was called
// (working folder, arguments) to the log named by QP_SVN_DOUBLE_LOG, then
// plays the case of the scenario file named by QP_SVN_DOUBLE_SCENARIO that
// matches its arguments. README.md describes the scenario language.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DoubleOs.h"
#include "Pattern.h"

namespace svndouble {

namespace {

constexpr int kBadScenario = 98;
constexpr int kNoCase = 99;

struct TStep {
  std::string Verb;
  std::string Text;             // the rest of the line, escapes undone
  std::uint64_t Count = 0;      // the number that some verbs take first
  std::vector<TStep> Body;      // "repeat"
};

struct TCase {
  std::vector<std::string> Words;  // "*" matches any one argument
  std::vector<TStep> Steps;
  bool Target = false;             // a "target" case: played by each-target for one argument
};

std::string gLogPath;
// The call's arguments and the scenario's cases, for each-target.
std::vector<std::string> gArgs;
std::vector<TCase> gCases;

// Bytes for the log: printable ASCII as it is, everything else \xHH, so each
// record stays on its line and holds the exact bytes.
std::string Escape(const std::string& Bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string Out;
  for (unsigned char c : Bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      Out.push_back(char(c));
    } else {
      Out += "\\x";
      Out.push_back(kHex[c >> 4]);
      Out.push_back(kHex[c & 15]);
    }
  }
  return Out;
}

void Log(const std::string& Record) {
  if (gLogPath.empty()) return;
  if (std::FILE* F = std::fopen(gLogPath.c_str(), "ab")) {
    std::fwrite(Record.data(), 1, Record.size(), F);
    std::fclose(F);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// \n \r \t \0 \\ \s (blank) \xHH; any other backslash stays as it is.
std::string Unescape(const std::string& Text) {
  std::string Out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c != '\\' || i + 1 == Text.size()) {
      Out.push_back(c);
      continue;
    }
    char e = Text[++i];
    switch (e) {
      case 'n': Out.push_back('\n'); break;
      case 'r': Out.push_back('\r'); break;
      case 't': Out.push_back('\t'); break;
      case '0': Out.push_back('\0'); break;
      case 's': Out.push_back(' '); break;
      case '\\': Out.push_back('\\'); break;
      case 'x':
        if (i + 2 < Text.size() && HexValue(Text[i + 1]) >= 0 && HexValue(Text[i + 2]) >= 0) {
          Out.push_back(char(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2])));
          i += 2;
          break;
        }
        [[fallthrough]];
      default:
        Out.push_back('\\');
        Out.push_back(e);
    }
  }
  return Out;
}

bool ParseCount(const std::string& Word, std::uint64_t& Value) {
  if (Word.empty()) return false;
  char* End = nullptr;
  errno = 0;
  unsigned long long V = std::strtoull(Word.c_str(), &End, 10);
  if (errno != 0 || *End != '\0') return false;
  Value = V;
  return true;
}

std::vector<std::string> SplitBlanks(const std::string& Line) {
  std::vector<std::string> Words;
  std::istringstream In(Line);
  for (std::string W; In >> W;) Words.push_back(Unescape(W));
  return Words;
}

bool TakesCount(const std::string& Verb) {
  return Verb == "out-repeat" || Verb == "err-repeat" || Verb == "out-pattern" || Verb == "err-pattern" ||
         Verb == "sleep" || Verb == "exit" || Verb == "signal" || Verb == "holder" || Verb == "flood" ||
         Verb == "repeat" || Verb == "each-target";
}

bool KnownVerb(const std::string& Verb) {
  static const char* const kPlain[] = {"out",      "err",      "out-file",  "err-file",  "read-stdin", "read-line",
                                       "close-in", "close-out", "close-err", "crash",     "hang",       "end",
                                       "mark", "handle-valid", "env"};
  for (const char* V : kPlain)
    if (Verb == V) return true;
  return TakesCount(Verb);
}

// Reads the scenario: "when" lines begin cases, the lines after them are
// steps, "repeat N" ... "end" nests. Returns false with a message on a line
// it does not understand.
bool ParseScenario(std::istream& In, std::vector<TCase>& Cases, std::string& Error) {
  std::vector<std::vector<TStep>*> Open;
  int LineNo = 0;
  for (std::string Line; std::getline(In, Line);) {
    ++LineNo;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::size_t First = Line.find_first_not_of(" \t");
    if (First == std::string::npos || Line[First] == '#') continue;
    std::size_t VerbEnd = Line.find_first_of(" \t", First);
    std::string Verb = Line.substr(First, VerbEnd == std::string::npos ? std::string::npos : VerbEnd - First);
    // The text is everything after the one blank that follows the verb.
    std::string Rest = VerbEnd == std::string::npos ? std::string() : Line.substr(VerbEnd + 1);
    if (Verb == "when" || Verb == "target") {
      Cases.push_back(TCase{SplitBlanks(Rest), {}, Verb == "target"});
      Open.assign(1, &Cases.back().Steps);
      continue;
    }
    if (Open.empty()) {
      Error = "line " + std::to_string(LineNo) + ": a step before the first 'when'";
      return false;
    }
    if (!KnownVerb(Verb)) {
      Error = "line " + std::to_string(LineNo) + ": unknown step '" + Verb + "'";
      return false;
    }
    if (Verb == "end") {
      if (Open.size() < 2) {
        Error = "line " + std::to_string(LineNo) + ": 'end' without 'repeat'";
        return false;
      }
      Open.pop_back();
      continue;
    }
    TStep Step;
    Step.Verb = Verb;
    if (TakesCount(Verb)) {
      std::size_t Blank = Rest.find(' ');
      std::string Number = Rest.substr(0, Blank);
      if (!ParseCount(Number, Step.Count)) {
        Error = "line " + std::to_string(LineNo) + ": '" + Verb + "' needs a number";
        return false;
      }
      Rest = Blank == std::string::npos ? std::string() : Rest.substr(Blank + 1);
    }
    Step.Text = Verb == "out-file" || Verb == "err-file" || Verb == "mark" ? Rest : Unescape(Rest);
    if (Verb == "handle-valid" && (Step.Text.empty() || Step.Text.find_first_not_of("0123456789abcdefABCDEF") !=
                                                            std::string::npos)) {
      Error = "line " + std::to_string(LineNo) + ": 'handle-valid' needs a hexadecimal number";
      return false;
    }
    Open.back()->push_back(std::move(Step));
    if (Verb == "repeat") Open.push_back(&Open.back()->back().Body);
  }
  if (Open.size() > 1) {
    Error = "a 'repeat' without its 'end'";
    return false;
  }
  return true;
}

bool Matches(const TCase& Case, const std::vector<std::string>& Args) {
  if (Args.size() < Case.Words.size()) return false;
  for (std::size_t i = 0; i < Case.Words.size(); ++i)
    if (Case.Words[i] != "*" && Case.Words[i] != Args[i]) return false;
  return true;
}

// Writes Text Count times, in blocks of about 1 MB, so that gigabytes cost
// little more than the writes.
bool WriteRepeated(int Stream, const std::string& Text, std::uint64_t Count) {
  if (Text.empty() || Count == 0) return true;
  std::uint64_t PerBlock = std::max<std::uint64_t>(1, (1u << 20) / Text.size());
  std::string Block;
  for (std::uint64_t i = 0; i < std::min(PerBlock, Count); ++i) Block += Text;
  while (Count > 0) {
    std::uint64_t Now = std::min(PerBlock, Count);
    if (!WriteAll(Stream, Block.data(), std::size_t(Now * Text.size()))) return false;
    Count -= Now;
  }
  return true;
}

bool WritePattern(int Stream, std::uint64_t Length) {
  std::vector<char> Block(1u << 16);
  for (std::uint64_t Done = 0; Done < Length;) {
    std::size_t Now = std::size_t(std::min<std::uint64_t>(Block.size(), Length - Done));
    FillPattern(Done, Block.data(), Now);
    if (!WriteAll(Stream, Block.data(), Now)) return false;
    Done += Now;
  }
  return true;
}

bool WriteFromFile(int Stream, const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  std::vector<char> Block(1u << 16);
  while (In) {
    In.read(Block.data(), std::streamsize(Block.size()));
    if (In.gcount() > 0 && !WriteAll(Stream, Block.data(), std::size_t(In.gcount()))) return false;
  }
  return true;
}

// An empty file at Path, so a test can wait for the step that follows it.
bool LeaveMark(const std::string& Path) { return bool(std::ofstream(Path, std::ios::binary)); }

void ReadStdin(bool LineOnly) {
  std::string Got;
  char c[4096];
  for (;;) {
    std::size_t n = ReadSome(c, LineOnly ? 1 : sizeof c);
    if (n == 0) break;
    Got.append(c, n);
    if (LineOnly && c[0] == '\n') break;
  }
  Log("stdin " + Escape(Got) + "\n");
}

// Plays the steps; returns the exit code, or -1 to go on with the next step
// list (the case's end gives 0).
int Play(const std::vector<TStep>& Steps);

// Plays, for each argument from position First on (0: the first after the
// program word), the first target case whose one word is that argument (or
// "*"); an argument that no target case names is passed over.
int PlayEachTarget(std::size_t First) {
  for (std::size_t i = First; i < gArgs.size(); ++i) {
    for (const TCase& Case : gCases) {
      if (!Case.Target || Case.Words.size() != 1 || (Case.Words[0] != "*" && Case.Words[0] != gArgs[i])) continue;
      int Code = Play(Case.Steps);
      if (Code >= 0) return Code;
      break;
    }
  }
  return -1;
}

int Play(const std::vector<TStep>& Steps) {
  for (const TStep& S : Steps) {
    const std::string& V = S.Verb;
    int Stream = V.compare(0, 3, "err") == 0 ? 2 : 1;
    if (V == "out" || V == "err") {
      WriteAll(Stream, S.Text.data(), S.Text.size());
    } else if (V == "out-file" || V == "err-file") {
      if (!WriteFromFile(Stream, S.Text)) return kBadScenario;
    } else if (V == "out-repeat" || V == "err-repeat") {
      WriteRepeated(Stream, S.Text, S.Count);
    } else if (V == "out-pattern" || V == "err-pattern") {
      WritePattern(Stream, S.Count);
    } else if (V == "mark") {
      if (!LeaveMark(S.Text)) return kBadScenario;
    } else if (V == "env") {
      const char* Value = std::getenv(S.Text.c_str());
      const std::string Line = (Value ? std::string(Value) : std::string("(unset)")) + "\n";
      WriteAll(1, Line.data(), Line.size());
    } else if (V == "read-stdin" || V == "read-line") {
      ReadStdin(V == "read-line");
    } else if (V == "close-in") {
      CloseStream(0);
    } else if (V == "close-out") {
      CloseStream(1);
    } else if (V == "close-err") {
      CloseStream(2);
    } else if (V == "sleep") {
      SleepMs((unsigned long)S.Count);
    } else if (V == "exit") {
      return int(S.Count);
    } else if (V == "signal") {
      DieBySignal(int(S.Count));
    } else if (V == "crash") {
      Crash();
    } else if (V == "hang") {
      Hang();
    } else if (V == "handle-valid") {
      const bool Valid = HandleValid(std::strtoull(S.Text.c_str(), nullptr, 16));
      WriteAll(1, Valid ? "valid\n" : "invalid\n", Valid ? 6 : 8);
    } else if (V == "holder" || V == "flood") {
      StartHolder((unsigned long)S.Count, V == "flood");
    } else if (V == "each-target") {
      int Code = PlayEachTarget(std::size_t(S.Count));
      if (Code >= 0) return Code;
    } else if (V == "repeat") {
      for (std::uint64_t i = 0; i < S.Count; ++i) {
        int Code = Play(S.Body);
        if (Code >= 0) return Code;
      }
    }
  }
  return -1;
}

int Main(int argc, char** argv) {
  if (IsHolderCall(argc, argv)) HolderMain(argc, argv);
  const char* LogPath = std::getenv("QP_SVN_DOUBLE_LOG");
  gLogPath = LogPath ? LogPath : "";
  gArgs = Arguments(argc, argv);
  const std::vector<std::string>& Args = gArgs;

  // One record per call, written at once, before anything can go wrong.
  std::string Record = "run " + std::to_string(ProcessId()) + "\ncwd " + Escape(CurrentFolder()) + "\n";
  std::string Raw = RawCommandLine();
  if (!Raw.empty()) Record += "cmdline " + Escape(Raw) + "\n";
  for (const std::string& A : Args) Record += "arg " + Escape(A) + "\n";
  Record += "end\n";
  Log(Record);

  const char* ScenarioPath = std::getenv("QP_SVN_DOUBLE_SCENARIO");
  if (!ScenarioPath || !*ScenarioPath) return 0;
  std::ifstream In(ScenarioPath, std::ios::binary);
  std::vector<TCase>& Cases = gCases;
  std::string Error = "cannot open the scenario";
  if (!In || !ParseScenario(In, Cases, Error)) {
    Error = "svn double: " + Error + "\n";
    WriteAll(2, Error.data(), Error.size());
    return kBadScenario;
  }
  for (const TCase& Case : Cases) {
    if (Case.Target || !Matches(Case, Args)) continue;
    int Code = Play(Case.Steps);
    return Code >= 0 ? Code : 0;
  }
  static const char kMessage[] = "svn double: no case of the scenario matches\n";
  WriteAll(2, kMessage, sizeof kMessage - 1);
  return kNoCase;
}

}  // namespace

}  // namespace svndouble

#if defined(_WIN32)
// The arguments are taken from the runtime's wide parse (DoubleOs.inc).
int wmain(int argc, wchar_t**) { return svndouble::Main(argc, nullptr); }
#else
int main(int argc, char** argv) { return svndouble::Main(argc, argv); }
#endif
