// The command language over a local folder with the real module loaded, and
// the program's options and exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "host/batch/Batch.h"
#include "host/core/Session.h"
#include "HostTestSupport.h"

namespace {

using namespace qp::host;

// Runs scripts through a live TSession, and whole argument lists through VantelMain, and checks
// the text, the statuses and the recorded hook calls. Each fixture test starts in a fresh folder
// with two subfolders and two files, and the pane and the selection persist from one script to the
// next within a test. Run returns standard output alone, while Err gathers the error text of the
// whole test until a test clears it. The Program tests do not use the fixture: RunVantel gives
// each run its own streams and hands back the status with both outputs.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir.MakeDir(".svn");
    Dir.MakeDir("sub");
    Dir.Write("sub/inner.txt", "inner");
    // The length 7 is spelt out because the second byte is NUL: from the bare literal the string
    // would end after "a". The bytes are a, NUL, b, CR, LF, c, LF, so a reader that stops at NUL
    // or converts line ends is caught.
    Dir.Write("data.bin", std::string("a\0b\r\nc\n", 7));
    Dir.Write("\xE8\xAA\xAD\xE3\x82\x80.txt", "yomu");  // 読む.txt
    Session.Hooks().Prompt = [this](const TCommandPrompt& P) { Prompts.push_back(P); };
    TSessionOptions Options;
    Options.PluginFile = hosttest::PluginFile();
    Options.StartFolder = Dir.Utf8();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a session
    // that did not start.
    ASSERT_TRUE(Session.Start(Options)) << Err.str();
  }

  // Runs a script; its output, with the error stream kept apart.
  std::string Run(const std::string& Script, TStatus Expected = TStatus::Ok) {
    // Only Out is emptied here. A test that looks at the error text has to clear Err itself before
    // the call.
    Out.str("");
    EXPECT_EQ(Session.RunScript(Script), Expected) << Script << "\n" << Err.str();
    return Out.str();
  }

  hosttest::TTempFolder Dir;
  std::ostringstream Out, Err;
  // Session writes into Out and Err for its whole life, so it must stay declared after them:
  // members are built in this order and destroyed in reverse.
  TSession Session{Out, Err};
  std::vector<TCommandPrompt> Prompts;
};

TEST_F(SessionTest, ListsThePaneInTheDocumentedFormat) {
  std::string Listing = Run("ls");
  // The groups are the kind, the size, a second number and the name. The time is matched by its
  // shape only and not captured, because it changes with every run.
  std::regex Line("([d-])\t(\\d+)\t(\\d+)\t\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\t([^\t\n]+)\n");
  std::vector<std::string> Seen;
  // The iterator skips whatever does not match, so a malformed line shows up as an entry missing
  // from Seen. The line for data.bin becomes "- 7 0 data.bin".
  for (std::sregex_iterator It(Listing.begin(), Listing.end(), Line), End; It != End; ++It)
    Seen.push_back((*It)[1].str() + " " + (*It)[2].str() + " " + (*It)[3].str() + " " + (*It)[4].str());
  // The order counts too: the folders stand before the files, although "data.bin" sorts before
  // "sub".
  EXPECT_EQ(Seen, (std::vector<std::string>{"d 0 0 .svn", "d 0 0 sub", "- 7 0 data.bin",
                                            "- 4 0 \xE8\xAA\xAD\xE3\x82\x80.txt"}))
      << Listing;
  EXPECT_EQ(Run("count; listed; caps"), "4\ntrue\n5\n");
  EXPECT_EQ(Run("pwd"), Dir.Utf8() + "\n");
}

TEST_F(SessionTest, MovesDownAndUpAndReadsFiles) {
  // cat adds no line end of its own, so the output stops right after "inner". The next script
  // starts in sub, since the session keeps its pane.
  EXPECT_EQ(Run("cd sub; pwd; cat inner.txt"), hosttest::TTempFolder::Utf8Of(Dir.Child("sub")) + "\ninner");
  EXPECT_EQ(Run("up; pwd"), Dir.Utf8() + "\n");
  EXPECT_EQ(Run("cat data.bin"), std::string("a\0b\r\nc\n", 7));  // the bytes exactly
  EXPECT_EQ(Run("cat \"\xE8\xAA\xAD\xE3\x82\x80.txt\""), "yomu");
}

