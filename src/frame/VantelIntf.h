// VantelIntf.h - the records and interfaces shared with the host file manager.
//
// Layouts are binding byte for byte on the 32-bit build (pinned below).
// Interfaces are COM-style: a table of operations whose first three are
// query-interface, add-reference and release; the order of the operations is
// what the other side relies on, so never reorder, insert or remove one. An
// operation that nobody calls keeps its slot as a Reserved entry.
//
// Ownership rules at the boundary:
//  * An interface pointer passed in is borrowed for the call; whoever keeps it
//    adds a reference.
//  * A result of a managed type (wide text, ANSI text, interface reference,
//    TPath) comes back through a pointer to the caller's variable, always the
//    last argument. The callee releases what the variable held and assigns a
//    value that the caller then owns (one reference, one text).
//  * Entry pointers (TFileItem*) are borrowed: valid as long as the object that
//    handed them out says (repositories: until the next refresh completes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/Guid.h"
#include "frame/Platform.h"

namespace qp {

// A counted ANSI string at the boundary: a pointer to its first byte, with a
// header in front (AnsiString.h). A null pointer is the empty text.
using AnsiRef = char*;

// A shell item identifier list. Only ever passed on, never read or freed.
using PItemIdList = void*;

// ---------------------------------------------------------------------------
// Records

// A place that a host pane can show.
struct TPath {
  PItemIdList ItemIdList;  // shell namespace location; copied as a plain value
  BSTR Directory;          // local folder; owned by the record
  BSTR VirtualPath;        // provider's location (the plug-in: a URL); owned
  const void* Provider;    // who interprets the path; null leaves it to the host
};

struct TFileTime {
  std::uint32_t Low;
  std::uint32_t High;
};

constexpr int kNameUnits = 260;       // units in Name and AltName
constexpr int kMaxNameUnits = 259;    // the plug-in never writes the last unit

constexpr std::uint8_t kFlagDirectory = 0x20;
constexpr std::uint32_t kAttributeDirectory = 0x10;  // FILE_ATTRIBUTE_DIRECTORY

// One file or directory entry, read by the host in place.
struct TFileItem {
  std::int32_t NameLength;
  WideChar Name[kNameUnits];
  std::int32_t AltNameLength;
  WideChar AltName[kNameUnits];
  std::int64_t Size;
  std::uint8_t Reserved1[4];
  std::uint16_t Revision;
  std::uint8_t Flags;
  std::uint8_t Reserved2;
  std::uint8_t State;
  std::uint8_t Reserved3[11];
  TFileTime LastWriteTime;  // UTC, 100 ns units since 1601-01-01
  std::uint8_t Reserved4[40];
  std::uint32_t Attributes;
};

static_assert(sizeof(TFileItem) == 1128, "TFileItem is 1128 bytes");
static_assert(offsetof(TFileItem, NameLength) == 0, "layout");
static_assert(offsetof(TFileItem, Name) == 4, "layout");
static_assert(offsetof(TFileItem, AltNameLength) == 0x20C, "layout");
static_assert(offsetof(TFileItem, AltName) == 0x210, "layout");
static_assert(offsetof(TFileItem, Size) == 0x418, "layout");
static_assert(offsetof(TFileItem, Reserved1) == 0x420, "layout");
static_assert(offsetof(TFileItem, Revision) == 0x424, "layout");
static_assert(offsetof(TFileItem, Flags) == 0x426, "layout");
static_assert(offsetof(TFileItem, Reserved2) == 0x427, "layout");
static_assert(offsetof(TFileItem, State) == 0x428, "layout");
static_assert(offsetof(TFileItem, Reserved3) == 0x429, "layout");
static_assert(offsetof(TFileItem, LastWriteTime) == 0x434, "layout");
static_assert(offsetof(TFileItem, Reserved4) == 0x43C, "layout");
static_assert(offsetof(TFileItem, Attributes) == 0x464, "layout");

static_assert(offsetof(TPath, ItemIdList) == 0, "layout");
static_assert(offsetof(TPath, Directory) == sizeof(void*), "layout");
static_assert(offsetof(TPath, VirtualPath) == 2 * sizeof(void*), "layout");
static_assert(offsetof(TPath, Provider) == 3 * sizeof(void*), "layout");
#if defined(__i386__)
static_assert(sizeof(TPath) == 16, "TPath is 16 bytes on the 32-bit build");
#endif

// ---------------------------------------------------------------------------
// Interfaces

// Declares the interface's identifier beside its table.
#define QP_INTERFACE_ID(text) static constexpr TGUID IID = ::qp::ParseGuid(text)

// The basic interface. Its destructor is protected and not virtual: objects are
// destroyed by their last Release, never through an interface pointer, and a
// virtual destructor would add slots to every table.
class IInterface {
 public:
  QP_INTERFACE_ID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QP_STDCALL QueryInterface(const TGUID& Iid, void** Obj) = 0;
  virtual std::int32_t QP_STDCALL AddRef() = 0;
  virtual std::int32_t QP_STDCALL Release() = 0;

