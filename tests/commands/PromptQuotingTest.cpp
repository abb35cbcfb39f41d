// Prefilled prompt lines, split back by the rules of what runs them (POSIX:
// /bin/sh itself; Windows: the command line's argument rules) into exactly the
// names they were made from. Runs on every platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/PromptLine.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "runner/CommandLine.h"

namespace {

namespace fs = std::filesystem;

// The largest 32-bit signed value, given as the selection start, with length 0, for lines that
// have no fixed text to select. The commit line gives 15 and 3 instead.
constexpr std::int32_t kAtEnd = 2147483647;

#if QP_WINDOWS
std::vector<std::u16string> SplitAsRun(const std::u16string& Line) { return qp::SplitCommandLine(Line); }
#else
// The words that /bin/sh makes of Line, run in a folder whose files an
// unquoted pattern would match.
std::vector<std::u16string> SplitAsRun(const std::u16string& Line) {
  // The process ID keeps test processes that run at the same time apart. Calls within one process
  // share the name, so each call has to leave the folder removed.
  const fs::path Folder = fs::temp_directory_path() / ("qp-prompt-split-" + std::to_string(::getpid()));
  fs::create_directories(Folder);
  // A shell leaves a pattern that matches nothing as it is, which would hide missing quotes. With
  // the bait present, an unquoted star*.txt comes back as starX.txt.
  for (const char* Bait : {"starX.txt", "a", "b.txt"}) std::ofstream(Folder / Bait) << "";
  const fs::path Script = Folder / "split.sh";
  // Line goes into the script unescaped, so the shell parses it just as it was composed. "set --"
  // turns its words into the positional parameters, and printf ends each with a zero byte, which
  // no name can hold, so blanks, tabs and empty words survive.
  std::ofstream(Script) << "cd '" << Folder.string() << "' || exit 1\nset -- " << qp::WideToUtf8(Line)
                        << "\nprintf '%s\\0' \"$@\"\n";
  std::string Out;
  // If the shell cannot be started, Out stays empty and the caller's comparison fails.
  if (FILE* Pipe = ::popen(("sh '" + Script.string() + "'").c_str(), "r")) {
    char Buffer[4096];
    // Appending by count keeps the zero bytes that separate the words.
    for (std::size_t n; (n = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, n);
    ::pclose(Pipe);
  }
  std::vector<std::u16string> Words;
  // Each word ends at its zero byte: "svn", zero, "a b", zero gives two words. Two zeros in a row
  // give an empty word, as the empty name needs.
  for (std::size_t Start = 0, End; (End = Out.find('\0', Start)) != std::string::npos; Start = End + 1)
    Words.push_back(qp::Utf8ToWide(Out.substr(Start, End - Start)));
  // Looked up before the folder goes: X exists only if the shell carried out the "touch X" held in
  // one of the names.
  const bool RanCommand = fs::exists(Folder / "X");
  fs::remove_all(Folder);
  // The extra word makes the comparison with the expected names fail and shows up in its message.
  if (RanCommand) Words.push_back(u"<the line ran a command>");
  return Words;
}
#endif

// The names mix shell quoting, expansion and comment characters, percent signs as the Windows
// command interpreter reads them, characters outside ASCII, an empty name, and names that svn
// itself would misread ("-dash", "x@1").
const std::u16string kTrickyNames[] = {
    u"a b.txt",     u"it's.txt",     u"q\"uote.txt", u"dollar$(touch X).txt", u"back\\slash", u"trailing\\",
    u"bang!.txt",   u"star*.txt",    u"tab\tname",   u"semi;colon&amp|pipe",  u"~home",      u"#hash",
    u"{a,b}",       u"<in>out",      u"`tick`",      u"日本語 名.txt",        u"😀 emoji",   u"",
    u"plain.txt",   u"日本語.txt",   u"-dash",       u"x@1",                  u"pct%20x",    u"a",
    u"x %OS% y.txt", u"%PATH%.txt",  u"100%.txt",    u"a%%b",                 u"%",          u"%%%",
    u"back\\%OS%",  u"q\"%OS%\"x",  u"R&D %OS%^",   u"-%OS%@%",
};

// The arguments svn gets for Name under Rule.
std::u16string AsSvnPath(const std::u16string& Name, qp::TNameRule Rule) { return qp::SvnPathName(Name, Rule); }

TEST(PromptLineTest, EachLineSplitsBackIntoTheNames) {
  std::vector<std::u16string_view> All(std::begin(kTrickyNames), std::end(kTrickyNames));
  const qp::TPromptLine Delete = qp::ComposePromptLine(u"svn delete", All, kAtEnd, 0, false, qp::TNameRule::PegTarget);
  std::vector<std::u16string> Expected = {u"svn", u"delete"};
  for (const std::u16string& Name : kTrickyNames) Expected.push_back(AsSvnPath(Name, qp::TNameRule::PegTarget));
  EXPECT_EQ(SplitAsRun(Delete.Text), Expected) << qp::WideToUtf8(Delete.Text);

  const qp::TPromptLine Commit =
      qp::ComposePromptLine(u"svn commit -m \"MSG\"", All, 15, 3, false, qp::TNameRule::PegTarget);
  // The names follow the same rule as for delete, so only the command word changes and two words
  // go in after it. MSG is expected without quotes because splitting removes them.
  Expected[1] = u"commit";
  Expected.insert(Expected.begin() + 2, {u"-m", u"MSG"});
  EXPECT_EQ(SplitAsRun(Commit.Text), Expected) << qp::WideToUtf8(Commit.Text);
  // "svn commit -m " takes 14 units and the quote one more, so MSG starts at 15. The names come
  // after it and must not shift it.
  EXPECT_EQ(Commit.Text.substr(15, 3), u"MSG");

  // Under this rule "x@1" stays as it is, where the peg rule makes it "x@1@"; "-dash" gets its
  // folder under both.
  const qp::TPromptLine Diff = qp::ComposePromptLine(u"svn diff", All, kAtEnd, 0, false, qp::TNameRule::LiteralPath);
  Expected = {u"svn", u"diff"};
  for (const std::u16string& Name : kTrickyNames) Expected.push_back(AsSvnPath(Name, qp::TNameRule::LiteralPath));
  EXPECT_EQ(SplitAsRun(Diff.Text), Expected) << qp::WideToUtf8(Diff.Text);
}

TEST(PromptLineTest, MoveSelectsTheWholeSecondWord) {
  for (const std::u16string& Name : kTrickyNames) {
    SCOPED_TRACE(qp::WideToUtf8(Name));
    // The flag asks for a lone name to be written a second time as the destination. The rule
    // passed here applies to the source only.
    const qp::TPromptLine Move = qp::ComposePromptLine(u"svn move", {Name}, kAtEnd, 0, true, qp::TNameRule::PegTarget);
    const std::u16string Source = AsSvnPath(Name, qp::TNameRule::PegTarget);
    const std::u16string Destination = AsSvnPath(Name, qp::TNameRule::LiteralPath);
    EXPECT_EQ(SplitAsRun(Move.Text), (std::vector<std::u16string>{u"svn", u"move", Source, Destination}));
    // The selection is the line's last word, its quotes included, in UTF-16 units.
    ASSERT_EQ(std::size_t(Move.SelStart) + std::size_t(Move.SelLength), Move.Text.size());
    const std::u16string Selected = Move.Text.substr(std::size_t(Move.SelStart));
    // A program word goes in front so that the selected text is split as an argument, the place it
    // has in the whole line.
    EXPECT_EQ(SplitAsRun(u"svn " + Selected), (std::vector<std::u16string>{u"svn", Destination}));
  }
}

// What svn needs, and only where it needs it: a final "@" after a name that
// holds one where svn reads a peg revision, a folder before a leading "-".
TEST(PromptLineTest, NamesAreWrittenAsSvnReadsThem) {
  const std::u16string Here(QP_WINDOWS ? u".\\" : u"./");
  const struct {
    const char16_t* Name;
    std::u16string Peg, Literal;
  } Cases[] = {
      {u"v@", u"v@@", u"v@"},
      {u"user@example.com.txt", u"user@example.com.txt@", u"user@example.com.txt"},
      {u"r@1", u"r@1@", u"r@1"},
      {u"-x.txt", Here + u"-x.txt", Here + u"-x.txt"},
      {u"-y@z", Here + u"-y@z@", Here + u"-y@z"},
      {u"--", Here + u"--", Here + u"--"},
      {u"a-b", u"a-b", u"a-b"},
      {u"plain.txt", u"plain.txt", u"plain.txt"},
      {u"", u"", u""},
  };
  // The two rules differ only by the final "@": "-y@z" gets the folder under both, but ends in "@"
  // only as a peg target. A dash further in, as in "a-b", changes nothing.
  for (const auto& C : Cases) {
    EXPECT_EQ(qp::SvnPathName(C.Name, qp::TNameRule::PegTarget), C.Peg) << qp::WideToUtf8(C.Name);
    EXPECT_EQ(qp::SvnPathName(C.Name, qp::TNameRule::LiteralPath), C.Literal) << qp::WideToUtf8(C.Name);
  }
  const qp::TPromptLine Move = qp::ComposePromptLine(u"svn move", {u"v@"}, kAtEnd, 0, true, qp::TNameRule::PegTarget);
  EXPECT_EQ(Move.Text, u"svn move v@@ v@");
  EXPECT_EQ(Move.Text.substr(std::size_t(Move.SelStart), std::size_t(Move.SelLength)), u"v@");
}

TEST(PromptLineTest, NamesThatNeedNothingStayBare) {
  for (const char16_t* Name : {u"readme.txt", u"old.txt", u"日本語.txt", u"src/main.c", u"a-b_c,d+e=f@g:i"})
    EXPECT_EQ(qp::PromptWord(Name), Name);
  // The shell gives "%" no meaning; the command interpreter does.
  if (!QP_WINDOWS) {
    EXPECT_EQ(qp::PromptWord(u"100%.txt"), u"100%.txt");
  }
  const qp::TPromptLine Move =
      qp::ComposePromptLine(u"svn move", {u"old.txt"}, kAtEnd, 0, true, qp::TNameRule::PegTarget);
  EXPECT_EQ(Move.Text, u"svn move old.txt old.txt");
  // "svn move " is 9 units, the first name 7 and the blank 1, so the second name starts at 17.
  EXPECT_EQ(Move.SelStart, 17);
  EXPECT_EQ(Move.SelLength, 7);
  // An emoji counts two units in the selection.
  const qp::TPromptLine Emoji =
      qp::ComposePromptLine(u"svn move", {u"😀.txt"}, kAtEnd, 0, true, qp::TNameRule::PegTarget);
  // The name is 2 + 4 = 6 units long, so its second copy starts at 9 + 6 + 1 = 16.
  EXPECT_EQ(Emoji.SelStart, 16);
  EXPECT_EQ(Emoji.SelLength, 6);
}

}  // namespace
