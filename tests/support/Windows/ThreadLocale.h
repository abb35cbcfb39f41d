// Sets the calling thread's locale for a scope (the code page svn.exe and
// the module's readers of its text follow), and puts the old one back.
#pragma once

#include <windows.h>

namespace qptest {

class TThreadLocale {
 public:
  explicit TThreadLocale(LCID Locale) : FOld(::GetThreadLocale()) { ::SetThreadLocale(Locale); }
  ~TThreadLocale() { ::SetThreadLocale(FOld); }
  TThreadLocale(const TThreadLocale&) = delete;
  TThreadLocale& operator=(const TThreadLocale&) = delete;

 private:
  LCID FOld;
};

}  // namespace qptest