 protected:
  ~IInterface() = default;
};

// Implemented by both sides: the plug-in's observer hears the host's pane
// changes; the host's observers hear a plug-in repository's refresh. Update
// is called on the host thread, after the change.
class IObserver : public IInterface {
 public:
  QP_INTERFACE_ID("{D979EA03-B050-4201-BF77-0287F9340751}");
  virtual void QP_STDCALL Update() = 0;

 protected:
  ~IObserver() = default;
};

// GetCapabilities' flags. What the host makes of them is the host's; the
// plug-in sets only these two.
constexpr std::uint8_t kCapBasic = 0x01;               // set by every repository
constexpr std::uint8_t kCapHasParent = 0x04;           // GetParentPath answers the folder above, not the desktop

// The host's browsing interface, implemented by the host for local folders
// and by the plug-in for repository directories. It answers two identifiers
// with one table. The host calls it on its thread from creation until its
// last release; entries read by address are valid until the next Refresh.
class IRepository : public IInterface {
 public:
  QP_INTERFACE_ID("{30FE4515-F4E0-4584-807C-FDEB2145483D}");
  static constexpr TGUID IID2 = ParseGuid("{065E6DD3-6977-4A1B-8BEF-9A916F9A3D30}");

  virtual void QP_STDCALL AddObserver(IObserver* Observer) = 0;                  // 1
  virtual void QP_STDCALL RemoveObserver(IObserver* Observer) = 0;               // 2
  virtual bool QP_STDCALL HasObservers() = 0;                                    // 3
  virtual void QP_STDCALL GetPath(TPath* Result) = 0;                            // 4
  virtual TFileItem* QP_STDCALL GetItem(std::int32_t Index) = 0;                 // 5
  virtual std::int32_t QP_STDCALL GetCount() = 0;                                // 6
  virtual bool QP_STDCALL IsListed() = 0;                                        // 7
  virtual void QP_STDCALL GetPathText(BSTR* Result) = 0;                         // 8
  virtual std::uint8_t QP_STDCALL GetCapabilities() = 0;                         // 9
  virtual void QP_STDCALL Refresh() = 0;                                         // 10
  virtual void QP_STDCALL NoOp1(std::intptr_t, std::intptr_t) = 0;               // 11
  virtual void QP_STDCALL NoOp2(std::intptr_t, std::intptr_t) = 0;               // 12
  virtual void QP_STDCALL NoOp3(std::intptr_t, std::intptr_t) = 0;               // 13
  virtual void QP_STDCALL GetParentPath(TPath* Result) = 0;                      // 14
  virtual std::int32_t QP_STDCALL ReturnsZero(std::intptr_t, std::intptr_t) = 0; // 15
  virtual void QP_STDCALL GetChildPath(const TFileItem* Item, TPath* Result) = 0;      // 16
  virtual void QP_STDCALL GetTypeText(std::intptr_t Value, BSTR* Result) = 0;          // 17
  virtual void QP_STDCALL ReadContent(const TFileItem* Item, AnsiRef* Result) = 0;     // 18
  virtual void QP_STDCALL CopyFileTo(const TFileItem* Item, BSTR Folder) = 0;          // 19

