// The shell helpers' examples, and the busy pointer through the desktop layer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/Platform.h"
#include "runner/ShellHelpers.h"

namespace {

using namespace qp;

#if QP_WINDOWS
constexpr char16_t kSep = u'\\';
#else
constexpr char16_t kSep = u'/';
#endif

TEST(LastSeparatorIndex, GivesOneBasedPositionOfTheLastSeparator) {
  struct {
    std::u16string Separators, Text;
    std::size_t Expected;
  } Cases[] = {
      {u"/", u"a/b/c", 4},
      {u"/", u"abc", 0},
      {u"/", u"", 0},
      {u"/", u"/", 1},
      {u"/", u"svn://h/r/", 10},
      {u"\\/", u"a\\b/c\\d", 6},
      {u"", u"a/b", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(LastSeparatorIndex(C.Separators, C.Text), C.Expected);
}

TEST(WithTrailingBackslash, AddsThePlatformSeparatorOnce) {
  const std::u16string S(1, kSep);
  EXPECT_EQ(WithTrailingBackslash(u"C:" + S + u"work"), u"C:" + S + u"work" + S);
  EXPECT_EQ(WithTrailingBackslash(u"C:" + S + u"work" + S), u"C:" + S + u"work" + S);
  // An empty path does not stay empty but becomes the separator alone.
  EXPECT_EQ(WithTrailingBackslash(u""), S);
}

TEST(TempFolder, EndsInTheSeparator) {
  std::u16string T = TempFolder();
  // With fewer than two characters, the index T.size() - 2 below would wrap around.
  ASSERT_GE(T.size(), 2u);
  EXPECT_EQ(T.back(), kSep);
  EXPECT_NE(T[T.size() - 2], kSep);
}

#if !QP_WINDOWS
TEST(TempFolder, FollowsTmpdirOnPosix) {
  const char* Old = std::getenv("TMPDIR");
  // The value is copied first because setenv may invalidate what getenv returned. Afterwards Old
  // serves only to tell whether the variable was set; if it was not, it stays unset.
  std::string Saved = Old ? Old : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(TempFolder(), u"/var/tmp/");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(TempFolder(), u"/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), u"/tmp/");
  if (Old) setenv("TMPDIR", Saved.c_str(), 1);
}
#endif

}  // namespace
