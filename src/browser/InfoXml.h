// InfoXml.h - what "svn info --xml" says of its first target.
#pragma once

#include <string>
#include <string_view>

namespace qp {

struct TXmlInfo {
  std::string Kind;  // "file", "dir", or as the client wrote it
  std::string Url;   // the <url> text, as written (percent-encoded, UTF-8)
};

// The kind and URL of the document's first entry. False for a document that
// is malformed, cut short, holds a document type declaration, or holds no
// entry; Info is then unchanged.
bool ParseInfoXml(std::string_view Xml, TXmlInfo& Info);

}  // namespace qp
