// RepositoryInfoAction.h - shows what "svn info" says of the working copy in
// the active pane, with the number of files and directories and their total
// size in the tree below it.
#pragma once

#include <string>
#include <string_view>

#include "commands/ListingStatistics.h"
#include "commands/SVNAction.h"

namespace qp {

class TSVNRepositoryInfoAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNRepositoryInfo"; }
  std::u16string_view Description() const override { return u"リポジトリの情報を表示します"; }
  std::u16string_view Caption() const override { return u"情報..."; }
  // Runs "svn info" (the text shown), "svn info --xml" (the URL, for a
  // login) and "svn list --xml -R" in the pane's folder; when all succeed and
  // the listing reads whole, shows the box and answers true once it is
  // closed. Otherwise nothing is shown and the answer is false.
  bool Run() override;
};

// The box's text: the info output as it stands, then the three figures, each
// on a line of its own ended by CR LF.
std::u16string RepositoryInfoText(std::string_view InfoOutput, const TListingStatistics& Figures);

}  // namespace qp
