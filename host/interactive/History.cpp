#include "host/interactive/History.h"

#include <fcntl.h>
#include <readline/history.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/interactive/ShellWords.h"

namespace qp::host::term {

namespace {

constexpr int kKeptLines = 1000;

// Makes every missing folder of Path (mode 0700, as the state folder asks).
bool MakeFolders(const std::string& Path) {
  for (std::size_t Slash = Path.find('/', 1); Slash != std::string::npos; Slash = Path.find('/', Slash + 1))
    if (::mkdir(Path.substr(0, Slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ::mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string HistoryFile() {
  const char* State = std::getenv("XDG_STATE_HOME");
  if (State && State[0] == '/') return std::string(State) + "/vantel/history";
  const char* Home = std::getenv("HOME");
  if (Home && Home[0] == '/') return std::string(Home) + "/.local/state/vantel/history";
  return {};
}

bool LoadHistory(const std::string& File) {
  if (File.empty()) return false;
  std::size_t Slash = File.find_last_of('/');
  if (Slash == std::string::npos || !MakeFolders(File.substr(0, Slash))) return false;
  int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (Fd < 0) return false;
  ::close(Fd);  // opened only to make it
  history_truncate_file(File.c_str(), kKeptLines);
  if (read_history(File.c_str()) != 0) return false;
  // A line with a password that an older shell kept goes now, from the file too.
  bool Dropped = false;
  for (int i = history_length - 1; i >= 0; --i) {
    HIST_ENTRY* Entry = history_get(history_base + i);
    if (!Entry || !HoldsPassword(Entry->line)) continue;
    free_history_entry(remove_history(i));
    Dropped = true;
  }
  return !Dropped || write_history(File.c_str()) == 0;
}

void AppendNewestToHistory(const std::string& File) {
  if (!File.empty()) append_history(1, File.c_str());
}

}  // namespace qp::host::term
