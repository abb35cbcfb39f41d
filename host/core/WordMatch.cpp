/*
 * Resolves a typed word against a list at two strengths: a lookup that forgives only letter case
 * and gives an index, and a looser search that gives a word to suggest. Case folding covers A to Z
 * alone, so other bytes compare as they stand. The suggestion ranks words by edit distance first
 * and turns to a substring search when no word is near enough.
 */
#include "host/core/WordMatch.h"

#include <algorithm>

namespace qp::host {

namespace {

std::string Lower(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return Text;
}

// The number of single-byte edits (insert, delete, replace, swap two
// neighbours) that turn A into B.
std::size_t EditDistance(const std::string& A, const std::string& B) {
  std::vector<std::vector<std::size_t>> D(A.size() + 1, std::vector<std::size_t>(B.size() + 1));
  for (std::size_t i = 0; i <= A.size(); ++i) D[i][0] = i;
  for (std::size_t j = 0; j <= B.size(); ++j) D[0][j] = j;
  for (std::size_t i = 1; i <= A.size(); ++i) {
    for (std::size_t j = 1; j <= B.size(); ++j) {
      D[i][j] = std::min({D[i - 1][j] + 1, D[i][j - 1] + 1, D[i - 1][j - 1] + (A[i - 1] == B[j - 1] ? 0 : 1)});
      // A swap costs one edit instead of two replacements: "sl" against "ls" takes D[0][0] + 1 =
      // 1.
      if (i > 1 && j > 1 && A[i - 1] == B[j - 2] && A[i - 2] == B[j - 1])
        D[i][j] = std::min(D[i][j], D[i - 2][j - 2] + 1);
    }
  }
  return D[A.size()][B.size()];
}

}  // namespace

std::size_t MatchIgnoringCase(const std::vector<std::string>& Words, const std::string& Typed) {
  auto Exact = std::find(Words.begin(), Words.end(), Typed);
  if (Exact != Words.end()) return std::size_t(Exact - Words.begin());
  std::size_t Found = kNoMatch;
  const std::string Wanted = Lower(Typed);
  for (std::size_t i = 0; i < Words.size(); ++i) {
    if (Lower(Words[i]) != Wanted) continue;
    if (Found != kNoMatch) return kNoMatch;  // two that differ only in case: neither
    Found = i;
  }
  return Found;
}

std::string NearestWord(const std::vector<std::string>& Words, const std::string& Typed) {
  const std::string Wanted = Lower(Typed);
  const std::string* Nearest = nullptr;
  std::size_t Best = 3;  // at most two edits away
  for (const std::string& W : Words) {
    std::size_t D = EditDistance(Wanted, Lower(W));
    // The strict comparison keeps the first of equally near words. The length test drops a match
    // that replaces the whole of a short word: "cd" is two edits from "ls", which has two letters,
    // so "ls" is not offered.
    if (D < Best && D < W.size()) {
      Best = D;
      Nearest = &W;
    }
  }
  if (Nearest) return *Nearest;
  if (Wanted.size() < 3) return {};
  const std::string* Holder = nullptr;
  for (const std::string& W : Words) {
    if (Lower(W).find(Wanted) == std::string::npos) continue;
    if (Holder) return {};  // more than one: no guess
    Holder = &W;
  }
  return Holder ? *Holder : std::string();
}

}  // namespace qp::host
