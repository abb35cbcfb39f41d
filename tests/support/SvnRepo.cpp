/*
 * Builds and serves a real Subversion repository by running the command line tools as child
 * processes. Spawn starts a tool with its standard streams redirected; Run waits for it and
 * returns the exit code, while Check turns a nonzero code into an exception that carries the
 * tool's error text. File changes gather in the working copy until CommitAs sends them. ServeUrl
 * starts svnserve as a long-lived child, whose process id and port are kept so that StopServing
 * can end it and a later ServeUrl can reuse the port.
 */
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
  std::vector<std::string> Overrides = Extra;
  // Placed first so that an LC_ALL in Extra comes later and wins in the loop below.
  Overrides.insert(Overrides.begin(), "LC_ALL=C.UTF-8");
  // The name keeps its '='. For an entry without one, npos + 1 wraps to 0 and the name is empty.
  auto NameOf = [](std::string_view v) { return v.substr(0, v.find('=') + 1); };
  std::vector<std::string> Env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    bool Replaced = false;
    for (const auto& o : Overrides) Replaced = Replaced || NameOf(o) == NameOf(v);
    if (!Replaced) Env.emplace_back(v);
  }
  // A later override of the same name wins: keep only the last of each.
  for (std::size_t i = 0; i < Overrides.size(); ++i) {
    bool Later = false;
    for (std::size_t j = i + 1; j < Overrides.size(); ++j)
      Later = Later || NameOf(Overrides[j]) == NameOf(Overrides[i]);
    if (!Later) Env.push_back(Overrides[i]);
  }
  return Env;
}

// The pointers borrow the strings' own storage, so Texts must outlive them and stay unchanged. The
// closing null marks the end of the list, as argv and envp require.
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
  std::vector<std::string> Env = ToolEnvironment(ExtraEnv);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // dup2 gives the child a copy without the close-on-exec flag, so descriptors 0 to 2 survive the
  // exec while the O_CLOEXEC pipe ends they came from are closed there.
  if (InFd >= 0)
    posix_spawn_file_actions_adddup2(&Actions, InFd, 0);
  else
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  if (OutFd >= 0)
    posix_spawn_file_actions_adddup2(&Actions, OutFd, 1);
  else
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  if (ErrFd >= 0)
    posix_spawn_file_actions_adddup2(&Actions, ErrFd, 2);
  else
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> Argv = Pointers(Args), Envp = Pointers(Env);
  pid_t Pid = -1;
  // posix_spawnp reports failure through its return value, not through errno.
  const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  if (Rc != 0) throw std::runtime_error("cannot start " + Args[0]);
  return Pid;
}

