// ProbeOrder.h - logged svn calls with each parent probe in its place.
//
// An open starts the parent probe ("ls URL@") as a run beside the folder's
// listing ("ls --xml URL/FOLDER@"), so a log of the calls holds the two in
// either order, and on a busy machine the probe may be logged after a run
// that follows the listing. ProbesBeside puts such a probe back before the
// listing it went beside; every other call keeps its place, so a test still
// sees each run, and the foreground runs in their order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qptest {

inline std::vector<std::string> ProbesBeside(std::vector<std::string> Lines) {
  // The URL a line lists ("ls URL@ ..." or "ls --xml URL@ ..."), empty when
  // it is no listing of that kind.
  const auto UrlOf = [](const std::string& Line, bool Xml) -> std::string {
    const std::string Head = Xml ? "ls --xml " : "ls ";
    if (Line.compare(0, Head.size(), Head) != 0) return {};
    if (!Xml && Line.compare(0, 9, "ls --xml ") == 0) return {};
    const std::size_t End = Line.find(' ', Head.size());
    return Line.substr(Head.size(), End == std::string::npos ? std::string::npos : End - Head.size());
  };
  // Folder is below Parent ("URL@" both), or is Parent itself where its URL
  // holds no "/" (its own parent).
  const auto Below = [](const std::string& Folder, const std::string& Parent) {
    if (Folder == Parent) return Parent.find('/') == std::string::npos;
    const std::string Base = Parent.substr(0, Parent.size() - 1) + "/";
    return Folder.compare(0, Base.size(), Base) == 0;
  };
  for (std::size_t At = 0; At < Lines.size(); ++At) {
    const std::string Probe = UrlOf(Lines[At], false);
    if (Probe.empty()) continue;
    // The nearest listing before it, with no other probe or listing between.
    std::size_t Listing = At;
    for (std::size_t I = At; I-- > 0;) {
      if (!UrlOf(Lines[I], false).empty()) break;
      if (!UrlOf(Lines[I], true).empty()) {
        Listing = I;
        break;
      }
    }
    if (Listing == At || !Below(UrlOf(Lines[Listing], true), Probe)) continue;
    // A listing that has its probe before it already went beside that one.
    if (Listing > 0 && Lines[Listing - 1] == Lines[At]) continue;
    std::string Moved = Lines[At];
    Lines.erase(Lines.begin() + std::ptrdiff_t(At));
    Lines.insert(Lines.begin() + std::ptrdiff_t(Listing), std::move(Moved));
  }
  return Lines;
}

}  // namespace qptest
