#include "host/batch/BatchPrinters.h"

#include <ostream>
#include <string>
#include <vector>

#include "host/core/Answers.h"

namespace qp::host {

namespace {

// The lines of a text, line ends of any kind (CR LF, CR, LF) taken apart.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::string Line;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c == '\r' || c == '\n') {
      Lines.push_back(std::move(Line));
      Line.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      Line += c;
    }
  }
  if (!Line.empty()) Lines.push_back(std::move(Line));  // a final line end adds no empty line
  return Lines;
}

}  // namespace

void InstallBatchPrinters(THooks& Hooks, std::ostream& Out) {
  Hooks.ShowMessage = [&Out](const TMessageBox& Box) {
    Out << "message\t" << EscapeField(Box.Caption) << '\t' << Box.Style << '\n';
    for (const std::string& Line : LinesOf(Box.Text)) Out << Line << '\n';
    Out << "end\n";
    // A box that asks takes the answer held for it, else its safest button.
    int Button = 1;  // IDOK
    if (AsksQuestion(Box.Style)) {
      Button = Box.HeldAnswer ? Box.HeldAnswer : SafestButton(Box.Style);
      Out << "answer\t" << WordOfButton(Button) << '\n';
    }
    Out.flush();
    return Button;
  };
  Hooks.Prompt = [&Out](const TCommandPrompt& Prompt) {
    Out << "prompt\t" << EscapeField(Prompt.Caption) << '\t' << EscapeField(Prompt.Directory) << '\t'
        << EscapeField(Prompt.CommandText) << '\t' << Prompt.SelStart << '\t' << Prompt.SelLength << '\n';
    Out.flush();
  };
  // Answered with the login that an earlier `login` command holds, else
  // cancelled: nobody is there to type one.
  Hooks.Login = [&Out](const TLoginRequest& Request, TLogin& Answer) {
    if (Request.Refused) Out << "login-refused\t" << EscapeField(Request.Server) << '\t' << EscapeField(Request.User) << '\n';
    Out << "login\t" << EscapeField(Request.Server) << '\t' << EscapeField(Request.User) << '\t'
        << EscapeField(Request.Realm) << '\n';
    Out.flush();
    if (!Request.Held) return false;
    Answer.User = Request.Held->User;
    Answer.Password.Assign(Request.Held->Password.View());
    return true;
  };
}

}  // namespace qp::host
