// The records the host reads byte for byte, and the resizable entry array.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "frame/FileArray.h"
#include "frame/Paths.h"
#include "frame/VantelIntf.h"

namespace qp {
namespace {

// The numbers follow from one another: Name starts at 4 and AltNameLength at 524, which leaves 520
// bytes, or 260 UTF-16 units. A field that grows or moves shifts all those after it.
TEST(BoundaryRecords, FileItemOffsetsMatchTheHostLayout) {
  struct Field {
    std::size_t Offset, Expected;
  } Fields[] = {
      {offsetof(TFileItem, NameLength), 0},       {offsetof(TFileItem, Name), 4},
      {offsetof(TFileItem, AltNameLength), 524},  {offsetof(TFileItem, AltName), 528},
      {offsetof(TFileItem, Size), 1048},          {offsetof(TFileItem, Revision), 1060},
      {offsetof(TFileItem, Flags), 1062},         {offsetof(TFileItem, State), 1064},
      {offsetof(TFileItem, LastWriteTime), 1076}, {offsetof(TFileItem, Attributes), 1124},
  };
  for (const auto& F : Fields) EXPECT_EQ(F.Offset, F.Expected);
  EXPECT_EQ(sizeof(TFileItem), 1128u);
  // Four pointers wide, so 32 bytes in a 64-bit build and 16 in a 32-bit one.
  EXPECT_EQ(sizeof(TPath), 4 * sizeof(void*));
}

TFileItem Named(char16_t Letter) {
  TFileItem Item{};
  Item.NameLength = 1;
  Item.Name[0] = Letter;
  return Item;
}

TEST(FileArray, GrowingKeepsElementsAndZeroesTheNewOnes) {
  TFileArray A;
  A.Resize(2);
  A[0] = Named(u'a');
  A[1] = Named(u'b');
  // Growth has to carry over whole records, reserved bytes included, not just the fields in use.
  std::memset(A[1].Reserved4, 0x5A, sizeof A[1].Reserved4);
  A.Resize(1000);
  ASSERT_EQ(A.Length(), 1000);
  EXPECT_EQ(A[0].Name[0], u'a');
  EXPECT_EQ(A[1].Reserved4[39], 0x5A);
  const TFileItem Zero{};
  for (int i = 2; i < 1000; ++i) ASSERT_EQ(std::memcmp(&A[i], &Zero, sizeof Zero), 0) << i;
  A.Resize(1);
  EXPECT_EQ(A.Length(), 1);
  A.Resize(0);
  EXPECT_EQ(A.Length(), 0);
  EXPECT_EQ(A.Data(), nullptr);
}

TEST(FileArray, ResizingASharedArrayLeavesTheOtherHolderUntouched) {
  TFileArray Current;
  Current.Resize(3);
  for (int i = 0; i < 3; ++i) Current[i] = Named(char16_t(u'x' + i));
  TFileArray Kept = Current;  // a second holder, as a refresh keeps the old entries
  // Indexing does not split the shared storage, as the next check shows, so a write through
  // Current before its Resize would reach Kept too.
  const TFileItem* Address = &Kept[2];
  ASSERT_TRUE(Current.IsShared());

  Current.Resize(2);
  Current[0] = Named(u'n');

  EXPECT_FALSE(Current.IsShared());
  EXPECT_EQ(Kept.Length(), 3);
  EXPECT_EQ(&Kept[2], Address);
  EXPECT_EQ(Address->Name[0], u'z');
  EXPECT_EQ(Kept[0].Name[0], u'x');
  EXPECT_EQ(Current[0].Name[0], u'n');
  // The two holders part at the resize: x, y, z stay with Kept, while Current takes x, y and then
  // has x overwritten by n.
  EXPECT_EQ(Current[1].Name[0], u'y');
}

TEST(Paths, ACopyOwnsItsTextsAndSharesTheListAndProvider) {
  int ListMarker = 0;
  TOwnedPath Source;
  Source.SetDirectory(u"C:\\work");
  Source.SetVirtualPath(u"svn://server/repo");
  // The address of a local variable: copying and releasing a path must never free the list.
  Source.Get().ItemIdList = &ListMarker;
  Source.Get().Provider = ProviderTag;

  TPath Copy{};
  CopyPath(Copy, Source.Get());
  EXPECT_EQ(Copy.ItemIdList, &ListMarker);
  EXPECT_TRUE(IsOurPath(Copy));
  EXPECT_NE(Copy.VirtualPath, Source.Get().VirtualPath);
  EXPECT_EQ(WideView(Copy.VirtualPath), u"svn://server/repo");
  // Had the copy borrowed the texts, this would free them under Source, which is read next.
  ReleasePath(Copy);
  EXPECT_EQ(Source.VirtualPath(), u"svn://server/repo");
  EXPECT_EQ(Source.Directory(), u"C:\\work");
}

TEST(Paths, OnlyTheExactTagMarksAPathAsOurs) {
  TPath P = EmptyPath;
  EXPECT_FALSE(IsOurPath(P));
  // One byte past the tag: the pointer itself decides, so a near address does not count.
  P.Provider = static_cast<const char*>(ProviderTag) + 1;
  EXPECT_FALSE(IsOurPath(P));
  P.Provider = ProviderTag;
  EXPECT_TRUE(IsOurPath(P));
}

}  // namespace
}  // namespace qp
