#include "support/SvnRepo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qptest {
namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> gSerial{0};

// The environment of our tool runs: ours with LC_ALL=C.UTF-8, then Extra,
// whose variables replace ours of the same name.
std::vector<std::string> ToolEnvironment(const std::vector<std::string>& Extra) {
  std::vector<std::string> overrides = Extra;
  overrides.insert(overrides.begin(), "LC_ALL=C.UTF-8");
  auto nameOf = [](std::string_view v) { return v.substr(0, v.find('=') + 1); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    bool replaced = false;
    for (const auto& o : overrides) replaced = replaced || nameOf(o) == nameOf(v);
    if (!replaced) env.emplace_back(v);
  }
  // A later override of the same name wins: keep only the last of each.
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < overrides.size(); ++j)
      later = later || nameOf(overrides[j]) == nameOf(overrides[i]);
    if (!later) env.push_back(overrides[i]);
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& Texts) {
  std::vector<char*> p;
  for (auto& t : Texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Starts Args with standard input from InFd (or /dev/null), standard output
// into OutFd (or /dev/null) and standard error into ErrFd (or /dev/null).
pid_t Spawn(std::vector<std::string> Args, int OutFd, int ErrFd, const std::vector<std::string>& ExtraEnv,
            int InFd = -1) {
  std::vector<std::string> env = ToolEnvironment(ExtraEnv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (InFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, InFd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (OutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, OutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (ErrFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, ErrFd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Pointers(Args), envp = Pointers(env);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + Args[0]);
  return pid;
}

int WaitFor(pid_t Pid) {
  int status = 0;
  while (::waitpid(Pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads a pipe to its end into Text (when given) and closes it.
void Drain(int Fd, std::string* Text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (Text) Text->append(buffer, std::size_t(n));
  }
  ::close(Fd);
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  ::close(s);
  if (!ok) throw std::runtime_error("no free port");
  return ntohs(a.sin_port);
}

bool Accepts(int Port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(std::uint16_t(Port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

}  // namespace

int TSvnRepo::Run(const std::vector<std::string>& Args, std::string* Output, const std::vector<std::string>& ExtraEnv) {
  int outPipe[2] = {-1, -1};
  if (Output && ::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_t pid;
  try {
    pid = Spawn(Args, Output ? outPipe[1] : -1, -1, ExtraEnv);
  } catch (...) {
    if (Output) ::close(outPipe[0]), ::close(outPipe[1]);
    throw;
  }
  if (Output) {
    ::close(outPipe[1]);  // the child holds its own copy
    Output->clear();
    Drain(outPipe[0], Output);
  }
  return WaitFor(pid);
}

void TSvnRepo::Check(const std::vector<std::string>& Args, std::string_view Input) {
  int errPipe[2], inPipe[2] = {-1, -1};
  if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  // Input is small (a password line): it fits the pipe before the child reads.
  if (!Input.empty() && (::pipe2(inPipe, O_CLOEXEC) != 0 ||
                         ::write(inPipe[1], Input.data(), Input.size()) != ssize_t(Input.size()))) {
    for (int fd : {errPipe[0], errPipe[1], inPipe[0], inPipe[1]})
      if (fd >= 0) ::close(fd);
    throw std::runtime_error("no input pipe");
  }
  if (inPipe[1] >= 0) ::close(inPipe[1]);
  pid_t pid;
  try {
    pid = Spawn(Args, -1, errPipe[1], {}, inPipe[0]);
  } catch (...) {
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    if (inPipe[0] >= 0) ::close(inPipe[0]);
    throw;
  }
  ::close(errPipe[1]);
  if (inPipe[0] >= 0) ::close(inPipe[0]);
  std::string errors;
  Drain(errPipe[0], &errors);
  const int code = WaitFor(pid);
  if (code != 0) {
    std::string line;
    for (const auto& a : Args) line += a + " ";
    throw std::runtime_error(line + "failed (" + std::to_string(code) + "): " + errors);
  }
}

TSvnRepo::TSvnRepo() {
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    const fs::path candidate =
        base / ("qp-svn-repo-" + std::to_string(::getpid()) + "-" + std::to_string(gSerial++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      FFolder = candidate.string();
      break;
    }
    if (ec) throw std::runtime_error("cannot make a folder for a repository");
  }
  FRepoPath = FFolder + "/repo";
  FWorkingCopy = FFolder + "/wc";
  FConfig = FFolder + "/config";
  FFileUrl = "file://" + FRepoPath;
  try {
    Check({"svnadmin", "create", FRepoPath});
    Check({"svn", "checkout", "-q", "--config-dir", FConfig, FFileUrl, FWorkingCopy});
  } catch (...) {
    fs::remove_all(FFolder);
    throw;
  }
}

TSvnRepo::~TSvnRepo() {
  StopServing();
  std::error_code ec;
  fs::remove_all(FFolder, ec);
}

void TSvnRepo::WriteFile(std::string_view Path, std::string_view Bytes) {
  const fs::path p = fs::path(FWorkingCopy) / fs::path(std::string(Path));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), std::streamsize(Bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TSvnRepo::MakeDir(std::string_view Path) {
  fs::create_directories(fs::path(FWorkingCopy) / fs::path(std::string(Path)));
}

void TSvnRepo::Remove(std::string_view Path) {
  Check({"svn", "rm", "-q", "--config-dir", FConfig, FWorkingCopy + "/" + std::string(Path)});
}

long TSvnRepo::Commit(std::string_view Message) { return CommitAs({}, Message); }

long TSvnRepo::CommitAs(std::string_view Author, std::string_view Message) {
  Check({"svn", "add", "-q", "--force", "--no-auto-props", "--config-dir", FConfig, FWorkingCopy});
  std::vector<std::string> commit = {"svn", "commit", "-q", "--config-dir", FConfig, "-m", std::string(Message)};
  if (!Author.empty()) commit.insert(commit.end(), {"--username", std::string(Author)});
  commit.push_back(FWorkingCopy);
  Check(commit);
  Check({"svn", "update", "-q", "--config-dir", FConfig, FWorkingCopy});
  std::string youngest;
  if (Run({"svnlook", "youngest", FRepoPath}, &youngest) != 0) throw std::runtime_error("svnlook failed");
  return std::stol(youngest);
}

void TSvnRepo::SetRevisionProperty(long Revision, std::string_view Name, std::string_view Value) {
  const std::string valueFile = FFolder + "/revprop-value";
  {
    std::ofstream out(valueFile, std::ios::binary | std::ios::trunc);
    out.write(Value.data(), std::streamsize(Value.size()));
    if (!out) throw std::runtime_error("cannot write " + valueFile);
  }
  Check({"svnadmin", "setrevprop", FRepoPath, "-r", std::to_string(Revision), std::string(Name), valueFile});
}

void TSvnRepo::Lock(std::string_view Path) {
  Check({"svn", "lock", "-q", "--config-dir", FConfig, FWorkingCopy + "/" + std::string(Path)});
}

void TSvnRepo::RequireLogin(std::string_view User, std::string_view Password, std::string_view Authz) {
  std::ofstream conf(FRepoPath + "/conf/svnserve.conf", std::ios::trunc);
  conf << "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\nrealm = quillpost-test\n";
  if (!Authz.empty()) conf << "authz-db = authz\n";
  std::ofstream users(FRepoPath + "/conf/passwd", std::ios::trunc);
  users << "[users]\n" << User << " = " << Password << "\n";
  std::ofstream rules(FRepoPath + "/conf/authz", std::ios::trunc);
  rules << Authz;
  if (!conf || !users || !rules) throw std::runtime_error("cannot write the server's configuration");
}

void TSvnRepo::CheckOut(const std::string& Url, const std::string& Folder, std::string_view User,
                        std::string_view Password) {
  Check({"svn", "checkout", "-q", "--config-dir", FConfig, "--no-auth-cache", "--username", std::string(User),
         "--password-from-stdin", Url, Folder},
        std::string(Password) + "\n");
}

std::string TSvnRepo::ServeUrl() {
  if (FServerPid > 0) return FServeUrl;
  // After StopServing the same URL serves again, as a restarted server does.
  const int port = FPort > 0 ? FPort : FreePort();
  FPort = port;
  FServerPid = Spawn({"svnserve", "-d", "--foreground", "--listen-host", "127.0.0.1", "--listen-port",
                      std::to_string(port), "-r", FRepoPath},
                     -1, -1, {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(port)) {
    int status = 0;
    if (::waitpid(FServerPid, &status, WNOHANG) == FServerPid || std::chrono::steady_clock::now() > deadline) {
      StopServing();
      throw std::runtime_error("svnserve did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FServeUrl = "svn://127.0.0.1:" + std::to_string(port);
  return FServeUrl;
}

void TSvnRepo::StopServing() {
  if (FServerPid <= 0) return;
  ::kill(FServerPid, SIGTERM);
  WaitFor(FServerPid);
  FServerPid = -1;
  FServeUrl.clear();
}

}  // namespace qptest
