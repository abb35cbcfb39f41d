/*
 * Turns paths into repositories for the tests, a new one from CreateSvnRepository each time. A
 * step to a child or parent asks the current repository for the path and hands on only that.
 * Linking this in also registers the command texts' setup around the whole test run.
 */
#include "BrowserTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"

namespace qp::test {
namespace {

// The command texts exist from the module's load on; tests prepare them once.
class TCommandTexts : public testing::Environment {
 public:
  void SetUp() override { PrepareCommandTexts(); }
  void TearDown() override { ReleaseCommandTexts(); }
};
// Registered during static initialization, before main calls RUN_ALL_TESTS; googletest owns the
// object and deletes it.
[[maybe_unused]] testing::Environment* const gCommandTexts = testing::AddGlobalTestEnvironment(new TCommandTexts);

}  // namespace

TRef<IRepository> OpenRepository(std::u16string_view Url) {
  TOwnedPath Path;
  Path.SetVirtualPath(Url);
  Path.Get().Provider = ProviderTag;
  TRef<IRepository> Repository;
  CreateSvnRepository(Path.Get(), Repository.Put());
  return Repository;
}

TRef<IRepository> OpenPath(const TOwnedPath& Path) {
  TRef<IRepository> Repository;
  CreateSvnRepository(Path.Get(), Repository.Put());
  return Repository;
}

TRef<IRepository> ChildOf(IRepository& Repo, std::u16string_view Name) {
  const TFileItem Item = ItemNamed(Name);
  TOwnedPath Path;
  Repo.GetChildPath(&Item, &Path.Get());
  return OpenPath(Path);
}

TRef<IRepository> ParentOf(IRepository& Repo) {
  TOwnedPath Path;
  Repo.GetParentPath(&Path.Get());
  return OpenPath(Path);
}

std::string NameUtf8(const TFileItem& Item) {
  // Bounded by NameLength, so the name needs no terminating zero.
  return WideToUtf8(std::u16string_view(Item.Name, std::size_t(Item.NameLength)));
}

TFileItem ItemNamed(std::u16string_view Name) {
  TFileItem Item;
  std::memset(&Item, 0, sizeof Item);
  // Name must fit the entry's array, since its own length alone bounds the copy: u"a.txt" copies
  // 10 bytes and gives NameLength 5.
  std::memcpy(Item.Name, Name.data(), Name.size() * sizeof(WideChar));
  Item.NameLength = std::int32_t(Name.size());
  return Item;
}

std::string PathUtf8(BSTR Text) { return WideToUtf8(WideView(Text)); }

bool CodePage932Expected() {
  const char* Wanted = std::getenv("QP_EXPECT_CODE_PAGE");
  // An unset variable counts as no.
  return Wanted && std::strcmp(Wanted, "932") == 0;
}

std::string ReadWholeFile(const std::filesystem::path& Path) {
  // Binary keeps "\r\n" as two bytes on Windows.
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

}  // namespace qp::test
