// Listing.h - the pane's entries and the registered commands laid out for a
// person: aligned columns, human sizes, local times, directories marked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Session.h"

namespace qp::host::term {

// Terminal attributes used by the layouts; all empty when colour is off.
struct TStyle {
  std::string Directory, Dim, Bold, Warning, Reset;
  static TStyle Plain() { return {}; }
  static TStyle Ansi();
};

// "0 B", "512 B", "1.5 KiB", "137 KiB", "2.0 MiB": binary units, one decimal
// below ten.
std::string HumanSize(std::int64_t Bytes);

// The time as the local clock shows it, "YYYY-MM-DD HH:MM"; empty for a time
// the entry does not have (at or before 1970-01-01).
std::string LocalTime(std::int64_t UnixSeconds);

struct TListingMarks {
  std::vector<std::string> Selected;
  std::string Focused;
};

// The `ls` of the shell: a header, one line per entry in the pane's order
// ("*" selected, ">" focused, size, revision when the pane has revisions,
// local time, name with "/" after a directory), then a summary line.
std::vector<std::string> FormatListing(const std::vector<TEntryView>& Entries, const TListingMarks& Marks,
                                       const TStyle& Style);

// The `actions` of the shell: identifier, caption and description in
// aligned columns, a disabled command dimmed and marked "(disabled)" in a
// column before the description.
std::vector<std::string> FormatActions(const std::vector<TActionView>& Actions, const TStyle& Style);

// A file's content that a terminal should not be given: it holds a control
// byte other than TAB, line feed, carriage return and form feed (NUL, ESC,
// DEL, ...), which would garble the screen or drive the terminal. Text in
// any 8-bit encoding passes.
bool LooksBinary(std::string_view Bytes);

}  // namespace qp::host::term
