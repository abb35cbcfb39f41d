// Copies into the folders users have: names and folders of every script,
// long folders, a replaced file that keeps what the user set on it, names the
// system cannot hold, targets that are folders or held open, and the
// temporary files a killed host left behind.
// Under Wine these run in code page 1252 and (the _cp932 entry) 932.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "BrowserTestSupport.h"
#include "HeldFile.h"
#include "browser/PendingFile.h"
#include "frame/AnsiString.h"
#include "frame/WideString.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

// Every svn command answers; a copy writes "data".
constexpr char kScenario[] = "when cat\nout data\nwhen\n";

std::set<std::u16string> FilesIn(const fs::path& Folder) {
  std::set<std::u16string> Names;
  for (const auto& e : fs::directory_iterator(Folder)) Names.insert(e.path().filename().u16string());
  return Names;
}

// The double's own folder holds the copies' folders.
struct TCopyCase {
  qptest::TSvnDouble Svn;
  TRef<IRepository> Repo;
  fs::path Root;
  TCopyCase() {
    Svn.Scenario(kScenario);
    Repo = OpenRepositoryUtf8("svn://server/repo");
    Root = fs::u8path(Svn.PathIn("copies"));
    fs::create_directories(Root);
    Svn.ClearCalls();
  }
  void Copy(std::u16string_view Name, std::u16string_view Folder) {
    const TFileItem Item = ItemNamed(Name);
    Repo->CopyFileTo(&Item, WideString(Folder).Get());
  }
};

TEST(CopyTarget, FoldersAndNamesOfEveryScriptAreWrittenAsThemselves) {
  TCopyCase C;
  const std::u16string Names[] = {u"\u301C\u6CE2.txt", u"\u2212minus.txt", u"caf\u00E9.txt", u"\u00A5yen.txt",
                                  u"plain.txt"};
  for (const char16_t* FolderName : {u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", u"\uD55C\uAD6D\uC5B4",
                                     u"smile \U0001F600", u"Jos\u00E9"}) {
    const fs::path Folder = C.Root / FolderName;
    fs::create_directories(Folder);
    for (const std::u16string& Name : Names) C.Copy(Name, Folder.u16string());
    EXPECT_EQ(FilesIn(Folder), std::set<std::u16string>(std::begin(Names), std::end(Names)))
        << WideToUtf8(FolderName);
    for (const std::u16string& Name : Names) EXPECT_EQ(ReadWholeFile(Folder / Name), "data") << WideToUtf8(Name);
  }
}

// The test's own file calls take a long Windows path in its "\\?\" form.
fs::path Reachable(const fs::path& Path) {
  return QP_WINDOWS && Path.u16string().size() >= 240 ? fs::path(u"\\\\?\\" + Path.u16string()) : Path;
}

// A folder of Units units below Base (absolute), made of nested folders.
fs::path DeepFolder(const fs::path& Base, std::size_t Units) {
  fs::path Folder = Base;
  char Letter = 'a';
  while (Folder.u16string().size() < Units) {
    const std::size_t Left = Units - Folder.u16string().size() - 1;  // one for the separator
    Folder /= std::string(Left > 100 ? 100 : Left == 0 ? 1 : Left, Letter++);
  }
  fs::create_directories(Reachable(Folder));
  return Folder;
}

TEST(CopyTarget, LongFoldersInPlainAndExtendedForm) {
  TCopyCase C;
  const fs::path Folder = DeepFolder(fs::absolute(C.Root), 320);
  ASSERT_GE(Folder.u16string().size(), 300u);
  std::vector<std::u16string> Forms = {Folder.u16string()};
  if (QP_WINDOWS) Forms.push_back(u"\\\\?\\" + Folder.u16string());
  int N = 0;
  for (const std::u16string& Form : Forms) {
    const std::u16string Name = u"long" + std::u16string(1, char16_t(u'0' + N++)) + u".txt";
    C.Copy(Name, Form);
    EXPECT_EQ(ReadWholeFile(Reachable(Folder / Name)), "data") << WideToUtf8(Form);
  }
}

// A target of 258 units with a short name: the system takes it in its plain
// form, a temporary file beside it with a longer name would not fit.
TEST(CopyTarget, ATargetThatFitsWithoutTheTemporaryNamesLength) {
  TCopyCase C;
  const std::u16string Name = u"t.txt";
  const fs::path Folder = DeepFolder(fs::absolute(C.Root), 258 - Name.size() - 1);
  const fs::path Target = Folder / Name;
  ASSERT_EQ(Target.u16string().size(), 258u);
  // The premise: the system creates the target itself.
  std::ofstream(Target, std::ios::binary) << "old";
  ASSERT_EQ(ReadWholeFile(Target), "old");
  C.Copy(Name, Folder.u16string());
  EXPECT_EQ(ReadWholeFile(Target), "data");
  EXPECT_EQ(FilesIn(Folder), std::set<std::u16string>{Name});
}

