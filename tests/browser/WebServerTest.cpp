// Repositories on a real web server (Apache httpd with mod_dav_svn on
// 127.0.0.1, over http and https with a self-signed certificate): moved
// locations, a redirect to another server, two realms on one server, the
// certificate question, a failing location. svn runs with a HOME of the
// test's own, through a wrapper on PATH that records every argument list and
// environment; the server logs every request's Authorization header.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "RecordingSvn.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/Desktop.h"
#include "frame/WideString.h"
#include "conversation/ReachedUrl.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnLogin.h"
#include "support/LoginPrompts.h"
#include "support/MessageBoxes.h"
#include "support/SvnWebServer.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::ItemNamed;
using test::NameUtf8;
using test::OpenRepositoryUtf8;

constexpr char kAlicePassword[] = "Alpha-pw-7q";
constexpr char kBobPassword[] = "Beta-pw-9x";
constexpr char kDavePassword[] = "Dave-pw-3k";
const std::string kBig(200 * 1024, 'z');

using test::ReadAll;

// Files whose first lines read like svn's notice of a redirect, in the words
// svn uses in English and German: they are files like any other.
const std::vector<std::pair<std::string, std::string>> kNoticeShapedFiles = {
    {"redirecting.txt", "Redirecting to URL 'https://127.0.0.1:1/alpha/other.txt':\nbody\n"},
    {"mirror.txt", "Mirror of 'https://127.0.0.1:1/alpha':\r\nbody\r\n"},
    {"links.txt", "Links from \xE2\x80\x9Chttps://127.0.0.1:1/x\xE2\x80\x9D:\nbody"},
    {"umleitung.txt", "Umleitung zur URL \xE2\x80\x9Ehttp://127.0.0.1:1/y\xE2\x80\x9C:\n\x00\x01" "binary"s},
    {"chain.txt", "Redirecting to URL 'http://a/b':\nRedirecting to URL 'http://c/d':\n"},
    {"only.txt", "Redirecting to URL 'http://a/b':"},
};

std::string Text(const std::u16string& Wide) { return WideToUtf8(Wide); }

std::string PathText(IRepository& Repo) {
  BSTR Raw = nullptr;
  Repo.GetPathText(&Raw);
  const std::string Url = WideToUtf8(WideView(Raw));
  OleFreeString(Raw);
  return Url;
}

// The lines of the server's log that one port answered.
std::string SeenAt(const std::string& Log, const std::string& Server) {
  const std::string Port = Server.substr(Server.rfind(':') + 1) + " ";
  std::string Lines;
  std::size_t At = 0;
  while (At < Log.size()) {
    std::size_t End = Log.find('\n', At);
    if (End == std::string::npos) End = Log.size();
    if (Log.compare(At, Port.size(), Port) == 0) Lines += Log.substr(At, End - At + 1);
    At = End + 1;
  }
  return Lines;
}

