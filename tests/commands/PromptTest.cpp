// The commands that prefill the host's command-line prompt (the five of the
// seven, and update, revert, log and status), and their lines run with the
// real client.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "FakeHost.h"
#include "commands/PromptActions.h"
#include "commands/PromptLine.h"
#include "commands/SVNObserver.h"
#include "frame/CodePage.h"
#include "support/SvnRepo.h"

namespace cmdtest {
namespace {

enum class TKind { Commit, Diff, Add, Move, Delete, Update, Revert, Log, Status };

qp::TRef<qp::IAction> MakeAction(TKind Kind, qp::TSVNObserver* Observer) {
  switch (Kind) {
    case TKind::Commit: return qp::TRef<qp::IAction>(new qp::TSVNCommitAction(Observer));
    case TKind::Diff: return qp::TRef<qp::IAction>(new qp::TSVNDiffAction(Observer));
    case TKind::Add: return qp::TRef<qp::IAction>(new qp::TSVNAddAction(Observer));
    case TKind::Move: return qp::TRef<qp::IAction>(new qp::TSVNMoveAction(Observer));
    case TKind::Delete: return qp::TRef<qp::IAction>(new qp::TSVNDeleteAction(Observer));
    case TKind::Update: return qp::TRef<qp::IAction>(new qp::TSVNUpdateAction(Observer));
    case TKind::Revert: return qp::TRef<qp::IAction>(new qp::TSVNRevertAction(Observer));
    case TKind::Log: return qp::TRef<qp::IAction>(new qp::TSVNLogAction(Observer));
    case TKind::Status: return qp::TRef<qp::IAction>(new qp::TSVNStatusAction(Observer));
  }
  return {};
}

struct TPromptCase {
  const char* Name;
  TKind Kind;
  std::vector<std::u16string> Items;
  std::vector<std::u16string> Selected;
  std::u16string Focus;
  std::u16string Text;
  std::int32_t SelStart, SelLength;
};

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override { Host.Reset(); }
  qp::TRef<qp::TSVNObserver> Observer{new qp::TSVNObserver()};

