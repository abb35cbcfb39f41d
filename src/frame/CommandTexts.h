// CommandTexts.h - the module's constant texts that begin its svn command
// lines. Wide strings prepared at load (PrepareCommandTexts) and released at
// unload (ReleaseCommandTexts); the first four end in a blank so that the
// caller appends one quoted argument directly.
#pragma once

#include "frame/Platform.h"

namespace qp {

extern BSTR ParentListCommand;        // "svn ls "
extern BSTR ListCommand;              // "svn ls -v "
extern BSTR CopyCommand;              // "svn cat "
extern BSTR ReadCommand;              // "svn cat "
extern BSTR ToRepositoryInfoCommand;  // "svn info"
extern BSTR RepositoryInfoCommand;    // "svn info"
extern BSTR RecursiveListCommand;     // "svn list -v -R"

void PrepareCommandTexts();
void ReleaseCommandTexts();

}  // namespace qp
