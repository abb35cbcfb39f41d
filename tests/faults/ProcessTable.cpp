#include "ProcessTable.h"

#include <filesystem>
#include <string>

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
  // Only this process's: other test programs run beside this one in the same
  // folder, and one of them plants the files of hosts that are gone.
  const std::string Own = "quillpost-bg-" + std::to_string(OwnProcessId()) + "-";
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(qp::WideToUtf8(qp::TempFolder()), Error)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.rfind(Own, 0) == 0) Names.push_back(Name);
  }
  return Names;
}

}  // namespace faulttest
