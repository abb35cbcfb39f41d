/*
 * Walks from the calling thread to its view, repository and path, throwing at the first missing
 * link, so callers get a complete pane.
 */
#include "commands/ActivePane.h"

#include "frame/HostServices.h"

namespace qp {

TActivePane ActivePane() {
  TActivePane Pane;
  Pane.Thread = Convert<IThreadContext>(HostCurrentThread().Get());
  Pane.Thread->GetActiveView(Pane.View.Put());
  if (!Pane.View) throw ENoActivePane();
  Pane.View->GetRepository(Pane.Repository.Put());
  if (!Pane.Repository) throw ENoActivePane();
  Pane.Repository->GetPath(&Pane.Path.Get());
  return Pane;
}

}  // namespace qp
