#include "BenchSupport.h"

#include <fcntl.h>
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
    const std::string dir = "tree/d" + Number(d, 3);
    W.Dir(dir);
    for (int i = 0; i < kTreeFilesPerDirectory; ++i)
      W.File(dir + "/file-" + Number(i, 4) + ".txt", std::string(std::size_t(i % 30), 'y'));
  }
  W.Revision(3, "2026-12-01T03:00:00.000000Z");
  W.FileHeader("big.bin", kBigFileBytes);
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = char("quillpost benchmark\n"[i % 20]);
  for (std::uint64_t left = kBigFileBytes; left > 0; left -= block.size()) W.Put(block);
  W.Put("\n\n");
}

pid_t Spawn(const std::vector<std::string>& Args, int In, int Out, int Err) {
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  if (In >= 0) posix_spawn_file_actions_adddup2(&a, In, 0);
  else posix_spawn_file_actions_addopen(&a, 0, "/dev/null", O_RDONLY, 0);
  if (Out >= 0) posix_spawn_file_actions_adddup2(&a, Out, 1);
  else posix_spawn_file_actions_addopen(&a, 1, "/dev/null", O_WRONLY, 0);
  if (Err >= 0) posix_spawn_file_actions_adddup2(&a, Err, 2);
  std::vector<std::string> args = Args;
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &a, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&a);
  if (rc != 0) throw std::runtime_error("cannot start " + Args[0]);
  return pid;
}

int Wait(pid_t Pid) {
  int status = 0;
  while (::waitpid(Pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string EnsureRepository() {
  const fs::path folder = fs::path(QP_BENCH_DATA_DIR) / "browser-repo";
  const fs::path stamp = folder / "quillpost-bench-complete";
  if (fs::exists(stamp)) return folder.string();
  std::fprintf(stderr, "making the benchmark repository in %s (once)...\n", folder.c_str());
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  if (Wait(Spawn({"svnadmin", "create", folder.string()}, -1, -1, -1)) != 0)
    throw std::runtime_error("svnadmin create failed");
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const pid_t loader = Spawn({"svnadmin", "load", "-q", "--no-flush-to-disk", folder.string()}, p[0], -1, -1);
  ::close(p[0]);  // the loader has its copy
  TDumpWriter writer(p[1]);
  try {
    WriteDump(writer);
  } catch (...) {
    ::close(p[1]);
    Wait(loader);
    throw;
  }
  ::close(p[1]);
  if (Wait(loader) != 0) throw std::runtime_error("svnadmin load failed");
  std::FILE* f = std::fopen(stamp.c_str(), "w");
  if (f) std::fclose(f);
  return folder.string();
}

std::string FileUrl(const std::string& Repository, const std::string& Path) {
  return "file://" + Repository + (Path.empty() ? "" : "/" + Path);
}

double Seconds(const std::function<void()>& Body) {
  const auto t0 = std::chrono::steady_clock::now();
  Body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(int Runs, const std::function<void()>& Body) {
  std::vector<double> t;
  for (int i = 0; i < Runs; ++i) t.push_back(Seconds(Body));
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

std::uint64_t RunBare(const std::vector<std::string>& Args) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("no pipe");
  }
  const pid_t pid = Spawn(Args, -1, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  std::uint64_t bytes = 0;
  static char buffer[1 << 16];
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        if (i == 0) bytes += std::uint64_t(n);
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  Wait(pid);
  return bytes;
}

long PeakResidentKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

qp::TOwnedPath PathOf(const std::string& Url) {
  qp::TOwnedPath path;
  path.SetVirtualPath(qp::Utf8ToWide(Url));
  path.Get().Provider = qp::ProviderTag;
  return path;
}

int OpenCount(const qp::TOwnedPath& Path) {
  qp::TRef<qp::IRepository> r;
  qp::CreateSvnRepository(Path.Get(), r.Put());
  return r->GetCount();
}

}  // namespace qpbench
