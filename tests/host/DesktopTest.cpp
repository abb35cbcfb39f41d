// The POSIX desktop stand-ins, reached the way the module reaches them: by
// exact name in the program's export table.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <thread>

#include "frame/Desktop.h"
#include "frame/HostExports.h"
#include "frame/VantelIntf.h"
#include "host/core/DesktopHost.h"
#include "host/core/HostEntries.h"
#include "host/batch/BatchPrinters.h"
#include "host/core/Cancel.h"
#include "host/core/Session.h"
#include "HostTestSupport.h"

#include <sstream>

namespace {

using namespace qp;
namespace hd = qp::host::desktop;

void* Entry(const char* Name) {
  void* Table = dlsym(RTLD_DEFAULT, QP_HOST_EXPORT_TABLE_NAME);
  if (!Table) return nullptr;
  for (auto* E = static_cast<const THostExport*>(Table); E->Name; ++E)
    if (std::strcmp(E->Name, Name) == 0) return E->Entry;
  return nullptr;
}

template <class F>
F EntryAs(const char* Name) {
  void* P = Entry(Name);
  F Fn = nullptr;
  std::memcpy(&Fn, &P, sizeof Fn);
  return Fn;
}

TEST(ExportTable, PublishesEveryEntryUnderItsExactName) {
  // A missing desktop entry would not fail anything loudly: the module would
  // just show nothing. So every one is checked.
  const char* Names[] = {
      "Vantel@GetInterfaceVersion", "Vantel@GetApplication", "Vantel@GetCurrentThread",
      "@Borlndmm@SysGetMem$qqri", "@Borlndmm@SysFreeMem$qqrpv", "@Borlndmm@SysReallocMem$qqrpvi",
      "@Borlndmm@SysAllocMem$qqri", "@Borlndmm@SysRegisterExpectedMemoryLeak$qqrpi",
      "@Borlndmm@SysUnregisterExpectedMemoryLeak$qqrpi", QP_DESKTOP_MESSAGEBOXW, QP_DESKTOP_GETACTIVEWINDOW,
      QP_DESKTOP_LOADCURSORW, QP_DESKTOP_SETCURSOR, QP_DESKTOP_GETCURSORPOS, QP_DESKTOP_WINDOWFROMPOINT,
      QP_DESKTOP_GETWINDOWTHREADPROCESSID, QP_DESKTOP_GETCURRENTTHREADID, QP_DESKTOP_SENDMESSAGEW,
      QP_DESKTOP_SHGETSPECIALFOLDERLOCATION, QP_DESKTOP_CANCELREQUESTED, QP_DESKTOP_PROMPTCREDENTIALSW};
  for (const char* Name : Names) EXPECT_NE(Entry(Name), nullptr) << Name;
  EXPECT_EQ(Entry("Vantel@GetInterfaceversion"), nullptr);  // exact, case and all
  qp::host::SetInterfaceVersion(251);
  EXPECT_EQ(EntryAs<TGetInterfaceVersion>("Vantel@GetInterfaceVersion")(), 251);
  qp::host::SetInterfaceVersion(250);
}

// What batch mode prints for a box the module shows: the caption as one
// field, the text's lines with their line ends normalised, then "end".
// A session with the batch printers, the module loaded.
class BatchMessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    qp::host::InstallBatchPrinters(Session.Hooks(), Out);
    qp::host::TSessionOptions Options;
    Options.PluginFile = hosttest::PluginFile();
    ASSERT_TRUE(Session.Start(Options)) << Err.str();
  }
  std::ostringstream Out, Err;
  qp::host::TSession Session{Out, Err};
};

TEST_F(BatchMessageBox, PrintsCaptionStyleAndNormalisedLines) {
  auto Box = EntryAs<int (*)(void*, const WideChar*, const WideChar*, std::uint32_t)>(QP_DESKTOP_MESSAGEBOXW);
  struct {
    const char16_t* Text;
    const char16_t* Caption;
    const char* Printed;
  } Cases[] = {
      {u"a\r\nb\rc\n\nd", u"cap\tx", "message\tcap\\tx\t16\na\nb\nc\n\nd\nend\n"},
      {u"one line\r\n", u"", "message\t\t16\none line\nend\n"},
      {u"", u"\u60c5\u5831", "message\t\xE6\x83\x85\xE5\xA0\xB1\t16\nend\n"},
  };
  for (const auto& C : Cases) {
    Out.str("");
    EXPECT_EQ(Box(nullptr, C.Text, C.Caption, 16), 1);  // answered with OK
    EXPECT_EQ(Out.str(), C.Printed);
  }
}

