// The command language's word splitting, field escaping and time format.
#include <gtest/gtest.h>

#include "host/core/Session.h"
#include "host/core/WordMatch.h"

using qp::host::EscapeField;
using qp::host::FormatUtc;
using qp::host::SplitCommands;

namespace {

using TCommands = std::vector<std::vector<std::string>>;

TEST(SplitCommands, SplitsLikeAPosixShell) {
  struct {
    const char* Script;
    TCommands Expected;
  } Cases[] = {
      {"ls", {{"ls"}}},
      {"  cd   sub  ", {{"cd", "sub"}}},
      {"name; about", {{"name"}, {"about"}}},
      {"name\nabout\n", {{"name"}, {"about"}}},
      {";;\n ; ", {}},
      {"cd \"a b\"", {{"cd", "a b"}}},
      {"cd 'a b'", {{"cd", "a b"}}},
      {"cd a\\ b", {{"cd", "a b"}}},
      {"cat 'x;y'; ls", {{"cat", "x;y"}, {"ls"}}},
      {"cat \"x\ny\"", {{"cat", "x\ny"}}},
      {"select '' x", {{"select", "", "x"}}},
      {"cd a'b c'd", {{"cd", "ab cd"}}},
      {"cd \"q\\\"uote\\\\\"", {{"cd", "q\"uote\\"}}},
      {"cd \"back\\slash\"", {{"cd", "back\\slash"}}},
      {"cd 'no\\escape'", {{"cd", "no\\escape"}}},
      {"cd one\\\ntwo", {{"cd", "onetwo"}}},
      {"cd \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", {{"cd", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"}}},
  };
  for (const auto& C : Cases) {
    TCommands Got;
    std::string Error;
    ASSERT_TRUE(SplitCommands(C.Script, Got, Error)) << C.Script << ": " << Error;
    EXPECT_EQ(Got, C.Expected) << C.Script;
  }
}

TEST(SplitCommands, AnOpenQuoteIsAnErrorAndRunsNothing) {
  for (const char* Script : {"name; cd 'a b", "cd \"a b", "cd \"a\\\""}) {
    TCommands Got{{"stale"}};
    std::string Error;
    EXPECT_FALSE(SplitCommands(Script, Got, Error)) << Script;
    EXPECT_TRUE(Got.empty()) << Script;
    EXPECT_NE(Error.find("unterminated"), std::string::npos) << Script;
  }
}

TEST(EscapeField, WritesTabsAndLineFeedsAsEscapes) {
  EXPECT_EQ(EscapeField("plain"), "plain");
  EXPECT_EQ(EscapeField("a\tb\nc"), "a\\tb\\nc");
  EXPECT_EQ(EscapeField("\t\n"), "\\t\\n");
  EXPECT_EQ(EscapeField("back\\slash\r"), "back\\slash\r");  // only the two are escaped
}

TEST(FormatUtc, WritesCivilDatesAcrossTheRange) {
  struct {
    std::int64_t Seconds;
    const char* Text;
  } Cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {1798243199, "2026-12-25T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {-11644473600, "1601-01-01T00:00:00Z"},  // a zero file time
      {4102444800, "2100-01-01T00:00:00Z"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatUtc(C.Seconds), C.Text) << C.Seconds;
}

// Looking a typed word up among the module's identifiers and the command
// names, and the suggestion for a near miss.
TEST(WordMatch, ExactFirstThenAnyCaseAndNeverAGuessBetweenTwo) {
  using qp::host::kNoMatch;
  using qp::host::MatchIgnoringCase;
  const std::vector<std::string> Ids = {"SVNCommit", "SVNDiff", "Twin", "TWIN"};
  EXPECT_EQ(MatchIgnoringCase(Ids, "SVNCommit"), 0u);
  EXPECT_EQ(MatchIgnoringCase(Ids, "svncommit"), 0u);
  EXPECT_EQ(MatchIgnoringCase(Ids, "SvnDiff"), 1u);
  EXPECT_EQ(MatchIgnoringCase(Ids, "TWIN"), 3u);     // spelt exactly
  EXPECT_EQ(MatchIgnoringCase(Ids, "twin"), kNoMatch);  // two differ only in case
  EXPECT_EQ(MatchIgnoringCase(Ids, "SVNCommi"), kNoMatch);
  EXPECT_EQ(MatchIgnoringCase({}, "x"), kNoMatch);
}

TEST(WordMatch, NearestWithinTwoEditsElseTheOneThatHoldsIt) {
  using qp::host::NearestWord;
  const std::vector<std::string> Ids = {"SVNToRepository", "SVNRepositoryInfo", "SVNCommit", "SVNDiff"};
  struct {
    const char* Typed;
    const char* Nearest;
  } Cases[] = {
      {"SVNComit", "SVNCommit"},        // one edit
      {"svndifff", "SVNDiff"},          // case aside
      {"SVNCmomit", "SVNCommit"},       // two neighbours swapped
      {"commit", "SVNCommit"},          // held in it
      {"svnto", "SVNToRepository"},     // held in it
      {"repository", ""},               // held in two: no guess
      {"xy", ""},                       // too short to be held
      {"frobnicate", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(NearestWord(Ids, C.Typed), C.Nearest) << C.Typed;
  EXPECT_EQ(NearestWord({"ls", "cd", "cat"}, "sl"), "ls");
  EXPECT_EQ(NearestWord({"ls", "cd"}, "x"), "");  // two edits: as many as each word has
}

}  // namespace
