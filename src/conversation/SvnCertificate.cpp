#include "conversation/SvnCertificate.h"

#include <vector>

#include "frame/CodePage.h"
#include "conversation/EnglishMessages.h"
#include "frame/AnsiString.h"
#include "frame/Desktop.h"
#include "frame/Platform.h"
#include "frame/SvnServer.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"

namespace qp {
// Makes the session's configuration folder (new, private, with the user's
// own svn settings copied in) and names it in Folder; false where svn cannot
// be told to store a certificate there. Each system's file below says.
static bool MakeSessionConfigFolder(std::u16string& Folder);
// Removes that folder and everything in it.
static void RemoveSessionConfigFolder(const std::u16string& Folder);
}  // namespace qp

#if QP_WINDOWS
#include "conversation/Windows/SvnCertificate.inc"
#else
#include "conversation/Unix/SvnCertificate.inc"
#endif

namespace qp {
namespace {

struct TTrusted {
  std::u16string Server;
  std::u16string Failures;  // "unknown-ca,cn-mismatch"; empty when pinned
  bool Pinned = false;      // stored in the session's configuration folder
};

// Allocated with the first answer, freed by ForgetTrustedCertificates.
std::vector<TTrusted>* gTrusted = nullptr;
// The session's configuration folder, made at the first certificate pinned.
std::u16string* gSessionFolder = nullptr;

TTrusted& TrustedEntry(const std::u16string& Server) {
  if (!gTrusted) gTrusted = new std::vector<TTrusted>();
  for (TTrusted& T : *gTrusted)
    if (T.Server == Server) return T;
  gTrusted->push_back({Server, {}, false});
  return gTrusted->back();
}

const TTrusted* FindTrusted(std::u16string_view Server) {
  if (gTrusted)
    for (const TTrusted& T : *gTrusted)
      if (T.Server == Server) return &T;
  return nullptr;
}

std::u16string ConfigFolderArguments() { return u" --config-dir " + QuoteArgument(*gSessionFolder); }

std::u16string FailureText(const std::string& Name) {
  if (Name == "unknown-ca") return u"信頼された認証局が発行したものではありません";
  if (Name == "cn-mismatch") return u"ホスト名がサーバーと一致しません";
  if (Name == "not-yet-valid") return u"まだ有効期間に入っていません";
  if (Name == "expired") return u"有効期限が切れています";
  return u"その他のエラーがあります";
}

std::u16string JoinedFailures(const TCertificateQuestion& Question) {
  std::u16string Names;
  for (const std::string& F : Question.Failures) {
    if (!Names.empty()) Names += u',';
    Names += ChildTextToWide(F);
  }
  return Names;
}

}  // namespace

std::u16string CertificateQuestionText(const TCertificateQuestion& Question) {
  std::u16string Text = u"サーバーの証明書を検証できませんでした。\r\n\r\n";
  const auto Line = [&](std::u16string_view Label, const std::string& Value) {
    if (Value.empty()) return;
    Text += Label;
    Text += ChildTextToWide(Value);
    Text += u"\r\n";
  };
  Line(u"サーバー: ", Question.Server);
  Line(u"サブジェクト: ", Question.Hostname);
  Line(u"発行者: ", Question.Issuer);
  Line(u"有効期間: ", Question.Validity);
  Line(u"フィンガープリント: ", Question.Fingerprint);
  for (const std::string& F : Question.Failures) {
    Text += u"問題: " + FailureText(F) + u" (" + ChildTextToWide(F) + u")\r\n";
  }
  Text += u"\r\nこの証明書を信頼しますか?\r\n"
          u"はい: 常に信頼する (svn が証明書を保存します)\r\n"
          u"いいえ: このセッションの間だけ信頼する\r\n"
          u"キャンセル: 拒否する";
  return Text;
}

TCertificateAnswer AskAboutCertificate(const TCertificateQuestion& Question) {
  // Reject is the default button: Enter alone trusts nothing.
  const int Button = desktop::ShowMessageBox(desktop::ActiveWindow(), CertificateQuestionText(Question),
                                             u"サーバー証明書の確認",
                                             desktop::kYesNoCancel | desktop::kIconQuestion | desktop::kDefaultButton3);
  if (Button == desktop::kIdYes) return TCertificateAnswer::Permanent;
  if (Button == desktop::kIdNo) return TCertificateAnswer::Session;
  return TCertificateAnswer::Reject;
}

void TrustForSession(const TCertificateQuestion& Question) {
  const std::u16string Server = ServerOfUrl(ChildTextToWide(Question.Server));
  if (Server.empty() || Question.Failures.empty()) return;
  TTrusted& T = TrustedEntry(Server);
  if (T.Pinned) return;
  T.Failures = JoinedFailures(Question);  // the certificate seen last
}

TPinResult PinForSession(const TCertificateQuestion& Question, std::u16string_view Url) {
  const std::u16string Server = ServerOfUrl(ChildTextToWide(Question.Server));
  if (Server.empty() || Question.Fingerprint.empty()) return TPinResult::NoFolder;
  if (!gSessionFolder) {
    std::u16string Folder;
    if (!MakeSessionConfigFolder(Folder)) return TPinResult::NoFolder;
    gSessionFolder = new std::u16string(std::move(Folder));
  }
  // svn's own "accept permanently", into the session's folder: from then on
  // svn compares the certificate it is shown with the stored one on every
  // run. No login goes with this run; it keeps no password (none is given).
  const std::u16string Line = u"svn info --show-item url --force-interactive" + ConfigFolderArguments() + u" " +
                              QuoteArgument(std::u16string(Url) + u"@");
  AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  {
    TEnglishSvnMessages English;  // its question is read
    if (!RunProcess(Line, TempFolder(), SvnAnswerLine("p"), Output, Errors, ExitCode)) return TPinResult::Refused;
  }
  // The certificate stored must be the one the user saw; a server that
  // showed another one in between leaves nothing trusted.
  const TSvnQuestions Stored = ReadSvnQuestions(Errors.View());
  if (!Stored.CertificateAsked || Stored.Certificate.Fingerprint != Question.Fingerprint) {
    ForgetTrustedCertificates();
    return TPinResult::Refused;
  }
  TTrusted& T = TrustedEntry(Server);
  T.Pinned = true;
  T.Failures.clear();
  return TPinResult::Pinned;
}

bool TrustIsPinned(std::u16string_view Server) {
  const TTrusted* T = FindTrusted(Server);
  return T && T->Pinned;
}

std::u16string TrustArguments(std::u16string_view Server, std::u16string_view SecondServer) {
  if (!gTrusted) return {};
  // A pinned certificate is svn's to compare, in the session's folder, for
  // every server pinned there.
  if (TrustIsPinned(Server) || (!SecondServer.empty() && TrustIsPinned(SecondServer)))
    return ConfigFolderArguments();
  std::vector<std::u16string> Names;
  for (const TTrusted& T : *gTrusted) {
    if (T.Server != Server && T.Server != SecondServer) continue;
    for (std::size_t Begin = 0; Begin <= T.Failures.size();) {
      std::size_t End = T.Failures.find(u',', Begin);
      if (End == std::u16string::npos) End = T.Failures.size();
      std::u16string Name = T.Failures.substr(Begin, End - Begin);
      bool Known = false;
      for (const std::u16string& N : Names) Known = Known || N == Name;
      if (!Known && !Name.empty()) Names.push_back(std::move(Name));
      Begin = End + 1;
    }
  }
  if (Names.empty()) return {};
  std::u16string Arguments = u" --non-interactive --trust-server-cert-failures=";
  for (std::size_t i = 0; i < Names.size(); ++i) Arguments += (i ? u"," : u"") + Names[i];
  return Arguments;
}

void ForgetTrustedCertificates() {
  delete gTrusted;
  gTrusted = nullptr;
  if (gSessionFolder) RemoveSessionConfigFolder(*gSessionFolder);
  delete gSessionFolder;
  gSessionFolder = nullptr;
}

}  // namespace qp
