// Login.h - logins in the stand-in host: a login as a prompt answers it, the
// one that the `login` command holds, and the server that the host's own
// checkout names (the same key the module's prompts name).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/core/Secret.h"

namespace qp::host {

// A login that a prompt answers or the `login` command holds.
struct TLogin {
  std::string User;
  TSecret Password;  // wiped when it goes
};

// A login prompt as the module (or the host's own checkout) asks it.
struct TLoginQuestion {
  std::string Server;    // "scheme://host:port"
  std::string User;      // the name offered; empty when none
  std::string Realm;     // as the server names it; empty when unknown
  bool Refused = false;  // the server refused the answer given before
};

// Asks for a login into Answer; false when the prompt is cancelled.
using TAskLogin = std::function<bool(const TLoginQuestion& Question, TLogin& Answer)>;

// What the `login` command holds for the login prompts that follow, until
// the session ends.
class THeldLogin {
 public:
  void Hold(const std::string& User, std::string_view Password) {
    FLogin.User = User;
    FLogin.Password.Assign(Password);
    FHolds = true;
  }
  const TLogin* Held() const { return FHolds ? &FLogin : nullptr; }
  void Wipe() {
    FLogin.Password.Wipe();
    FHolds = false;
  }

 private:
  TLogin FLogin;
  bool FHolds = false;
};

// The server of a URL as a login names it: "scheme://host:port", scheme and
// host in lower case, the scheme's usual port when the URL gives none (see
// frame/SvnServer.h). A user name in the URL ("svn://alice@host/") goes to
// User. Empty for a URL that names no server a login is asked for.
std::string ServerOf(const std::string& Url, std::string& User);

}  // namespace qp::host
