// svn's redirect notices and its questions on standard error, as svn 1.14
// writes them in English and Japanese.
#include <gtest/gtest.h>

#include "frame/CodePage.h"
#include "conversation/RedirectNotice.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnQuestions.h"

namespace qp {
namespace {

TEST(RedirectNotice, OnlyLeadingNoticesOfAnotherUrlAreTaken) {
  const std::u16string Asked = u"http://h/moved/trunk";
  const struct {
    const char* Output;
    const char* Rest;
    const char16_t* NewUrl;
  } Cases[] = {
      {"Redirecting to URL 'http://h/alpha/trunk':\na.txt\n", "a.txt\n", u"http://h/alpha/trunk"},
      {"Redirecting to URL 'http://h/a':\r\nRedirecting to URL 'https://g/b':\r\n      7 alice  Jan 02 2024 a.txt\r\n",
       "      7 alice  Jan 02 2024 a.txt\r\n", u"https://g/b"},  // a chain: the last one counts
      {"Umleitung zur URL \xC2\xBBhttp://h/alpha\xC2\xAB:\nx\n", "x\n", u"http://h/alpha"},  // translated
      {"      7 alice  Jan 02 2024 a.txt\n", "      7 alice  Jan 02 2024 a.txt\n", u""},
      {"Redirecting to URL 'http://h/moved/trunk':\nx\n", "Redirecting to URL 'http://h/moved/trunk':\nx\n", u""},
      {"a line about http://h/x: in a file\n", "a line about http://h/x: in a file\n", u""},
      {"Redirecting to URL 'http://h/a':", "Redirecting to URL 'http://h/a':", u""},  // no line end: content
      {"", "", u""},
  };
  for (const auto& C : Cases) {
    std::u16string NewUrl = u"old";
    EXPECT_EQ(TakeRedirectNotices(C.Output, Asked, NewUrl), C.Rest) << C.Output;
    EXPECT_EQ(NewUrl, C.NewUrl) << C.Output;
  }
}

constexpr char kEnglishCertificate[] =
    "Error validating server certificate for 'https://127.0.0.1:18443':\n"
    " - The certificate is not issued by a trusted authority. Use the\n"
    "   fingerprint to validate the certificate manually!\n"
    " - The certificate hostname does not match.\n"
    "Certificate information:\n"
    " - Hostname: localhost\n"
    " - Valid: from Dec 24 11:16:20 2026 GMT until Jan 23 11:16:20 2027 GMT\n"
    " - Issuer: localhost, Quillpost Test\n"
    " - Fingerprint: 54:9C:35:2E\n"
    "(R)eject, accept (t)emporarily or accept (p)ermanently? Authentication realm: <https://127.0.0.1:18443> Alpha\n"
    "Password for 'root': svn: E170013: Unable to connect to a repository at URL 'https://127.0.0.1:18443/alpha'\n"
    "svn: E070014: End of file while reading from terminal\n";

constexpr char kJapaneseCertificate[] =
    "'https://127.0.0.1:18443' のサーバ証明書の認証中にエラーが発生しました:\n"
    " - 証明書は信頼のおける機関が発行したものではありません。証明書を手動で認証\n"
    "   するためにフィンガープリントを用いてください!\n"
    " - 証明書の期限が切れています。\n"
    "証明書情報:\n"
    " - ホスト名: 127.0.0.1\n"
    " - 有効範囲: Dec 24 11:16:20 2026 GMT から Jan 23 11:16:20 2027 GMT まで\n"
    " - 発行者: 127.0.0.1, Quillpost Test\n"
    " - フィンガープリント: 54:9C:35:2E\n"
    "拒否しますか (R)、一時的に承認しますか (t)? svn: E170013: Unable to connect\n";

TEST(SvnQuestions, ACertificateIsReadInEitherLanguage) {
  const struct {
    const char* Said;
    const char* Hostname;
    const char* Validity;
    std::vector<std::string> Failures;
    bool LoginAsked;
  } Cases[] = {
      {kEnglishCertificate, "localhost", "from Dec 24 11:16:20 2026 GMT until Jan 23 11:16:20 2027 GMT",
       {"unknown-ca", "cn-mismatch"}, true},
      {kJapaneseCertificate, "127.0.0.1", "Dec 24 11:16:20 2026 GMT から Jan 23 11:16:20 2027 GMT まで",
       {"unknown-ca", "expired"}, false},
  };
  for (const auto& C : Cases) {
    // svn writes in the code page of its locale: the text as it comes here,
    // where this code page can hold it.
    const std::string Said = WideToAnsi(Utf8ToWide(C.Said));
    if (AnsiToWide(Said) != Utf8ToWide(C.Said)) continue;
    const TSvnQuestions Q = ReadSvnQuestions(Said);
    ASSERT_TRUE(Q.CertificateAsked);
    EXPECT_EQ(Q.Certificate.Server, "https://127.0.0.1:18443");
    EXPECT_EQ(Q.Certificate.Hostname, C.Hostname);
    EXPECT_EQ(Q.Certificate.Validity, WideToAnsi(Utf8ToWide(C.Validity)));
    EXPECT_EQ(Q.Certificate.Fingerprint, "54:9C:35:2E");
    EXPECT_EQ(Q.Certificate.Failures, C.Failures);
    EXPECT_EQ(Q.LoginAsked, C.LoginAsked);
    if (C.LoginAsked) {
      EXPECT_EQ(Q.Realm, "Alpha");
      EXPECT_EQ(Q.OfferedUser, "root");
    }
  }
}

TEST(SvnQuestions, TheRealmAndTheOfferedName) {
  const struct {
    const char* Said;
    bool Asked;
    const char* Realm;
    const char* Offered;
  } Cases[] = {
      {"Authentication realm: <http://h:80> Company SVN\nPassword for 'taro': svn: E170013: at URL 'http://h/r'\n",
       true, "Company SVN", "taro"},
      {"認証領域: <svn://h:3690> 1c2f-uuid\n'taro' のパスワード: svn: E070014: End of file\n", true, "1c2f-uuid", "taro"},
      {"Authentication realm: <http://h:80> Company SVN\nUsername: svn: E170013: Unable to connect to 'http://h/r'\n",
       true, "Company SVN", ""},  // the quotes of svn's error are no name
      {"svn: E170013: Unable to connect to a repository at URL 'http://h/<x://y> z'\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& C : Cases) {
    const TSvnQuestions Q = ReadSvnQuestions(C.Said);
    EXPECT_EQ(Q.LoginAsked, C.Asked) << C.Said;
    EXPECT_EQ(Q.Realm, C.Realm) << C.Said;
    EXPECT_EQ(Q.OfferedUser, C.Offered) << C.Said;
    EXPECT_FALSE(Q.CertificateAsked);
  }
}

TEST(SvnQuestions, AVerifyErrorNamesItsFailures) {
  EXPECT_EQ(FailuresOfVerifyError("svn: E170013: Unable to connect\nsvn: E230001: Server SSL certificate verification "
                                  "failed: certificate issued for a different hostname, issuer is not trusted\n"),
            (std::vector<std::string>{"unknown-ca", "cn-mismatch"}));
  EXPECT_TRUE(FailuresOfVerifyError("svn: E170013: issuer is not trusted\n").empty());
}

TEST(SvnCertificate, TheQuestionNamesWhatSvnShowedAndTheThreeAnswers) {
  TSvnQuestions Q = ReadSvnQuestions(kEnglishCertificate);
  const std::string Text = WideToUtf8(CertificateQuestionText(Q.Certificate));
  for (const char* Said : {"https://127.0.0.1:18443", "localhost, Quillpost Test", "54:9C:35:2E", "(unknown-ca)",
                           "(cn-mismatch)", "はい: 常に信頼する", "いいえ: このセッションの間だけ信頼する",
                           "キャンセル: 拒否する"})
    EXPECT_NE(Text.find(Said), std::string::npos) << Said;
  // For the session: that server, exactly those failures, until forgotten.
  TrustForSession(Q.Certificate);
  EXPECT_EQ(TrustArguments(u"https://127.0.0.1:18443"),
            u" --non-interactive --trust-server-cert-failures=unknown-ca,cn-mismatch");
  EXPECT_EQ(TrustArguments(u"https://127.0.0.1:18444"), u"");
  ForgetTrustedCertificates();
  EXPECT_EQ(TrustArguments(u"https://127.0.0.1:18443"), u"");
}

}  // namespace
}  // namespace qp
