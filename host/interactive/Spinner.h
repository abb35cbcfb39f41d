// Spinner.h - what the terminal shows while the module shows the busy
// pointer: a small spinner with the elapsed time on one line, cleared when
// the pointer is restored.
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
// second and the seconds with one decimal ("⠋ working 0.4s").
std::string SpinnerFrame(std::chrono::milliseconds Elapsed);

class TSpinner {
 public:
  // Write puts bytes on the terminal; Delay passes before the first frame,
  // so that a quick run shows nothing at all.
  explicit TSpinner(std::function<void(const std::string&)> Write,
                    std::chrono::milliseconds Delay = std::chrono::milliseconds(150));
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
