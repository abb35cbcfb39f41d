// Views.h - an entry of the pane and a registered command, decoded for
// display: what `ls` and `actions` print and the interactive shell draws.
#pragma once

#include <cstdint>
#include <string>

namespace qp::host {

// One entry of the pane.
struct TEntryView {
  bool Directory = false;
  std::int64_t Size = 0;
  std::uint32_t Revision = 0;
  std::int64_t LastWriteUnix = 0;  // seconds since 1970-01-01 UTC
  std::string Name;                // UTF-8, the first NameLength units
};

// One registered command.
struct TActionView {
  std::string Identifier;
  bool Enabled = false;
  std::string Caption;
  std::string Description;
};

}  // namespace qp::host