int WaitFor(pid_t Pid) {
  int Status = 0;
  // A signal may interrupt the wait, in which case it is simply taken up again.
  while (::waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  // Death by a signal is mapped as shells do it: signal 9 gives 137.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Reads a pipe to its end into Text (when given) and closes it.
void Drain(int Fd, std::string* Text) {
  char Buffer[65536];
  for (;;) {
    const ssize_t n = ::read(Fd, Buffer, sizeof Buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means that no write end is open any more. The caller must therefore close its
    // own write end first, or this loop would never finish.
    if (n <= 0) break;
    if (Text) Text->append(Buffer, std::size_t(n));
  }
  ::close(Fd);
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back. The socket is
  // closed again so that the server can bind the number.
  a.sin_port = 0;
  socklen_t Len = sizeof a;
  const bool Ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &Len) == 0;
  ::close(s);
  if (!Ok) throw std::runtime_error("no free port");
  return ntohs(a.sin_port);
}

// Probes by making a real connection and dropping it at once; ServeUrl uses it to see when the
// server is listening.
bool Accepts(int Port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(std::uint16_t(Port));
  const bool Ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return Ok;
}

}  // namespace

int TSvnRepo::Run(const std::vector<std::string>& Args, std::string* Output, const std::vector<std::string>& ExtraEnv) {
  int OutPipe[2] = {-1, -1};
  if (Output && ::pipe2(OutPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_t Pid;
  try {
    Pid = Spawn(Args, Output ? OutPipe[1] : -1, -1, ExtraEnv);
  } catch (...) {
    // Nothing was started, so both ends are still ours to close.
    if (Output) ::close(OutPipe[0]), ::close(OutPipe[1]);
    throw;
  }
  if (Output) {
    ::close(OutPipe[1]);  // the child holds its own copy
    Output->clear();
    // Reading comes before waiting: a child with more output than the pipe holds would block on
    // its write, and WaitFor would never return.
    Drain(OutPipe[0], Output);
  }
  return WaitFor(Pid);
}

void TSvnRepo::Check(const std::vector<std::string>& Args, std::string_view Input) {
  // The -1 stands for "no input pipe": Spawn then opens /dev/null, and the closing steps below
  // skip it.
  int ErrPipe[2], InPipe[2] = {-1, -1};
  if (::pipe2(ErrPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  // Input is small (a password line): it fits the pipe before the child reads.
  if (!Input.empty() && (::pipe2(InPipe, O_CLOEXEC) != 0 ||
                         ::write(InPipe[1], Input.data(), Input.size()) != ssize_t(Input.size()))) {
    for (int Fd : {ErrPipe[0], ErrPipe[1], InPipe[0], InPipe[1]})
      if (Fd >= 0) ::close(Fd);
    throw std::runtime_error("no input pipe");
  }
  // With our write end closed, the child meets the end of its input right after the bytes of Input
  // instead of waiting for more.
  if (InPipe[1] >= 0) ::close(InPipe[1]);
  pid_t Pid;
  try {
    Pid = Spawn(Args, -1, ErrPipe[1], {}, InPipe[0]);
  } catch (...) {
    ::close(ErrPipe[0]);
    ::close(ErrPipe[1]);
    if (InPipe[0] >= 0) ::close(InPipe[0]);
    throw;
  }
  ::close(ErrPipe[1]);
  if (InPipe[0] >= 0) ::close(InPipe[0]);
  std::string Errors;
  // Drained before the wait for the same reason as in Run; the text goes into the exception if the
  // tool fails.
  Drain(ErrPipe[0], &Errors);
  const int Code = WaitFor(Pid);
  if (Code != 0) {
    std::string Line;
    for (const auto& a : Args) Line += a + " ";
    throw std::runtime_error(Line + "failed (" + std::to_string(Code) + "): " + Errors);
  }
}

TSvnRepo::TSvnRepo() {
  const fs::path Base = fs::temp_directory_path();
  for (;;) {
    const fs::path Candidate =
        Base / ("qp-svn-repo-" + std::to_string(::getpid()) + "-" + std::to_string(gSerial++));
    std::error_code Ec;
    // A name that is already taken returns false with no error, so the next serial is tried; a
    // real error throws below.
    if (fs::create_directory(Candidate, Ec)) {
      FFolder = Candidate.string();
      break;
    }
    if (Ec) throw std::runtime_error("cannot make a folder for a repository");
  }
  FRepoPath = FFolder + "/repo";
  FWorkingCopy = FFolder + "/wc";
  FConfig = FFolder + "/config";
  FFileUrl = "file://" + FRepoPath;
  try {
    Check({"svnadmin", "create", FRepoPath});
    Check({"svn", "checkout", "-q", "--config-dir", FConfig, FFileUrl, FWorkingCopy});
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the folder has to be
    // removed here.
    fs::remove_all(FFolder);
    throw;
  }
}

TSvnRepo::~TSvnRepo() {
  // The server works on files inside the folder, so it is stopped before they are removed.
  StopServing();
  std::error_code Ec;
  fs::remove_all(FFolder, Ec);
}

void TSvnRepo::WriteFile(std::string_view Path, std::string_view Bytes) {
  const fs::path p = fs::path(FWorkingCopy) / fs::path(std::string(Path));
  fs::create_directories(p.parent_path());
  // Binary mode and truncation make the file hold exactly Bytes, replacing what it held before.
  std::ofstream Out(p, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), std::streamsize(Bytes.size()));
  if (!Out) throw std::runtime_error("cannot write " + p.string());
}

void TSvnRepo::MakeDir(std::string_view Path) {
  fs::create_directories(fs::path(FWorkingCopy) / fs::path(std::string(Path)));
}

void TSvnRepo::Remove(std::string_view Path) {
  Check({"svn", "rm", "-q", "--config-dir", FConfig, FWorkingCopy + "/" + std::string(Path)});
}

long TSvnRepo::Commit(std::string_view Message) { return CommitAs({}, Message); }

long TSvnRepo::CommitAs(std::string_view Author, std::string_view Message) {
  // With --force, add walks the whole working copy, takes in what is unversioned and passes over
  // what is already versioned. --no-auto-props keeps the client's configuration from attaching
  // properties to new files.
  Check({"svn", "add", "-q", "--force", "--no-auto-props", "--config-dir", FConfig, FWorkingCopy});
  std::vector<std::string> Commit = {"svn", "commit", "-q", "--config-dir", FConfig, "-m", std::string(Message)};
  if (!Author.empty()) Commit.insert(Commit.end(), {"--username", std::string(Author)});
  Commit.push_back(FWorkingCopy);
  Check(Commit);
  // A commit leaves the working copy at mixed revisions; the update brings it all to the newest
  // one.
  Check({"svn", "update", "-q", "--config-dir", FConfig, FWorkingCopy});
  std::string Youngest;
  // The number comes from the repository itself. If there was nothing to commit, it is the
  // revision that was already the youngest.
  if (Run({"svnlook", "youngest", FRepoPath}, &Youngest) != 0) throw std::runtime_error("svnlook failed");
  return std::stol(Youngest);
}

void TSvnRepo::SetRevisionProperty(long Revision, std::string_view Name, std::string_view Value) {
  const std::string ValueFile = FFolder + "/revprop-value";
  {
    // The inner block closes the stream, and so flushes it, before svnadmin reads the value from
    // this file.
    std::ofstream Out(ValueFile, std::ios::binary | std::ios::trunc);
    Out.write(Value.data(), std::streamsize(Value.size()));
    if (!Out) throw std::runtime_error("cannot write " + ValueFile);
  }
  Check({"svnadmin", "setrevprop", FRepoPath, "-r", std::to_string(Revision), std::string(Name), ValueFile});
}

void TSvnRepo::Lock(std::string_view Path) {
  Check({"svn", "lock", "-q", "--config-dir", FConfig, FWorkingCopy + "/" + std::string(Path)});
}

void TSvnRepo::RequireLogin(std::string_view User, std::string_view Password, std::string_view Authz) {
  std::ofstream Conf(FRepoPath + "/conf/svnserve.conf", std::ios::trunc);
  Conf << "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\nrealm = quillpost-test\n";
  // Without this line svnserve does not consult the rules file, which is then written empty.
  if (!Authz.empty()) Conf << "authz-db = authz\n";
  std::ofstream Users(FRepoPath + "/conf/passwd", std::ios::trunc);
  Users << "[users]\n" << User << " = " << Password << "\n";
  std::ofstream Rules(FRepoPath + "/conf/authz", std::ios::trunc);
  Rules << Authz;
  if (!Conf || !Users || !Rules) throw std::runtime_error("cannot write the server's configuration");
}

void TSvnRepo::CheckOut(const std::string& Url, const std::string& Folder, std::string_view User,
                        std::string_view Password) {
  // The password travels on standard input, so it does not show in the argument list, and
  // --no-auth-cache keeps it out of the configuration folder. The line feed ends the password
  // line.
  Check({"svn", "checkout", "-q", "--config-dir", FConfig, "--no-auth-cache", "--username", std::string(User),
         "--password-from-stdin", Url, Folder},
        std::string(Password) + "\n");
}

std::string TSvnRepo::ServeUrl() {
  // A running server is reused, so repeated calls give the same URL.
  if (FServerPid > 0) return FServeUrl;
  // After StopServing the same URL serves again, as a restarted server does.
  const int Port = FPort > 0 ? FPort : FreePort();
  FPort = Port;
  // --foreground keeps svnserve from detaching, so this process id is the server's own and
  // StopServing can signal and wait for it.
  FServerPid = Spawn({"svnserve", "-d", "--foreground", "--listen-host", "127.0.0.1", "--listen-port",
                      std::to_string(Port), "-r", FRepoPath},
                     -1, -1, {});
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(Port)) {
    int Status = 0;
    // WNOHANG lets the loop notice a server that has already exited instead of probing for the
    // full ten seconds.
    if (::waitpid(FServerPid, &Status, WNOHANG) == FServerPid || std::chrono::steady_clock::now() > Deadline) {
      StopServing();
      throw std::runtime_error("svnserve did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FServeUrl = "svn://127.0.0.1:" + std::to_string(Port);
  return FServeUrl;
}

void TSvnRepo::StopServing() {
  if (FServerPid <= 0) return;
  ::kill(FServerPid, SIGTERM);
  // Waiting reaps the child and ensures that it has ended before its port is used again or its
  // folder removed. FPort is kept on purpose for the next ServeUrl.
  WaitFor(FServerPid);
  FServerPid = -1;
  FServeUrl.clear();
}

}  // namespace qptest
