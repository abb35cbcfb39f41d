// The URL in "svn info --xml" output: any bytes give an answer; a found URL
// is trimmed, and no document cut short gives one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "commands/InfoUrl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Output(reinterpret_cast<const char*>(Data), Size);
  const auto Url = qp::FindRepositoryUrl(Output);
  if (Url) {
    QP_FUZZ_CHECK(!Url->empty());
    QP_FUZZ_CHECK(Url->front() > u' ' && Url->back() > u' ');
    QP_FUZZ_CHECK(Url->size() <= Size);
    QP_FUZZ_CHECK(Output.find("<url") != std::string_view::npos);
    QP_FUZZ_CHECK(!qp::FindRepositoryUrl(Output.substr(0, Output.rfind('>'))));
  }
  return 0;
}
