// Prompt lines on Windows as the command interpreter (cmd.exe /c LINE) reads
// them before svn.exe splits them, and names svn.exe reads in the ANSI code
// page. The interpreter is modelled here; tests/promptlines runs the real one
// under Wine with the real client.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/PromptLine.h"
#include "frame/CodePage.h"
#include "runner/CommandLine.h"

// After the module's headers, which define some of the names it defines as macros.
#include <windows.h>

namespace {

namespace fs = std::filesystem;

std::u16string Upper(std::u16string Text) {
  for (char16_t& c : Text) c = char16_t(std::towupper(wint_t(c)));
  return Text;
}

// The variables the interpreter could replace: this process's environment,
// its dynamic ones and the names that the table's names hold between two "%".
std::set<std::u16string> Variables(const std::vector<std::u16string>& Names) {
  std::set<std::u16string> Out = {u"CD",       u"DATE",          u"TIME",      u"RANDOM",      u"ERRORLEVEL",
                                  u"CMDCMDLINE", u"CMDEXTVERSION", u"__CD__",    u"__APPDIR__",  u"=C:",
                                  u"=EXITCODE",  u"=EXITCODEASCII", u"HIGHESTNUMANODENUMBER"};
  if (LPWCH Block = ::GetEnvironmentStringsW()) {
    for (LPWCH Entry = Block; *Entry; Entry += wcslen(Entry) + 1) {
      std::u16string Line(reinterpret_cast<const char16_t*>(Entry));
      const std::size_t Equals = Line.find(u'=', 1);
      Out.insert(Upper(Line.substr(0, Equals)));
    }
    ::FreeEnvironmentStringsW(Block);
  }
  for (const std::u16string& Name : Names)
    for (std::size_t At = Name.find(u'%'); At != std::u16string::npos;) {
      const std::size_t Next = Name.find(u'%', At + 1);
      if (Next == std::u16string::npos) break;
      if (Next > At + 1) Out.insert(Upper(Name.substr(At + 1, Next - At - 1)));
      At = Next;
    }
  return Out;
}

// What the interpreter would take from Line before it runs it: each text
// between a "%" and the next that names a variable (the name ends at a ":",
// where the forms that edit the value start), and each of & | < > ^ ( )
// outside its own quotes, which toggle at every double quote. Every pair of
// neighbouring "%" is tried, whichever way the scan pairs them.
std::vector<std::u16string> CmdTakes(const std::u16string& Line, const std::set<std::u16string>& Defined) {
  std::vector<std::u16string> Taken;
  for (std::size_t At = Line.find(u'%'); At != std::u16string::npos;) {
    const std::size_t Next = Line.find(u'%', At + 1);
    if (Next == std::u16string::npos) break;
    std::u16string Name = Line.substr(At + 1, Next - At - 1);
    Name = Upper(Name.substr(0, Name.find(u':')));
    if (!Name.empty() && Defined.count(Name)) Taken.push_back(u"%" + Name + u"%");
    At = Next;
  }
  bool Quoted = false;
  for (char16_t c : Line) {
    if (c == u'"') Quoted = !Quoted;
    else if (!Quoted && std::u16string_view(u"&|<>^()").find(c) != std::u16string_view::npos)
      Taken.push_back(std::u16string(1, c));
  }
  return Taken;
}

const std::vector<std::u16string> kNames = {
    u"x %OS% y.txt", u"%PATH%.txt", u"100%.txt",  u"a%%b",        u"%",          u"%%%",       u"%OS%",
    u"%os:~0,3%",    u"%=C:%",      u"%CD%%CD%",  u"back\\%OS%",  u"R&D.txt",    u"a^b.txt",   u"Tom & Jerry.txt",
    u"wow!.txt",     u"(x) %OS%",   u"表 %OS%.txt", u"-%OS%@%",   u"%OS%.txt\\", u"a %OS%b%OS% c",
};

TEST(PromptLineCmd, TheInterpreterTakesNothingAndSvnGetsTheNames) {
  const std::set<std::u16string> Defined = Variables(kNames);
  for (const std::u16string& Name : kNames) {
    SCOPED_TRACE(qp::WideToUtf8(Name));
    for (qp::TNameRule Rule : {qp::TNameRule::PegTarget, qp::TNameRule::LiteralPath}) {
      const std::u16string Path = qp::SvnPathName(Name, Rule);
      const qp::TPromptLine Line = qp::ComposePromptLine(u"svn delete", {Name}, 2147483647, 0, false, Rule);
      EXPECT_EQ(CmdTakes(Line.Text, Defined), std::vector<std::u16string>{}) << qp::WideToUtf8(Line.Text);
      EXPECT_EQ(qp::SplitCommandLine(Line.Text), (std::vector<std::u16string>{u"svn", u"delete", Path}));
    }
  }
  // The model sees what the plain quoted form gave the interpreter.
  EXPECT_EQ(CmdTakes(u"svn delete " + qp::QuoteArgument(u"x %OS% y.txt"), Defined),
            std::vector<std::u16string>{u"%OS%"});
  EXPECT_EQ(CmdTakes(u"svn delete R&D.txt", Defined), std::vector<std::u16string>{u"&"});
}

TEST(PromptLineCmd, EachPercentStandsOutsideTheQuotes) {
  EXPECT_EQ(qp::PromptWord(u"x %OS% y.txt"), u"\"x \"%\"OS\"%\" y.txt\"");
  EXPECT_EQ(qp::PromptWord(u"100%.txt"), u"\"100\"%\".txt\"");
  EXPECT_EQ(qp::PromptWord(u"a%%b"), u"\"a\"%\"\"%\"b\"");
  EXPECT_EQ(qp::PromptWord(u"back\\%OS%"), u"\"back\\\\\"%\"OS\"%\"\"");
  EXPECT_EQ(qp::PromptWord(u"plain.txt"), u"plain.txt");
}

// A scratch folder of this process's own, removed with the value.
struct TScratch {
  fs::path Folder = fs::temp_directory_path() / ("qp-prompt-cmd-" + std::to_string(::GetCurrentProcessId()));
  TScratch() { fs::create_directories(Folder); }
  ~TScratch() {
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
  std::u16string Wide() const { return reinterpret_cast<const char16_t*>(Folder.wstring().c_str()); }
  void Make(const std::u16string& Name) const {
    std::ofstream(Folder / fs::path(reinterpret_cast<const wchar_t*>(Name.c_str()))) << "x";
  }
};

bool FitsAnsi(const std::u16string& Name) {
  BOOL UsedDefault = FALSE;
  return ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWSTR>(Name.c_str()),
                               int(Name.size()), nullptr, 0, nullptr, &UsedDefault) > 0 &&
         !UsedDefault;
}

std::u16string LongPath(const std::u16string& Path) {
  wchar_t Buffer[1024];
  const DWORD n = ::GetLongPathNameW(reinterpret_cast<LPCWSTR>(Path.c_str()), Buffer, 1024);
  return n && n < 1024 ? std::u16string(reinterpret_cast<const char16_t*>(Buffer), n) : u"";
}

// A name the code page holds stays; one it cannot hold (an emoji fits no ANSI
// code page) becomes the entry's short name, which the code page holds and
// which names that entry; an entry that is not there gives nothing.
TEST(PromptLineCmd, NamesTheCodePageCannotHoldBecomeShortNames) {
  if (::GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8: every name fits";
  TScratch Scratch;
  const std::u16string Folder = Scratch.Wide();
  for (const std::u16string Name : {u"plain.txt", u"a b %OS%.txt", u"絵文字😀.txt", u"😀", u"long name 😀 x.text"}) {
    SCOPED_TRACE(qp::WideToUtf8(Name));
    Scratch.Make(Name);
    const std::optional<std::u16string> Read = qp::NameSvnCanRead(Folder, Name);
    ASSERT_TRUE(Read.has_value());
    if (FitsAnsi(Name)) {
      EXPECT_EQ(*Read, Name);
      continue;
    }
    EXPECT_NE(*Read, Name);
    EXPECT_TRUE(FitsAnsi(*Read)) << qp::WideToUtf8(*Read);
    EXPECT_EQ(Read->find_first_of(u"\\/"), std::u16string::npos);
    EXPECT_EQ(LongPath(Folder + u"\\" + *Read), LongPath(Folder + u"\\" + Name));
  }
  EXPECT_FALSE(qp::NameSvnCanRead(Folder, u"gone 😀.txt").has_value());
  EXPECT_EQ(qp::NameSvnCanRead(Folder, u"gone.txt"), std::u16string(u"gone.txt"));
}

}  // namespace
