// Quoting and splitting: every text quoted as an argument comes back unchanged
// from the split, and splitting any line never fails; the words of any line,
// quoted again, split into the same words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "runner/CommandLine.h"

namespace {

// Bytes below 0x80 stand for themselves (the characters the rules care about
// are all ASCII); 0xFF and two bytes after it give any UTF-16 unit.
std::u16string UnitsOf(const std::uint8_t* Data, std::size_t Size) {
  std::u16string Text;
  for (std::size_t I = 0; I < Size; ++I) {
    if (Data[I] == 0xFF && I + 2 < Size) {
      Text.push_back(char16_t(Data[I + 1] | (Data[I + 2] << 8)));
      I += 2;
    } else {
      Text.push_back(char16_t(Data[I]));
    }
  }
  return Text;
}

std::u16string Joined(const std::vector<std::u16string>& Arguments) {
  std::u16string Line = u"svn";
  for (const std::u16string& A : Arguments) Line += u" " + qp::QuoteArgument(A);
  return Line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::u16string Text = UnitsOf(Data, Size);

  // The input as arguments, separated by NUL units.
  std::vector<std::u16string> Arguments;
  for (std::size_t From = 0;;) {
    const std::size_t At = Text.find(u'\0', From);
    Arguments.push_back(Text.substr(From, At == std::u16string::npos ? std::u16string::npos : At - From));
    if (At == std::u16string::npos) break;
    From = At + 1;
  }
  std::vector<std::u16string> Back = qp::SplitCommandLine(Joined(Arguments));
  QP_FUZZ_CHECK(!Back.empty() && Back.front() == u"svn");
  Back.erase(Back.begin());
  QP_FUZZ_CHECK(Back == Arguments);

  // The input as a command line of its own.
  std::vector<std::u16string> Words = qp::SplitCommandLine(Text);
  if (Words.size() > 1) {
    std::vector<std::u16string> Rest(Words.begin() + 1, Words.end());
    std::vector<std::u16string> Again = qp::SplitCommandLine(Joined(Rest));
    Again.erase(Again.begin());
    QP_FUZZ_CHECK(Again == Rest);
  }
  for (const std::u16string& W : Words) QP_FUZZ_CHECK(W.size() <= Text.size());
  return 0;
}
