#include "ProcessTable.h"

#include <filesystem>

#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "runner/ShellHelpers.h"

#if QP_WINDOWS
#include "Windows/ProcessTable.inc"
#else
#include "Unix/ProcessTable.inc"
#endif

namespace faulttest {

std::vector<std::string> BackgroundRunFiles() {
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(qp::WideToUtf8(qp::TempFolder()), Error)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.rfind("quillpost-bg-", 0) == 0) Names.push_back(Name);
  }
  return Names;
}

}  // namespace faulttest
