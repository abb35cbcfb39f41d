// Peak memory of the process while the plug-in copies a 1 GiB file out of a
// repository into a folder.
#include <cstdio>
#include <unistd.h>

#include <filesystem>

#include "BenchSupport.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"
#include "frame/WideString.h"

int main() {
  namespace fs = std::filesystem;
  using namespace qpbench;
  const std::string repo = EnsureRepository();
  qp::PrepareCommandTexts();
  qp::TOwnedPath path;
  path.SetVirtualPath(qp::Utf8ToWide(FileUrl(repo, "")));
  path.Get().Provider = qp::ProviderTag;
  qp::TRef<qp::IRepository> r;
  qp::CreateSvnRepository(path.Get(), r.Put());
  const qp::TFileItem* big = nullptr;
  for (std::int32_t i = 0; i < r->GetCount(); ++i)
    if (std::u16string_view(r->GetItem(i)->Name, std::size_t(r->GetItem(i)->NameLength)) == u"big.bin")
      big = r->GetItem(i);
  if (!big) {
    std::fprintf(stderr, "big.bin is not listed\n");
    return 1;
  }
  const fs::path target = fs::temp_directory_path() / ("qp-copy-bench-" + std::to_string(::getpid()));
  fs::create_directories(target);
  const long before = PeakResidentKiB();
  const double seconds = Seconds([&] { r->CopyFileTo(big, qp::WideString(qp::Utf8ToWide(target.string())).Get()); });
  const long after = PeakResidentKiB();
  std::error_code ec;
  const auto size = fs::file_size(target / "big.bin", ec);
  fs::remove_all(target, ec);
  std::printf("copied %llu bytes in %.2f s (%.0f MB/s); peak resident before %ld KiB, after %ld KiB\n",
              (unsigned long long)size, seconds, double(size) / seconds / 1e6, before, after);
  char text[96];
  std::snprintf(text, sizeof text, "file size %.0f MiB", double(kBigFileBytes) / 1048576.0);
  Figure("copy peak memory", double(after) / 1024.0, "MiB", text, double(after) * 1024.0 / double(kBigFileBytes));
  qp::ReleaseCommandTexts();
  return size == kBigFileBytes ? 0 : 1;
}
