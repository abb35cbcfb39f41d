// Quoting and splitting of command lines by the Windows argument rules.
#include <gtest/gtest.h>

#include "runner/CommandLine.h"

namespace {

using qp::QuoteArgument;
using qp::SplitCommandLine;
using Words = std::vector<std::u16string>;

TEST(QuoteArgument, EnclosesAndEscapesByTheWindowsRules) {
  struct {
    std::u16string In, Out;
  } Cases[] = {
      {u"", u"\"\""},
      {u"plain", u"\"plain\""},
      {u"with blank", u"\"with blank\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"C:\\dir\\", u"\"C:\\dir\\\\\""},         // trailing backslash doubled before the closing quote
      {u"a\\\"b", u"\"a\\\\\\\"b\""},             // backslash before a quote doubled, quote escaped
      {u"a\\b", u"\"a\\b\""},                     // lone backslash kept as it is
      {u"\\\\server\\share", u"\"\\\\server\\share\""},
  };
  for (const auto& C : Cases) EXPECT_EQ(QuoteArgument(C.In), C.Out);
}

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct {
    std::u16string Line;
    Words Expected;
  } Cases[] = {
      {u"", {}},
      {u"   \t ", {}},
      {u"svn", {u"svn"}},
      {u"  svn   ls\t-v  ", {u"svn", u"ls", u"-v"}},
      {u"svn ls \"a b\"", {u"svn", u"ls", u"a b"}},
      {u"svn \"\"", {u"svn", u""}},
      {u"svn a\\\\b", {u"svn", u"a\\\\b"}},            // backslashes not before a quote are plain
      {u"svn a\\\\\"b c\"", {u"svn", u"a\\b c"}},       // 2n backslashes + quote: n, quote opens
      {u"svn a\\\"b", {u"svn", u"a\"b"}},               // 2n+1: n and a literal quote
      {u"svn \"a\"\"b\"", {u"svn", u"a\"b"}},           // "" inside quotes is a quote
      {u"svn x\"y z\"w", {u"svn", u"xy zw"}},           // quotes group inside a word
      {u"\"C:\\Program Files\\svn.exe\" info", {u"C:\\Program Files\\svn.exe", u"info"}},
      {u"C:\\tools\\svn\\ ls", {u"C:\\tools\\svn\\", u"ls"}},  // program word: backslashes plain
  };
  for (const auto& C : Cases) EXPECT_EQ(SplitCommandLine(C.Line), C.Expected) << std::string(C.Line.begin(), C.Line.end());
}

TEST(QuoteArgument, SplitGivesTheTextBack) {
  const std::u16string Tricky[] = {
      u"",
      u" ",
      u"\"",
      u"\\",
      u"\\\\",
      u"\\\"",
      u"a\\",
      u"a\\\\",
      u"\"\"",
      u"\" \"",
      u"end\\\\\\",
      u"svn://host/repo/a b/c\"d",
      u"https://host/r/x?y=1&z=2",
      u"$(rm -rf ~); echo | cat & ls *",
      u"tab\there",
      u"\\\\server\\share\\",
      u"\u65e5\u672c\u8a9e \u30d5\u30a9\u30eb\u30c0",
      u"'single' and `back`",
  };
  for (const std::u16string& Text : Tricky) {
    Words Got = SplitCommandLine(u"svn ls " + QuoteArgument(Text) + u" " + QuoteArgument(Text));
    ASSERT_EQ(Got.size(), 4u);
    EXPECT_EQ(Got[2], Text);
    EXPECT_EQ(Got[3], Text);
  }
}

}  // namespace