  void Check(const TPromptCase& C) {
    SCOPED_TRACE(C.Name);
    Host.Reset();
    Host.Show(new TFakeRepository({}, u"/home/u/wc"));
    Host.View->SetItems(C.Items, C.Selected, C.Focus);
    qp::TRef<qp::IAction> Action = MakeAction(C.Kind, Observer.Get());
    // The enabled state is not consulted: the observer has seen nothing.
    EXPECT_TRUE(Action->Execute());
    ASSERT_EQ(Host.CommandLine->Prompts.size(), 1u);
    const TPrompt& P = Host.CommandLine->Prompts[0];
    EXPECT_EQ(Utf8(P.Text), Utf8(C.Text));
    EXPECT_EQ(P.SelStart, C.SelStart);
    EXPECT_EQ(P.SelLength, C.SelLength);
    EXPECT_EQ(P.Directory, u"/home/u/wc");
  }
};

TEST_F(PromptTest, EachCommandPrefillsItsLineAndSelectsWhatTheUserEdits) {
  const TPromptCase Cases[] = {
      {"commit, two selected", TKind::Commit, {u"a.c", u"b.h", u"c.txt"}, {u"a.c", u"b.h"}, u"c.txt",
       u"svn commit -m \"MSG\" a.c b.h", 15, 3},
      {"commit, no items", TKind::Commit, {}, {}, u"", u"svn commit -m \"MSG\"", 15, 3},
      {"move, one selected", TKind::Move, {u"new.c", u"old.txt"}, {u"old.txt"}, u"new.c",
       u"svn move old.txt old.txt", 17, 7},
      {"move, two selected", TKind::Move, {u"a", u"b"}, {u"a", u"b"}, u"a", u"svn move a b ", 13, 0},
      {"diff, focus only", TKind::Diff, {u"main.c", u"util.c"}, {}, u"main.c", u"svn diff main.c ", 16, 0},
      {"diff, no items", TKind::Diff, {}, {}, u"", u"svn diff ", 9, 0},
      {"add, one selected", TKind::Add, {u"new.c", u"old.c"}, {u"new.c"}, u"old.c", u"svn add new.c ", 14, 0},
      {"delete, one selected", TKind::Delete, {u"x.tmp"}, {u"x.tmp"}, u"x.tmp", u"svn delete x.tmp ", 17, 0},
      // The four after the seven: built as add and delete are.
      {"update, two selected", TKind::Update, {u"a", u"b", u"c"}, {u"a", u"c"}, u"b", u"svn update a c ", 15, 0},
      {"update, no items", TKind::Update, {}, {}, u"", u"svn update ", 11, 0},
      {"revert, focus only", TKind::Revert, {u"a", u"b"}, {}, u"b", u"svn revert b ", 13, 0},
      {"revert, no items", TKind::Revert, {}, {}, u"", u"svn revert ", 11, 0},
      {"log, one selected", TKind::Log, {u"v@", u"w"}, {u"v@"}, u"w", u"svn log v@@ ", 12, 0},
      {"log, no items", TKind::Log, {}, {}, u"", u"svn log ", 8, 0},
      {"status, dash and blank", TKind::Status, {u"-x.txt", u"a b"}, {u"-x.txt", u"a b"}, u"", u"svn status ./-x.txt 'a b' ", 26, 0},
      {"status, no items", TKind::Status, {}, {}, u"", u"svn status ", 11, 0},
  };
  for (const auto& C : Cases) Check(C);
}

TEST_F(PromptTest, SelectedNamesGoInIndexOrderUnquotedAndALoneMoveNameTwice) {
  const TPromptCase Cases[] = {
      // Several selected: MSG stays selected, the last name ends the line.
      {"commit, three selected", TKind::Commit, {u"a", u"b", u"c"}, {u"a", u"b", u"c"}, u"a",
       u"svn commit -m \"MSG\" a b c", 15, 3},
      // The second copy of a lone name: "svn move" + 1 + name + 1.
      {"move, lone name with blank", TKind::Move, {u"my file.txt"}, {u"my file.txt"}, u"my file.txt",
       u"svn move 'my file.txt' 'my file.txt'", 23, 13},
      {"move, focus only", TKind::Move, {u"a", u"b"}, {}, u"b", u"svn move b ", 11, 0},
      {"move, no items", TKind::Move, {}, {}, u"", u"svn move ", 9, 0},
      {"add, no items", TKind::Add, {}, {}, u"", u"svn add ", 8, 0},
      {"delete, no items", TKind::Delete, {}, {}, u"", u"svn delete ", 11, 0},
      // Index order, not the order of selection; the focus is named only
      // when it is selected.
      {"index order", TKind::Delete, {u"z", u"m", u"a"}, {u"a", u"z"}, u"m", u"svn delete z a ", 15, 0},
      // A name with a blank goes in quoted (the shell's quotes here); lengths count UTF-16 units.
      {"japanese name", TKind::Diff, {u"資料 一覧.txt"}, {u"資料 一覧.txt"}, u"", u"svn diff '資料 一覧.txt' ", 21, 0},
  };
  for (const auto& C : Cases) Check(C);
}

TEST_F(PromptTest, ThePromptIsTitledWithTheCaption) {
  Host.View->SetItems({u"a"}, {u"a"});
  qp::TRef<qp::IAction> Commit = MakeAction(TKind::Commit, Observer.Get());
  ASSERT_TRUE(Commit->Execute());
  ASSERT_EQ(Host.CommandLine->Prompts.size(), 1u);
  EXPECT_EQ(Host.CommandLine->Prompts[0].Caption, u"コミット...");
}

TEST_F(PromptTest, NoPromptWithoutTheHostsCommandLine) {
  Host.Application = qp::TRef<qp::IInterface>(new TPlainObject());
  qp::TRef<qp::IAction> Diff = MakeAction(TKind::Diff, Observer.Get());
  EXPECT_FALSE(Diff->Execute());

  Host.Reset();
  Host.Thread = qp::TRef<qp::IInterface>(new TPlainObject());
  EXPECT_FALSE(Diff->Execute());
  EXPECT_TRUE(Host.CommandLine->Prompts.empty());
}

// The line each command offers for names svn would misread ("@" starts a peg
// revision, "-" an option), run as offered by the shell in a real working
// copy with the real client: it acts on exactly the named entries.
class PromptRealSvnTest : public PromptTest {
 protected:
  qptest::TSvnRepo Repo;
  void SetUp() override {
    PromptTest::SetUp();
    for (const char* Name : {"v", "v@", "-x.txt", "user@example.com.txt", "-y@z", "r@1", "plain.txt"})
      Repo.WriteFile(Name, "one\n");
    Repo.Commit();
  }
  // The line the command offers with Names selected in the working copy.
  std::u16string Offered(TKind Kind, const std::vector<std::u16string>& Names) {
    Host.Reset();
    Host.Show(new TFakeRepository({}, qp::Utf8ToWide(Repo.WorkingCopy())));
    Host.View->SetItems(Names, Names, Names.front());
    EXPECT_TRUE(MakeAction(Kind, Observer.Get())->Execute());
    return Host.CommandLine->Prompts.empty() ? std::u16string() : Host.CommandLine->Prompts[0].Text;
  }
  // Runs Line as the host's prompt does: by the shell, in the working copy.
  int RunLine(const std::u16string& Line, std::string* Output = nullptr) {
    return qptest::TSvnRepo::Run({"sh", "-c", "cd '" + Repo.WorkingCopy() + "' && " + Utf8(Line)}, Output,
                                 {"HOME=" + Repo.Folder()});
  }
  // Each changed entry's status letter.
  std::map<std::string, char> Status() {
    std::string Text;
    RunLine(u"svn status", &Text);
    std::map<std::string, char> Changed;
    for (std::size_t At = 0, End; (End = Text.find('\n', At)) != std::string::npos; At = End + 1)
      if (End - At > 8 && Text[At] != ' ') Changed[Text.substr(At + 8, End - At - 8)] = Text[At];
    return Changed;
  }
  void Append(const std::string& Name) { std::ofstream(Repo.WorkingCopy() + "/" + Name, std::ios::app) << "two\n"; }
  void Revert() { ASSERT_EQ(RunLine(u"svn revert -q -R ."), 0); }
};

TEST_F(PromptRealSvnTest, EachCommandsLineActsOnTheNamedEntries) {
  using TStatus = std::map<std::string, char>;
  // Delete: "v@" and not "v".
  std::u16string Line = Offered(TKind::Delete, {u"v@", u"-x.txt", u"user@example.com.txt"});
  EXPECT_EQ(Utf8(Line), "svn delete v@@ ./-x.txt user@example.com.txt@ ");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Status(), (TStatus{{"v@", 'D'}, {"-x.txt", 'D'}, {"user@example.com.txt", 'D'}}));
  Revert();