TEST_F(SessionTest, UpFromARootReachesTheDesktopAndStaysThere) {
  std::string Script;
  // The exact number does not matter as long as it exceeds the depth of the temporary folder,
  // because further steps stay on the desktop.
  for (int i = 0; i < 64; ++i) Script += "up;";
  EXPECT_EQ(Run(Script + "pwd; count; up; pwd"), "desktop\n0\ndesktop\n");
  // The desktop pane is empty, so there is nothing to cd into; open with a full path is the way
  // back.
  EXPECT_EQ(Run("open '" + Dir.Utf8() + "'; pwd"), Dir.Utf8() + "\n");
}

TEST_F(SessionTest, CopiesAFileIntoAFolder) {
  hosttest::TTempFolder Target;
  // Single quotes keep the blanks and backslashes of a path as they are. A copy that works prints
  // nothing.
  EXPECT_EQ(Run("copy data.bin '" + Target.Utf8() + "'"), "");
  EXPECT_EQ(Target.Read("data.bin"), std::string("a\0b\r\nc\n", 7));
}

// The scripts cover names that are not listed, entries of the wrong kind (cd to a file, cat of a
// folder), unknown commands, and too few or too many words.
TEST_F(SessionTest, NamesThatThePaneDoesNotListAreErrors) {
  const char* Scripts[] = {"cd nothere", "cat nothere", "copy nothere .", "select data.bin nothere",
                           "focus nothere", "cd data.bin", "cat sub", "open ./not-a-folder",
                           "run SVNNoSuchCommand", "frobnicate", "cd", "pwd extra"};
  for (const char* Script : Scripts) {
    // Without this, the message of an earlier script would satisfy the search below.
    Err.str("");
    EXPECT_EQ(Run(Script, TStatus::Failed), "") << Script;
    EXPECT_NE(Err.str().find("vantel: "), std::string::npos) << Script;
  }
  // A failed select leaves the selection as it was; the pane stays put.
  Run("select data.bin");
  // "sub" is listed and only "nothere" is not, so this shows that select takes all of its names or
  // none.
  Run("select sub nothere", TStatus::Failed);
  EXPECT_EQ(Session.SelectedNames(), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(Run("pwd"), Dir.Utf8() + "\n");
  // The failure is remembered even though the last script, pwd, succeeded.
  EXPECT_TRUE(Session.HadFailure());
}

// The whole error text is compared. "sl" is ls with its letters swapped and "refesh" lacks one
// letter, while "frobnicate" is near nothing and gets no suggestion. The quoting hint joins the
// extra words, and for copy it leaves the last word out as the folder.
TEST_F(SessionTest, ErrorsSuggestTheNearestCommandAndQuotingForExtraWords) {
  struct {
    const char* Script;
    const char* Said;
  } Cases[] = {
      {"sl", "vantel: sl: unknown command: sl (did you mean ls?)\n"},
      {"refesh", "vantel: refesh: unknown command: refesh (did you mean refresh?)\n"},
      {"frobnicate", "vantel: frobnicate: unknown command: frobnicate\n"},
      {"cat a b.txt", "vantel: cat: usage: cat NAME (a name with blanks goes in quotes: cat \"a b.txt\")\n"},
      {"copy a b.txt .",
       "vantel: copy: usage: copy NAME FOLDER (a name with blanks goes in quotes: copy \"a b.txt\" FOLDER)\n"},
      {"cd a b", "vantel: cd: usage: cd NAME\n"},
  };
  for (const auto& C : Cases) {
    Err.str("");
    Run(C.Script, TStatus::Failed);
    EXPECT_EQ(Err.str(), C.Said);
  }
}

TEST_F(SessionTest, AWorkingCopyEnablesTheCommandsAndTheyPromptWithTheSelection) {
  std::string Actions = Run("actions");
  EXPECT_NE(Actions.find("SVNCommit\ttrue\t"), std::string::npos) << Actions;
  EXPECT_NE(Actions.find("SVNToRepository\ttrue\t"), std::string::npos) << Actions;
  EXPECT_EQ(Run("select data.bin; run SVNCommit"), "result\ttrue\n");
  ASSERT_EQ(Prompts.size(), 1u);
  EXPECT_EQ(Prompts[0].Directory, Dir.Utf8());
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(Prompts[0].CommandText.rfind("svn commit -m \"MSG\"", 0), 0u) << Prompts[0].CommandText;
  EXPECT_NE(Prompts[0].CommandText.find("data.bin"), std::string::npos) << Prompts[0].CommandText;
  // The text before MSG, from "svn" to the opening quote, is 15 characters long, so start 15 and
  // length 3 select exactly MSG, the part to be typed over.
  EXPECT_EQ(Prompts[0].SelStart, 15);
  EXPECT_EQ(Prompts[0].SelLength, 3);
  // A subfolder is inside the working copy too: its ".svn" stands above it.
  Actions = Run("cd sub; actions");
  EXPECT_NE(Actions.find("SVNCommit\ttrue\t"), std::string::npos) << Actions;
  // Above the working copy the same commands report themselves disabled, and
  // batch mode still runs them, as the real host may call a command without
  // asking its state.
  Actions = Run("up; up; actions");
  // The two steps up lead from sub to the folder and then to its parent. The check holds only if
  // the temporary folder does not itself lie inside a working copy.
  EXPECT_NE(Actions.find("SVNCommit\tfalse\t"), std::string::npos) << Actions;
  EXPECT_EQ(Run("run SVNCommit"), "result\ttrue\n");
  EXPECT_EQ(Prompts.size(), 2u);
}

TEST_F(SessionTest, ABoxGoesToTheHookAndQuitEndsTheScript) {
  std::vector<TMessageBox> Boxes;
  Session.Hooks().ShowMessage = [&](const TMessageBox& B) {
    Boxes.push_back(B);
    return 1;
  };
  // name stands after quit and must not run. Its output would show in Out, which also stays empty
  // because the box went to the hook.
  EXPECT_EQ(Session.RunScript("about; quit; name"), TStatus::Quit);
  EXPECT_EQ(Out.str(), "");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Caption, "Quillpost");
  EXPECT_EQ(Boxes[0].Style, 0x40u);
}