class WebServer : public testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    Server = new qptest::TSvnWebServer(
        {{"alpha", "alice", kAlicePassword}, {"alpha", "dave", kDavePassword}, {"beta", "bob", kBobPassword}});
    Server->Alpha().WriteFile("trunk/a.txt", "alpha\n");
    Server->Alpha().WriteFile("trunk/big.bin", kBig);
    Server->Alpha().MakeDir("trunk/sub");
    Server->Alpha().MakeDir("trunk/far");  // the main server sends it to the other one
    for (const auto& [Name, Bytes] : kNoticeShapedFiles) Server->Alpha().WriteFile("notices/" + Name, Bytes);
    Server->Alpha().Commit("fixture");
    Server->Beta().WriteFile("trunk/b.txt", "beta\n");
    Server->Beta().Commit("fixture");
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    ForgetLogins();
    ForgetTrustedCertificates();
    qptest::ClearBoxes();
  }
  // The certificate questions shown so far (the failure boxes aside).
  static std::vector<qptest::TRecordedBox> Questions() {
    std::vector<qptest::TRecordedBox> Asked;
    for (const auto& Box : qptest::RecordedBoxes())
      if (Box.Style & desktop::kYesNoCancel) Asked.push_back(Box);
    return Asked;
  }
  void TearDown() override {
    SetListingAhead(false);
    ForgetLogins();
    ForgetTrustedCertificates();
    // No password on any command line, in any run's environment or in any
    // file under HOME.
    for (const char* Password : {kAlicePassword, kBobPassword, kDavePassword}) {
      EXPECT_EQ(Svn.Runs().find(Password), std::string::npos) << Password;
      EXPECT_EQ(Svn.Environments().find(Password), std::string::npos) << Password;
      EXPECT_TRUE(Svn.HomeLacks(Password)) << Password;
    }
  }

  bool Tls() const { return GetParam(); }
  std::string Main() const { return Server->Main(Tls()); }
  std::string Other() const { return Server->Other(Tls()); }
  // An https server's certificate is accepted for the session first: the
  // question has its own test.
  void TrustFirst() {
    if (Tls()) qptest::QueueBoxAnswer(desktop::kIdNo);
  }
  std::string Runs() const { return Svn.Runs(); }
  // Repo, a listing of alpha's trunk, reads a.txt whole and copies big.bin
  // whole into a folder of its own (Prefix and HOME's name).
  void ExpectAlphaReadsAndCopiesWhole(IRepository& Repo, const std::string& Prefix) const {
    TFileItem Item = ItemNamed(u"a.txt");
    AnsiRef Content = nullptr;
    Repo.ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiView(Content), "alpha\n");
    AnsiRelease(Content);
    const fs::path Copies = Home.parent_path() / (Prefix + Home.filename().string());
    fs::create_directories(Copies);
    TFileItem Big = ItemNamed(u"big.bin");
    Repo.CopyFileTo(&Big, WideString(Copies.u16string()).Get());
    EXPECT_EQ(ReadAll(Copies / "big.bin"), kBig);
  }

  static qptest::TSvnWebServer* Server;
  test::TRecordingSvn Svn{Server->Folder()};
  const fs::path& Home = Svn.Home;
  qptest::TLoginPrompts Prompts;
};
qptest::TSvnWebServer* WebServer::Server = nullptr;

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, WebServer, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& P) { return P.param ? "https" : "http"; });

// A location that answers 301: the repository opens at the URL svn was sent
// to, and no entry, content or copy holds svn's notice of the redirect.
TEST_P(WebServer, AMovedRepositoryOpensAtItsNewPlaceAndReadsWhole) {
  TrustFirst();
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  TRef<IRepository> Repo = OpenRepositoryUtf8(Main() + "/moved/trunk");
  ASSERT_TRUE(Repo->IsListed());
  EXPECT_EQ(PathText(*Repo.Get()), Main() + "/alpha/trunk");
  ASSERT_EQ(Repo->GetCount(), 4);
  for (std::int32_t i = 0; i < Repo->GetCount(); ++i) EXPECT_NE(NameUtf8(*Repo->GetItem(i)), "");
  EXPECT_EQ(Repo->GetCapabilities(), 5);  // its parent, the repository's root, lists

  ExpectAlphaReadsAndCopiesWhole(*Repo.Get(), "copies-");

  ASSERT_EQ(Prompts.Prompts.size(), 1u);
  EXPECT_EQ(Text(Prompts.Prompts[0].Server), Main());
  EXPECT_EQ(Text(Prompts.Prompts[0].Realm), "Alpha");
  // Every run with the login carried --no-auth-cache.
  const std::string Lines = Runs();
  for (std::size_t At = Lines.find("--password-from-stdin"); At != std::string::npos;
       At = Lines.find("--password-from-stdin", At + 1))
    EXPECT_EQ(Lines.compare(At, 37, "--password-from-stdin --no-auth-cache"), 0) << Lines;
}

