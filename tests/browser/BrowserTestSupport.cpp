#include "BrowserTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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
[[maybe_unused]] testing::Environment* const gCommandTexts = testing::AddGlobalTestEnvironment(new TCommandTexts);

}  // namespace

TRef<IRepository> OpenRepository(std::u16string_view Url) {
  TOwnedPath path;
  path.SetVirtualPath(Url);
  path.Get().Provider = ProviderTag;
  TRef<IRepository> repository;
  CreateSvnRepository(path.Get(), repository.Put());
  return repository;
}

TRef<IRepository> OpenPath(const TOwnedPath& Path) {
  TRef<IRepository> repository;
  CreateSvnRepository(Path.Get(), repository.Put());
  return repository;
}

TRef<IRepository> ChildOf(IRepository& Repo, std::u16string_view Name) {
  const TFileItem item = ItemNamed(Name);
  TOwnedPath path;
  Repo.GetChildPath(&item, &path.Get());
  return OpenPath(path);
}

TRef<IRepository> ParentOf(IRepository& Repo) {
  TOwnedPath path;
  Repo.GetParentPath(&path.Get());
  return OpenPath(path);
}

std::string NameUtf8(const TFileItem& Item) {
  return WideToUtf8(std::u16string_view(Item.Name, std::size_t(Item.NameLength)));
}

TFileItem ItemNamed(std::u16string_view Name) {
  TFileItem item;
  std::memset(&item, 0, sizeof item);
  std::memcpy(item.Name, Name.data(), Name.size() * sizeof(WideChar));
  item.NameLength = std::int32_t(Name.size());
  return item;
}

std::string PathUtf8(BSTR Text) { return WideToUtf8(WideView(Text)); }

bool CodePage932Expected() {
  const char* Wanted = std::getenv("QP_EXPECT_CODE_PAGE");
  return Wanted && std::strcmp(Wanted, "932") == 0;
}

}  // namespace qp::test
