// Password blocks: at the end of the process every block still held is wiped
// in place through the module's own list of them; blocks moved, replaced or
// freed before leave that list whole (AddressSanitizer sees a freed block
// that stayed on it).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/SecretBytes.h"

namespace qp {
namespace {

TSecretBytes Holding(std::string_view Text) {
  TSecretBytes Bytes(Text.size() + 2);
  EXPECT_TRUE(Bytes.Append(Text));
  return Bytes;
}

bool AllZero(std::string_view Bytes) { return Bytes.find_first_not_of('\0') == std::string_view::npos; }

TEST(SecretBytes, EveryBlockStillHeldIsWipedWhereItLies) {
  TSecretBytes First = Holding("first");
  std::vector<TSecretBytes> Held;
  Held.push_back(Holding("in a vector"));
  Held.push_back(Holding("moved when the vector grows"));
  Held.push_back(Holding("a third"));
  { TSecretBytes Gone = Holding("freed before the end"); }
  TSecretBytes Replaced = Holding("replaced by another");
  Replaced = Holding("the other");
  TSecretBytes Taken = Holding("taken by a move");
  TSecretBytes Taker(std::move(Taken));
  Held.erase(Held.begin() + 1);
  TSecretBytes Empty;

  // Where each block's bytes lie, and how many it holds.
  std::vector<const char*> Blocks;
  std::vector<TSecretBytes*> Live = {&First, &Replaced, &Taker};
  for (TSecretBytes& Bytes : Held) Live.push_back(&Bytes);
  for (TSecretBytes* Bytes : Live) Blocks.push_back(Bytes->View().data());
  std::vector<std::size_t> Sizes;
  for (TSecretBytes* Bytes : Live) Sizes.push_back(Bytes->View().size());

  WipeEverySecret();

  // Emptied, and the bytes where they were are zeros; nothing was freed.
  for (std::size_t i = 0; i < Live.size(); ++i) {
    EXPECT_TRUE(Live[i]->View().empty()) << i;
    EXPECT_TRUE(AllZero(std::string_view(Blocks[i], Sizes[i]))) << i;
    EXPECT_EQ(Live[i]->View().data(), Blocks[i]) << i;
  }
  EXPECT_TRUE(Taken.View().empty());
  EXPECT_TRUE(Empty.View().empty());
  EXPECT_TRUE(First.Append("again"));  // a block still there
}

TEST(SecretBytes, AppendsOnlyWhatFits) {
  TSecretBytes Bytes(4);
  EXPECT_TRUE(Bytes.Append("ab"));
  EXPECT_FALSE(Bytes.Append("cde"));
  EXPECT_TRUE(Bytes.Append("cd"));
  EXPECT_EQ(Bytes.View(), "abcd");
  Bytes.Wipe();
  EXPECT_TRUE(Bytes.View().empty());
  EXPECT_TRUE(Bytes.Append("wxyz"));  // the block stays for another secret
  TSecretBytes None;
  EXPECT_FALSE(None.Append("a"));
  EXPECT_TRUE(None.Append(""));
}

}  // namespace
}  // namespace qp