// A first open that no login and no certificate trust of the session goes
// with (over https a certificate that svn trusts by itself, through an
// authority file in its configuration): the listing goes at once, with the
// parent probe beside it, and nobody asks where the URL leads. A location
// that answers 301 opens so too: svn follows the redirect, the pane shows
// the URL it was given, and what is read and copied there is whole.
TEST_P(WebServer, AFirstOpenWithNothingOfTheUsersIsTheListingAndTheProbe) {
  if (Tls()) {
    fs::create_directories(Home / ".subversion");
    std::ofstream(Home / ".subversion" / "servers")
        << "[global]\nssl-authority-files = " << Server->Folder() << "/cert.pem\n";
  }
  ForgetReachedUrls();
  TRef<IRepository> Repo = OpenRepositoryUtf8(Main() + "/open/trunk");
  ASSERT_TRUE(Repo->IsListed()) << Runs();
  EXPECT_EQ(Repo->GetCapabilities(), 5);
  std::multiset<std::string> Lines;
  std::istringstream In(Runs());
  for (std::string Line; std::getline(In, Line);) Lines.insert(Line);
  EXPECT_EQ(Lines, (std::multiset<std::string>{"ls " + Main() + "/open@", "ls --xml " + Main() + "/open/trunk@"}));

  TRef<IRepository> Moved = OpenRepositoryUtf8(Main() + "/movedopen/trunk");
  ASSERT_TRUE(Moved->IsListed()) << Runs();
  EXPECT_EQ(PathText(*Moved.Get()), Main() + "/movedopen/trunk");
  ASSERT_EQ(Moved->GetCount(), 4);
  for (std::int32_t i = 0; i < Moved->GetCount(); ++i) EXPECT_NE(NameUtf8(*Moved->GetItem(i)), "");
  ExpectAlphaReadsAndCopiesWhole(*Moved.Get(), "firstopen-");
  TRef<IRepository> Sub = test::ChildOf(*Moved.Get(), u"sub");
  EXPECT_TRUE(Sub->IsListed());
  EXPECT_TRUE(Prompts.Prompts.empty());
  EXPECT_TRUE(Questions().empty());
}

// A certificate pinned for the session (the answer No) is svn's to compare:
// a later open on that server asks nothing first, as one with nothing of the
// user's, and its run carries the session's folder (its parent listed a
// moment ago: no probe).
TEST_P(WebServer, AfterTheSessionsAnswerAnOpenIsTheListingAlone) {
  TrustFirst();
  ASSERT_TRUE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed()) << Runs();
  ForgetReachedUrls();
  const std::size_t Before = Runs().size();
  TRef<IRepository> Sub = OpenRepositoryUtf8(Main() + "/open/trunk/sub");
  ASSERT_TRUE(Sub->IsListed()) << Runs();
  std::istringstream In(Runs().substr(Before));
  int Lines = 0;
  for (std::string Line; std::getline(In, Line); ++Lines) {
    EXPECT_EQ(Line.rfind("ls --xml ", 0), 0u) << Line;
    if (Tls()) {
      EXPECT_NE(Line.find("--config-dir"), std::string::npos) << Line;
    }
  }
  EXPECT_EQ(Lines, 1) << Runs().substr(Before);
  EXPECT_EQ(Questions().size(), Tls() ? 1u : 0u);
}

