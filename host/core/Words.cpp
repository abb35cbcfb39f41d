/*
 * Scans a script into commands and words in a single left-to-right pass, and turns text, times and
 * paths into the forms that output and messages need. The functions share no state and do not call
 * one another. Only SplitCommands can fail: it then leaves Commands empty and a message in Error,
 * so no part of a script with an unclosed quote reaches the caller.
 */
#include "host/core/Words.h"

#include <cstdio>

namespace qp::host {

bool SplitCommands(std::string_view Script, std::vector<std::vector<std::string>>& Commands, std::string& Error) {
  Commands.clear();
  std::vector<std::string> Words;
  std::string Word;
  bool InWord = false;  // a word has begun (quotes make even an empty one)

  auto EndWord = [&] {
    if (InWord) Words.push_back(std::move(Word));
    // A moved-from string has an unspecified value, so it is cleared before the next word uses it.
    Word.clear();
    InWord = false;
  };
  auto EndCommand = [&] {
    EndWord();
    // Commands without words are dropped: "a;;b" gives two commands, and a blank script gives
    // none.
    if (!Words.empty()) Commands.push_back(std::move(Words));
    Words.clear();
  };

  std::size_t i = 0, n = Script.size();
  while (i < n) {
    char c = Script[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      EndWord();
      ++i;
    } else if (c == '\n' || c == ';') {
      EndCommand();
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= n) {  // a lone backslash at the end stands for itself
        Word += c;
        InWord = true;
        ++i;
      } else if (Script[i + 1] == '\n') {  // line continuation
        // The pair vanishes without ending the word, so "ab", backslash, line feed, "cd" gives the
        // one word abcd.
        i += 2;
      } else {
        Word += Script[i + 1];
        InWord = true;
        i += 2;
      }
    } else if (c == '\'') {
      std::size_t End = Script.find('\'', i + 1);
      if (End == std::string_view::npos) {
        Error = "unterminated single quote";
        Commands.clear();
        return false;
      }
      // Appending rather than starting a word joins quoted and bare pieces: a'b c'd is the one
      // word "ab cd". A backslash has no meaning in here.
      Word.append(Script.substr(i + 1, End - i - 1));
      InWord = true;
      i = End + 1;
    } else if (c == '"') {
      ++i;
      InWord = true;
      bool Closed = false;
      while (i < n) {
        char d = Script[i];
        if (d == '"') {
          Closed = true;
          ++i;
          break;
        }
        // Before any other character the backslash stays in the word, unlike outside quotes, where
        // it is dropped.
        if (d == '\\' && i + 1 < n &&
            (Script[i + 1] == '"' || Script[i + 1] == '\\' || Script[i + 1] == '$' || Script[i + 1] == '`')) {
          Word += Script[i + 1];
          i += 2;
        } else if (d == '\\' && i + 1 < n && Script[i + 1] == '\n') {
          i += 2;
        } else {
          Word += d;
          ++i;
        }
      }
      if (!Closed) {
        Error = "unterminated double quote";
        Commands.clear();
        return false;
      }
    } else {
      Word += c;
      InWord = true;
      ++i;
    }
  }
  // The last command needs no separator after it.
  EndCommand();
  return true;
}

std::string EscapeField(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char c : Text) {
    if (c == '\t')
      Out += "\\t";
    else if (c == '\n')
      Out += "\\n";
    else
      Out += c;
  }
  return Out;
}

std::string JoinedLines(std::string_view Text) {
  std::string Line, Joined;
  // The extra turn at i == size acts as a final line end and flushes the last line.
  for (std::size_t i = 0; i <= Text.size(); ++i) {
    if (i < Text.size() && Text[i] != '\n' && Text[i] != '\r') {
      Line += Text[i];
      continue;
    }
    if (!Line.empty()) Joined += (Joined.empty() ? "" : "; ") + Line;
    Line.clear();
  }
  return Joined;
}

std::string FormatUtc(std::int64_t UnixSeconds) {
  // Days to civil date (proleptic Gregorian), valid for negative days too.
  std::int64_t Days = UnixSeconds >= 0 ? UnixSeconds / 86400 : -((-UnixSeconds + 86399) / 86400);
  // Days was rounded down, which keeps Rest within 0..86399: -1 gives day -1 and Rest 86399, so
  // 1969-12-31T23:59:59Z.
  std::int64_t Rest = UnixSeconds - Days * 86400;
  // Counts days from 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. For time 0: Era 4, Yoe 369, Doy 306, Mp 10, which is 1 January.
  std::int64_t z = Days + 719468;
  std::int64_t Era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t Doe = z - Era * 146097;
  std::int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  std::int64_t Y = Yoe + Era * 400;
  std::int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  std::int64_t Mp = (5 * Doy + 2) / 153;
  std::int64_t D = Doy - (153 * Mp + 2) / 5 + 1;
  std::int64_t M = Mp < 10 ? Mp + 3 : Mp - 9;
  // January and February belong to the March-based year before, so 1969 becomes 1970 in that
  // example.
  if (M <= 2) ++Y;
  char Buffer[160];
  std::snprintf(Buffer, sizeof Buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(Y),
                static_cast<long long>(M), static_cast<long long>(D), static_cast<long long>(Rest / 3600),
                static_cast<long long>(Rest / 60 % 60), static_cast<long long>(Rest % 60));
  return Buffer;
}

std::vector<std::string> PathSteps(const std::string& Path) {
  std::vector<std::string> Steps;
  std::size_t Begin = 0;
  while (Begin <= Path.size()) {
    std::size_t End = Path.find('/', Begin);
    // The last step runs to the end of Path; Begin then becomes size + 1, which ends the loop.
    if (End == std::string::npos) End = Path.size();
    std::string Step = Path.substr(Begin, End - Begin);
    Begin = End + 1;
    if (!Step.empty() && Step != ".") Steps.push_back(Step);
  }
  return Steps;
}

}  // namespace qp::host
