// The interactive shell's layouts: widths of Japanese text, the listing's
// columns, framed boxes, the selection of a prompted line, the spinner, and
// what the shell makes of typed words.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "host/interactive/Frames.h"
#include "host/interactive/Help.h"
#include "host/interactive/Listing.h"
#include "host/interactive/ShellWords.h"
#include "host/interactive/Spinner.h"
#include "host/interactive/TextWidth.h"

namespace qp::host::term {
namespace {

// Checks the functions that turn data into terminal text, mostly by comparing returned strings in
// the plain style, which adds no escape sequences. Column widths, not bytes, are the common
// measure: the listing and box tests use DisplayWidth to judge alignment, so a fault in it can
// show up in those tests as well. The spinner's drawing is the one part that depends on time and
// on a thread, and its tests collect the writes through TCapture.
TEST(TextWidthTest, CountsColumnsNotBytes) {
  struct {
    const char* Text;
    // Kana and kanji take two columns each: in "売上 2026.csv" the two kanji make 4 and the
    // remaining nine characters 9, together 13.
    int Width;
  } Cases[] = {
      {"", 0},
      {"README.txt", 10},
      {"データ", 6},
      {"売上 2026.csv", 13},
      {"ｶﾅ", 2},              // half-width katakana stay narrow
      {"e\xcc\x81", 1},       // e with a combining acute accent
      {"\xff" "a", 2},        // a stray byte counts as one replacement glyph
      {"a\tb", 2},            // controls take no column until expanded
  };
  for (const auto& C : Cases) EXPECT_EQ(DisplayWidth(C.Text), C.Width) << C.Text;
}

TEST(TextWidthTest, WrapsAndPadsByColumnsWithoutSplittingCharacters) {
  EXPECT_EQ(WrapToWidth("データ名", 5), (std::vector<std::string>{"デー", "タ名"}));
  EXPECT_EQ(WrapToWidth("abデ", 3), (std::vector<std::string>{"ab", "デ"}));
  // A width too small for one character still gives every character a piece.
  EXPECT_EQ(WrapToWidth("日本", 1), (std::vector<std::string>{"日", "本"}));
  EXPECT_EQ(WrapToWidth("", 4), (std::vector<std::string>{""}));
}

// A box's text breaks as Japanese is set: no line starts with "ー", a small
// kana or closing punctuation, none ends with an opening bracket, and a Latin
// word stays whole unless it is wider than a line.
TEST(TextWidthTest, WrapsByTheJapaneseRulesOfLineBreaking) {
  const struct {
    const char* Text;
    int Width;
    std::vector<std::string> Pieces;
  } Cases[] = {
      {"あいうー", 6, {"あい", "うー"}},
      {"サーバーに接続", 6, {"サー", "バーに", "接続"}},
      {"はい。いいえ", 4, {"は", "い。", "いい", "え"}},
      {"はい「いいえ」", 6, {"はい", "「いい", "え」"}},
      {"ちょっと", 4, {"ちょ", "っと"}},  // "ち" alone would start "ょ": cut where full
      {"svn info --xml", 9, {"svn info", "--xml"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"ーーーー", 4, {"ーー", "ーー"}},  // no break allowed anywhere: cut where full
  };
  for (const auto& C : Cases) EXPECT_EQ(WrapToWidth(C.Text, C.Width), C.Pieces) << C.Text;
}

TEST(TextWidthTest, PadsByColumns) {
  EXPECT_EQ(PadRight("データ", 8), "データ  ");
  EXPECT_EQ(PadLeft("95 B", 7), "   95 B");
  EXPECT_EQ(PadRight("長すぎる名前", 4), "長すぎる名前");
  EXPECT_EQ(ExpandTabs("ab\tc"), "ab      c");
  EXPECT_EQ(ExpandTabs("日本\tx"), "日本    x");
}

// The input counts UTF-16 units and the result UTF-8 bytes. "svn move 名前 " is 9 + 2 + 1 = 12 units
// but 9 + 6 + 1 = 16 bytes. A negative position becomes 0, and one inside a surrogate pair moves
// to the end of that character.
TEST(TextWidthTest, SelectionInUtf16UnitsBecomesByteOffsets) {
  struct {
    const char* Text;
    long Units;
    std::size_t Bytes;
  } Cases[] = {
      {"svn commit -m \"MSG\"", 15, 15},
      {"svn commit -m \"MSG\"", 18, 18},
      {"svn move 名前 名前", 12, 16},          // after "svn move 名前 "
      {"svn move 名前 名前", 2147483647, 22},  // "at the end" is clamped
      {"svn move", -1, 0},
      {"x\xf0\x9f\x98\x80y", 3, 5},           // U+1F600 takes two units
      {"x\xf0\x9f\x98\x80y", 2, 5},           // never inside a character
  };
  for (const auto& C : Cases) EXPECT_EQ(ByteOffsetOfUtf16(C.Text, C.Units), C.Bytes) << C.Text << " " << C.Units;
}

// 10239 bytes are 9.999 KiB, which one decimal would round to 10.0, so the text changes to "10
// KiB" without a decimal. 140000 / 1024 is 136.7 and rounds to 137. A negative size is shown as
// zero.
TEST(ListingTest, SizesTakeBinaryUnitsWithOneDecimalBelowTen) {
  struct {
    std::int64_t Bytes;
    const char* Text;
  } Cases[] = {
      {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},    {10239, "10 KiB"},         {140000, "137 KiB"},
      {5ll << 30, "5.0 GiB"}, {-7, "0 B"},
  };
  for (const auto& C : Cases) EXPECT_EQ(HumanSize(C.Bytes), C.Text) << C.Bytes;
}

// The fields are the directory flag, size, revision, time and name. The wide names and the long
// revision are there to push the columns out of line if widths were counted in bytes.
std::vector<TEntryView> SampleEntries() {
  std::vector<TEntryView> E(4);
  E[0] = {true, 0, 5, 1782817871, "docs"};
  E[1] = {true, 0, 1, 1768469400, "空のフォルダ"};
  E[2] = {false, 95, 4, 1778262300, "README.txt"};
  E[3] = {false, 140000, 12345, 0, "売上 2026.csv"};
  return E;
}

TEST(ListingTest, ColumnsLineUpWhateverTheNamesAndMarksDirectories) {
  // The second argument holds the selected names and then the focused one.
  std::vector<std::string> Lines = FormatListing(SampleEntries(), {{"README.txt"}, "docs"}, TStyle::Plain());
  ASSERT_EQ(Lines.size(), 6u);  // header, four entries, summary
  // The names begin in one column: where the header's NAME does.
  std::size_t NameAt = Lines[0].find("NAME");
  // This must be fatal, because substr below throws when it is given npos.
  ASSERT_NE(NameAt, std::string::npos);
  const char* Names[] = {"docs/", "空のフォルダ/", "README.txt", "売上 2026.csv"};
  for (int i = 0; i < 4; ++i) {
    // find gives a byte offset. It equals the column only because everything before the name is
    // ASCII.
    EXPECT_EQ(Lines[i + 1].find(Names[i]), NameAt) << Lines[i + 1];
    EXPECT_EQ(Lines[i + 1].substr(NameAt), Names[i]);
  }
  EXPECT_EQ(Lines[1].substr(0, 2), "> ");  // focused
  EXPECT_EQ(Lines[3].substr(0, 2), " *");  // selected
  EXPECT_NE(Lines[3].find("95 B"), std::string::npos);
  EXPECT_NE(Lines[4].find("137 KiB"), std::string::npos);
  EXPECT_NE(Lines[4].find("12345"), std::string::npos);
  // The total is 95 + 140000 = 140095 bytes, or 136.8 KiB. Folders add nothing to it.
  EXPECT_EQ(Lines[5], "2 folders, 2 files (137 KiB)");
}

TEST(ListingTest, LocalFoldersHaveNoRevisionColumnAndAnEmptyPaneSaysSo) {
  std::vector<TEntryView> Local = {{true, 0, 0, 1782817871, ".svn"}, {false, 1, 0, 1782817871, "a"}};
  std::vector<std::string> Lines = FormatListing(Local, {}, TStyle::Plain());
  // The revision column goes away when each entry has revision 0, as both do here.
  EXPECT_EQ(Lines[0].find("REV"), std::string::npos);
  EXPECT_EQ(Lines.back(), "1 folder, 1 file (1 B)");
  EXPECT_EQ(FormatListing({}, {}, TStyle::Plain()).back(), "(no entries)");
}

// Every line of a box stands exactly as wide as the top edge.
void ExpectRectangle(const TBoxPicture& Box) {
  // A fatal check in a helper ends only the helper; the calling test goes on after it.
  ASSERT_GE(Box.Lines.size(), 4u);
  int Width = DisplayWidth(Box.Lines[0]);
  for (const std::string& L : Box.Lines) EXPECT_EQ(DisplayWidth(L), Width) << L;
  EXPECT_EQ(Box.Lines.front().rfind("┌", 0), 0u);
  EXPECT_EQ(Box.Lines.back().rfind("└", 0), 0u);
}

TEST(FramesTest, AMessageBoxFramesItsCaptionTextAndOk) {
  std::vector<TButton> Ok = ButtonsOf(0x40);
  TBoxPicture Box = DrawMessageBox("リポジトリの情報", "Path: .\r\nURL: svn://127.0.0.1/\r\n\r\nFiles: 8\r\n", 0x40,
                                   Ok, 0, 100, TStyle::Plain());
  ExpectRectangle(Box);
  EXPECT_NE(Box.Lines[0].find("(i) リポジトリの情報"), std::string::npos);
  EXPECT_NE(Box.Lines[2].find("Path: ."), std::string::npos);
  EXPECT_NE(Box.Lines[3].find("URL: svn://127.0.0.1/"), std::string::npos);
  // find_first_not_of takes its argument as a set of single bytes: the blank and the three bytes
  // of the edge character. Finding no other byte means that the row is empty between its edges.
  EXPECT_EQ(Box.Lines[4].find_first_not_of(" │"), std::string::npos);  // the blank line kept
  EXPECT_NE(Box.Lines[5].find("Files: 8"), std::string::npos);
  // The top edge and an empty row, four rows of text, then an empty row, the buttons and the
  // bottom edge make nine.
  EXPECT_EQ(Box.Lines.size(), 9u);  // the final line end adds no line
  EXPECT_NE(Box.Lines[Box.ButtonLine].find("[ OK ]"), std::string::npos);
}

TEST(FramesTest, LongLinesWrapToTheTerminal) {
  // The text holds no blanks, since the trimming below would drop one that fell at the end of a
  // row.
  std::string Long(30, 'x');
  Long += "日本語の長い行";
  TBoxPicture Box = DrawMessageBox("題", Long, 0, ButtonsOf(0), 0, 24, TStyle::Plain());
  ExpectRectangle(Box);
  EXPECT_EQ(DisplayWidth(Box.Lines[0]), 24);
  std::string Joined;
  // The text starts at row 2, and the last three rows are the empty one, the buttons and the
  // bottom edge.
  for (std::size_t i = 2; i + 3 < Box.Lines.size(); ++i) {
    std::string Inner = Box.Lines[i].substr(std::string("│  ").size());
    // This strips the padding and the right edge byte by byte (E2, 94, 82). It works because no
    // character of this text ends in one of those bytes; "あ" (E3 81 82) at the end of a row would
    // lose its last byte.
    Joined += Inner.substr(0, Inner.find_last_not_of(" │") + 1);
  }
  EXPECT_EQ(Joined, Long);  // nothing lost, nothing split
}

TEST(FramesTest, ButtonsFollowTheStyle) {
  struct {
    std::uint32_t Style;
    std::vector<int> Answers;
    int Escape;       // index Escape presses
    std::size_t Default;
  } Cases[] = {
      {0x00, {1}, 0, 0},           {0x40, {1}, 0, 0},          {0x01, {1, 2}, 1, 0},
      {0x04, {6, 7}, -1, 0},       {0x104, {6, 7}, -1, 1},     {0x03, {6, 7, 2}, 2, 0},
      {0x305, {4, 2}, 1, 0},  // a default past the buttons falls back to the first
  };
  for (const auto& C : Cases) {
    std::vector<TButton> Buttons = ButtonsOf(C.Style);
    std::vector<int> Answers;
    for (const TButton& B : Buttons) Answers.push_back(B.Answer);
    EXPECT_EQ(Answers, C.Answers) << C.Style;
    EXPECT_EQ(EscapeButtonOf(Buttons), C.Escape) << C.Style;
    EXPECT_EQ(DefaultButtonOf(C.Style, Buttons.size()), C.Default) << C.Style;
    ExpectRectangle(DrawMessageBox("c", "t", C.Style, Buttons, C.Default, 80, TStyle::Plain()));
  }
  std::vector<TButton> YesNo = ButtonsOf(4);
  std::string Row = ButtonLine(YesNo, 1, 30, TStyle::Plain());
  EXPECT_NE(Row.find("[ いいえ(N) ]"), std::string::npos);
  EXPECT_EQ(Row.find("[ はい(Y) ]"), std::string::npos);
  EXPECT_EQ(YesNo[0].Key, 'y');
  EXPECT_EQ(YesNo[1].Key, 'n');
  EXPECT_EQ(DisplayWidth(Row), 32);
}

TEST(FramesTest, PromptTitleNamesCaptionFolderAndSelection) {
  std::vector<std::string> Lines = DrawPromptTitle("コミット...", "/tmp/作業", "MSG", "/bin/sh", TStyle::Plain());
  EXPECT_NE(Lines[0].find("コミット..."), std::string::npos);
  EXPECT_NE(Lines[1].find("/tmp/作業"), std::string::npos);
  EXPECT_NE(Lines[2].find("\"MSG\" (typing replaces it)"), std::string::npos);
  EXPECT_NE(Lines.back().find("/bin/sh"), std::string::npos);
  // Nothing selected: no line about a selection.
  for (const std::string& L : DrawPromptTitle("差分...", "/w", "", "/bin/sh", TStyle::Plain()))
    EXPECT_EQ(L.find("selected"), std::string::npos);
}

// The help is written by hand beside the command table: every command of the
// table, and the shell's own, has its line.
TEST(HelpTest, EveryCommandHasItsLine) {
  for (const std::string& Name : ShellCommandNames()) {
    std::vector<std::string> Lines = HelpText(Name, TStyle::Plain());
    ASSERT_EQ(Lines.size(), 1u) << Name;
    // An unknown name also gives exactly one line, so the count above is not enough to show that
    // the help knows the command.
    EXPECT_EQ(Lines[0].find("no command"), std::string::npos) << Name;
  }
  EXPECT_EQ(HelpText("frobnicate", TStyle::Plain()),
            std::vector<std::string>{"no command frobnicate (help lists them all)"});
}

// Tenths are cut off, not rounded: 61999 ms shows 61.9 and not 62.0. The glyph fits a cycle of ten
// that moves on every 100 ms: 1234 ms is step 12, the third glyph, and 61999 ms is step 619, the
// tenth.
TEST(SpinnerTest, FrameTurnsAndCountsTenths) {
  EXPECT_EQ(SpinnerFrame(std::chrono::milliseconds(0)), "⠋ working 0.0s · Ctrl-C cancels");
  EXPECT_EQ(SpinnerFrame(std::chrono::milliseconds(1234)), "⠹ working 1.2s · Ctrl-C cancels");
  EXPECT_EQ(SpinnerFrame(std::chrono::milliseconds(61999)), "⠏ working 61.9s · Ctrl-C cancels");
}

TEST(SpinnerTest, FrameSaysHowFarACopyHasCome) {
  EXPECT_EQ(SpinnerFrame(std::chrono::milliseconds(2100), CopyProgress(3 << 20, 12 << 20)),
            "⠙ working 2.1s · 3.0 MiB of 12 MiB (25%) · Ctrl-C cancels");
  // A whole of zero gets no percentage, as there is nothing to divide by.
  EXPECT_EQ(CopyProgress(0, 0), "0 B of 0 B");
  EXPECT_EQ(CopyProgress(150, 100), "150 B of 100 B (100%)");  // grown past the listing's size
  EXPECT_EQ(CopyProgress(2048, -1), "2.0 KiB");                // the whole not known
}

TEST(ListingTest, DisabledMarkersLineUpWhateverTheDescriptions) {
  std::vector<TActionView> Actions = {
      {"SVNToRepository", false, "リポジトリへ移動", "Subversionリポジトリへ移動します"},
      {"SVNInfo", true, "情報...", "短い"},
      {"SVNDelete", false, "削除...", "作業ファイルの削除とリポジトリからの削除予約を行います"},
  };
  std::vector<std::string> Lines = FormatActions(Actions, TStyle::Plain());
  ASSERT_EQ(Lines.size(), 3u);
  // Turns the byte offset of the marker into a column, since the Japanese text before it takes
  // more bytes than columns. A line without a marker gives -1.
  auto MarkerColumn = [](const std::string& Line) {
    std::size_t At = Line.find("(disabled)");
    return At == std::string::npos ? -1 : DisplayWidth(Line.substr(0, At));
  };
  EXPECT_EQ(MarkerColumn(Lines[0]), MarkerColumn(Lines[2]));
  EXPECT_EQ(MarkerColumn(Lines[1]), -1);
  // The descriptions start in one column too, marked or not.
  EXPECT_EQ(DisplayWidth(Lines[0].substr(0, Lines[0].find("Subversion"))),
            DisplayWidth(Lines[1].substr(0, Lines[1].find("短い"))));
  // No disabled command: no marker column.
  Actions.erase(Actions.begin());
  // Dropping the first and the last action leaves only the enabled SVNInfo.
  Actions.pop_back();
  EXPECT_EQ(FormatActions(Actions, TStyle::Plain())[0], "  SVNInfo  情報...  短い");
}

// TAB, line ends and form feed count as text, while other control bytes such as NUL, ESC and DEL
// make content binary. High bytes alone do not, so Shift_JIS passes although it is not valid
// UTF-8. The PNG header is caught by its 1A byte.
TEST(ListingTest, ContentWithControlBytesIsBinaryAnyTextIsNot) {
  struct {
    std::string Bytes;
    bool Binary;
  } Cases[] = {
      {"", false},
      {"plain\ttext\r\n", false},
      {"はじめに\n", false},                          // UTF-8
      {"\x82\xCD\x82\xB6\x82\xDF\x82\xC9\n", false},  // Shift_JIS
      {"page\fbreak", false},
      {std::string("a\0b", 3), true},
      {"\x1B[2J", true},  // a terminal's escape
      {"\x89PNG\r\n\x1A\n", true},
      {"del\x7F", true},
  };
  for (const auto& C : Cases) EXPECT_EQ(LooksBinary(C.Bytes), C.Binary) << C.Bytes;
}

// A line that splits counts only if some command in it is login, so "cd 'login'" may be kept. A
// line with an open quote cannot be split, and there the mere word is enough: "ls 'login" is left
// out to be on the careful side.
TEST(ShellWordsTest, ALineWithALoginIsKeptOutOfTheHistory) {
  struct {
    const char* Line;
    bool Holds;
  } Cases[] = {
      {"login alice pw", true},
      {"ls; login alice pw", true},
      {"open x\nlogin alice pw", true},
      {"login alice 'unterminated", true},  // does not split: the word decides
      {"ls 'login", true},
      {"ls", false},
      {"cat login.txt", false},
      {"cd 'login'", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(HoldsPassword(C.Line), C.Holds) << C.Line;
}

TEST(ShellWordsTest, HomeAndLocalPaths) {
  EXPECT_EQ(ExpandHome("~", "/home/a"), "/home/a");
  EXPECT_EQ(ExpandHome("~/x/y", "/home/a/"), "/home/a/x/y");
  // Only "~" alone or before a slash is expanded; another user's home is not looked up. With no
  // home known, "~" stays as typed.
  EXPECT_EQ(ExpandHome("~bob", "/home/a"), "~bob");
  EXPECT_EQ(ExpandHome("a~", "/home/a"), "a~");
  EXPECT_EQ(ExpandHome("~", ""), "~");
  struct {
    const char* Folder;
    const char* Path;
    const char* Target;
  } Cases[] = {
      {"/a/b/c", "/", "/"},           {"/a/b/c", "/x/./y/", "/x/y"}, {"/a/b/c", "../..", "/a"},
      {"/a/b/c", "../../../..", "/"}, {"/a/b", "d/e", "/a/b/d/e"},   {"/a/b", "./d/../e", "/a/b/e"},
      {"/", "..", "/"},               {"/a", "x y", "/a/x y"},
  };
  // The target is worked out from the text: "." is dropped and ".." removes the folder before it.
  // From /a/b/c, three of the four ".." reach "/", and the fourth stays there.
  for (const auto& C : Cases) EXPECT_EQ(LocalTarget(C.Folder, C.Path), C.Target) << C.Folder << " " << C.Path;
  EXPECT_EQ(QuotedWord("a.txt"), "a.txt");
  EXPECT_EQ(QuotedWord("a b.txt"), "\"a b.txt\"");
  // An inner double quote gets a backslash, which the command splitter reads back as the quote
  // itself.
  EXPECT_EQ(QuotedWord("say \"hi\""), "\"say \\\"hi\\\"\"");
}

// The spinner writes while the test is counting, so both sides take the lock. The function from
// Writer keeps a pointer to this object, which must therefore outlive the spinner.
struct TCapture {
  std::mutex Lock;
  std::vector<std::string> Writes;
  std::function<void(const std::string&)> Writer() {
    return [this](const std::string& S) {
      std::lock_guard<std::mutex> Hold(Lock);
      Writes.push_back(S);
    };
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> Hold(Lock);
    return Writes.size();
  }
};

TEST(SpinnerTest, DrawsWhileRunningAndClearsItsLineWhenStopped) {
  TCapture Out;
  TSpinner Spinner(Out.Writer(), std::chrono::milliseconds(0));
  Spinner.Start();
  // Waits for two frames, but at most 500 times 10 ms, so a slow machine gets five seconds and a
  // fast one loses little time.
  for (int i = 0; i < 500 && Out.Count() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Spinner.Stop();
  // Two frames and the final clearing make three. Writes is read without the lock from here on,
  // which relies on Stop leaving nothing that still writes.
  ASSERT_GE(Out.Writes.size(), 3u);
  EXPECT_EQ(Out.Writes.front().rfind("\r⠋ working 0.", 0), 0u);
  // A carriage return and the sequence that erases to the end of the line, so the next output
  // starts on a clean row.
  EXPECT_EQ(Out.Writes.back(), "\r\033[K");
  EXPECT_FALSE(Spinner.Running());
  std::size_t Written = Out.Count();
  Spinner.Stop();  // a second stop writes nothing more
  EXPECT_EQ(Out.Count(), Written);
}

TEST(SpinnerTest, AQuickRunShowsNothing) {
  TCapture Out;
  {
    // The delay is far longer than the test, so no frame ever falls due. The inner block makes the
    // destructor run before the count is taken.
    TSpinner Spinner(Out.Writer(), std::chrono::seconds(30));
    Spinner.Start();
    Spinner.Start();  // already running
    Spinner.Stop();
    Spinner.Start();  // the destructor stops it
  }
  // Zero also means that stopping sends no clearing sequence when nothing was drawn.
  EXPECT_EQ(Out.Count(), 0u);
}

}  // namespace
}  // namespace qp::host::term
