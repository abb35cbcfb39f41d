#include "ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace faulttest {
namespace {

// The text of a /proc file; what could be read when the process ends meanwhile
// (a read then fails with ESRCH), nothing when it is gone.
std::string ReadAll(const std::string& Path) {
  std::string Text;
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);  // closed below
  if (Fd < 0) return Text;
  char Buffer[4096];
  for (;;) {
    const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Text.append(Buffer, std::size_t(Got));
  }
  close(Fd);
  return Text;
}

// Calls Visit with each process's id and its /proc folder.
void ForEachProcess(const std::function<void(pid_t, const std::string&)>& Visit) {
  // Closed when this returns, by an error of Visit too.
  std::unique_ptr<DIR, int (*)(DIR*)> Proc(opendir("/proc"), closedir);
  if (!Proc) return;
  while (dirent* Entry = readdir(Proc.get())) {
    char* End = nullptr;
    const long Pid = std::strtol(Entry->d_name, &End, 10);
    if (Pid > 0 && !*End) Visit(pid_t(Pid), "/proc/" + std::string(Entry->d_name));
  }
}

}  // namespace

std::size_t OpenDescriptorCount() {
  std::size_t Count = 0;
  DIR* Folder = opendir("/proc/self/fd");  // closed below; its own descriptor is not counted
  if (!Folder) return 0;
  while (dirent* Entry = readdir(Folder))
    if (Entry->d_name[0] != '.') ++Count;
  closedir(Folder);
  return Count - 1;
}

std::vector<pid_t> ChildProcesses() {
  std::vector<pid_t> Found;
  const pid_t Self = getpid();
  ForEachProcess([&](pid_t Pid, const std::string& Folder) {
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
    const std::string Stat = ReadAll(Folder + "/stat");
    const std::size_t Paren = Stat.rfind(')');
    if (Paren == std::string::npos || Paren + 4 > Stat.size()) return;
    if (std::atol(Stat.c_str() + Paren + 4) == Self) Found.push_back(Pid);
  });
  return Found;
}

std::vector<pid_t> DoubleProcesses() {
  std::vector<pid_t> Found;
  const char* Log = std::getenv("QP_SVN_DOUBLE_LOG");
  if (!Log || !*Log) return Found;
  const std::string Marker = std::string("QP_SVN_DOUBLE_LOG=") + Log;
  ForEachProcess([&](pid_t Pid, const std::string& Folder) {
    // The double and what it starts are named svn; the stand-in host that runs it shares its environment.
    if (ReadAll(Folder + "/comm") != "svn\n") return;
    const std::string Text = ReadAll(Folder + "/environ");
    for (std::size_t From = 0; From < Text.size();) {
      std::size_t Nul = Text.find('\0', From);
      if (Nul == std::string::npos) Nul = Text.size();
      if (Text.compare(From, Nul - From, Marker) == 0) {
        Found.push_back(Pid);
        return;
      }
      From = Nul + 1;
    }
  });
  return Found;
}

std::size_t KillDoubleProcesses() {
  const std::vector<pid_t> Found = DoubleProcesses();
  for (pid_t Pid : Found) kill(Pid, SIGKILL);
  return Found.size();
}

}  // namespace faulttest
