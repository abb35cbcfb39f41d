#include "frame/XmlReader.h"

#include <expat.h>

#include <vector>

namespace qp {

// The parser and what its callbacks share; the parser is freed with it.
// Expat itself tells a whole document from one cut short: the last piece,
// marked as such, ends in an error unless the root element closed.
class TXmlStream::TParser {
 public:
  explicit TParser(TXmlHandler& Handler) : FHandler(Handler) {
    // The encoding given here overrides whatever the document declares:
    // everything we read is written in UTF-8.
    FParser = XML_ParserCreate("UTF-8");
    if (!FParser) return;
    XML_SetUserData(FParser, this);
    // No parameter entities and no external entities: a document type
    // declaration is refused as it starts, before anything in it is read.
    XML_SetParamEntityParsing(FParser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(FParser, &TParser::OnDoctype);
    XML_SetElementHandler(FParser, &TParser::OnStart, &TParser::OnEnd);
    XML_SetCharacterDataHandler(FParser, &TParser::OnText);
  }
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;
  ~TParser() {
    if (FParser) XML_ParserFree(FParser);
  }

  // Reads the next piece; Last says it ends the document. False as soon as
  // the document is known to be malformed or the handler refused an event.
  bool Feed(std::string_view Piece, bool Last) {
    if (!FParser || FRefused) return false;
    // Fed in pieces that an int can count; only the last call of the last
    // piece says it is the end.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    do {
      const std::size_t n = Piece.size() < kPiece ? Piece.size() : kPiece;
      const bool End = Last && n == Piece.size();
      if (XML_Parse(FParser, Piece.data(), int(n), End ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) return false;
      Piece.remove_prefix(n);
    } while (!Piece.empty());
    return !FRefused;
  }

 private:
  static TParser& Of(void* Data) { return *static_cast<TParser*>(Data); }

  void Refuse() {
    FRefused = true;
    XML_StopParser(FParser, XML_FALSE);
  }

  static void XMLCALL OnDoctype(void* Data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Of(Data).Refuse();
  }

  static void XMLCALL OnStart(void* Data, const XML_Char* Name, const XML_Char** Attributes) {
    TParser& Self = Of(Data);
    Self.FAttributes.clear();
    for (const XML_Char** a = Attributes; a[0]; a += 2) Self.FAttributes.push_back({a[0], a[1]});
    if (!Self.FHandler.StartElement(Name, Self.FAttributes.data(), Self.FAttributes.size())) Self.Refuse();
  }

  static void XMLCALL OnEnd(void* Data, const XML_Char* Name) {
    TParser& Self = Of(Data);
    if (!Self.FHandler.EndElement(Name)) Self.Refuse();
  }

  static void XMLCALL OnText(void* Data, const XML_Char* Text, int Length) {
    TParser& Self = Of(Data);
    if (Length > 0 && !Self.FHandler.Text(std::string_view(Text, std::size_t(Length)))) Self.Refuse();
  }

  TXmlHandler& FHandler;
  XML_Parser FParser = nullptr;
  std::vector<TXmlAttribute> FAttributes;  // reused from element to element
  bool FRefused = false;
};

TXmlStream::TXmlStream(TXmlHandler& Handler) : FParser(std::make_unique<TParser>(Handler)) {}

TXmlStream::~TXmlStream() = default;

bool TXmlStream::Feed(std::string_view Piece) {
  if (FFailed) return false;
  if (Piece.empty()) return true;
  FFailed = !FParser->Feed(Piece, false);
  return !FFailed;
}

bool TXmlStream::End() {
  if (FFailed) return false;
  FFailed = true;  // one end only
  return FParser->Feed(std::string_view(), true);
}

bool ReadXml(std::string_view Document, TXmlHandler& Handler) {
  TXmlStream Stream(Handler);
  return Stream.Feed(Document) && Stream.End();
}

}  // namespace qp
