// InterfacedObject.h - the one reference-counted base of every object the
// module hands out.
//
// A class lists the interfaces it offers; query-interface answers each of their
// identifiers (in that order), and the basic identifier with the first one.
// Construction leaves the count at zero, so the first reference that the
// creator takes owns the object; the release to zero destroys it.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/InterfacePtr.h"

namespace qp {

template <class... Interfaces>
class TInterfacedObject : public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "an object offers at least one interface");

 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;

  HRESULT QP_STDCALL QueryInterface(const TGUID& Iid, void** Obj) override {
    if (!Obj) return E_POINTER;
    *Obj = nullptr;
    if (Iid == IInterface::IID) {
      *Obj = static_cast<IInterface*>(static_cast<First*>(this));
    } else {
      // The query-interface table: one entry per offered interface.
      ((!*Obj && TInterfaceIds<Interfaces>::Answers(Iid) ? (void)(*Obj = static_cast<Interfaces*>(this))
                                                          : (void)0),
       ...);
    }
    if (!*Obj) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::int32_t QP_STDCALL AddRef() override { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::int32_t QP_STDCALL Release() override {
    std::int32_t n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }

  std::int32_t RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

 protected:
  virtual ~TInterfacedObject() = default;

 private:
  template <class F, class...>
  struct FirstOf {
    using Type = F;
  };
  using First = typename FirstOf<Interfaces...>::Type;

  std::atomic<std::int32_t> FRefCount{0};
};

}  // namespace qp
