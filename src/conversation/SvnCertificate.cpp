#include "conversation/SvnCertificate.h"

#include <vector>

#include "frame/CodePage.h"
#include "frame/Desktop.h"
#include "frame/SvnServer.h"

namespace qp {
namespace {

struct TTrusted {
  std::u16string Server;
  std::u16string Failures;  // "unknown-ca,cn-mismatch"
};

// Allocated with the first answer, freed by ForgetTrustedCertificates.
std::vector<TTrusted>* gTrusted = nullptr;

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
  if (!gTrusted) gTrusted = new std::vector<TTrusted>();
  for (TTrusted& T : *gTrusted) {
    if (T.Server == Server) {
      T.Failures = JoinedFailures(Question);  // the certificate seen last
      return;
    }
  }
  gTrusted->push_back({Server, JoinedFailures(Question)});
}

std::u16string TrustArguments(std::u16string_view Server, std::u16string_view SecondServer) {
  if (!gTrusted) return {};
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
}

}  // namespace qp
