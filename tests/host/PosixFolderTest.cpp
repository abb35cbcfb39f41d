// A name that POSIX folders allow and the host's records cannot hold as it
// is: bytes that are not UTF-8. The host shows it with the replacement
// character and still opens the entry by the name the system gave it.
#include <gtest/gtest.h>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "host/core/HostHeap.h"
#include "host/core/LocalRepository.h"
#include "HostTestSupport.h"

namespace {

using namespace qp;
using namespace qp::host;

TEST(PosixFolder, AnUndecodableNameStillOpens) {
  InstallHostHeap();
  hosttest::TTempFolder Dir;
  const std::string Undecodable = "bad\xFF\xFEname.txt";
  Dir.Write(Undecodable, "undecodable");
  Dir.Write("bad\xEF\xBF\xBD\xEF\xBF\xBDname.txt", "lookalike");  // the same name as shown
  TRef<IRepository> Repo(new TLocalRepository(Dir.Utf8()));
  ASSERT_EQ(Repo->GetCount(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    const TFileItem& Item = *Repo->GetItem(i);
    EXPECT_EQ(EntryName(Item), u"bad\uFFFD\uFFFDname.txt");
    AnsiRef Read = nullptr;
    Repo->ReadContent(&Item, &Read);
    std::string Bytes(AnsiString::Adopt(Read).View());
    EXPECT_TRUE(Bytes == "undecodable" || Bytes == "lookalike") << Bytes;
  }
  // Each entry opens its own file, whichever of the two it is.
  AnsiRef A = nullptr, B = nullptr;
  Repo->ReadContent(Repo->GetItem(0), &A);
  Repo->ReadContent(Repo->GetItem(1), &B);
  EXPECT_NE(AnsiString::Adopt(A).View(), AnsiString::Adopt(B).View());

  hosttest::TTempFolder Target;
  WideString Folder(Utf8ToWide(Target.Utf8()));
  for (std::int32_t i = 0; i < 2; ++i) Repo->CopyFileTo(Repo->GetItem(i), Folder.Get());
  EXPECT_EQ(Target.Read(Undecodable), "undecodable");
}

}  // namespace
