/*
 * Keeps the changes in force as a chain of nested scopes: gChanges points at the innermost scope's
 * list, and each scope remembers the one it displaced. Applying a list to "NAME=value" entries is
 * separate and touches no shared state.
 */
#include "runner/ChildEnvironment.h"

#include <string_view>

namespace qp {
namespace {

const std::vector<TEnvironmentChange>* gChanges = nullptr;

char Folded(char C, bool IgnoreCase) { return IgnoreCase && C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; }

bool SameName(std::string_view A, std::string_view B, bool IgnoreCase) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (Folded(A[i], IgnoreCase) != Folded(B[i], IgnoreCase)) return false;
  return true;
}

}  // namespace

TChildEnvironmentScope::TChildEnvironmentScope(std::vector<TEnvironmentChange> Changes)
    : FChanges(std::move(Changes)), FOuter(gChanges) {
  gChanges = &FChanges;
}

// Scopes must end in reverse order of their making; otherwise gChanges could point into a
// destroyed scope.
TChildEnvironmentScope::~TChildEnvironmentScope() { gChanges = FOuter; }

const std::vector<TEnvironmentChange>* ChildEnvironmentChanges() { return gChanges; }

std::vector<std::string> WithEnvironmentChanges(const std::vector<std::string>& Entries,
                                                const std::vector<TEnvironmentChange>& Changes,
                                                bool IgnoreCase) {
  std::vector<std::string> Out;
  Out.reserve(Entries.size() + Changes.size());
  for (const std::string& Entry : Entries) {
    // Windows keeps entries such as "=C:=C:\dir" whose name begins with "=".
    const std::size_t Equals = Entry.find('=', 1);
    // For "=C:=C:\dir" Equals is 3 and the name "=C:"; with no "=" found, the whole entry counts
    // as the name.
    const std::string_view Name = std::string_view(Entry).substr(0, Equals);
    bool Changed = false;
    for (const TEnvironmentChange& C : Changes) Changed = Changed || SameName(Name, C.Name, IgnoreCase);
    if (!Changed) Out.push_back(Entry);
  }
  // A change without a value adds nothing here, so the loop above has already removed its
  // variable.
  for (const TEnvironmentChange& C : Changes)
    if (C.Value) Out.push_back(C.Name + "=" + *C.Value);
  return Out;
}

}  // namespace qp
