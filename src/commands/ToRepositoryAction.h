// ToRepositoryAction.h - opens the repository behind the working copy that
// the active pane shows.
#pragma once

#include "commands/SVNAction.h"

namespace qp {

class TSVNToRepositoryAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNToRepository"; }
  std::u16string_view Description() const override { return u"Subversionリポジトリへ移動します"; }
  std::u16string_view Caption() const override { return u"リポジトリへ移動"; }
  // Runs "svn info --xml" in the pane's folder and hands the pane a new repository
  // for the URL it reports. False, with the pane unchanged, when the run fails,
  // reports no URL or the repository at that URL cannot be listed.
  bool Run() override;
};

}  // namespace qp
