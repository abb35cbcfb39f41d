// PaneNavigation.h - what the pane shows and how it moves: the repository on
// show, the entry a command names, and the paths that repositories hand out
// (a module's through the extensions' factories, the desktop, local folders).
#pragma once

#include <string>

#include "frame/VantelIntf.h"
#include "host/core/FileView.h"
#include "host/core/HostObjects.h"
#include "host/core/Views.h"

namespace qp::host {

class TPaneNavigation {
 public:
  // Both stay the session's; they outlive this object.
  TPaneNavigation(const TRef<TApplication>& Application, const TRef<TFileView>& Pane)
      : FApplication(Application), FPane(Pane) {}

  // The repository on show; an error when the pane shows nothing.
  IRepository& Shown();
  // The entry that a command names; an error when the pane does not list it.
  TFileItem& Entry(const std::string& Name);

  // The first repository that a registered extension's factory makes for Path.
  TRef<IRepository> FromFactories(const TPath& Path);
  // Shows a path that a repository handed out.
  void ShowPath(TPath& Path);
  void ShowFolder(const std::string& Folder);
  // Shows Repository when it is listed; else an error naming its location
  // ("cancelled" when the user stopped the listing), the pane unchanged.
  void ShowListed(IRepository& Repository);
  // An error naming the shown repository when it is not listed.
  void NeedListed();

  std::string Location();  // as `pwd` prints it
  bool ShowsLocalFolder();

  static bool IsDesktopPath(const TPath& Path);
  static std::string LocationOf(IRepository& Repository);

 private:
  const TRef<TApplication>& FApplication;
  const TRef<TFileView>& FPane;
};

// One entry of a listing, decoded for display.
TEntryView DecodeEntry(const TFileItem& Item);

}  // namespace qp::host
