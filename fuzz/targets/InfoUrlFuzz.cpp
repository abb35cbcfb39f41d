// The URL search in "svn info" output: any bytes give an answer; a found URL
// is the trimmed text of a line that follows a line feed and "URL:".
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "commands/InfoUrl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Output(reinterpret_cast<const char*>(Data), Size);
  const auto Url = qp::FindRepositoryUrl(Output);
  const bool Marked = Output.find("\nURL:") != std::string_view::npos;
  if (!Marked) QP_FUZZ_CHECK(!Url);
  if (Url) {
    QP_FUZZ_CHECK(!Url->empty());
    QP_FUZZ_CHECK(Url->front() > u' ' && Url->back() > u' ');
    QP_FUZZ_CHECK(Url->find(u'\n') == std::u16string::npos);
    QP_FUZZ_CHECK(Url->size() <= Size);
  }
  return 0;
}
