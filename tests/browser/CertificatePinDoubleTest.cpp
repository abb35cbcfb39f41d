// A certificate accepted for the session is pinned by svn's own "accept
// permanently" run; when that run meets another certificate than the one the
// user saw (a server switched in between), nothing may be trusted, not even
// by the failures the user saw: the user is asked about what is shown now.
#include <gtest/gtest.h>

#include <string>

#include "BrowserTestSupport.h"
#include "conversation/ReachedUrl.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnLogin.h"
#include "frame/Desktop.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using test::OpenRepositoryUtf8;

// svn's certificate question for the test's server, with Fingerprint.
std::string QuestionStep(const std::string& Fingerprint) {
  return qptest::ScenarioText(
      "Error validating server certificate for 'https://server:443':\n"
      " - The certificate is not issued by a trusted authority. Use the\n"
      "   fingerprint to validate the certificate manually!\n"
      "Certificate information:\n"
      " - Hostname: server\n"
      " - Valid: from Jan  1 00:00:00 2027 GMT until Feb  1 00:00:00 2027 GMT\n"
      " - Issuer: server, Quillpost Test\n"
      " - Fingerprint: " + Fingerprint + "\n"
      "(R)eject, accept (t)emporarily or accept (p)ermanently? "
      "svn: E230001: Server SSL certificate verification failed: issuer is not trusted\n");
}

TEST(CertificatePin, AnotherCertificateMetByThePinIsAskedAboutAndNothingIsTrusted) {
  ForgetTrustedCertificates();
  ForgetReachedUrls();
  qptest::TSvnDouble Svn;
  // The question runs show AA:AA, the pin run (into the session's folder)
  // BB:BB. Runs told to trust the failures succeed; the others fail on the
  // certificate.
  const std::string Untrusted = "err svn: E230001: Server SSL certificate verification failed: issuer is not trusted\\n\nexit 1\n";
  Svn.Scenario("when info --show-item url --force-interactive --config-dir\nerr " + QuestionStep("BB:BB") +
               "\nexit 1\n"
               "when info --show-item url --force-interactive\nerr " + QuestionStep("AA:AA") + "\nexit 1\n"
               "when info --show-item url * --non-interactive\nout https://server/repo/trunk\\n\n"
               "when ls --xml * --non-interactive\n" +
               qptest::OutStep(qptest::XmlListing("https://server/repo/trunk", {{"a.txt", false, 1}})) +
               "when ls * --non-interactive\nout trunk/\\n\n"
               "when\n" + Untrusted);
  qptest::ClearBoxes();
  qptest::QueueBoxAnswer(desktop::kIdNo);      // for this session
  qptest::QueueBoxAnswer(desktop::kIdCancel);  // the question about what the server shows now
  TRef<IRepository> Repo = OpenRepositoryUtf8("https://server/repo/trunk");
  EXPECT_FALSE(Repo->IsListed());
  ASSERT_EQ(qptest::RecordedBoxes().size(), 3u) << testing::PrintToString(Svn.CallLines());  // two questions, then the failure's box
  EXPECT_EQ(qptest::RecordedBoxes()[1].Caption, qptest::RecordedBoxes()[0].Caption);
  for (const qptest::TSvnCall& Call : Svn.Calls())
    for (const std::string& Arg : Call.Args) EXPECT_EQ(Arg.find("--trust-server-cert-failures"), std::string::npos) << Arg;
  EXPECT_FALSE(TrustIsPinned(u"https://server:443"));
  ForgetTrustedCertificates();
}

}  // namespace
}  // namespace qp
