#include "conversation/SvnQuestions.h"

#include "conversation/RedirectNotice.h"
#include "conversation/SvnError.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"

// SvnInputLineEnd, declared in the header, is each system's own.
#if QP_WINDOWS
#include "conversation/Windows/SvnQuestions.inc"
#else
#include "conversation/Unix/SvnQuestions.inc"
#endif

namespace qp {

std::string SvnAnswerLine(std::string_view Word) { return std::string(Word).append(SvnInputLineEnd()); }

namespace {

bool StartsWith(std::string_view Text, std::string_view Start) { return Text.substr(0, Start.size()) == Start; }

// The first sentence of each failure that svn lists, in English and Japanese.
struct TFailureSentence {
  const char* Start;
  const char* Name;
};
constexpr TFailureSentence kFailureSentences[] = {
    {" - The certificate is not issued by a trusted authority", "unknown-ca"},
    {" - 証明書は信頼のおける機関が発行したものではありません", "unknown-ca"},
    {" - The certificate hostname does not match", "cn-mismatch"},
    {" - 証明書のホスト名が一致しません", "cn-mismatch"},
    {" - The certificate is not yet valid", "not-yet-valid"},
    {" - 証明書がまだ有効ではありません", "not-yet-valid"},
    {" - The certificate has expired", "expired"},
    {" - 証明書の期限が切れています", "expired"},
    {" - The certificate has an unknown error", "other"},
    {" - 証明書に未知のエラーが起きました", "other"},
};

// The words of an E230001 line for each failure (svn does not translate them).
constexpr TFailureSentence kVerifyWords[] = {
    {"issuer is not trusted", "unknown-ca"},       {"certificate issued for a different hostname", "cn-mismatch"},
    {"certificate is not yet valid", "not-yet-valid"}, {"certificate has expired", "expired"},
    {"other reason", "other"},
};

void AddFailure(std::vector<std::string>& Failures, const std::string& Name) {
  for (const std::string& F : Failures)
    if (F == Name) return;
  Failures.push_back(Name);
}

// " - Label: value" gives value.
std::string DetailValue(std::string_view Line) {
  const std::size_t Colon = Line.find(": ", 3);
  return Colon == std::string_view::npos ? std::string() : std::string(Line.substr(Colon + 2));
}

// svn's question about a certificate: its first line names the server in
// quotes and ends with a colon; the failures follow as " - " lines (a
// sentence may go on on lines indented by three blanks), then a heading and
// the four details in a fixed order.
void ReadCertificate(const std::vector<std::string_view>& Lines, std::size_t First, TCertificateQuestion& Out) {
  std::size_t i = First + 1;
  for (; i < Lines.size() && (StartsWith(Lines[i], " - ") || StartsWith(Lines[i], "   ")); ++i) {
    if (!StartsWith(Lines[i], " - ")) continue;
    // svn writes in the code page of its locale; the sentences are UTF-8.
    const std::string Sentence = WideToUtf8(ChildTextToWide(Lines[i]));
    std::string Name = "other";
    for (const TFailureSentence& S : kFailureSentences)
      if (StartsWith(Sentence, S.Start)) Name = S.Name;
    AddFailure(Out.Failures, Name);
  }
  ++i;  // the heading of the details
  std::string* Details[] = {&Out.Hostname, &Out.Validity, &Out.Issuer, &Out.Fingerprint};
  for (std::string* Detail : Details) {
    if (i >= Lines.size() || !StartsWith(Lines[i], " - ")) break;
    *Detail = DetailValue(Lines[i++]);
  }
}

}  // namespace

TSvnQuestions ReadSvnQuestions(std::string_view ErrorOutput) {
  TSvnQuestions Out;
  const std::vector<std::string_view> Lines = LinesOf(ErrorOutput);
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const std::string_view Line = Lines[i];
    if (StartsWith(Line, "svn: ")) break;  // svn's errors: it asks nothing after them
    if (!Out.CertificateAsked && !StartsWith(Line, " ")) {
      const std::string Url = NoticedUrl(Line);
      if (StartsWith(Url, "https://")) {
        Out.CertificateAsked = true;
        Out.Certificate.Server = Url;
        ReadCertificate(Lines, i, Out.Certificate);
        continue;
      }
    }
    // "Authentication realm: <URL> NAME": the realm's line; the prompt that
    // follows names the offered user in quotes ("Password for 'NAME': ").
    const std::size_t Open = Line.find("<");
    const std::size_t Close = Open == std::string_view::npos ? Open : Line.find("> ", Open);
    if (!Out.LoginAsked && Close != std::string_view::npos && Line.find("://", Open) < Close) {
      Out.LoginAsked = true;
      Out.Realm = std::string(Line.substr(Close + 2));
      if (i + 1 < Lines.size()) {
        // Up to svn's error, which follows the unanswered prompt on its line.
        const std::string_view Prompt = Lines[i + 1].substr(0, Lines[i + 1].find("svn: "));
        const std::size_t Quote = Prompt.find('\'');
        const std::size_t End = Quote == std::string_view::npos ? Quote : Prompt.find('\'', Quote + 1);
        if (End != std::string_view::npos) Out.OfferedUser = std::string(Prompt.substr(Quote + 1, End - Quote - 1));
      }
    }
  }
  return Out;
}

std::vector<std::string> FailuresOfVerifyError(std::string_view ErrorOutput) {
  std::vector<std::string> Failures;
  for (std::string_view Line : LinesOf(ErrorOutput)) {
    if (!StartsWith(Line, "svn: E230001:")) continue;
    for (const TFailureSentence& W : kVerifyWords)
      if (Line.find(W.Start) != std::string_view::npos) AddFailure(Failures, W.Name);
  }
  return Failures;
}

}  // namespace qp
