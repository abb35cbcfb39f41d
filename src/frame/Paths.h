// Paths.h - TPath values: copying, releasing, the module's provider tag and the
// empty path.
#pragma once

#include <string_view>

#include "frame/VantelIntf.h"
#include "frame/WideString.h"

namespace qp {

// Unique to this loaded module: the address of a private byte, never read.
extern const void* const ProviderTag;

// All four fields null or empty. Its texts are released at unload.
extern TPath EmptyPath;

inline bool IsOurPath(const TPath& Path) { return Path.Provider == ProviderTag; }

// Dst := Src: both texts copied (Dst's old texts released), ItemIdList and
// Provider copied as plain values.
void CopyPath(TPath& Dst, const TPath& Src);
// Releases the two texts; the item list is never freed here.
void ReleasePath(TPath& Path);

// A TPath that owns its texts.
class TOwnedPath {
 public:
  TOwnedPath() = default;
  explicit TOwnedPath(const TPath& Source) { CopyPath(FPath, Source); }
  TOwnedPath(const TOwnedPath& o) : TOwnedPath(o.FPath) {}
  TOwnedPath& operator=(const TOwnedPath& o) {
    CopyPath(FPath, o.FPath);
    return *this;
  }
  ~TOwnedPath() { ReleasePath(FPath); }

  const TPath& Get() const { return FPath; }
  TPath& Get() { return FPath; }
  std::u16string_view Directory() const { return WideView(FPath.Directory); }
  std::u16string_view VirtualPath() const { return WideView(FPath.VirtualPath); }
  void SetVirtualPath(std::u16string_view Url) { AssignWide(&FPath.VirtualPath, Url); }
  void SetDirectory(std::u16string_view Folder) { AssignWide(&FPath.Directory, Folder); }
  // Copies the path into a caller's variable, releasing what that held.
  void AssignTo(TPath* Result) const { CopyPath(*Result, FPath); }

 private:
  TPath FPath{};
};

}  // namespace qp
