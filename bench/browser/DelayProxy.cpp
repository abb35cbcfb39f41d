/*
 * Relays each accepted connection to the target port and holds back what passes by a fixed time.
 * The acceptor starts one thread per connection, which runs Forward once for each direction.
 * Forward reads on one thread and sends on another with a TDelayedPipe between them, so reading
 * goes on while earlier pieces wait: the delay adds latency without holding up what follows.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>

namespace qpbench {
namespace {

using Clock = std::chrono::steady_clock;

// One direction of a connection: what was read, each piece with the time it
// may go on; an empty piece is the end.
class TDelayedPipe {
 public:
  void Put(std::string Bytes, Clock::time_point Due) {
    std::lock_guard<std::mutex> Lock(FMutex);
    FPieces.push_back({std::move(Bytes), Due});
    FReady.notify_one();
  }
  // The next piece once it is due.
  std::string Take() {
    std::unique_lock<std::mutex> Lock(FMutex);
    FReady.wait(Lock, [&] { return !FPieces.empty(); });
    const Clock::time_point Due = FPieces.front().Due;
    // Unlocked while sleeping, so Put can add pieces meanwhile. The front stays in place, as only
    // Take removes pieces and one thread calls it.
    Lock.unlock();
    // Due is a point in time, not a pause: pieces read at 0 and 1 ms with a 25 ms delay leave at
    // 25 and 26 ms, not 25 and 50.
    std::this_thread::sleep_until(Due);
    Lock.lock();
    std::string Bytes = std::move(FPieces.front().Bytes);
    FPieces.pop_front();
    return Bytes;
  }

 private:
  struct TPiece {
    std::string Bytes;
    Clock::time_point Due;
  };
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<TPiece> FPieces;
};

bool SendAll(int Socket, const std::string& Bytes) {
  for (std::size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Sent = ::send(Socket, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
    if (Sent <= 0) return false;
    Done += std::size_t(Sent);
  }
  return true;
}

// Moves From to To, each piece Delay after it arrived; at From's end, To's
// sending side is shut.
void Forward(int From, int To, std::chrono::milliseconds Delay) {
  TDelayedPipe Pipe;
  std::thread Writer([&] {
    for (;;) {
      const std::string Bytes = Pipe.Take();
      if (Bytes.empty() || !SendAll(To, Bytes)) break;
    }
    ::shutdown(To, SHUT_WR);
  });
  char Buffer[64 * 1024];
  for (;;) {
    const ssize_t Got = ::recv(From, Buffer, sizeof Buffer, 0);
    if (Got <= 0) break;
    Pipe.Put(std::string(Buffer, std::size_t(Got)), Clock::now() + Delay);
  }
  // Only this piece is empty, as those above have Got over zero. Without it the writer would wait
  // in Take for good and the join would never return.
  Pipe.Put(std::string(), Clock::now() + Delay);
  Writer.join();
}

}  // namespace

TDelayProxy::TDelayProxy(int TargetPort, std::chrono::milliseconds Delay) : FTargetPort(TargetPort), FDelay(Delay) {
  FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
      ::listen(FListener, 64) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
    if (FListener >= 0) ::close(FListener);
    throw std::runtime_error("the delaying proxy cannot listen");
  }
  FPort = ntohs(Address.sin_port);
  FAcceptor = std::thread([this] { Accept(); });
}

TDelayProxy::~TDelayProxy() {
  FStopping = true;
  ::shutdown(FListener, SHUT_RDWR);  // wakes the acceptor
  // Only the acceptor adds to FConnections; once it is joined, the list can be walked without a
  // lock.
  FAcceptor.join();
  ::close(FListener);
  for (std::thread& Connection : FConnections) Connection.join();
}

void TDelayProxy::Accept() {
  for (;;) {
    const int Client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Client < 0) {
      if (FStopping) return;
      continue;
    }
    // Counted before the connection onward is tried, so one that the target refuses counts too.
    ++FAccepted;
    FConnections.emplace_back([this, Client] { Connection(Client); });
  }
}

void TDelayProxy::Connection(int Client) {
  const int Server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Address.sin_port = htons(std::uint16_t(FTargetPort));
  if (Server >= 0 && ::connect(Server, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) {
    // Without TCP_NODELAY small pieces could wait for acknowledgements and add to the delay.
    const int On = 1;
    ::setsockopt(Client, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
    ::setsockopt(Server, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
    std::thread Up([&] { Forward(Client, Server, FDelay); });
    Forward(Server, Client, FDelay);
    // Up uses both sockets and must end before they are closed.
    Up.join();
  }
  if (Server >= 0) ::close(Server);
  ::close(Client);
}

}  // namespace qpbench
