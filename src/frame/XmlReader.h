// XmlReader.h - an XML document read as a stream of events by expat, on
// every system (the system's library on POSIX, compiled into the Windows DLL).
//
// Only plain documents are read: a document type declaration (and with it
// every entity of its own and every external entity) is refused, so neither
// a reference to another resource nor an expanding entity gets in. Texts
// reach the handler as UTF-8, whatever the document's declared encoding.
#pragma once

#include <cstddef>
#include <memory>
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

// The same reading for a document that comes in pieces (a child's output
// as it arrives), so that it is never held whole: Feed each piece in order,
// then End. Events reach the handler as the pieces allow.
//
//   TXmlStream Stream(Handler);
//   while (more) if (!Stream.Feed(Piece)) break;   // malformed or refused
//   const bool Whole = Stream.End();
class TXmlStream {
 public:
  explicit TXmlStream(TXmlHandler& Handler);
  ~TXmlStream();
  TXmlStream(const TXmlStream&) = delete;
  TXmlStream& operator=(const TXmlStream&) = delete;

  // Reads the next piece. False once the document is known to be malformed
  // or the handler refused an event; later pieces are then ignored.
  bool Feed(std::string_view Piece);
  // The document ends after the pieces fed: the answer ReadXml gives for
  // them all at once.
  bool End();

  class TParser;

 private:
  std::unique_ptr<TParser> FParser;
  bool FFailed = false;
};

}  // namespace qp
