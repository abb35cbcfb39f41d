/*
 * Sets up the module's svn command prefixes from one table and frees them by walking the same
 * table, so a prefix holds its text only after PrepareCommandTexts and before ReleaseCommandTexts.
 */
#include "frame/CommandTexts.h"

#include <string_view>

#include "frame/WideString.h"

namespace qp {

BSTR ParentListCommand = nullptr;
BSTR ListCommand = nullptr;
BSTR CopyCommand = nullptr;
BSTR ReadCommand = nullptr;
BSTR ToRepositoryInfoCommand = nullptr;
BSTR RepositoryInfoCommand = nullptr;
BSTR RepositoryUrlCommand = nullptr;
BSTR RecursiveListCommand = nullptr;
BSTR EntryKindCommand = nullptr;
BSTR ExportListCommand = nullptr;
BSTR ExportCommand = nullptr;

namespace {
struct TCommandText {
  // The global's address, so the table stays constant while the strings come and go.
  BSTR* Slot;
  std::u16string_view Text;
};
// A global without a row here stays null, which reads as the empty text.
const TCommandText kTexts[] = {
    {&ParentListCommand, u"svn ls "},
    {&ListCommand, u"svn ls --xml "},
    {&CopyCommand, u"svn cat "},
    {&ReadCommand, u"svn cat "},
    {&ToRepositoryInfoCommand, u"svn info --xml"},
    {&RepositoryInfoCommand, u"svn info"},
    {&RepositoryUrlCommand, u"svn info --xml"},
    {&RecursiveListCommand, u"svn list --xml -R"},
    {&EntryKindCommand, u"svn info --xml "},
    {&ExportListCommand, u"svn list --xml -R "},
    {&ExportCommand, u"svn export -q "},
};
}  // namespace

void PrepareCommandTexts() {
  for (const auto& T : kTexts) AssignWide(T.Slot, T.Text);
}

void ReleaseCommandTexts() {
  for (const auto& T : kTexts) {
    // Nulling the slot leaves no freed pointer in the global.
    OleFreeString(*T.Slot);
    *T.Slot = nullptr;
  }
}

}  // namespace qp
