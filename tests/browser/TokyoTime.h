// TokyoTime.h - pins the time zone of this process, and through TZ of the
// programs it starts, to Tokyo while an object lives: nine hours east of UTC
// all year, the zone of the host's users, so a local time taken for UTC (or
// the other way round) is hours off. POSIX: Windows reads no TZ here, and the
// object does nothing there.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "frame/Platform.h"

namespace qp::test {

#if !QP_WINDOWS
class TTokyoTime {
 public:
  TTokyoTime() {
    const char* Old = std::getenv("TZ");
    FHad = Old != nullptr;
    if (FHad) FOld = Old;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  ~TTokyoTime() {
    if (FHad)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TTokyoTime(const TTokyoTime&) = delete;
  TTokyoTime& operator=(const TTokyoTime&) = delete;

 private:
  bool FHad = false;
  std::string FOld;
};
#else
class TTokyoTime {};
#endif

}  // namespace qp::test
