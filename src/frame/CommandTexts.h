// CommandTexts.h - the module's constant texts that begin its svn command
// lines. Wide strings prepared at load (PrepareCommandTexts) and released at
// unload (ReleaseCommandTexts); those that end in a blank take one quoted
// argument appended directly. Where the plug-in reads what svn writes, it asks
// for the XML form, which no locale, code page or translation changes.
#pragma once

#include "frame/Platform.h"

namespace qp {

extern BSTR ParentListCommand;        // "svn ls "
extern BSTR ListCommand;              // "svn ls --xml "
extern BSTR CopyCommand;              // "svn cat "
extern BSTR ReadCommand;              // "svn cat "
extern BSTR ToRepositoryInfoCommand;  // "svn info --xml"
extern BSTR RepositoryInfoCommand;    // "svn info" (its text is shown as svn wrote it)
extern BSTR RepositoryUrlCommand;     // "svn info --xml"
extern BSTR RecursiveListCommand;     // "svn list --xml -R"
extern BSTR EntryKindCommand;         // "svn info --xml "
extern BSTR ExportListCommand;        // "svn list --xml -R "
extern BSTR ExportCommand;            // "svn export -q "

void PrepareCommandTexts();
void ReleaseCommandTexts();

}  // namespace qp
