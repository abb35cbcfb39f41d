// ListingXml.h - the listing that "svn ls --xml" writes, read into file
// entries.
//
// The client writes this form in UTF-8 in every locale and language, with
// each entry's exact name, its kind, size, last commit (revision, author,
// UTC time to the microsecond) and lock. One run for several URLs writes one
// <list path="..."> element per URL, in the order of the URLs.
#pragma once

#include <cstdint>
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
};

// One listing per <list> element of Xml, in document order, appended to Out.
// Each entry becomes a record: its name converted from UTF-8 to UTF-16 unit
// for unit (empty when it needs more than 259 units), the same in AltName,
// the directory attribute and flag for a directory, its size, the low 16
// bits of its revision, State 1, and its commit time as a UTC file time
// (kUnreadableDate when there is none). An array holds at least 1024
// elements while it grows, doubling, and ends at the exact count. False,
// with Out as it was, for a document that ReadListingEntries refuses: never
// a part of a listing. Raises std::bad_alloc when memory runs out.
bool ParseListingXml(std::string_view Xml, std::vector<TXmlListing>& Out);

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