// A location that leads to another server: the password typed for the first
// one never goes there; the other server is asked for by its own name.
TEST_P(WebServer, ARedirectToAnotherServerAsksForItByName) {
  TrustFirst();
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  ASSERT_TRUE(OpenRepositoryUtf8(Main() + "/alpha/trunk")->IsListed());
  if (Tls()) qptest::QueueBoxAnswer(desktop::kIdNo);  // the other server's certificate
  Prompts.Cancel();
  TRef<IRepository> Away = OpenRepositoryUtf8(Main() + "/away/trunk");
  EXPECT_FALSE(Away->IsListed());
  ASSERT_EQ(Prompts.Prompts.size(), 2u) << Runs();
  EXPECT_EQ(Text(Prompts.Prompts[1].Server), Other());
  EXPECT_EQ(Text(Prompts.Prompts[1].Realm), "Alpha");
  const std::string Alice = qptest::TSvnWebServer::BasicAuthorization("alice", kAlicePassword);
  EXPECT_EQ(SeenAt(Server->SeenLog(), Other()).find("Basic"), std::string::npos) << SeenAt(Server->SeenLog(), Other());

  // Typed for the other server, it goes there.
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  TRef<IRepository> Again = OpenRepositoryUtf8(Main() + "/away/trunk");
  EXPECT_TRUE(Again->IsListed());
  EXPECT_EQ(PathText(*Again.Get()), Other() + "/alpha/trunk");
  EXPECT_NE(SeenAt(Server->SeenLog(), Other()).find(Alice), std::string::npos);
}

// Two repositories of one server with logins of their own: each asks once,
// then both work in any order, and each one's parent is found right.
TEST_P(WebServer, TwoRealmsOnOneServerEachAskOnce) {
  TrustFirst();
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  Prompts.Answer(u"bob", Utf8ToWide(kBobPassword));
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    ForgetListableUrls();  // each round probes again
    TRef<IRepository> Alpha = OpenRepositoryUtf8(Main() + "/alpha/trunk");
    TRef<IRepository> Beta = OpenRepositoryUtf8(Main() + "/beta/trunk");
    TRef<IRepository> Sub = OpenRepositoryUtf8(Main() + "/alpha/trunk/sub");
    EXPECT_TRUE(Alpha->IsListed());
    EXPECT_TRUE(Beta->IsListed());
    EXPECT_TRUE(Sub->IsListed());
    EXPECT_EQ(Alpha->GetCapabilities(), 5);
    EXPECT_EQ(Beta->GetCapabilities(), 5);
    EXPECT_EQ(OpenRepositoryUtf8(Main() + "/beta")->GetCapabilities(), 1);  // the server's root lists nothing
  }
  ASSERT_EQ(Prompts.Prompts.size(), 2u);
  EXPECT_EQ(Text(Prompts.Prompts[0].Realm), "Alpha");
  EXPECT_EQ(Text(Prompts.Prompts[1].Realm), "Beta");
  const std::string Seen = Server->SeenLog();
  EXPECT_EQ(Seen.find("/beta/trunk 200 " + qptest::TSvnWebServer::BasicAuthorization("alice", kAlicePassword)),
            std::string::npos);
}

// A wrong password is said before the next prompt; one with a line break is
// refused at the prompt and never reaches svn; a user name in the URL is the
// one offered and used, though another login of that server is held.
TEST_P(WebServer, RefusedAnswersAreSaidAndTheUrlsUserIsTheOneUsed) {
  TrustFirst();
  Prompts.Answer(u"alice", u"wrong");
  Prompts.Answer(u"alice", u"line\nbreak");
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  ASSERT_TRUE(OpenRepositoryUtf8(Main() + "/alpha/trunk")->IsListed());
  ASSERT_EQ(Prompts.Prompts.size(), 3u);
  EXPECT_FALSE(Prompts.Prompts[0].Refused);
  EXPECT_TRUE(Prompts.Prompts[1].Refused);
  EXPECT_TRUE(Prompts.Prompts[2].Refused);
  EXPECT_EQ(Server->SeenLog().find(qptest::TSvnWebServer::BasicAuthorization("alice", "line")), std::string::npos);

  const std::string WithDave = Main().insert(Main().find("://") + 3, "dave@") + "/alpha/trunk";
  Prompts.Answer(u"someone", Utf8ToWide(kDavePassword));
  EXPECT_TRUE(OpenRepositoryUtf8(WithDave)->IsListed());
  ASSERT_EQ(Prompts.Prompts.size(), 4u);
  EXPECT_EQ(Text(Prompts.Prompts[3].Offered), "dave");
  EXPECT_TRUE(Prompts.Prompts[3].UserFixed);
  EXPECT_NE(Server->SeenLog().find(qptest::TSvnWebServer::BasicAuthorization("dave", kDavePassword)),
            std::string::npos);
}