TEST_F(SessionTest, ShutdownLeavesNoLiveBlockOnTheHostHeap) {
  Run("actions; name; cat data.bin");
  // Blocks must be live before the shutdown, or the zero afterwards would prove nothing.
  EXPECT_GT(Session.LiveHeapBlocks(), 0);
  Session.Shutdown();
  EXPECT_EQ(Session.LiveHeapBlocks(), 0);
  Err.str("");
  EXPECT_EQ(Session.RunScript("name"), TStatus::Failed);  // nothing is loaded now
}

// --- the program

struct TProgramRun {
  int Status;
  std::string Out, Err;
};

// Runs the program inside the test process with strings for its streams. Args starts with the
// first option, without a program name, and Stdin supplies the commands when there is no -c.
TProgramRun RunVantel(std::vector<std::string> Args, const std::string& Stdin = "") {
  std::istringstream In(Stdin);
  std::ostringstream Out, Err;
  int Status = VantelMain(Args, In, Out, Err, false);
  return {Status, Out.str(), Err.str()};
}

// The first line answers name. The rest is the box: a header with caption and style (64 is 0x40),
// the text, and a closing "end".
const char kAboutOutput[] =
    "Quillpost\n"
    "message\tQuillpost\t64\n"
    "\xE3\x81\x93\xE3\x81\xAE\xE3\x83\x96\xE3\x83\xAA\xE3\x83\x83\xE3\x82\xB8\xE3\x81\xAFsvn.exe"
    "\xE3\x82\x92\xE9\x96\x93\xE6\x8E\xA5\xE7\x9A\x84\xE3\x81\xAB\xE5\x91\xBC\xE3\x82\x93\xE3\x81\xA7"
    "\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99.\n"
    "end\n";

TEST(Program, PrintsNameAndAboutInTheDocumentedFormatFromEitherSource) {
  TProgramRun R = RunVantel({"--plugin", hosttest::PluginFile(), "-c", "name; about"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, kAboutOutput);
  EXPECT_EQ(R.Err, "");
  // The same commands from standard input.
  R = RunVantel({"--plugin", hosttest::PluginFile()}, "name\nabout\n");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, kAboutOutput);
}

