// WordMatch.h - a typed word against the words it may mean: the command
// language's names and the module's command identifiers. Matching ignores
// ASCII case where a word is looked up, and a near miss gets a suggestion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qp::host {

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// The index of Typed in Words: the word spelt exactly so, else the one word
// equal to it in ASCII letters of either case; kNoMatch when there is none,
// or more than one that differ only in case.
std::size_t MatchIgnoringCase(const std::vector<std::string>& Words, const std::string& Typed);

// The word that Typed most likely means: the nearest within two edits
// (insert, delete, replace, swap two neighbours; case aside), else the one
// word that holds Typed (three letters at least: "commit" in "SVNCommit").
// Empty when none is near.
std::string NearestWord(const std::vector<std::string>& Words, const std::string& Typed);

}  // namespace qp::host