// Names a Windows folder cannot hold as a file are refused there before any
// svn run, the folder as it was; elsewhere only the portable rules apply.
// Each is viewed as it is everywhere.
TEST(CopyTarget, NamesTheSystemCannotHoldAreRefusedBeforeAnyRun) {
  const struct {
    const char16_t* Name;
    bool OnWindows;
  } Cases[] = {
      {u"NUL .txt", false}, {u"CON .c", false},  {u"AUX .x.y", false},   {u"nul   .txt", false},
      {u"PRN", false},      {u"lpt9.log", false}, {u"COM\u00B9.txt", false}, {u"conout$", false},
      {u"trail ", false},   {u"trail.", false},   {u"a<b", false},        {u"a>b", false},
      {u"a:b", false},      {u"a\"b", false},     {u"a|b", false},        {u"a?b", false},
      {u"a*b", false},      {u"tab\there", false}, {u"\u0001x", false},    {u"\u001Fx", false},
      // Near misses that every system writes.
      {u"NULL.txt", true},  {u"COM0", true},      {u"COM10.txt", true},   {u"x.NUL", true},
      {u"N UL.txt", true},  {u" .x", true},       {u"caf\u00E9 .txt", true},
  };
  TCopyCase C;
  const fs::path Folder = C.Root / "target";
  fs::create_directories(Folder);
  std::ofstream(Folder / "keep.txt", std::ios::binary) << "precious";
  std::set<std::u16string> Expected = {u"keep.txt"};
  for (const auto& Case : Cases) {
    const bool Writable = !QP_WINDOWS || Case.OnWindows;
    EXPECT_EQ(IsWritableEntryName(Case.Name), Writable) << WideToUtf8(Case.Name);
    C.Svn.ClearCalls();
    C.Copy(Case.Name, Folder.u16string());
    EXPECT_EQ(C.Svn.Calls().size(), Writable ? 1u : 0u) << WideToUtf8(Case.Name);
    if (Writable) Expected.insert(Case.Name);
    // Viewing runs svn whatever the name.
    const TFileItem Item = ItemNamed(Case.Name);
    AnsiRef Content = nullptr;
    C.Repo->ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiView(Content), "data") << WideToUtf8(Case.Name);
    AnsiRelease(Content);
  }
  EXPECT_EQ(FilesIn(Folder), Expected);
  EXPECT_EQ(ReadWholeFile(Folder / "keep.txt"), "precious");
}

// A number that names no process: above the system's largest process number.
unsigned long EndedProcessNumber() {
  if (QP_WINDOWS) return 4294967292ul;  // a multiple of 4, as Windows numbers are
  unsigned long Largest = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> Largest;
  return Largest + 1;
}

// The machine's part of this machine's temporary names, read from a pending
// file's own name: "~qp<pid>-<n>-<machine>.tmp".
std::string OurMachineTag(const fs::path& Scratch) {
  fs::create_directories(Scratch);
  TPendingFile File;
  EXPECT_TRUE(File.Open(Scratch.u16string(), u"probe.txt"));
  const std::set<std::u16string> Names = FilesIn(Scratch);
  EXPECT_EQ(Names.size(), 1u);
  const std::string Name = Names.empty() ? "" : WideToUtf8(*Names.begin());
  const std::string Start = "~qp" + std::to_string(static_cast<unsigned long>(::getpid())) + "-";
  EXPECT_EQ(Name.substr(0, Start.size()), Start) << Name;
  const std::size_t Dash = Name.find('-', Start.size());
  EXPECT_NE(Dash, std::string::npos) << Name;
  EXPECT_EQ(Name.substr(Name.size() - 4), ".tmp") << Name;
  const std::string Tag = Name.substr(Dash + 1, Name.size() - 4 - Dash - 1);
  EXPECT_FALSE(Tag.empty()) << Name;
  return Tag;
}