// Status 1 means that a command failed, that the script could not be split or that nothing
// registered; 2 means that the options, the start folder or the module file were unusable. "cd
// missing; name" gives 1, so a later command does not reset the status.
TEST(Program, EachKindOfFailureEndsWithItsExitStatus) {
  hosttest::TTempFolder Dir;
  std::string Plugin = hosttest::PluginFile();
  struct {
    std::vector<std::string> Args;
    int Status;
  } Cases[] = {
      {{"--plugin", Plugin, "-c", "heap"}, 0},
      {{"--plugin", Plugin, "-c", "cd missing; name"}, 1},
      {{"--plugin", Plugin, "-c", "cat 'open"}, 1},
      {{"--plugin", Plugin, "--interface-version", "249", "-c", "name"}, 1},  // nothing registered
      {{"--plugin", Plugin, "--interface-version", "x"}, 2},
      {{"--plugin", Plugin, "-c"}, 2},
      {{"--plugin"}, 2},
      {{"--plugin", Plugin, "--bogus"}, 2},
      {{"--plugin", Plugin, Dir.Utf8(), Dir.Utf8()}, 2},
      {{"--plugin", Plugin, "-c", "pwd", hosttest::TTempFolder::Utf8Of(Dir.Child("missing"))}, 2},
      {{"--plugin", hosttest::TTempFolder::Utf8Of(Dir.Child("no-such-module")), "-c", "name"}, 2},
  };
  for (const auto& C : Cases) {
    TProgramRun R = RunVantel(C.Args);
    std::string Shown;
    for (const std::string& A : C.Args) Shown += A + " ";
    EXPECT_EQ(R.Status, C.Status) << Shown << "\n" << R.Err;
    if (C.Status != 0) {
      EXPECT_FALSE(R.Err.empty()) << Shown;
    }
  }
}

TEST(Program, OtherVersionsShowNothingAndLaterCommandsStillRun) {
  TProgramRun R = RunVantel({"--plugin", hosttest::PluginFile(), "--interface-version", "251", "-c",
                             "about; name; heap"});
  // heap comes last on purpose: its "0" shows that the two failed commands before it did not end
  // the script.
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "0\n");  // no box, no name; the heap holds nothing of the module
}

// Windows names cannot hold a TAB.
#if defined(_WIN32)
const char kTabbedName[] = "a b.txt", kTabbedField[] = "a b.txt";
#else
// The first is the name on disk, the second its form in the output, where the TAB has become a
// backslash and a "t".
const char kTabbedName[] = "a\tb.txt", kTabbedField[] = "a\\tb.txt";
#endif

TEST(Program, PrintsThePromptAsOneLineOfFields) {
  hosttest::TTempFolder Dir;
  Dir.MakeDir(".svn");
  Dir.Write(kTabbedName, "");
  TProgramRun R = RunVantel(
      {"--plugin", hosttest::PluginFile(), "-c", std::string("select '") + kTabbedName + "'; run SVNCommit", Dir.Utf8()});
  EXPECT_EQ(R.Status, 0) << R.Err;
  std::vector<std::string> Fields;
  std::string Line = R.Out.substr(0, R.Out.find('\n'));
  // The loop ends only at the last field. There Tab is npos, and substr cuts the huge count down
  // to the rest of the line. A TAB left unescaped in a name would give more than the six fields
  // expected below.
  for (std::size_t From = 0;;) {
    std::size_t Tab = Line.find('\t', From);
    Fields.push_back(Line.substr(From, Tab - From));
    if (Tab == std::string::npos) break;
    From = Tab + 1;
  }
  ASSERT_EQ(Fields.size(), 6u) << R.Out;
  EXPECT_EQ(Fields[0], "prompt");
  EXPECT_EQ(Fields[2], Dir.Utf8());
  EXPECT_NE(Fields[3].find(kTabbedField), std::string::npos) << Fields[3];  // a TAB in the name escaped
  EXPECT_EQ(Fields[4], "15");
  EXPECT_EQ(Fields[5], "3");
  EXPECT_EQ(R.Out.substr(R.Out.find('\n') + 1), "result\ttrue\n");
}

TEST(Program, StartsInTheNamedFolder) {
  hosttest::TTempFolder Dir;
  Dir.Write("only.txt", "");
  TProgramRun R = RunVantel({"--plugin", hosttest::PluginFile(), "-c", "pwd; count", Dir.Utf8()});
  EXPECT_EQ(R.Status, 0) << R.Err;
  // The count of 1 shows that the pane has no entry for the parent folder.
  EXPECT_EQ(R.Out, Dir.Utf8() + "\n1\n");
}

}  // namespace
