/*
 * Turns the program word of a command line into the path of the file to start. A word that names a
 * folder is tested where it points; a bare word is tried in the program folder, then in the PATH
 * entries in order, and the first hit wins. An empty result means that no file was found.
 */
#include "runner/ProgramSearch.h"

#include "frame/Platform.h"

namespace qp {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool NamesAFolder(std::u16string_view Word) { return Word.find_first_of(u"\\/:") != std::u16string_view::npos; }

// A dot in the last component; "svn" has none, "svn.exe" and "svn.bat" have one.
bool HasExtension(std::u16string_view Word) {
  // A dot counts only after the last separator: in "C:\v1.2\svn" the dot is at 5 and the separator
  // at 7, so the word has no extension.
  const std::size_t Name = Word.find_last_of(u"\\/:");
  const std::size_t Dot = Word.find_last_of(u'.');
  return Dot != std::u16string_view::npos && (Name == std::u16string_view::npos || Dot > Name);
}

std::u16string_view Unquoted(std::u16string_view Entry) {
  if (Entry.size() >= 2 && Entry.front() == u'"' && Entry.back() == u'"') return Entry.substr(1, Entry.size() - 2);
  return Entry;
}

}  // namespace

bool IsFullyQualifiedFolder(std::u16string_view Folder) {
  if (Folder.size() >= 2 && IsSeparator(Folder[0]) && IsSeparator(Folder[1])) return true;  // \\server\share
  const bool Letter = Folder.size() >= 3 && ((Folder[0] >= u'A' && Folder[0] <= u'Z') ||
                                             (Folder[0] >= u'a' && Folder[0] <= u'z'));
  return Letter && Folder[1] == u':' && IsSeparator(Folder[2]);
}

std::u16string FindProgramFile(std::u16string_view Word, std::u16string_view ProgramFolder,
                               std::u16string_view PathList, const TFileExists& Exists) {
  if (Word.empty()) return std::u16string();
  const std::u16string_view Suffix = HasExtension(Word) ? u"" : u".exe";
  if (NamesAFolder(Word)) {
    const std::u16string WithSuffix = std::u16string(Word) + std::u16string(Suffix);
    if (Exists(WithSuffix)) return WithSuffix;
    // With an empty Suffix this same path has just been tested, so only a word that got ".exe" is
    // tried again.
    if (!Suffix.empty() && Exists(std::u16string(Word))) return std::u16string(Word);
    return std::u16string();
  }
  // The file of Word in Folder, when Folder is fully qualified and holds it.
  auto LookIn = [&](std::u16string_view Folder) {
    if (!IsFullyQualifiedFolder(Folder)) return std::u16string();
    std::u16string File(Folder);
    // An empty Folder was refused above, so back() has a character to read.
    if (!IsSeparator(File.back())) File.push_back(u'\\');
    File.append(Word);
    File.append(Suffix);
    return Exists(File) ? File : std::u16string();
  };
  if (std::u16string File = LookIn(ProgramFolder); !File.empty()) return File;
  // Begin may equal the size: for "C:\a;" the second pass takes an empty entry at 5, which LookIn
  // skips, and Begin becomes 6, which ends the loop.
  for (std::size_t Begin = 0; Begin <= PathList.size();) {
    std::size_t End = PathList.find(u';', Begin);
    if (End == std::u16string_view::npos) End = PathList.size();
    const std::u16string_view Folder = Unquoted(PathList.substr(Begin, End - Begin));
    Begin = End + 1;
    if (std::u16string File = LookIn(Folder); !File.empty()) return File;
  }
  return std::u16string();
}

}  // namespace qp

#if QP_WINDOWS
#include "runner/Windows/ProgramSearch.inc"
#endif