// A location that answers 500, and an error that only quotes svn's login
// code: no prompt, no question, nothing listed.
TEST_P(WebServer, FailuresThatAreNoLoginAskNothing) {
  TrustFirst();
  for (const char* Path : {"/broken/trunk", "/open/E170001:x"}) {
    SCOPED_TRACE(Path);
    EXPECT_FALSE(OpenRepositoryUtf8(Main() + Path)->IsListed());
  }
  EXPECT_TRUE(Prompts.Prompts.empty());
  EXPECT_EQ(Questions().size(), Tls() ? 1u : 0u);
}

// A file's bytes are svn cat's bytes on every scheme: viewed and copied,
// nothing is taken off their front.
TEST_P(WebServer, FilesThatBeginLikeANoticeReadWhole) {
  TrustFirst();
  std::vector<std::string> Folders = {Main() + "/open/notices"};
  if (!Tls()) {
    Folders.push_back(Server->Alpha().FileUrl() + "/notices");
    Folders.push_back(Server->Alpha().ServeUrl() + "/notices");
  }
  const fs::path Copies = Home.parent_path() / ("notices-" + Home.filename().string());
  for (const std::string& Folder : Folders) {
    SCOPED_TRACE(Folder);
    TRef<IRepository> Repo = OpenRepositoryUtf8(Folder);
    ASSERT_TRUE(Repo->IsListed());
    ASSERT_EQ(Repo->GetCount(), std::int32_t(kNoticeShapedFiles.size()));
    fs::remove_all(Copies);
    fs::create_directories(Copies);
    for (const auto& [Name, Bytes] : kNoticeShapedFiles) {
      SCOPED_TRACE(Name);
      const TFileItem Item = ItemNamed(Utf8ToWide(Name));
      AnsiRef Content = nullptr;
      Repo->ReadContent(&Item, &Content);
      EXPECT_EQ(std::string(AnsiView(Content)), Bytes);
      AnsiRelease(Content);
      Repo->CopyFileTo(&Item, WideString(Copies.u16string()).Get());
      EXPECT_EQ(ReadAll(Copies / Name), Bytes);
    }
  }
  EXPECT_TRUE(Prompts.Prompts.empty());
}

// The Authorization values that the server's requests at Server carried
// since the log was Since characters long, by the first segment of the path
// asked for ("alpha", "beta", "" for the server's root).
std::map<std::string, std::set<std::string>> LoginsByLocation(const std::string& Log, std::size_t Since,
                                                                const std::string& Server) {
  std::map<std::string, std::set<std::string>> Seen;
  std::istringstream In(SeenAt(Log.substr(Since), Server));
  for (std::string Port, Method, Path, Status, Authorization; In >> Port >> Method >> Path >> Status;) {
    std::getline(In, Authorization);
    Authorization.erase(0, Authorization.find_first_not_of(' '));
    Seen[Path.substr(1, Path.find('/', 1) - 1)].insert(Authorization);
  }
  return Seen;
}

