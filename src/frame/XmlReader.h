// XmlReader.h - an XML document read as a stream of events by expat, on
// every system (the system's library on POSIX, compiled into the Windows DLL).
//
// Only plain documents are read: a document type declaration (and with it
// every entity of its own and every external entity) is refused, so neither
// a reference to another resource nor an expanding entity gets in. Texts
// reach the handler as UTF-8, whatever the document's declared encoding.
#pragma once

#include <cstddef>
#include <string_view>

namespace qp {

struct TXmlAttribute {
  std::string_view Name;
  std::string_view Value;  // UTF-8, entities and character references resolved
};

// The events of one document, in document order. Every view is valid for
// the call alone. An answer of false stops the reading: ReadXml then answers
// false too.
class TXmlHandler {
 public:
  virtual bool StartElement(std::string_view Name, const TXmlAttribute* Attributes, std::size_t Count) = 0;
  virtual bool EndElement(std::string_view Name) = 0;
  // Character data of the innermost open element, possibly in several
  // pieces; whitespace between elements comes here too.
  virtual bool Text(std::string_view Utf8) = 0;

 protected:
  ~TXmlHandler() = default;
};

// Reads Document (its bytes as they came) through Handler. True only for a
// whole, well-formed document without a document type declaration whose
// every event the handler accepted; false for malformed or truncated input,
// a refused declaration, a handler's refusal, or a parser that cannot be had
// (no memory). The handler may have seen events before a false answer.
bool ReadXml(std::string_view Document, TXmlHandler& Handler);

}  // namespace qp
