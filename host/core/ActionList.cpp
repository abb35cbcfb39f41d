/*
 * Asks the service object for its registered actions anew on each call and copies their answers
 * into plain strings; nothing is cached, so a position found here holds only until the
 * registrations change.
 */
#include "host/core/ActionList.h"

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "host/core/WordMatch.h"

namespace qp::host {

TRef<IAction> TActionList::Named(const std::string& Identifier) {
  // Identifiers() walks the same Actions() in the same order, so a position among the names is
  // also the action's position.
  std::size_t i = MatchIgnoringCase(Identifiers(), Identifier);
  return i == kNoMatch ? TRef<IAction>() : FServices->Actions()[i];
}

std::vector<std::string> TActionList::Identifiers() {
  std::vector<std::string> List;
  for (const TRef<IAction>& A : FServices->Actions()) {
    AnsiRef Id = nullptr;
    A->GetIdentifier(&Id);
    // The list copies the bytes before the adopted string goes at the end of the statement.
    List.emplace_back(AnsiString::Adopt(Id).View());
  }
  return List;
}

std::vector<TActionView> TActionList::Views() {
  FServices->NotifyObservers();
  std::vector<TActionView> List;
  for (const TRef<IAction>& A : FServices->Actions()) {
    TActionView V;
    AnsiRef Id = nullptr;
    A->GetIdentifier(&Id);
    V.Identifier = WideToUtf8(AnsiToWide(AnsiString::Adopt(Id).View()));
    V.Enabled = A->GetEnabled();
    BSTR Caption = nullptr, Description = nullptr;
    A->GetCaption(&Caption);
    V.Caption = WideToUtf8(WideString::Adopt(Caption).View());
    A->GetDescription(&Description);
    V.Description = WideToUtf8(WideString::Adopt(Description).View());
    List.push_back(std::move(V));
  }
  return List;
}

}  // namespace qp::host
