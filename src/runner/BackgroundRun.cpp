#include "runner/BackgroundRun.h"

#include <algorithm>
#include <vector>

#include "frame/Platform.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"

namespace qp {
namespace {

// Each system's file below provides these.

// The system's handles of one run. Its destructor ends a child that still
// runs, reaps it, and closes (and so removes) its files.
struct TSystemChild;
// Starts the child with Input in its standard input (then its end) and its
// standard output and error in the fresh files Stem + ".out" and Stem +
// ".err". False when no child was created; what Child holds then goes with it.
bool StartBackgroundChild(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
                          const std::u16string& Stem, TSystemChild& Child);
// Waits at most Ms for the child's end; once it has ended, ends what it
// started, reaps it, sets Code and answers true.
bool ChildEnded(TSystemChild& Child, int Ms, std::uint32_t& Code);
// Ends the child and all it started now, and reaps it.
void EndChild(TSystemChild& Child);
// The size of the output (or error) file so far; false when it cannot be
// learnt.
bool ChildFileSize(const TSystemChild& Child, bool Errors, std::uint64_t& Size);
// Reads up to Want bytes of that file from Offset into Buffer; Got 0 at its
// end. False when the read fails.
bool ReadChildFileAt(const TSystemChild& Child, bool Errors, std::uint64_t Offset, char* Buffer, std::size_t Want,
                     std::size_t& Got);
// This process's id, and whether a process of that id runs.
std::uint32_t OwnProcessId();
bool ProcessRuns(std::uint32_t Id);
// The names of the files in Folder (ending in its separator) that begin with
// Prefix, and removing one.
std::vector<std::u16string> FilesStartingWith(const std::u16string& Folder, std::u16string_view Prefix);
void RemoveFile(const std::u16string& Path);

constexpr std::u16string_view kFilePrefix = u"quillpost-bg-";

std::u16string Decimal(std::uint64_t Value) {
  std::u16string Digits;
  do Digits.insert(Digits.begin(), char16_t(u'0' + Value % 10));
  while ((Value /= 10) != 0);
  return Digits;
}

// The process id in a name "quillpost-bg-PID-...", or 0.
std::uint32_t OwnerOf(std::u16string_view Name) {
  Name.remove_prefix(kFilePrefix.size());
  std::uint64_t Id = 0;
  std::size_t Digits = 0;
  for (; Digits < Name.size() && Name[Digits] >= u'0' && Name[Digits] <= u'9' && Id <= 0xFFFFFFFFu; ++Digits)
    Id = Id * 10 + (Name[Digits] - u'0');
  if (Digits == 0 || Digits == Name.size() || Name[Digits] != u'-' || Id > 0xFFFFFFFFu) return 0;
  return std::uint32_t(Id);
}

bool gSwept = false;
std::uint64_t gRunsStarted = 0;

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "runner/Windows/BackgroundRun.inc"
#else
#include "runner/Unix/BackgroundRun.inc"
#endif

namespace qp {

struct TBackgroundRun::TChild : TSystemChild {};

void RemoveStaleBackgroundFiles() {
  const std::u16string Folder = TempFolder();
  const std::uint32_t Own = OwnProcessId();
  for (const std::u16string& Name : FilesStartingWith(Folder, kFilePrefix)) {
    const std::uint32_t Owner = OwnerOf(Name);
    if (Owner != 0 && Owner != Own && !ProcessRuns(Owner)) RemoveFile(Folder + Name);
  }
}

std::unique_ptr<TBackgroundRun> TBackgroundRun::Start(std::u16string_view CommandLine,
                                                      std::u16string_view WorkingFolder, std::string_view Input) {
  if (Input.size() > kMaxInput) return nullptr;
  if (!gSwept) {
    gSwept = true;
    RemoveStaleBackgroundFiles();
  }
  const std::u16string Stem =
      TempFolder() + std::u16string(kFilePrefix) + Decimal(OwnProcessId()) + u"-" + Decimal(++gRunsStarted);
  auto Child = std::make_unique<TChild>();
  if (!StartBackgroundChild(CommandLine, WorkingFolder, Input, Stem, *Child)) {
    // This process never names two runs alike: a file of the name is one that
    // an ended process of our id left (the sweep keeps our id's). Once what
    // the first try made is gone, so is that file, and the start is tried
    // once more.
    Child.reset();
    RemoveFile(Stem + u".out");
    RemoveFile(Stem + u".err");
    Child = std::make_unique<TChild>();
    if (!StartBackgroundChild(CommandLine, WorkingFolder, Input, Stem, *Child)) return nullptr;
  }
  return std::unique_ptr<TBackgroundRun>(new TBackgroundRun(std::move(Child)));
}

TBackgroundRun::TBackgroundRun(std::unique_ptr<TChild> Child) : FChild(std::move(Child)) {}

TBackgroundRun::~TBackgroundRun() { End(); }

bool TBackgroundRun::AwaitEnd(int Ms) {
  if (!FEnded) FEnded = ChildEnded(*FChild, Ms, FExitCode);
  return FEnded;
}

void TBackgroundRun::End() {
  if (FEnded) return;
  EndChild(*FChild);
  FEnded = true;
  FExitCode = kCancelledExitCode;
}

std::uint64_t TBackgroundRun::OutputBytes() const {
  std::uint64_t Size = 0;
  return ChildFileSize(*FChild, false, Size) ? Size : 0;
}

bool TBackgroundRun::ReadFile(bool Errors, std::size_t Limit, TOutputSink& Sink) const {
  std::uint64_t Size = 0;
  if (!FEnded || !ChildFileSize(*FChild, Errors, Size) || Size > Limit) return false;
  // In pieces, so that a reader that takes them as they come never holds
  // the whole file.
  constexpr std::size_t kPiece = std::size_t(1) << 20;
  std::vector<char> Buffer(std::size_t(std::min<std::uint64_t>(Size, kPiece)));
  for (std::uint64_t Done = 0; Done < Size;) {
    std::size_t Got = 0;
    const std::size_t Want = std::size_t(std::min<std::uint64_t>(Size - Done, Buffer.size()));
    if (!ReadChildFileAt(*FChild, Errors, Done, Buffer.data(), Want, Got) || Got == 0) return false;
    Sink.Write(Buffer.data(), Got);
    Done += Got;
  }
  return true;
}

bool TBackgroundRun::ReadFile(bool Errors, std::size_t Limit, std::string& Bytes) const {
  struct TStringSink final : TOutputSink {
    std::string& Text;
    explicit TStringSink(std::string& To) : Text(To) {}
    void Write(const char* Piece, std::size_t Length) override { Text.append(Piece, Length); }
  };
  Bytes.clear();
  TStringSink Sink(Bytes);
  if (!ReadFile(Errors, Limit, Sink)) {
    Bytes.clear();
    return false;
  }
  return true;
}

}  // namespace qp