// Two repositories of one server behind realms of their own and nothing at
// the server's root, opened in turn a minute apart (the root's refusal is
// forgotten by then): every request carries its own realm's login or none,
// the root never gets one, and neither login takes the other's place.
TEST_P(WebServer, EachRealmsLoginGoesOnlyToItsOwnRepository) {
  TrustFirst();
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  Prompts.Answer(u"bob", Utf8ToWide(kBobPassword));
  const std::size_t Since = Server->SeenLog().size();
  for (const char* Path : {"/alpha", "/beta", "/alpha", "/beta/trunk", "/alpha/trunk", "/beta"}) {
    SCOPED_TRACE(Path);
    KnownUnlistableUrls().Clear();  // a minute on
    TRef<IRepository> Repo = OpenRepositoryUtf8(Main() + Path);
    EXPECT_TRUE(Repo->IsListed());
    const std::string Place = Path;
    if (Place.find("trunk") != std::string::npos) {
      const TFileItem Item = ItemNamed(Place.find("alpha") != std::string::npos ? u"a.txt" : u"b.txt");
      AnsiRef Content = nullptr;
      Repo->ReadContent(&Item, &Content);
      EXPECT_NE(AnsiLength(Content), 0u);
      AnsiRelease(Content);
    }
  }
  ASSERT_EQ(Prompts.Prompts.size(), 2u);
  EXPECT_EQ(Text(Prompts.Prompts[0].Realm), "Alpha");
  EXPECT_EQ(Text(Prompts.Prompts[1].Realm), "Beta");
  const std::string Alice = qptest::TSvnWebServer::BasicAuthorization("alice", kAlicePassword);
  const std::string Bob = qptest::TSvnWebServer::BasicAuthorization("bob", kBobPassword);
  auto Seen = LoginsByLocation(Server->SeenLog(), Since, Main());
  EXPECT_EQ(Seen["alpha"], (std::set<std::string>{"-", Alice}));
  EXPECT_EQ(Seen["beta"], (std::set<std::string>{"-", Bob}));
  for (const auto& [Location, Logins] : Seen) {
    if (Location != "alpha" && Location != "beta") {
      EXPECT_EQ(Logins, std::set<std::string>{"-"}) << Location;
    }
  }
}

// A folder inside a repository that the server sends to another server: the
// login of the first server goes there neither with the runs that list it
// ahead nor with the step into it, which asks for the other server by its
// own name and realm.
TEST_P(WebServer, AFolderThatLeadsAwayGetsNoLoginOfTheFirstServer) {
  TrustFirst();
  SetListingAhead(true);
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  const std::size_t Since = Server->SeenLog().size();
  TRef<IRepository> Trunk = OpenRepositoryUtf8(Main() + "/alpha/trunk");
  ASSERT_TRUE(Trunk->IsListed());
  // Its folders are listed ahead meanwhile; the next step takes in the runs.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(test::ChildOf(*Trunk.Get(), u"sub")->IsListed());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (Tls()) qptest::QueueBoxAnswer(desktop::kIdNo);  // the other server's certificate
  Prompts.Cancel();
  TRef<IRepository> Far = test::ChildOf(*Trunk.Get(), u"far");
  EXPECT_FALSE(Far->IsListed());
  ASSERT_EQ(Prompts.Prompts.size(), 2u) << Runs();
  EXPECT_EQ(Text(Prompts.Prompts[1].Server), Other());
  EXPECT_EQ(Text(Prompts.Prompts[1].Realm), "Alpha");
  const auto Seen = LoginsByLocation(Server->SeenLog(), Since, Other());
  for (const auto& [Location, Logins] : Seen) EXPECT_EQ(Logins, std::set<std::string>{"-"}) << Location;
  EXPECT_FALSE(Seen.empty());  // svn was sent there
}

class WebCertificate : public WebServer {};
INSTANTIATE_TEST_SUITE_P(Https, WebCertificate, testing::Values(true), [](const auto&) { return "https"; });

// The SHA-1 fingerprint of the certificate the server shows now, as svn writes it.
std::string ServersFingerprint(const qptest::TSvnWebServer& Server) {
  std::string Fingerprint;
  qptest::TSvnRepo::Run({"openssl", "x509", "-noout", "-fingerprint", "-sha1", "-in", Server.Folder() + "/cert.pem"},
                        &Fingerprint);
  return Fingerprint.substr(Fingerprint.find('=') + 1, 59);
}

