// ListingXml.h - the listing that "svn ls --xml" writes, read into file
// entries.
//
// The client writes this form in UTF-8 in every locale and language, with
// each entry's exact name, its kind, size, last commit (revision, author,
// UTC time to the microsecond) and lock. One run for several URLs writes one
// <list path="..."> element per URL, in the order of the URLs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/FileArray.h"

namespace qp {

// The file time of an entry whose commit carries no readable time: 1 January
// 1970, 00:00 UTC.
constexpr TFileTime kUnreadableDate{0xD53E8000u, 0x019DB1DEu};

// One entry as the XML holds it; the views last for the call they come with.
struct TListingEntry {
  bool Directory = false;
  std::string_view Name;  // UTF-8, exactly as written (blanks kept); empty when longer than the reader keeps
  bool NameTooLong = false;
  std::int64_t Size = 0;  // 0 for a directory, and when the size does not read
  std::int64_t Revision = 0;
  std::string_view Date;  // "2006-04-17T10:28:15.123456Z", or empty
};

// What a reader of the entries is told, in document order.
class TListingEntrySink {
 public:
  // The start of a <list>; Path is its path attribute as the client wrote it.
  virtual void BeginList(std::string_view Path) = 0;
  virtual void Entry(const TListingEntry& Entry) = 0;
  virtual void EndList() = 0;

 protected:
  ~TListingEntrySink() = default;
};

// Reads the document and tells Sink of every list and entry. False for a
// document that is malformed, cut short, holds a document type declaration,
// is no listing, or holds an entry without a known kind or without a name;
// Sink may have been told of entries before that.
bool ReadListingEntries(std::string_view Xml, TListingEntrySink& Sink);

// One listed directory: the list's path attribute as the client wrote it
// (UTF-8) and its entries as host file records.
struct TXmlListing {
  std::string Path;
  TFileArray Items;
  // The list held more entries than its reader takes: Items is empty.
  bool TooLarge = false;
};

// One listing per <list> element of Xml, in document order, appended to Out.
// Each entry becomes a record: its name converted from UTF-8 to UTF-16 unit
// for unit (empty when it needs more than 259 units), the same in AltName,
// the directory attribute and flag for a directory, its size, the low 16
// bits of its revision, State 1, and its commit time as a UTC file time
// (kUnreadableDate when there is none). Each array is made once, at its
// list's end, at the exact count. False,
// with Out as it was, for a document that ReadListingEntries refuses: never
// a part of a listing. Raises std::bad_alloc when memory runs out.
bool ParseListingXml(std::string_view Xml, std::vector<TXmlListing>& Out);

// The most entries a listing shown to the host may hold: about 226 MB of
// records, which a 32-bit host still holds beside its own memory. A folder
// with more cannot be shown.
constexpr std::int32_t kMostEntriesShown = 200000;

// A listing read as it comes, piece by piece (a run's output as it arrives,
// a file read in pieces), so that the document is never held whole: only
// the records are. Each entry becomes the record ParseListingXml makes. A
// list of more than MostEntries entries is too large: its records go as it
// passes the bound, and it ends with TooLarge set and no items.
//
//   TListingStream Listing(kMostEntriesShown);
//   while (more) Listing.Feed(Piece);
//   std::vector<TXmlListing> Lists;
//   if (Listing.End(Lists)) ... each list, in document order
class TListingStream {
 public:
  explicit TListingStream(std::int32_t MostEntries);
  ~TListingStream();
  TListingStream(const TListingStream&) = delete;
  TListingStream& operator=(const TListingStream&) = delete;

  // Reads the next piece; false once the document is known not to read
  // (later pieces are then ignored). Raises std::bad_alloc when memory runs
  // out.
  bool Feed(std::string_view Piece);
  // Whether a list has passed MostEntries so far.
  bool TooLarge() const;
  // The document ends: true, with each list appended to Out, when it reads
  // whole (ParseListingXml's rule); false with Out as it was otherwise.
  bool End(std::vector<TXmlListing>& Out);

 private:
  class TState;
  std::unique_ptr<TState> FState;
};

// Whether Listing may be the client's answer for a URL that names a file
// rather than a folder: the XML has no entry for the listed URL itself, so a
// file's listing is one file entry named like the URL's last segment, which a
// folder holding one file of its own name gives as well. Only then does the
// caller need to ask what the URL names.
bool MayNameAFile(const TXmlListing& Listing);

// The commit time of the XML ("YYYY-MM-DDThh:mm:ss[.fraction]Z", UTC) as a
// file time, to the 100 ns. False, with Time := kUnreadableDate, for any
// other text or a time outside the file time's years (1601 to 30827).
bool ReadXmlDate(std::string_view Date, TFileTime& Time);

}  // namespace qp
