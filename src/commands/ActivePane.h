// ActivePane.h - what a command needs of the pane it works on.
#pragma once

#include <exception>

#include "frame/InterfacePtr.h"
#include "frame/Paths.h"

namespace qp {

// Raised when the calling thread has no active pane, or its pane shows no
// repository: the command then has no effect.
class ENoActivePane : public std::exception {
 public:
  const char* what() const noexcept override { return "No active pane"; }
};

// The calling thread's active pane, the repository it shows and that
// repository's path. Every reference is released with the value.
struct TActivePane {
  TRef<IThreadContext> Thread;
  TRef<IFileView> View;
  TRef<IRepository> Repository;
  TOwnedPath Path;

  // The local folder the pane shows; the working folder of every command.
  std::u16string_view Folder() const { return Path.Directory(); }
};

// Raises EIntfCastError when the thread's context is not an IThreadContext,
// ENoActivePane when there is no pane or no repository.
TActivePane ActivePane();

}  // namespace qp
