// What a child writes is read in the thread's ANSI code page, which svn
// writes in, not the system's.
#include <gtest/gtest.h>

#include "frame/CodePage.h"
#include "support/Windows/ThreadLocale.h"

#include <windows.h>

namespace qp {
namespace {

using qptest::TThreadLocale;

TEST(ChildText, IsReadInTheThreadsCodePage) {
  const LCID Japanese = MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT);
  const LCID English = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
  // "日本語フォルダ" and "café" as code pages 932 and 1252 write them.
  const std::string Shift = "\x93\xfa\x96\x7b\x8c\xea\x83\x74\x83\x48\x83\x8b\x83\x5f";
  const std::string Latin = "caf\xe9";
  {
    TThreadLocale Thread(Japanese);
    EXPECT_EQ(ChildTextToWide(Shift), u"日本語フォルダ");
    if (::GetACP() != 932) {
      EXPECT_NE(AnsiToWide(Shift), u"日本語フォルダ");  // the system's code page reads it otherwise
    }
  }
  {
    TThreadLocale Thread(English);
    EXPECT_EQ(ChildTextToWide(Latin), u"café");
    if (::GetACP() != 1252) {
      EXPECT_NE(AnsiToWide(Latin), u"café");
    }
  }
  EXPECT_EQ(ChildTextToWide(""), u"");
}

}  // namespace
}  // namespace qp