  // Add: new names of both kinds.
  for (const char* Name : {"new@example.com.txt", "-new.txt", "n@2"}) std::ofstream(Repo.WorkingCopy() + "/" + Name);
  Line = Offered(TKind::Add, {u"new@example.com.txt", u"-new.txt", u"n@2"});
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Status(), (TStatus{{"new@example.com.txt", 'A'}, {"-new.txt", 'A'}, {"n@2", 'A'}}));
  Revert();
  for (const char* Name : {"new@example.com.txt", "-new.txt", "n@2"}) std::remove((Repo.WorkingCopy() + "/" + Name).c_str());

  // Commit: the named changes go, "v" stays changed.
  for (const char* Name : {"v", "v@", "-y@z", "r@1"}) Append(Name);
  Line = Offered(TKind::Commit, {u"v@", u"-y@z", u"r@1"});
  EXPECT_EQ(Utf8(Line), "svn commit -m \"MSG\" v@@ ./-y@z@ r@1@");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Status(), (TStatus{{"v", 'M'}}));
  Revert();

  // Diff takes each name as the path it is.
  for (const char* Name : {"v@", "-y@z", "r@1"}) Append(Name);
  Line = Offered(TKind::Diff, {u"v@", u"-y@z", u"r@1"});
  EXPECT_EQ(Utf8(Line), "svn diff v@ ./-y@z r@1 ");
  std::string Diff;
  ASSERT_EQ(RunLine(Line, &Diff), 0) << Utf8(Line);
  for (const char* Name : {"v@", "-y@z", "r@1"}) EXPECT_NE(Diff.find(std::string("Index: ") + Name + "\n"), std::string::npos) << Diff;
  EXPECT_EQ(Diff.find("Index: v\n"), std::string::npos) << Diff;
  Revert();

  // Move: the source as svn reads it, the destination (the selected copy,
  // which the user types over) as the name is.
  const auto MoveTo = [&](const std::u16string& Name, const std::u16string& NewName) {
    const std::u16string Offer = Offered(TKind::Move, {Name});
    const TPrompt& P = Host.CommandLine->Prompts.at(0);
    EXPECT_EQ(Offer.substr(std::size_t(P.SelStart), std::size_t(P.SelLength)), qp::SvnPathName(Name, qp::TNameRule::LiteralPath));
    return Offer.substr(0, std::size_t(P.SelStart)) + NewName;
  };
  Line = MoveTo(u"v@", u"moved@");
  EXPECT_EQ(Utf8(Line), "svn move v@@ moved@");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Status(), (TStatus{{"v@", 'D'}, {"moved@", 'A'}}));
  Line = MoveTo(u"-x.txt", u"./-moved");
  EXPECT_EQ(Utf8(Line), "svn move ./-x.txt ./-moved");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Status(), (TStatus{{"v@", 'D'}, {"moved@", 'A'}, {"-x.txt", 'D'}, {"-moved", 'A'}}));
}

