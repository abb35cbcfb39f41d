// A host in miniature for the fault tests: opens the repository URL given as
// its argument through the extension's factory, as a pane does (the svn test
// double, first on PATH, answers), and waits with the repository shown, its
// folders listed ahead in the background, until the test kills this process.
// Exits 1 if the open did not list.
#include <chrono>
#include <thread>

#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qp::PrepareCommandTexts();
  qp::TOwnedPath Path;
  Path.SetVirtualPath(qp::Utf8ToWide(argv[1]));
  Path.Get().Provider = qp::ProviderTag;
  qp::TRef<qp::IRepository> Repository;
  qp::CreateSvnRepository(Path.Get(), Repository.Put());
  if (!Repository->IsListed()) return 1;
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
