#include "frame/XmlReader.h"

#include <expat.h>

#include <vector>

namespace qp {
namespace {

// The parser and what its callbacks share; the parser is freed with it.
class TExpatReader {
 public:
  explicit TExpatReader(TXmlHandler& Handler) : FHandler(Handler) {
    // The encoding given here overrides whatever the document declares:
    // everything we read is written in UTF-8.
    FParser = XML_ParserCreate("UTF-8");
    if (!FParser) return;
    XML_SetUserData(FParser, this);
    // No parameter entities and no external entities: a document type
    // declaration is refused as it starts, before anything in it is read.
    XML_SetParamEntityParsing(FParser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(FParser, &TExpatReader::OnDoctype);
    XML_SetElementHandler(FParser, &TExpatReader::OnStart, &TExpatReader::OnEnd);
    XML_SetCharacterDataHandler(FParser, &TExpatReader::OnText);
  }
  TExpatReader(const TExpatReader&) = delete;
  TExpatReader& operator=(const TExpatReader&) = delete;
  ~TExpatReader() {
    if (FParser) XML_ParserFree(FParser);
  }

  bool Read(std::string_view Document) {
    if (!FParser) return false;
    // Fed in pieces that an int can count; the last call says it is the end.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    do {
      const std::size_t n = Document.size() < kPiece ? Document.size() : kPiece;
      const bool Last = n == Document.size();
      if (XML_Parse(FParser, Document.data(), int(n), Last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) return false;
      Document.remove_prefix(n);
    } while (!Document.empty());
    return !FRefused;
  }

 private:
  static TExpatReader& Of(void* Data) { return *static_cast<TExpatReader*>(Data); }

  void Refuse() {
    FRefused = true;
    XML_StopParser(FParser, XML_FALSE);
  }

  static void XMLCALL OnDoctype(void* Data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Of(Data).Refuse();
  }

  static void XMLCALL OnStart(void* Data, const XML_Char* Name, const XML_Char** Attributes) {
    TExpatReader& Self = Of(Data);
    Self.FAttributes.clear();
    for (const XML_Char** a = Attributes; a[0]; a += 2) Self.FAttributes.push_back({a[0], a[1]});
    if (!Self.FHandler.StartElement(Name, Self.FAttributes.data(), Self.FAttributes.size())) Self.Refuse();
  }

  static void XMLCALL OnEnd(void* Data, const XML_Char* Name) {
    TExpatReader& Self = Of(Data);
    if (!Self.FHandler.EndElement(Name)) Self.Refuse();
  }

  static void XMLCALL OnText(void* Data, const XML_Char* Text, int Length) {
    TExpatReader& Self = Of(Data);
    if (Length > 0 && !Self.FHandler.Text(std::string_view(Text, std::size_t(Length)))) Self.Refuse();
  }

  TXmlHandler& FHandler;
  XML_Parser FParser = nullptr;
  std::vector<TXmlAttribute> FAttributes;  // reused from element to element
  bool FRefused = false;
};


}  // namespace

bool ReadXml(std::string_view Document, TXmlHandler& Handler) {
  // The parser itself tells a whole document from one cut short: the last
  // piece, marked as such, ends in an error unless the root element closed.
  TExpatReader Reader(Handler);
  return Reader.Read(Document);
}

}  // namespace qp
