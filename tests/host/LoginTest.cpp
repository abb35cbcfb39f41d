// What the host's own checkout needs to ask for a login: the server a URL
// names and a user it gives, and the secret that holds a password.
#include <gtest/gtest.h>

#include "host/core/Login.h"
#include "host/core/Secret.h"

namespace {

using namespace qp::host;

TEST(ServerOf, NamesSchemeHostAndPortWithTheSchemesUsualPort) {
  struct {
    const char* Url;
    const char* Server;
    const char* User;
  } Cases[] = {
      {"svn://127.0.0.1:3691/repo/trunk", "svn://127.0.0.1:3691", ""},
      {"svn://Example.COM/repo", "svn://example.com:3690", ""},
      {"SVN://host", "svn://host:3690", ""},
      {"http://host/svn", "http://host:80", ""},
      {"https://host:8443/svn/", "https://host:8443", ""},
      {"svn+ssh://alice@host/repo", "svn+ssh://host:22", "alice"},
      {"svn://alice:pw@host:3700/", "svn://host:3700", "alice"},
      {"svn://[::1]:3691/repo", "svn://[::1]:3691", ""},
      {"svn://[::1]/repo", "svn://[::1]:3690", ""},
      {"not a url", "", ""},
  };
  for (const auto& C : Cases) {
    std::string User = "stale";
    EXPECT_EQ(ServerOf(C.Url, User), C.Server) << C.Url;
    EXPECT_EQ(User, C.User) << C.Url;
  }
}

TEST(Secret, HoldsACopyAndIsEmptyOnceWiped) {
  TSecret S;
  EXPECT_EQ(S.View(), "");
  std::string Typed = "s3cret";
  S.Assign(Typed);
  WipeString(Typed);
  EXPECT_EQ(Typed, "");
  EXPECT_EQ(S.View(), "s3cret");
  S.Assign("other");
  EXPECT_EQ(S.View(), "other");
  S.Wipe();
  EXPECT_EQ(S.View(), "");
}

}  // namespace
