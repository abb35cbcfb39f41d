/*
 * Makes, serves and reads the benchmark repository, with the svn programs as child processes.
 * EnsureRepository pipes a dump, generated piece by piece, into svnadmin load and marks the
 * finished folder with a stamp, so later runs return at once. TServedRepository keeps svnserve
 * running for its own lifetime, while RunBare runs one program to its end and counts its output.
 * All three start children through Spawn and reap them through Wait.
 */
#include "BenchSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "frame/CodePage.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"

extern char** environ;

namespace qpbench {
namespace fs = std::filesystem;

namespace {

// Lengths count bytes, without the line break after the key or value: svn:author with bench
// becomes K 10, svn:author, V 5, bench, each on its own line. No items leaves just the end mark,
// 10 bytes with its line break.
std::string Props(const std::vector<std::pair<std::string, std::string>>& Items) {
  std::string s;
  for (const auto& [k, v] : Items)
    s += "K " + std::to_string(k.size()) + "\n" + k + "\nV " + std::to_string(v.size()) + "\n" + v + "\n";
  return s + "PROPS-END\n";
}

// Writes a dump stream into a descriptor, all of it or an error.
class TDumpWriter {
 public:
  explicit TDumpWriter(int Fd) : FFd(Fd) {}
  void Put(std::string_view Bytes) {
    while (!Bytes.empty()) {
      const ssize_t n = ::write(FFd, Bytes.data(), Bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("svnadmin load stopped reading");
      Bytes.remove_prefix(std::size_t(n));
    }
  }
  void Revision(int Number, const std::string& Date) {
    const std::string p = Number == 0 ? Props({}) : Props({{"svn:author", "bench"}, {"svn:date", Date}, {"svn:log", "bench"}});
    Put("Revision-number: " + std::to_string(Number) + "\nProp-content-length: " + std::to_string(p.size()) +
        "\nContent-length: " + std::to_string(p.size()) + "\n\n" + p + "\n");
  }
  void Dir(const std::string& Path) {
    const std::string e = Props({});
    Put("Node-path: " + Path + "\nNode-kind: dir\nNode-action: add\nProp-content-length: " +
        std::to_string(e.size()) + "\nContent-length: " + std::to_string(e.size()) + "\n\n" + e + "\n\n");
  }
  // Content-length covers properties and text together: 49 bytes of text after the empty 10-byte
  // list give 59. The caller must then put exactly Length bytes, which lets big.bin follow in
  // blocks and not as one string.
  void FileHeader(const std::string& Path, std::uint64_t Length) {
    const std::string e = Props({});
    Put("Node-path: " + Path + "\nNode-kind: file\nNode-action: add\nProp-content-length: " +
        std::to_string(e.size()) + "\nText-content-length: " + std::to_string(Length) +
        "\nContent-length: " + std::to_string(e.size() + Length) + "\n\n" + e);
  }
  void File(const std::string& Path, std::string_view Text) {
    FileHeader(Path, Text.size());
    Put(Text);
    Put("\n\n");
  }

 private:
  int FFd;
};

char Digit(int v) { return char('0' + v); }
// Fills from the right, so zeros pad the left: 42 at width 6 gives 000042. Digits beyond Width are
// dropped, so Width must fit the largest index.
std::string Number(int v, int Width) {
  std::string s(std::size_t(Width), '0');
  for (int i = Width - 1; i >= 0; --i, v /= 10) s[std::size_t(i)] = Digit(v % 10);
  return s;
}

void WriteDump(TDumpWriter& W) {
  W.Put("SVN-fs-dump-format-version: 2\n\n");
  W.Revision(0, "");
  W.Revision(1, "2026-10-01T03:00:00.000000Z");
  W.Dir("wide");
  for (int i = 0; i < kWideEntries; ++i) W.File("wide/file-" + Number(i, 6) + ".txt", std::string(std::size_t(i % 50), 'x'));
  W.Revision(2, "2026-11-01T03:00:00.000000Z");
  W.Dir("tree");
  for (int d = 0; d < kTreeDirectories; ++d) {
    const std::string Dir = "tree/d" + Number(d, 3);
    W.Dir(Dir);
    for (int i = 0; i < kTreeFilesPerDirectory; ++i)
      W.File(Dir + "/file-" + Number(i, 4) + ".txt", std::string(std::size_t(i % 30), 'y'));
  }
  W.Revision(3, "2026-12-01T03:00:00.000000Z");
  W.FileHeader("big.bin", kBigFileBytes);
  std::string Block(1 << 20, '\0');
  for (std::size_t i = 0; i < Block.size(); ++i) Block[i] = char("quillpost benchmark\n"[i % 20]);
  // The 1 GiB goes out as 1024 blocks of 1 MiB. kBigFileBytes must stay a multiple of the block
  // size, as the unsigned Left would otherwise wrap past zero.
  for (std::uint64_t Left = kBigFileBytes; Left > 0; Left -= Block.size()) W.Put(Block);
  W.Put("\n\n");
}

// A negative In or Out means /dev/null, a negative Err leaves the child our own standard error.
// The dup2 copies stay open in the child even when the originals are close-on-exec.
pid_t Spawn(const std::vector<std::string>& Args, int In, int Out, int Err) {
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  if (In >= 0) posix_spawn_file_actions_adddup2(&a, In, 0);
  else posix_spawn_file_actions_addopen(&a, 0, "/dev/null", O_RDONLY, 0);
  if (Out >= 0) posix_spawn_file_actions_adddup2(&a, Out, 1);
  else posix_spawn_file_actions_addopen(&a, 1, "/dev/null", O_WRONLY, 0);
  if (Err >= 0) posix_spawn_file_actions_adddup2(&a, Err, 2);
  std::vector<std::string> Words = Args;
  std::vector<char*> Argv;
  for (auto& s : Words) Argv.push_back(s.data());
  Argv.push_back(nullptr);
  pid_t Pid = -1;
  const int Rc = posix_spawnp(&Pid, Argv[0], &a, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&a);
  if (Rc != 0) throw std::runtime_error("cannot start " + Args[0]);
  return Pid;
}

// The exit code, or -1 when a signal ended the child or waitpid failed, so a test against 0
// catches these too.
int Wait(pid_t Pid) {
  int Status = 0;
  while (::waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

}  // namespace

std::string EnsureRepository() {
  const fs::path Folder = fs::path(QP_BENCH_DATA_DIR) / "browser-repo";
  // Written only after a complete load; a folder left by an interrupted run lacks it and is made
  // afresh.
  const fs::path Stamp = Folder / "quillpost-bench-complete";
  if (fs::exists(Stamp)) return Folder.string();
  std::fprintf(stderr, "making the benchmark repository in %s (once)...\n", Folder.c_str());
  fs::remove_all(Folder);
  fs::create_directories(Folder.parent_path());
  if (Wait(Spawn({"svnadmin", "create", Folder.string()}, -1, -1, -1)) != 0)
    throw std::runtime_error("svnadmin create failed");
  int p[2];
  // Close-on-exec keeps the write end out of the loader, which would otherwise hold its own input
  // open and never see the end of it.
  if (::pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const pid_t Loader = Spawn({"svnadmin", "load", "-q", "--no-flush-to-disk", Folder.string()}, p[0], -1, -1);
  ::close(p[0]);  // the loader has its copy
  TDumpWriter Writer(p[1]);
  try {
    WriteDump(Writer);
  } catch (...) {
    ::close(p[1]);
    // The write end is closed by now, so the loader meets the end of its input and this wait can
    // return.
    Wait(Loader);
    throw;
  }
  ::close(p[1]);
  if (Wait(Loader) != 0) throw std::runtime_error("svnadmin load failed");
  std::FILE* f = std::fopen(Stamp.c_str(), "w");
  if (f) std::fclose(f);
  return Folder.string();
}

std::string FileUrl(const std::string& Repository, const std::string& Path) {
  return "file://" + Repository + (Path.empty() ? "" : "/" + Path);
}

double Seconds(const std::function<void()>& Body) {
  const auto T0 = std::chrono::steady_clock::now();
  Body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

// Runs must be at least 1. An even count takes the upper of the two middle timings: 4 runs give
// t[2].
double Median(int Runs, const std::function<void()>& Body) {
  std::vector<double> t;
  for (int i = 0; i < Runs; ++i) t.push_back(Seconds(Body));
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

std::uint64_t RunBare(const std::vector<std::string>& Args) {
  int Out[2], Err[2];
  if (::pipe2(Out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  if (::pipe2(Err, O_CLOEXEC) != 0) {
    ::close(Out[0]);
    ::close(Out[1]);
    throw std::runtime_error("no pipe");
  }
  const pid_t Pid = Spawn(Args, -1, Out[1], Err[1]);
  ::close(Out[1]);
  ::close(Err[1]);
  std::uint64_t Bytes = 0;
  static char Buffer[1 << 16];
  // Both pipes are watched together: a child blocked on a full error pipe would never finish its
  // standard output if that were read first.
  pollfd Fds[2] = {{Out[0], POLLIN, 0}, {Err[0], POLLIN, 0}};
  int Open = 2;
  while (Open > 0) {
    if (::poll(Fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with nothing left may report POLLHUP without POLLIN; the read then returns 0
      // and ends that stream.
      if (Fds[i].fd < 0 || !(Fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(Fds[i].fd, Buffer, sizeof Buffer);
      if (n > 0) {
        if (i == 0) Bytes += std::uint64_t(n);
      } else if (n == 0 || errno != EINTR) {
        ::close(Fds[i].fd);
        // poll skips negative descriptors, so the other stream keeps its index.
        Fds[i].fd = -1;
        --Open;
      }
    }
  }
  Wait(Pid);
  return Bytes;
}

namespace {

// A port of 127.0.0.1 that nothing listens on now.
int FreePort() {
  // The address leaves the port 0, so bind picks a free one and getsockname tells which; closing
  // the probe frees it for svnserve.
  const int Probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  const bool Bound = ::bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
                     ::getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length) == 0;
  ::close(Probe);
  if (!Bound) throw std::runtime_error("no free port");
  return ntohs(Address.sin_port);
}

bool Accepts(int Port) {
  const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(std::uint16_t(Port));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool Connected = ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  ::close(Socket);
  return Connected;
}

}  // namespace

TServedRepository::TServedRepository(const std::string& Repository) : FPort(FreePort()) {
  FPid = Spawn({"svnserve", "-d", "--foreground", "-R", "-r", Repository, "--listen-host", "127.0.0.1",
                "--listen-port", std::to_string(FPort)},
               -1, -1, -1);
  // Waits up to about 5 seconds, 500 tries 10 ms apart, until a connection shows that svnserve
  // listens.
  for (int i = 0; i < 500 && !Accepts(FPort); ++i) ::usleep(10000);
  if (!Accepts(FPort)) {
    ::kill(FPid, SIGTERM);
    // The destructor does not run when the constructor throws, so the child is reaped here.
    Wait(FPid);
    throw std::runtime_error("svnserve did not start");
  }
}

TServedRepository::~TServedRepository() {
  ::kill(FPid, SIGTERM);
  Wait(FPid);
}

long PeakResidentKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

qp::TOwnedPath PathOf(const std::string& Url) {
  qp::TOwnedPath Path;
  Path.SetVirtualPath(qp::Utf8ToWide(Url));
  Path.Get().Provider = qp::ProviderTag;
  return Path;
}

int OpenCount(const qp::TOwnedPath& Path) {
  qp::TRef<qp::IRepository> r;
  qp::CreateSvnRepository(Path.Get(), r.Put());
  return r->GetCount();
}

}  // namespace qpbench
