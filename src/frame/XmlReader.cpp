#include "frame/XmlReader.h"

#include "frame/Platform.h"

namespace qp {
namespace {

// The system's parser over the whole document: true when it read the
// document to its end without an error and without a refusal of Handler.
// It refuses a document type declaration itself.
bool ReadWithSystemParser(std::string_view Document, TXmlHandler& Handler);

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "frame/Windows/XmlReader.inc"
#else
#include "frame/Unix/XmlReader.inc"
#endif

namespace qp {
namespace {

// Passes the events on and checks on its own that the root element was
// closed, so that a document cut short never reads as whole, whatever the
// parser makes of its end.
class TWholeDocument final : public TXmlHandler {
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

}  // namespace

bool ReadXml(std::string_view Document, TXmlHandler& Handler) {
  // No document at all is no whole one; not every system parser takes an
  // empty input in its stride.
  if (Document.empty()) return false;
  TWholeDocument Whole(Handler);
  return ReadWithSystemParser(Document, Whole) && Whole.RootClosed();
}

}  // namespace qp
