// Spinner.h - what the terminal shows while a call into the module lasts: a
// small spinner with the elapsed time and how to cancel on one line, cleared
// when the call returns.
//
// The module blocks the host thread while its child runs, so the spinner
// draws from a thread of its own; nothing else writes to the terminal then.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qp::host::term {

// The spinner's line after Elapsed: a glyph that turns every tenth of a
// second, the seconds with one decimal, what the work has done so far when
// Detail says it, and the cancel key ("⠋ working 0.4s · Ctrl-C cancels",
// "⠋ working 2.1s · 3.0 MiB of 12 MiB (25%) · Ctrl-C cancels").
std::string SpinnerFrame(std::chrono::milliseconds Elapsed, const std::string& Detail = std::string());

// How far a copy has come: "3.0 MiB of 12 MiB (25%)"; the bytes alone when
// the whole is not known (Total below 0).
std::string CopyProgress(std::int64_t Written, std::int64_t Total);

class TSpinner {
 public:
  // Write puts bytes on the terminal; Delay passes before the first frame,
  // so that a quick run shows nothing at all.
  explicit TSpinner(std::function<void(const std::string&)> Write,
                    std::chrono::milliseconds Delay = std::chrono::milliseconds(300));
  ~TSpinner();  // stops it
  TSpinner(const TSpinner&) = delete;
  TSpinner& operator=(const TSpinner&) = delete;

  // Asked for each frame, from the spinner's thread, for what the work has
  // done so far (empty: nothing to say). Set while stopped.
  void SetDetail(std::function<std::string()> Detail) { FDetail = std::move(Detail); }

  void Start();  // no effect while running
  // Ends it and clears its line if it drew one (no effect while stopped).
  void Stop();
  bool Running() const { return FThread.joinable(); }

 private:
  void Spin(std::chrono::steady_clock::time_point Begin);

  std::function<void(const std::string&)> FWrite;
  std::function<std::string()> FDetail;
  std::chrono::milliseconds FDelay;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  bool FDrawn = false;
  std::thread FThread;
};

}  // namespace qp::host::term
