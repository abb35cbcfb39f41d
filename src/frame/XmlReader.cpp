#include "frame/XmlReader.h"

#include "frame/Platform.h"

namespace qp {

// The system's parser over one document, fed in pieces. Feed answers false
// as soon as the document is known to be malformed or the handler refused an
// event (the parser stops there); Last says the piece ends the document, and
// then true means it read to the end without an error. It refuses a
// document type declaration itself.
//
//   class TXmlStream::TParser {
//    public:
//     explicit TParser(TXmlHandler& Handler);
//     bool Feed(std::string_view Piece, bool Last);
//   };

}  // namespace qp

#if QP_WINDOWS
#include "frame/Windows/XmlReader.inc"
#else
#include "frame/Unix/XmlReader.inc"
#endif

namespace qp {

// Passes the events on and checks on its own that the root element was
// closed, so that a document cut short never reads as whole, whatever the
// parser makes of its end.
class TXmlStream::TWholeDocument final : public TXmlHandler {
 public:
  explicit TWholeDocument(TXmlHandler& Inner) : FInner(Inner) {}
  bool StartElement(std::string_view Name, const TXmlAttribute* Attributes, std::size_t Count) override {
    if (FRootClosed) return false;
    ++FDepth;
    return FInner.StartElement(Name, Attributes, Count);
  }
  bool EndElement(std::string_view Name) override {
    if (FDepth == 0) return false;
    if (--FDepth == 0) FRootClosed = true;
    return FInner.EndElement(Name);
  }
  bool Text(std::string_view Utf8) override { return FDepth == 0 || FInner.Text(Utf8); }
  bool RootClosed() const { return FRootClosed; }

 private:
  TXmlHandler& FInner;
  std::size_t FDepth = 0;
  bool FRootClosed = false;
};

TXmlStream::TXmlStream(TXmlHandler& Handler)
    : FWhole(std::make_unique<TWholeDocument>(Handler)), FParser(std::make_unique<TParser>(*FWhole)) {}

TXmlStream::~TXmlStream() = default;

bool TXmlStream::Feed(std::string_view Piece) {
  if (FFailed) return false;
  if (Piece.empty()) return true;
  FFedAny = true;
  FFailed = !FParser->Feed(Piece, false);
  return !FFailed;
}

bool TXmlStream::End() {
  // No document at all is no whole one; not every system parser takes an
  // empty input in its stride.
  if (FFailed || !FFedAny) return false;
  FFailed = true;  // one end only
  return FParser->Feed(std::string_view(), true) && FWhole->RootClosed();
}

bool ReadXml(std::string_view Document, TXmlHandler& Handler) {
  TXmlStream Stream(Handler);
  return Stream.Feed(Document) && Stream.End();
}

}  // namespace qp
