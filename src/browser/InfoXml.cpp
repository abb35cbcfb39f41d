/*
 * Finds the first entry's kind and URL by counting element depth (root 1, entry 2, its url 3), and
 * hands them out only after the whole document has been read.
 */
#include "browser/InfoXml.h"

#include "frame/XmlReader.h"

namespace qp {
namespace {

// <info> holds one <entry kind="..."> per target, each with its <url>.
class TInfoReader final : public TXmlHandler {
 public:
  bool StartElement(std::string_view Name, const TXmlAttribute* Attributes, std::size_t Count) override {
    ++FDepth;
    if (FDepth == 1) FSawInfo = Name == "info";
    if (FDepth == 2 && Name == "entry" && !FSawEntry) {
      FSawEntry = FInFirstEntry = true;
      for (std::size_t i = 0; i < Count; ++i)
        if (Attributes[i].Name == "kind") FInfo.Kind = std::string(Attributes[i].Value);
    }
    // Set anew at each start tag, so a url nested deeper or standing in a later entry is not
    // collected.
    FInUrl = FInFirstEntry && FDepth == 3 && Name == "url";
    return true;
  }
  bool EndElement(std::string_view) override {
    // FDepth still counts the element being closed, so 2 here means an entry itself ends.
    if (FDepth == 2) FInFirstEntry = false;
    FInUrl = false;
    --FDepth;
    return true;
  }
  bool Text(std::string_view Utf8) override {
    // A URL is short; a flood of text is no answer of the client's.
    constexpr std::size_t kMaxUrlBytes = 64 * 1024;
    if (FInUrl) {
      // Text may come in pieces; the subtraction cannot wrap, since Url never grows past the
      // limit.
      if (Utf8.size() > kMaxUrlBytes - FInfo.Url.size()) return false;
      FInfo.Url.append(Utf8);
    }
    return true;
  }
  bool Found() const { return FSawInfo && FSawEntry; }
  const TXmlInfo& Info() const { return FInfo; }

 private:
  std::size_t FDepth = 0;
  bool FSawInfo = false, FSawEntry = false, FInFirstEntry = false, FInUrl = false;
  TXmlInfo FInfo;
};

}  // namespace

bool ParseInfoXml(std::string_view Xml, TXmlInfo& Info) {
  TInfoReader Reader;
  if (!ReadXml(Xml, Reader) || !Reader.Found()) return false;
  Info = Reader.Info();
  return true;
}

}  // namespace qp
