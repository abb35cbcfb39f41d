// BrowserTestSupport.h - small helpers shared by the repository tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "frame/CodePage.h"
#include "frame/InterfacedObject.h"
#include "frame/Paths.h"
#include "frame/VantelIntf.h"

namespace qp::test {

// Opens a repository through the extension's factory, as the host does.
TRef<IRepository> OpenRepository(std::u16string_view Url);
inline TRef<IRepository> OpenRepositoryUtf8(std::string_view Url) { return OpenRepository(Utf8ToWide(Url)); }

// A repository for Path, through the factory; the host's steps from Repo into
// the entry named Name and up to its parent, each a new repository as the
// host makes them.
TRef<IRepository> OpenPath(const TOwnedPath& Path);
TRef<IRepository> ChildOf(IRepository& Repo, std::u16string_view Name);
TRef<IRepository> ParentOf(IRepository& Repo);

// The entry's name (its first NameLength units) in UTF-8, for messages.
std::string NameUtf8(const TFileItem& Item);
// An entry that carries only a name, as the host could hand one back.
TFileItem ItemNamed(std::u16string_view Name);

std::string PathUtf8(BSTR Text);

// An observer whose Update runs a function.
class TTestObserver final : public TInterfacedObject<IObserver> {
 public:
  std::function<void()> OnUpdate;
  int Calls = 0;
  void QP_STDCALL Update() override {
    ++Calls;
    if (OnUpdate) OnUpdate();
  }
};

}  // namespace qp::test
