/*
 * Keeps the shell's help in one table and lays it out as styled lines, either the whole list or
 * the entry for one command. The names offered for completion do not come from that table but from
 * the session's own list, with the shell's words added. A command new to the session therefore
 * completes at once, while help answers that there is no such command until the table has an entry
 * for it.
 */
#include "host/interactive/Help.h"

#include <algorithm>

#include "host/core/Session.h"
#include "host/interactive/TextWidth.h"

namespace qp::host::term {

namespace {

struct THelpEntry {
  const char* Name;
  const char* Usage;
  const char* Text;
};

// In the order a newcomer meets them.
const THelpEntry kHelp[] = {
    {"ls", "ls", "the pane's entries: size, revision, local time, name (\"/\" after a folder)"},
    {"cd", "cd NAME|PATH", "step into a folder (cd a/b, cd ..; a local pane takes any folder: cd /, cd ~/x)"},
    {"up", "up", "step up to the parent folder"},
    {"pwd", "pwd", "where the pane is: a folder or a repository URL"},
    {"open", "open FOLDER|URL", "show a local folder (~ is your home), or browse a repository URL"},
    {"cat", "cat NAME", "a file's contents (binary content is not shown: copy it)"},
    {"copy", "copy NAME FOLDER", "copy a file or a folder into a local folder"},
    {"refresh", "refresh", "list the pane again"},
    {"select", "select NAME...", "select exactly these entries (none: clear the selection)"},
    {"focus", "focus NAME", "move the focus to an entry"},
    {"actions", "actions", "the plug-in's commands, and whether each is enabled here"},
    {"run", "run IDENTIFIER", "run one of them, in any case: run SVNCommit, run svnrepositoryinfo, ..."},
    {"count", "count", "the number of entries in the pane"},
    {"listed", "listed", "whether the pane's folder could be listed"},
    {"caps", "caps", "the pane's capabilities byte"},
    {"name", "name", "the plug-in's display name"},
    {"about", "about", "the plug-in's about box"},
    {"heap", "heap", "live blocks on the host's heap"},
    {"login", "login USER PASSWORD",
     "hold a login for the prompts that follow (the shell asks otherwise; never kept in the history)"},
    {"answer", "answer BUTTON ...", "hold answers for the question boxes that follow (ok cancel yes no retry ignore abort)"},
    {"help", "help [COMMAND]", "this text, or one command's"},
    {"quit", "quit", "leave (exit and Ctrl-D too)"},
};

}  // namespace

// The usage column is measured over the whole table even when one command is asked for, so an
// entry looks the same in both cases: "login USER PASSWORD" is the widest at 19 columns, and the
// texts start after 2 + 19 + 2 = 23. Names match exactly, case included.
std::vector<std::string> HelpText(const std::string& Command, const TStyle& Style) {
  int Width = 0;
  for (const THelpEntry& E : kHelp) Width = std::max(Width, DisplayWidth(E.Usage));
  auto Line = [&](const THelpEntry& E) {
    // Only the bare usage is padded; the style's escape sequences go around it, since they take no
    // columns.
    return "  " + Style.Bold + PadRight(E.Usage, Width) + Style.Reset + "  " + E.Text;
  };
  std::vector<std::string> Lines;
  if (!Command.empty()) {
    // The table has no entry for exit, so it shows the one for quit.
    for (const THelpEntry& E : kHelp)
      if (Command == E.Name || (Command == "exit" && std::string(E.Name) == "quit")) Lines.push_back(Line(E));
    if (Lines.empty()) Lines.push_back("no command " + Command + " (help lists them all)");
    return Lines;
  }
  Lines.push_back("Commands (Tab completes commands and the pane's names):");
  for (const THelpEntry& E : kHelp) Lines.push_back(Line(E));
  Lines.push_back(Style.Dim + "Separate commands with \";\". Quote names as in a POSIX shell: cd \"a b\"." +
                  Style.Reset);
  Lines.push_back(Style.Dim +
                  "The plug-in's prompts and logins: Enter takes the line, Esc cancels; boxes: Enter is OK." +
                  Style.Reset);
  return Lines;
}

std::vector<std::string> ShellCommandNames() {
  std::vector<std::string> Names = TSession::CommandNames();
  Names.push_back("help");
  Names.push_back("exit");
  std::sort(Names.begin(), Names.end());
  // Removes equal neighbours only, hence the sort first; a name that the session also lists stays
  // once.
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

}  // namespace qp::host::term
