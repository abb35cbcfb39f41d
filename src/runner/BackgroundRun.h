// BackgroundRun.h - a child process that runs while the host goes on.
//
// The module starts no threads, so nothing could read a background child's
// pipes while the host is idle. Its standard output and standard error go
// into two temporary files of ours instead; the caller looks at the child
// whenever the host next calls in (Ended), reads the files once it has ended,
// and lets it go. Nothing waits for the child unless the caller asks.
//
//   auto Run = TBackgroundRun::Start(u"svn ls --xml " + Targets, TempFolder(), "");
//   ... later, on a call from the host ...
//   if (Run && Run->Ended() && Run->ExitCode() == 0) Run->ReadOutput(kLimit, Xml);
//
// What the child gets is what RunProcess gives it (Process.h): the same
// program search, the host's environment (with ssh in svn's tunnel never
// asking and only riding on a shared connection: TRunKind::Background in
// TunnelEnvironment.h), a session and process group of its
// own (POSIX) or a job of its own (Windows), ended with the host even when the
// host is killed. Its standard input holds Input and then ends; the child
// never waits on it.
//
// The files are named "quillpost-bg-PID-N.out" and ".err" in TempFolder(),
// PID being the host's process id. On POSIX they are removed from the folder
// as soon as they are open (only our descriptors keep them); on Windows they
// go when the last handle to them closes, the child's included. A host killed
// at the wrong moment can still leave one: RemoveStaleBackgroundFiles removes
// those of hosts that are gone.
//
// Single-threaded, like every call into the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runner/Process.h"

namespace qp {

class TBackgroundRun {
 public:
  // Starts CommandLine (program word first, arguments quoted with
  // QuoteArgument) in WorkingFolder. Answers null, leaving nothing behind,
  // when no child was created: for the reasons RunProcess answers false, or
  // when a temporary file could not be made, or Input is larger than the
  // input pipe takes at once (kMaxInput).
  static std::unique_ptr<TBackgroundRun> Start(std::u16string_view CommandLine, std::u16string_view WorkingFolder,
                                               std::string_view Input);
  // Ends the child and all it started if it still runs, reaps it, closes
  // every handle and removes both files.
  ~TBackgroundRun();
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  // Whether the child has ended, looking without waiting. Once it has, what
  // it started is ended too, it is reaped, and this stays true.
  bool Ended() { return AwaitEnd(0); }
  // The same, waiting at most Ms for the end.
  bool AwaitEnd(int Ms);
  // The child's exit code once Ended (the runner's codes: kUnknownExitCode
  // when it cannot be learnt, kCancelledExitCode after End).
  std::uint32_t ExitCode() const { return FExitCode; }
  // Ends the child and all it started at once, reaps it, and returns once
  // none of them runs (Process.h).
  void End();

  // What the child wrote to standard output / error, read once it has ended.
  // False, with Bytes empty, before the end, when more than Limit bytes were
  // written, or when the file cannot be read.
  bool ReadOutput(std::size_t Limit, std::string& Bytes) const { return ReadFile(false, Limit, Bytes); }
  bool ReadErrors(std::size_t Limit, std::string& Bytes) const { return ReadFile(true, Limit, Bytes); }
  // The output handed to Sink in pieces as it is read, never held whole; the
  // same rules. Sink may raise; the error passes on.
  bool ReadOutput(std::size_t Limit, TOutputSink& Sink) const { return ReadFile(false, Limit, Sink); }
  // How much the child has written to standard output so far, while it runs
  // too (0 when that cannot be learnt).
  std::uint64_t OutputBytes() const;

  // The most Input that Start takes.
  static constexpr std::size_t kMaxInput = 4096;
  // The most a child may write into either file. On POSIX the system ends a
  // child that writes more (its file size limit), even while nobody looks;
  // on Windows the caller sees OutputBytes pass it at its next look.
  static constexpr std::uint64_t kMostFileBytes = 32u << 20;

  // The system's handles of one run, per system.
  struct TChild;

 private:
  explicit TBackgroundRun(std::unique_ptr<TChild> Child);
  bool ReadFile(bool Errors, std::size_t Limit, std::string& Bytes) const;
  bool ReadFile(bool Errors, std::size_t Limit, TOutputSink& Sink) const;

  std::unique_ptr<TChild> FChild;
  bool FEnded = false;
  std::uint32_t FExitCode = 0;
};

// Removes the files that background runs of hosts no longer running left in
// TempFolder(). The first Start of a module calls it.
void RemoveStaleBackgroundFiles();

}  // namespace qp