 protected:
  ~IRepository() = default;
};

// Implemented by the plug-in: its one extension object, handed to the host at
// load (IExtensionHost) and then asked for the interfaces below.
class IExtension : public IInterface {
 public:
  QP_INTERFACE_ID("{06A37D72-465C-4FCE-8767-9A720B986A0B}");
  virtual void QP_STDCALL Reserved1(std::intptr_t, std::intptr_t) = 0;
  virtual void QP_STDCALL Reserved2(std::intptr_t, std::intptr_t) = 0;

 protected:
  ~IExtension() = default;
};

// Implemented by the plug-in; the host calls it for every path that carries
// the plug-in's provider tag (a step into or out of a repository folder).
class IRepositoryFactory : public IInterface {
 public:
  QP_INTERFACE_ID("{50CBFB83-D50A-4C20-A58E-0BEB5901D441}");
  virtual void QP_STDCALL CreateRepository(const TPath* Path, IRepository** Repository) = 0;

 protected:
  ~IRepositoryFactory() = default;
};

// Implemented by the plug-in. The host calls Initialize once, after the
// registration; the plug-in registers its observer and commands there.
class IExtensionInit : public IInterface {
 public:
  QP_INTERFACE_ID("{FCD38D0C-5D8B-423B-AE71-44F61B755201}");
  // Services answers IObserverRegistry and IActionRegistry; borrowed.
  virtual void QP_STDCALL Initialize(IInterface* Services) = 0;
  virtual void QP_STDCALL Reserved(std::intptr_t, std::intptr_t) = 0;

 protected:
  ~IExtensionInit() = default;
};

// Implemented by the plug-in: the display name and the about box, on demand.
class IExtensionInfo : public IInterface {
 public:
  QP_INTERFACE_ID("{25D60ADA-4ADF-4326-A8D1-E6B02A9A164F}");
  virtual void QP_STDCALL GetName(BSTR* Name) = 0;
  virtual void QP_STDCALL About() = 0;

 protected:
  ~IExtensionInfo() = default;
};

// Implemented by the plug-in: one command of the host's command lists.
// GetEnabled answers the observer's working-copy flag and runs nothing;
// Execute runs the command on the host thread and answers whether it did its
// work. The host may call Execute without asking GetEnabled first.
class IAction : public IInterface {
 public:
  QP_INTERFACE_ID("{3B54F30A-CE6B-4DA3-A1C5-EE819825B566}");
  virtual void QP_STDCALL GetCaption(BSTR* Result) = 0;                 // 1
  virtual std::int32_t QP_STDCALL GetExtraValue() = 0;                  // 2
  virtual void QP_STDCALL GetExtraObject(IInterface** Result) = 0;      // 3
  virtual bool QP_STDCALL Execute() = 0;                                // 4
  virtual void QP_STDCALL GetIdentifier(AnsiRef* Result) = 0;           // 5
  virtual void QP_STDCALL GetDescription(BSTR* Result) = 0;             // 6
  virtual bool QP_STDCALL GetEnabled() = 0;                             // 7

 protected:
  ~IAction() = default;
};

// --- host side ---

// Implemented by the host (its application object); the plug-in calls it
// once, while it loads, when the interface version is the supported one.
class IExtensionHost : public IInterface {
 public:
  QP_INTERFACE_ID("{226F3891-B8EB-42BE-850A-6B53D79A9BD2}");
  // The host keeps a reference to Extension.
  virtual std::int32_t QP_STDCALL RegisterExtension(IExtension* Extension) = 0;

