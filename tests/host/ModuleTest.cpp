// The real plug-in module loaded by the host's objects with the OS loader:
// registration by interface version, a refused interface, its about box
// through the host's desktop, object lifetime and the host heap after unload.
#include <gtest/gtest.h>

#include "frame/WideString.h"
#include "host/core/DesktopHost.h"
#include "host/core/HostEntries.h"
#include "host/core/HostHeap.h"
#include "host/core/HostObjects.h"
#include "host/core/HostOs.h"
#include "HostTestSupport.h"

namespace {

using namespace qp;
using namespace qp::host;

// The host around one load of the module.
class TModuleHost {
 public:
  explicit TModuleHost(std::int32_t Version) {
    InstallHostHeap();
    BaseBlocks = HostHeapLiveBlocks();
    SetInterfaceVersion(Version);
    SetHostObjects(static_cast<IExtensionHost*>(App.Get()), Thread.Get());
    desktop::Begin({[this](const desktop::TShownBox& Box) {
                      Boxes.push_back(Box);
                      return 1;
                    },
                    nullptr, nullptr});
    std::string Why;
    Loaded = Module.Load(hosttest::PluginFile(), Why);
    EXPECT_TRUE(Loaded) << Why;
  }
  ~TModuleHost() { Unload(); }

  void Unload() {
    Services->ReleaseAll();
    App->ReleaseExtensions();
    Module.Unload();
    SetHostObjects(nullptr, nullptr);
    desktop::End();
  }

  IExtension* Extension() { return App->Extensions().empty() ? nullptr : App->Extensions()[0].Get(); }

  TRef<TApplication> App{new TApplication()};
  TRef<TThreadContext> Thread{new TThreadContext()};
  TRef<TServices> Services{new TServices()};
  std::vector<desktop::TShownBox> Boxes;
  os::TLoadedModule Module;
  std::int64_t BaseBlocks = 0;
  bool Loaded = false;
};

TEST(Module, RegistersOnlyForInterfaceVersion250) {
  for (std::int32_t Version : {249, 250, 251}) {
    TModuleHost Host(Version);
    ASSERT_TRUE(Host.Loaded);
    EXPECT_EQ(Host.App->RegistrationCount(), Version == 250 ? 1 : 0) << Version;
    EXPECT_EQ(Host.App->Extensions().size(), Version == 250 ? 1u : 0u) << Version;
    EXPECT_TRUE(Host.Boxes.empty()) << Version;  // nothing shown either way
  }
}

// The answers of the extension's interfaces are the frame's own tests; a
// refusal across the module's boundary also clears the caller's variable.
TEST(Module, ARefusedInterfaceClearsTheCallersVariable) {
  TModuleHost Host(250);
  IExtension* E = Host.Extension();
  ASSERT_NE(E, nullptr);
  const TGUID Refused[] = {IRepository::IID, IAction::IID, IObserver::IID, IExtensionHost::IID,
                           ParseGuid("{06A37D72-465C-4FCE-8767-9A720B986A0C}")};
  for (const TGUID& Iid : Refused) {
    void* P = reinterpret_cast<void*>(1);
    EXPECT_EQ(E->QueryInterface(Iid, &P), E_NOINTERFACE);
    EXPECT_EQ(P, nullptr);
  }
}

// The about box goes through the host's desktop: what only the loaded module
// can show (the frame's tests fake the desktop).
TEST(Module, TheAboutBoxReachesTheHostsDesktopWithoutOwner) {
  TModuleHost Host(250);
  ASSERT_NE(Host.Extension(), nullptr);
  TRef<IExtensionInfo> Info = QueryAs<IExtensionInfo>(Host.Extension());
  ASSERT_TRUE(Info);
  Info->About();
  ASSERT_EQ(Host.Boxes.size(), 1u);
  const desktop::TShownBox& Box = Host.Boxes[0];
  EXPECT_EQ(Box.Caption, u"Quillpost");
  EXPECT_EQ(Box.Text, u"このブリッジはsvn.exeを間接的に呼んでいます.");
  EXPECT_EQ(Box.Style, 0x40u);  // information icon, one OK button
  EXPECT_EQ(Box.Owner, nullptr);
}

TEST(Module, TheLastReleaseDestroysTheExtension) {
  TModuleHost Host(250);
  ASSERT_NE(Host.Extension(), nullptr);
  TRef<IExtensionInfo> Info = QueryAs<IExtensionInfo>(Host.Extension());
  std::int64_t WithExtension = HostHeapLiveBlocks();
  Host.App->ReleaseExtensions();  // the host's registration goes; ours keeps it
  EXPECT_EQ(HostHeapLiveBlocks(), WithExtension);
  BSTR Name = nullptr;
  Info->GetName(&Name);
  EXPECT_EQ(WideString::Adopt(Name).View(), u"Quillpost");
  Info.Reset();  // the last reference: the object's block goes back to the heap
  EXPECT_EQ(HostHeapLiveBlocks(), WithExtension - 1);
}

TEST(Module, NoBlockOfTheModuleOutlivesItsUnload) {
  TModuleHost Host(250);
  ASSERT_NE(Host.Extension(), nullptr);
  // Initialised: an observer and its commands live on the host heap now.
  TRef<IExtensionInit> Init = QueryAs<IExtensionInit>(Host.Extension());
  Init->Initialize(static_cast<IObserverRegistry*>(Host.Services.Get()));
  Init.Reset();
  EXPECT_GT(HostHeapLiveBlocks(), Host.BaseBlocks);
  Host.Unload();
  EXPECT_EQ(HostHeapLiveBlocks(), Host.BaseBlocks);
}

}  // namespace
