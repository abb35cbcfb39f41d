/*
 * Puts a scripted svn ahead of the real one on PATH and talks to it through files in a private
 * temporary folder. The constructor builds the folder and changes PATH; Answer then leaves output,
 * error and exit-code files named after a verb, which the script reads on each run, while Calls
 * reads back its log. PATH is process-wide, so overlapping doubles must be destroyed in reverse
 * order.
 */
#include "SvnDouble.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cmdtest {

namespace {

// Reads the answer files of its verb from the folder it lives in.
constexpr char kScript[] = R"(#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$*" >> "$here/calls"
v=$1
[ -f "$here/$v.out" ] && cat "$here/$v.out"
[ -f "$here/$v.err" ] && cat "$here/$v.err" >&2
exit $(cat "$here/$v.code" 2>/dev/null || echo 1)
)";

void WriteFile(const std::string& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }

}  // namespace

TSvnDouble::TSvnDouble() {
  std::string Template = (std::filesystem::temp_directory_path() / "qp-svn-double-XXXXXX").string();
  if (mkdtemp(Template.data())) FFolder = Template;
  WriteFile(FFolder + "/svn", kScript);
  chmod((FFolder + "/svn").c_str(), 0755);
  const char* Path = getenv("PATH");
  FSavedPath = Path ? Path : "";
  // The old PATH stays behind the folder because the script itself needs dirname and cat.
  setenv("PATH", (FFolder + ":" + FSavedPath).c_str(), 1);
}

TSvnDouble::~TSvnDouble() {
  setenv("PATH", FSavedPath.c_str(), 1);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FFolder, Ignored);
}

void TSvnDouble::Answer(const std::string& Verb, const std::string& Output, int ExitCode,
                        const std::string& ErrorOutput) {
  WriteFile(FFolder + "/" + Verb + ".out", Output);
  WriteFile(FFolder + "/" + Verb + ".err", ErrorOutput);
  WriteFile(FFolder + "/" + Verb + ".code", std::to_string(ExitCode));
}

std::vector<std::string> TSvnDouble::Calls() const {
  std::ifstream In(FFolder + "/calls");
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

}  // namespace cmdtest
