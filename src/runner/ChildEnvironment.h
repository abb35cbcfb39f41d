// ChildEnvironment.h - variables set or removed, over the host's own
// environment, for the children started while a scope lives: a caller that
// reads what a child writes may need it in a known language.
//
// Every child started inherits the host's environment otherwise (Process.h).
// Scopes nest; the innermost one's changes are in force, alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qp {

struct TEnvironmentChange {
  std::string Name;                  // ASCII
  std::optional<std::string> Value;  // none: the variable is removed
};

class TChildEnvironmentScope {
 public:
  explicit TChildEnvironmentScope(std::vector<TEnvironmentChange> Changes);
  ~TChildEnvironmentScope();
  TChildEnvironmentScope(const TChildEnvironmentScope&) = delete;
  TChildEnvironmentScope& operator=(const TChildEnvironmentScope&) = delete;

 private:
  std::vector<TEnvironmentChange> FChanges;
  const std::vector<TEnvironmentChange>* FOuter;
};

// The changes in force, or null outside every scope.
const std::vector<TEnvironmentChange>* ChildEnvironmentChanges();

// Entries ("NAME=value") with Changes made: an entry whose name a change
// names goes (names compared as the system does: exactly, or ignoring the
// case of ASCII letters), and each change with a value is added at the end.
std::vector<std::string> WithEnvironmentChanges(const std::vector<std::string>& Entries,
                                                const std::vector<TEnvironmentChange>& Changes,
                                                bool IgnoreCase);

}  // namespace qp
