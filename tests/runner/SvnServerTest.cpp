// The server a URL names: the key a login is asked for and held under.
#include <gtest/gtest.h>

#include "frame/CodePage.h"
#include "conversation/SvnPlace.h"
#include "frame/SvnServer.h"

namespace qp {
namespace {

TEST(SvnServer, IsSchemeHostAndPort) {
  const struct {
    const char16_t* Url;
    const char16_t* Server;
  } Cases[] = {
      {u"svn://Server/repo/trunk", u"svn://server:3690"},
      {u"SVN://server:3691/repo", u"svn://server:3691"},
      {u"svn://alice@server/repo", u"svn://server:3690"},
      {u"svn://a@b@server:99", u"svn://server:99"},
      {u"http://example.org/svn/x?p=1", u"http://example.org:80"},
      {u"https://example.org:8443/svn", u"https://example.org:8443"},
      {u"https://example.org:/svn", u"https://example.org:443"},
      {u"svn+ssh://host/repo", u"svn+ssh://host:22"},
      {u"svn://[::1]:4000/repo", u"svn://[::1]:4000"},
      {u"svn://[::1]/repo", u"svn://[::1]:3690"},
      // No server to log in to.
      {u"file:///srv/repo", u""},
      {u"svn+other://host/repo", u""},
      {u"svn:///repo", u""},
      {u"svn://host:http/repo", u""},
      {u"svn://[::1/repo", u""},
      {u"svn://[::1]x/repo", u""},
      {u"server/repo", u""},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ServerOfUrl(C.Url), C.Server) << WideToUtf8(C.Url);
}

// One rule for "below", on places made once from URLs: the same server and
// the same path or one that goes on after a "/"; a user name, a final "/"
// and an escape spelt otherwise make no other place.
TEST(SvnPlace, BelowIsTheSameServerAndAPathThatGoesOn) {
  const struct {
    const char16_t *Url, *Above;
    bool Below;
  } Cases[] = {
      {u"http://h/alpha/trunk", u"http://h/alpha", true},
      {u"http://h/alpha", u"http://h/alpha/", true},
      {u"http://dave@H:80/alpha/a%20b", u"http://h/alpha/a b", true},
      {u"http://h/alpha/x", u"http://h", true},  // the server's root holds every path
      {u"http://h/alphabet", u"http://h/alpha", false},
      {u"http://h/alpha", u"http://h/alpha/trunk", false},  // never above
      {u"https://h/alpha/trunk", u"http://h/alpha", false},
      {u"http://h:8080/alpha/trunk", u"http://h/alpha", false},
      {u"http://g/alpha/trunk", u"http://h/alpha", false},
      {u"svn://h/alpha/Trunk", u"svn://h/alpha/trunk", false},  // paths keep their case
  };
  for (const auto& C : Cases) {
    const auto Place = TSvnPlace::FromUrl(C.Url), Above = TSvnPlace::FromUrl(C.Above);
    ASSERT_TRUE(Place && Above) << WideToUtf8(C.Url);
    EXPECT_EQ(Place->IsAtOrBelow(*Above), C.Below) << WideToUtf8(C.Url) << " below " << WideToUtf8(C.Above);
  }
}

// A URL that a server could read as another path than the one compared, or
// that holds a line break anywhere, makes no place: nothing is held for it.
TEST(SvnPlace, ALineBreakOrADotSegmentMakesNoPlace) {
  for (const char16_t* Url : {u"http://h/alpha/../beta", u"http://h/alpha/%2e%2E/beta", u"http://h/alpha/./x",
                              u"http://h/alpha\n/x", u"http://h/alpha%0A", u"http://da\nve@h/alpha",
                              u"http://h/alpha%00x", u"file:///srv/repo"})
    EXPECT_FALSE(TSvnPlace::FromUrl(Url).has_value()) << WideToUtf8(Url);
  EXPECT_TRUE(TSvnPlace::FromUrl(u"http://h/alpha/..x/.y").has_value());
}

TEST(SvnServer, LoginIsWantedForTheTwoAuthenticationErrors) {
  EXPECT_TRUE(NeedsLogin("svn: E170013: Unable to connect\nsvn: E170001: Authentication required\n"));
  EXPECT_TRUE(NeedsLogin("svn: E215004: No more credentials or we tried too many times.\n"));
  EXPECT_FALSE(NeedsLogin("svn: E170000: URL 'svn://h/x' doesn't exist\n"));
  EXPECT_FALSE(NeedsLogin("svn: E170013: Unable to connect\nsvn: E210003: Connection refused\n"));
  EXPECT_FALSE(NeedsLogin("svn: E170013: Unable to connect; svn: E000111: Can't connect to host"));  // lines joined
  EXPECT_FALSE(NeedsLogin(""));
  // Only svn's own lines count: a path that holds the words, echoed in another error, does not.
  EXPECT_FALSE(NeedsLogin("svn: E170000: URL 'svn://h/svn: E170001: x' doesn't exist\n"));
  EXPECT_FALSE(NeedsLogin("warning: E170001: Authentication required\n"));
  EXPECT_TRUE(NeedsLogin("svn: E170013: Unable to connect\r\nsvn: E170001: Authentication required\r\n"));
}

TEST(SvnServer, TheUrlsUserIsTheNameBeforeTheHost) {
  const struct {
    const char16_t* Url;
    const char16_t* User;
  } Cases[] = {
      {u"svn://dave@host/repo", u"dave"},
      {u"https://dave:secret@host:8443/repo", u"dave"},  // never a password
      {u"http://host/repo/a@b", u""},                    // an "@" in the path is no user
      {u"svn://host/repo", u""},
      {u"file:///repo", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(UserOfUrl(C.Url), C.User) << WideToUtf8(C.Url);
}

}  // namespace
}  // namespace qp