TEST(CopyTarget, OnlyThisMachinesTemporaryFilesOfEndedProcessesGoWithTheNextCopy) {
  TCopyCase C;
  const fs::path Folder = C.Root / "target";
  fs::create_directories(Folder);
  const std::string Tag = OurMachineTag(C.Root / "scratch");
  const std::string Ended = std::to_string(EndedProcessNumber());
  const std::string Ours = std::to_string(static_cast<unsigned long>(::getpid()));
  const std::set<std::string> Stale = {"~qp" + Ended + "-1-" + Tag + ".tmp",
                                       "~qp" + Ended + "-4294967295-" + Tag + ".tmp"};
  const std::string Held = "~qp" + Ended + "-7-" + Tag + ".tmp";
  const std::set<std::string> Kept = {
      "~qp" + Ours + "-1-" + Tag + ".tmp",  // this process runs
      Held,                                 // someone has it open
      "~qp20000-1.tmp", "~qp" + Ended + "-1.tmp",  // a user's own, or of the form without a machine
      "~qp" + Ended + "-1-" + Tag + "x.tmp", "~qp" + Ended + "-1-other" + Tag + ".tmp",  // other machines
      "~qp" + Ended + "-1-.tmp",
      "~qp" + Ended + "-1-" + Tag + ".tmp.bak",  // not our form
      "~QP" + Ended + "-2-" + Tag + ".TMP", "~qp" + Ended + "--" + Tag + ".tmp", "~qp-1-" + Tag + ".tmp",
      "x~qp" + Ended + "-3-" + Tag + ".tmp", "~qp0" + Ended + "-4-" + Tag + ".tmp",
      "~qp" + Ended + "-5x-" + Tag + ".tmp",
      "~qp" + Ended + "-4294967296-" + Tag + ".tmp",  // past 32 bits
  };
  for (const std::set<std::string>* Names : {&Stale, &Kept})
    for (const std::string& Name : *Names) std::ofstream(Folder / fs::u8path(Name), std::ios::binary) << "left";
  const fs::path Directory = Folder / fs::u8path("~qp" + Ended + "-6-" + Tag + ".tmp");  // a folder, not a file
  fs::create_directories(Directory);
  qptest::THeldFile Holder(Folder / fs::u8path(Held));
  ASSERT_TRUE(Holder.Held());

  C.Copy(u"new.txt", Folder.u16string());
  std::set<std::u16string> Expected = {u"new.txt", Directory.filename().u16string()};
  for (const std::string& Name : Kept) Expected.insert(Utf8ToWide(Name));
  EXPECT_EQ(FilesIn(Folder), Expected);
  EXPECT_EQ(ReadWholeFile(Folder / "new.txt"), "data");
}

// A folder under the target's name is neither replaced nor moved aside: the
// copy is refused before svn runs, or at its end when the folder came
// meanwhile; nothing is left beside it.
TEST(CopyTarget, AFolderUnderTheTargetsNameStaysAsItWas) {
  TCopyCase C;
  const fs::path Folder = C.Root / "target";
  fs::create_directories(Folder / "t.txt");
  std::ofstream(Folder / "t.txt" / "inner.txt", std::ios::binary) << "inner";
  C.Copy(u"t.txt", Folder.u16string());
  EXPECT_TRUE(C.Svn.Calls().empty());

  TPendingFile File;
  ASSERT_TRUE(File.Open(Folder.u16string(), u"late.txt"));
  ASSERT_TRUE(File.Write("data", 4));
  fs::create_directories(Folder / "late.txt");
  EXPECT_FALSE(File.Commit());

  EXPECT_EQ(FilesIn(Folder), (std::set<std::u16string>{u"t.txt", u"late.txt"}));
  EXPECT_EQ(FilesIn(Folder / "t.txt"), std::set<std::u16string>{u"inner.txt"});
  EXPECT_EQ(ReadWholeFile(Folder / "t.txt" / "inner.txt"), "inner");
  EXPECT_TRUE(fs::is_empty(Folder / "late.txt"));
}

// A scanner or indexer has the target open for a moment after the copy was
// written: the copy waits for it and takes its place.
TEST(CopyTarget, ATargetHeldOpenForAMomentIsReplacedOnceReleased) {
  TCopyCase C;
  const fs::path Folder = C.Root / "target";
  fs::create_directories(Folder);
  std::ofstream(Folder / "t.txt", std::ios::binary) << "old";
  TPendingFile File;
  ASSERT_TRUE(File.Open(Folder.u16string(), u"t.txt"));
  ASSERT_TRUE(File.Write("data", 4));
  qptest::THeldFile Holder(Folder / "t.txt");
  ASSERT_TRUE(Holder.Held());
  std::thread Release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Holder.Release();
  });
  const bool Committed = File.Commit();
  Release.join();
  EXPECT_TRUE(Committed);
  EXPECT_EQ(ReadWholeFile(Folder / "t.txt"), "data");
  EXPECT_EQ(FilesIn(Folder), std::set<std::u16string>{u"t.txt"});
}

// Held for good (Windows: no rename while another program has it open), the
// copy gives up: the target as it was, nothing beside it. POSIX renames over
// an open file.
TEST(CopyTarget, ATargetHeldOpenForGoodChangesNothingAndLeavesNothing) {
  TCopyCase C;
  const fs::path Folder = C.Root / "target";
  fs::create_directories(Folder);
  std::ofstream(Folder / "t.txt", std::ios::binary) << "old";
  {
    qptest::THeldFile Holder(Folder / "t.txt");
    ASSERT_TRUE(Holder.Held());
    C.Copy(u"t.txt", Folder.u16string());
    EXPECT_EQ(C.Svn.Calls().size(), 1u);
  }
  EXPECT_EQ(ReadWholeFile(Folder / "t.txt"), QP_WINDOWS ? "old" : "data");
  EXPECT_EQ(FilesIn(Folder), std::set<std::u16string>{u"t.txt"});
}

}  // namespace
}  // namespace qp
