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
  std::string Whole = !Path.empty() && Path[0] == '/' ? Path : Folder + "/" + Path;
  std::vector<std::string> Steps;
  std::size_t Begin = 0;
  while (Begin <= Whole.size()) {
    std::size_t End = Whole.find('/', Begin);
    if (End == std::string::npos) End = Whole.size();
    std::string Step = Whole.substr(Begin, End - Begin);
    Begin = End + 1;
    if (Step.empty() || Step == ".") continue;
    if (Step == "..") {
      if (!Steps.empty()) Steps.pop_back();  // the root's parent is the root
      continue;
    }
    Steps.push_back(Step);
  }
  std::string Target;
  for (const std::string& Step : Steps) Target += "/" + Step;
  return Target.empty() ? "/" : Target;
}

}  // namespace qp::host::term
