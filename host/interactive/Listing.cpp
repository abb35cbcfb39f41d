/*
 * Lays out entries and commands as lines of text and returns them without printing. Both layouts
 * go over their input twice: first to find the widest cells, then to pad the cells and join them.
 * Escape sequences are added only after the padding, because they take no columns on the screen.
 * The size and time helpers feed the listing's cells; the binary check stands apart and judges a
 * file's bytes.
 */
#include "host/interactive/Listing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "host/interactive/TextWidth.h"

namespace qp::host::term {

// The values go in by position, so their order must follow the fields of TStyle: Directory, Dim,
// Bold, Warning, Reset.
TStyle TStyle::Ansi() { return {"\033[1;34m", "\033[2m", "\033[1m", "\033[33m", "\033[0m"}; }

std::string HumanSize(std::int64_t Bytes) {
  if (Bytes < 0) Bytes = 0;
  if (Bytes < 1024) return std::to_string(Bytes) + " B";
  static const char* const Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double Value = double(Bytes);
  // Starts before the table because the loop divides at least once: 5242880 becomes 5120 (KiB),
  // then 5 (MiB), which gives "5.0 MiB".
  int Unit = -1;
  do {
    Value /= 1024;
    ++Unit;
  } while (Value >= 1024 && Unit < 5);
  char Text[32];
  // Rounding may carry 9.96 up to "10.0": then the whole number reads better.
  if (Value < 9.95)
    std::snprintf(Text, sizeof Text, "%.1f %s", Value, Units[Unit]);
  else
    std::snprintf(Text, sizeof Text, "%.0f %s", Value, Units[Unit]);
  return Text;
}

std::string LocalTime(std::int64_t UnixSeconds) {
  if (UnixSeconds <= 0) return {};
  std::time_t T = static_cast<std::time_t>(UnixSeconds);
  // The shell is single-threaded where it formats, so the shared buffer of
  // std::localtime is safe here.
  const std::tm* Local = std::localtime(&T);
  if (!Local) return {};
  char Text[32];
  std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M", Local);
  return Text;
}

std::vector<std::string> FormatListing(const std::vector<TEntryView>& Entries, const TListingMarks& Marks,
                                       const TStyle& Style) {
  // One entry with a revision is enough to give the whole pane the column; entries without one
  // then show 0.
  bool Revisions = std::any_of(Entries.begin(), Entries.end(), [](const TEntryView& E) { return E.Revision != 0; });

  struct TRow {
    std::string Mark, Size, Revision, Time;
    // Points into Entries, which must stay unchanged until the rows are written.
    const TEntryView* Entry;
  };
  std::vector<TRow> Rows;
  int SizeWidth = 4, RevisionWidth = 3, TimeWidth = 8;  // the headers' widths
  std::int64_t Files = 0, Folders = 0, Bytes = 0;
  for (const TEntryView& E : Entries) {
    TRow Row;
    bool Selected = std::find(Marks.Selected.begin(), Marks.Selected.end(), E.Name) != Marks.Selected.end();
    bool Focused = !Marks.Focused.empty() && E.Name == Marks.Focused;
    // Three columns in each case, as wide as the blank start of the header; an entry both focused
    // and selected gets ">* ".
    Row.Mark = std::string(Focused ? ">" : " ") + (Selected ? "*" : " ") + " ";
    Row.Size = E.Directory ? "-" : HumanSize(E.Size);
    Row.Revision = std::to_string(E.Revision);
    Row.Time = LocalTime(E.LastWriteUnix);
    Row.Entry = &E;
    SizeWidth = std::max(SizeWidth, DisplayWidth(Row.Size));
    RevisionWidth = std::max(RevisionWidth, DisplayWidth(Row.Revision));
    TimeWidth = std::max(TimeWidth, DisplayWidth(Row.Time));
    if (E.Directory) {
      ++Folders;
    } else {
      ++Files;
      Bytes += E.Size;
    }
    Rows.push_back(std::move(Row));
  }

  std::vector<std::string> Lines;
  std::string Header = "   " + PadLeft("SIZE", SizeWidth) + "  ";
  if (Revisions) Header += PadLeft("REV", RevisionWidth) + "  ";
  Header += PadRight("MODIFIED", TimeWidth) + "  NAME";
  Lines.push_back(Style.Dim + Header + Style.Reset);
  for (const TRow& Row : Rows) {
    // The name comes last and unpadded, so neither its length nor its colour codes can shift a
    // column.
    std::string Line = Row.Mark + PadLeft(Row.Size, SizeWidth) + "  ";
    if (Revisions) Line += PadLeft(Row.Revision, RevisionWidth) + "  ";
    Line += PadRight(Row.Time, TimeWidth) + "  ";
    if (Row.Entry->Directory)
      Line += Style.Directory + Row.Entry->Name + Style.Reset + "/";
    else
      Line += Row.Entry->Name;
    Lines.push_back(std::move(Line));
  }

  auto Count = [](std::int64_t N, const char* One, const char* Many) {
    return std::to_string(N) + " " + (N == 1 ? One : Many);
  };
  std::string Summary = Entries.empty() ? std::string("(no entries)")
                                        : Count(Folders, "folder", "folders") + ", " + Count(Files, "file", "files") +
                                              " (" + HumanSize(Bytes) + ")";
  Lines.push_back(Style.Dim + Summary + Style.Reset);
  return Lines;
}

std::vector<std::string> FormatActions(const std::vector<TActionView>& Actions, const TStyle& Style) {
  int IdWidth = 0, CaptionWidth = 0;
  for (const TActionView& A : Actions) {
    IdWidth = std::max(IdWidth, DisplayWidth(A.Identifier));
    CaptionWidth = std::max(CaptionWidth, DisplayWidth(A.Caption));
  }
  // The marker has a column of its own before the descriptions, whose
  // widths differ, so that the markers line up.
  const std::string Marker = "(disabled)";
  bool AnyDisabled = std::any_of(Actions.begin(), Actions.end(), [](const TActionView& A) { return !A.Enabled; });
  std::vector<std::string> Lines;
  for (const TActionView& A : Actions) {
    // With a disabled command in the list, each line gets 10 + 2 = 12 columns here, blank for the
    // enabled ones; with none, the column is left out.
    std::string Mark = !AnyDisabled ? "" : PadRight(A.Enabled ? "" : Marker, DisplayWidth(Marker)) + "  ";
    std::string Line =
        "  " + PadRight(A.Identifier, IdWidth) + "  " + PadRight(A.Caption, CaptionWidth) + "  " + Mark + A.Description;
    // The cut is made in bytes, not columns: two leading spaces plus the identifier, so bold ends
    // before the padding.
    if (A.Enabled)
      Lines.push_back(Style.Bold + Line.substr(0, 2 + A.Identifier.size()) + Style.Reset +
                      Line.substr(2 + A.Identifier.size()));
    else
      Lines.push_back(Style.Dim + Line + Style.Reset);
  }
  if (Actions.empty()) Lines.push_back(Style.Dim + "(no commands are registered)" + Style.Reset);
  return Lines;
}

bool LooksBinary(std::string_view Bytes) {
  // Unsigned matters: as signed char, bytes from 0x80 up would be negative and fail the test
  // against 0x20. Empty content passes as text.
  for (unsigned char c : Bytes) {
    bool Text = c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (!Text) return true;
  }
  return false;
}

}  // namespace qp::host::term