// A box that asks a question takes the answers that `answer` holds, one
// each in order, else its safest button; a line says which button it was.
TEST_F(BatchMessageBox, AQuestionTakesTheHeldAnswerElseItsSafestButton) {
  EXPECT_EQ(Session.RunScript("answer no yes"), qp::host::TStatus::Ok);
  EXPECT_EQ(Session.RunScript("answer maybe"), qp::host::TStatus::Failed);  // no such button: nothing held
  auto Box = EntryAs<int (*)(void*, const WideChar*, const WideChar*, std::uint32_t)>(QP_DESKTOP_MESSAGEBOXW);
  struct {
    std::uint32_t Style;
    int Answer;
    const char* Word;
  } Cases[] = {
      {0x40, 1, nullptr},      // OK alone asks nothing and takes no held answer
      {0x223, 7, "no"},        // yes/no/cancel: the first held answer
      {0x4, 6, "yes"},         // yes/no: the second
      {0x223, 2, "cancel"},    // none left: Cancel where there is one
      {0x24, 7, "no"},         // else No
      {0x1, 2, "cancel"},
  };
  for (const auto& C : Cases) {
    Out.str("");
    EXPECT_EQ(Box(nullptr, u"text", u"cap", C.Style), C.Answer) << C.Style;
    const std::string Printed = "message\tcap\t" + std::to_string(C.Style) + "\ntext\nend\n" +
                                (C.Word ? std::string("answer\t") + C.Word + "\n" : "");
    EXPECT_EQ(Out.str(), Printed);
  }
}

// The module's runner asks this entry while its child runs: yes from the
// request (Ctrl-C, a signal) until the next command starts.
TEST(CancelEntry, AnswersYesFromTheRequestUntilTheNextCommand) {
  std::ostringstream Out, Err;
  qp::host::TSession Session(Out, Err);
  qp::host::TSessionOptions Options;
  Options.PluginFile = hosttest::PluginFile();
  ASSERT_TRUE(Session.Start(Options)) << Err.str();
  auto Cancel = EntryAs<int (*)()>(QP_DESKTOP_CANCELREQUESTED);
  ASSERT_NE(Cancel, nullptr);
  EXPECT_EQ(Cancel(), 0);
  qp::host::RequestCancel();
  EXPECT_EQ(Cancel(), 1);
  EXPECT_EQ(Session.Run({"heap"}), qp::host::TStatus::Ok);
  EXPECT_EQ(Cancel(), 0);
  // A request during a command fails it as cancelled.
  Session.Hooks().ShowMessage = [](const qp::host::TMessageBox&) {
    qp::host::RequestCancel();
    return 1;
  };
  Err.str("");
  EXPECT_EQ(Session.Run({"about"}), qp::host::TStatus::Failed);
  EXPECT_EQ(Err.str(), "vantel: about: cancelled\n");
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hd::Begin({[this](const hd::TShownBox&) { return Answer; }, [this](bool Busy) { Changes.push_back(Busy); },
               [this](const qp::host::TLoginQuestion& Question, qp::host::TLogin& Login) {
                 Asked.push_back(Question.Server + " " + Question.User + " " + Question.Realm +
                                 (Question.Refused ? " refused" : ""));
                 if (!Gives) return false;
                 Login.User = GivenUser;
                 Login.Password.Assign(GivenPassword);
                 return true;
               }});
  }
  void TearDown() override { hd::End(); }

  int Answer = 1;
  std::vector<bool> Changes;
  bool Gives = true;
  std::string GivenUser, GivenPassword;
  std::vector<std::string> Asked;
};

// The module's login prompt: the offered name reaches the presenter, the
// answer comes back zero-terminated in the module's buffers; an answer that
// does not fit, or none, is a cancel with empty buffers.
TEST_F(DesktopTest, TheLoginPromptFillsTheModulesBuffersOrCancels) {
  auto Prompt = EntryAs<int (*)(const WideChar*, const WideChar*, WideChar*, std::uint32_t, WideChar*, std::uint32_t,
                                std::uint32_t)>(QP_DESKTOP_PROMPTCREDENTIALSW);
  ASSERT_NE(Prompt, nullptr);
  struct {
    bool Gives;
    std::string User, Password;
    int Answered;
    std::u16string UserBack, PasswordBack;
  } Cases[] = {
      {true, "\xE5\xA4\xAA\xE9\x83\x8E", "pa ss", 1, u"\u592A\u90CE", u"pa ss"},  // 太郎
      {true, "bob", "", 1, u"bob", u""},
      {true, "bob", "12345678", 0, u"", u""},  // 8 units do not fit in 8 with the zero
      {true, "abcdefgh", "x", 0, u"", u""},
      {false, "", "", 0, u"", u""},
  };
  for (const auto& C : Cases) {
    Gives = C.Gives;
    GivenUser = C.User;
    GivenPassword = C.Password;
    WideChar User[8] = u"alice", Password[8] = u"junk";
    EXPECT_EQ(Prompt(u"svn://h:3690", u"Alpha", User, 8, Password, 8, QP_CREDENTIALS_REFUSED), C.Answered) << C.User;
    if (C.Answered) {
      EXPECT_EQ(std::u16string(User), C.UserBack);
      EXPECT_EQ(std::u16string(Password), C.PasswordBack);
    } else {
      EXPECT_EQ(Password[0], 0) << C.User;
    }
  }
  EXPECT_EQ(Asked, std::vector<std::string>(5, "svn://h:3690 alice Alpha refused"));  // the realm and the refusal reach it
}

