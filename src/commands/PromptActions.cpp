#include "commands/PromptActions.h"

namespace qp {

namespace {
// Past every line's length: the caret goes to the end of the line.
constexpr std::int32_t kAtEnd = 2147483647;
}  // namespace

// Commit selects MSG between the quotes, ready to be typed over.
bool TSVNCommitAction::Run() {
  return PromptCommandLine(Caption(), u"svn commit -m \"MSG\"", 15, 3, false, TNameRule::PegTarget);
}

// svn diff takes a working-copy name as the path it is, "@" included.
bool TSVNDiffAction::Run() {
  return PromptCommandLine(Caption(), u"svn diff", kAtEnd, 0, false, TNameRule::LiteralPath);
}

bool TSVNAddAction::Run() {
  return PromptCommandLine(Caption(), u"svn add", kAtEnd, 0, false, TNameRule::PegTarget);
}

// Move repeats a lone selected name and selects the copy, ready to become
// the new name or destination; svn takes a destination as written, so the
// copy gets no final "@".
bool TSVNMoveAction::Run() {
  return PromptCommandLine(Caption(), u"svn move", kAtEnd, 0, true, TNameRule::PegTarget);
}

bool TSVNDeleteAction::Run() {
  return PromptCommandLine(Caption(), u"svn delete", kAtEnd, 0, false, TNameRule::PegTarget);
}

// Update, revert, log and status read a final "@" as a peg revision, as add
// and delete do.
bool TSVNUpdateAction::Run() {
  return PromptCommandLine(Caption(), u"svn update", kAtEnd, 0, false, TNameRule::PegTarget);
}

bool TSVNRevertAction::Run() {
  return PromptCommandLine(Caption(), u"svn revert", kAtEnd, 0, false, TNameRule::PegTarget);
}

bool TSVNLogAction::Run() {
  return PromptCommandLine(Caption(), u"svn log", kAtEnd, 0, false, TNameRule::PegTarget);
}

bool TSVNStatusAction::Run() {
  return PromptCommandLine(Caption(), u"svn status", kAtEnd, 0, false, TNameRule::PegTarget);
}

}  // namespace qp
