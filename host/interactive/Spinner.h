// Spinner.h - what the terminal shows while a call into the module lasts: a
// small spinner with the elapsed time and how to cancel on one line, cleared
// when the call returns.
//
// The module blocks the host thread while its child runs, so the spinner
// draws from a thread of its own; nothing else writes to the terminal then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qp::host::term {

// The spinner's line after Elapsed: a glyph that turns every tenth of a
// second, the seconds with one decimal and the cancel key
// ("⠋ working 0.4s · Ctrl-C cancels").
std::string SpinnerFrame(std::chrono::milliseconds Elapsed);

class TSpinner {
 public:
  // Write puts bytes on the terminal; Delay passes before the first frame,
  // so that a quick run shows nothing at all.
  explicit TSpinner(std::function<void(const std::string&)> Write,
                    std::chrono::milliseconds Delay = std::chrono::milliseconds(300));
  ~TSpinner();  // stops it
  TSpinner(const TSpinner&) = delete;
  TSpinner& operator=(const TSpinner&) = delete;

  void Start();  // no effect while running
  // Ends it and clears its line if it drew one (no effect while stopped).
  void Stop();
  bool Running() const { return FThread.joinable(); }

 private:
  void Spin(std::chrono::steady_clock::time_point Begin);

  std::function<void(const std::string&)> FWrite;
  std::chrono::milliseconds FDelay;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  bool FDrawn = false;
  std::thread FThread;
};

}  // namespace qp::host::term
