#include "host/interactive/ShellWords.h"

#include <vector>

#include "host/core/Words.h"

namespace qp::host::term {

bool HoldsPassword(const std::string& Line) {
  std::vector<std::vector<std::string>> Commands;
  std::string Error;
  if (!SplitCommands(Line, Commands, Error)) return Line.find("login") != std::string::npos;
  for (const std::vector<std::string>& Words : Commands)
    if (!Words.empty() && Words[0] == "login") return true;
  return false;
}

std::string QuotedWord(const std::string& Name) {
  // An empty name is quoted too, since bare it would leave no word at all.
  if (!Name.empty() && Name.find_first_of(" \t\n;\"'\\$`") == std::string::npos) return Name;
  std::string Quoted = "\"";
  for (char c : Name) {
    if (c == '"' || c == '\\') Quoted += '\\';
    Quoted += c;
  }
  return Quoted + "\"";
}

std::string ExpandHome(const std::string& Word, const std::string& Home) {
  if (Home.empty() || Word.empty() || Word[0] != '~' || (Word.size() > 1 && Word[1] != '/')) return Word;
  std::string Base = Home;
  while (Base.size() > 1 && Base.back() == '/') Base.pop_back();
  return Base + Word.substr(1);
}

std::string LocalTarget(const std::string& Folder, const std::string& Path) {
  std::vector<std::string> Steps;
  // Folder "/a/b" with Path "../c" gives the steps a, b, .., c and so "/a/c".
  for (const std::string& Step : PathSteps(!Path.empty() && Path[0] == '/' ? Path : Folder + "/" + Path)) {
    if (Step != "..")
      Steps.push_back(Step);
    else if (!Steps.empty())  // the root's parent is the root
      Steps.pop_back();
  }
  std::string Target;
  for (const std::string& Step : Steps) Target += "/" + Step;
  return Target.empty() ? "/" : Target;
}

}  // namespace qp::host::term