// The certificate question: the server's details; Cancel rejects, No trusts
// that certificate for the session, Yes has svn store it, so that the user's
// own svn trusts it too.
TEST_P(WebCertificate, TheQuestionShowsTheCertificateAndTheAnswerHolds) {
  const std::string Fingerprint = ServersFingerprint(*Server);
  const fs::path Stored = Home / ".subversion" / "auth" / "svn.ssl.server";
  const auto StoredCount = [&] {
    int N = 0;
    if (fs::exists(Stored))
      for (const auto& E : fs::directory_iterator(Stored)) N += E.is_regular_file();
    return N;
  };

  qptest::QueueBoxAnswer(desktop::kIdCancel);
  EXPECT_FALSE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed());
  ASSERT_EQ(Questions().size(), 1u);
  const std::string Box = Text(Questions()[0].Text);
  for (const std::string& Said : {Main(), std::string("127.0.0.1"), std::string("Quillpost Test"), Fingerprint,
                                  std::string("(unknown-ca)"), std::string("GMT")})
    EXPECT_NE(Box.find(Said), std::string::npos) << Said << "\n" << Box;
  EXPECT_EQ(Questions()[0].Style, desktop::kYesNoCancel | desktop::kIconQuestion | desktop::kDefaultButton3);

  qptest::QueueBoxAnswer(desktop::kIdNo);
  EXPECT_TRUE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed());
  EXPECT_TRUE(OpenRepositoryUtf8(Main() + "/open/trunk/sub")->IsListed());
  EXPECT_EQ(Questions().size(), 2u);
  EXPECT_NE(Runs().find("--config-dir "), std::string::npos) << Runs();  // pinned in the session's own folder
  EXPECT_EQ(StoredCount(), 0);

  ForgetTrustedCertificates();  // as the module's unload
  ForgetListableUrls();
  qptest::QueueBoxAnswer(desktop::kIdYes);
  EXPECT_TRUE(OpenRepositoryUtf8(Main() + "/movedopen/trunk")->IsListed());
  EXPECT_EQ(Questions().size(), 3u);
  EXPECT_EQ(StoredCount(), 1);
  // The user's own svn trusts it now.
  EXPECT_EQ(qptest::TSvnRepo::Run({"svn", "ls", "--non-interactive", Main() + "/open/trunk"}, nullptr,
                                  {"HOME=" + Home.string()}),
            0);
}

// A certificate accepted for this session is that certificate, not the
// server: when the same port shows another one, the next run asks about it,
// showing the new one, and nothing goes to it before the user accepts it.
TEST_P(WebCertificate, AnotherCertificateOnTheSamePortIsAskedAboutAgain) {
  qptest::QueueBoxAnswer(desktop::kIdNo);
  Prompts.Answer(u"alice", Utf8ToWide(kAlicePassword));
  TRef<IRepository> Repo = OpenRepositoryUtf8(Main() + "/alpha/trunk");
  ASSERT_TRUE(Repo->IsListed());
  ASSERT_EQ(Questions().size(), 1u);

  Server->NewCertificate();
  const std::size_t Since = Server->SeenLog().size();
  qptest::QueueBoxAnswer(desktop::kIdCancel);
  Repo->Refresh();
  EXPECT_FALSE(Repo->IsListed());
  ASSERT_EQ(Questions().size(), 2u);
  EXPECT_NE(Text(Questions()[1].Text).find(ServersFingerprint(*Server)), std::string::npos);
  const std::string Alice = qptest::TSvnWebServer::BasicAuthorization("alice", kAlicePassword);
  EXPECT_EQ(Server->SeenLog().find(Alice, Since), std::string::npos);

  // Accepted for the session in turn, the new one serves, with the login held.
  qptest::QueueBoxAnswer(desktop::kIdNo);
  EXPECT_TRUE(OpenRepositoryUtf8(Main() + "/alpha/trunk")->IsListed());
  EXPECT_EQ(Questions().size(), 3u);
  EXPECT_EQ(Prompts.Prompts.size(), 1u);
  EXPECT_NE(Server->SeenLog().find(Alice, Since), std::string::npos);

  // The session's own configuration folder goes with the session.
  const std::string Lines = Runs();
  const std::size_t At = Lines.find("--config-dir ");
  ASSERT_NE(At, std::string::npos) << Lines;
  const fs::path Folder = Lines.substr(At + 13, Lines.find(' ', At + 13) - At - 13);
  EXPECT_TRUE(fs::exists(Folder / "auth")) << Folder;
  ForgetTrustedCertificates();
  EXPECT_FALSE(fs::exists(Folder)) << Folder;
}

