// InterfacePtr.h - an owning interface reference and conversion by identifier.
#pragma once

#include <exception>
#include <utility>

#include "frame/VantelIntf.h"

namespace qp {

// Which identifiers an interface answers: its own, and for IRepository the
// second identifier that shares its table.
template <class I>
struct TInterfaceIds {
  static bool Answers(const TGUID& Iid) { return Iid == I::IID; }
};
template <>
struct TInterfaceIds<IRepository> {
  static bool Answers(const TGUID& Iid) { return Iid == IRepository::IID || Iid == IRepository::IID2; }
};

// Holds one counted reference and releases it when it goes.
//
// Our objects start with a count of zero, so a fresh object is shared, not
// adopted:
//
//   TRef<IObserver> Right(new TSVNObserver);          // count 1, freed with Right
//   TRef<IObserver> Wrong = TRef<IObserver>::Adopt(new TSVNObserver);
//                                                     // count 0: a copy's release frees
//                                                     // it under us, ours never does
//
// A reference handed over already counted (an out-argument of the host) is
// taken over, never shared again:
//
//   TRef<IRepository> Repo;
//   View->GetRepository(Repo.Put());                  // the slot receives our reference
//   IRepository* Raw = nullptr;
//   View->GetRepository(&Raw);
//   TRef<IRepository> Leak(Raw);                      // adds a second count: leaks one
//   TRef<IRepository> Kept = TRef<IRepository>::Adopt(Raw);  // right for such a pointer
template <class I>
class TRef {
 public:
  TRef() = default;
  // Shares p: adds a reference of our own.
  explicit TRef(I* p) : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  // Takes over a reference that the caller already owns.
  static TRef Adopt(I* p) {
    TRef r;
    r.FPtr = p;
    return r;
  }
  TRef(const TRef& o) : TRef(o.FPtr) {}
  TRef(TRef&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  TRef& operator=(TRef o) noexcept {
    std::swap(FPtr, o.FPtr);
    return *this;
  }
  ~TRef() { Reset(); }

  void Reset() {
    if (I* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  // For an out-argument: releases what is held and hands out the slot.
  I** Put() {
    Reset();
    return &FPtr;
  }
  // Gives up the reference to the caller.
  I* Detach() { return std::exchange(FPtr, nullptr); }

  I* Get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  I* FPtr = nullptr;
};

// Raised where an object does not answer an identifier that the caller needs.
// It never crosses the host boundary: every operation the module offers stops
// it at its own edge (Boundary.h).
class EIntfCastError : public std::exception {
 public:
  const char* what() const noexcept override { return "Interface not supported"; }
};

// Asks Obj for I; an empty reference when it does not answer.
template <class I>
TRef<I> QueryAs(IInterface* Obj) {
  void* p = nullptr;
  if (Obj && Obj->QueryInterface(I::IID, &p) == S_OK && p) return TRef<I>::Adopt(static_cast<I*>(p));
  return {};
}

// Converts Obj to I, raising EIntfCastError when it does not answer.
template <class I>
TRef<I> Convert(IInterface* Obj) {
  TRef<I> r = QueryAs<I>(Obj);
  if (!r) throw EIntfCastError();
  return r;
}

}  // namespace qp