 protected:
  ~IExtensionHost() = default;
};

// Implemented by the host (its application object): the command-line prompt
// that the prefilled commands open. The user edits and runs the line.
class ICommandLineHost : public IInterface {
 public:
  QP_INTERFACE_ID("{2087F0CF-CFE7-4BF2-AD24-1219F0F58176}");
  virtual void QP_STDCALL Reserved1(std::intptr_t, std::intptr_t) = 0;
  virtual void QP_STDCALL Reserved2(std::intptr_t, std::intptr_t) = 0;
  virtual void QP_STDCALL Reserved3(std::intptr_t, std::intptr_t) = 0;
  virtual void QP_STDCALL Reserved4(std::intptr_t, std::intptr_t) = 0;
  // Opens the prompt titled Caption with CommandText, working in Directory, with
  // SelLength units selected from the zero-based SelStart. Texts are borrowed.
  virtual void QP_STDCALL ShowCommandLine(BSTR Caption, BSTR Directory, BSTR CommandText,
                                          std::int32_t SelStart, std::int32_t SelLength) = 0;  // 5

 protected:
  ~ICommandLineHost() = default;
};

// A host pane, implemented by the host. It has no identifier of its own: it
// is reached only through IThreadContext::GetActiveView, and the plug-in
// keeps it no longer than the command that asked for it.
class IFileView : public IInterface {
 public:
  virtual void QP_STDCALL GetRepository(IRepository** Result) = 0;       // 1
  virtual void QP_STDCALL OpenRepository(IRepository* Repository) = 0;   // 2: the pane keeps it
  virtual TFileItem* QP_STDCALL GetItem(std::int32_t Index) = 0;         // 3
  virtual std::int32_t QP_STDCALL GetCount() = 0;                        // 4
  virtual bool QP_STDCALL IsSelected(std::int32_t Index) = 0;            // 5
  virtual std::int32_t QP_STDCALL GetSelectedCount() = 0;                // 6
  virtual void QP_STDCALL Reserved7(std::intptr_t, std::intptr_t) = 0;   // 7
  virtual TFileItem* QP_STDCALL GetFocusedItem() = 0;                    // 8: null when none

 protected:
  ~IFileView() = default;
};

// Implemented by the host: the calling thread's context, from
// Vantel@GetCurrentThread, asked by a command when it runs.
class IThreadContext : public IInterface {
 public:
  QP_INTERFACE_ID("{43ACB7AD-DD13-4D76-9A72-0E8F24E5E4A6}");
  virtual void QP_STDCALL GetActiveView(IFileView** Result) = 0;

 protected:
  ~IThreadContext() = default;
};

// Implemented by the host (the services handed to Initialize); the host
// keeps a reference to what is registered.
class IObserverRegistry : public IInterface {
 public:
  QP_INTERFACE_ID("{27BF0C3D-232E-470A-8259-E7AF2DFEAEE1}");
  virtual std::int32_t QP_STDCALL RegisterObserver(IObserver* Observer) = 0;  // host keeps it

 protected:
  ~IObserverRegistry() = default;
};

// Implemented by the host, beside IObserverRegistry.
class IActionRegistry : public IInterface {
 public:
  QP_INTERFACE_ID("{7FCB0FED-CA3C-41FA-98DF-AE3496A20572}");
  virtual std::int32_t QP_STDCALL RegisterAction(IAction* Action) = 0;  // host keeps it

 protected:
  ~IActionRegistry() = default;
};

// ---------------------------------------------------------------------------
// Host entry points, exported by the host under these exact names.

constexpr const char kGetInterfaceVersionName[] = "Vantel@GetInterfaceVersion";
constexpr const char kGetApplicationName[] = "Vantel@GetApplication";
constexpr const char kGetCurrentThreadName[] = "Vantel@GetCurrentThread";

using TGetInterfaceVersion = std::int32_t(QP_STDCALL*)();
// Both assign an owned reference to *Result (releasing what it held).
using TGetApplication = void(QP_STDCALL*)(IInterface** Result);
using TGetCurrentThread = void(QP_STDCALL*)(IInterface** Result);

constexpr std::int32_t kSupportedInterfaceVersion = 250;

}  // namespace qp
