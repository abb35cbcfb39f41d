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
  const std::string Repo = EnsureRepository();
  qp::PrepareCommandTexts();
  qp::TOwnedPath Path;
  Path.SetVirtualPath(qp::Utf8ToWide(FileUrl(Repo, "")));
  Path.Get().Provider = qp::ProviderTag;
  qp::TRef<qp::IRepository> r;
  qp::CreateSvnRepository(Path.Get(), r.Put());
  const qp::TFileItem* Big = nullptr;
  // Names are compared by their stored length, not up to a terminator.
  for (std::int32_t i = 0; i < r->GetCount(); ++i)
    if (std::u16string_view(r->GetItem(i)->Name, std::size_t(r->GetItem(i)->NameLength)) == u"big.bin")
      Big = r->GetItem(i);
  if (!Big) {
    std::fprintf(stderr, "big.bin is not listed\n");
    return 1;
  }
  // The process id keeps benchmarks running at the same time out of each other's folders.
  const fs::path Target = fs::temp_directory_path() / ("qp-copy-bench-" + std::to_string(::getpid()));
  fs::create_directories(Target);
  // Taken after the listing, so a higher value afterwards comes from the copy.
  const long Before = PeakResidentKiB();
  const double CopySeconds = Seconds([&] { r->CopyFileTo(Big, qp::WideString(qp::Utf8ToWide(Target.string())).Get()); });
  const long After = PeakResidentKiB();
  std::error_code Ec;
  // With an error code, a missing file doesn't throw: Size becomes the largest value, and the
  // final comparison makes the exit code 1.
  const auto Size = fs::file_size(Target / "big.bin", Ec);
  fs::remove_all(Target, Ec);
  std::printf("copied %llu bytes in %.2f s (%.0f MB/s); peak resident before %ld KiB, after %ld KiB\n",
              (unsigned long long)Size, CopySeconds, double(Size) / CopySeconds / 1e6, Before, After);
  char Text[96];
  std::snprintf(Text, sizeof Text, "file size %.0f MiB", double(kBigFileBytes) / 1048576.0);
  // KiB become MiB for the figure and bytes for the ratio: a peak of 102400 KiB prints as 100 MiB
  // and 0.098 of the 1 GiB file.
  Figure("copy peak memory", double(After) / 1024.0, "MiB", Text, double(After) * 1024.0 / double(kBigFileBytes));
  qp::ReleaseCommandTexts();
  // Success depends on the copied size alone; the memory figure is reported, not judged.
  return Size == kBigFileBytes ? 0 : 1;
}
