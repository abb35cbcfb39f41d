// ScopedEnvironment.h - POSIX tests: an environment variable or the locale
// set for one scope, in this process and for the children it starts.
#pragma once

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace qp::test {

// Sets Name to Value (tzset follows, for TZ) and restores it on leaving.
class TScopedVariable {
 public:
  TScopedVariable(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    setenv(Name, Value, 1);
    tzset();
  }
  ~TScopedVariable() {
    if (FOld)
      setenv(FName.c_str(), FOld->c_str(), 1);
    else
      unsetenv(FName.c_str());
    tzset();
  }
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// The locale of this process and, through LC_ALL, of the svn children.
class TScopedLocale {
 public:
  explicit TScopedLocale(const char* Name)
      : FOld(std::setlocale(LC_ALL, nullptr)), FVariable("LC_ALL", Name), FOk(std::setlocale(LC_ALL, Name) != nullptr) {}
  ~TScopedLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
  bool Ok() const { return FOk; }

 private:
  std::string FOld;
  TScopedVariable FVariable;
  bool FOk;
};

}  // namespace qp::test
