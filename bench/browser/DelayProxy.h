// DelayProxy.h - a TCP proxy on 127.0.0.1 that holds every piece of data for
// a fixed time in each direction, so that a server on the same machine
// answers as one across a network does: each round trip costs twice the
// delay. POSIX only; for the benchmarks.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace qpbench {

class TDelayProxy {
 public:
  // Listens on a free port of 127.0.0.1 and passes every connection on to
  // TargetPort there, each direction Delay later. Raises std::runtime_error
  // when it cannot listen.
  TDelayProxy(int TargetPort, std::chrono::milliseconds Delay);
  // Stops listening and ends every connection.
  ~TDelayProxy();
  TDelayProxy(const TDelayProxy&) = delete;
  TDelayProxy& operator=(const TDelayProxy&) = delete;

  int Port() const { return FPort; }
  // The connections accepted so far: for svnserve, one session each; for a
  // web server, one TLS handshake each over https.
  int Connections() const { return FAccepted; }

 private:
  void Accept();
  void Connection(int Client);

  int FTargetPort;
  std::chrono::milliseconds FDelay;
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<int> FAccepted{0};
  std::thread FAcceptor;
  std::vector<std::thread> FConnections;
};

}  // namespace qpbench
