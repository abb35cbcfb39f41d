#include "browser/ListingXml.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/CodePage.h"
#include "frame/UrlEscapes.h"
#include "frame/XmlReader.h"

namespace qp {
namespace {

// What the reader keeps of an entry's texts: enough for the longest name a
// record holds (259 units, each at most 3 bytes of UTF-8, or 4 for two
// units), a size and a time. Longer texts are not kept, so no entry costs
// more memory than this, whatever the document holds.
constexpr std::size_t kMaxNameBytes = 3 * std::size_t(kMaxNameUnits);
constexpr std::size_t kMaxNumberBytes = 32;
constexpr std::size_t kMaxDateBytes = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits alone, within int64; 0 otherwise.
std::int64_t NumberOf(std::string_view Text) {
  if (Text.empty()) return 0;
  std::int64_t v = 0;
  for (char c : Text) {
    if (!IsDigit(c) || v > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string_view AttributeOf(const TXmlAttribute* Attributes, std::size_t Count, std::string_view Name) {
  for (std::size_t i = 0; i < Count; ++i)
    if (Attributes[i].Name == Name) return Attributes[i].Value;
  return {};
}

// A text of an element that the reader keeps, up to its limit.
struct TKeptText {
  std::string Text;
  bool Overflow = false;
  void Clear() {
    Text.clear();
    Overflow = false;
  }
  void Append(std::string_view Piece, std::size_t Limit) {
    if (Overflow) return;
    if (Piece.size() > Limit - Text.size()) {
      Overflow = true;
      Text.clear();
      return;
    }
    Text.append(Piece);
  }
};

// The listing's elements by where they stand: <lists> holds <list>s, a
// <list> holds <entry>s, an entry its <name>, <size> and <commit>, and a
// commit its <date>. Everything else (authors, locks) is passed over.
enum class EElement : unsigned char { Lists, List, Entry, Name, Size, Commit, Date, Other };

class TListingReader final : public TXmlHandler {
 public:
  explicit TListingReader(TListingEntrySink& Sink) : FSink(Sink) {}

  bool StartElement(std::string_view Name, const TXmlAttribute* Attributes, std::size_t Count) override {
    const EElement Element = Classify(Name);
    switch (Element) {
      case EElement::Lists:
        break;
      case EElement::List:
        FSink.BeginList(AttributeOf(Attributes, Count, "path"));
        break;
      case EElement::Entry: {
        const std::string_view Kind = AttributeOf(Attributes, Count, "kind");
        if (Kind != "dir" && Kind != "file") return false;
        FDirectory = Kind == "dir";
        FHaveName = false;
        FName.Clear();
        FSize.Clear();
        FDate.Clear();
        FRevision = 0;
        break;
      }
      case EElement::Name:
        if (FHaveName) return false;
        FHaveName = true;
        break;
      case EElement::Commit:
        FRevision = NumberOf(AttributeOf(Attributes, Count, "revision"));
        break;
      default:
        break;
    }
    // A kept text holds characters only.
    if (!FOpen.empty() && Keeps(FOpen.back())) return false;
    FOpen.push_back(Element);
    return true;
  }

  bool EndElement(std::string_view) override {
    const EElement Element = FOpen.back();
    FOpen.pop_back();
    if (Element == EElement::List) FSink.EndList();
    if (Element == EElement::Entry) {
      if (!FHaveName) return false;
      // No entry stands for the listed directory itself; one without a
      // name would be it.
      if (FName.Text.empty() && !FName.Overflow) return true;
      TListingEntry Entry;
      Entry.Directory = FDirectory;
      Entry.Name = FName.Text;
      Entry.NameTooLong = FName.Overflow;
      Entry.Size = FDirectory || FSize.Overflow ? 0 : NumberOf(FSize.Text);
      Entry.Revision = FRevision;
      Entry.Date = FDate.Overflow ? std::string_view() : std::string_view(FDate.Text);
      FSink.Entry(Entry);
    }
    return true;
  }

  bool Text(std::string_view Utf8) override {
    switch (FOpen.back()) {
      case EElement::Name:
        FName.Append(Utf8, kMaxNameBytes);
        break;
      case EElement::Size:
        FSize.Append(Utf8, kMaxNumberBytes);
        break;
      case EElement::Date:
        FDate.Append(Utf8, kMaxDateBytes);
        break;
      default:
        break;
    }
    return true;
  }

  bool SawListing() const { return FSawLists; }

 private:
  static bool Keeps(EElement Element) {
    return Element == EElement::Name || Element == EElement::Size || Element == EElement::Date;
  }

  EElement Classify(std::string_view Name) {
    if (FOpen.empty()) {
      FSawLists = Name == "lists";
      return FSawLists ? EElement::Lists : EElement::Other;
    }
    switch (FOpen.back()) {
      case EElement::Lists:
        return Name == "list" ? EElement::List : EElement::Other;
      case EElement::List:
        return Name == "entry" ? EElement::Entry : EElement::Other;
      case EElement::Entry:
        if (Name == "name") return EElement::Name;
        if (Name == "size") return EElement::Size;
        if (Name == "commit") return EElement::Commit;
        return EElement::Other;
      case EElement::Commit:
        return Name == "date" ? EElement::Date : EElement::Other;
      default:
        return EElement::Other;
    }
  }

  TListingEntrySink& FSink;
  std::vector<EElement> FOpen;  // the open elements, innermost last
  bool FSawLists = false;
  bool FDirectory = false;
  bool FHaveName = false;
  TKeptText FName, FSize, FDate;
  std::int64_t FRevision = 0;
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
// Years from 1601 on only, so no era before the year 0 comes in.
std::int64_t DaysFromCivil(int Year, int Month, int Day) {
  Year -= Month <= 2 ? 1 : 0;
  const int Era = Year / 400;
  const int Yoe = Year - Era * 400;
  const int Doy = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
  const int Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return std::int64_t(Era) * 146097 + Doe - 719468;
}

bool IsLeapYear(int Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int Year, int Month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

// Reads Count digits at Text[At]; false when any is no digit.
bool Digits(std::string_view Text, std::size_t At, std::size_t Count, int& Value) {
  if (At + Count > Text.size()) return false;
  Value = 0;
  for (std::size_t i = At; i < At + Count; ++i) {
    if (!IsDigit(Text[i])) return false;
    Value = Value * 10 + (Text[i] - '0');
  }
  return true;
}

// The names of a list's entries, in blocks that stay where they are as
// more come: a name kept is never moved or copied again.
class TNameBlocks {
 public:
  const char* Keep(std::string_view Name) {
    if (FBlocks.empty() || FBlocks.back().size() + Name.size() > FBlocks.back().capacity()) {
      FBlocks.emplace_back();
      FBlocks.back().reserve(std::max(kBlockBytes, Name.size()));
    }
    std::string& Block = FBlocks.back();
    const std::size_t At = Block.size();
    Block.append(Name);  // within the capacity reserved: the block does not move
    return Block.data() + At;
  }
  void Clear() { std::vector<std::string>().swap(FBlocks); }

 private:
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  std::vector<std::string> FBlocks;
};

// Builds the records of each list; a list past MostEntries keeps none. The
// count of a list is known only at its end, so its entries are first held
// in a few bytes each (the name's bytes in one block of the list's), and the
// records, over a thousand bytes each, are made at the end in an array of
// the exact length: the records are never held twice, and the document never.
class TRecordSink final : public TListingEntrySink {
 public:
  TRecordSink(std::vector<TXmlListing>& Lists, std::int32_t MostEntries = INT32_MAX)
      : FLists(Lists), FMostEntries(MostEntries) {}

  void BeginList(std::string_view Path) override {
    FLists.push_back({std::string(Path), TFileArray(), false});
    FEntries.clear();
    FNames.Clear();
  }

  void Entry(const TListingEntry& Entry) override {
    TXmlListing& List = FLists.back();
    if (List.TooLarge) return;
    if (FEntries.size() == std::size_t(FMostEntries)) {
      List.TooLarge = true;
      FSawTooLarge = true;
      // The memory goes now, not at the end.
      std::vector<TCompactEntry>().swap(FEntries);
      FNames.Clear();
      return;
    }
    TCompactEntry Compact;
    Compact.Name = Entry.NameTooLong ? nullptr : FNames.Keep(Entry.Name);
    Compact.NameBytes = std::uint32_t(Entry.Name.size());
    Compact.Directory = Entry.Directory;
    Compact.Size = Entry.Size;
    Compact.Revision = std::uint16_t(std::uint64_t(Entry.Revision) & 0xFFFFu);
    // Entries of one commit share its time: read each text once.
    if (Entry.Date != FLastDate || !FHaveLast) {
      ReadXmlDate(Entry.Date, FLastTime);
      FLastDate.assign(Entry.Date);
      FHaveLast = true;
    }
    Compact.Time = FLastTime;
    FEntries.push_back(Compact);
  }

  void EndList() override {
    TXmlListing& List = FLists.back();
    if (List.TooLarge) return;
    List.Items.Resize(std::int32_t(FEntries.size()));
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
      const TCompactEntry& Entry = FEntries[I];
      TFileItem& Item = List.Items[std::int32_t(I)];
      const int Units = Entry.Name ? Utf8ToWideInto(Entry.Name, int(Entry.NameBytes), Item.Name, kMaxNameUnits) : 0;
      Item.NameLength = Units;
      // The host reads either name; both carry every unit, as they stand.
      std::memcpy(Item.AltName, Item.Name, sizeof Item.Name);
      Item.AltNameLength = Units;
      Item.Attributes = Entry.Directory ? kAttributeDirectory : 0;
      Item.Flags = Entry.Directory ? kFlagDirectory : 0;
      Item.Size = Entry.Size;
      Item.Revision = Entry.Revision;
      Item.State = 1;
      Item.LastWriteTime = Entry.Time;
    }
    std::vector<TCompactEntry>().swap(FEntries);
    FNames.Clear();
  }
  bool SawTooLarge() const { return FSawTooLarge; }

 private:
  struct TCompactEntry {
    const char* Name;  // in FNames; null for a name longer than a record holds
    std::uint32_t NameBytes;
    bool Directory;
    std::uint16_t Revision;
    std::int64_t Size;
    TFileTime Time;
  };

  std::vector<TXmlListing>& FLists;
  const std::int32_t FMostEntries;
  std::vector<TCompactEntry> FEntries;  // of the list being read
  TNameBlocks FNames;
  bool FSawTooLarge = false;
  std::string FLastDate;
  TFileTime FLastTime = kUnreadableDate;
  bool FHaveLast = false;
};

// The last segment of a URL as the client writes it (percent-encoded), its
// escapes decoded into the bytes they stand for.
std::string LastSegmentOf(std::string_view Url) {
  while (!Url.empty() && Url.back() == '/') Url.remove_suffix(1);
  const std::size_t Slash = Url.rfind('/');
  if (Slash != std::string_view::npos) Url.remove_prefix(Slash + 1);
  return UrlEscapesDecoded(Url);
}

}  // namespace

bool MayNameAFile(const TXmlListing& Listing) {
  if (Listing.Items.Length() != 1) return false;
  const TFileItem& Only = Listing.Items[0];
  if (Only.Flags & kFlagDirectory) return false;
  const std::u16string Segment = Utf8ToWide(LastSegmentOf(Listing.Path));
  return Segment == std::u16string_view(Only.Name, std::size_t(Only.NameLength));
}

class TListingStream::TState {
 public:
  explicit TState(std::int32_t MostEntries) : Sink(Lists, MostEntries), Reader(Sink), Stream(Reader) {}
  std::vector<TXmlListing> Lists;
  TRecordSink Sink;
  TListingReader Reader;
  TXmlStream Stream;
};

TListingStream::TListingStream(std::int32_t MostEntries) : FState(std::make_unique<TState>(MostEntries)) {}

TListingStream::~TListingStream() = default;

bool TListingStream::Feed(std::string_view Piece) { return FState->Stream.Feed(Piece); }

bool TListingStream::TooLarge() const { return FState->Sink.SawTooLarge(); }

bool TListingStream::End(std::vector<TXmlListing>& Out) {
  if (!FState->Stream.End() || !FState->Reader.SawListing()) return false;
  for (TXmlListing& List : FState->Lists) Out.push_back(std::move(List));
  FState->Lists.clear();
  return true;
}

bool ReadListingEntries(std::string_view Xml, TListingEntrySink& Sink) {
  TListingReader Reader(Sink);
  return ReadXml(Xml, Reader) && Reader.SawListing();
}

bool ParseListingXml(std::string_view Xml, std::vector<TXmlListing>& Out) {
  std::vector<TXmlListing> Lists;
  TRecordSink Sink(Lists);
  if (!ReadListingEntries(Xml, Sink)) return false;
  for (TXmlListing& List : Lists) Out.push_back(std::move(List));
  return true;
}

bool ReadXmlDate(std::string_view Date, TFileTime& Time) {
  Time = kUnreadableDate;
  int Year, Month, Day, Hour, Minute, Second;
  if (Date.size() < 20 || !Digits(Date, 0, 4, Year) || Date[4] != '-' || !Digits(Date, 5, 2, Month) ||
      Date[7] != '-' || !Digits(Date, 8, 2, Day) || Date[10] != 'T' || !Digits(Date, 11, 2, Hour) ||
      Date[13] != ':' || !Digits(Date, 14, 2, Minute) || Date[16] != ':' || !Digits(Date, 17, 2, Second))
    return false;
  if (Year < 1601 || Year > 30827 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month) ||
      Hour > 23 || Minute > 59 || Second > 59)
    return false;
  // The fraction, to the 100 ns that a file time counts; finer digits drop.
  std::size_t i = 19;
  std::uint64_t Fraction = 0;
  if (Date[i] == '.') {
    ++i;
    const std::size_t First = i;
    int Kept = 0;
    for (; i < Date.size() && IsDigit(Date[i]); ++i)
      if (Kept < 7) Fraction = Fraction * 10 + std::uint64_t(Date[i] - '0'), ++Kept;
    if (i == First) return false;
    for (; Kept < 7; ++Kept) Fraction *= 10;
  }
  if (i + 1 != Date.size() || Date[i] != 'Z') return false;
  // 11644473600 s lie between 1601-01-01 and 1970-01-01.
  const std::int64_t Seconds = DaysFromCivil(Year, Month, Day) * 86400 + Hour * 3600 +
                               Minute * 60 + Second + 11644473600LL;
  const std::uint64_t Ticks = std::uint64_t(Seconds) * 10000000ULL + Fraction;
  Time.Low = std::uint32_t(Ticks);
  Time.High = std::uint32_t(Ticks >> 32);
  return true;
}

}  // namespace qp