// Update, revert, log and status: each line, run by the shell, acts on
// exactly the selected "v@" and "-x.txt", never on "v" or "plain.txt".
TEST_F(PromptRealSvnTest, TheFourLaterLinesActOnTheSelectedEntriesOnly) {
  const std::vector<std::u16string> Selected = {u"v@", u"-x.txt"};
  const std::vector<std::string> Untouched = {"v", "plain.txt"};
  for (const char* Name : {"v", "v@", "-x.txt", "plain.txt"}) {
    Repo.WriteFile(Name, std::string("changed ") + Name + "\n");
    Repo.Commit(std::string("changes ") + Name);
  }
  const auto Revision = [&](const std::string& Name) {
    std::string Text;
    RunLine(u"svn info --show-item revision ./" + qp::Utf8ToWide(Name) + u"@", &Text);
    return Text;
  };

  // Update: back to the first revision, then only the two come up to date.
  ASSERT_EQ(RunLine(u"svn update -q -r 1 ."), 0);
  std::u16string Line = Offered(TKind::Update, Selected);
  EXPECT_EQ(Utf8(Line), "svn update v@@ ./-x.txt ");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  EXPECT_EQ(Revision("v@"), Revision("-x.txt"));
  EXPECT_NE(Revision("v@"), "1\n");
  for (const std::string& Name : Untouched) EXPECT_EQ(Revision(Name), "1\n") << Name;
  ASSERT_EQ(RunLine(u"svn update -q ."), 0);

  // Status and revert: all four changed; the line names and undoes the two.
  for (const char* Name : {"v", "v@", "-x.txt", "plain.txt"}) Append(Name);
  Line = Offered(TKind::Status, Selected);
  EXPECT_EQ(Utf8(Line), "svn status v@@ ./-x.txt ");
  std::string Text;
  ASSERT_EQ(RunLine(Line, &Text), 0) << Utf8(Line);
  EXPECT_EQ(Text, "M       v@\nM       -x.txt\n");
  Line = Offered(TKind::Revert, Selected);
  EXPECT_EQ(Utf8(Line), "svn revert v@@ ./-x.txt ");
  ASSERT_EQ(RunLine(Line), 0) << Utf8(Line);
  using TStatus = std::map<std::string, char>;
  EXPECT_EQ(Status(), (TStatus{{"v", 'M'}, {"plain.txt", 'M'}}));
  Revert();

  // Log: the history of the one selected (svn logs one working-copy path),
  // its commit message naming it.
  for (const std::u16string& Name : Selected) {
    Line = Offered(TKind::Log, {Name});
    EXPECT_EQ(Line, u"svn log " + qp::SvnPathName(Name, qp::TNameRule::PegTarget) + u" ");
    ASSERT_EQ(RunLine(Line, &Text), 0) << Utf8(Line);
    EXPECT_NE(Text.find("changes " + Utf8(Name) + "\n"), std::string::npos) << Text;
    for (const std::string Other : {"v", "v@", "-x.txt", "plain.txt"}) {
      if (Other == Utf8(Name)) continue;
      EXPECT_EQ(Text.find("changes " + Other + "\n"), std::string::npos) << Text;
    }
  }
}

}  // namespace
}  // namespace cmdtest
