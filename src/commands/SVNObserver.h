// SVNObserver.h - decides whether the active pane shows a working copy.
#pragma once

#include <cstdint>

#include "frame/InterfacedObject.h"

namespace qp {

// Notified by the host; looks at the entries of the active pane's repository
// and sets its flag when one of them is named ".svn", or else when the pane's
// folder or one above it on disk holds a ".svn" folder (a subfolder of a
// working copy). A pane that shows one of our own repository folders is never
// a working copy. The seven commands read the flag as their enabled state.
class TSVNObserver : public TInterfacedObject<IObserver> {
 public:
  TSVNObserver() = default;

  void QP_STDCALL Update() override;

  bool WorkingCopy() const { return FWorkingCopy; }

 private:
  // Rescans, the disk included, unless the pane shows the repository last
  // examined with the same item count.
  void Examine(IRepository* Repository);

  bool FWorkingCopy = false;
  // Identity of the repository last examined: compared, never called or counted.
  const void* FLastRepository = nullptr;
  std::int32_t FLastCount = 0;
};

}  // namespace qp
