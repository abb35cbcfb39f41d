// BrowserTestSupport.h - small helpers shared by the repository tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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

// A file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& Path);

// The ANSI code page is 932 (Japanese), as under the host's users' locale.
inline bool AnsiCodePageIs932() { return WideToAnsi(u"\u8868") == "\x95\x5C"; }
// The test entry that sets the Japanese locale says so (QP_EXPECT_CODE_PAGE=932):
// there a test that needs code page 932 fails without it instead of skipping.
bool CodePage932Expected();

// Ends a test that needs code page 932: skipped where another code page is
// normal, failed where 932 was asked for and is missing.
#define QP_NEED_CODE_PAGE_932()                                                                       \
  do {                                                                                                \
    if (!::qp::test::AnsiCodePageIs932()) {                                                           \
      if (::qp::test::CodePage932Expected()) FAIL() << "the locale asked for code page 932, not given"; \
      GTEST_SKIP() << "the ANSI code page is not 932";                                                \
    }                                                                                                 \
  } while (0)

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