// A new certificate rejected while a place is opened: the open's later runs
// (the parent's probe, the listing) fail with svn's error and ask no more;
// the next open asks again.
TEST_P(WebCertificate, ACertificateRejectedDuringAnOpenIsAskedAboutOnce) {
  ForgetReachedUrls();
  ForgetListableUrls();
  qptest::QueueBoxAnswer(desktop::kIdNo);
  ASSERT_TRUE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed());
  ASSERT_EQ(Questions().size(), 1u);

  Server->NewCertificate();
  qptest::QueueBoxAnswer(desktop::kIdCancel);
  EXPECT_FALSE(OpenRepositoryUtf8(Main() + "/movedopen/trunk")->IsListed());
  ASSERT_EQ(Questions().size(), 2u) << Runs();
  EXPECT_NE(Text(Questions()[1].Text).find(ServersFingerprint(*Server)), std::string::npos);
  bool Said = false;  // the failure's box names svn's error
  for (const auto& Box : qptest::RecordedBoxes()) Said = Said || Text(Box.Text).find("E230001") != std::string::npos;
  EXPECT_TRUE(Said);

  qptest::QueueBoxAnswer(desktop::kIdCancel);
  EXPECT_FALSE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed());
  EXPECT_EQ(Questions().size(), 3u);
}

// svn speaking French or German: the module reads svn's questions in its
// English words all the same (the failure is named right) and both No and
// Yes open the repository; a failure's box keeps svn's own language.
TEST_P(WebCertificate, NoAndYesHoldWhateverLanguageSvnSpeaks) {
  const fs::path Stored = Home / ".subversion" / "auth" / "svn.ssl.server";
  for (const char* Locale : {"fr_FR.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(Locale);
    const test::TScopedVariable Language("LC_ALL", Locale);
    for (const int Answer : {desktop::kIdNo, desktop::kIdYes}) {
      SCOPED_TRACE(Answer);
      ForgetTrustedCertificates();  // as the module's unload
      ForgetListableUrls();
      ForgetReachedUrls();
      fs::remove_all(Stored);
      qptest::ClearBoxes();
      qptest::QueueBoxAnswer(Answer);
      EXPECT_TRUE(OpenRepositoryUtf8(Main() + "/open/trunk")->IsListed());
      ASSERT_EQ(Questions().size(), 1u);
      EXPECT_NE(Text(Questions()[0].Text).find("(unknown-ca)"), std::string::npos) << Text(Questions()[0].Text);
      EXPECT_EQ(fs::exists(Stored) && !fs::is_empty(Stored), Answer == desktop::kIdYes);
    }
  }
  EXPECT_NE(Svn.Environments().find("LC_MESSAGES=C\n"), std::string::npos);
  // The failure's box: svn's lines as svn wrote them, in German here.
  const test::TScopedVariable Language("LC_ALL", "de_DE.UTF-8");
  qptest::ClearBoxes();
  EXPECT_FALSE(OpenRepositoryUtf8(Main() + "/broken/trunk")->IsListed());
  bool German = false;
  for (const auto& Box : qptest::RecordedBoxes()) German = German || Text(Box.Text).find("Projektarchiv") != std::string::npos;
  EXPECT_TRUE(German);
}

}  // namespace
}  // namespace qp
