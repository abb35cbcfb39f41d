// Wide and ANSI strings at the boundary, and the code page conversions.
#include <string>

#include <gtest/gtest.h>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"

namespace qp {
namespace {

TEST(WideStrings, CarryTheirLengthAndAZeroUnit) {
  BSTR S = OleAllocString(u"ab\0c", 4);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(OleStringLength(S), 4u);
  EXPECT_EQ(S[4], 0);
  EXPECT_EQ(WideView(S), std::u16string_view(u"ab\0c", 4));
  AssignWide(&S, u"");  // releases the old text; the empty text is null
  EXPECT_EQ(S, nullptr);
  EXPECT_EQ(OleStringLength(nullptr), 0u);
  OleFreeString(nullptr);
}

TEST(AnsiStrings, ShareByCountAndBuildInOneBlock) {
  AnsiBuilder B;
  std::string Expected;
  for (int i = 0; i < 5000; ++i) {
    std::string Chunk = std::to_string(i) + std::string(1, '\0');
    B.Append(Chunk.data(), Chunk.size());
    Expected += Chunk;
  }
  AnsiString A = B.Finish();
  EXPECT_EQ(A.View(), Expected);
  EXPECT_EQ(A.Get()[A.Length()], '\0');
  EXPECT_EQ(B.Length(), 0u);

  AnsiRef Out = nullptr;
  A.AssignTo(&Out);
  EXPECT_EQ(Out, A.Get());  // shared, not copied
  AnsiRelease(Out);
  EXPECT_EQ(A.View(), Expected);
  EXPECT_TRUE(AnsiBuilder().Finish().Empty());
}

TEST(CodePage, Utf8NamesComeOutAsUtf16IncludingSurrogatePairs) {
  // "日本語" and U+1F600, which takes two UTF-16 units.
  EXPECT_EQ(Utf8ToWide("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), u"日本語");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(WideToUtf8(u"\U0001F600 x"), "\xF0\x9F\x98\x80 x");
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), u"a\uFFFDb");  // bytes that do not decode
}

// Every invalid sequence decodes to U+FFFD, one for each byte that begins no
// character, and the text after it decodes as usual.
TEST(CodePage, EveryInvalidUtf8SequenceBecomesTheReplacementCharacter) {
  const struct {
    const char* What;
    std::string_view Bytes;
    std::u16string_view Text;
  } Cases[] = {
      {"lead bytes F5-FF", "\xF5\x80\x80\x80|\xF8\x80\x80|\xFF|\xFE",
       u"\uFFFD\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD|\uFFFD"},
      {"overlong two bytes", "\xC0\xAF|\xC1\xBF", u"\uFFFD\uFFFD|\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogates", "\xED\xA0\x80|\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "a\xE6\x97", u"a\uFFFD\uFFFD"},
      {"truncated before ASCII", "\xF0\x9F\x98x", u"\uFFFD\uFFFD\uFFFDx"},
      {"a lone continuation byte", "\x80" "a\xBF", u"\uFFFDa\uFFFD"},
      {"the edges that are valid", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xEE\x80\x80",
       u"\u0080\uFFFF\U0010FFFF\uE000"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf8ToWide(C.Bytes), C.Text) << C.What;
}

TEST(CodePage, ConversionIntoABufferRefusesWhatDoesNotFit) {
  WideChar Out[3] = {};
  EXPECT_EQ(AnsiToWideInto("abc", 3, Out, 3), 3);
  EXPECT_EQ(AnsiToWideInto("abcd", 4, Out, 3), 0);
  EXPECT_EQ(AnsiToWideInto("ab\xF0\x9F\x98\x80", 6, Out, 3), 0);  // 4 units
  EXPECT_EQ(AnsiToWideInto("abc", 0, Out, 3), 0);
}

}  // namespace
}  // namespace qp