TEST_F(DesktopTest, MessageBoxesAreRecordedAndAnswered) {
  auto Box = EntryAs<int (*)(void*, const WideChar*, const WideChar*, std::uint32_t)>(QP_DESKTOP_MESSAGEBOXW);
  Answer = 6;  // what the presenter pressed comes back to the caller
  EXPECT_EQ(Box(hd::MainWindow(), u"text\r\nline", u"caption", 0x34), 6);
  EXPECT_EQ(Box(nullptr, nullptr, nullptr, 0), 6);  // null texts are empty texts
  ASSERT_EQ(hd::ShownBoxes().size(), 2u);
  EXPECT_EQ(hd::ShownBoxes()[0].Owner, hd::MainWindow());
  EXPECT_EQ(hd::ShownBoxes()[0].Caption, u"caption");
  EXPECT_EQ(hd::ShownBoxes()[0].Text, u"text\r\nline");
  EXPECT_EQ(hd::ShownBoxes()[0].Style, 0x34u);
  EXPECT_EQ(hd::ShownBoxes()[1].Text, u"");
}

// The module's pointer restore: find the window under the pointer, check it
// belongs to the calling thread, ask it for its hit test and let it set its
// pointer. The pane answers by showing the arrow again.
TEST_F(DesktopTest, TheBusyPointerLastsUntilThePaneSetsItsOwn) {
  using namespace qp::desktop;
  auto Load = EntryAs<void* (*)(void*, std::intptr_t)>(QP_DESKTOP_LOADCURSORW);
  auto Set = EntryAs<void* (*)(void*)>(QP_DESKTOP_SETCURSOR);
  auto Pos = EntryAs<int (*)(TPoint*)>(QP_DESKTOP_GETCURSORPOS);
  auto Under = EntryAs<void* (*)(TPoint)>(QP_DESKTOP_WINDOWFROMPOINT);
  auto Owner = EntryAs<std::uint32_t (*)(void*, std::uint32_t*)>(QP_DESKTOP_GETWINDOWTHREADPROCESSID);
  auto Me = EntryAs<std::uint32_t (*)()>(QP_DESKTOP_GETCURRENTTHREADID);
  auto Send = EntryAs<std::intptr_t (*)(void*, std::uint32_t, std::uintptr_t, std::intptr_t)>(QP_DESKTOP_SENDMESSAGEW);

  Set(Load(nullptr, kIdcWait));
  EXPECT_TRUE(hd::CursorBusy());
  Set(Load(nullptr, kIdcWait));  // no change, no second report
  TPoint P{};
  ASSERT_EQ(Pos(&P), 1);
  void* Pane = Under(P);
  ASSERT_NE(Pane, nullptr);
  EXPECT_EQ(Owner(Pane, nullptr), Me());
  std::intptr_t Hit = Send(Pane, kWmNcHitTest, 0, (P.Y << 16) | (P.X & 0xFFFF));
  EXPECT_EQ(Hit, 1);  // the client area
  EXPECT_EQ(Send(Pane, kWmSetCursor, reinterpret_cast<std::uintptr_t>(Pane), (kWmMouseMove << 16) | Hit), 1);
  EXPECT_FALSE(hd::CursorBusy());
  EXPECT_EQ(Changes, (std::vector<bool>{true, false}));

  // Another thread is not the pane's: a restore from there sends nothing.
  std::uint32_t Other = 0;
  std::thread([&] { Other = Me(); }).join();
  EXPECT_NE(Other, Owner(Pane, nullptr));
}

TEST_F(DesktopTest, TheDesktopListIsAFixedMarker) {
  auto Location = EntryAs<std::int32_t (*)(void*, std::int32_t, PItemIdList*)>(QP_DESKTOP_SHGETSPECIALFOLDERLOCATION);
  PItemIdList A = nullptr, B = nullptr;
  EXPECT_EQ(Location(nullptr, 0, &A), 0);
  EXPECT_EQ(Location(nullptr, 0, &B), 0);
  EXPECT_NE(A, nullptr);
  EXPECT_EQ(A, B);
  EXPECT_TRUE(hd::IsDesktopItemIdList(A));
  EXPECT_FALSE(hd::IsDesktopItemIdList(nullptr));
}

}  // namespace
