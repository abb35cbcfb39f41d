#include "commands/RepositoryInfoAction.h"

#include "conversation/ReachedUrl.h"
#include "commands/ActivePane.h"
#include "commands/InfoUrl.h"
#include "commands/WorkingCopyFolder.h"
#include "commands/NumberFormat.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/Desktop.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "conversation/RedirectNotice.h"
#include "conversation/SvnError.h"
#include "conversation/SvnLogin.h"

namespace qp {

std::u16string RepositoryInfoText(std::string_view InfoOutput, const TListingStatistics& Figures) {
  std::u16string Text = ChildTextToWide(InfoOutput);
  Text += u"Files: ";
  Text += GroupThousands(Figures.Files);
  Text += u"\r\nDirectories: ";
  Text += GroupThousands(Figures.Directories);
  Text += u"\r\nTotal Size: ";
  Text += GroupThousands(Figures.TotalSize);
  Text += u"\r\n";
  return Text;
}

bool TSVNRepositoryInfoAction::Run() {
  TActivePane Pane = ActivePane();

  // One error output and exit code for every run; standard error is never
  // looked at, only the exit code.
  AnsiString Info, Listing, ErrorOutput;
  std::uint32_t ExitCode = 0;
  const std::u16string_view Folder = Pane.Folder();
  TWorkingCopyRun Run = RunOnWorkingCopy(WideView(RepositoryInfoCommand), Folder);
  bool Started = RunProcess(Run.CommandLine, Run.Folder, {}, Info, ErrorOutput, ExitCode);
  if (!PlainSuccess(Started, ExitCode)) {
    NoteFailedRun(Started, ExitCode, ErrorOutput.View());
    return false;
  }
  // "svn info" reads the working copy alone; the listing reaches the server
  // of the working copy's URL, which may want a login. The URL comes from the
  // XML form, which a translated svn writes as any other.
  AnsiString UrlInfo;
  Run = RunOnWorkingCopy(WideView(RepositoryUrlCommand), Folder);
  Started = RunProcess(Run.CommandLine, Run.Folder, {}, UrlInfo, ErrorOutput, ExitCode);
  if (!PlainSuccess(Started, ExitCode)) {
    NoteFailedRun(Started, ExitCode, ErrorOutput.View());
    return false;
  }
  // Its login is the one for the place svn is sent to, where the repository
  // moved.
  const std::u16string Url = ReachedUrl(FindRepositoryUrl(UrlInfo.View()).value_or(u""));
  Run = RunOnWorkingCopy(WideView(RecursiveListCommand), Folder);
  Started = RunProcessWithLogin(Url, Run.CommandLine, Run.Folder, Listing, ErrorOutput, ExitCode);
  if (!PlainSuccess(Started, ExitCode)) {
    NoteFailedRun(Started, ExitCode, ErrorOutput.View());
    return false;
  }
  // svn's notice of the redirect is no part of the listing. A listing cut
  // short gives no figures rather than those of a part.
  std::u16string Moved;
  const std::string_view Lines = TakeRedirectNotices(Listing.View(), Url, Moved);
  TListingStatistics Figures;
  if (!CountListing(Lines, Figures)) {
    NoteFailure(TFailureCause::Unknown, SvnErrorLines(ErrorOutput.View()));
    return false;
  }

  const std::u16string Text = RepositoryInfoText(Info.View(), Figures);
  // Shown as wide text, so the caption reads the same whatever the system's
  // ANSI code page.
  desktop::ShowMessageBox(desktop::ActiveWindow(), Text, u"リポジトリの情報",
                          desktop::kOk | desktop::kIconInformation);
  return true;
}

}  // namespace qp
